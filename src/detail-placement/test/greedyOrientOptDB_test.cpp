// Greedy flipping on the design database: a real cell library and design.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "DB/DB.h"
#include "detail-placement/greedyOrientOpt.h"
#include "testsupport/testFiles.h"

namespace {

// ZOV_SOURCE_DIR has to be a string literal supplied by the build, since it is joined to the path
// at compile time.
const std::string kData = ZOV_SOURCE_DIR "/src/lefdef/test/data";

// Writes the .aux into the current working directory, which therefore must be writable. Each test
// loads its own database, so one that changes cell types does not disturb the others.
std::unique_ptr<DB> loadGcd() {
  zovtest::writeText("./gcd.aux", "LEFDEF : " + kData + "/lib45.lef " + kData + "/gcd.def\n");
  return std::make_unique<DB>("./gcd.aux");
}

// Wirelength of the nets on pin points, recomputed from scratch.
double pinPointHPWL(const DB& db, const std::vector<Orient>& orients) {
  // Orientations are passed in rather than read from the database, so trial flips can be measured
  // while the database stays as loaded. Locations always come from the database.
  double total = 0.0;
  for (const dbNet* net : db.design._nets) {
    BBox box;
    for (const dbPin* p : net->_pins) box += db.locatePin(*p, db.spatial.locations, orients);
    // A net without pins leaves the box empty and adds nothing.
    if (!box.isEmpty()) total += box.getHalfPerim();
  }
  return total;
}

// The expected rule for a flippable cell: a core cell whose master allows mirroring about the y
// axis, which is what a horizontal flip does.
bool isCandidate(const dbCell* c) { return c->_type.isCore() && c->_master->_symmetry.y(); }

// Constructing the base object only copies the orientations and parameters; no wirelength is
// measured and no flip made, so the counters and both measures stay zero.
TEST(OrientOptXFaceOnDB, StartsFromTheDatabaseOrientations) {
  const std::unique_ptr<DB> db = loadGcd();
  OrientOptParameters params;
  params.cutOff = 7;
  const OrientOptXFace x(*db, params);
  EXPECT_EQ(x._orientations, db->spatial.orientations);
  EXPECT_EQ(x._orientations.size(), db->design.getNumCells());
  EXPECT_EQ(x._params.cutOff, 7u);
  EXPECT_EQ(x._numFlips, 0u);
  EXPECT_EQ(x._initialHPWL, 0.0);
  EXPECT_EQ(x._finalHPWL, 0.0);
}

// The measures equal a fresh evaluation, only candidates change, each by one
// horizontal flip, and at the end no single flip of a candidate shortens
// the wirelength (every gain was kept exact). Maximising does the opposite.
TEST(GreedyOrientOptOnDB, OnePassIsExactAndEndsAtALocalOptimum) {
  const std::unique_ptr<DB> db = loadGcd();
  const std::vector<Orient> start = db->spatial.orientations;
  // Both directions begin from the same orientations, because the optimiser keeps its result in
  // its own vector and the database is passed to it as const.
  for (const bool minimize : {true, false}) {
    SCOPED_TRACE(minimize ? "minimize" : "maximize");
    OrientOptParameters params;
    params.minimize = minimize;
    const GreedyOrientOpt opt(*db, params);
    EXPECT_NEAR(opt._initialHPWL, pinPointHPWL(*db, start), 1e-6 * opt._initialHPWL);
    // A mutable copy, because the loop at the end flips cells in it one at a time.
    std::vector<Orient> result = opt._orientations;
    const double final = pinPointHPWL(*db, result);
    EXPECT_NEAR(opt._finalHPWL, final, 1e-6 * final);
    EXPECT_GT(opt._numFlips, 0u);
    if (minimize)
      EXPECT_LT(final, opt._initialHPWL);
    else
      EXPECT_GT(final, opt._initialHPWL);
    unsigned changed = 0;
    for (const dbCell* c : db->design._cells) {
      const unsigned i = c->_index;
      // A cell flipped back to its first orientation is skipped here, so the number of changed
      // cells may be lower than the number of flips; the test only requires it to be above zero.
      if (result[i] == start[i]) continue;
      ++changed;
      EXPECT_TRUE(isCandidate(c)) << c->getName();
      EXPECT_EQ(result[i], flipHoriz(start[i])) << c->getName();
    }
    EXPECT_GT(changed, 0u);
    for (const dbCell* c : db->design._cells) {
      if (!isCandidate(c)) continue;
      const unsigned i = c->_index;
      const Orient keep = result[i];
      result[i] = flipHoriz(keep);
      const double other = pinPointHPWL(*db, result);
      // Restored before the next cell, so that each trial differs from the result by exactly one
      // flip.
      result[i] = keep;
      // Positive means the extra flip would still have helped. Minimising with final 100 and other
      // 98 gives 2 and fails; when maximising, the same numbers give -2.
      const double gain = minimize ? final - other : other - final;
      EXPECT_LE(gain, 1e-6 * final) << c->getName();
    }
  }
  EXPECT_EQ(db->spatial.orientations, start);  // the database is only read
}

TEST(GreedyOrientOptOnDB, NoCandidateWarnsAndMeasuresNothing) {
  const std::unique_ptr<DB> db = loadGcd();
  // Changing the class alone is enough to remove every candidate, although the masters keep their
  // symmetries.
  for (dbCell* c : db->design._cells) c->_type.setClass(dbCellType::BLOCK);
  testing::internal::CaptureStderr();
  const GreedyOrientOpt opt(*db, OrientOptParameters());
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("no orientation change is permitted"), std::string::npos) << err;
  EXPECT_EQ(opt._orientations, db->spatial.orientations);
  EXPECT_EQ(opt._numFlips, 0u);
  EXPECT_EQ(opt._initialHPWL, 0.0);
  EXPECT_EQ(opt._finalHPWL, 0.0);
}

}  // namespace
