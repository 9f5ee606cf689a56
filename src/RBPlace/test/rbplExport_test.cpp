/*
 * Exports a small loaded placement as a Plato script, Cplace input and a constraint file, and
 * compares the written lines with expected text. The fixture loads the design afresh for each of
 * its tests, save runs one exporter and returns its file as lines, and linesFrom cuts out the
 * block that belongs to one object. The design adds a node without nets, a net without a name and
 * a split row, because the formats treat these specially. The last test checks that a file which
 * cannot be opened or written ends the run.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sstream>

#include "HGraph/hgWDims.h"
#include "RBPlace/RBPlacePlot.h"
#include "RBPlace/rbplace.h"
#include "rbplOutTestUtil.h"
#include "rbplTestUtil.h"

using rbtest::Design;
using rbtest::ScratchDir;

namespace {

bool hasLine(const std::vector<std::string>& lines, const std::string& l) {
  return std::find(lines.begin(), lines.end(), l) != lines.end();
}

// The lines from the one starting with `prefix` on, `count` of them.
std::vector<std::string> linesFrom(const std::vector<std::string>& lines, const std::string& prefix,
                                   std::size_t count) {
  // Only the first match counts. The end is clamped, so a match near the end of the file gives
  // fewer than `count` lines, and no match gives an empty vector.
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].rfind(prefix, 0) == 0)
      return std::vector<std::string>(lines.begin() + i,
                                      lines.begin() + std::min(lines.size(), i + count));
  return {};
}

// The small design with a node without nets (f0), a net without a name and
// a row of three sub-rows.
Design exportDesign() {
  // Each replace length is that of the text searched for, such as 12 for "NumNodes : 9". The
  // counts in the headers have to follow the additions: one node, one net and two pins more give
  // 10, 5 and 13.
  Design d = rbtest::smallDesign();
  d.nodes.replace(d.nodes.find("NumNodes : 9"), 12, "NumNodes : 10");
  d.nodes += "  f0 2 10\n";
  d.nets.replace(d.nets.find("NumNets : 4"), 11, "NumNets : 5");
  d.nets.replace(d.nets.find("NumPins : 11"), 12, "NumPins : 13");
  d.nets += "NetDegree : 2\n  a1 O\n  a2 I\n";
  d.pl += "f0 40 0 : N\n";
  // The pairs are a sub-row's start and its number of sites, so {40, 20} spans x 40 to 60 and the
  // top row has gaps at 20..40 and 60..70.
  d.scl = "BENCH scl 1.0\n\nNumRows : 3\n\n" + rbtest::rowBlock(0, 10, "N", {{0, 100}}) +
          rbtest::rowBlock(10, 10, "FS", {{0, 100}}) +
          rbtest::rowBlock(20, 10, "N", {{0, 20}, {40, 20}, {70, 30}});
  return d;
}

class ExportTest : public testing::Test {
 protected:
  void SetUp() override { rbp = rbtest::loadQuiet(exportDesign().write(dir)); }
  std::vector<std::string> save(void (RBPlacement::*fn)(const char*), const char* ext,
                                std::string* out = nullptr) {
    // The exporter gets the base name "e" and appends the extension itself; `ext` only serves to
    // find the file afterwards.
    const auto c = rbout::capture([&] { ((*rbp).*fn)((dir / "e").c_str()); });
    if (out) *out = c.out;
    return rbout::lines(rbtest::readText(dir / (std::string("e") + ext)));
  }
  unsigned idx(const char* name) const { return rbp->getHGraph().findNodeIndex(name); }
  ScratchDir dir;
  std::unique_ptr<RBPlacement> rbp;
};

TEST_F(ExportTest, PlatoScript) {
  // Written straight into the placement: the cell stays listed in its N row, and only its own
  // orientation decides how its pins are mirrored.
  rbp->_placement.getOrient(idx("a0")) = Orient("FN");
  std::string out;
  const auto l = save(&RBPlacement::saveAsPlato, ".spc", &out);
  EXPECT_EQ(out, "Saving in Plato format. Output File is " + dir / "e.spc" + "\n");
  ASSERT_FALSE(l.empty());
  // The region spans the rows alone, 0..100 by 0..30, although pad p1 lies outside at x -5.
  EXPECT_EQ(l[0], "add_region_rectangle CORE 0 0 100 30 1 0 0 ");
  const std::vector<std::string> rows = {
      "add_region_row CORE 0 0 100 10",  "add_region_row CORE 0 10 100 10",
      "add_region_row CORE 0 20 20 10",  "add_region_row CORE 40 20 20 10",
      "add_region_row CORE 70 20 30 10",
  };
  // There is one line per sub-row, not per row: 1 + 1 + 3 = 5, directly after the region line.
  EXPECT_EQ(std::vector<std::string>(l.begin() + 1, l.begin() + 6), rows);
  // Terminal: 0 0 after the height; pins at the pad's centre.
  EXPECT_EQ(linesFrom(l, "add_module p1_proto", 2),
            (std::vector<std::string>{"add_module p1_proto 1 1 0 0 ",
                                      "add_pin_celllib_sequential pin0 0 0 0.5 0.5 3 "}));
  // a0 in FN: pin offsets (3, 7) and (1, 1) mirrored about its width 4.
  EXPECT_EQ(linesFrom(l, "add_module a0_proto", 3),
            (std::vector<std::string>{"add_module a0_proto 4 10 2 0 ",
                                      "add_pin_celllib_sequential pin0 0 0 1 7 3 ",
                                      "add_pin_celllib_sequential pin1 0 0 3 1 3 "}));
  // a2 sits in an FS row: pin (1, 2) of a 2 x 10 cell turned to (1, 8).
  EXPECT_EQ(linesFrom(l, "add_module a2_proto", 2)[1],
            "add_pin_celllib_sequential pin0 0 0 1 8 3 ");
  // A node without nets has its module and instance lines only.
  EXPECT_EQ(linesFrom(l, "add_module f0_proto", 2),
            (std::vector<std::string>{"add_module f0_proto 2 10 2 0 ", "finish_read_celllib"}));
  EXPECT_EQ(
      linesFrom(l, "add_instance p1 ", 2),
      (std::vector<std::string>{"add_instance p1 p1_proto -5 5 0 0 0 ", "add_pin pin0 p1 n0 3 "}));
  EXPECT_EQ(linesFrom(l, "add_instance a0 ", 3),
            (std::vector<std::string>{"add_instance a0 a0_proto 10 0 0 1 2 ",
                                      "add_pin pin0 a0 n0 3 ", "add_pin pin1 a0 n3 3 "}));
  // The net without a name is written by its index.
  // (a1 is the source of that net: its source pins come first.)
  EXPECT_EQ(linesFrom(l, "add_instance a1 ", 3),
            (std::vector<std::string>{"add_instance a1 a1_proto 30 0 0 1 2 ",
                                      "add_pin pin0 a1 edge4 3 ", "add_pin pin1 a1 n0 3 "}));
  // Without pins, f0's instance line is followed at once by the first location line, so f0 is also
  // the last instance written.
  EXPECT_EQ(linesFrom(l, "add_instance f0 ", 2)[1], "set_instance_location a0 CORE ");
  // The pad has its position in the instance line only; location lines in CORE are for cells such
  // as m0.
  EXPECT_FALSE(hasLine(l, "set_instance_location p1 CORE "));
  EXPECT_TRUE(hasLine(l, "set_instance_location m0 CORE "));
  EXPECT_EQ(l.back(), "finish_read_netlist");
}

// Only names are removed, the nets remain. Plato output ends the run in this state, whereas Cplace
// output falls back to net indices.
TEST_F(ExportTest, PlatoNeedsNetNames) {
  rbp->getHGraph().clearNameMaps();
  rbp->getHGraph().clearNames();
  EXPECT_DEATH(rbp->saveAsPlato((dir / "e").c_str()), "Names are gone, check if clearNames called");
}

TEST_F(ExportTest, CplaceInput) {
  std::string out;
  const auto l = save(&RBPlacement::saveAsCplace, "_cpin", &out);
  EXPECT_EQ(out, "Saving in Cplace format. Output File is " + dir / "e_cpin" + "\n");
  // The window in the control block includes the pads: it reaches from x -5 to 106, while the rows
  // cover only 0 to 100.
  const std::vector<std::string> control = {"begin_control",
                                            "  multilevel 4",
                                            "  default_number_of_tries 4",
                                            "  density_target .9",
                                            "  start_window  -5 0 106 30 ",
                                            "  number_of_cuts -9999",
                                            "  auto_dp easy",
                                            "  write_brova /tmp/trash",
                                            "  write_cplaceout /tmp/cpout",
                                            "end_control",
                                            "",
                                            "begin_orientation_spec",
                                            "  mirror=no",
                                            "  rotate=0",
                                            "end_orientation_spec",
                                            "",
                                            "begin_prewire",
                                            "end_prewire"};
  ASSERT_GE(l.size(), control.size());
  EXPECT_EQ(std::vector<std::string>(l.begin(), l.begin() + control.size()), control);
  // A row line holds the row's y and then the sub-row's left, bottom, right and top: 20 sites from
  // x 40 in the row at y 20 give "20 40 20 60 30".
  EXPECT_EQ(
      linesFrom(l, "begin_image", 7),
      (std::vector<std::string>{"begin_image", "io_boundary -5 0 106 30 ", "row 0 0 0 100 10 -9999",
                                "row 10 0 10 100 20 -9999", "row 20 0 20 20 30 -9999",
                                "row 20 40 20 60 30 -9999", "row 20 70 20 100 30 -9999"}));
  EXPECT_EQ(linesFrom(l, "object  p1", 3),
            (std::vector<std::string>{"object  p1  fixedio  -5  5  1  1 0 0 0 0",
                                      "pin dummy_0          n0 I ", "pinrpt 0.5 0.5"}));
  // A movable cell gets -9999 in place of both coordinates, even though a0 is placed at (10, 0);
  // the fixed pad above keeps its real position.
  EXPECT_EQ(linesFrom(l, "object  a0", 5),
            (std::vector<std::string>{"object  a0  movable  -9999  -9999  4  10 0 0 0 0",
                                      "pin dummy_0          n0 O ", "pinrpt 3 7",
                                      "pin dummy_1          n3 I ", "pinrpt 1 1"}));
  // Stored offsets whatever the orientation (a2 is in FS).
  EXPECT_EQ(linesFrom(l, "object  a2", 3)[2], "pinrpt 1 2");
  // While names exist, a net lacking one is written as "net" plus its index, unlike "edge4" in the
  // Plato script.
  EXPECT_EQ(linesFrom(l, "object  a1", 5)[1], "pin dummy_0   net4 O ");
  EXPECT_EQ(linesFrom(l, "object  a4", 2)[1], "pin dummy_0          n2 B ");
  EXPECT_EQ(l.back(), "end_object_list");
}

TEST_F(ExportTest, CplaceWithoutNamesUsesNetIndices) {
  rbp->getHGraph().clearNameMaps();
  rbp->getHGraph().clearNames();
  const auto l = save(&RBPlacement::saveAsCplace, "_cpin");
  // With all names cleared the prefix is a capital N, so N0 here is net index 0 and not the name
  // n0.
  EXPECT_EQ(linesFrom(l, "object  p1", 2)[1], "pin dummy_0          N0 I ");
}

TEST_F(ExportTest, SpatialConstraints) {
  rbp->saveAsSpatialConstraints((dir / "e").c_str());
  const auto l = rbout::lines(rbtest::readText(dir / "e.simplelc"));
  // Unlike the Cplace window, this box leaves the pads out; validY lists the y of each row.
  EXPECT_EQ(l,
            (std::vector<std::string>{"Layout BBox (0, 0, 100, 30)", "validY      (0, 10, 20)"}));
}

TEST(ExportRowsTest, OneRowAndNoRows) {
  ScratchDir dir;
  Design d = rbtest::smallDesign();
  // A single row of height 40 at y 12 must give a box ending at 12 + 40 = 52 and a list without a
  // comma.
  d.scl = "T scl 1.0\nNumRows : 1\n" + rbtest::rowBlock(12, 40, "N", {{0, 100}});
  auto rbp = rbtest::loadQuiet(d.write(dir));
  rbp->saveAsSpatialConstraints((dir / "one").c_str());
  EXPECT_EQ(rbtest::readText(dir / "one.simplelc"),
            "Layout BBox (0, 12, 100, 52)\nvalidY      (12)\n");
  // Having no rows is not fatal: the call reports on stderr, returns and creates no file.
  rbp->_coreRows.clear();
  const auto c = rbout::capture([&] { rbp->saveAsSpatialConstraints((dir / "none").c_str()); });
  EXPECT_NE(c.err.find("No core rows"), std::string::npos) << c.err;
  EXPECT_FALSE(rbtest::fileExists(dir / "none.simplelc"));
}

// Exports, plot scripts and the whitespace histogram: a file that cannot be
// created, or whose writing fails (a full disk), ends the run; none passes
// for written.
using ExportDeathTest = ExportTest;
// EXPECT_DEATH runs the write in a child process, so the fatal exit there leaves `rbp` usable for
// the next case.
TEST_F(ExportDeathTest, FailedFilesAreFatal) {
  struct Case {
    const char* ext;
    const char* what;
    // Gives all writers one signature, which a plain member pointer could not, since saveAsPlot
    // takes plotter parameters before the name.
    std::function<void(RBPlacement&, const std::string&)> write;
  };
  const Case cases[] = {
      {".spc", "Plato file",
       [](RBPlacement& r, const std::string& b) { r.saveAsPlato(b.c_str()); }},
      {"_cpin", "Cplace file",
       [](RBPlacement& r, const std::string& b) { r.saveAsCplace(b.c_str()); }},
      {".simplelc", "constraint file",
       [](RBPlacement& r, const std::string& b) { r.saveAsSpatialConstraints(b.c_str()); }},
      {".plt", "plot file",
       [](RBPlacement& r, const std::string& b) {
         r.saveAsPlot(Plotters::RBPlacePlotterParameters(), b.c_str());
       }},
      {".plt", "plot file", [](RBPlacement& r, const std::string& b) { r.plotWSHist(b.c_str()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_DEATH(
        c.write(*rbp, "/nonexistent-dir/e"),
        std::string("Could not open ") + c.what + " '/nonexistent-dir/e" + c.ext + "' for writing");
    const std::string full = dir / (std::string("full") + c.ext);
    // Two cases share the extension .plt; symlink would fail on the link left by the first of
    // them.
    std::remove(full.c_str());
    // /dev/full can be opened, but writing to it fails as on a full disk. With buffered output the
    // failure may surface only at a flush or close, so checking the open alone is not enough to
    // pass.
    ASSERT_EQ(symlink("/dev/full", full.c_str()), 0);
    EXPECT_DEATH(c.write(*rbp, dir / "full"),
                 std::string("Error writing ") + c.what + " '" + full + "'");
  }
}

}  // namespace
