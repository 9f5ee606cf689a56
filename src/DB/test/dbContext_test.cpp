/*
 * Checks the track counts of dbContext, the rectangles and polygons of layer shapes, and the
 * storing of gcell grids. Tracks are pushed straight into _tracks; those with _isX set count as
 * vertical, the others as horizontal. The counts are tested on hand-picked edges first and then
 * against a slow loop over every track position.
 */
#include "DB/dbContext.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

dbTrack* track(bool isX, double start, unsigned count, double step) {
  auto* t = new dbTrack;
  t->_isX = isX;
  t->_start = start;
  t->_count = count;
  t->_step = step;
  return t;
}

// Brute force: every track position p with lo <= p < hi.
unsigned countByHand(const dbContext& c, bool isX, double lo, double hi) {
  unsigned n = 0;
  for (const dbTrack* t : c._tracks) {
    if (t->_isX != isX) continue;
    for (unsigned k = 0; k < t->_count; ++k) {
      const double p = t->_start + k * t->_step;
      // For whole-number positions and bounds, as used below, p <= hi - 1 is the same as p < hi.
      // Keep the test data whole, because a position between hi - 1 and hi is not counted here.
      if (p >= lo && p <= hi - 1) ++n;
    }
  }
  return n;
}

TEST(DbContext, TrackCountsEdgesAndEmpty) {
  dbContext c;
  EXPECT_EQ(c.getNumHorizTracks(BBox(0, 0, 100, 100)), 0u);
  EXPECT_EQ(c.getNumVertTracks(BBox(0, 0, 100, 100)), 0u);
  c._tracks.push_back(track(false, 0, 11, 10));  // y = 0, 10, ..., 100
  // 100 lies on the upper edge and is not counted; 0 on the lower edge is.
  EXPECT_EQ(c.getNumHorizTracks(BBox(0, 0, 50, 100)), 10u);
  EXPECT_EQ(c.getNumVertTracks(BBox(0, 0, 50, 100)), 0u);
  // A record of count 0 counts nothing.
  c._tracks.push_back(track(true, 5, 0, 10));
  EXPECT_EQ(c.getNumVertTracks(BBox(0, 0, 1000, 1000)), 0u);
}

TEST(DbContext, TrackCountsMatchBruteForce) {
  dbContext c;
  // The vertical tracks run from 3 to 276 and from 100 to 180, the horizontal ones from -50 to
  // 211. Boxes from -60 up to nearly 320 therefore also fall before, across and past the ends.
  c._tracks.push_back(track(true, 3, 40, 7));
  c._tracks.push_back(track(true, 100, 5, 20));
  c._tracks.push_back(track(false, -50, 30, 9));
  for (double lo = -60; lo < 300; lo += 13)
    for (double hi = lo + 2; hi < 320; hi += 17) {
      const BBox box(lo, lo, hi, hi);
      EXPECT_EQ(c.getNumVertTracks(box), countByHand(c, true, lo, hi)) << lo << " " << hi;
      EXPECT_EQ(c.getNumHorizTracks(box), countByHand(c, false, lo, hi)) << lo << " " << hi;
    }
}

TEST(DbLayerGeom, BoxAndPolygonForms) {
  const dbLayer m1("M1", 0, dbLayer::ROUTING, dbLayer::HORIZONTAL);
  // A box without area still yields four corners.
  const dbLayerGeom box(BBox(1, 2, 1, 2), m1);
  ASSERT_EQ(box._polygon.size(), 4u);
  EXPECT_EQ(box._polygon[1].x, 1);
  EXPECT_FALSE(box._isVia);
  // No points must give an empty rectangle, not one around the origin.
  const dbLayerGeom none(std::vector<Point>{}, m1, true);
  EXPECT_TRUE(none._rect.isEmpty());
  EXPECT_TRUE(none._polygon.empty());
  EXPECT_TRUE(none._isVia);
  // Near-equal later points do not move a side.
  const dbLayerGeom poly(std::vector<Point>{Point(10, 0), Point(10.000000001, 5), Point(0, 5)}, m1);
  EXPECT_EQ(poly._rect.xMax, 10);
  EXPECT_EQ(poly._rect.xMin, 0);
  EXPECT_EQ(poly._rect.yMax, 5);
}

TEST(DbContext, GCellGridsAppend) {
  dbContext c;
  c.addGCellGrid(true, 0, 101, 40);
  c.addGCellGrid(false, 5, 3, 2.5);
  ASSERT_EQ(c._gcellGrids.size(), 2u);
  EXPECT_TRUE(c._gcellGrids[0]->_isX);
  EXPECT_EQ(c._gcellGrids[0]->_count, 101u);
  EXPECT_EQ(c._gcellGrids[1]->_step, 2.5);
  EXPECT_TRUE(c.isConsistent());
  // Grids alone do not extend the bounding box.
  EXPECT_TRUE(c.getBBox().isEmpty());
}

}  // namespace
