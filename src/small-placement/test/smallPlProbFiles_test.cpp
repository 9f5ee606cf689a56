/*
 * Checks that a small placement problem survives a trip through its .aux, .pln, .plc and .pla
 * files, and that malformed sets end the process with a definite message. The round-trip tests
 * build a problem in memory, save it in the fixture's directory, read it back through the .aux
 * file and compare the two. The reader tests start from short hand-written texts, alter a detail
 * and store them with writeSet before reading. Fatal cases run inside EXPECT_DEATH, whose
 * statement executes in a child process, so the test itself goes on and can write the next set.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>

#include "small-placement/smallPlProb.h"
#include "smallPlTestUtil.h"

using namespace smpltest;
namespace fs = std::filesystem;

namespace {

// Compares bit patterns rather than values, so a number that loses its last digit in the text form
// counts as different. Unlike ==, this also tells 0.0 from -0.0.
bool same(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The sizes are asserted before each loop because the loops index b with a's bounds. A failed
// ASSERT returns from this helper only, so the calling test continues after it.
void expectSameProblem(const BaseSmallPlacementProblem& a, const BaseSmallPlacementProblem& b) {
  ASSERT_EQ(a.getNumCells(), b.getNumCells());
  ASSERT_EQ(a.getNumNets(), b.getNumNets());
  for (unsigned q = 0; q < a.getNumCells(); ++q)
    for (unsigned n = 0; n < a.getNumNets(); ++n) {
      const BBox &x = a.getPinOffset(q, n), &y = b.getPinOffset(q, n);
      // For an empty box only the emptiness has to survive, not the coordinates that encode it.
      if (x.isEmpty()) {
        EXPECT_TRUE(y.isEmpty());
        continue;
      }
      EXPECT_TRUE(same(x.xMin, y.xMin) && same(x.yMin, y.yMin) && same(x.xMax, y.xMax) &&
                  same(x.yMax, y.yMax))
          << q << " " << n;
    }
  ASSERT_EQ(a._rows.size(), b._rows.size());
  for (unsigned r = 0; r < a._rows.size(); ++r) {
    EXPECT_TRUE(same(a._rows[r].xMin, b._rows[r].xMin));
    EXPECT_TRUE(same(a._rows[r].yMax, b._rows[r].yMax));
    EXPECT_TRUE(same(a._rows[r].siteSpacing, b._rows[r].siteSpacing));
  }
  ASSERT_EQ(a._netBBoxes.size(), b._netBBoxes.size());
  for (unsigned n = 0; n < a._netBBoxes.size(); ++n) {
    if (a._netBBoxes[n].isEmpty()) {
      EXPECT_TRUE(b._netBBoxes[n].isEmpty());
      continue;
    }
    EXPECT_TRUE(same(a._netBBoxes[n].xMin, b._netBBoxes[n].xMin));
    EXPECT_TRUE(same(a._netBBoxes[n].yMax, b._netBBoxes[n].yMax));
  }
  ASSERT_EQ(a._cellWidths.size(), b._cellWidths.size());
  for (unsigned q = 0; q < a._cellWidths.size(); ++q)
    EXPECT_TRUE(same(a._cellWidths[q], b._cellWidths[q]));
  EXPECT_EQ(a._fixed, b._fixed);
  // Solutions are not compared with a's: a freshly read problem must instead hold a current
  // solution with one slot per cell, still marked unpopulated.
  ASSERT_GE(b._solutions.size(), 1u);
  EXPECT_EQ(b._solutions[b._currSoln]._placement.size(), b.getNumCells());
  EXPECT_FALSE(b._solutions[b._currSoln]._populated);
}

// The fixed seed gives the same problem on each call. Pins are boxes here, and the lines after the
// random fill add what it does not guarantee: a point pin, a fixed cell and a width with no short
// decimal form.
std::unique_ptr<SmallPlacementProblem> sample() {
  std::mt19937 rng(3);
  RandomShape shape;
  shape.numCells = 5;
  shape.numNets = 7;
  shape.numRows = 2;
  shape.pointPins = false;
  shape.integral = false;  // full-precision numbers
  auto p = randomProblem(rng, shape);
  p->_netlist.getPinOffset(0, 0) = BBox(0.1, 0.2, 0.1, 0.2);  // a point
  p->_fixed[3] = true;
  // One third has no finite decimal or binary expansion, so it comes back bit for bit only if
  // enough digits are written.
  p->_cellWidths[1] = 1.0 / 3.0;
  return p;
}

// Reads into a default-constructed problem, which takes all its sizes from the files. Progress
// output is captured to keep it out of the test log.
std::unique_ptr<SmallPlacementProblem> readBack(const std::string& aux) {
  auto q = std::make_unique<SmallPlacementProblem>();
  captureStdout([&] { q->readAUX(aux); });
  return q;
}

// The three files of a minimal problem: 2 cells, 1 net, 1 row.
const char* const kPln =
    "VESK pln 1.1\n\nCells : 2\nNets : 1\n\nNet    0 :    0 ( 1 2 )\n   1 ( 0 0 1 1 )\n\n";
// The five row numbers are xMin, yMin, xMax, yMax and site spacing, so this row is 10 long with
// spacing 2. Net 0 has an outside box from (-1, -1) to (3, 3).
const char* const kPlc =
    "VESK plc 1.1\n\nRows : 1\nTotal Nets : 1\nNet BBoxes : 1\n\nRow 0 : 0 0 10 1 2\nNet    0 : -1 "
    "-1 3 3\n";
const char* const kPla =
    "VESK pla 1.1\n\nCells : 2\n\nCell    0 :        3\nCell    1 :        4     FIXED\n";

// Gives each test its own directory, named after the test, under the current directory. It is
// emptied at the start and not removed at the end, so the files of the last run can be inspected.
class SmallProblemFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::current_path() /
          ("files_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Leftovers of an earlier run must go first, since some tests rely on a path not existing.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  std::string path(const std::string& leaf) const { return (dir / leaf).string(); }
  // The data files are written under the fixed names p.pln, p.plc and p.pla whatever the aux text
  // says. The aux line alone decides which of them the reader opens.
  void writeSet(const std::string& aux, const std::string& pln = kPln,
                const std::string& plc = kPlc, const std::string& pla = kPla) {
    writeText(path("p.pln"), pln);
    writeText(path("p.plc"), plc);
    writeText(path("p.pla"), pla);
    writeText(path("p.aux"), aux);
  }
  fs::path dir;
};

}  // namespace

TEST_F(SmallProblemFiles, RoundTripUnderAnAbsoluteBaseName) {
  auto p = sample();
  captureStdout([&] { p->save(path("abs")); });
  expectSameProblem(*p, *readBack(path("abs.aux")));
  // The .aux names its files without a directory. The test runs in the parent of dir, so the read
  // above works only if the names are resolved against the place of the .aux file.
  EXPECT_EQ(readText(path("abs.aux")), "SmallPlaceProb : abs.pln abs.plc abs.pla\n");
}

TEST_F(SmallProblemFiles, RoundTripUnderARelativeBaseName) {
  auto p = sample();
  const std::string rel = fs::relative(dir, fs::current_path()).string() + "/sub/rel";
  // The directory has to exist before save, which does not create it.
  fs::create_directories(dir / "sub");
  const std::string out = captureStdout([&] { p->save(rel); });
  EXPECT_NE(out.find(" Writing " + rel + ".pln\n"), std::string::npos);
  EXPECT_NE(out.find(" Writing " + rel + ".aux\n"), std::string::npos);
  expectSameProblem(*p, *readBack(rel + ".aux"));
}

// Pins the exact text, padding included. A point pin is written with two numbers and a box with
// four, and nets without pins still get a line in the .pln.
TEST_F(SmallProblemFiles, WrittenLayout) {
  auto p = emptyProblem({3, 4}, 3, {makeRow(0, 0, 10, 1, 2)});
  p->_netlist.getPinOffset(0, 0) = BBox(1, 2, 1, 2);
  p->_netlist.getPinOffset(1, 0) = BBox(0, 0, 1, 1);
  p->_netBBoxes[2] = BBox(-1, -1, 3, 3);
  p->_fixed[1] = true;
  captureStdout([&] { p->save(path("w")); });
  const std::string pln = readText(path("w.pln"));
  // Finding the text at position 0 means the file starts with it. The match stops at the label
  // because what follows differs from run to run.
  EXPECT_EQ(pln.rfind("VESK pln 1.1 \n# Created      : ", 0), 0u);
  EXPECT_NE(pln.find("\nCells : 2\nNets : 3\n\nNet    0 :    0 (          1          2 )\n"
                     "   1 (          0          0          1          1 )\n\n"
                     "Net    1 : \nNet    2 : \n"),
            std::string::npos)
      << pln;
  const std::string plc = readText(path("w.plc"));
  // Only net 2 has an outside box, so the header counts 1 box against 3 nets, and nets 0 and 1
  // have no line.
  EXPECT_NE(plc.find("\nRows : 1\nTotal Nets : 3\nNet BBoxes : 1\n\nRow 0 : 0 0 10 1 2\n"
                     "Net    2 :         -1         -1          3          3\n"),
            std::string::npos)
      << plc;
  const std::string pla = readText(path("w.pla"));
  EXPECT_NE(pla.find("\nCells : 2\n\nCell    0 :        3\nCell    1 :        4     FIXED\n"),
            std::string::npos)
      << pla;
}

TEST_F(SmallProblemFiles, ReadsHandWrittenFilesAndLowerCaseKeys) {
  writeSet("smallplaceprob : p.pln p.plc p.pla\n", kPln, kPlc,
           std::string(kPla).replace(std::string(kPla).find("FIXED"), 5, "fixed"));
  auto q = readBack(path("p.aux"));
  ASSERT_EQ(q->getNumCells(), 2u);
  // The two-number pin ( 1 2 ) must become a box whose minimum and maximum coincide.
  EXPECT_EQ(q->getPinOffset(0, 0).xMin, 1.0);
  EXPECT_EQ(q->getPinOffset(0, 0).xMax, 1.0);
  EXPECT_EQ(q->getPinOffset(1, 0).yMax, 1.0);
  EXPECT_EQ(q->_cellWidths, (std::vector<double>{3, 4}));
  EXPECT_EQ(q->_fixed, (std::vector<bool>{false, true}));
  EXPECT_EQ(q->_netBBoxes[0].xMin, -1.0);
  EXPECT_EQ(q->_rows[0].siteSpacing, 2.0);
}

TEST_F(SmallProblemFiles, HeadersTakeAnyFirstWord) {
  auto retitled = [](std::string text) { return text.replace(0, 4, "BENCH"); };
  writeSet("SmallPlaceProb : p.pln p.plc p.pla\n", retitled(kPln), retitled(kPlc), retitled(kPla));
  auto q = readBack(path("p.aux"));
  EXPECT_EQ(q->getNumCells(), 2u);
  EXPECT_EQ(q->_cellWidths, (std::vector<double>{3, 4}));
  // Offset 5 is just past "VESK ", so this turns the kind word plc into pln. The first word is
  // free, but the second must name the kind of file.
  writeSet("SmallPlaceProb : p.pln p.plc p.pla\n", kPln, std::string(kPlc).replace(5, 3, "pln"));
  EXPECT_DEATH(readBack(path("p.aux")), rx(" 'plc' expected near line 1. Got pln "));
}

TEST_F(SmallProblemFiles, WithoutPlaWidthsComeFromTheSiteSpacing) {
  // Kinds come from the extension: "p.pla.orig" is no .pla file.
  writeSet("SmallPlaceProb : p.pln p.plc p.pla.orig\n");
  auto q = readBack(path("p.aux"));
  // Both cells get the row's spacing of 2. The 3 and 4 in p.pla are not used although the file is
  // on disk, because the .aux does not name it.
  EXPECT_EQ(q->_cellWidths, (std::vector<double>{2, 2}));
}

TEST_F(SmallProblemFiles, AuxErrorsAreFatal) {
  writeSet("SmallPlaceProb = p.pln p.plc\n");
  EXPECT_DEATH(readBack(path("p.aux")), rx(" Error in aux file: space-separated column expected"));
  writeSet("SmallPlaceProb : p.pln p.plc p.pla p.pln\n");
  EXPECT_DEATH(readBack(path("p.aux")), rx(" Too many filenames in AUX file"));
  writeSet("RowBasedPlacement : p.pln p.plc\n");
  EXPECT_DEATH(readBack(path("p.aux")),
               rx(" Expecting \"SmallPlaceProb\" -- other formats not recognized"));
  // With only the .pln named, the set lacks its .plc. A set without a .pla is accepted, as the
  // test above shows.
  writeSet("SmallPlaceProb : p.pln\n");
  EXPECT_DEATH(readBack(path("p.aux")), rx("missing a file in smallPartProb"));
  EXPECT_DEATH(readBack(path("nothing.aux")), rx("can't open auxfile for reading"));
}

TEST_F(SmallProblemFiles, CountMismatchesAreFatal) {
  std::string plc = kPlc;
  // The replaced text is 14 characters long. Only the .plc total changes, so the file still agrees
  // with itself and the clash shows up against the .pln.
  plc.replace(plc.find("Total Nets : 1"), 14, "Total Nets : 2");
  writeSet("SmallPlaceProb : p.pln p.plc p.pla\n", kPln, plc);
  EXPECT_DEATH(readBack(path("p.aux")), rx("num nets from pln and plc files do not match"));
  std::string pla = kPla;
  pla.replace(pla.find("Cells : 2"), 9, "Cells : 3");
  writeSet("SmallPlaceProb : p.pln p.plc p.pla\n", kPln, kPlc, pla);
  EXPECT_DEATH(readBack(path("p.aux")), rx("numCells in .pla and .pln do not match"));
  pla = kPla;
  // The word after a width is optional, but if there is one it has to be the fixed marker.
  pla.replace(pla.find("FIXED"), 5, "MOVED");
  writeSet("SmallPlaceProb : p.pln p.plc p.pla\n", kPln, kPlc, pla);
  EXPECT_DEATH(readBack(path("p.aux")), rx("Expecting a fixed cell at "));
}

// Counts of a short header cannot make the reader allocate a table no file
// of that size could fill.
TEST_F(SmallProblemFiles, HeaderCountsBeyondTheFileSizeAreRefused) {
  // One pair has an excessive cell count, the other an excessive net count. The second asks for 2
  // * 1000 = 2000 pin boxes from a file of 36 bytes.
  for (const char* counts : {"Cells : 8000000\nNets : 8\n", "Cells : 2\nNets : 1000\n"}) {
    writeSet("SmallPlaceProb : p.pln p.plc p.pla\n", std::string("VESK pln 1.1\n\n") + counts);
    EXPECT_DEATH(readBack(path("p.aux")), rx("nets are too many for a file of ")) << counts;
  }
}

// Each count alone fits a 64 KiB file, but their product would be a table of
// 2 GiB.
TEST_F(SmallProblemFiles, CellsTimesNetsBeyondTheFileSizeAreRefused) {
  std::string pln = "VESK pln 1.1\n\nCells : 8192\nNets : 8192\n";
  // Each comment line is 2 + 61 + 1 = 64 bytes. The header takes 39, so 1023 lines fit and bring
  // the text to 65511 bytes.
  const std::string comment = "# " + std::string(61, 'x') + "\n";
  while (pln.size() + comment.size() <= 65536) pln += comment;
  // The last 25 bytes are newlines, making the size exactly the 65536 that the expected message
  // quotes.
  pln.append(65536 - pln.size(), '\n');
  writeSet("SmallPlaceProb : p.pln p.plc p.pla\n", pln);
  EXPECT_DEATH(readBack(path("p.aux")), rx("nets are too many for a file of 65536 bytes"));
}

TEST_F(SmallProblemFiles, OutOfRangeIndicesAreRejected) {
  // One edit to one of the valid texts: from is replaced by to in the named file, and message is
  // what the reader must print. The from text has to occur literally, or the replace below throws.
  struct Case {
    const char* file;
    const char* from;
    const char* to;
    const char* message;
  };
  // Indices start at 0, so the smallest bad one equals the count: net 1 of 1, cell 2 of 2, row 1
  // of 1.
  const Case cases[] = {
      {"pln", "Net    0 :", "Net    1 :", "pln file: net index 1 out of range"},
      {"pln", "   1 ( 0 0 1 1 )", "   2 ( 0 0 1 1 )", "pln file: cell index 2 out of range"},
      {"plc", "Row 0 :", "Row 1 :", "plc file: row index 1 out of range"},
      {"plc", "Net    0 : -1", "Net    5 : -1", "plc file: net index 5 out of range"},
      {"pla", "Cell    1 :", "Cell    9 :", "pla file: cell index 9 out of range"},
      // A line given twice leaves another index without one.
      {"pla", "Cell    1 :", "Cell    0 :", "pla file: cell 0 given twice, again near line"},
      {"plc", "Rows : 1\nTotal Nets : 1\nNet BBoxes : 1\n\nRow 0 : 0 0 10 1 2\n",
       "Rows : 2\nTotal Nets : 1\nNet BBoxes : 1\n\nRow 0 : 0 0 10 1 2\nRow 0 : 0 1 10 2 2\n",
       "plc file: row 0 given twice, again near line"},
  };
  for (const Case& c : cases) {
    std::string pln = kPln, plc = kPlc, pla = kPla;
    // The third letter tells the kinds apart: pln, plc, pla. The reference makes the edit land in
    // the copy that is written out.
    std::string& text = c.file[2] == 'n' ? pln : (c.file[2] == 'c' ? plc : pla);
    text.replace(text.find(c.from), std::strlen(c.from), c.to);
    writeSet("SmallPlaceProb : p.pln p.plc p.pla\n", pln, plc, pla);
    EXPECT_DEATH(readBack(path("p.aux")), rx(c.message)) << c.file;
  }
}

TEST_F(SmallProblemFiles, WritersReportFilesTheyCannotOpen) {
  auto p = emptyProblem({1}, 0, {makeRow(0, 0, 1, 1)});
  EXPECT_DEATH(p->save(path("missing/dir/x")), rx("can't open pln file for writing"));
  // The three data files can still be created here, so the failure comes from the .aux alone.
  fs::create_directories(dir / "blocked.aux");  // a directory where the .aux goes
  EXPECT_DEATH(captureStdout([&] { p->save(path("blocked")); }),
               rx("can't open aux file for writing"));
}
