// The dimensioned hypergraph: pin offsets under orientations, construction,
// finalize, copies, sizes and marks.
#include "HGraph/hgWDims.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <type_traits>

#include "hgWDims_testutil.h"

using hgtest::captureStdout;
using hgtest::rx;
using hgwdtest::expectPinTablesPaired;
using hgwdtest::netsFile;
using hgwdtest::nodesFile;
using hgwdtest::openGraph;
using hgwdtest::readDesign;
using hgwdtest::ScratchDir;

namespace {

// Queues one pin for finalize to attach. The offset is measured from the node's lower left corner,
// in single precision; half extents left at 0 make the pin a point.
HGWDimsPin pin(unsigned node, unsigned edge, float x, float y, float hw = 0, float hh = 0) {
  HGWDimsPin p;
  p.nodeIdx = node;
  p.edgeIdx = edge;
  p.pin = PinPoint{x, y, hw, hh};
  return p;
}

const char* const kOrients[] = {"N", "E", "S", "W", "FN", "FE", "FS", "FW"};

}  // namespace

// ---------------------------------------------------------------- offsets

TEST(HGWDimsOffsets, EightOrientationsMatchTheTable) {
  // Heights come before widths in this argument list, so {2.0}, {4.0} is a node 4 wide and 2 high.
  // Swapping them would still compile.
  auto hg = openGraph(1, 0, {2.0}, {4.0});  // 4 wide, 2 high
  const double w = 4, h = 2, x = 1, y = 0.5;
  // For x = 1, y = 0.5 the table gives E (0.5, 3), S (3, 1.5) and FN (3, 0.5). Under a quarter
  // turn the node is 2 wide and 4 high, so the new x is taken from y and the new y from x.
  struct Case {
    const char* orient;
    Point expected;
  } cases[] = {
      {"N", {x, y}},      {"E", {y, w - x}}, {"S", {w - x, h - y}}, {"W", {h - y, x}},
      {"FN", {w - x, y}}, {"FE", {y, x}},    {"FS", {x, h - y}},    {"FW", {h - y, w - x}},
  };
  for (const Case& c : cases) {
    Point p(x, y);
    // The point is changed in place, so each case has to start from a fresh one.
    hg->calcRealOffset(0, p, Orient(c.orient));
    EXPECT_EQ(p, c.expected) << c.orient;
  }
  // Corner and edge points: S takes the lower left corner to the upper right one, (4, 2), and E
  // takes (1, 0) to (0, 4 - 1).
  Point s(0, 0), e(1, 0);
  hg->calcRealOffset(0, s, Orient("S"));
  hg->calcRealOffset(0, e, Orient("E"));
  EXPECT_EQ(s, Point(4, 2));
  EXPECT_EQ(e, Point(0, 3));
}

TEST(HGWDimsOffsets, TurningBackToNIsExact) {
  // The sizes include a square, fractions, a very long node and floats such as 0.1f that are not
  // round numbers in binary.
  const std::vector<double> widths = {4, 6, 12.5, 0.75, 3, 1000, 0.1f};
  const std::vector<double> heights = {2, 6, 7.25, 12, 0.5, 16, 0.3f};
  auto hg = openGraph(widths.size(), 0, heights, widths);
  std::mt19937 rng(7);
  for (unsigned i = 0; i < widths.size(); ++i)
    for (int trial = 0; trial < 500; ++trial) {
      // Drawn in single precision, as pin offsets are stored, and over the whole node from edge to
      // edge.
      std::uniform_real_distribution<float> ux(0.0f, float(widths[i])), uy(0.0f, float(heights[i]));
      const Point start(ux(rng), uy(rng));
      for (const char* o : kOrients) {
        const Orient orient(o);
        Point p = start;
        hg->calcRealOffset(i, p, orient);
        // Inside the turned node's box.
        const double bw = orient.isRotated90() ? heights[i] : widths[i];
        const double bh = orient.isRotated90() ? widths[i] : heights[i];
        EXPECT_GE(p.x, 0.0);
        EXPECT_LE(p.x, bw);
        EXPECT_GE(p.y, 0.0);
        EXPECT_LE(p.y, bh);
        // Undoes the turn in place. The comparison is exact: a tolerance would hide a drift that
        // adds up when a node is turned again and again.
        hg->calcNOrientOffset(i, p, orient);
        ASSERT_EQ(p, start) << "node " << i << " orientation " << o;
      }
    }
}

TEST(HGWDimsOffsets, PinBoxesSwapExtentsUnderQuarterTurns) {
  ScratchDir dir;
  // Two lines of a1 on one net: a pin spanning both points.
  auto hg = readDesign(dir, nodesFile(2, 0, "a1 4 4\nb 2 2\n"),
                       netsFile(1, 3, "NetDegree : 3 n\na1 : -1 -2\na1 : 1 2\nb\n"));
  ASSERT_EQ(hg->getEdgeByIdx(0).getDegree(), 2u);
  const PinPoint& p = hg->nodesOnEdgePinPoint(0, 0);
  EXPECT_EQ(p.x, 2.0f);
  EXPECT_EQ(p.y, 2.0f);
  EXPECT_EQ(p.halfWidth, 1.0f);
  EXPECT_EQ(p.halfHeight, 2.0f);
  EXPECT_EQ(hg->nodesOnEdgePinOffsetBBox(0, 0, Orient("N")), BBox(1, 0, 3, 4));
  // Under E the new x is the old y, 0 to 4, and the new y is 4 - x, 1 to 3. The box 2 wide and 4
  // high becomes 4 wide and 2 high.
  EXPECT_EQ(hg->nodesOnEdgePinOffsetBBox(0, 0, Orient("E")), BBox(0, 1, 4, 3));
  // The same pin reached from the other side, by net on node instead of node on net; the two
  // tables must agree.
  EXPECT_EQ(hg->edgesOnNodePinOffsetBBox(0, 0, Orient("FW")), BBox(0, 1, 4, 3));
  // A point pin gives a box of no extent at its turned point.
  for (const char* o : kOrients) {
    const BBox b = hg->nodesOnEdgePinOffsetBBox(1, 0, Orient(o));
    EXPECT_EQ(b.xMin, b.xMax);
    EXPECT_EQ(b.yMin, b.yMax);
    EXPECT_EQ(b.getBottomLeft(), hg->nodesOnEdgePinOffset(1, 0, Orient(o)));
  }
}

// ---------------------------------------------------------------- set-up

TEST(HGWDimsSetup, SizesConstructorGivesUnitNodesAndCentreEntries) {
  // Without pins there is one offset entry per node, its centre, which is (0.5, 0.5) for a unit
  // node.
  auto hg = openGraph(3);
  EXPECT_EQ(hg->_nodeWidths, std::vector<double>(3, 1.0));
  EXPECT_EQ(hg->_nodeHeights, std::vector<double>(3, 1.0));
  ASSERT_EQ(hg->_pinOffsets.size(), 3u);
  for (const PinPoint& p : hg->_pinOffsets) {
    EXPECT_EQ(p.x, 0.5f);
    EXPECT_EQ(p.y, 0.5f);
  }
  EXPECT_EQ(hg->_nodeSymmetries.size(), 3u);
  EXPECT_EQ(hg->_isMacro, std::vector<bool>(3, false));
  EXPECT_EQ(hg->_isSoft, std::vector<bool>(3, false));
  EXPECT_EQ(hg->_minAspectRatio, std::vector<double>(3, 1.0));
  // The graph holds a pointer to itself, so a copy has to set its own and not take over this one.
  EXPECT_EQ(hg->_self, hg.get());

  // With sizes, set-up leaves them; with entries, the centre form is not redone.
  hg->_nodeWidths[0] = 7;
  // Both set-up calls must leave existing data alone: the width stays 7, and the entry stays at
  // 0.5 instead of moving to the new centre, 3.5.
  hg->setupUnitDimensions();
  EXPECT_EQ(hg->_nodeWidths[0], 7.0);
  hg->setupCenterPinOffsets();
  EXPECT_EQ(hg->_pinOffsets[0].x, 0.5f);
}

TEST(HGWDimsSetup, SizeVectorsOfTheWrongLengthAreRejected) {
  // Two separate checks: vectors that agree with each other but not with the node count, and two
  // heights next to no widths at all. Leaving out just one of the vectors is an error.
  EXPECT_DEATH(HGraphWDimensions(3, 1, HGraphParameters(), {1, 2}, {1, 2}),
               rx("2 sizes for 3 nodes"));
  EXPECT_DEATH(HGraphWDimensions(2, 1, HGraphParameters(), {1, 2}, {}), rx("0 widths but 2"));
}

TEST(HGWDimsSetup, GraphConstructorPutsEveryPinAtItsNodeCentre) {
  HGraphFixed g(3, 1);
  for (unsigned i = 0; i < 3; ++i) g.getNodeNames().push_back("v" + std::to_string(i));
  HGFEdge& e0 = g.addEdge(1.0);
  g.addSrc(g.getNodeByIdx(0), e0);
  g.addSnk(g.getNodeByIdx(1), e0);
  HGFEdge& e1 = g.addEdge(2.0);
  g.addSrcSnk(g.getNodeByIdx(0), e1);
  g.addSrcSnk(g.getNodeByIdx(2), e1);
  // The source graph is finalized before it is handed over, and the new graph is finalized from
  // the start.
  g.finalize();

  HGraphWDimensions hg(g, {2, 4, 6}, {8, 10, 12});
  EXPECT_TRUE(hg.isFinalized());
  EXPECT_EQ(hg.getNumPins(), 4u);
  EXPECT_EQ(hg.getEdgeByIdx(1).getWeight(), 2.0);
  EXPECT_EQ(hg.getNodeByIdx(2).getName(), "v2");
  // Four pins but three entries: the pins of a node share the entry of its centre.
  ASSERT_EQ(hg._pinOffsets.size(), 3u);
  expectPinTablesPaired(hg);
  // The second pin of net 1 is on v2, which is 12 wide and 6 high, so its centre is (6, 3).
  const Point p = hg.nodesOnEdgePinOffset(1, 1, Orient());
  EXPECT_EQ(p, Point(6, 3));
  // Shared-centre form: moving one pin of node 0 moves all of them.
  hg.updateEONPinOffsets(0, 0, Point(1, 1));
  EXPECT_EQ(hg.nodesOnEdgePinOffset(0, 0, Orient()), Point(1, 1));
  EXPECT_EQ(hg.nodesOnEdgePinOffset(0, 1, Orient()), Point(1, 1));
  // Puts the entries back to the centres, for node 0 (8 / 2, 2 / 2) = (4, 1).
  hg.makeCenterPinOffsets();
  EXPECT_EQ(hg.nodesOnEdgePinOffset(0, 1, Orient()), Point(4, 1));
}

// ---------------------------------------------------------------- finalize

TEST(HGWDimsFinalize, SectionsInOrderAndEntriesFollowTheNodeCount) {
  auto hg = openGraph(3);
  hg->addEdge(1.0);
  // Listed sink, source-sink, source: attached as source, source-sink, sink.
  hg->_snkPinQueue.push_back(pin(0, 0, 0.1f, 0.2f));
  hg->_srcSnkPinQueue.push_back(pin(1, 0, 0.3f, 0.4f));
  hg->_srcPinQueue.push_back(pin(2, 0, 0.5f, 0.6f));
  hg->finalize();

  const HGFEdge& e = hg->getEdgeByIdx(0);
  ASSERT_EQ(e.getDegree(), 3u);
  EXPECT_EQ(e.nodes()[0]->getIndex(), 2u);
  EXPECT_EQ(e.nodes()[1]->getIndex(), 1u);
  EXPECT_EQ(e.nodes()[2]->getIndex(), 0u);
  EXPECT_EQ(e.getNumSrcs(), 1u);
  EXPECT_EQ(e.getNumSrcSnks(), 1u);
  // The three centre entries of the nodes come first and the three pins after them, so pin entries
  // start at index 3. Entry 3 is the source on node 2 and entry 5 the sink on node 0.
  ASSERT_EQ(hg->_pinOffsets.size(), 6u);
  EXPECT_EQ(hg->_noePinIdx, (std::vector<unsigned>{3, 4, 5}));
  EXPECT_EQ(hg->_pinOffsets[3].x, 0.5f);
  EXPECT_EQ(hg->_pinOffsets[5].y, 0.2f);
  // The queues are emptied once their pins are attached.
  EXPECT_TRUE(hg->_srcPinQueue.empty() && hg->_snkPinQueue.empty() && hg->_srcSnkPinQueue.empty());
  EXPECT_EQ(hg->getNetNameByIndex(0), "");
  EXPECT_EQ(hg->_nodeMapping[2], 2u);
  expectPinTablesPaired(*hg);
  EXPECT_TRUE(hg->isConsistent());
}

TEST(HGWDimsFinalize, BigNetsAreRemovedAndTheRestRenumbered) {
  HGraphParameters params;
  params.removeBigNets = true;
  // A net of exactly 3 pins is not above the threshold and stays; the one of 4 goes.
  params.netThreshold = 3;
  auto hg = openGraph(4, 0, {}, {}, params);
  const unsigned degrees[] = {2, 4, 3};
  for (unsigned e = 0; e < 3; ++e) {
    hg->addEdge(1.0 + e);
    hg->getNetNames().push_back("net" + std::to_string(e));
    for (unsigned k = 0; k < degrees[e]; ++k)
      hg->_srcSnkPinQueue.push_back(pin(k, e, float(e), float(k)));
  }
  const std::string out = captureStdout([&] { hg->finalize(); });
  EXPECT_NE(out.find("Removing nets...\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Thresholding 1 Net(s) away.\n"), std::string::npos) << out;
  ASSERT_EQ(hg->getNumEdges(), 2u);
  // The former net 2 is now net 1, and its name, weight (1 + 2 = 3) and pins must have moved along
  // with it.
  EXPECT_EQ(hg->getNetNameByIndex(1), "net2");
  EXPECT_EQ(hg->getEdgeByIdx(1).getWeight(), 3.0);
  EXPECT_EQ(hg->getEdgeByIdx(1).getDegree(), 3u);
  // The pin count is that of the pins held.
  EXPECT_EQ(hg->getNumPins(), 5u);
  // Third pin of the former net 2: x = 2 for the net and y = 2 for the position.
  EXPECT_EQ(hg->nodesOnEdgePinPoint(2, 1).x, 2.0f);
  EXPECT_EQ(hg->nodesOnEdgePinPoint(2, 1).y, 2.0f);
  expectPinTablesPaired(*hg);
}

TEST(HGWDimsFinalize, ThresholdWithoutRemovalKeepsTheNetWithoutPins) {
  HGraphParameters params;
  params.netThreshold = 3;
  auto hg = openGraph(4, 0, {}, {}, params);
  hg->addEdge(1.0);
  // Four pins against a threshold of 3. Removal was not asked for, so this net loses its pins but
  // keeps its index, and the following net remains net 1.
  for (unsigned k = 0; k < 4; ++k) hg->_srcSnkPinQueue.push_back(pin(k, 0, 0, 0));
  hg->addEdge(1.0);
  hg->_srcSnkPinQueue.push_back(pin(0, 1, 0, 0));
  hg->_srcSnkPinQueue.push_back(pin(1, 1, 0, 0));
  const std::string out = captureStdout([&] { hg->finalize(); });
  // The message belongs to the removal of nets; stripping them does not print it.
  EXPECT_EQ(out.find("Thresholding"), std::string::npos);
  ASSERT_EQ(hg->getNumEdges(), 2u);
  EXPECT_EQ(hg->getEdgeByIdx(0).getDegree(), 0u);
  EXPECT_EQ(hg->getNumPins(), 2u);
  EXPECT_EQ(hg->_noePinIdx.size(), 2u);
  expectPinTablesPaired(*hg);
}

// Nets above the threshold leave the placer's netlist, removed or stripped,
// but are kept aside with their pins as read: the whole netlist holds them in
// their places, over the same nodes.
TEST(HGWDimsFinalize, NetsAboveTheThresholdAreKeptAsideWithTheirPins) {
  for (const bool removal : {false, true}) {
    SCOPED_TRACE(removal ? "removed" : "stripped");
    HGraphParameters params;
    params.removeBigNets = removal;
    params.netThreshold = 3;
    // Heights first, then widths: node 3, used again further down, is 40 wide and 4 high.
    auto hg = openGraph(5, 0, {1, 2, 3, 4, 5}, {10, 20, 30, 40, 50}, params);
    for (double w : {1.0, 2.5, 1.0, 4.0}) hg->addEdge(w);
    // Net 0 (2 pins) and net 2 (3 pins) are kept; nets 1 and 3 go.
    for (unsigned v : {0, 1}) hg->_srcSnkPinQueue.push_back(pin(v, 0, 0, 0));
    for (unsigned v : {2, 3, 4}) hg->_srcSnkPinQueue.push_back(pin(v, 2, 0, 0));
    // The pins of net 1 are queued sink, source, sink, source-sink on nodes 0, 4, 3, 2. In section
    // order that is 4, 2, 0, 3, with the two sinks still in the order they were queued.
    hg->_snkPinQueue.push_back(pin(0, 1, 3, 0.5f));
    hg->_srcPinQueue.push_back(pin(4, 1, 1, 2));
    hg->_snkPinQueue.push_back(pin(3, 1, 4, 1, 0.5f, 0.25f));
    hg->_srcSnkPinQueue.push_back(pin(2, 1, 2, 3));
    for (unsigned v : {1, 2, 3, 4, 0}) hg->_srcSnkPinQueue.push_back(pin(v, 3, float(v), 1));
    captureStdout([&] { hg->finalize(); });
    ASSERT_EQ(hg->getNumEdges(), removal ? 2u : 4u);
    // 2 + 3 pins of the nets that are kept, whether the other two were removed or stripped.
    EXPECT_EQ(hg->getNumPins(), 5u);
    ASSERT_EQ(hg->getNumLeftOutNets(), 2u);

    // A new graph owned by the caller, in which the nets have their original indices again, also
    // when the placer's graph has been renumbered.
    const std::unique_ptr<HGraphWDimensions> whole = hg->wholeNetlist();
    ASSERT_NE(whole, nullptr);
    ASSERT_EQ(whole->getNumNodes(), 5u);
    ASSERT_EQ(whole->getNumEdges(), 4u);
    EXPECT_EQ(whole->getEdgeByIdx(0).getDegree(), 2u);
    EXPECT_EQ(whole->getEdgeByIdx(2).getDegree(), 3u);
    // Left-out net by net, in section order: node, offset.
    const struct {
      unsigned net;
      double weight;
      unsigned srcs, srcSnks;
      std::vector<std::pair<unsigned, PinPoint>> pins;
    } want[] = {
        {1, 2.5, 1, 1, {{4, {1, 2}}, {2, {2, 3}}, {0, {3, 0.5f}}, {3, {4, 1, 0.5f, 0.25f}}}},
        {3, 4.0, 0, 5, {{1, {1, 1}}, {2, {2, 1}}, {3, {3, 1}}, {4, {4, 1}}, {0, {0, 1}}}}};
    for (const auto& w : want) {
      const HGFEdge& net = whole->getEdgeByIdx(w.net);
      EXPECT_EQ(net.getWeight(), w.weight);
      EXPECT_EQ(net.getNumSrcs(), w.srcs);
      EXPECT_EQ(net.getNumSrcSnks(), w.srcSnks);
      ASSERT_EQ(net.getDegree(), w.pins.size());
      for (unsigned k = 0; k < net.getDegree(); ++k) {
        const auto& [node, offset] = w.pins[k];
        EXPECT_EQ(net.nodes()[k]->getIndex(), node) << w.net << " " << k;
        const PinPoint& got = whole->nodesOnEdgePinPoint(k, w.net);
        EXPECT_EQ(got.x, offset.x);
        EXPECT_EQ(got.y, offset.y);
        // Half extents must survive as well; node 3 on net 1 is the pin that has them.
        EXPECT_EQ(got.halfWidth, offset.halfWidth);
        EXPECT_EQ(got.halfHeight, offset.halfHeight);
        EXPECT_EQ(whole->getNodeWidth(node), hg->getNodeWidth(node));
        EXPECT_EQ(whole->getNodeHeight(node), hg->getNodeHeight(node));
      }
    }
    expectPinTablesPaired(*whole);

    // A copy keeps them; a soft block's pins sit at its centre, as its
    // placed pins do once it is reshaped.
    HGraphWDimensions copy(*hg);
    // The changes are made before wholeNetlist is called, because it builds its graph from the
    // marks and sizes of that moment.
    copy._isSoft[3] = true;
    copy._nodeWidths[3] = 8;
    const std::unique_ptr<HGraphWDimensions> soft = copy.wholeNetlist();
    ASSERT_NE(soft, nullptr);
    const PinPoint& p = soft->nodesOnEdgePinPoint(3, 1);
    EXPECT_EQ(soft->getEdgeByIdx(1).nodes()[3]->getIndex(), 3u);
    // The centre of the block, now 8 wide and 4 high, is (4, 2). The pin was read at (4, 1), so it
    // is y that shows the move. The half extents are kept.
    EXPECT_EQ(p.x, 4.0f);
    EXPECT_EQ(p.y, 2.0f);
    EXPECT_EQ(p.halfWidth, 0.5f);
  }
}

TEST(HGWDimsFinalize, NoNetIsKeptAsideWithoutAThreshold) {
  auto hg = openGraph(3);
  hg->addEdge(1.0);
  for (unsigned v : {0, 1, 2}) hg->_srcSnkPinQueue.push_back(pin(v, 0, 0, 0));
  hg->finalize();
  EXPECT_EQ(hg->getNumLeftOutNets(), 0u);
  // With nothing left out there is no second graph and the pointer is null, so a caller has to
  // test it and use the graph itself in that case.
  EXPECT_EQ(hg->wholeNetlist(), nullptr);
}

// Nets read without pin offsets are kept aside with their pins at the
// nodes' centres.
TEST(HGWDimsFinalize, PlainPinsOfNetsLeftOutSitAtTheCentres) {
  HGraphParameters params;
  // A threshold of 1 already puts a net of two pins aside.
  params.netThreshold = 1;
  auto hg = openGraph(3, 0, {2, 2, 2}, {4, 6, 8}, params);
  HGFEdge& e = hg->addEdge(1.0);
  // These pins go through the calls of the plain hypergraph and not through the pin queues, so
  // they bring no offset with them.
  hg->addSrc(hg->getNodeByIdx(2), e);
  hg->addSnk(hg->getNodeByIdx(1), e);
  hg->finalize();
  EXPECT_EQ(hg->getEdgeByIdx(0).getDegree(), 0u);
  const std::unique_ptr<HGraphWDimensions> whole = hg->wholeNetlist();
  ASSERT_NE(whole, nullptr);
  const HGFEdge& net = whole->getEdgeByIdx(0);
  ASSERT_EQ(net.getDegree(), 2u);
  EXPECT_EQ(net.nodes()[0]->getIndex(), 2u);
  EXPECT_EQ(net.nodes()[1]->getIndex(), 1u);
  // Half of width and height: node 2 is 8 x 2, which gives (4, 1), and node 1 is 6 x 2, which
  // gives (3, 1). The source comes first, as in a net that is kept.
  EXPECT_EQ(whole->nodesOnEdgePinOffset(0, 0, Orient()), Point(4, 1));
  EXPECT_EQ(whole->nodesOnEdgePinOffset(1, 0, Orient()), Point(3, 1));
  EXPECT_EQ(net.getNumSrcs(), 1u);
}

TEST(HGWDimsFinalize, PlainPinsGetCentrePinsThatMatchThem) {
  auto hg = openGraph(3, 0, {2, 2, 2}, {4, 6, 8});
  HGFEdge& e = hg->addEdge(1.0);
  // The same net as in the test before, without a threshold: the pins stay in the graph, and
  // finalize has to give them offset entries that match node and net.
  hg->addSrc(hg->getNodeByIdx(2), e);
  hg->addSnk(hg->getNodeByIdx(1), e);
  hg->finalize();
  expectPinTablesPaired(*hg);
  EXPECT_EQ(hg->nodesOnEdgePinOffset(0, 0, Orient()), Point(4, 1));
  EXPECT_EQ(hg->nodesOnEdgePinOffset(1, 0, Orient()), Point(3, 1));
}

TEST(HGWDimsFinalize, MisuseIsFatal) {
  auto twice = openGraph(2);
  twice->finalize();
  EXPECT_DEATH(twice->finalize(), rx("cannot run finalize twice"));

  // The graph is built inside the death statement, so it exists in the child process alone. Pins
  // may come from the plain calls or from the queues, but a graph that has both is rejected at
  // finalize.
  EXPECT_DEATH(
      {
        auto both = openGraph(2);
        HGFEdge& e = both->addEdge(1.0);
        both->addSrc(both->getNodeByIdx(0), e);
        both->_srcPinQueue.push_back(pin(1, 0, 0, 0));
        both->finalize();
      },
      rx("Error: both HGraph and HGWDims node-net pairs are populated"));
  EXPECT_DEATH(
      {
        auto outOfRange = openGraph(2);
        outOfRange->addEdge(1.0);
        outOfRange->_srcPinQueue.push_back(pin(5, 0, 0, 0));
        outOfRange->finalize();
      },
      rx("out of range"));

  auto open = openGraph(2);
  // Consistency is defined for a finalized graph; asking an open one is fatal and does not simply
  // return false.
  EXPECT_DEATH(open->isConsistent(), rx("HGraphWDims was not finalized"));
}

// ---------------------------------------------------------------- copies

TEST(HGWDimsCopy, CopyOwnsEverythingAndKeepsPinOrder) {
  // Copies are made by construction alone; assignment over an existing graph does not compile.
  static_assert(!std::is_copy_assignable_v<HGraphWDimensions>);
  // Node 0 lists net 1 before net 0: a copy rebuilt net by net would not.
  auto hg = openGraph(3, 0, {1, 2, 3}, {4, 5, 6});
  hg->addEdge(1.0);
  hg->addEdge(2.0);
  // The pin on net 1 is queued before the one on net 0, and that order decides the list of nets on
  // node 0.
  hg->_srcPinQueue.push_back(pin(0, 1, 0.25f, 0.5f));
  hg->_srcPinQueue.push_back(pin(0, 0, 0.75f, 1.0f));
  hg->_snkPinQueue.push_back(pin(1, 0, 1.25f, 1.5f));
  hg->_snkPinQueue.push_back(pin(2, 1, 1.75f, 2.0f));
  hg->finalize();
  hg->_isMacro[2] = true;
  hg->_nodeSymmetries[1] = Symmetry("Y");
  // The mapping is held by a shared pointer, so a copy of the pointer would leave both graphs with
  // one table. The checks ask for equal entries at a different address, and a change to the source
  // must not show in the copy.
  hg->_edgeMapping = std::make_shared<Mapping>(2, 10, std::vector<unsigned>{3, 4});
  ASSERT_EQ(hg->getNodeByIdx(0).edges()[0]->getIndex(), 1u);

  auto copy = std::make_unique<HGraphWDimensions>(*hg);
  EXPECT_EQ(copy->_self, copy.get());
  ASSERT_NE(copy->_edgeMapping, nullptr);
  EXPECT_NE(copy->_edgeMapping.get(), hg->_edgeMapping.get());
  EXPECT_EQ(copy->_edgeMapping->entries(), hg->_edgeMapping->entries());
  (*hg->_edgeMapping)[0] = 9;
  EXPECT_EQ((*copy->_edgeMapping)[0], 3u);

  // Offsets are saved by value, since the source is destroyed before they are compared.
  std::vector<std::vector<PinPoint>> before(3);
  for (unsigned n = 0; n < 3; ++n)
    for (unsigned k = 0; k < hg->getNodeByIdx(n).getDegree(); ++k)
      before[n].push_back(hg->edgesOnNodePinPoint(k, n));
  hg.reset();  // the copy must not lean on its source

  EXPECT_EQ(copy->getNodeByIdx(0).edges()[0]->getIndex(), 1u);
  for (unsigned n = 0; n < 3; ++n)
    for (unsigned k = 0; k < before[n].size(); ++k) {
      EXPECT_EQ(copy->edgesOnNodePinPoint(k, n).x, before[n][k].x);
      EXPECT_EQ(copy->edgesOnNodePinPoint(k, n).y, before[n][k].y);
    }
  expectPinTablesPaired(*copy);
  EXPECT_TRUE(copy->_isMacro[2]);
  EXPECT_EQ(copy->_nodeSymmetries[1], Symmetry("Y"));
  EXPECT_EQ(copy->_nodeWidths[2], 6.0);
  EXPECT_TRUE(copy->isConsistent());
  // A copy of the copy, destroyed in either order.
  {
    // This copy is destroyed at the end of the block, before the graph it was made from, which
    // must still be intact afterwards.
    HGraphWDimensions second(*copy);
    expectPinTablesPaired(second);
  }
  expectPinTablesPaired(*copy);
}

TEST(HGWDimsCopy, OpenGraphCannotBeCopied) {
  auto hg = openGraph(2);
  // Pins still waiting in the queues are not attached to anything yet, so copying before finalize
  // is refused.
  EXPECT_DEATH(HGraphWDimensions copy(*hg), rx("must be finalized before it is copied"));
}

// ---------------------------------------------------------------- sizes

TEST(HGWDimsSizes, MacroMarksOnlyForLargeMovableNodes) {
  // Node 0 is a terminal and stays unmarked despite its width of 100. Node 1 equals the limit of
  // 10 and does not exceed it. Node 2 is above it in width and node 3 in height, and one of the
  // two is enough.
  auto hg = openGraph(4, 1, {1, 1, 1, 12}, {100, 10, 10.5, 3});
  hg->finalize();
  hg->markNodesAsMacro(10, 10);
  EXPECT_EQ(hg->_isMacro, (std::vector<bool>{false, false, true, true}));
  hg->markNodesAsMacro(1000, 1000);  // marks are never cleared
  EXPECT_TRUE(hg->_isMacro[2]);
}

TEST(HGWDimsSizes, AreasAndAverages) {
  auto terms = openGraph(2, 2, {3, 3}, {5, 5});
  // Terminals do not count. With no movable node the area is 0 but the averages are not a number,
  // so a caller must check for that before using them.
  EXPECT_EQ(terms->getNodesArea(), 0.0);
  EXPECT_TRUE(std::isnan(terms->getAvgNodeWidth()));
  auto hg = openGraph(3, 1, {100, 2, 4}, {100, 3, 5});
  // 2 x 3 + 4 x 5 = 26; the 100 x 100 terminal is left out here and in both averages.
  EXPECT_EQ(hg->getNodesArea(), 26.0);
  EXPECT_EQ(hg->getAvgNodeWidth(), 4.0);
  EXPECT_EQ(hg->getAvgNodeHeight(), 3.0);
}

TEST(HGWDimsSizes, ShapesFromAreas) {
  auto hg = openGraph(4, 1);
  const double areas[] = {50, 96, 40000, 0};
  // The node weights serve as areas.
  for (unsigned i = 0; i < 4; ++i) hg->setWeight(i, areas[i]);
  hg->setNodeDimsMacros(12);
  // 96 / 12 = 8, so this cell fits in one row. The area of 40000 has a square root of 200, or 16.7
  // rows, and becomes 17 rows = 204 high; 40000 / 204 = 196.08 gives the width 196. Rounding
  // leaves 204 x 196 = 39984, slightly less than the area asked for.
  EXPECT_EQ(hg->_nodeHeights[1], 12.0);
  EXPECT_EQ(hg->_nodeWidths[1], 8.0);
  EXPECT_EQ(hg->_nodeHeights[2], 204.0);
  EXPECT_EQ(hg->_nodeWidths[2], 196.0);
  EXPECT_EQ(hg->_nodeWidths[3], 1.0);  // no area: untouched
  EXPECT_FALSE(hg->_isMacro[1]);
  EXPECT_TRUE(hg->_isMacro[2]);
  EXPECT_FALSE(hg->_isMacro[0]);  // a terminal is never marked

  // Here each shaped node gets a single row, macros included: 40000 / 10 = 4000 wide.
  hg->setNodeDims(10);
  EXPECT_EQ(hg->_nodeHeights[2], 10.0);
  EXPECT_EQ(hg->_nodeWidths[2], 4000.0);
  EXPECT_DEATH(hg->setNodeDimsMacros(0.5), rx("row height of at least 1"));
}
