/*
 * Fills a dbTemporal with one timing record and reads it back by pin pair. addInfoTo opens the
 * record that the later add calls fill, so it has to come first.
 */
#include "DB/dbTemporal.h"

#include <gtest/gtest.h>

#include "DB/dbPin.h"

namespace {

TEST(DbTemporal, RecordsAndLookups) {
  dbTemporal t;
  const dbMasterPin a("A", dbMasterPinType(), BBox(), Point());
  const dbMasterPin y("Y", dbMasterPinType(), BBox(), Point());
  dbPin pa(0, const_cast<dbMasterPin*>(&a)), py(1, const_cast<dbMasterPin*>(&y));
  EXPECT_EQ(t.getTimingInfo(&pa, &py), nullptr);  // no entry at all

  t.addInfoTo(&a, &y);
  t.addRiseIntrinsic({1, 2, 3, 4, 5, 6});
  t.addFallRS(7, 8);
  t.addTable(dbTemporal::FALL, dbTemporal::TABLE1, 2, 3);
  // Row 2, column 1 of a table two wide lands at 2 * 2 + 1 = 5; row 3 would be past the last of
  // the three rows.
  t.addTableEntry(2, 1, 10, 20, 30);
  const dbTemporal::TimingRecord* r = t.getTimingInfo(&pa, &py);
  ASSERT_NE(r, nullptr);
  // Six values are stored as kind 2: the first three fill column 0 and the next three column 1, so
  // [2][0] is 3 and [0][1] is 4.
  EXPECT_EQ(r->riseIntrinsicKind, 2);
  EXPECT_EQ(r->riseIntrinsic[2][0], 3);
  EXPECT_EQ(r->riseIntrinsic[0][1], 4);
  EXPECT_TRUE(r->fallRSPresent);
  EXPECT_TRUE(r->tablesPresent);
  EXPECT_EQ(r->tables[3][1].values[2 * 2 + 1], 20);
  EXPECT_DEATH(t.addTableEntry(3, 0, 1, 1, 1), "outside the table");
  // A pair not indexed falls to the first record.
  EXPECT_EQ(t.getTimingInfo(&py, &pa), r);
  EXPECT_EQ(t.getDefaultSlew(0, dbTemporal::RISE), 1.0f);
  EXPECT_DEATH(t.addTimingEdge(&pa, &py, dbTemporal::NET_EDGE), "Not implemented");
}

}  // namespace
