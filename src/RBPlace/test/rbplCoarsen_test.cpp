/*
 * Checks how core rows are merged into taller rows of a given unit height. Rows are reduced to
 * RowSpec triples, which withRows turns into a placement and specs reads back, so one table of
 * inputs and results drives both coarsenedRows, which returns a vector, and coarsenRows, which
 * changes the placement. A further test saves the coarse rows to disk and loads them again.
 */
#include <gtest/gtest.h>

#include "RBPlace/rbplace.h"
#include "rbplTestUtil.h"

using rbtest::ScratchDir;

namespace {

struct RowSpec {
  double y, height, subStart;
};

// A placement with the given rows (in the given order), one sub-row each.
std::unique_ptr<RBPlacement> withRows(const std::vector<RowSpec>& rows) {
  auto rbp =
      std::make_unique<RBPlacement>(0, Placement(), std::vector<Orient>(), rbtest::quietParams());
  for (const RowSpec& r : rows) {
    rbp->_coreRows.emplace_back(Orient("N"), r.height, 1, Symmetry(), 1, r.y, &rbp->_placement);
  }
  // Sub-rows are added only once all rows exist: growing the vector may move its elements, while a
  // sub-row points to its row through _coreRow.
  for (std::size_t i = 0; i < rows.size(); ++i)
    rbp->_coreRows[i].appendNewSubRow(rows[i].subStart, rows[i].subStart + 10);
  return rbp;
}

std::vector<RowSpec> specs(const std::vector<RBPCoreRow>& rows) {
  std::vector<RowSpec> v;
  // at(0) throws for a row without sub-rows; of several sub-rows, only the first one's start is
  // compared.
  for (const RBPCoreRow& r : rows) v.push_back({r._y, r._height, r._subRows.at(0)._xStart});
  return v;
}

bool operator==(const RowSpec& a, const RowSpec& b) {
  return a.y == b.y && a.height == b.height && a.subStart == b.subStart;
}

std::ostream& operator<<(std::ostream& os, const RowSpec& r) {
  return os << "(" << r.y << "," << r.height << "," << r.subStart << ")";
}

// A merged row takes the y and sub-row start of the lowest row not yet covered. With unit 20, rows
// at 0, 10, 20, 30 become 0 and 20 with starts 0 and 2; rows at 0, 5, 5, 30 become 0 and 30, since
// no row starts at 20.
TEST(RBPlaceCoarsenTest, Table) {
  const std::vector<RowSpec> four = {{0, 10, 0}, {10, 10, 1}, {20, 10, 2}, {30, 10, 3}};
  struct Case {
    const char* what;
    std::vector<RowSpec> rows;
    double unit;
    std::vector<RowSpec> result;
    int valuesLines;
  } cases[] = {
      {"unit 20", four, 20, {{0, 20, 0}, {20, 20, 2}}, 0},
      {"unit 30", four, 30, {{0, 30, 0}, {30, 30, 3}}, 0},
      {"unit 0", four, 0, four, 0},
      {"unit equal to the height", four, 10, four, 0},
      {"tall row absorbed", {{0, 10, 0}, {5, 40, 1}}, 20, {{0, 20, 0}}, 0},
      {"unsorted input",
       {{20, 10, 2}, {0, 10, 0}, {10, 10, 1}},
       10,
       {{0, 10, 0}, {10, 10, 1}, {20, 10, 2}},
       0},
      {"two rows at one y",
       {{0, 10, 0}, {5, 10, 1}, {5, 10, 2}, {30, 10, 3}},
       20,
       {{0, 20, 0}, {30, 20, 3}},
       1},
  };
  for (const Case& c : cases) {
    auto rbp = withRows(c.rows);
    testing::internal::CaptureStdout();
    std::vector<RBPCoreRow> coarse = rbp->coarsenedRows(c.unit);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(specs(coarse), c.result) << c.what;
    int lines = 0;
    for (std::size_t p = out.find("Values: "); p != std::string::npos;
         p = out.find("Values: ", p + 1))
      ++lines;
    EXPECT_EQ(lines, c.valuesLines) << c.what << ": " << out;
    // The whole output is compared only where a line is expected; the other cases just must not
    // print "Values: ".
    if (c.valuesLines) {
      EXPECT_EQ(out, "Values: 5 vs. 5\n");
    }

    testing::internal::CaptureStdout();
    rbp->coarsenRows(c.unit);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(specs(rbp->coreRows()), c.result) << c.what;
    for (const RBPCoreRow& row : rbp->coreRows()) {
      EXPECT_EQ(row._placement, &rbp->_placement);
      for (const RBPSubRow& sr : row._subRows) EXPECT_EQ(sr._coreRow, &row);
    }
  }
}

TEST(RBPlaceCoarsenTest, SaveCoarseRows) {
  ScratchDir dir;
  auto rbp = withRows({{0, 10, 0}, {10, 10, 1}, {20, 10, 2}, {30, 10, 3}});
  rbp->saveAsSCLcoarsenRows(20, dir / "c");
  const std::string text = rbtest::readText(dir / "c.scl");
  EXPECT_EQ(text.rfind("VESK scl 1.0\n# Created      : ", 0), 0u);
  EXPECT_NE(text.find("\n\n\nNumrows : 2\n\nCoreRow Horizontal\n Coordinate   :          0\n"
                      " Height       :         20\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(rbp->getNumCoreRows(), 4u);  // unchanged

  // The written rows read back as the coarse rows.
  rbtest::Design d = rbtest::smallDesign();
  // The saved text replaces the design's rows, and a .pl holding only its header brings in none of
  // the small design's positions.
  d.scl = text;
  d.pl = "X pl 1.0\n";
  ScratchDir dir2;
  auto back = rbtest::loadQuiet(d.write(dir2));
  EXPECT_EQ(specs(back->coreRows()), (std::vector<RowSpec>{{0, 20, 0}, {20, 20, 2}}));
}

}  // namespace
