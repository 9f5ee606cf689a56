// Placement runs of the program on the tiny fixture design: which phases each
// option removes, repeatable seeds, repeated runs and their saved files.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "HGraph/hgWDims.h"
#include "RBPlace/rbplace.h"
#include "detail-placement/legality.h"
#include "runVantor.h"
#include "testsupport/testFiles.h"

namespace fs = std::filesystem;

namespace {

// One line of output per phase, in the order of the Phase enumerators, which are used as indices
// here; a new phase has to be added at the same place in both and in the rows of the table below.
const char* const kPhaseLines[] = {
    " ====== Removing overlaps after Brova ...\n",
    " ====== Launching greedy swapping ... \n",
    " ====== Optimizing cell orientations ... \n",
    " ====== Launching row ironing ...\n",
    " ====== Removing overlaps after row ironing ...\n",
    " ====== Optimizing cell orientations after row ironing ...\n",
};
// NumPhases comes last and is therefore the count, 6, that bounds the loop over the phases.
enum Phase { Legal, Swap, Flip, Iron, Legal2, Flip2, NumPhases };

TEST(VantorRun, OptionsRemoveTheirPhases) {
  struct Case {
    std::vector<std::string> options;
    std::vector<bool> present;  // per phase
    unsigned ironingSets;       // row-ironing parameter printouts
  };
  // Some options remove a pair: -skipLegal takes away both overlap removals and -noFixOr both
  // orientation steps. -noRowIroning also removes the two steps that follow the ironing. -ispd05
  // acts like -noFixOr here, and an added -fixOr brings the orientation steps back.
  const Case cases[] = {
      {{}, {true, true, true, true, true, true}, 4},
      {{"-faster"}, {true, true, true, true, true, true}, 2},
      {{"-skipLegal"}, {false, true, true, true, false, true}, 4},
      {{"-noSwapping"}, {true, false, true, true, true, true}, 4},
      {{"-noFixOr"}, {true, true, false, true, true, false}, 4},
      {{"-ispd05"}, {true, true, false, true, true, false}, 4},
      {{"-ispd05", "-fixOr"}, {true, true, true, true, true, true}, 4},
      {{"-noRowIroning"}, {true, true, true, false, false, false}, 0},
      {{"-stopAtBins", "100"}, {false, false, false, false, false, false}, 0},
  };
  unsigned k = 0;
  for (const Case& c : cases) {
    const fs::path dir = "phases" + std::to_string(k++);
    const fs::path aux = copyTinyDesign(dir);
    // The bare file name is enough, since the program runs in the directory that holds the design.
    std::vector<std::string> args = {"-f", aux.filename().string()};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const VantorResult r = runVantor(dir, args);
    SCOPED_TRACE(dir.string() + (c.options.empty() ? "" : " " + c.options[0]));
    ASSERT_EQ(r.status, 0) << r.err;
    for (unsigned p = 0; p < NumPhases; ++p)
      EXPECT_EQ(r.out.find(kPhaseLines[p]) != std::string::npos, c.present[p]) << kPhaseLines[p];
    // Counts the printed parameter sets, not the ironing lines: the phase is announced whether
    // four sets follow or, with -faster, two.
    EXPECT_EQ(countOf(r.out, " Row ironing parameters : "), c.ironingSets);
    // The size test holds for the -stopAtBins row with its value 100; the empty row is ruled out
    // before options[0] is read.
    const bool stopped = c.options.size() == 2 && c.options[0] == "-stopAtBins";
    // The ironing is announced before global placement starts, so the line also appears with
    // -stopAtBins, although no parameter set is printed later.
    EXPECT_EQ(r.out.find(" Will do row ironing after global placement") != std::string::npos,
              c.ironingSets > 0 || stopped);
    // A placement left global on request says so, and is no failure.
    EXPECT_EQ(r.out.find(" Legalisation was skipped (-stopAtBins)") != std::string::npos, stopped);
    EXPECT_NE(r.out.find("After Brova\n  Brova Runtime: "), std::string::npos);
    EXPECT_NE(r.out.find("Vantor took : "), std::string::npos);
    EXPECT_NE(r.out.find("  Final Center-to-center HPWL      : "), std::string::npos);
    EXPECT_NE(r.out.find("  Final Pin-to-pin HPWL            : "), std::string::npos);
    // True for the -stopAtBins row alone. The time breakdown must still list the phases that did
    // not run, with zero seconds.
    if (!c.present[Legal] && !c.present[Swap]) {
      EXPECT_NE(r.out.find("    Overlap removal took:       0sec (0%)"), std::string::npos);
      EXPECT_NE(r.out.find("    Greedy swapping took:       0sec (0%)"), std::string::npos);
    }
  }
}

TEST(VantorRun, HypergraphInputIsPlacedInOneRowWithoutOverlapRemovalOrIroning) {
  const fs::path dir = "hgraph";
  copyTinyDesign(dir);
  // This input names nodes, nets and weights but no placement and no rows, so the program has to
  // supply a row of its own.
  std::ofstream(dir / "h.aux") << "HGraphWPins : tiny.nodes tiny.nets tiny.wts\n";
  const VantorResult r = runVantor(dir, {"-f", "h.aux"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The added options are reported on standard error. They include -noRowIroning, which is why the
  // ironing line is expected to be missing although the command line did not ask for that.
  EXPECT_NE(
      r.err.find(" Adding parameters for linear placement:\n -noRowIroning   -replaceSmallBins  "
                 "Never  -constTol 20  -noRepart\n"),
      std::string::npos);
  EXPECT_EQ(r.out.find(kPhaseLines[Legal]), std::string::npos);
  EXPECT_EQ(r.out.find(kPhaseLines[Iron]), std::string::npos);
  EXPECT_EQ(r.out.find(" Will do row ironing"), std::string::npos);
  // Greedy swapping and the choice of orientations do remain in a linear placement.
  EXPECT_NE(r.out.find(kPhaseLines[Swap]), std::string::npos);
  EXPECT_NE(r.out.find(kPhaseLines[Flip]), std::string::npos);
}

TEST(VantorRun, SameSeedSamePlacement) {
  std::vector<std::string> placed;
  // Two directories, so that the second run cannot take its seed or any file from the first.
  for (const char* dir : {"seedA", "seedB"}) {
    const fs::path aux = copyTinyDesign(dir);
    const VantorResult r =
        runVantor(dir, {"-f", aux.filename().string(), "-seed", "12345", "-save"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("# The random seed for this run is 12345\n"), std::string::npos);
    // The file starts with the completion flag 0 and then holds the seed, the form that a later
    // run reads back.
    EXPECT_EQ(readFile(fs::path(dir) / "seeds.in"), "0\n12345\n");
    placed.push_back(placedLines(fs::path(dir) / "out.pl"));
    // Two empty strings would compare equal below, so an empty result has to stop the test here.
    ASSERT_FALSE(placed.back().empty());
  }
  EXPECT_EQ(placed[0], placed[1]);
  // A later run in the same directory takes the seed from seeds.in.
  const VantorResult again = runVantor("seedA", {"-f", "tiny.aux", "-num", "0"});
  // The seed was not on this command line, so the number can come just from the seeds.in left by
  // the first run. -num 0 spares a further placement.
  EXPECT_NE(again.out.find("# The random seed for this run is 12345\n"), std::string::npos);
}

TEST(VantorRun, SameSeedSamePlacementOfAFloorplanningInstanceWhateverTheClock) {
  // The instance's options would seed the C generator from the clock, and the
  // placer draws a node order from it.
  const std::string data = std::string(ZOV_SOURCE_DIR) + "/src/floorplanner/test/data/n100/n100";
  std::vector<std::string> placed;
  for (const char* dir : {"fpSeedA", "fpSeedB"}) {
    fs::create_directories(dir);
    // The instance is copied into each directory and given by its bare name, so that both command
    // lines are identical.
    for (const char* ext : {".blocks", ".nets", ".pl"})
      fs::copy_file(data + ext, fs::path(dir) / (std::string("n100") + ext));
    // Waits before the second run only; the first has nothing to differ from.
    if (!placed.empty()) {
      // A new second of the clock for the second run.
      const std::time_t start = std::time(nullptr);
      // Polls until std::time gives a new value, which takes up to about a second. Since start is
      // read after the first run has ended, the second begins in a later second, and a seed taken
      // from the clock would differ.
      while (std::time(nullptr) == start)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const VantorResult r = runVantor(dir, {"-f", "n100", "-seed", "2", "-save", "-noRowIroning"});
    ASSERT_EQ(r.status, 0) << r.err;
    placed.push_back(placedLines(fs::path(dir) / "out.pl"));
    ASSERT_FALSE(placed.back().empty());
  }
  EXPECT_EQ(placed[0], placed[1]);
}

TEST(VantorRun, RepeatedRunsSaveEveryRunAndTheFirstBest) {
  const fs::path dir = "repeat";
  const fs::path aux = copyTinyDesign(dir);
  const VantorResult r =
      runVantor(dir, {"-f", aux.filename().string(), "-num", "3", "-save", "-saveXorder"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> finals =
      linesStartingWith(r.out, "  Final Pin-to-pin HPWL            : ");
  // The three lines come in the order of the runs, so a position in this list is also the run
  // number in the file names. A wrong count would make that untrue, hence the hard stop.
  ASSERT_EQ(finals.size(), 3u);
  std::vector<double> wl;
  // Takes the text after the colon; stod skips the blanks in front of the number.
  for (const std::string& l : finals) wl.push_back(std::stod(l.substr(l.find(':') + 1)));
  // min_element returns the first of equal minima, and subtracting begin turns it into a run
  // number: for 105, 98, 98 the result is 1, not 2.
  const unsigned best = std::min_element(wl.begin(), wl.end()) - wl.begin();
  for (unsigned i = 0; i < 3; ++i) {
    EXPECT_TRUE(fs::exists(dir / ("out-" + std::to_string(i) + ".pl")));
    EXPECT_TRUE(fs::exists(dir / ("left2right-" + std::to_string(i) + ".ord")));
    EXPECT_NE(r.out.find(" =========== Vantor run " + std::to_string(i) + " (3) =============="),
              std::string::npos);
  }
  // The plain name must hold the same text as the numbered file of the best run, so the whole
  // files are compared and not just their wirelengths.
  EXPECT_EQ(readFile(dir / "out.pl"), readFile(dir / ("out-" + std::to_string(best) + ".pl")));
  EXPECT_NE(r.out.find("________ Overall Results for 3 experiments ___________ \n"),
            std::string::npos);
  EXPECT_NE(r.out.find("** WLs **:"), std::string::npos);
  // Three runs are too few for the table of expected minima; the next test shows where it begins.
  EXPECT_EQ(r.out.find("Ave Best Of"), std::string::npos);
  // No scratch file is left behind.
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().find(".XXXX"), std::string::npos);
}

TEST(VantorRun, TenRunsAndMoreReportExpectedMinima) {
  struct Case {
    const char* runs;
    // The largest N for which an "Ave Best Of N" line is expected; 0 means that the table is
    // missing altogether.
    unsigned lastK;
  };
  for (const Case& c : {Case{"9", 0}, Case{"10", 2}, Case{"20", 4}}) {
    const fs::path dir = std::string("many") + c.runs;
    const fs::path aux = copyTinyDesign(dir);
    const VantorResult r = runVantor(
        dir, {"-f", aux.filename().string(), "-num", c.runs, "-noRowIroning", "-verb", "0_0_1"});
    SCOPED_TRACE(c.runs);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("___(Sampled)Average Best Of N / Average Runtime___\n Ave Best Of 1: ") !=
                  std::string::npos,
              c.lastK > 0);
    for (unsigned k = 1; k <= 5; ++k)
      EXPECT_EQ(r.out.find(" Ave Best Of " + std::to_string(k) + ": ") != std::string::npos,
                k <= c.lastK)
          << k;
  }
}

}  // namespace

namespace {

TEST(VantorRun, OneRunSavesPlainNamesAndIntermediates) {
  const fs::path dir = "one";
  const fs::path aux = copyTinyDesign(dir);
  const VantorResult r =
      runVantor(dir, {"-f", aux.filename().string(), "-save", "-saveBeforeLegal", "-saveBeforeRI",
                      "-saveAsFloorplan", "-saveAsBookshelf", "copy", "-plotNets", "nets"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The word after -saveAsBookshelf and -plotNets is a base name to which the program adds the
  // extensions, as in copy.aux and nets.plt.
  for (const char* f :
       {"out.pl", "outBeforeLegal.pl", "outBeforeRI.pl", "copy.aux", "copy.nodes", "nets.plt"})
    EXPECT_TRUE(fs::exists(dir / f)) << f;
  // A single run gets no number in its file names; those belong to repeated runs.
  EXPECT_FALSE(fs::exists(dir / "out-0.pl"));
  EXPECT_NE(r.out.find("Saving out.pl ... ok\n"), std::string::npos);
}

TEST(VantorRun, FreeshapeShreddingLeavesNoScratchFiles) {
  const fs::path dir = "shred";
  const fs::path aux = copyTinyDesign(dir);
  const VantorResult r =
      runVantor(dir, {"-f", aux.filename().string(), "-freeshapeFloorplan", "-noRowIroning"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Shows that the shredding took place; without this, a run that wrote no scratch files at all
  // would pass the check below.
  EXPECT_NE(r.out.find("Saving shredded benchmark for Freeshape Floorplanning...\n"),
            std::string::npos);
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename().string());
  // Sorted because the directory gives its entries in no fixed order, so that failures are listed
  // in the same order each time.
  std::sort(left.begin(), left.end());
  for (const std::string& f : left) EXPECT_EQ(f.find("shred"), std::string::npos) << f;
}

}  // namespace

namespace {

TEST(VantorRun, NodeNamesGoIntoPlotScriptsOnlyQuoted) {
  const fs::path dir = "names";
  copyTinyDesign(dir);
  // A name with a single quote, a backquote and a double quote, the characters that could end a
  // quoted string or be taken for something else in a script.
  const std::string odd = "a'0`x\"y";
  // The node has to be renamed in each file that may mention it, or the design would no longer fit
  // together.
  for (const char* ext : {".nodes", ".nets", ".wts", ".pl"}) {
    const fs::path f = dir / (std::string("tiny") + ext);
    std::string text = readFile(f);
    // The word boundaries keep longer names that begin with a0 unchanged. The new name goes in
    // literally because it has no dollar sign, the character with a special meaning in a
    // replacement text.
    text = std::regex_replace(text, std::regex("\\ba0\\b"), odd);
    std::ofstream(f, std::ios::trunc) << text;
  }
  const VantorResult r =
      runVantor(dir, {"-f", "tiny.aux", "-noRowIroning", "-plotWNames", "named"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream script(readFile(dir / "named.plt"));
  unsigned uses = 0;
  for (std::string line; std::getline(script, line);) {
    // Lines starting with # are comments and may hold the name unquoted. The piece 0`x is searched
    // for because it stays the same whether or not the quote before it is doubled.
    if (line.empty() || line[0] == '#' || line.find("0`x") == std::string::npos) continue;
    ++uses;
    // Within single quotes the name's own single quote has to be written twice, so a'0`x"y becomes
    // 'a''0`x"y'; the other two characters stay as they are.
    EXPECT_NE(line.find("'a''0`x\"y'"), std::string::npos) << line;
  }
  // If no line used the name, the loop would have checked nothing and the test would pass for the
  // wrong reason.
  EXPECT_GT(uses, 0u);
}

}  // namespace

namespace {

TEST(VantorRun, NoMajorStatisticsLevelDropsStatisticsAndBreakdownOnly) {
  const fs::path dir = "quiet";
  const fs::path aux = copyTinyDesign(dir);
  // The last of the three levels is set to 0 and the other two stay at 1, so what disappears is
  // tied to that level.
  const VantorResult r =
      runVantor(dir, {"-f", aux.filename().string(), "-verb", "1_1_0", "-noRowIroning"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find("Design statistics:"), std::string::npos);
  EXPECT_EQ(r.out.find("Vantor took : "), std::string::npos);
  // The runtime and the final wirelength are results, not statistics, and must survive the lower
  // level.
  EXPECT_NE(r.out.find("After Vantor\n  Vantor runtime: "), std::string::npos);
  EXPECT_NE(r.out.find("  Final Pin-to-pin HPWL            : "), std::string::npos);
}

}  // namespace

namespace {

// Rows whose sites just hold the movable cells (135 sites of 12 for an area
// of 1620): the design is not refused.
TEST(VantorRun, RowsThatJustHoldTheCellsAreNotRefused) {
  const fs::path dir = "full";
  copyTinyDesign(dir);
  std::string scl = readFile(dir / "tiny.scl");
  // One number for each of the four rows: 33 + 34 + 34 + 34 = 135 sites.
  for (const char* sites : {"33", "34", "34", "34"}) {
    // Finds the first row that still has 60 sites. Rows already changed no longer match, so
    // starting from the beginning each time moves on to the next row.
    const std::size_t at = scl.find("Numsites : 60");
    ASSERT_NE(at, std::string::npos);
    // "Numsites : " is 11 characters long, so this overwrites exactly the two digits of 60.
    scl.replace(at + 11, 2, sites);
  }
  std::ofstream(dir / "tiny.scl") << scl;
  const VantorResult r = runVantor(dir, {"-f", "tiny.aux", "-num", "0"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("Cannot place"), std::string::npos) << r.err;
  // 135 sites of area 12 give 1620, the same as the area of the movable cells, so a test for too
  // little room must let equality pass.
  EXPECT_NE(r.out.find("Total Site Area:              1620\n"), std::string::npos) << r.out;
}

// The bundled design placed by the program and read back: every movable cell
// in a row, on a site, inside its sub-row, without overlap.
TEST(VantorRun, BundledDesignIsPlacedLegally) {
  const fs::path dir = "legal";
  const std::string aux = std::string(ZOV_SOURCE_DIR) + "/examples/demo/demo.aux";
  const VantorResult r = runVantor(dir, {"-f", aux, "-save", "-seed", "1"});
  ASSERT_EQ(r.status, 0) << r.err;
  const char* args[] = {"test", "-verb", "0_0_0"};
  const RBPlacement::Parameters params(3, args);
  // Captured so that whatever the reader prints does not mix with the output of the test.
  testing::internal::CaptureStdout();
  RBPlacement rbp(aux.c_str(), params);
  // The design was loaded from its own files; this puts the saved positions over those it came
  // with, so the checks below look at the result of the run.
  rbp.readPlFile((dir / "out.pl").string());
  testing::internal::GetCapturedStdout();
  const LegalityCounts legal = checkLegality(rbp);
  // Fixes how many cells were examined: a check that skipped cells could call the placement legal
  // without having looked at it.
  EXPECT_EQ(legal.cells, 2000u);
  EXPECT_TRUE(legal.legal()) << legal.overlaps << " overlaps, " << legal.offSite << " off site, "
                             << legal.outsideRows << " outside rows";
  // The program's final figure is the wirelength of the saved placement.
  const std::vector<std::string> finals =
      linesStartingWith(r.out, "  Final Pin-to-pin HPWL            : ");
  ASSERT_EQ(finals.size(), 1u);
  const double printed = std::stod(finals[0].substr(finals[0].find(':') + 1));
  const double read = rbp.evalHPWL(rbp.getPlacement(), rbp.getHGraph(), true);
  // Relative to the value, because the printed figure is rounded to a limited number of digits.
  EXPECT_NEAR(read, printed, 1e-5 * printed);
}

// Nets above the net threshold take no part in placement: a warning says how
// many, and the final lines are those of the whole netlist of the placement
// saved, every net counted.
TEST(VantorRun, NetsLeftOutOfPlacementAreWarnedOfAndCountedInTheFinalLines) {
  // The tiny design has 40 nets: 19 of 2 pins, 12 of 3 and 9 of 4.
  const struct {
    const char* name;
    // The expected counts follow from the pin numbers: more than 0 pins gives all 40 nets, more
    // than 3 gives the 9 of 4 pins, more than 2 gives 12 + 9 = 21, and more than 4 gives none,
    // hence no warning. With both options set to 3 and 2, the warning names the 2.
    std::vector<std::string> options;
    const char* warning;  // null: none
  } cases[] = {
      {"all",
       {"-hgNetThreshold", "0"},
       "-hgNetThreshold 0 leaves 40 of 40 nets out of placement (those of more than 0 pins): "
       "the placer does not see them; the final wirelength lines count every net (Warning in "},
      {"stripped", {"-hgNetThreshold", "3"}, "-hgNetThreshold 3 leaves 9 of 40 nets out of"},
      {"removed", {"-hgRmBigNets", "-hgNetThreshold", "3"}, "-hgNetThreshold 3 leaves 9 of 40"},
      {"skipped",
       {"-hgNetThreshold", "3", "-skipNetsLargerThan", "2"},
       "-skipNetsLargerThan 2 leaves 21 of 40 nets out of placement (those of more than 2 pins)"},
      {"none", {"-hgNetThreshold", "4"}, nullptr},
  };
  // Reads the number behind a label that must occur in exactly one line. Without such a line it
  // returns -1, which cannot come near the positive values it is compared with, so the caller
  // fails without reading an empty list.
  auto valueAfter = [](const std::string& out, const std::string& label) {
    const std::vector<std::string> lines = linesStartingWith(out, label);
    EXPECT_EQ(lines.size(), 1u) << label;
    return lines.empty() ? -1.0 : std::stod(lines[0].substr(label.size()));
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = fs::path("leftOut") / c.name;
    const fs::path aux = copyTinyDesign(dir);
    std::vector<std::string> args = {"-f", "tiny.aux", "-seed", "1", "-save"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const VantorResult r = runVantor(dir, args);
    ASSERT_EQ(r.status, 0) << r.err;
    if (c.warning) {
      EXPECT_EQ(countOf(r.err, c.warning), 1u) << r.err;
    } else {
      // The threshold 4 equals the size of the largest nets, and those are kept: a net has to have
      // more pins than the threshold to be left out.
      EXPECT_EQ(r.err.find("out of placement"), std::string::npos) << r.err;
    }
    // The saved placement with every net of the design.
    const std::unique_ptr<RBPlacement> rbp = loadQuiet(aux);
    // The design is loaded here without the threshold options, so all 40 nets count in the
    // reference values computed below.
    ASSERT_EQ(rbp->getHGraph().getNumEdges(), 40u);
    testing::internal::CaptureStdout();
    rbp->readPlFile((dir / "out.pl").string());
    testing::internal::GetCapturedStdout();
    const HGraphWDimensions& hg = rbp->getHGraph();
    const PlacementWOrient& pl = rbp->getPlacement();
    // The last argument selects pin positions when true and cell centres when false. Both calls
    // give the x and y parts separately, and the program prints their sum.
    const auto [px, py] = rbp->evalXYHPWL(pl, hg, true);
    const auto [cx, cy] = rbp->evalXYHPWL(pl, hg, false);
    const struct {
      const char* label;
      double value;
    } finals[] = {
        {"  Final Pin-to-pin HPWL            : ", px + py},
        {"  Final Center-to-center HPWL      : ", cx + cy},
        {"  Final Pin-to-Pin WtWL            : ", rbp->evalTraditionalWeightedHPWL(pl, hg, true)},
    };
    for (const auto& f : finals) {
      // A value of zero would make the tolerance below zero as well and the comparison pointless.
      ASSERT_GT(f.value, 0.0);
      EXPECT_NEAR(valueAfter(r.out, f.label), f.value, 1e-5 * f.value) << f.label;
    }
  }
}

// The copies of the design that a run saves (-saveAsBookshelf, the design as
// placed beside the placement when soft macros were reshaped,
// -saveAsFloorplan) hold every net of the design, those that the threshold
// left out of placement too, in the order of the input; read back, a copy
// has the wirelength of the run's final line.
TEST(VantorRun, SavedCopiesOfTheDesignHoldTheNetsLeftOutOfPlacement) {
  // Options that let macros change their shape. The input files then no longer describe what was
  // placed, so these rows also expect a copy of the design under the name out.
  const std::vector<std::string> soft = {"-allMacroSoft", "-minAR", "0.5", "-maxAR", "2.0"};
  const struct {
    const char* name;
    bool generated;  // the tiny design, or one with macros and pin offsets
    std::vector<std::string> options;
    // Base names of the copies to read back; each stands for an aux file and the pl file beside
    // it.
    std::vector<std::string> copies;
  } cases[] = {
      {"stripped", false, {"-hgNetThreshold", "3"}, {"copy"}},
      {"removed", false, {"-hgRmBigNets", "-hgNetThreshold", "3"}, {"copy"}},
      {"soft", true, {"-hgNetThreshold", "6"}, {"copy", "out"}},
      {"softRemoved", true, {"-skipNetsLargerThan", "6"}, {"copy", "out"}},
  };
  const std::string gen = zovtest::benchTool("gen_design");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = fs::path("leftOutSaved") / c.name;
    fs::path aux;
    std::vector<std::string> args = {
        "-seed", "1", "-save", "-noRowIroning", "-saveAsBookshelf", "copy", "-saveAsFloorplan"};
    if (c.generated) {
      // Without the generator tool the two rows that need a generated design are passed over,
      // while those on the tiny design are still checked.
      if (gen.empty()) continue;
      fs::create_directories(dir);
      // The fixed generator seed gives the same design each time, and a non-zero status of the
      // tool ends the test before a half-written design is used.
      ASSERT_EQ(std::system(
                    (gen + " " + (dir / "g").string() + " -cells 300 -macros 3 -seed 5 > /dev/null")
                        .c_str()),
                0);
      aux = dir / "g.aux";
      args.insert(args.end(), soft.begin(), soft.end());
    } else {
      aux = copyTinyDesign(dir);
    }
    // Placed in front once the name of the design is known; the options of the row follow at the
    // end.
    args.insert(args.begin(), {"-f", aux.filename().string()});
    args.insert(args.end(), c.options.begin(), c.options.end());
    const VantorResult r = runVantor(dir, args);
    ASSERT_EQ(r.status, 0) << r.err;
    // Makes sure that the run did leave nets out. Otherwise complete copies would prove nothing
    // about the threshold.
    ASSERT_NE(r.err.find("nets out of placement"), std::string::npos) << r.err;
    const std::vector<std::string> finals =
        linesStartingWith(r.out, "  Final Pin-to-pin HPWL            : ");
    ASSERT_EQ(finals.size(), 1u);
    const double printed = std::stod(finals[0].substr(finals[0].find(':') + 1));

    // The input is read without thresholds, which makes it the full list of nets to hold the
    // copies against.
    const std::unique_ptr<RBPlacement> input = loadQuiet(aux);
    const HGraphWDimensions& in = input->getHGraph();
    for (const std::string& base : c.copies) {
      SCOPED_TRACE(base);
      const std::unique_ptr<RBPlacement> copy = loadQuiet(dir / (base + ".aux"));
      testing::internal::CaptureStdout();
      // Positions are taken from the pl file of the copy itself; for the base name out this is the
      // placement that the run saved.
      copy->readPlFile((dir / (base + ".pl")).string());
      testing::internal::GetCapturedStdout();
      const HGraphWDimensions& hg = copy->getHGraph();
      // Has to hold before the loop, which uses one index for both netlists.
      ASSERT_EQ(hg.getNumEdges(), in.getNumEdges());
      for (unsigned j = 0; j < in.getNumEdges(); ++j) {
        // Comparing names at the same index checks the order too: a copy with the left-out nets
        // appended at the end would have the right count but fail here.
        ASSERT_EQ(hg.getNetNameByIndex(j), in.getNetNameByIndex(j)) << j;
        ASSERT_EQ(hg.getEdgeByIdx(j).getDegree(), in.getEdgeByIdx(j).getDegree()) << j;
        EXPECT_EQ(hg.getEdgeByIdx(j).getWeight(), in.getEdgeByIdx(j).getWeight()) << j;
      }
      const double hpwl = copy->evalHPWL(copy->getPlacement(), hg, true);
      // The run's figure covers the whole netlist, so a copy that lost a net, a pin offset or a
      // reshaped macro size would be expected to give another wirelength.
      EXPECT_NEAR(hpwl, printed, 1e-5 * printed);
    }
    // The floorplan files are not loaded; counting the net headers shows that no net is missing
    // from them.
    EXPECT_EQ(countOf(readFile(dir / "floorplan.nets"), "NetDegree : "), in.getNumEdges());
  }
}

// A floorplanning instance whose macros meet across bins: the saved numbers,
// read back, show no macro over another or over a fixed object, not even by
// a rounding error, and the verdict agrees.
TEST(VantorRun, MacrosMeetingAcrossBinsDoNotOverlapAsWritten) {
  const std::string data = std::string(ZOV_SOURCE_DIR) + "/src/floorplanner/test/data/n100/n100";
  const fs::path dir = "acrossBins";
  fs::create_directories(dir / "n100");
  // The instance lies in a subdirectory, so the files that the program converts it into, n100.aux
  // and the rest, land in the directory above and stay apart from it.
  for (const char* ext : {".blocks", ".nets", ".pl"})
    fs::copy_file(data + ext, dir / "n100" / (std::string("n100") + ext));
  const VantorResult r = runVantor(dir, {"-f", "n100/n100", "-seed", "7", "-save"});
  ASSERT_EQ(r.status, 0) << r.err;
  const char* args[] = {"test", "-verb", "0_0_0"};
  const RBPlacement::Parameters params(3, args);
  testing::internal::CaptureStdout();
  // Loads the converted design and then the saved positions, so the boxes are built from numbers
  // as they were written, after any rounding in the output.
  RBPlacement rbp((dir / "n100.aux").string().c_str(), params);
  rbp.readPlFile((dir / "out.pl").string());
  testing::internal::GetCapturedStdout();
  const HGraphWDimensions& hg = rbp.getHGraph();
  const PlacementWOrient& pl = rbp.getPlacement();
  struct Box {
    double x0, y0, x1, y1;
    bool fixed;
  };
  std::vector<Box> boxes;
  for (unsigned i = 0; i < pl.size(); ++i) {
    // Keeps macros and fixed objects; movable standard cells are left out.
    if (!rbp.isFixed(i) && !hg.isNodeMacro(i)) continue;
    // Width and height are stored for the unturned shape, so a quarter turn swaps them: a macro of
    // 10 by 4 then covers 4 by 10.
    const bool turned = pl.getOrient(i).isRotated90();
    const double w = turned ? hg.getNodeHeight(i) : hg.getNodeWidth(i);
    const double h = turned ? hg.getNodeWidth(i) : hg.getNodeHeight(i);
    // Objects without area are dropped, since the comparison below would count a point lying
    // inside a macro as an overlap.
    if (w > 0 && h > 0)
      boxes.push_back({pl[i].x, pl[i].y, pl[i].x + w, pl[i].y + h, rbp.isFixed(i)});
  }
  // Guards against an empty comparison: if the macros were not recognised as such, there would be
  // few boxes and no overlap to find.
  ASSERT_GT(boxes.size(), 90u);
  unsigned overlaps = 0;
  for (std::size_t i = 0; i < boxes.size(); ++i)
    for (std::size_t j = i + 1; j < boxes.size(); ++j) {
      const Box &a = boxes[i], &b = boxes[j];
      // Two fixed objects lie where the input put them, so an overlap between them says nothing
      // about the placement.
      if (a.fixed && b.fixed) continue;
      // The strict comparisons let boxes share an edge, but there is no tolerance: if one ends at
      // 5 and the next begins at 4.999999, that counts as an overlap. The truth value adds 0 or 1.
      overlaps += a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
    }
  EXPECT_EQ(overlaps, 0u);
  const LegalityCounts legal = checkLegality(rbp);
  // The legality check has to reach the same result as the direct comparison of the boxes.
  EXPECT_EQ(legal.macrosOnMacros + legal.macrosOnFixed, 0u);
}

}  // namespace
