// Shredding: strips of tall cells, grids of macros, their tie nets, and
// merging strips back.
#include <gtest/gtest.h>

#include <sstream>

#include "HGraph/hgWDims.h"
#include "hgWDims_testutil.h"

using hgtest::readText;
using hgtest::rx;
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

// Adds the comparison result as 0 or 1. Searching with rfind from position 0 can match only at the
// start of the line, so a prefix that occurs further along isn't counted.
std::size_t count(const std::vector<std::string>& ls, const std::string& prefix) {
  std::size_t n = 0;
  for (const auto& l : ls) n += l.rfind(prefix, 0) == 0;
  return n;
}

// Takes any index not below the edge count as "no such net" and answers with nullptr, so a test
// can assert that a net is gone as well as look one up. The pointer refers into the graph and must
// not outlive it.
const HGFEdge* netNamed(const HGraphWDimensions& hg, const std::string& name) {
  const unsigned j = hg.findNetIndex(name);
  return j < hg.getNumEdges() ? &hg.getEdgeByIdx(j) : nullptr;
}

// Offset of `node`'s pin on the named net, from the node's centre.
Point pinFromCentre(const HGraphWDimensions& hg, const std::string& net, const std::string& node) {
  // The stored pin point is measured from the node's corner, so half the width and height are
  // taken off. For a cell 25 high, a stored y of 10 gives 10 - 12.5 = -2.5. The first pin of the
  // node on the net wins. Neither index is checked here, so both names must exist. A node that
  // isn't on the net records a non-fatal failure and yields a default Point.
  const unsigned j = hg.findNetIndex(net), v = hg.findNodeIndex(node);
  const HGFEdge& e = hg.getEdgeByIdx(j);
  for (unsigned k = 0; k < e.getDegree(); ++k)
    if (e.nodes()[k]->getIndex() == v) {
      const PinPoint& p = hg.nodesOnEdgePinPoint(k, j);
      return Point(p.x - hg._nodeWidths[v] / 2, p.y - hg._nodeHeights[v] / 2);
    }
  ADD_FAILURE() << node << " not on " << net;
  return Point();
}

// A terminal and a cell 25 high (2.5 units of 10), a cell exactly one unit
// high and a small one.
const char* const kTallNodes = "pt 1 25 terminal\na 4 25\nb 3 10\nc 2 5\n";
// Offsets are from the centre, so for the 25-high cell a, y = -2.5 is 10 above its bottom, exactly
// on the first cut. On n1, y = 12.5 is 25, the top edge. Net n2 lists a twice, at 5 and 20, whose
// mean is 12.5. That makes 8 pins in the file but 7 once the double is merged.
const char* const kTallNets =
    "NetDegree : 3 n0\na : 0 -2.5\nb\npt : 0 10\n"
    "NetDegree : 2 n1\na : 1 12.5\nc\n"
    "NetDegree : 3 n2\nc\na : 0 5\na : 0 20\n";

}  // namespace

// ---------------------------------------------------------------- strips

TEST(HGWDimsShred, TallCellBecomesThreeStrips) {
  // With a unit of 10, cell a is cut into heights 10, 10 and 5. The nodes become 4 - 1 + 3 = 6.
  // Two tie nets of two pins each raise the nets from 3 to 5 and the pins from 7 to 11.
  ScratchDir dir;
  auto hg = readDesign(dir, nodesFile(4, 1, kTallNodes), netsFile(3, 8, kTallNets));
  const std::string base = dir / "sh";
  hg->saveAsNodesNetsWtsShred(base.c_str(), 10);

  const auto nodes = body(readText(base + ".nodes"));
  // Two count lines plus six nodes. The size is asserted fatally because the following checks
  // index into the vector.
  ASSERT_EQ(nodes.size(), 8u);
  EXPECT_EQ(nodes[0], "NumNodes :     " + pad("6"));
  EXPECT_EQ(nodes[1], "NumTerminals : " + pad("1"));
  EXPECT_EQ(nodes[2], pad("pt") + "  " + pad("1") + " " + pad("25") + " terminal ");
  EXPECT_EQ(nodes[3], pad("a@0") + "  " + pad("4") + " " + pad("10") + " ");
  EXPECT_EQ(nodes[4], pad("a@1") + "  " + pad("4") + " " + pad("10") + " ");
  EXPECT_EQ(nodes[5], pad("a@2") + "  " + pad("4") + " " + pad("5") + " ");
  EXPECT_EQ(nodes[6], pad("b") + "  " + pad("3") + " " + pad("10") + " ");

  const auto nets = body(readText(base + ".nets"));
  EXPECT_EQ(nets[0], "NumNets : 5");
  EXPECT_EQ(nets[1], "NumPins : 11");
  // n0: y exactly one unit -> strip 0, at its top edge; the terminal is not cut.
  EXPECT_EQ(nets[2], "NetDegree : 3 " + pad("n0"));
  // The pin is 10 above the bottom of a. Strip 0 spans 0 to 10 with its centre at 5, which leaves
  // an offset of 5. A cut position therefore belongs to the strip below it.
  EXPECT_EQ(nets[3], pad("a@0") + " B  : 0 5");
  EXPECT_EQ(nets[4], pad("b") + " B ");
  EXPECT_EQ(nets[5], pad("pt") + " B  : 0 10");
  // n1: y at the top -> top strip, 2.5 above its centre.
  EXPECT_EQ(nets[7], pad("a@2") + " B  : 1 2.5");
  // n2: the two pins of a were merged into one centred in the top strip.
  EXPECT_EQ(nets[9], "NetDegree : 2 " + pad("n2"));
  // The top strip spans 20 to 25, so its centre is at 22.5. The merged pin at 25 lies 2.5 above
  // that, on the strip's upper edge.
  EXPECT_EQ(nets[11], pad("a@2") + " B  : 0 2.5");
  EXPECT_EQ(nets[12], "NetDegree : 2 " + pad("temp@0"));
  EXPECT_EQ(nets[13], pad("a@0") + " B ");
  EXPECT_EQ(nets[14], pad("a@1") + " B ");
  EXPECT_EQ(nets[15], "NetDegree : 2 " + pad("temp@1"));
  EXPECT_EQ(nets[17], pad("a@2") + " B ");
  EXPECT_EQ(nets.size(), 18u);

  const auto wts = lines(readText(base + ".wts"));
  // Every net here has weight 1, and the last tie net carries the same.
  EXPECT_EQ(wts.back(), pad("temp@1") + " " + pad("1"));
  EXPECT_EQ(readText(base + ".aux"), "HGraphWPins : sh.nets sh.nodes sh.wts\n");

  // The shredded netlist reads back, and merging its strips gives the
  // original cell with its pins where they were.
  auto shredded = readAux(base + ".aux");
  EXPECT_EQ(shredded->getNumNodes(), 6u);
  EXPECT_EQ(shredded->getNumEdges(), 5u);
  EXPECT_EQ(shredded->getNumPins(), 11u);
  expectPinTablesPaired(*shredded);
  const std::string back = dir / "un";
  shredded->saveAsNodesNetsWtsUnShred(back.c_str(), 10);
  auto merged = readAux(back + ".aux");
  // Fatal, since the lookups below need the merged nodes and nets to be there.
  ASSERT_EQ(merged->getNumNodes(), 4u);
  ASSERT_EQ(merged->getNumEdges(), 3u);
  EXPECT_EQ(merged->getNumPins(), hg->getNumPins());
  const unsigned a = merged->findNodeIndex("a");
  EXPECT_EQ(merged->_nodeWidths[a], 4.0);
  EXPECT_EQ(merged->_nodeHeights[a], 25.0);
  for (const char* net : {"n0", "n1", "n2"})
    for (const char* node : {"a", "b", "c", "pt"})
      if (hg->getNodeByIdx(hg->findNodeIndex(node)).isEdgeSrcSnk(netNamed(*hg, net))) {
        EXPECT_EQ(pinFromCentre(*merged, net, node), pinFromCentre(*hg, net, node))
            << net << " " << node;
      }
  EXPECT_EQ(netNamed(*merged, "temp@0"), nullptr);
}

TEST(HGWDimsShred, NothingToCutAndNegativeTieWeights) {
  ScratchDir dir;
  // A height equal to the unit gives a single strip, so a keeps its name and no tie net is
  // written. The cut starts only above 10.
  auto hg = readDesign(dir, nodesFile(2, 0, "a 1 10\nb 1 1\n"),
                       netsFile(1, 2, "NetDegree : 2 n\na\nb\n"));
  const std::string base = dir / "flat";
  hg->saveAsNodesNetsWtsShred(base.c_str(), 10);
  const auto nets = body(readText(base + ".nets"));
  EXPECT_EQ(nets[0], "NumNets : 1");
  EXPECT_EQ(nets[1], "NumPins : 2");
  EXPECT_EQ(count(nets, "NetDegree"), 1u);

  // A height of 15 gives two strips and hence a single tie net, temp@0. The same base name is used
  // again, so the files of the flat case are overwritten.
  auto tall = readDesign(dir, nodesFile(2, 0, "a 1 15\nb 1 1\n"),
                         netsFile(1, 2, "NetDegree : 2 n\na\nb\n"));
  // With -2 as the sole net weight, the tie net must come out as -2 and not be raised to zero or
  // to a positive default.
  tall->getEdgeByIdx(0).setWeight(-2);
  tall->saveAsNodesNetsWtsShred(base.c_str(), 10);
  EXPECT_EQ(lines(readText(base + ".wts")).back(), pad("temp@0") + " " + pad("-2"));
}

// ---------------------------------------------------------------- grids

TEST(HGWDimsShred, MacroGridInEveryTopology) {
  struct Case {
    unsigned topology;
    // The macro yields 2 rows of 3 pieces. A grid ties neighbours: 2 * 2 across plus 3 * 1 upwards
    // makes 7 nets of two pins. The star has 6 two-pin nets, the first with both pins on m@0#0.
    // The single-net form has 3 nets over all 6 pieces, so 18 pins.
    std::size_t tieNets, tiePins;
    const char* firstTie;  // the two pins of temp@0
  } cases[] = {
      {HGraphParameters::Grid, 7, 14, "m@0#0 m@0#1"},
      {HGraphParameters::Star, 6, 12, "m@0#0 m@0#0"},
      {HGraphParameters::SingleNet, 3, 18, "m@0#0 m@0#1"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    HGraphParameters params;
    params.shredTopology = c.topology;
    auto hg = readDesign(dir, nodesFile(3, 1, "t 1 1 terminal\nm 25 12\nc 2 2\n"),
                         netsFile(2, 4,
                                  "NetDegree : 2 n0\nm : -20 -10\nc\n"
                                  "NetDegree : 2 n1\nm : 20 10\nt\n"),
                         params);
    // The width of 25 exceeds 20 while the height of 12 does not, and m is still cut below, so one
    // large dimension is enough. Marking has to come before the shredding.
    hg->markNodesAsMacro(20, 20);
    const std::string base = dir / "hw";
    hg->saveAsNodesNetsWtsShredHW(base.c_str(), 10, 10, 3);

    const auto nodes = body(readText(base + ".nodes"));
    EXPECT_EQ(nodes[0], "NumNodes :     " + pad("8"));
    // Names read m@row#column, counted from the lower left. The last column is 25 - 20 = 5 wide
    // and the upper row 12 - 10 = 2 high. Entry 2 of the file is the terminal t, so the pieces
    // start at 3.
    const std::vector<std::string> pieces = {
        pad("m@0#0") + "  " + pad("10") + " " + pad("10") + " ",
        pad("m@0#1") + "  " + pad("10") + " " + pad("10") + " ",
        pad("m@0#2") + "  " + pad("5") + " " + pad("10") + " ",
        pad("m@1#0") + "  " + pad("10") + " " + pad("2") + " ",
        pad("m@1#1") + "  " + pad("10") + " " + pad("2") + " ",
        pad("m@1#2") + "  " + pad("5") + " " + pad("2") + " ",
    };
    EXPECT_EQ(std::vector<std::string>(nodes.begin() + 3, nodes.begin() + 9), pieces);

    const auto wts = body(readText(base + ".wts"));
    // Each piece weighs its own area: 10 * 10, 5 * 10, 10 * 2 and 5 * 2.
    const char* areas[] = {"100", "100", "50", "20", "20", "10"};
    for (int k = 0; k < 6; ++k)
      EXPECT_EQ(wts[1 + k], pieces[k].substr(0, 10) + "  " + pad(areas[k]) + " ");
    // Skips the padded name, which differs between topologies, and compares the tie weight alone:
    // 100 for nets of weight 1.
    EXPECT_EQ(wts.back().substr(10), " " + pad("100"));

    const auto nets = body(readText(base + ".nets"));
    EXPECT_EQ(nets[0], "NumNets : " + std::to_string(2 + c.tieNets));
    EXPECT_EQ(nets[1], "NumPins : " + std::to_string(4 + c.tiePins));
    // From the corner, the pin is at (12.5 - 20, 6 - 10) = (-7.5, -4). It is moved to (0, 0),
    // which is (-5, -5) from the centre of the first piece.
    EXPECT_EQ(nets[3], pad("m@0#0") + " B  : -5 -5");  // moved in from below-left
    // Here the pin is at (32.5, 16) and isn't moved. The last piece has its centre at (22.5, 11),
    // which leaves (10, 5).
    EXPECT_EQ(nets[6], pad("m@1#2") + " B  : 10 5");   // beyond the top-right corner
    EXPECT_EQ(count(nets, "NetDegree"), 2 + c.tieNets);
    std::istringstream firstTie(c.firstTie);
    std::string p0, p1;
    firstTie >> p0 >> p1;
    EXPECT_EQ(nets[9], pad(p0) + " B ");
    EXPECT_EQ(nets[10], pad(p1) + " B ");
    if (c.topology == HGraphParameters::SingleNet) {
      // One net spans all six pieces, and its degree is padded to two characters.
      EXPECT_EQ(nets[8], "NetDegree :  6 " + pad("temp@0"));
    }

    auto back = readAux(base + ".aux");
    EXPECT_EQ(back->getNumNodes(), 8u);
    EXPECT_EQ(back->getNumEdges(), 2 + c.tieNets);
    expectPinTablesPaired(*back);
  }
}

TEST(HGWDimsShred, TieWeightsAndTinyRemainders) {
  ScratchDir dir;
  // Cutting 20.000001 by 10 leaves a sliver of about 0.000001 after two full pieces. It becomes a
  // third piece with its width raised to 0.1.
  auto hg = readDesign(dir, nodesFile(2, 0, "m 20.000001 5\nc 1 1\n"),
                       netsFile(1, 2, "NetDegree : 2 n0\nm\nc\n"));
  hg->markNodesAsMacro(10, 10);
  hg->getEdgeByIdx(0).setWeight(3);
  const std::string base = dir / "tw";
  hg->saveAsNodesNetsWtsShredHW(base.c_str(), 10, 10, 0);
  const auto nodes = body(readText(base + ".nodes"));
  EXPECT_EQ(nodes[4], pad("m@0#2") + "  " + pad("0.1") + " " + pad("5") + " ");
  const auto wts = body(readText(base + ".wts"));
  // The weight follows the raised width: 0.1 * 5 = 0.5.
  EXPECT_EQ(wts[2], pad("m@0#2") + "  " + pad("0.5") + " ");
  // Three pieces in a row need two ties, and the net weight of 3 is scaled by 100.
  EXPECT_EQ(wts.back(), pad("temp@1") + " " + pad("300"));
}

TEST(HGWDimsShred, UnknownTopologyIsFatal) {
  ScratchDir dir;
  HGraphParameters params;
  params.shredTopology = 5;
  // A macro of 20 by 20 cut at 10 has several pieces, so tie nets are needed and the topology
  // value matters.
  auto hg = readDesign(dir, nodesFile(2, 0, "m 20 20\nc 1 1\n"),
                       netsFile(1, 2, "NetDegree : 2 n0\nm\nc\n"), params);
  hg->markNodesAsMacro(10, 10);
  const std::string base = dir / "bad";
  // The death assertion runs its statement in a child process, so hg is still usable for the next
  // one.
  EXPECT_DEATH(hg->saveAsNodesNetsWtsShredHW(base.c_str(), 10, 10, 0),
               rx("Unknown Shred Net Topology."));
  // The topology is still invalid here, yet the message concerns the unit, so the unit is checked
  // first.
  EXPECT_DEATH(hg->saveAsNodesNetsWtsShredHW(base.c_str(), 0, 10, 0), rx("positive width unit"));
}

// ---------------------------------------------------------------- unshred

TEST(HGWDimsShred, UnshredLeavesPlainNetlistsAlone) {
  ScratchDir dir;
  // No node name contains '@', so nothing is merged. The orientation X, the offset and the weight
  // must pass through unchanged.
  auto hg = readDesign(dir, nodesFile(3, 0, "a 1 2 : X\nb 3 4\nc 5 6\n"),
                       netsFile(2, 4, "NetDegree : 2 n0\na : 0.5 1\nb\nNetDegree : 2 n@1\nb\nc\n"));
  hg->getEdgeByIdx(0).setWeight(2.5);
  const std::string base = dir / "plain";
  hg->saveAsNodesNetsWtsUnShred(base.c_str(), 10);
  const auto nodes = body(readText(base + ".nodes"));
  EXPECT_EQ(nodes[0], "NumNodes :     " + pad("3"));
  EXPECT_EQ(nodes[2], pad("a") + "  " + pad("1") + " " + pad("2") + "  :  X ");
  const auto nets = body(readText(base + ".nets"));
  // The net named with '@' is left out like a tie net.
  EXPECT_EQ(nets[1], "NumPins : 2");
  EXPECT_EQ(count(nets, "NetDegree"), 1u);
  EXPECT_EQ(nets[3], pad("a") + " B  : 0.5 1");
  auto back = readAux(base + ".aux");
  EXPECT_EQ(back->getNumEdges(), 1u);
  EXPECT_EQ(back->getEdgeByIdx(0).getWeight(), 2.5);
}
