// Bins installed by hand in a set-up placer, for the tests of the passes that
// run on a layer of bins.
#ifndef TOPDOWN_TEST_PASSTESTUTIL_H
#define TOPDOWN_TEST_PASSTESTUTIL_H

#include <utility>
#include <vector>

#include "binTestUtil.h"

namespace passtest {

struct BinSpec {
  std::vector<std::string> cells;
  BBox box;
  bool placed = false;
};

// Replaces the root bin by the given bins (current layer or placed bins),
// puts their cells at their centres, links bins that share an edge and
// rebuilds the point sets. The placer owns the bins.
inline std::vector<BrovaBin*> install(bintest::World& w, const std::vector<BinSpec>& specs) {
  BrovaPlacer& pl = *w.placer;
  for (BrovaBin* b : pl._layerBins[0]) delete b;
  pl._layerBins[0].clear();
  pl._layerBins[1].clear();
  std::vector<BrovaBin*> bins;
  for (std::size_t i = 0; i < specs.size(); ++i) {
    std::vector<unsigned> ids;
    for (const std::string& c : specs[i].cells) ids.push_back(w.id(c));
    BrovaBin* b = w.bin(ids, specs[i].box, "B" + std::to_string(i)).release();
    bins.push_back(b);
    (specs[i].placed ? pl._placedBins : pl._layerBins[0]).push_back(b);
    pl.updateInfoAboutBin(b);
    for (unsigned c : ids) pl._placed[c] = specs[i].placed;
  }
  for (BrovaBin* a : bins)
    for (BrovaBin* b : bins) {
      if (a == b) continue;
      const BBox &p = a->_bbox, &q = b->_bbox;
      const bool xOverlap = p.xMin < q.xMax && q.xMin < p.xMax;
      const bool yOverlap = p.yMin < q.yMax && q.yMin < p.yMax;
      if (xOverlap && p.yMax == q.yMin) a->_above.push_back(b);
      if (xOverlap && p.yMin == q.yMax) a->_below.push_back(b);
      if (yOverlap && p.xMin == q.xMax) a->_left.push_back(b);
      if (yOverlap && p.xMax == q.xMin) a->_right.push_back(b);
    }
  pl._curLayerBins = &pl._layerBins[0];
  if (!pl._fixedPointSets.empty()) pl.buildPointSetsFromScratch();
  return bins;
}

}  // namespace passtest

#endif
