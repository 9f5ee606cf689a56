// Writers of the dimensioned netlist: the netlist files, block floorplans and
// the augmented netlists.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>

#include "HGraph/hgWDims.h"
#include "ZovCommon/numFormat.h"
#include "ZovCommon/seed.h"
#include "hgWDims_testutil.h"

using hgtest::captureStdout;
using hgtest::fileExists;
using hgtest::readText;
using hgtest::rx;
using hgtest::writeText;
using hgwdtest::body;
using hgwdtest::expectPinTablesPaired;
using hgwdtest::lines;
using hgwdtest::netsFile;
using hgwdtest::nodesFile;
using hgwdtest::pad;
using hgwdtest::readAux;
using hgwdtest::readDesign;
using hgwdtest::ScratchDir;

namespace {

// Compares whole lines, so padding and trailing blanks count: a line that merely contains the
// wanted text, or has one space more, is no match.
bool hasLine(const std::string& text, const std::string& line) {
  const auto all = lines(text);
  return std::find(all.begin(), all.end(), line) != all.end();
}

// The lines of a file but for its comment lines (they hold the time).
std::vector<std::string> uncommented(const std::string& text) {
  // rfind with position 0 can match at the first character alone, so a line goes when it starts
  // with '#' and stays when the '#' is further on. Empty lines stay too, so a blank line present
  // in one file and absent in another still shows up as a difference.
  std::vector<std::string> kept;
  for (const std::string& line : lines(text))
    if (line.rfind('#', 0) != 0) kept.push_back(line);
  return kept;
}

// Changes into a directory for the life of the object.
class InDir {
 public:
  // Keeps the previous directory so that the destructor can return to it. An object declared after
  // a ScratchDir is destroyed before it, so the process has left the directory by the time the
  // ScratchDir goes away. A failed change aborts, since relative paths used afterwards would land
  // elsewhere.
  explicit InDir(const std::string& dir) {
    char buf[4096];
    _old = getcwd(buf, sizeof buf) ? buf : ".";
    if (chdir(dir.c_str()) != 0) std::abort();
  }
  ~InDir() {
    if (chdir(_old.c_str()) != 0) std::abort();
  }

 private:
  std::string _old;
};

}  // namespace

// ---------------------------------------------------------------- netlist

TEST(HGWDimsWrite, NodeAndNetLines) {
  ScratchDir dir;
  HGraphParameters params;
  params.makeAllSrcSnk = false;
  // The five nodes differ in what their line has to carry: a terminal, a plain size, a 0 x 0 size,
  // a zero width alone, and a symmetry. The pins cover O, I, B and no direction given, which is
  // written as B.
  auto hg =
      readDesign(dir, nodesFile(5, 1, "p1 0 1 terminal\no12 8 12\nz 0 0\nh 0 3\ns 2 2 : X Y\n"),
                 netsFile(1, 4, "NetDegree : 4 n0\no12 O : 1 -2\ns I\nh B\np1\n"), params);
  const std::string base = dir / "out";
  hg->saveAsNodesNetsWts(base.c_str(), false, false, false);

  const std::string nodes = readText(base + ".nodes");
  EXPECT_EQ(lines(nodes)[0], "VESK nodes 1.0");
  const auto nb = body(nodes);
  // Two count lines and five nodes.
  ASSERT_EQ(nb.size(), 7u);
  EXPECT_EQ(nb[0], "NumNodes :              5");
  EXPECT_EQ(nb[1], "NumTerminals :          1");
  EXPECT_EQ(nb[2], pad("p1", 10) + "  " + pad("0", 10) + " " + pad("1", 10) + " terminal ");
  EXPECT_EQ(nb[3], pad("o12", 10) + "  " + pad("8", 10) + " " + pad("12", 10) + " ");
  // 10 + 2 + 10 + 1 + 10 + 1 = 34: name, two blanks, width, one blank, height and a closing blank.
  EXPECT_EQ(nb[3].size(), 34u);
  // A 0 x 0 node keeps its size columns, so that it reads back as 0 x 0.
  EXPECT_EQ(nb[4], pad("z", 10) + "  " + pad("0", 10) + " " + pad("0", 10) + " ");
  EXPECT_EQ(nb[5], pad("h", 10) + "  " + pad("0", 10) + " " + pad("3", 10) + " ");
  // The symmetry is read as "X Y" and written as "Y X": the order of the input is not kept, so a
  // text comparison with the source file would fail here.
  EXPECT_EQ(nb[6], pad("s", 10) + "  " + pad("2", 10) + " " + pad("2", 10) + "  :  Y X ");

  const auto net = body(readText(base + ".nets"));
  ASSERT_EQ(net.size(), 7u);
  EXPECT_EQ(net[0], "NumNets : 1");
  EXPECT_EQ(net[1], "NumPins : 4");
  EXPECT_EQ(net[2], "NetDegree : 4 " + pad("n0", 10));
  // Pins come out as sources, then source-sinks, then sinks, so s, second in the input, is last.
  // The offset of o12 is held from the lower left corner, (4 + 1, 6 - 2) = (5, 4), and written
  // from the centre again as 1 -2. The other three pins sit at their centres and get no offset
  // text.
  EXPECT_EQ(net[3], pad("o12", 10) + " O  : 1 -2");
  EXPECT_EQ(net[4], pad("h", 10) + " B ");
  EXPECT_EQ(net[5], pad("p1", 10) + " B ");
  EXPECT_EQ(net[6], pad("s", 10) + " I ");

  // With both weight flags off no weight file is made, and its place in the .aux line stays empty,
  // hence the blank before the newline.
  EXPECT_FALSE(fileExists(base + ".wts"));
  EXPECT_EQ(readText(base + ".aux"), "HGraphWPins : out.nets out.nodes \n");

  // Macros written as terminals keep their sizes.
  hg->markNodesAsMacro(5, 5);
  // The second argument writes macros as terminals. Only o12 (8 x 12) is above 5 in either
  // dimension, so the terminal count goes from 1 to 2. The call overwrites the files of the first
  // one.
  hg->saveAsNodesNetsWts(base.c_str(), true, false, false);
  const auto nb2 = body(readText(base + ".nodes"));
  EXPECT_EQ(nb2[1], "NumTerminals :          2");
  EXPECT_EQ(nb2[3], pad("o12", 10) + "  " + pad("8", 10) + " " + pad("12", 10) + " terminal ");
}

TEST(HGWDimsWrite, SmallNetsLeftOutAndNamesMadeUp) {
  auto hg = std::make_unique<HGraphWDimensions>(3, 0, HGraphParameters(), std::vector<double>(),
                                                std::vector<double>());
  for (const char* n : {"t", "u", "v"}) hg->getNodeNames().push_back(n);
  // Net 0 gets one pin, net 1 none and net 2 two. Nets of fewer than two pins stay out of the
  // .nets file, which therefore counts 1 net and 2 pins. Made-up names still follow the index in
  // the graph, so the net written is N2 and not N0.
  hg->addEdge(1.0);
  hg->addEdge(2.5);
  hg->addEdge(1.0);
  auto add = [&](unsigned n, unsigned e) {
    HGWDimsPin p;
    p.nodeIdx = n;
    p.edgeIdx = e;
    // (0.5, 0.5) is the centre of a 1 x 1 node, and zero half extents make the pin a point.
    p.pin = PinPoint{0.5f, 0.5f, 0, 0};
    hg->_srcSnkPinQueue.push_back(p);
  };
  add(0, 0);  // one pin
  add(1, 2);
  add(2, 2);
  hg->finalize();
  // The names go after finalize, so the writer finds none and has to make them up from the
  // indices.
  hg->clearNameMaps();
  hg->clearNames();

  ScratchDir dir;
  const std::string base = dir / "x";
  hg->saveAsNodesNetsWts(base.c_str(), false, true, true);
  const auto nb = body(readText(base + ".nodes"));
  EXPECT_EQ(nb[2].substr(0, 10), pad("a0", 10));  // no terminals: a0, a1, a2
  const auto net = body(readText(base + ".nets"));
  ASSERT_EQ(net.size(), 5u);
  EXPECT_EQ(net[0], "NumNets : 1");
  EXPECT_EQ(net[1], "NumPins : 2");
  EXPECT_EQ(net[2], "NetDegree : 2 " + pad("N2", 10));
  // No node weights: only the net section; net 1 (no pins) still listed.
  const auto wts = body(readText(base + ".wts"));
  ASSERT_EQ(wts.size(), 2u);
  // body() keeps the '#' titles of the sections. Nets 0 and 2 weigh 1 and are not listed; net 1
  // weighs 2.5 and is, although the .nets file has no such net.
  EXPECT_EQ(wts[0], "# Net weights");
  EXPECT_EQ(wts[1], " " + pad("N1", 10) + " " + pad("2.5", 10));
  EXPECT_EQ(readText(base + ".aux"), "HGraphWPins : x.nets x.nodes x.wts\n");
}

TEST(HGWDimsWrite, WeightSectionsFollowTheFlags) {
  ScratchDir dir;
  auto hg = readDesign(dir, nodesFile(2, 0, "a 1 1\nb 1 1\n"),
                       netsFile(2, 4, "NetDegree : 2 n0\na\nb\nNetDegree : 2\na\nb\n"), {},
                       "VESK wts 1.0\na 3\nb 4\nn0 2\n");
  // The second net has no name, so no line of a weight file could address it and its weight is set
  // by hand. As 0.5 is not 1, the writer has to list the net, and for that it needs the name net1.
  hg->getEdgeByIdx(1).setWeight(0.5);
  struct Case {
    bool nodeW, netW;
    std::vector<std::string> body;
  } cases[] = {
      {true,
       false,
       {"# Node weights", pad("a", 10) + "   " + pad("3", 6), pad("b", 10) + "   " + pad("4", 6)}},
      {false,
       true,
       {"# Net weights", " " + pad("n0", 10) + " " + pad("2", 10), " net1 " + pad("0.5", 10)}},
  };
  for (const Case& c : cases) {
    // Both cases write to the same base, so the second call must replace the first .wts
    // completely: a node section left over from the first case would break the comparison of the
    // whole body.
    const std::string base = dir / "w";
    hg->saveAsNodesNetsWts(base.c_str(), false, c.nodeW, c.netW);
    EXPECT_EQ(body(readText(base + ".wts")), c.body);
    EXPECT_EQ(readText(base + ".aux"), "HGraphWPins : w.nets w.nodes w.wts\n");
  }
  // The unnamed net with its own weight is named by index in the net file.
  EXPECT_TRUE(hasLine(readText(dir / "w.nets"), "NetDegree : 2  net1"));
}

TEST(HGWDimsWrite, DirectoryInTheBaseName) {
  ScratchDir dir;
  auto hg = readDesign(dir, nodesFile(2, 0, "a\nb\n"), netsFile(1, 2, "NetDegree : 2\na\nb\n"));
  // The directories must exist beforehand, because the writer ends the program when it cannot
  // create a file.
  std::filesystem::create_directories(dir / "out/sub");
  const std::string base = dir / "out/sub/design";
  hg->saveAsNodesNetsWts(base.c_str(), false, true, true);
  EXPECT_TRUE(fileExists(base + ".nodes") && fileExists(base + ".nets") &&
              fileExists(base + ".wts"));
  // The .aux line holds bare file names, without the out/sub part of the base name.
  EXPECT_EQ(readText(base + ".aux"), "HGraphWPins : design.nets design.nodes design.wts\n");
}

TEST(HGWDimsWrite, RoundTripKeepsEveryNumber) {
  ScratchDir dir;
  HGraphParameters params;
  params.makeAllSrcSnk = false;
  // The numbers are picked to lose something under careless printing: 0.1 and 0.3 have no exact
  // binary form, 1e-07 needs an exponent, and 12.345678901234 has more digits than the default
  // stream precision of six. The pin of c at -617283.5 from the centre of a node 1234567.25 wide
  // lies 617283.625 - 617283.5 = 0.125 from its left edge.
  auto hg = readDesign(
      dir,
      nodesFile(5, 2,
                "p1 2 3 terminal\np2 0 0 terminal\na 0.1 0.3\n"
                "b 12.345678901234 1e-07 : R90\nc 1234567.25 0.333333333333333\n"),
      netsFile(3, 7,
               "NetDegree : 3 n0\na O : 0.0123456789 -0.0333333333\nb I : 1.1 0\np1 B : -1 1\n"
               "NetDegree : 2 n1\nc O : 0.1 0.2\np2 I\n"
               "NetDegree : 2\na I\nc B : -617283.5 0\n"),
      params, "VESK wts 1.0\np1 0\np2 0\na 0.1\nb 2.25\nc 1e-05\nn0 2.5\nn1 0.333333333333333\n");
  // The third net is unnamed, so its weight cannot come from the weight text above.
  hg->getEdgeByIdx(2).setWeight(7.125);
  const std::string base = dir / "rt";
  hg->saveAsNodesNetsWts(base.c_str(), false, true, true);
  // Read with the same parameters as the source, so that the directions of the pins can be
  // compared like for like.
  auto back = readAux(base + ".aux", params);

  ASSERT_EQ(back->getNumNodes(), hg->getNumNodes());
  ASSERT_EQ(back->getNumEdges(), hg->getNumEdges());
  EXPECT_EQ(back->getNumTerminals(), 2u);
  for (unsigned i = 0; i < hg->getNumNodes(); ++i) {
    EXPECT_EQ(back->getNodeByIdx(i).getName(), hg->getNodeByIdx(i).getName());
    // Exact equality of doubles, without a tolerance: the written text has to give back the very
    // same value.
    EXPECT_EQ(back->_nodeWidths[i], hg->_nodeWidths[i]) << i;
    EXPECT_EQ(back->_nodeHeights[i], hg->_nodeHeights[i]) << i;
    EXPECT_EQ(back->_nodeSymmetries[i], hg->_nodeSymmetries[i]) << i;
    EXPECT_EQ(back->getWeight(i), hg->getWeight(i)) << i;
  }
  for (unsigned e = 0; e < hg->getNumEdges(); ++e) {
    const HGFEdge &a = hg->getEdgeByIdx(e), &b = back->getEdgeByIdx(e);
    EXPECT_EQ(b.getWeight(), a.getWeight()) << e;
    ASSERT_EQ(b.getDegree(), a.getDegree());
    EXPECT_EQ(b.getNumSrcs(), a.getNumSrcs());
    EXPECT_EQ(b.getNumSrcSnks(), a.getNumSrcSnks());
    // Both graphs hold a net's pins as sources, source-sinks, sinks, and the file keeps that
    // order, so the k-th pin of one corresponds to the k-th pin of the other.
    for (unsigned k = 0; k < a.getDegree(); ++k) {
      EXPECT_EQ(b.nodes()[k]->getIndex(), a.nodes()[k]->getIndex());
      EXPECT_EQ(back->nodesOnEdgePinPoint(k, e).x, hg->nodesOnEdgePinPoint(k, e).x) << e << k;
      EXPECT_EQ(back->nodesOnEdgePinPoint(k, e).y, hg->nodesOnEdgePinPoint(k, e).y) << e << k;
    }
  }
  EXPECT_EQ(back->getNetNameByIndex(0), "n0");
  // This net was read without a name. Its weight of 7.125 made the writer name it by index, and
  // the copy has that name for good.
  EXPECT_EQ(back->getNetNameByIndex(2), "net2");
  expectPinTablesPaired(*back);
}

// Pins are stored in single precision: each offset is written as the
// shortest text that reads back as the same stored value, not as the
// double of the stored float.
TEST(HGWDimsWrite, PinOffsetsAreTheShortestTextOfTheStoredValue) {
  ScratchDir dir;
  // The x of the first pin is stored from the corner as 6.75 + 48.7308 = 55.4808, rounded to a
  // float. Taking 6.75 off that float again gives a double close to 48.7308 but not equal to it,
  // and printing this double in full would show the rounding as extra digits.
  auto hg = readDesign(dir, nodesFile(2, 0, "a 13.5 80\nb 3 7\n"),
                       netsFile(1, 2, "NetDegree : 2 n0\na I : 48.7308 -40\nb O : 0.1 -3.3\n"));
  const std::string base = dir / "sh";
  hg->saveAsNodesNetsWts(base.c_str(), false, false, false);
  const std::string nets = hgtest::readText(base + ".nets");
  // The " : " in front and the newline behind pin down the complete offset text, so one more digit
  // on either number fails the search.
  EXPECT_NE(nets.find(" : 48.7308 -40\n"), std::string::npos) << nets;
  EXPECT_NE(nets.find(" : 0.1 -3.3\n"), std::string::npos) << nets;
  // Short text alone is not enough: read back, it must also give the same stored floats.
  auto back = readAux(base + ".aux");
  for (unsigned k = 0; k < 2; ++k) {
    EXPECT_EQ(back->nodesOnEdgePinPoint(k, 0).x, hg->nodesOnEdgePinPoint(k, 0).x) << k;
    EXPECT_EQ(back->nodesOnEdgePinPoint(k, 0).y, hg->nodesOnEdgePinPoint(k, 0).y) << k;
  }
}

// Nets that the threshold leaves out of placement, removed from the graph or
// kept there without pins, are the design's all the same: the design's
// netlist and floorplan files are those of the netlist read without a
// threshold, every net in its place with its name, weight and pins.
TEST(HGWDimsWrite, NetsLeftOutByTheThresholdAreWrittenInTheirPlaces) {
  ScratchDir dir;
  const std::string nodes =
      nodesFile(6, 1, "p1 2 2 terminal\na 4 2\nb 3 2\nc 2 2\nd 12 10\ne 2 2\n");
  // Of more than 2 pins: n1, the unnamed third net and n4.
  const std::string nets =
      netsFile(5, 16,
               "NetDegree : 2 n0\na O : 1 0.5\nb I : -0.5 0\n"
               "NetDegree : 4 n1\nc I : 0.25 -1\nd O : -5.5 4\np1 B\na I : -1.5 0.75\n"
               "NetDegree : 3\ne B : 0.5 0.5\nd I : 3 -2\nb O\n"
               "NetDegree : 2 n3\nd B : 6 5\ne I\n"
               "NetDegree : 5 n4\nb I : 1 1\nc O\nd B : -6 -5\ne I : 0.1 -0.3\na B\n");
  // n4 stands before n3 here, against the order of the nets, so weights have to be matched by
  // name. The node weights of the movable nodes are their areas, such as 4 x 2 = 8 for a and 12 x
  // 10 = 120 for d.
  const std::string wts = "VESK wts 1.0\np1 0\na 8\nb 6\nc 4\nd 120\ne 4\nn1 2.5\nn4 0.5\nn3 3\n";
  // The same netlist as numbers (pins at the centres), read by the plain
  // hypergraph readers.
  hgtest::writeText(dir / "g.netD",
                    "0\n9\n3\n4\n2\na0 s\np1 l\na1 s\na2 l\na0 l\na1 l\na0 s\na2 l\np1 l\n");
  const std::string netD = dir / "g.netD";
  struct Case {
    const char* name;
    bool numeric, removal, soft;
  };
  // "stripped" keeps a big net in the graph without its pins, "removed" takes it out and renumbers
  // the rest. The written files must not depend on which of the two was used.
  const Case cases[] = {{"stripped", false, false, false},
                        {"removed", false, true, false},
                        {"stripped, soft block", false, false, true},
                        {"removed, soft block", false, true, true},
                        {"numbers, stripped", true, false, false},
                        {"numbers, removed", true, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The plain parameters set no threshold, and the graph read with them is the reference. Apart
    // from the threshold and the removal flag the two sets agree, so a difference between the
    // files can come from nothing else.
    HGraphParameters plain, params;
    plain.makeAllSrcSnk = params.makeAllSrcSnk = false;
    params.netThreshold = 2;
    params.removeBigNets = c.removal;
    std::unique_ptr<HGraphWDimensions> whole, left;
    if (c.numeric) {
      captureStdout([&] {
        whole = std::make_unique<HGraphWDimensions>(netD.c_str(), nullptr, nullptr, plain);
        left = std::make_unique<HGraphWDimensions>(netD.c_str(), nullptr, nullptr, params);
      });
    } else {
      whole = readDesign(dir, nodes, nets, plain, wts);
      left = readDesign(dir, nodes, nets, params, wts);
    }
    const unsigned numNets = whole->getNumEdges();
    // Of the five named-node nets three have more than 2 pins; of the three numeric ones two do.
    // With removal 5 - 3 = 2 or 3 - 2 = 1 nets remain, without it the count stays as read.
    ASSERT_EQ(left->getNumLeftOutNets(), c.numeric ? 2u : 3u);
    ASSERT_EQ(left->getNumEdges(), c.removal ? numNets - left->getNumLeftOutNets() : numNets);
    if (c.soft) {
      // d is reshaped: its pins go to its centre.
      for (HGraphWDimensions* g : {whole.get(), left.get()}) {
        // Both graphs get the same marks, or their block shapes would differ for reasons unrelated
        // to the threshold. d (12 x 10) is the one node above 5, so no other becomes a macro and
        // then soft.
        g->markNodesAsMacro(5, 5);
        g->markMacrosAsSoft(0.5, 2.0);
      }
      ASSERT_NE(whole->getNodeWidth(5), 12.0);
    }
    const std::string want = dir / "whole", got = dir / "left";
    whole->saveAsNodesNetsWts(want.c_str(), false, true, true);
    left->saveAsNodesNetsWts(got.c_str(), false, true, true);
    // The .aux files are not part of this loop because they name their own base, "left" or
    // "whole"; the one of the thresholded graph is checked by itself below.
    for (const char* ext : {".nodes", ".nets", ".wts"})
      EXPECT_EQ(body(readText(got + ext)), body(readText(want + ext))) << ext;
    EXPECT_EQ(readText(got + ".aux"), "HGraphWPins : left.nets left.nodes left.wts\n");
    const std::string wantFP = dir / "wholeFP", gotFP = dir / "leftFP";
    whole->saveAsNodesNetsFloorplan(wantFP.c_str());
    left->saveAsNodesNetsFloorplan(gotFP.c_str());
    // The floorplan files are compared from their first line on, with the comment lines taken out,
    // since those hold the time of writing.
    for (const char* ext : {".blocks", ".nets"})
      EXPECT_EQ(uncommented(readText(gotFP + ext)), uncommented(readText(wantFP + ext))) << ext;

    // Read back, the copy has every net, none left out.
    auto back = readAux(got + ".aux");
    EXPECT_EQ(back->getNumEdges(), numNets);
    EXPECT_EQ(back->getNumLeftOutNets(), 0u);
  }
}

TEST(HGWDimsWrite, FileThatCannotBeCreatedIsFatal) {
  ScratchDir dir;
  auto hg = readDesign(dir, nodesFile(2, 0, "a\nb\n"), netsFile(1, 2, "NetDegree : 2\na\nb\n"));
  const std::string base = dir / "missing/dir/x";
  // EXPECT_DEATH runs its statement in a child process, so hg is unchanged for the checks that
  // follow. The message names the .nets file, which is therefore the first file this writer fails
  // to open.
  EXPECT_DEATH(hg->saveAsNodesNetsWts(base.c_str(), false, false, false),
               rx(" Could not open " + base + ".nets for writing"));
  EXPECT_DEATH(hg->saveAsNodesNetsFloorplan(base.c_str()), rx(" Could not open "));
  EXPECT_DEATH(hg->saveAsNodesNetsWtsShred(base.c_str(), 1.0), rx(" Could not open "));
  // An empty list is passed on purpose to show that the writer stops at the file and not for want
  // of cells.
  std::vector<unsigned> cells;
  EXPECT_DEATH(hg->saveAsNodesNetsWtsWTether(base.c_str(), 0, cells, false, false),
               rx(" Could not open "));
}

// ---------------------------------------------------------------- floorplans

TEST(HGWDimsFloorplan, BlocksAndPercentOffsets) {
  ScratchDir dir;
  auto hg = readDesign(dir, nodesFile(4, 1, "pad 0 0 terminal : X\nm 10 5 : Y\nc 4 2\nd 2 2\n"),
                       netsFile(2, 5,
                                "NetDegree : 3\npad\nc : -2 -1\nm I : 5 0\n"
                                "NetDegree : 2 n1\nd\nm\n"));
  // Of the movable nodes m alone is above 8, with its width of 10. The mark has no effect on the
  // first floorplan, which lists the three movable nodes alike, but decides what the macro
  // floorplan holds.
  hg->markNodesAsMacro(8, 8);
  const std::string base = dir / "fp";
  hg->saveAsNodesNetsFloorplan(base.c_str());

  const auto blocks = lines(readText(base + ".blocks"));
  EXPECT_EQ(blocks[0], "VESK blocks 1.0");
  // The rest of this line holds the time, so just its start is compared.
  EXPECT_EQ(blocks[1].rfind("## Created", 0), 0u);
  EXPECT_EQ(blocks[4], "");
  EXPECT_EQ(blocks[5], "NumSoftRectangularBlocks :     " + pad("3", 10));
  EXPECT_EQ(blocks[6], "NumHardRectilinearBlocks :     " + pad("0", 10));
  EXPECT_EQ(blocks[7], "NumTerminals : " + pad("1", 10));
  EXPECT_EQ(blocks[8], pad("pad", 10) + " terminal ");
  // Area and then the width to height ratio as both its lower and upper bound: 10 x 5 = 50 and 10
  // / 5 = 2. For c it is 4 x 2 = 8 and again 2. The terminal above gets neither a size nor its
  // symmetry.
  EXPECT_EQ(blocks[9], pad("m", 10) + " softrectangular 50 2 2 :  Y ");
  EXPECT_EQ(blocks[10], pad("c", 10) + " softrectangular 8 2 2");

  const auto nets = lines(readText(base + ".nets"));
  EXPECT_EQ(nets[0], "VESK nets 1.0");
  EXPECT_EQ(nets[5], "NumNets : 2");
  EXPECT_EQ(nets[6], "NumPins : 5");
  EXPECT_EQ(nets[7], "NetDegree : 3 ");
  EXPECT_EQ(nets[8], pad("pad", 10) + " B ");
  // Offsets are percentages of the full width and height, measured from the centre: -2 / 4 and -1
  // / 2 both give -50. For m, 5 / 10 gives 50. A pin at the centre, like that of pad, has no
  // offset text.
  EXPECT_EQ(nets[9], pad("c", 10) + " B  : %-50 %-50");
  EXPECT_EQ(nets[10], pad("m", 10) + " B  : %50 %0");

  // Writes over the files of the full floorplan. What remains are the terminals and the macros, so
  // c and d are gone, and the ratio bounds are 1.0 instead of the block's own 2. The .nets file
  // ends after its two zero counts.
  hg->saveMacrosAsNodesNetsFloorplan(base.c_str());
  const auto macros = lines(readText(base + ".blocks"));
  ASSERT_EQ(macros.size(), 10u);
  EXPECT_EQ(macros[5], "NumSoftRectangularBlocks :     " + pad("1", 10));
  EXPECT_EQ(macros[8], pad("pad", 10) + " terminal ");
  EXPECT_EQ(macros[9], pad("m", 10) + " softrectangular 50 1.0 1.0 :  Y ");
  const auto noNets = lines(readText(base + ".nets"));
  ASSERT_EQ(noNets.size(), 7u);
  EXPECT_EQ(noNets[5], "NumNets : 0");
  EXPECT_EQ(noNets[6], "NumPins : 0");
}

// ---------------------------------------------------------------- augmented

TEST(HGWDimsAugmented, DummyCellsFillTheArea) {
  ScratchDir dir;
  auto hg = readDesign(dir, nodesFile(4, 1, "p 1 1 terminal\na 4 12\nb 6 12\nm 30 24\n"),
                       netsFile(1, 2, "NetDegree : 2 n\na\nm\n"));
  // m (30 x 24) becomes a macro. The height of 12 shared by a and b equals the limit and does not
  // exceed it, so these two stay ordinary cells.
  hg->markNodesAsMacro(10, 12);
  const std::string base = dir / "dm";
  struct Case {
    double site, area;
    unsigned dummies;
  } cases[] = {{1, 500, 2}, {1, 479, 1}, {6, 500, 0}, {1, 0, 0}};
  // A dummy is 20 x 12 = 240 in area. An area of 500 takes two of them (480), while 479 takes one,
  // so the count is rounded down. A site width of 6 gives none even for 500, and neither does an
  // area of 0.
  for (const Case& c : cases) {
    hg->saveAsNodesNetsWtsWDummy(base.c_str(), c.site, 12, c.area, false);
    const auto nb = body(readText(base + ".nodes"));
    EXPECT_EQ(nb[0], "NumNodes :     " + pad(std::to_string(4 + c.dummies), 10));
    // Two count lines, the four nodes of the design, then the dummies, so the first dummy is at
    // index 6.
    ASSERT_EQ(nb.size(), 6u + c.dummies);
    for (unsigned j = 0; j < c.dummies; ++j)
      EXPECT_EQ(nb[6 + j], "     dummy" + std::to_string(j) + " 20  12");
    EXPECT_TRUE(fileExists(base + ".wts"));
    EXPECT_EQ(readText(base + ".aux"), "HGraphWPins : dm.nets dm.nodes dm.wts\n");
    auto back = readAux(base + ".aux");
    EXPECT_EQ(back->getNumNodes(), 4 + c.dummies);
  }
}

TEST(HGWDimsAugmented, TethersOneCellPerGroup) {
  SeedHandler::turnOffLogging();
  // The cells are picked at random; a fixed seed, set before the first pick, makes a run
  // repeatable.
  SeedHandler::overrideExternalSeed(4321);
  ScratchDir dir;
  // Groups {a, b}, {c, d} (joined through the terminal t) and {e}.
  auto hg = readDesign(dir, nodesFile(6, 1, "t terminal\na\nb\nc\nd\ne\n"),
                       netsFile(3, 6,
                                "NetDegree : 2 nab\na\nb\nNetDegree : 2 nct\nc\nt\n"
                                "NetDegree : 2 ntd\nt\nd\n"));
  // The constraint files are opened by bare name, so the working directory has to be the one they
  // are written to. It stays so until the end of the test.
  InDir in(dir.path());
  std::vector<unsigned> cells;
  const std::string out = captureStdout([&] { hg->getCellsToTetherBFS(cells, 0, false, false); });
  EXPECT_NE(out.find("Group Size 2\n"), std::string::npos) << out;
  // The terminal counts towards its group: c, t and d make 3.
  EXPECT_NE(out.find("Group Size 3\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Group Size 1\n"), std::string::npos) << out;
  ASSERT_GE(cells.size(), 2u);
  // A group gives at most one cell. The bounds let the middle group, the one with the terminal, go
  // without, so the checks below use just the first and the last cell.
  ASSERT_LE(cells.size(), 3u);
  auto inGroup = [&](unsigned cell, std::initializer_list<const char*> names) {
    for (const char* n : names)
      if (cell == hg->findNodeIndex(n)) return true;
    return false;
  };
  EXPECT_TRUE(inGroup(cells[0], {"a", "b"}));
  EXPECT_TRUE(inGroup(cells.back(), {"e"}));
  for (unsigned c : cells) EXPECT_GE(c, 1u);  // never the terminal

  // Cells from the node list come after; excluded nets keep random picks away.
  writeText(dir / "constraints.nodes", "# listed cells\n\nt\nb extra words\na\n");
  writeText(dir / "constraints.nets", "nab\n");
  // Emptied so that the counts below are those of this call alone. With five cells asked for, net
  // nab keeps a and b from random choice and leaves c, d and e; a and b then come from the list,
  // where b is followed by other words. The listed terminal t is not taken, which makes 5.
  cells.clear();
  captureStdout([&] { hg->getCellsToTetherBFS(cells, 5, true, true); });
  // Sorting a copy puts equal indices side by side, so adjacent_find would see a cell chosen
  // twice.
  std::vector<unsigned> sorted = cells;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_TRUE(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end());
  EXPECT_TRUE(std::find(cells.begin(), cells.end(), hg->findNodeIndex("a")) != cells.end());
  EXPECT_TRUE(std::find(cells.begin(), cells.end(), hg->findNodeIndex("b")) != cells.end());
  EXPECT_EQ(cells.size(), 5u);  // every cell that can be chosen

  // The writer: four dummy terminals and four nets per tethered cell; the
  // listed net's weight doubled.
  cells.clear();
  const std::string base = dir / "tt";
  captureStdout([&] { hg->saveAsNodesNetsWtsWTether(base.c_str(), 0, cells, false, true); });
  // Taken after the call, since the writer itself fills the empty cells vector. With 3 cells T is
  // 12: 18 nodes, 13 terminals, 15 nets and 6 + 2 x 12 = 30 pins.
  const std::size_t T = 4 * cells.size();
  const auto nb = body(readText(base + ".nodes"));
  EXPECT_EQ(nb[0], "NumNodes :     " + pad(std::to_string(6 + T), 10));
  EXPECT_EQ(nb[1], "NumTerminals : " + pad(std::to_string(1 + T), 10));
  EXPECT_EQ(nb[2], " dummyTerm0 1 1 terminal ");
  const auto net = body(readText(base + ".nets"));
  EXPECT_EQ(net[0], "NumNets : " + std::to_string(3 + T));
  EXPECT_EQ(net[1], "NumPins : " + std::to_string(6 + 2 * T));
  EXPECT_EQ(net[2], "NetDegree : 2 ");
  EXPECT_EQ(net[4], " dummyTerm0 B ");
  // nab had the default weight 1. The last argument turned on the net list, so it is written as 2.
  EXPECT_TRUE(hasLine(readText(base + ".wts"), " " + pad("nab", 10) + " " + pad("2", 10)));
  auto back = readAux(base + ".aux");
  EXPECT_EQ(back->getNumNodes(), 6 + T);
  EXPECT_EQ(back->getNumTerminals(), 1 + T);
  EXPECT_EQ(back->getNumEdges(), 3 + T);

  // With the file gone, asking for the node list must end the program rather than carry on without
  // it.
  std::remove((dir / "constraints.nodes").c_str());
  EXPECT_DEATH(hg->getCellsToTetherBFS(cells, 0, true, false),
               rx(" Could not open constraints.nodes"));
}

TEST(HGWDimsAugmented, CongestedCellsGetDummyNeighbours) {
  ScratchDir dir;
  // Average movable width 2.5: dummy cells 5 wide.
  auto hg = readDesign(dir, nodesFile(5, 1, "t 1 1 terminal\na 2 2\nb 3 2\nc 2 2\nd 3 2\n"),
                       netsFile(1, 2, "NetDegree : 2 n\na\nb\n"));
  // By index the movable cells rank c (9), a (5), d (3), b (1). The terminal has the highest
  // value, 100, and must still not be chosen.
  std::vector<double> horiz = {100, 5, 1, 9, 3}, vert = {0, 0, 0, 0, 0};
  // At height 2 a dummy has an area of 10. Cells are taken until the area is reached: 20 needs
  // two, 25 needs a third that overshoots to 30, 1000 runs out of cells after four, and 0 takes
  // none. At height 0 the dummies add no area, so even an area of 1 uses up the cells.
  struct Case {
    double area, height;
    std::vector<std::string> chosen;
  } cases[] = {
      {20, 2, {"c", "a"}}, {25, 2, {"c", "a", "d"}},     {1000, 2, {"c", "a", "d", "b"}},
      {0, 2, {}},          {1, 0, {"c", "a", "d", "b"}},
  };
  const std::string base = dir / "cg";
  for (const Case& c : cases) {
    hg->saveAsNodesNetsWtsWCongInfo(base.c_str(), horiz, vert, c.area, c.height);
    const auto nb = body(readText(base + ".nodes"));
    ASSERT_EQ(nb.size(), 7u + c.chosen.size());
    EXPECT_EQ(nb[0], "NumNodes :     " + pad(std::to_string(5 + c.chosen.size()), 10));
    EXPECT_EQ(nb[1], "NumTerminals : " + pad("1", 10));
    for (std::size_t k = 0; k < c.chosen.size(); ++k)
      EXPECT_EQ(nb[7 + k], "dummy_0_" + c.chosen[k] + "  " + pad("5", 10) + " " +
                               pad(fmtNum(c.height), 10) + " ");
    const auto net = body(readText(base + ".nets"));
    EXPECT_EQ(net[0], "NumNets : " + std::to_string(1 + c.chosen.size()));
    EXPECT_EQ(net[1], "NumPins : " + std::to_string(2 + 2 * c.chosen.size()));
    if (!c.chosen.empty()) {
      EXPECT_EQ(net[5], "NetDegree : 2 dummy_net_0_" + c.chosen[0] + "  ");
      EXPECT_EQ(net[6], pad(c.chosen[0], 10) + "  B ");
      EXPECT_EQ(net[7], "    dummy_0_" + c.chosen[0] + "  B ");
    }
    auto back = readAux(base + ".aux");
    EXPECT_EQ(back->getNumNodes(), 5 + c.chosen.size());
    EXPECT_EQ(back->getNumEdges(), 1 + c.chosen.size());
  }
}
