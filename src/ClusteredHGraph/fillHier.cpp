/*
 * Adds clustered levels under the crowded nodes of a name hierarchy over a graph, and cuts a
 * hierarchy into the levels of a clustered hypergraph. The constructor hangs unlisted graph nodes
 * under the root, sums areas, then works from the leaves up: a node with more than maxChildren
 * children has them clustered as a small hypergraph, whose levels are spliced in below it. Net
 * degrees are kept for a moving frontier of nodes, so a node's nets can be derived only after
 * those of its children. createLevels goes the other way, from the root down, and makes the
 * coarsest level first.
 */
#include "ClusteredHGraph/fillHier.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <set>
#include <string>

#include "ClusteredHGraph/clustHGraph.h"
#include "HGraph/hgFixed.h"
#include "ZovCommon/zovassert.h"
#include "ZovCommon/zovtimer.h"

// Scratch counters by net, shared by every object and back at zero after each construction, so
// constructions must run one at a time.
std::vector<unsigned> HGraphForHierarchy::_clusteredDegree;
BitBoard HGraphForHierarchy::_madeEdge(1);

// ---------------------------------------------------------------- hierarchy

FillableHierarchy::FillableHierarchy(const std::vector<const char*>& names, const char* delims,
                                     const HGraphFixed& graph,
                                     const FillableHierarchyParameters& params)
    : GenericHierarchy(names, delims), _hgraph(graph), _fillParams(params) {
  // These arrays run parallel to _names, one index serving all of them; appendNode extends them
  // together.
  _nodeEdges.resize(_names.size());
  _areas.assign(_names.size(), 0.0);
  // The leaves hold graph nodes by index: an inner node may bear the name of
  // a graph node that was not given (a terminal "x" beside cells "x/a").
  _graphNodes.assign(_names.size(), UINT_MAX);
  for (unsigned i = 0; i < names.size(); ++i) {
    if (_parents[i] == UINT_MAX) continue;  // a repeated name
    const unsigned g = graph.findNodeIndex(_names[i]);
    zovfatal(g < graph.getNumNodes(), "no such node: " << _names[i]);
    _graphNodes[i] = g;
  }
  const unsigned numNets = graph.getNumEdges();
  _edgeWeights.assign(numNets, 0.0);
  _edgeDegrees.assign(numNets, 0);
  _edgeTouched.assign(numNets, false);
  // The order matters: areas can be summed only once every graph node is a leaf, and the filling
  // needs the final areas to tell zero-area children from the rest.
  putAllNodesInHierarchy();
  setAreas(_root);
  fillWithHEM();
}

unsigned FillableHierarchy::appendNode(const std::string& name, double area, unsigned graphNode) {
  const unsigned idx = addNode(name);
  _nodeEdges.emplace_back();
  _areas.push_back(area);
  _graphNodes.push_back(graphNode);
  return idx;
}

void FillableHierarchy::putAllNodesInHierarchy() {
  std::vector<bool> held(_hgraph.getNumNodes(), false);
  for (unsigned g : _graphNodes)
    if (g != UINT_MAX) held[g] = true;
  for (unsigned i = 0; i < _hgraph.getNumNodes(); ++i) {
    if (held[i]) continue;
    const std::string name = _hgraph.getNodeByIdx(i).getName();
    if (_children[_root].empty()) {
      // The root is a leaf (one name was given): a new root takes it in, so
      // that every graph node stays a leaf.
      std::string rootName = "ROOT";
      while (findNode(rootName) != UINT_MAX) rootName += "+";
      const unsigned newRoot = appendNode(rootName, 0.0);
      // The root is its own parent, because a parent of UINT_MAX marks an entry that is not in the
      // hierarchy.
      _parents[newRoot] = newRoot;
      _parents[_root] = newRoot;
      _children[newRoot].push_back(_root);
      _root = newRoot;
    }
    const unsigned idx = appendNode(name, _hgraph.getWeight(i, 0), i);
    _parents[idx] = _root;
    _children[_root].push_back(idx);
  }
}

// Sums leaf areas upwards and moves zero-area children of inner nodes to the root on the way. The
// root's list can therefore grow while the root's own loop walks it, so the loop reads the size
// afresh and visits the moved nodes too. An inner node that loses all its children is deleted.
void FillableHierarchy::setAreas(unsigned n) {
  if (_children[n].empty()) {
    _areas[n] = _hgraph.getWeight(_graphNodes[n], 0);
    return;
  }
  _areas[n] = 0;
  std::size_t pos = 0;
  while (pos < _children[n].size()) {
    const unsigned d = _children[n][pos];
    setAreas(d);
    if (_parents[d] == UINT_MAX) continue;  // d was deleted: the list shrank
    if (_areas[d] != 0 || n == _root) {     // a NaN counts as not zero
      _areas[n] += _areas[d];
      ++pos;
      continue;
    }
    // A zero-area child of an inner node moves under the root.
    std::vector<unsigned>& list = _children[n];
    // The last child fills the gap, so pos stays where it is and that child is examined next: a,
    // b, c with a of area zero becomes c, b.
    list[pos] = list.back();
    list.pop_back();
    _parents[d] = _root;
    _children[_root].push_back(d);
  }
  if (_children[n].empty()) deleteNode(n);
}

void FillableHierarchy::fillWithHEM() {
  zovfatal(_root != UINT_MAX, "root was not set");
  // Room for the nodes the filling appends. Nothing enforces this bound, so a reference into these
  // vectors must not be used after an appendNode.
  const std::size_t room = 3 * _names.size();
  _names.reserve(room);
  _areas.reserve(room);
  _parents.reserve(room);
  _children.reserve(room);
  _nodeEdges.reserve(room);
  _graphNodes.reserve(room);
  for (const HGFEdge* e : _hgraph.edges()) {
    _edgeWeights[e->getIndex()] = e->getWeight();
    // The first frontier is the set of leaves, so each net starts with its full degree in the
    // graph.
    _edgeDegrees[e->getIndex()] = static_cast<int>(e->getDegree());
  }
  fillNodeWithHEM(_root);
}

void FillableHierarchy::fillNodeWithHEM(unsigned n) {
  if (_children[n].empty()) {
    const HGFNode& node = _hgraph.getNodeByIdx(_graphNodes[n]);
    for (const HGFEdge* e : node.edges())
      if (e->getDegree() > 1) _nodeEdges[n].push_back(e->getIndex());
    return;
  }
  // Filling a child appends nodes, so the lists are indexed afresh each time.
  for (std::size_t pos = 0; pos < _children[n].size(); ++pos) fillNodeWithHEM(_children[n][pos]);
  induceEdgesFromChildren(n);

  const unsigned maxChildren = _fillParams.maxChildren;
  if (maxChildren == 0 || _children[n].size() <= maxChildren) return;

  const Verbosity& verb = _fillParams.verb;
  if (verb.forMajStats > 5) std::cout << "Doing HEM filling under node " << _names[n] << std::endl;
  Timer fillTimer;
  std::vector<unsigned>& kids = _children[n];
  unsigned j = 0;
  // Gathers the zero-area children at the front, where the sub-hypergraph expects its terminals.
  // Areas 2, 0, 3, 0 become 0, 0, 3, 2 with j = 2.
  for (std::size_t k = 0; k < kids.size(); ++k)
    if (_areas[kids[k]] == 0.0) std::swap(kids[j++], kids[k]);

  const std::vector<unsigned> children = kids;
  HGraphForHierarchy sub(children, j, *this);
  BaseClusteredHGraph::Parameters options;
  options.setVerb(verb);
  options.sizeOfTop = maxChildren;
  Partitioning fixed(sub.getNumNodes(), PartitionIds(0xFFFFFFFFu));
  for (unsigned i = 0; i < j; ++i) fixed[i] = PartitionIds(0);
  if (j != 0) std::cout << "Node has " << j << " 0-area children" << std::endl;

  Timer treeTimer;
  ClusteredHGraph tree(sub, options, fixed);
  treeTimer.stop();
  if (verb.forMajStats > 5)
    std::cout << "ClHGraph took " << treeTimer.getUserTime() << " seconds" << std::endl;

  // The net counts describe n as one member of the frontier; the inserted
  // levels are induced from n's children, so the children count again until
  // n is induced anew from its new children.
  for (unsigned e : _nodeEdges[n]) --_edgeDegrees[e];
  for (unsigned c : children)
    for (unsigned e : _nodeEdges[c]) ++_edgeDegrees[e];
  insertClusteringIntoHierarchy(sub, tree, n);
  induceEdgesFromChildren(n);

  fillTimer.stop();
  if (verb.forMajStats > 5)
    std::cout << "Filling took " << fillTimer.getUserTime() << " seconds" << std::endl;
}

// Puts n in the frontier in place of its children and derives its nets. Every child takes its
// count off its nets; a net still above zero has a member outside n, so n lists it and counts
// once. With 5 members, 3 of them children, 5 - 3 = 2 and then 3; a net with all its members under
// n falls to 0 and is dropped. The children must be counted on entry, so a second call needs the
// counts restored first.
void FillableHierarchy::induceEdgesFromChildren(unsigned n) {
  // A lone child is replaced one for one, so its list is copied and no count moves.
  if (_children[n].size() == 1 && _children[n][0] != n) {
    _nodeEdges[n] = _nodeEdges[_children[n][0]];
    return;
  }
  _nodeEdges[n].clear();
  // Clears only the flags set by the previous call, so the cost follows the nets touched and not
  // the size of the graph.
  for (unsigned e : _touchedEdges) _edgeTouched[e] = false;
  _touchedEdges.clear();
  for (unsigned c : _children[n])
    for (unsigned e : _nodeEdges[c]) {
      --_edgeDegrees[e];
      if (!_edgeTouched[e]) {
        _edgeTouched[e] = true;
        _touchedEdges.push_back(e);
      }
    }
  for (unsigned e : _touchedEdges)
    if (_edgeDegrees[e] != 0) {
      _nodeEdges[n].push_back(e);
      ++_edgeDegrees[e];
    }
}

void FillableHierarchy::insertClusteringIntoHierarchy(const SubHGraph& sub,
                                                      const ClusteredHGraph& tree, unsigned n) {
  // Nodes of one level are appended consecutively, so node i of a level has the index of the
  // level's first node plus i. On entry the nets must be counted for n's children, not for n.
  Timer timer;
  const unsigned first = getNumNodes();
  const unsigned m = static_cast<unsigned>(_children[n].size());
  zovfatal(tree.getNumLevels() >= 1, "invalid level");
  unsigned appended = 0;
  auto newName = [&]() {
    return "HEMNode" + std::to_string(n) + "Sub" + std::to_string(appended++);
  };

  // Each child gets a parent of its own with the same area and nets. It takes the child's place in
  // the frontier, so the counts stay as they are. Following sub's order lets the first cluster map
  // apply directly.
  for (unsigned i = 0; i < sub.getNumNodes(); ++i) {
    const unsigned d = sub._nodeMapping[i];
    const unsigned idx = appendNode(newName(), _areas[d]);
    _children[idx].push_back(d);
    _nodeEdges[idx] = _nodeEdges[d];
    _parents[d] = idx;
  }
  if (_fillParams.verb.forActions > 7) std::cout << "Inserted bottom level" << std::endl;

  unsigned prevFirst = first, prevSize = m;
  const unsigned top = tree.getNumLevels() - 1;
  for (unsigned j = 1; j <= top; ++j) {
    const std::vector<unsigned>& map = tree.getClusterMap(j - 1);
    zovfatal(map.size() == prevSize, map.size()
                                         << " - map is not as big as prevLvlSize - " << prevSize);
    const HGraphFixed& level = tree.getGraph(j);
    const unsigned levelFirst = getNumNodes();
    for (unsigned i = 0; i < level.getNumNodes(); ++i) appendNode(newName(), level.getWeight(i, 0));
    for (unsigned i = 0; i < prevSize; ++i) {
      // With levelFirst 40 and map[i] = 3, node prevFirst + i goes under node 43.
      const unsigned parent = levelFirst + map[i];
      _parents[prevFirst + i] = parent;
      _children[parent].push_back(prevFirst + i);
    }
    // Every link of the level must be in place first. The order within the level is free, since
    // nodes not yet induced are still counted through their children.
    for (unsigned i = 0; i < level.getNumNodes(); ++i) induceEdgesFromChildren(levelFirst + i);
    if (j == top) {
      std::vector<unsigned>& kids = _children[n];
      // The old children stay reachable through the bottom level, so n can drop them for the top
      // clusters.
      kids.clear();
      double sum = 0.0, magnitude = 0.0;
      for (unsigned i = 0; i < level.getNumNodes(); ++i) {
        kids.push_back(levelFirst + i);
        _parents[levelFirst + i] = n;
        sum += _areas[levelFirst + i];
        magnitude += std::fabs(_areas[levelFirst + i]);
      }
      // The clustering adds the same areas in another order: equal up to
      // rounding.
      zovfatal(std::fabs(sum - _areas[n]) <= 1e-9 * magnitude,
               "didn't match with root weight (" << sum << " vs " << _areas[n] << ")");
    }
    prevFirst = levelFirst;
    prevSize = level.getNumNodes();
  }
  timer.stop();
  if (_fillParams.verb.forMajStats > 5)
    std::cout << "Insertion back into the hierarchy took " << timer.getUserTime() << " seconds"
              << std::endl;
}

// ---------------------------------------------------------------- induced graph

HGraphForHierarchy::HGraphForHierarchy(const std::vector<unsigned>& nodes, unsigned numTerminals,
                                       const FillableHierarchy& h)
    : SubHGraph(static_cast<unsigned>(nodes.size()), 1, HGraphParameters()) {
  const unsigned numLocal = static_cast<unsigned>(nodes.size());
  // Only the number of terminals is passed, so the caller must put them first in nodes.
  _numTerminals = std::min(numTerminals, numLocal);
  clearNameMaps();
  clearNames();
  _nodeMap.reserve(numLocal);
  for (unsigned i = 0; i < numLocal; ++i) {
    setWeight(i, h.getArea(nodes[i]));
    _nodeMap[nodes[i]] = i;
    _nodeMapping[i] = nodes[i];
  }
  const unsigned numNets = h.getHGraph().getNumEdges();
  _madeEdge.reset(numNets);
  if (_clusteredDegree.size() < numNets) _clusteredDegree.assign(numNets, 0);
  // Counts how many of the listed nodes carry each net; nets below two join nothing here and are
  // skipped in the next pass.
  for (unsigned v : nodes)
    for (unsigned e : h.getNodeEdges(v)) ++_clusteredDegree[e];

  std::vector<unsigned> origNets;
  std::vector<unsigned> localOf;  // by position in origNets
  for (unsigned i = 0; i < numLocal; ++i)
    for (unsigned e : h.getNodeEdges(nodes[i])) {
      if (_clusteredDegree[e] <= 1) continue;
      unsigned local;
      // A net is created when its first node is met and found through _edgeMap afterwards, so a
      // net on three of the nodes becomes one edge with three pins.
      if (!_madeEdge.isBitSet(e)) {
        _madeEdge.setBit(e);
        local = addEdge(h.getEdgeWeight(e)).getIndex();
        _edgeMap[e] = local;
        origNets.push_back(e);
      } else {
        local = _edgeMap[e];
      }
      addSrcSnk(getNodeByIdx(i), getEdgeByIdx(local));
    }
  finalize();
  // Only the counters touched here need clearing for the next construction.
  for (unsigned v : nodes)
    for (unsigned e : h.getNodeEdges(v)) _clusteredDegree[e] = 0;
  _edgeMapping =
      std::make_shared<Mapping>(static_cast<unsigned>(origNets.size()), numNets, origNets);
}

// ---------------------------------------------------------------- tree levels

void ClusteredHGraph::createLevels(const FillableHierarchy& h) {
  // Each level is a slice of h, a set of nodes that together cover the leaves once. Slices go from
  // coarse to fine while _levels runs from fine to coarse, hence the insertions right after the
  // base graph.
  zovfatal(_levels.size() == 1, "createLevels expects that the base hgraph is at the bottom");
  zovfatal(_ownsHGraph.size() == 1, "ownsHGraph.size does not match number of level hgraphs");
  const HGraphFixed& base = *_levels[0];
  const unsigned numNodes = base.getNumNodes();
  const unsigned numTerms = base.getNumTerminals();
  const unsigned talk = _params.verb.forMajStats;
  unsigned target = _params.sizeOfTop;
  // By hierarchy node: the index of its cluster in the level made last, UINT_MAX until there is
  // one.
  std::vector<unsigned> ancestor(h.getNumNodes(), UINT_MAX);
  if (target >= numNodes) {
    _topLevelPartitioning.assign(numNodes, PartitionIds(0xFFFFFFFFu));
    return;
  }

  using Entry = CompareNodesBySize::Entry;
  std::set<Entry, CompareNodesBySize> frontier{CompareNodesBySize(&h)};
  unsigned long long seq = 0;
  auto insert = [&](unsigned v) { frontier.insert(Entry{v, seq++}); };
  auto popFirst = [&]() {
    const unsigned v = frontier.begin()->node;
    frontier.erase(frontier.begin());
    return v;
  };

  const unsigned root = h.getRoot();
  std::vector<unsigned> leaves;
  for (unsigned c : h.getChildren(root))
    if (h.getArea(c) == 0) insert(c);
  // Opens the zero-area subtrees completely, so that their leaves are part of every slice and stay
  // at its front.
  while (!frontier.empty()) {
    const unsigned x = popFirst();
    zovfatal(h.getArea(x) == 0, "non-zero area cluster with zero area parent");
    if (!h.getChildren(x).empty())
      for (unsigned c : h.getChildren(x)) insert(c);
    else
      leaves.push_back(x);
  }
  const unsigned numZero = static_cast<unsigned>(leaves.size());
  if (talk > 4) std::cout << "Num zeroArea leaves/terminals: " << numZero << std::endl;
  // Zero-area leaves come on top of the wanted size, so that sizeOfTop limits only the other
  // nodes.
  target += numZero;
  std::sort(leaves.begin(), leaves.end());

  for (unsigned c : h.getChildren(root))
    if (h.getArea(c) > 0) insert(c);
  unsigned slice = numZero + static_cast<unsigned>(frontier.size());
  bool madeLevel = false;
  const double g = _params.levelGrowth;

  while (!frontier.empty()) {
    if (talk > 3)
      std::cout << "Current slice is of size " << slice << std::endl
                << "Creating a level of size " << target << std::endl;
    // Opening a node with k children adds k - 1 to the slice: 10 nodes become 13 when one gives
    // way to its 4 children, so the target can be overshot. A popped leaf is already counted and
    // just changes lists.
    while (slice < target && !frontier.empty()) {
      const unsigned x = popFirst();
      const std::vector<unsigned>& kids = h.getChildren(x);
      if (kids.empty()) {
        leaves.push_back(x);
        continue;
      }
      for (unsigned v : kids) {
        ancestor[v] = ancestor[x];
        if (!h.getChildren(v).empty())
          insert(v);
        else
          leaves.push_back(v);
      }
      slice += static_cast<unsigned>(kids.size()) - 1;
    }

    // A slice as large as the base graph would only repeat it, so no level is made.
    if (slice < numNodes) {
      std::vector<unsigned> s(leaves);
      for (const Entry& e : frontier) s.push_back(e.node);
      auto* level = new HGraphForHierarchy(s, numTerms, h);
      zovfatal(level->getNumNodes() == slice, "sizeOfSlice is wrong");
      _levels.insert(_levels.begin() + 1, level);
      _ownsHGraph.insert(_ownsHGraph.begin() + 1, true);
      _fixedPartitionings.insert(_fixedPartitionings.begin() + 1,
                                 Partitioning(slice, PartitionIds(3)));
      zovfatal(_levels.size() == _fixedPartitionings.size(),
               "fixed and clustered sizes don't match");
      // Maps this level to the coarser one made before it, so the first has no map yet. The
      // ancestors must be read here, before they are renumbered for this level.
      if (madeLevel) {
        std::vector<unsigned> map(slice);
        for (unsigned i = 0; i < slice; ++i) map[i] = ancestor[s[i]];
        _clMaps.insert(_clMaps.begin(), std::move(map));
      }
      for (unsigned i = 0; i < slice; ++i) ancestor[s[i]] = i;
      madeLevel = true;
    }

    // In doubles: a large growth takes the sizes beyond 32 bits.
    const double grown = double(slice - numZero) * g;
    const double v = std::ceil(grown + numZero);
    const double w = std::ceil(std::fma(g, grown, double(numZero)));
    // v is the next size and w the one after. With numZero 10, slice 110 and growth 2, v = 210 and
    // w = 410, so the test compares 210 + 50 with numNodes. At 300 nodes the target is 210; at 250
    // it is 251, which no slice reaches, so the frontier is emptied without another level close to
    // the base graph's size.
    if (v + std::floor((w - v) / 4) < numNodes)
      target = static_cast<unsigned>(v);
    else
      target = numNodes + 1;
    // A growth of 1 or less would make the same slice again and again.
    if (target <= slice) target = slice + 1;
  }
  zovfatal(leaves.size() == slice, "leafNodes.size does not match sizeOfSlice");

  if (madeLevel) {
    // The base graph comes last: its nodes, found through the leaves' graph indices, map to the
    // finest level made.
    std::vector<unsigned> map(numNodes, UINT_MAX);
    for (unsigned p : leaves) map[h.getGraphNode(p)] = ancestor[p];
    _clMaps.insert(_clMaps.begin(), std::move(map));
  }
  _topLevelPartitioning.assign(numNodes, PartitionIds(0xFFFFFFFFu));
}
