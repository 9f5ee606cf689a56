/*
 * Builds hierarchies from the slash-separated names of small random or hand-made netlists, splits
 * nodes that have too many children, and checks the result against the graph. Most tests take the
 * same path: names and graph go into a FillableHierarchy, checkFilled recounts leaves, areas and
 * leaving nets from the graph alone, and the level tests then cut the hierarchy into a
 * ClusteredHGraph and run checkTree on it. The hierarchy and the tree are built from objects the
 * test holds, so names, graph and parameters are declared before them and outlive them.
 */
#include "ClusteredHGraph/fillHier.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "ClusteredHGraph/clustHGraph.h"
#include "ClusteredHGraph/test/clTestGraphs.h"
#include "ClusteredHGraph/test/treeChecks.h"

namespace {

// A limit of 0 turns filling off; any other value is the largest number of children a node may
// keep before it is split.
FillableHierarchyParameters fillParams(unsigned maxChildren) {
  FillableHierarchyParameters p;
  p.maxChildren = maxChildren;
  p.verb = Verbosity("silent");
  return p;
}

// The pointers refer to the strings in v, so v must stay alive and unchanged while they are used.
std::vector<const char*> cstrs(const std::vector<std::string>& v) {
  std::vector<const char*> out;
  for (const std::string& s : v) out.push_back(s.c_str());
  return out;
}

// A design-like netlist: names top/m<a>/s<b>/u<c>, nets mostly inside a
// block, some across.
struct Design {
  std::vector<std::string> names;
  std::unique_ptr<NamedTestGraph> graph;
};

// Cells are numbered a * subs * cells + b * cells + c, so each sub and each block is a contiguous
// index range. The generator's raw output is used with %, which makes the netlist the same for a
// given seed on every standard library.
Design makeDesign(unsigned blocks, unsigned subs, unsigned cells, unsigned seed,
                  bool fractional = false) {
  Design d;
  for (unsigned a = 0; a < blocks; ++a)
    for (unsigned b = 0; b < subs; ++b)
      for (unsigned c = 0; c < cells; ++c)
        d.names.push_back("top/m" + std::to_string(a) + "/s" + std::to_string(b) + "/u" +
                          std::to_string(c));
  const unsigned n = static_cast<unsigned>(d.names.size());
  std::mt19937 rng(seed);
  std::vector<std::vector<unsigned>> nets;
  for (unsigned j = 0; j < 2 * n; ++j) {
    const unsigned v = rng() % n;
    // One net in eight ranges over the whole design; the others stay, with even odds, inside one
    // sub or one block.
    const unsigned span = rng() % 8 == 0 ? n : (rng() % 2 ? cells : cells * subs);
    // Rounds v down to the start of its range. With 12 cells per sub, v = 50 and span 12 give base
    // 48, so the partners come from 48 to 59, all in the same sub as v.
    const unsigned base = v - v % span;
    std::vector<unsigned> pins{v};
    const unsigned deg = 2 + rng() % 3;
    while (pins.size() < deg) {
      const unsigned u = std::min<unsigned>(n - 1, base + rng() % span);
      // Pins of a net are distinct. The loop ends only if the range holds at least deg nodes, so
      // cells must not be below 4, the largest degree.
      if (std::find(pins.begin(), pins.end(), u) == pins.end()) pins.push_back(u);
    }
    nets.push_back(pins);
  }
  std::vector<double> w(n);
  // Fractional areas run from 0.1 to 0.7 and mostly have no exact binary form, so sums depend on
  // the order of adding; the others are 1, 2 or 3 and add exactly.
  for (unsigned i = 0; i < n; ++i) w[i] = fractional ? 0.1 * (1 + rng() % 7) : 1.0 + rng() % 3;
  d.graph = std::make_unique<NamedTestGraph>(d.names, nets, w);
  return d;
}

// The nodes reachable from the root.
std::vector<unsigned> liveNodes(const GenericHierarchy& h) {
  // Depth-first without a visited mark, which relies on the children forming a tree. Nodes cut off
  // from the root keep their number but do not turn up here.
  std::vector<unsigned> out, stack{h.getRoot()};
  while (!stack.empty()) {
    const unsigned v = stack.back();
    stack.pop_back();
    out.push_back(v);
    for (unsigned c : h.getChildren(v)) stack.push_back(c);
  }
  return out;
}

// Leaves, areas and nets leaving each subtree, against a recount.
void checkFilled(const FillableHierarchy& h, const HGraphFixed& g) {
  // For each live node the leaves below it are collected and mapped to graph nodes, then area and
  // leaving nets are recomputed from the graph and compared with what the hierarchy stores.
  std::vector<unsigned> leafCount(g.getNumNodes(), 0);
  // A std::function, because the lambda has to call itself.
  std::function<void(unsigned, std::vector<unsigned>&)> collect = [&](unsigned v,
                                                                      std::vector<unsigned>& out) {
    if (h.getChildren(v).empty()) {
      // Leaves are matched by name, since a hierarchy number need not equal the graph index, for
      // instance for graph nodes that were not among the given names.
      out.push_back(g.getNodeByName(h.getName(v)).getIndex());
      return;
    }
    for (unsigned c : h.getChildren(v)) collect(c, out);
  };
  for (unsigned v : liveNodes(h)) {
    std::vector<unsigned> inside;
    collect(v, inside);
    // A leaf collects just itself, so inside has one entry.
    if (h.getChildren(v).empty()) ++leafCount[inside[0]];
    double area = 0;
    for (unsigned i : inside) area += g.getWeight(i, 0);
    // The tolerance is relative for large areas, and the added 1 keeps it above zero when the area
    // is 0.
    EXPECT_NEAR(h.getArea(v), area, 1e-9 * (1 + area)) << h.getName(v);
    std::set<unsigned> in(inside.begin(), inside.end()), leaving;
    for (unsigned i : inside)
      for (const HGFEdge* e : g.getNodeByIdx(i).edges()) {
        if (e->getDegree() < 2) continue;
        // Node i is inside, so one pin outside is enough for the net to leave. At the root no pin
        // is outside and the expected list is empty.
        for (const HGFNode* u : e->nodes())
          if (!in.count(u->getIndex())) leaving.insert(e->getIndex());
      }
    const std::vector<unsigned>& listed = h.getNodeEdges(v);
    EXPECT_EQ(std::set<unsigned>(listed.begin(), listed.end()), leaving) << h.getName(v);
    // The set comparison hides repeats, so the raw length is compared as well.
    EXPECT_EQ(listed.size(), leaving.size()) << h.getName(v) << " lists a net twice";
  }
  // A count of 0 means a graph node was lost from the tree, 2 or more that several leaves stand
  // for it.
  for (unsigned i = 0; i < g.getNumNodes(); ++i) EXPECT_EQ(leafCount[i], 1u) << "graph node " << i;
}

TEST(FillableHierarchy, NoFillingWithZeroLimit) {
  Design d = makeDesign(3, 4, 12, 1);
  const auto params = fillParams(0);
  testing::internal::CaptureStdout();
  FillableHierarchy h(cstrs(d.names), "/", *d.graph, params);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(h.getNumNodes(), 144u + 12 + 3 + 1) << "names, s-prefixes, m-prefixes, top";
  checkFilled(h, *d.graph);
}

TEST(FillableHierarchy, WideNodesAreFilled) {
  // Every s-node has 12 cells, m-nodes 4 subs, top 3 blocks: a limit of 11
  // fills the s-nodes only, 12 fills none.
  Design d = makeDesign(3, 4, 12, 2);
  // With limit 12 the count stays at 144 + 12 + 3 + 1 = 160; with 11 the extra clustering nodes
  // push it higher.
  const auto p12 = fillParams(12), p11 = fillParams(11);
  FillableHierarchy none(cstrs(d.names), "/", *d.graph, p12);
  EXPECT_EQ(none.getNumNodes(), 160u);
  FillableHierarchy h(cstrs(d.names), "/", *d.graph, p11);
  EXPECT_GT(h.getNumNodes(), 160u);
  for (unsigned v : liveNodes(h)) {
    // Picks the names that end at the sub part, such as top/m0/s1, and passes over top, the blocks
    // and the cells.
    if (h.getName(v).find("/s") == std::string::npos ||
        h.getName(v).find("/u") != std::string::npos)
      continue;
    // A filled s-node: its children are the top nodes of the clustering,
    // each above a chain of HEMNode nodes that ends in one node per cell.
    EXPECT_LE(h.getChildren(v).size(), 11u) << h.getName(v);
    // A result of 0 from rfind with start 0 means the name begins with this prefix, which carries
    // the number of the filled node.
    for (unsigned c : h.getChildren(v))
      EXPECT_EQ(h.getName(c).rfind("HEMNode" + std::to_string(v) + "Sub", 0), 0u);
  }
  // Given names take the first numbers in order, so i is the node of cell i.
  for (unsigned i = 0; i < d.names.size(); ++i) {
    const unsigned p = h.getParent(i);
    EXPECT_EQ(h.getChildren(p), std::vector<unsigned>{i}) << "bottom node holds one cell";
  }
  checkFilled(h, *d.graph);
}

// Fills at several depths keep every node's list of leaving nets exact.
TEST(FillableHierarchy, NetListsStayExactUnderNestedFilling) {
  // 6 blocks, 9 subs and 14 cells all exceed the limit of 4, so top, every block and every sub are
  // filled.
  Design d = makeDesign(6, 9, 14, 3);
  const auto params = fillParams(4);
  FillableHierarchy h(cstrs(d.names), "/", *d.graph, params);
  checkFilled(h, *d.graph);
}

TEST(FillableHierarchy, FractionalAreasAreNotFatal) {
  // Only the subs, with 40 cells each, exceed the limit of 5; blocks and top have 3 and 2
  // children.
  Design d = makeDesign(2, 3, 40, 4, true);
  const auto params = fillParams(5);
  FillableHierarchy h(cstrs(d.names), "/", *d.graph, params);
  checkFilled(h, *d.graph);
}

TEST(FillableHierarchy, UnnamedNodesAndZeroAreas) {
  // Cells a/x/c0..c2 have area 0 (a/x then holds nothing), a/y/c0 area 2;
  // graph node "loose" is not named.
  std::vector<std::string> names = {"a/x/c0", "a/x/c1", "a/x/c2", "a/y/c0", "a/y/c1", "loose"};
  NamedTestGraph g(names, {{0, 3}, {3, 4}, {4, 5}, {1, 2}}, {0, 0, 0, 2, 3, 7});
  std::vector<std::string> given(names.begin(), names.end() - 1);
  const auto params = fillParams(0);
  FillableHierarchy h(cstrs(given), "/", g, params);
  const unsigned root = h.getRoot();
  const unsigned loose = h.findNode("loose");
  // The graph node is added under the root although its name was not given.
  ASSERT_NE(loose, UINT_MAX);
  EXPECT_EQ(h.getParent(loose), root);
  EXPECT_EQ(h.getArea(loose), 7.0);
  for (unsigned i = 0; i < 3; ++i) EXPECT_EQ(h.getParent(i), root) << names[i];
  // The emptied node can still be found by name, but UINT_MAX as parent marks it as cut off from
  // the tree.
  EXPECT_EQ(h.getParent(h.findNode("a/x")), UINT_MAX) << "a/x held only zero areas";
  // 2 + 3 from the y cells and 7 from loose.
  EXPECT_EQ(h.getArea(root), 12.0);
  checkFilled(h, g);

  // Filling the root reports its zero-area children.
  const auto fill2 = fillParams(2);
  testing::internal::CaptureStdout();
  FillableHierarchy f(cstrs(given), "/", g, fill2);
  const std::string out = testing::internal::GetCapturedStdout();
  // The message is printed even though fillParams asks for silence. The three children are the x
  // cells that moved up to the root.
  EXPECT_NE(out.find("Node has 3 0-area children\n"), std::string::npos) << out;
  checkFilled(f, g);
}

TEST(FillableHierarchy, ZeroAreaInnerNodesLeaveOnlyThePositiveLeaf) {
  std::vector<std::string> names = {"n/p/c0", "n/p/c1", "n/q/c0", "n/q/c1", "n/r", "m"};
  NamedTestGraph g(names, {{0, 4}, {4, 5}}, {0, 0, 0, 0, 5, 1});
  const auto params = fillParams(0);
  FillableHierarchy h(cstrs(names), "/", g, params);
  const unsigned n = h.findNode("n");
  // Node 4 is n/r, the only leaf under n with a positive area; n/p and n/q lose their cells to the
  // root and drop out.
  EXPECT_EQ(h.getChildren(n), std::vector<unsigned>{4u});
  EXPECT_EQ(h.getArea(n), 5.0);
  for (unsigned i = 0; i < 4; ++i) EXPECT_EQ(h.getParent(i), h.getRoot());
  EXPECT_EQ(h.getParent(h.findNode("n/p")), UINT_MAX);
  EXPECT_EQ(h.getParent(h.findNode("n/q")), UINT_MAX);
}

// A graph node that is not given keeps its own leaf even when an inner node
// of the hierarchy bears its name (the prefix "x" of the cells "x/a", "x/b").
TEST(FillableHierarchy, GraphNodeNamedLikeAnInnerNodeIsALeaf) {
  std::vector<std::string> names = {"x", "ROOT", "x/a", "x/b", "y/c", "y/d"};
  NamedTestGraph g(names, {{0, 2}, {2, 3}, {3, 4}, {4, 5}, {1, 5}}, {0, 0, 2, 3, 4, 5}, 2);
  const std::vector<std::string> given(names.begin() + 2, names.end());
  const auto params = fillParams(0);
  FillableHierarchy h(cstrs(given), "/", g, params);
  checkFilled(h, g);
  // Node 0 is x/a. Its parent is the made prefix node x, which must not be tied to the graph node
  // of the same name.
  EXPECT_EQ(h.getGraphNode(h.getParent(0)), UINT_MAX) << "x/a hangs under the prefix x";
}

// ---------------------------------------------------------------- levels

BaseClusteredHGraph::Parameters treeParams(unsigned sizeOfTop) {
  BaseClusteredHGraph::Parameters p;
  p.setVerb(Verbosity("silent"));
  p.sizeOfTop = sizeOfTop;
  return p;
}

TEST(HierarchyLevels, SlicesOfTwoHundredAndFiveHundred) {
  // 200 groups of 5 cells under the root: slices of 200, then 500 (75
  // groups opened), then the cells.
  std::vector<std::string> names;
  for (unsigned gi = 0; gi < 200; ++gi)
    for (unsigned c = 0; c < 5; ++c)
      names.push_back("g" + std::to_string(gi) + "/u" + std::to_string(c));
  std::vector<std::vector<unsigned>> nets;
  // A chain through all cells, so nets run both within groups and between neighbouring groups.
  for (unsigned i = 0; i + 1 < 1000; ++i) nets.push_back({i, i + 1});
  NamedTestGraph g(names, nets);
  const auto params = fillParams(0);
  FillableHierarchy h(cstrs(names), "/", g, params);
  ClusteredHGraph tree(h, g, treeParams(200));
  ASSERT_EQ(tree.getNumLevels(), 3u);
  // Opening a group replaces 1 node by 5, so 75 openings give 200 + 75 * 4 = 500.
  EXPECT_EQ(tree.getGraph(1).getNumNodes(), 500u);
  EXPECT_EQ(tree.getGraph(2).getNumNodes(), 200u);
  EXPECT_EQ(tree.getFixedPartitioning(2)[0], PartitionIds(3));
  // One entry per cell of the input graph, not per node of the top level.
  EXPECT_EQ(tree.getTopLevelPartitioning().size(), 1000u);
  checkTree(tree, nullptr, false, false);
}

TEST(HierarchyLevels, FilledHierarchyGivesConsistentLevels) {
  // Blocks and subs number at most 10 and fit the limit, so only the subs with their 30 cells are
  // filled.
  Design d = makeDesign(8, 10, 30, 5);
  const auto params = fillParams(10);
  FillableHierarchy h(cstrs(d.names), "/", *d.graph, params);
  ClusteredHGraph tree(h, *d.graph, treeParams(100));
  ASSERT_GE(tree.getNumLevels(), 3u);
  const unsigned top = tree.getNumLevels() - 1;
  EXPECT_LE(tree.getGraph(top).getNumNodes(), 200u);
  checkTree(tree, nullptr, false, false);
}

// The cells of a bin named a<k>, with terminals beside them, and the
// delimiters of a number ("-useNameHier 0.5"): the levels cover every node.
TEST(HierarchyLevels, DigitDelimitersGiveConsistentLevels) {
  std::mt19937 rng(11);
  std::vector<std::string> names;
  const unsigned numTerms = 6;
  for (unsigned t = 0; t < numTerms; ++t) names.push_back("PART" + std::to_string(t));
  for (unsigned i = 0; i < 2000; i += 1 + rng() % 4) names.push_back("a" + std::to_string(i));
  const unsigned n = static_cast<unsigned>(names.size());
  std::vector<std::vector<unsigned>> nets;
  auto below = [&rng](unsigned k) { return static_cast<unsigned>(rng() % k); };
  // The min keeps the partner in range: at j = n - 2 it is 1, below gives 0, and the net ends at n
  // - 1.
  for (unsigned j = numTerms; j + 1 < n; ++j)
    nets.push_back({j, j + 1 + below(std::min(5u, n - j - 1))});
  for (unsigned t = 0; t < numTerms; ++t) nets.push_back({t, numTerms + below(n - numTerms)});
  std::vector<double> w(n, 0.0);
  for (unsigned i = numTerms; i < n; ++i) w[i] = 1.0 + rng() % 4;
  NamedTestGraph g(names, nets, w, numTerms);
  // Terminals are left out of the given names, so the hierarchy has to add them itself.
  const std::vector<std::string> cells(names.begin() + numTerms, names.end());
  // Each character is a delimiter of its own, so "0.5" splits at 0, at the dot and at 5.
  for (const char* delims : {"0.5", "1e-300", "0"}) {
    SCOPED_TRACE(delims);
    const auto params = fillParams(10);
    FillableHierarchy h(cstrs(cells), delims, g, params);
    checkFilled(h, g);
    ClusteredHGraph tree(h, g, treeParams(50));
    ASSERT_GE(tree.getNumLevels(), 2u);
    checkTree(tree, nullptr, false, false);
  }
}

// A growth far beyond any level size goes from the top straight to the
// graph; the sizes it gives exceed 32 bits on the way.
TEST(HierarchyLevels, HugeGrowthGivesTopAndGraph) {
  Design d = makeDesign(8, 10, 30, 7);
  const auto params = fillParams(10);
  FillableHierarchy h(cstrs(d.names), "/", *d.graph, params);
  // 100 * 1e10 is 1e12, above the 32-bit limit of about 4.29e9; 1e300 is beyond 64 bits too.
  for (const double growth : {1e10, 1e300}) {
    BaseClusteredHGraph::Parameters p = treeParams(100);
    p.levelGrowth = growth;
    ClusteredHGraph tree(h, *d.graph, p);
    ASSERT_EQ(tree.getNumLevels(), 2u) << growth;
    checkTree(tree, nullptr, false, false);
  }
}

TEST(HierarchyLevels, TopSizeAtLeastTheGraphMakesNoLevel) {
  Design d = makeDesign(2, 2, 10, 6);
  const auto params = fillParams(10);
  FillableHierarchy h(cstrs(d.names), "/", *d.graph, params);
  // The design has 2 * 2 * 10 = 40 cells, exactly the top size.
  ClusteredHGraph tree(h, *d.graph, treeParams(40));
  EXPECT_EQ(tree.getNumLevels(), 1u);
  EXPECT_EQ(tree.getTopLevelPartitioning().size(), 40u);
  // A flat hierarchy, nothing filled, makes no level either.
  const auto flat = fillParams(0);
  std::vector<std::string> names;
  for (unsigned i = 0; i < 300; ++i) names.push_back("c" + std::to_string(i));
  NamedTestGraph g(names, {{0, 1}});
  // The names share no part, so the 300 cells hang directly under one root and there is no
  // grouping between 1 node and 300 to cut a level from.
  FillableHierarchy fh(cstrs(names), "/", g, flat);
  ClusteredHGraph ftree(fh, g, treeParams(100));
  EXPECT_EQ(ftree.getNumLevels(), 1u);
}

}  // namespace
