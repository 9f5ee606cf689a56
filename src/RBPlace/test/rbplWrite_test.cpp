/*
 * Checks the text an RBPlacement writes to disk, and whether it reads back the same. Most tests
 * write a small design into a ScratchDir, load it with loadQuiet and call one or more writers.
 * They then compare the output exactly, look for key lines, or load the written .aux into a second
 * placement and compare the two. expectHeader checks the six header lines, and bodyLines drops
 * them so that the rest can be compared by index. The fillInDEF tests feed in a hand-made
 * surrogate text instead.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <functional>
#include <sstream>

#include "HGraph/hgWDims.h"
#include "RBPlace/rbplace.h"
#include "rbplOutTestUtil.h"
#include "rbplTestUtil.h"

using rbtest::Design;
using rbtest::ScratchDir;

namespace {

// The lines after the header block (format line, three run-information
// lines, two empty lines).
std::vector<std::string> bodyLines(const std::string& text) {
  std::istringstream is(text);
  std::string line;
  std::vector<std::string> all;
  while (std::getline(is, line)) all.push_back(line);
  // The min keeps a text of fewer than six lines from starting past the end; the result is then
  // empty and the callers' size checks fail.
  return std::vector<std::string>(all.begin() + std::min<std::size_t>(6, all.size()), all.end());
}

void expectHeader(const std::string& text, const std::string& format) {
  std::istringstream is(text);
  std::string l;
  std::getline(is, l);
  EXPECT_EQ(l, format);
  std::getline(is, l);
  // rfind at position 0 can match only at the start, so this is a prefix test; the rest of the
  // line depends on the run.
  EXPECT_EQ(l.rfind("# Created      : ", 0), 0u) << l;
  std::getline(is, l);
  EXPECT_EQ(l.rfind("# User         : ", 0), 0u) << l;
  std::getline(is, l);
  EXPECT_EQ(l.rfind("# Platform     : ", 0), 0u) << l;
  std::getline(is, l);
  EXPECT_EQ(l, "");
  std::getline(is, l);
  EXPECT_EQ(l, "");
}

// The small design with fractional coordinates, a fixed cell in FN, an
// unplaced cell and storage elements.
Design richDesign() {
  // Nodes, nets and rows stay those of smallDesign. a5 is missing from the new placement and so
  // stays unplaced.
  Design d = rbtest::smallDesign();
  // a3's x needs ten digits, more than the six a stream prints by default, so a loss of precision
  // shows up.
  d.pl =
      "BENCH pl 1.0\n\n"
      "a0 12.9 0 : N\na1 30.25 7.5 : FN /FIXED\na2 5 10 : FS\na3 1234567.125 10 : FS\n"
      "a4 70 20 : N\nm0 80 0 : N\np1 -5.5 5 : W\np2 105 25 : N\n";
  d.lgt = "BENCH lgt 1.0\na2 STOR\n";
  return d;
}

TEST(RBPlaceWriteTest, IntegerPlacementForm) {
  ScratchDir dir;
  Design d = richDesign();
  // Nodes, nets and placement must all get the new name to mean the same cell. If find misses,
  // replace throws out_of_range, so the test cannot pass on an unrenamed design.
  d.nodes.replace(d.nodes.find("a4 3 10"), 7, "a_very_long_name 3 10");
  d.nets.replace(d.nets.find("a4 B"), 4, "a_very_long_name B");
  d.pl.replace(d.pl.find("a4 70"), 5, "a_very_long_name 70");
  auto rbp = rbtest::loadQuiet(d.write(dir));
  rbp->savePlacement((dir / "out.pl").c_str(), true);
  const std::string text = rbtest::readText(dir / "out.pl");
  expectHeader(text, "VESK pl 1.0");
  const std::vector<std::string> lines = bodyLines(text);
  // Two terminals, a0 to a5 and m0 make nine. ASSERT stops here on a wrong count, since the lines
  // below index into the list.
  ASSERT_EQ(lines.size(), 9u);
  // Terminals first, then the cells in file order.
  EXPECT_EQ(lines[0], "      p1        -5.5           5 :  W /FIXED");
  EXPECT_EQ(lines[2], "      a0        12.9           0 :  N ");
  EXPECT_EQ(lines[3], "      a1       30.25         7.5 : FN /FIXED");
  EXPECT_EQ(lines[4], "      a2           5          10 : FS ");
  // Numbers are right-aligned in ten columns after two spaces, and a longer one widens the line
  // instead of being cut: this x has 11 characters and takes 13 columns, where 12.9 takes 12.
  EXPECT_EQ(lines[5], "      a3  1234567.125          10 : FS ");
  EXPECT_EQ(lines[6], "a_very_long_name          70          20 :  N ");
  // An unplaced cell is held at the largest double. This writer prints it, while
  // saveAsNodesNetsWts leaves the cell out.
  EXPECT_EQ(lines[7], "      a5  1.7976931348623157e+308  1.7976931348623157e+308 :  N ");

  rbp->savePlacement((dir / "nofix.pl").c_str(), false);
  EXPECT_EQ(rbtest::readText(dir / "nofix.pl").find("/FIXED"), std::string::npos);
}

TEST(RBPlaceWriteTest, RowFile) {
  ScratchDir dir;
  auto rbp = rbtest::loadQuiet(rbtest::smallDesign().write(dir));
  // The writer appends .scl itself, while savePlacement takes the full file name.
  rbp->saveAsSCL((dir / "rows").c_str());
  const std::string text = rbtest::readText(dir / "rows.scl");
  expectHeader(text, "VESK scl 1.0");
  const std::vector<std::string> lines = bodyLines(text);
  // The first row block runs from CoreRow at index 2 to End at index 10.
  ASSERT_GE(lines.size(), 12u);
  EXPECT_EQ(lines[0], "Numrows : 3");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "CoreRow Horizontal");
  EXPECT_EQ(lines[8], " Sitesymmetry :         Y ");
  EXPECT_EQ(lines[9], " SubrowOrigin :          0 Numsites :        100");
  EXPECT_EQ(lines[10], "End");
}

TEST(RBPlaceWriteTest, DesignRoundTrip) {
  ScratchDir dir;
  auto a = rbtest::loadQuiet(richDesign().write(dir));
  const std::string base = dir / "out/design";
  std::filesystem::create_directories(dir / "out");
  // Keeps what the writer prints out of the test log. GoogleTest allows one stdout capture at a
  // time, so GetCapturedStdout must come before the next CaptureStdout.
  testing::internal::CaptureStdout();
  a->saveAsNodesNetsWts(base.c_str(), false, true, true);
  testing::internal::GetCapturedStdout();
  // The names carry no directory although base has one; the reload below must find the files
  // beside the .aux.
  EXPECT_EQ(rbtest::readText(base + ".aux"),
            "RowBasedPlacement : design.nodes design.nets design.wts design.pl design.scl "
            "design.lgt \n");
  const std::string pl = rbtest::readText(base + ".pl");
  expectHeader(pl, "VESK pl 1.0");
  // Here the name is padded on the right, unlike in savePlacement, so it directly follows the
  // newline in the pattern.
  EXPECT_NE(pl.find("\na0        12.9           0 :  N \n"), std::string::npos) << pl;
  EXPECT_NE(pl.find("\na1       30.25         7.5 : FN /FIXED\n"), std::string::npos) << pl;
  EXPECT_EQ(pl.find("\na5 "), std::string::npos);  // never placed
  const std::string lgt = rbtest::readText(base + ".lgt");
  expectHeader(lgt, "VESK lgt 1.0");
  EXPECT_NE(lgt.find("\n                  a2    STOR \n"), std::string::npos) << lgt;

  auto b = rbtest::loadQuiet(base + ".aux");
  ASSERT_EQ(b->getNumNodes(), a->getNumNodes());
  const HGraphWDimensions& ha = a->getHGraph();
  const HGraphWDimensions& hb = b->getHGraph();
  for (unsigned i = 0; i < a->getNumNodes(); ++i) {
    const std::string name = ha.getNodeByIdx(i).getName();
    // Matching by name means the reload need not keep the index order. UINT_MAX stands for a name
    // not found and must be caught before j is used as an index.
    const unsigned j = hb.findNodeIndex(name);
    ASSERT_NE(j, UINT_MAX) << name;
    // Equality is exact, so the file must hold enough digits to restore each double.
    EXPECT_EQ(b->getLocation(j), a->getLocation(i)) << name;
    EXPECT_EQ(b->getOrient(j), a->getOrient(i)) << name;
    EXPECT_EQ(b->isFixed(j), a->isFixed(i)) << name;
    EXPECT_EQ(b->isStorElt(j), a->isStorElt(i)) << name;
    EXPECT_EQ(b->isInSubRow(j), a->isInSubRow(i)) << name;
  }
  ASSERT_EQ(b->getNumCoreRows(), a->getNumCoreRows());
  for (unsigned r = 0; r < a->getNumCoreRows(); ++r) {
    const RBPCoreRow &ra = a->coreRows()[r], &rb = b->coreRows()[r];
    EXPECT_EQ(rb._y, ra._y);
    EXPECT_EQ(rb._siteOrient, ra._siteOrient);
    EXPECT_EQ(rb._siteSymmetry, ra._siteSymmetry);
    ASSERT_EQ(rb._subRows.size(), ra._subRows.size());
    for (unsigned s = 0; s < ra._subRows.size(); ++s) {
      EXPECT_EQ(rb._subRows[s]._xStart, ra._subRows[s]._xStart);
      EXPECT_EQ(rb._subRows[s]._xEnd, ra._subRows[s]._xEnd);
    }
  }
  // a5 is unplaced in both; leave it out of the wirelength.
  PlacementWOrient pa = a->getPlacement(), pb = b->getPlacement();
  // pa and pb are copies, so neither placement changes. Left at the largest double, a5 could swamp
  // the other coordinates in the sum and hide a difference.
  pa[ha.findNodeIndex("a5")] = Point(0, 0);
  pb[hb.findNodeIndex("a5")] = Point(0, 0);
  EXPECT_EQ(b->evalTraditionalHPWL(pb, hb, true), a->evalTraditionalHPWL(pa, ha, true));
  EXPECT_EQ(b->evalTraditionalHPWL(pb, hb, false), a->evalTraditionalHPWL(pa, ha, false));

  // Without weight flags the .aux names no weight file.
  a->saveAsNodesNetsWts((dir / "nw").c_str(), false, false, false);
  EXPECT_EQ(rbtest::readText(dir / "nw.aux"),
            "RowBasedPlacement : nw.nodes nw.nets nw.pl nw.scl nw.lgt \n");
}

TEST(RBPlaceWriteTest, BenchDesignRoundTrip) {
  const std::string aux = std::string(ZOV_REAL_DATA) + "/placement/ibm01-mixed/ibm01.aux";
  ASSERT_TRUE(rbtest::fileExists(aux)) << aux;
  ScratchDir dir;
  auto a = rbtest::loadQuiet(aux);
  testing::internal::CaptureStdout();
  a->saveAsNodesNetsWts((dir / "ibm").c_str(), false, true, true);
  testing::internal::GetCapturedStdout();
  auto b = rbtest::loadQuiet(dir / "ibm.aux");
  ASSERT_EQ(b->getNumNodes(), a->getNumNodes());
  for (unsigned i = 0; i < a->getNumNodes(); ++i) {
    const unsigned j = b->getHGraph().findNodeIndex(a->getHGraph().getNodeByIdx(i).getName());
    ASSERT_NE(j, UINT_MAX);
    // ASSERT ends the test at the first wrong node instead of printing a message for each one.
    ASSERT_EQ(b->getLocation(j), a->getLocation(i)) << i;
    ASSERT_EQ(b->getOrient(j), a->getOrient(i)) << i;
    ASSERT_EQ(b->isFixed(j), a->isFixed(i)) << i;
  }
  EXPECT_EQ(b->getNumSites(), a->getNumSites());
  EXPECT_EQ(b->evalTraditionalHPWL(b->getPlacement(), b->getHGraph(), true),
            a->evalTraditionalHPWL(a->getPlacement(), a->getHGraph(), true));
}

TEST(RBPlaceWriteTest, OtherWriters) {
  ScratchDir dir;
  auto rbp = rbtest::loadQuiet(rbtest::smallDesign().write(dir));
  testing::internal::CaptureStdout();
  rbp->saveAsNetDAre((dir / "nd").c_str());
  rbp->saveAsNodesNetsPlFloorplan((dir / "fp").c_str());
  rbp->saveMacrosAsNodesNetsPlFloorplan((dir / "mfp").c_str());
  testing::internal::GetCapturedStdout();
  const std::string nd = dir / "nd";
  // This writer repeats the base name as given, so the full path appears, where saveAsNodesNetsWts
  // lists bare names.
  EXPECT_EQ(rbtest::readText(nd + ".aux"),
            "RowBasedPlacement : " + nd + ".netD " + nd + ".areM " + nd + ".pl " + nd + ".scl\n");
  EXPECT_TRUE(rbtest::fileExists(nd + ".scl"));
  EXPECT_NE(rbtest::readText(nd + ".pl").find("      a0"), std::string::npos);
  EXPECT_TRUE(rbtest::fileExists(dir / "fp.pl"));
  EXPECT_FALSE(rbtest::fileExists(dir / "fp.aux"));
  const std::vector<std::string> macroLines = bodyLines(rbtest::readText(dir / "mfp.pl"));
  ASSERT_EQ(macroLines.size(), 3u);  // the two pads and m0
  EXPECT_EQ(macroLines[2], "m0          80           0 :  N ");
}

// A design file that cannot be created (a missing directory) or written (a
// full disk) ends the run: nothing reports success on a lost file.
TEST(RBPlaceWriteDeathTest, UnwritableFilesAreFatal) {
  ScratchDir dir;
  auto rbp = rbtest::loadQuiet(richDesign().write(dir));
  const std::string no = dir / "nodir/d";
  // Each call runs in a child process, so rbp stays usable for the next case. On Linux /dev/full
  // opens normally but fails on writing, which reaches the error after the open; /dev/full/x.scl
  // cannot be opened at all, as /dev/full is no directory, and only its path is matched.
  struct Case {
    const char* what;
    std::function<void()> call;
    std::string message;
  } cases[] = {
      {"placement", [&] { rbp->savePlacement((no + ".pl").c_str(), true); },
       "Could not open placement file '" + no + ".pl' for writing"},
      {"rows", [&] { rbp->saveAsSCL(no.c_str()); },
       "Could not open row file '" + no + ".scl' for writing"},
      {"coarsened rows", [&] { rbp->saveAsSCLcoarsenRows(10, no); },
       "Could not open row file '" + no + ".scl' for writing"},
      {"storage elements", [&] { rbp->saveLgt(no + ".lgt"); },
       "Could not open storage-element file '" + no + ".lgt' for writing"},
      {"placement without dummies", [&] { rbp->savePlNoDummy(no.c_str()); },
       "Could not open placement file '" + no + ".pl' for writing"},
      {"full disk", [&] { rbp->savePlacement("/dev/full", true); },
       "Error writing placement file '/dev/full'"},
      {"full disk, rows", [&] { rbp->saveAsSCL("/dev/full/x"); }, "/dev/full/x.scl"},
  };
  for (const Case& c : cases) EXPECT_DEATH(c.call(), zovtest::rx(c.message)) << c.what;
}

TEST(RBPlaceWriteTest, PlacementWithoutDummies) {
  ScratchDir dir;
  Design d = rbtest::smallDesign();
  d.nodes.replace(d.nodes.find("a0 4 10"), 7, "dummy 4 10");
  d.nodes.replace(d.nodes.find("a1 6 10"), 7, "dummy7 6 10");
  d.nets.replace(d.nets.find("a0 O"), 4, "dummy O");
  d.nets.replace(d.nets.find("a0 I"), 4, "dummy I");
  d.nets.replace(d.nets.find("a1 I"), 4, "dummy7 I");
  d.pl = "X pl 1.0\ndummy 10 0\ndummy7 30 0\na2 5 10\n";
  auto rbp = rbtest::loadQuiet(d.write(dir));
  rbp->savePlNoDummy((dir / "nd").c_str());
  const std::vector<std::string> lines = bodyLines(rbtest::readText(dir / "nd.pl"));
  // Three cells are placed. dummy7 is dropped, plain dummy stays, and unplaced nodes are not
  // written, which leaves dummy and a2.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].substr(0, 7), "dummy  ");
  EXPECT_EQ(lines[1].substr(0, 4), "a2  ");
}

TEST(RBPlaceWriteTest, AuxName) {
  // The directory and the last extension go: dir/design.aux gives design, and design.top.aux gives
  // design.top. With nothing left before the extension, as in dir/.aux, the answer is noname.
  struct Case {
    const char* aux;
    const char* name;
  } cases[] = {{"dir/design.aux", "design"},
               {"dir/.aux", "noname"},
               {"design.top.aux", "design.top"},
               {"design", "design"},
               {"", ""}};
  RBPlacement rbp(0, Placement(), {}, rbtest::quietParams());
  for (const Case& c : cases) {
    rbp._auxFileName = c.aux;
    EXPECT_EQ(rbp.getAuxName(), c.name) << c.aux;
  }
}

TEST(RBPlaceWriteTest, FillInDEF) {
  ScratchDir dir;
  auto rbp = rbtest::loadQuiet(richDesign().write(dir));
  // The first line is a marker that fillInDEF demands and drops from the output. The a0 and a2
  // lines outside COMPONENTS must come through unchanged.
  const std::string surrogate =
      "NOT A REAL DEF FILE!\n"
      "VERSION 5.8 ;\nDESIGN d ;\n- a0 INV + UNPLACED ;\nCOMPONENTS 4 ;\n"
      "  -         a0 INV + UNPLACED ;\n"
      "  -         a2 INV + PLACED (          1           2 ) N ;\n"
      "  -         p1 PAD + FIXED (          7           8 ) S ;\n"
      "  -         a5 INV + UNPLACED ;\n"
      "END COMPONENTS\n- a2 INV + PLACED ( 1 2 ) N ;\nEND DESIGN";
  rbtest::writeText(dir / "tempdef", surrogate);
  // Fractions are cut: a0 at 12.9 becomes 12, not 13. a2 moves from (1, 2) to (5, 10) with FS, p1
  // is FIXED and keeps (7, 8), and a5 has no location and stays UNPLACED.
  EXPECT_TRUE(rbp->fillInDEF((dir / "tempdef").c_str(), (dir / "out.def").c_str()));
  // Only lines of the COMPONENTS section are component lines.
  EXPECT_EQ(rbtest::readText(dir / "out.def"),
            "VERSION 5.8 ;\nDESIGN d ;\n- a0 INV + UNPLACED ;\nCOMPONENTS 4 ;\n"
            "  -         a0 INV +   PLACED (          12            0 )  N  ;\n"
            "  -         a2 INV + PLACED (           5           10 ) FS  ;\n"
            "  -         p1 PAD + FIXED (          7           8 ) S ;\n"
            "  -         a5 INV + UNPLACED ;\n"
            "END COMPONENTS\n- a2 INV + PLACED ( 1 2 ) N ;\nEND DESIGN");

  // Reports; no output is left behind.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(rbp->fillInDEF((dir / "missing").c_str(), (dir / "o1").c_str()));
  // Only the marker's last character differs, so matching its beginning is not enough.
  rbtest::writeText(dir / "bad", "NOT A REAL DEF FILE?\nx\n");
  EXPECT_FALSE(rbp->fillInDEF((dir / "bad").c_str(), (dir / "o2").c_str()));
  rbtest::writeText(dir / "short", "NOT A REAL");
  EXPECT_FALSE(rbp->fillInDEF((dir / "short").c_str(), (dir / "o3").c_str()));
  EXPECT_FALSE(rbp->fillInDEF((dir / "tempdef").c_str(), (dir / "nodir/o4").c_str()));
  rbtest::writeText(
      dir / "unknown",
      "NOT A REAL DEF FILE!\nCOMPONENTS 1 ;\n  - zz X + UNPLACED ;\nEND COMPONENTS\n");
  EXPECT_FALSE(rbp->fillInDEF((dir / "unknown").c_str(), (dir / "o5").c_str()));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Could not open surrogate DEF file"
            "Surrogate DEF corruption detected\n"
            "Surrogate DEF corruption detected\n"
            "Could not open file for writing"
            "Unknown component 'zz' in surrogate DEF file " +
                (dir / "unknown") + " line 3\n");
  // o4 is left out because its directory does not exist. For o5 the error comes only inside
  // COMPONENTS, after the marker was accepted.
  for (const char* o : {"o1", "o2", "o3", "o5"}) EXPECT_FALSE(rbtest::fileExists(dir / o)) << o;
}

// Placements are in database units; a surrogate of a DEF in other units
// says so, and the components are written in the DEF's units.
TEST(RBPlaceWriteTest, FillInDEFWritesTheDEFsUnits) {
  ScratchDir dir;
  auto rbp = rbtest::loadQuiet(richDesign().write(dir));
  rbtest::writeText(dir / "tempdef",
                    "NOT A REAL DEF FILE!\nUNITS DISTANCE MICRONS 1000 ;\n\n"
                    "DATABASE MICRONS 2000 ;\n\nCOMPONENTS 2 ;\n"
                    "  -         a0 INV + UNPLACED ;\n"
                    "  -         p1 PAD + FIXED (          7           8 ) S ;\n"
                    "END COMPONENTS\n");
  // a0 is scaled by 1000 / 2000: 12.9 gives 6.45, written as 6. The DATABASE line is removed while
  // the blank lines around it stay, and p1, being FIXED, is not scaled.
  ASSERT_TRUE(rbp->fillInDEF((dir / "tempdef").c_str(), (dir / "out.def").c_str()));
  EXPECT_EQ(rbtest::readText(dir / "out.def"),
            "UNITS DISTANCE MICRONS 1000 ;\n\n\nCOMPONENTS 2 ;\n"
            "  -         a0 INV +   PLACED (           6            0 )  N  ;\n"
            "  -         p1 PAD + FIXED (          7           8 ) S ;\n"
            "END COMPONENTS\n");
}

// Names holding the keywords are names; a FIXED component stays FIXED.
TEST(RBPlaceWriteTest, FillInDEFReadsTokens) {
  ScratchDir dir;
  Design d = rbtest::smallDesign();
  // The name contains PLACED, and the surrogate's UNPLACEDINV contains UNPLACED, so a plain text
  // search would hit the wrong spot.
  d.nodes.replace(d.nodes.find("a0 4 10"), 7, "xPLACEDy 4 10");
  d.nets.replace(d.nets.find("a0 O"), 4, "xPLACEDy O");
  d.nets.replace(d.nets.find("a0 I"), 4, "xPLACEDy I");
  // Only the two characters of the name are replaced, so the cell keeps its location 10 0.
  d.pl.replace(d.pl.find("a0 10 0"), 2, "xPLACEDy");
  auto rbp = rbtest::loadQuiet(d.write(dir));
  rbtest::writeText(dir / "tempdef",
                    "NOT A REAL DEF FILE!\nCOMPONENTS 2 ;\n"
                    "  - xPLACEDy INV + FIXED ( 1 2 ) N ;\n"
                    "  - xPLACEDy UNPLACEDINV + UNPLACED ;\n"
                    "END COMPONENTS\n");
  // Both lines name the same cell: the FIXED one keeps (1, 2), and the UNPLACED one takes (10, 0)
  // from the placement.
  ASSERT_TRUE(rbp->fillInDEF((dir / "tempdef").c_str(), (dir / "out.def").c_str()));
  EXPECT_EQ(rbtest::readText(dir / "out.def"),
            "COMPONENTS 2 ;\n"
            "  - xPLACEDy INV + FIXED ( 1 2 ) N ;\n"
            "  - xPLACEDy UNPLACEDINV +   PLACED (          10            0 )  N  ;\n"
            "END COMPONENTS\n");
}

}  // namespace
