// Reading node sizes, symmetries, pin directions and offsets; soft blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "HGraph/hgWDims.h"
#include "hgWDims_testutil.h"

using hgtest::captureStdout;
using hgtest::rx;
using hgwdtest::expectPinTablesPaired;
using hgwdtest::netsFile;
using hgwdtest::nodesFile;
using hgwdtest::readDesign;
using hgwdtest::ScratchDir;

namespace {

// Two-node design: node a1 given by `line`, node b plain; one net between
// them.
std::unique_ptr<HGraphWDimensions> readNodeLine(const ScratchDir& dir, const std::string& line,
                                                unsigned terminals = 0) {
  // The node line stands first in the body and b has no sizes, so a test can vary one line and
  // still have a plain neighbour to compare with. `terminals` goes into the header and has to
  // agree with the line under test.
  return readDesign(dir, nodesFile(2, terminals, line + "\nb\n"),
                    netsFile(1, 2, "NetDegree : 2\na1\nb\n"));
}

// Looking nodes up by name keeps the expectations independent of the index the reader gives them.
unsigned nodeIndex(const HGraphWDimensions& hg, const char* name) { return hg.findNodeIndex(name); }

}  // namespace

// ---------------------------------------------------------------- .nodes

TEST(HGWDimsReadNodes, SizesTerminalWordAndSymmetries) {
  // The terminal word may stand before or after the sizes and in either case, and a group opened
  // by ':' or '/' holds symmetries. A bare name gets size 1 by 1. The three flags of Symmetry run
  // in the order R90, Y, X, so "X Y" gives (false, true, true).
  struct Case {
    const char* line;
    unsigned terminals;
    double w, h;
    Symmetry sym;
  } cases[] = {
      {"a1 4 12", 0, 4, 12, Symmetry()},
      {"a1 terminal 4 12", 1, 4, 12, Symmetry()},
      {"a1 4 12 terminal", 1, 4, 12, Symmetry()},
      {"a1 4 12 TERMINAL : Y", 1, 4, 12, Symmetry(false, true, false)},
      {"a1", 0, 1, 1, Symmetry()},
      {"a1 4 12 : X Y", 0, 4, 12, Symmetry(false, true, true)},
      {"a1 4 12 / R90", 0, 4, 12, Symmetry(true, false, false)},
      {"a1 0.5 1e3", 0, 0.5, 1000, Symmetry()},
      {"a1\t12.345678901234 0.1", 0, 12.345678901234, 0.1, Symmetry()},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    auto hg = readNodeLine(dir, c.line, c.terminals);
    const unsigned i = nodeIndex(*hg, "a1");
    EXPECT_EQ(hg->getNumTerminals(), c.terminals) << c.line;
    // Compared exactly: sizes are kept in double precision, and 12.345678901234 would not survive
    // a trip through float.
    EXPECT_EQ(hg->_nodeWidths[i], c.w) << c.line;
    EXPECT_EQ(hg->_nodeHeights[i], c.h) << c.line;
    EXPECT_EQ(hg->_nodeSymmetries[i], c.sym) << c.line;
    EXPECT_EQ(hg->_nodeWidths[nodeIndex(*hg, "b")], 1.0);
  }
  // A name holding X gets only the symmetry of its group.
  ScratchDir dir;
  // The name xor2 starts with a letter that is also a symmetry word; only the Y after the colon
  // may count.
  auto hg =
      readDesign(dir, nodesFile(2, 0, "xor2 : Y\nb\n"), netsFile(1, 2, "NetDegree : 2\nxor2\nb\n"));
  EXPECT_EQ(hg->_nodeSymmetries[nodeIndex(*hg, "xor2")], Symmetry(false, true, false));
}

TEST(HGWDimsReadNodes, BadSizesNameTheFileAndLine) {
  ScratchDir dir;
  // The node line is line 6 of the file.
  EXPECT_DEATH(readNodeLine(dir, "a1 -4 12"),
               rx("Error in .nodes (missing 'Terminals'?), unexpected string: a1 (in ") +
                   ".*d\\.nodes, line 6\\)");
  // A negative height has a message of its own, while a negative width is reported above as an
  // unexpected string that names the node.
  EXPECT_DEATH(readNodeLine(dir, "a1 4 -12"), "negative height.*d\\.nodes, line 6");
  EXPECT_DEATH(readNodeLine(dir, "a1 4"), "needs a width and a height.*line 6");
  // A size must be a number to its last character: 12x is refused, not read as 12.
  EXPECT_DEATH(readNodeLine(dir, "a1 4 12x"), "needs a width and a height.*line 6");
  // The same layout with sizes 4 12 is accepted above. Here the message names the word terminal,
  // not the node.
  EXPECT_DEATH(readNodeLine(dir, "a1 terminal .5 1", 1),
               rx("unexpected string: terminal (in ") + ".*line 6");
}

TEST(HGWDimsReadNodes, OtherHeaderWordsAndLineEnds) {
  ScratchDir dir;
  // Another tool's header word, CR-LF line ends, no final line end.
  auto hg = readDesign(
      dir, "BENCH nodes 1.0\r\n\r\nNumNodes : 2\r\nNumTerminals : 1\r\np1 3 4 terminal\r\nb 5 6",
      "BENCH nets 1.0\r\nNumPins : 2\r\nNetDegree : 2 n0\r\np1 B : 1 1\r\nb I");
  ASSERT_EQ(hg->getNumNodes(), 2u);
  EXPECT_EQ(hg->_nodeWidths[1], 5.0);
  EXPECT_EQ(hg->_nodeHeights[1], 6.0);
  ASSERT_EQ(hg->getNumEdges(), 1u);
  EXPECT_EQ(hg->getNetNameByIndex(0), "n0");
  // Both pins lie at this point, so the check does not depend on their order: p1, 3 by 4, has its
  // centre (1.5, 2) moved by (1, 1), and b, 5 by 6, is pinned at its centre (2.5, 3).
  EXPECT_EQ(hg->nodesOnEdgePinOffset(0, 0, Orient()), Point(2.5, 3));
}

// ---------------------------------------------------------------- .nets

TEST(HGWDimsReadNets, DirectionsAndOffsets) {
  struct Case {
    const char* pinLine;
    bool makeAllSrcSnk;
    char section;  // S source, B source-sink, K sink
    float x, y;
  } cases[] = {
      {"a1", true, 'B', 2, 3},           {"a1 I", true, 'B', 2, 3},
      {"a1 I", false, 'K', 2, 3},        {"a1 o", false, 'S', 2, 3},
      {"a1 O : 1 -2", false, 'S', 3, 1}, {"a1 : 1 -2 O", false, 'S', 3, 1},
      {"a1 B / -2 +3", true, 'B', 0, 6}, {"a1 B :1.5 0.25", true, 'B', 3.5, 3.25},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    HGraphParameters params;
    params.makeAllSrcSnk = c.makeAllSrcSnk;
    auto hg = readDesign(dir, nodesFile(2, 0, "a1 4 6\nb 2 2\n"),
                         netsFile(1, 2, std::string("NetDegree : 2 n\n") + c.pinLine + "\nb O\n"),
                         params);
    const HGFEdge& e = hg->getEdgeByIdx(0);
    const unsigned a1 = nodeIndex(*hg, "a1");
    // Finds the place of a1 on the net. The loop has no bound of its own and relies on a1 being
    // there.
    unsigned k = 0;
    while (e.nodes()[k]->getIndex() != a1) ++k;
    // nodes() lists sources, then source-sinks, then sinks, so the place alone gives the section.
    // For "a1 I" with makeAllSrcSnk off, b is the one source at place 0 and a1 at place 1 lies
    // past both counts, a sink.
    const char section = k < e.getNumSrcs()                       ? 'S'
                         : k < e.getNumSrcs() + e.getNumSrcSnks() ? 'B'
                                                                  : 'K';
    EXPECT_EQ(section, c.section) << c.pinLine;
    EXPECT_EQ(hg->nodesOnEdgePinPoint(k, 0).x, c.x) << c.pinLine;
    EXPECT_EQ(hg->nodesOnEdgePinPoint(k, 0).y, c.y) << c.pinLine;
    expectPinTablesPaired(*hg);
  }
}

// Hierarchical names of real designs run long.
TEST(HGWDimsReadNets, LongNodeAndNetNamesAreRead) {
  ScratchDir dir;
  // The node name comes to 1111 characters. Its slashes and brackets belong to the name: a '/'
  // inside a word must not open a group of symmetries or offsets.
  const std::string node = "top/" + std::string(1100, 'u') + "/inv[7]";
  const std::string net = "top/" + std::string(1100, 'n');
  auto hg = readDesign(dir, nodesFile(2, 0, node + " 4 4\nb\n"),
                       netsFile(1, 2, "NetDegree : 2 " + net + "\n" + node + " O\nb I\n"));
  ASSERT_EQ(hg->getNumEdges(), 1u);
  EXPECT_NE(hg->findNodeIndex(node), UINT_MAX);
  EXPECT_EQ(hg->getNetNameByIndex(0), net);
  EXPECT_EQ(hg->getEdgeByIdx(0).getDegree(), 2u);
}

TEST(HGWDimsReadNets, SeveralLinesOfOneNodeMakeOnePin) {
  ScratchDir dir;
  HGraphParameters params;
  params.makeAllSrcSnk = false;
  auto hg = readDesign(dir, nodesFile(2, 0, "a1 4 4\nb\n"),
                       netsFile(1, 2, "NetDegree : 2\na1 I : 0 0\na1 O : 2 0\n"), params);
  ASSERT_EQ(hg->getNumEdges(), 1u);
  const HGFEdge& e = hg->getEdgeByIdx(0);
  // Whether a net is kept depends on its pin lines, two here, and not on the nodes left after
  // merging, so a net with a single pin remains.
  ASSERT_EQ(e.getDegree(), 1u);
  // One line says input and the other output, which together make the node a source-sink.
  EXPECT_EQ(e.getNumSrcSnks(), 1u);
  // The merged pin is the box around the single ones. On the 4 by 4 node the offsets (0, 0) and
  // (2, 0) give the points (2, 2) and (4, 2), so the centre is (3, 2), the half width 1 and the
  // half height 0.
  const PinPoint& p = hg->nodesOnEdgePinPoint(0, 0);
  EXPECT_EQ(p.x, 3.0f);
  EXPECT_EQ(p.y, 2.0f);
  EXPECT_EQ(p.halfWidth, 1.0f);
  EXPECT_EQ(p.halfHeight, 0.0f);
}

TEST(HGWDimsReadNets, NetsOfOnePinAreLeftOut) {
  ScratchDir dir;
  auto hg = readDesign(dir, nodesFile(3, 0, "a\nb\nc\n"),
                       netsFile(3, 5,
                                "NetDegree : 1 lonely\na\n# comment\nNetDegree : 2 n1\na\nb\n"
                                "NetDegree : 0 empty\nNetDegree : 2 n2\nb\nc\n"));
  // lonely and empty take no index, so n1 and n2 move up to 0 and 1, both in the edge list and in
  // the lookup by name. Their pins are left out of the pin count as well: 4 remain of the 5 in the
  // body.
  ASSERT_EQ(hg->getNumEdges(), 2u);
  EXPECT_EQ(hg->getNetNameByIndex(0), "n1");
  EXPECT_EQ(hg->getNetNameByIndex(1), "n2");
  EXPECT_EQ(hg->getNumPins(), 4u);
  EXPECT_EQ(hg->findNetIndex("n2"), 1u);
}

TEST(HGWDimsReadNets, BadPinLinesAreFatal) {
  ScratchDir dir;
  const std::string nodes = nodesFile(2, 0, "a1 4 4\nb\n");
  // The net always announces two pins, so each text passed in is judged against that number.
  auto read = [&](const std::string& pins, unsigned numPins = 2) {
    readDesign(dir, nodes, netsFile(1, numPins, "NetDegree : 2\n" + pins));
  };
  // The message shows the first letter it cannot use, in upper case: E for the word extra.
  EXPECT_DEATH(read("a1 I : 0.5 0.5 extra\nb\n"), rx("unknown char in nets format: E"));
  EXPECT_DEATH(read("a1 IN\nb\n"), rx("unknown char in nets format: N"));
  EXPECT_DEATH(read("a1 : 1\nb\n"), rx("pin y offset expected"));
  EXPECT_DEATH(read("zz\nb\n"), rx("no such node: zz"));
  // The header of a new net where the second pin line is due must not be taken for a node name.
  EXPECT_DEATH(read("a1\nNetDegree : 2\n"), rx("did not find expected number of node names"));
  EXPECT_DEATH(readDesign(dir, nodes, netsFile(1, 3, "NetDegree : 3\na1\nb\n")),
               rx("did not find expected number of node names: the file ends inside a net"));
  // Pins are single precision: an offset or a node size beyond its range.
  EXPECT_DEATH(read("a1 : 1e300 0\nb\n"), rx("pin of node a1 lies beyond the number range"));
  EXPECT_DEATH(
      readDesign(dir, nodesFile(2, 0, "a1 4 1e300\nb\n"), netsFile(1, 2, "NetDegree : 2\nb\na1\n")),
      "pin of node a1 lies beyond the number range \\(in .*line 7\\)");
}

// A missing or lower-case count line would leave the file read as empty.
TEST(HGWDimsReadNets, MissingCountLineIsFatal) {
  ScratchDir dir;
  const std::string nodes = nodesFile(2, 0, "a1 4 4\nb\n");
  EXPECT_DEATH(
      readDesign(dir, nodes, "VESK nets 1.0\nNetDegree : 2\na1\nb\n"),
      "'NumNets' or 'NumPins' expected near line 2. Got NetDegree \\(in .*d\\.nets, line 2\\)");
  // Header words are matched with their case, unlike the terminal word of a node line, which may
  // be in capitals.
  EXPECT_DEATH(readDesign(dir, nodes, "VESK nets 1.0\nnumpins : 2\nNetDegree : 2\na1\nb\n"),
               "'NumNets' or 'NumPins' expected near line 2. Got numpins");
}

// Real files carry wrong counts: the whole body is read, the counts warned
// about with the file, the line and both numbers.
TEST(HGWDimsReadNets, HeaderCountsThatDisagreeWithTheBodyWarn) {
  ScratchDir dir;
  const std::string nodes = nodesFile(3, 0, "a1 4 4\nb\nc\n");
  // Two nets of two pins each. The cases below announce one pin too few, two too many, and one net
  // too few.
  const std::string body = "NetDegree : 2 n0\na1\nb\nNetDegree : 2 n1\nb\nc\n";
  struct Case {
    unsigned nets, pins;
    const char* warning;
  } cases[] = {{2, 3, "NumPins : 3 but 4 pins read \\(in .*d\\.nets, line 4\\)"},
               {2, 6, "NumPins : 6 but 4 pins read"},
               {1, 4, "NumNets : 1 but 2 nets read \\(in .*d\\.nets, line 3\\)"}};
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    auto hg = readDesign(dir, nodes, netsFile(c.nets, c.pins, body));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(hg->getNumEdges(), 2u);
    EXPECT_EQ(hg->getNumPins(), 4u);
    // The expected texts hold escaped brackets and wildcards, so they are matched as patterns
    // anywhere in the captured output and not with find().
    EXPECT_TRUE(testing::internal::RE::PartialMatch(err, testing::internal::RE(c.warning))) << err;
  }
  // Trailing node lines are kept too.
  testing::internal::CaptureStderr();
  // Node c stands beyond the announced count of 2 and is used by net n1, so dropping it would make
  // that net name an unknown node.
  auto hg = readDesign(dir, nodesFile(2, 0, "a1 4 4\nb\nc 7 8\n"), netsFile(2, 4, body));
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_EQ(hg->getNumNodes(), 3u);
  EXPECT_EQ(hg->_nodeWidths[nodeIndex(*hg, "c")], 7.0);
  EXPECT_NE(err.find("NumNodes : 2 but 3 nodes read"), std::string::npos) << err;
}

// A name given twice would give the second line's size to the first node.
TEST(HGWDimsReadNodes, NameGivenTwiceIsFatal) {
  ScratchDir dir;
  EXPECT_DEATH(readDesign(dir, nodesFile(3, 0, "a1 4 4\nb\na1 9 9\n"),
                          netsFile(1, 2, "NetDegree : 2\na1\nb\n")),
               "node name a1 given twice, on lines 6 and 8 \\(in .*d\\.nodes, line 8\\)");
}

TEST(HGWDimsReadNets, EarliestFaultIsReportedFirst) {
  // Pin lines are looked up some lines after they are read: a fault in a
  // later line must not hide an unknown node before it. Body lines start at
  // line 5.
  ScratchDir dir;
  const std::string nodes = nodesFile(2, 0, "a1 4 4\nb\n");
  struct Case {
    const char* body;
    unsigned numPins;
    const char* message;
  } cases[] = {
      {"NetDegree : 2 n0\nzz\nb : 1 x\n", 2, "no such node: zz \\(in .*d\\.nets, line 6\\)"},
      {"NetDegree : 2 n0\nzz\nb Q\n", 2, "no such node: zz \\(in .*line 6\\)"},
      {"NetDegree : 2 n0\nb\nzz : 1 nan\n", 2, "no such node: zz \\(in .*line 7\\)"},
      {"NetDegree : 2 n0\nzz Q\nb\n", 2, "no such node: zz \\(in .*line 6\\)"},
      {"NetDegree : 2 n0\nzz\nb\nNetDegre : 2\na1\nb\n", 4, "no such node: zz \\(in .*line 6\\)"},
      {"NetDegree : 2 n0\nzz\nb\nNetDegree : x\na1\nb\n", 4, "no such node: zz \\(in .*line 6\\)"},
      {"NetDegree : 2 n0\nzz\nNetDegree : 2\n", 2, "no such node: zz \\(in .*line 6\\)"},
      {"NetDegree : 2 n0\na1\nzz\n", 5, "no such node: zz \\(in .*line 7\\)"},
      // Without an unknown node, the later fault itself.
      {"NetDegree : 2 n0\na1\nb : 1 x\n", 2, "pin y offset expected, got 'x' \\(in .*line 7\\)"},
      {"NetDegree : 2 n0\na1\nb\nNetDegre : 2\na1\nb\n", 4, "'NetDegree' expected near line 8"},
      {"NetDegree : 3 n0\na1\nb\n", 3, "the file ends inside a net \\(in .*line 8\\)"},
  };
  for (const Case& c : cases) {
    // The header announces two nets even where the body holds one. A wrong count by itself only
    // warns, so it does not get ahead of the fault under test.
    const std::string nets = netsFile(2, c.numPins, c.body);
    EXPECT_DEATH(readDesign(dir, nodes, nets), c.message) << c.body;
  }
  // A long run of good pin lines (several read-ahead windows) before the
  // unknown node.
  std::string body = "NetDegree : 200 big\n";
  for (int i = 0; i < 150; ++i) body += i % 2 ? "a1 I : 0.5 0\n" : "b O\n";
  body += "zz\n";
  // Each of these lines has a y offset that is not a number, a fault that reading ahead could meet
  // before zz has been looked up.
  for (int i = 0; i < 48; ++i) body += "b : 1 y\n";
  EXPECT_DEATH(readDesign(dir, nodes, netsFile(1, 200, body)),
               "no such node: zz \\(in .*line 156\\)");
}

TEST(HGWDimsReadNets, PinsOfRandomNetsMatchABruteForceMerge) {
  // Nets from small to several hundred pin lines, nodes listed again and
  // again with other directions and offsets: each net keeps one pin per
  // node, in the order nodes first appear, in the section of its direction
  // (a node listed with two directions is a source-sink), with the box of
  // its offsets.
  std::mt19937 rng(5);
  const unsigned numNodes = 300;
  std::string nodeLines;
  std::vector<double> w(numNodes), h(numNodes);
  for (unsigned i = 0; i < numNodes; ++i) {
    w[i] = 1 + i % 7;
    h[i] = 2 + i % 5;
    nodeLines += "c" + std::to_string(i) + " " + std::to_string(int(w[i])) + " " +
                 std::to_string(int(h[i])) + "\n";
  }
  struct Pin {
    unsigned node;
    char dir;
    BBox box;
  };
  std::vector<std::vector<Pin>> expected;
  std::string body;
  unsigned pins = 0, nets = 0;
  // Includes 0 and 1, whose nets are left out, and pairs such as 16 and 17 or 63, 64 and 65 that
  // differ by a single pin line.
  const unsigned degrees[] = {0, 1, 2, 3, 4, 6, 12, 16, 17, 30, 63, 64, 65, 200, 400};
  for (int n = 0; n < 120; ++n) {
    const unsigned d = degrees[rng() % std::size(degrees)];
    body += "NetDegree : " + std::to_string(d) + " net" + std::to_string(n) + "\n";
    ++nets;
    // Pins are counted as written, before merging and with the nets that will be dropped, because
    // the header states what the file holds.
    pins += d;
    // Few distinct nodes per net, so that nodes come again.
    const unsigned pool = 1 + rng() % (d + 1), base = rng() % numNodes;
    std::vector<Pin> net;
    for (unsigned k = 0; k < d; ++k) {
      // The draw from the pool is multiplied by 7 and wrapped at 300, which spreads the nodes of a
      // net. With base 299 and a pool of 3 the candidates are nodes 299, 6 and 13.
      const unsigned v = (base + rng() % pool * 7) % numNodes;
      const char dir = "IOB"[rng() % 3];
      // Both offsets run from -1 to 1, in steps of 0.25 and 0.5. Such values are exact in binary
      // and in the six decimals std::to_string writes, so the file gives back the very numbers
      // used here.
      const double dx = 0.25 * (int(rng() % 9) - 4), dy = 0.5 * (int(rng() % 5) - 2);
      const bool offset = rng() % 4 != 0;
      body += "c" + std::to_string(v) + " " + dir;
      if (offset) body += " : " + std::to_string(dx) + " " + std::to_string(dy);
      body += "\n";
      // The expected point counts from the node's lower left corner: half the size, plus the
      // offset if one is written.
      const double px = (offset ? dx : 0) + w[v] / 2, py = (offset ? dy : 0) + h[v] / 2;
      auto it = std::find_if(net.begin(), net.end(), [&](const Pin& p) { return p.node == v; });
      if (it == net.end()) {
        net.push_back(Pin{v, dir, BBox()});
        // push_back() may move the elements, so the iterator is taken afresh before the box is
        // extended below.
        it = net.end() - 1;
      } else if (it->dir != dir) {
        // Once set to B, the direction stays B, whatever the later lines of this node say.
        it->dir = 'B';
      }
      it->box.add(px, py);
    }
    // Judged by the lines written, not by the merged pins, so a net whose lines all name one node
    // is still expected.
    if (d >= 2) expected.push_back(net);
  }
  ScratchDir dir;
  HGraphParameters params;
  params.makeAllSrcSnk = false;
  auto hg = readDesign(dir, nodesFile(numNodes, 0, nodeLines), netsFile(nets, pins, body), params);
  ASSERT_EQ(hg->getNumEdges(), expected.size());
  for (unsigned e = 0; e < expected.size(); ++e) {
    // Expected order in the net: sources, source-sinks, sinks.
    std::vector<const Pin*> order;
    // Passing over the pins once per section keeps the order of first appearance inside each one.
    for (char section : {'O', 'B', 'I'})
      for (const Pin& p : expected[e])
        if (p.dir == section) order.push_back(&p);
    const HGFEdge& edge = hg->getEdgeByIdx(e);
    ASSERT_EQ(edge.getDegree(), order.size()) << "net " << e;
    for (unsigned k = 0; k < order.size(); ++k) {
      const Pin& p = *order[k];
      ASSERT_EQ(edge.nodes()[k]->getIndex(), hg->findNodeIndex("c" + std::to_string(p.node)));
      const PinPoint& got = hg->nodesOnEdgePinPoint(k, e);
      // The midpoint is worked out in double and rounded to float once, so it can be compared
      // exactly with the stored value.
      EXPECT_EQ(got.x, static_cast<float>(0.5 * (p.box.xMin + p.box.xMax))) << e << " " << k;
      EXPECT_EQ(got.y, static_cast<float>(0.5 * (p.box.yMin + p.box.yMax))) << e << " " << k;
      EXPECT_EQ(got.halfWidth, static_cast<float>(0.5 * (p.box.xMax - p.box.xMin)));
      EXPECT_EQ(got.halfHeight, static_cast<float>(0.5 * (p.box.yMax - p.box.yMin)));
    }
    const unsigned srcs =
        std::count_if(order.begin(), order.end(), [](const Pin* p) { return p->dir == 'O'; });
    const unsigned sinks =
        std::count_if(order.begin(), order.end(), [](const Pin* p) { return p->dir == 'I'; });
    EXPECT_EQ(edge.getNumSrcs(), srcs);
    EXPECT_EQ(edge.getNumSnks(), sinks);
  }
  expectPinTablesPaired(*hg);
  EXPECT_TRUE(hg->isConsistent());
}

// ---------------------------------------------------------------- soft blocks

TEST(HGWDimsSoft, MacrosReshapedIntoTheirBounds) {
  ScratchDir dir;
  auto hg = readDesign(dir, nodesFile(3, 0, "m 8 2\nc 4 4\nd 1 1\n"),
                       netsFile(2, 4, "NetDegree : 2\nm : 3 0\nc\nNetDegree : 2\nm\nd\n"));
  // Marking as macro has to come first, since markMacrosAsSoft() works on the macros found. The 8
  // by 2 node m exceeds the limit of 5 in width alone and that is enough, while the 4 by 4 node c
  // stays ordinary.
  hg->markNodesAsMacro(5, 5);
  hg->markMacrosAsSoft(0.5, 2);
  const unsigned m = nodeIndex(*hg, "m");
  EXPECT_TRUE(hg->_isSoft[m]);
  EXPECT_FALSE(hg->_isSoft[nodeIndex(*hg, "c")]);
  // The area of 16 is kept and the ratio of width to height, 4 before, is brought down to the
  // upper bound 2: the width is the square root of 16 * 2, about 5.657, and the height is half of
  // that.
  EXPECT_NEAR(hg->_nodeWidths[m], 5.657, 1e-3);
  EXPECT_NEAR(hg->_nodeHeights[m], 2.828, 1e-3);
  EXPECT_NEAR(hg->_nodeWidths[m] * hg->_nodeHeights[m], 16.0, 1e-12);
  EXPECT_EQ(hg->_minAspectRatio[m], 0.5);
  EXPECT_EQ(hg->_maxAspectRatio[m], 2.0);
  // m lies on two nets, and both pins must move to the new centre. The offset of 3 on the first
  // net was given for the old shape and is dropped.
  for (unsigned k = 0; k < 2; ++k) {
    EXPECT_NEAR(hg->edgesOnNodePinPoint(k, m).x, 2.828, 1e-3);
    EXPECT_NEAR(hg->edgesOnNodePinPoint(k, m).y, 1.414, 1e-3);
  }
}

TEST(HGWDimsSoft, BlocksFileMarksListedNodes) {
  ScratchDir dir;
  auto hg = readDesign(dir, nodesFile(3, 0, "b7 4 4\ntall 1 9\nc\n"),
                       netsFile(1, 3, "NetDegree : 3\nb7 : 1 1\ntall\nc\n"));
  // One record ends in CR-LF and the last has no line end; both must still be read whole.
  hgtest::writeText(dir / "d.blocks",
                    "VESK blocks 1.0\nNumSoftRectangularBlocks : 2\n"
                    "b7 softrectangular 100 0.5 2\r\n"
                    "tall softrectangular 9 0.25 4");  // no final line end
  captureStdout([&] { hg->markSelectedAsSoftFromFile(dir / "d.blocks"); });
  const unsigned b7 = nodeIndex(*hg, "b7"), tall = nodeIndex(*hg, "tall");
  EXPECT_TRUE(hg->_isSoft[b7]);
  // The shape of b7, 4 by 4, already has a ratio within 0.5 to 2 and stays as it is. The area 100
  // in the record does not change it.
  EXPECT_EQ(hg->_nodeWidths[b7], 4.0);
  // Even with an unchanged shape, the pin leaves its offset (1, 1) and goes to the centre.
  EXPECT_EQ(hg->edgesOnNodePinPoint(0, b7).x, 2.0f);
  EXPECT_EQ(hg->edgesOnNodePinPoint(0, b7).y, 2.0f);
  EXPECT_TRUE(hg->_isSoft[tall]);
  // 1 by 9 has a ratio of 1/9, below the bound 0.25. At an area of 9 the width becomes the square
  // root of 9 * 0.25, which is 1.5, and the height 9 / 1.5 = 6.
  EXPECT_DOUBLE_EQ(hg->_nodeWidths[tall], 1.5);
  EXPECT_DOUBLE_EQ(hg->_nodeHeights[tall], 6.0);
  EXPECT_FALSE(hg->_isSoft[nodeIndex(*hg, "c")]);

  // Only soft records count, whatever the names of the others.
  auto hg2 = readDesign(dir, nodesFile(2, 0, "softrectangularH 4 4\nsoftrectangularT 1 9\n"),
                        netsFile(1, 2, "NetDegree : 2\nsoftrectangularH\nsoftrectangularT\n"));
  hgtest::writeText(dir / "hard.blocks",
                    "VESK blocks 1.0\nNumSoftRectangularBlocks : 0\n"
                    "softrectangularH hardrectilinear 4 (0, 0) (0, 4) (4, 4) (4, 0)\n"
                    "softrectangularT terminal\n");
  captureStdout([&] { hg2->markSelectedAsSoftFromFile(dir / "hard.blocks"); });
  EXPECT_FALSE(hg2->_isSoft[nodeIndex(*hg2, "softrectangularH")]);
  EXPECT_FALSE(hg2->_isSoft[nodeIndex(*hg2, "softrectangularT")]);

  hgtest::writeText(dir / "bad.blocks", "nosuch softrectangular 1 1 1\n");
  EXPECT_DEATH(hg->markSelectedAsSoftFromFile(dir / "bad.blocks"), rx("nosuch does not exist."));
  // The record lacks its last number, the upper bound of the ratio.
  hgtest::writeText(dir / "short.blocks", "b7 softrectangular 100 0.5\n");
  EXPECT_DEATH(hg->markSelectedAsSoftFromFile(dir / "short.blocks"), rx("Bad soft block line"));
  EXPECT_DEATH(hg->markSelectedAsSoftFromFile(dir / "none.blocks"), rx(" Could not open "));
}

// ---------------------------------------------------------------- benchmark

TEST(HGWDimsBench, Ibm01MixedSize) {
  // ZOV_REAL_DATA has to be defined by the build as the directory that holds the benchmark files.
  const std::string dir = std::string(ZOV_REAL_DATA) + "/placement/ibm01-mixed/";
  auto hg = hgwdtest::readAux(dir + "ibm01.aux");
  EXPECT_EQ(hg->getNumNodes(), 12752u);
  EXPECT_EQ(hg->getNumTerminals(), 246u);

  // Nets and pins as the file states them, nets of one pin left out.
  std::ifstream nets(dir + "ibm01.nets");
  std::string word;
  unsigned fileNets = 0, fileOnePin = 0, fileOnePinPins = 0;
  // A second, much simpler reader of the same file, splitting at white space only. It relies on
  // the colon standing apart, so that word takes the colon and d the degree.
  while (nets >> word)
    if (word == "NetDegree") {
      unsigned d;
      nets >> word >> d;
      ++fileNets;
      if (d < 2) {
        ++fileOnePin;
        fileOnePinPins += d;
      }
    }
  EXPECT_EQ(fileNets, 14111u);
  EXPECT_EQ(hg->getNumEdges(), fileNets - fileOnePin);
  EXPECT_EQ(hg->getNumPins(), 50566u - fileOnePinPins);
  expectPinTablesPaired(*hg);

  // 246 movable macros taller than a row of 16.
  hg->markNodesAsMacro(1e30, 16);
  unsigned macros = 0;
  for (bool b : hg->_isMacro) macros += b;
  EXPECT_EQ(macros, 246u);

  // net0: p198 B and "a8117 B  : 48.7308 -40".
  ASSERT_EQ(hg->getNetNameByIndex(0), "net0");
  const unsigned a = nodeIndex(*hg, "a8117");
  const HGFEdge& e0 = hg->getEdgeByIdx(0);
  // The net has two pins, so a8117 is at place 0 or 1; the assertion below confirms the guess
  // before its pin is read.
  const unsigned k = e0.nodes()[0]->getIndex() == a ? 0 : 1;
  ASSERT_EQ(e0.nodes()[k]->getIndex(), a);
  // The sum is formed in double and then narrowed, which makes an exact comparison with the single
  // precision pin possible.
  EXPECT_EQ(hg->nodesOnEdgePinPoint(k, 0).x, float(48.7308 + hg->_nodeWidths[a] / 2));
  EXPECT_EQ(hg->nodesOnEdgePinPoint(k, 0).y, float(-40 + hg->_nodeHeights[a] / 2));
  EXPECT_TRUE(hg->isConsistent());
}

// ---------------------------------------------------------------- file names

TEST(HGWDimsFiles, NamesAreClassifiedByTheirExtensions) {
  ScratchDir dir;
  hgtest::writeText(dir / "d.nodes", nodesFile(2, 0, "a 3 4\nb\n"));
  hgtest::writeText(dir / "d.nets", netsFile(1, 2, "NetDegree : 2\na : 1 0\nb\n"));
  hgtest::writeText(dir / "d.aux", "HGraphWPins : d.nodes d.nets\n");
  const std::string aux = dir / "d.aux", nodes = dir / "d.nodes", nets = dir / "d.nets";
  // The aux file wins over the others given with it.
  std::unique_ptr<HGraphWDimensions> hg;
  captureStdout(
      [&] { hg = std::make_unique<HGraphWDimensions>(nodes.c_str(), aux.c_str(), nullptr); });
  EXPECT_EQ(hg->getNumNodes(), 2u);
  EXPECT_EQ(hg->_nodeWidths[0], 3.0);
  EXPECT_EQ(hg->getWeight(1), 1.0);  // unit weights without a weight file
  // Node a is 3 by 4, so its centre is (1.5, 2) and the offset (1, 0) brings the pin to (2.5, 2).
  EXPECT_EQ(hg->nodesOnEdgePinOffset(0, 0, Orient()), Point(2.5, 2));

  EXPECT_DEATH(HGraphWDimensions(nullptr, nullptr, nullptr),
               rx("null char* for first filename in HGraphWDims ctor"));
  // x.netD is never written: the mix of formats is reported from the names, ahead of a missing
  // file.
  EXPECT_DEATH(HGraphWDimensions("x.netD", nodes.c_str(), nullptr),
               rx("can't mix netD/areM and nets/nodes/wts"));
  EXPECT_DEATH(HGraphWDimensions("x.net", nodes.c_str(), nullptr),
               rx("can't mix netD/areM and nets/nodes/wts"));
  EXPECT_DEATH(HGraphWDimensions(nodes.c_str(), nullptr, nullptr),
               rx("must have both a nodes and nets file"));
}

TEST(HGWDimsFiles, NumericNetlistGetsCentrePins) {
  const std::string dir = std::string(ZOV_REAL_DATA) + "/partitioning/ibm01/";
  const std::string netD = dir + "ibm01.netD", areM = dir + "ibm01.areM";
  std::unique_ptr<HGraphWDimensions> hg;
  captureStdout(
      [&] { hg = std::make_unique<HGraphWDimensions>(netD.c_str(), areM.c_str(), nullptr); });
  EXPECT_EQ(hg->getNumNodes(), 12752u);
  // Nodes of this format get unit size, even though an areM file is given with the netlist.
  EXPECT_EQ(hg->_nodeWidths, std::vector<double>(12752, 1.0));
  // One entry per node is enough, as all pins of a node share its centre, (0.5, 0.5) for a unit
  // square.
  EXPECT_EQ(hg->_pinOffsets.size(), 12752u);
  expectPinTablesPaired(*hg);
  EXPECT_EQ(hg->nodesOnEdgePinOffset(0, 0, Orient()), Point(0.5, 0.5));
  EXPECT_TRUE(hg->isConsistent());
}
