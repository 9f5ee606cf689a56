/*
 * Coarsens a hypergraph by merging clusters in place and saving selected states as smaller graphs.
 * The constructor makes one cluster per node in _store; _clusters lists the live ones. Clusters
 * and nets refer to each other, so mergePair detaches both clusters, merges their lists and
 * attaches the survivor again. runLevelLoop drives a matching rule through a callback, has
 * addHGraph turn the clusters into a new level whenever they are few enough, and finishes with
 * addTopLevelPartitioning. _mapNext chains the nodes of the last stored level that belong to one
 * cluster.
 */
#include "ClusteredHGraph/clusterTree.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <new>

#include "ZovCommon/zovassert.h"

// One generator for all trees: the draws made for one tree shift the sequence the next tree sees.
RandomRawUnsignedT<RandomKernel250> ClHG_ClusterTreeBase::_rng(UINT_MAX, Verbosity("silent"));

// ---------------------------------------------------------------- nets

ClHG_ClNet::ClHG_ClNet(const HGFEdge& edge)
    : _netId(edge.getIndex()), _maxDegree(edge.getDegree()), _weight(edge.getWeight()) {}

// Does not return: the abort ends the program even if the fatal report comes back.
void ClHG_ClNet::notOnNet(const ClHG_Cluster& cluster) const {
  std::cout << "NetId " << _netId << std::endl
            << " MaxDegree: " << _maxDegree << std::endl
            << " Degree:    " << _clusters.size() << std::endl
            << " Failed trying to remove Cluster " << cluster._id << " which has degree "
            << cluster._cutNets.size() << std::endl;
  zovfatalNow("removing a cluster not on the net");
  std::abort();
}

// Searches the net's slots for the cluster. A slot holds the address of the cluster's own entry
// for this net, so subtracting the start of the list gives the entry's position: an address three
// entries in gives 3.
void ClHG_ClNet::removeCluster(ClHG_Cluster& cluster) {
  const ClHG_NetSlot* slots = _clusters.slots();
  for (unsigned k = 0; k < _clusters.size(); ++k)
    if (slots[k].cluster == &cluster) {
      removeClusterAt(cluster, static_cast<unsigned>(slots[k].entry - cluster._cutNets.data()));
      return;
    }
  notOnNet(cluster);
}

std::ostream& operator<<(std::ostream& os, const ClHG_ClNet& n) {
  os << "Net :" << n._netId << " - " << n._weight << std::endl << "{";
  for (const ClHG_Cluster* c : n._clusters) os << c->_id << " ";
  return os << "}" << std::endl;
}

// ---------------------------------------------------------------- clusters

ClHG_Cluster::ClHG_Cluster(const HGFNode& node, ClHG_ClusterTreeBase& tree, PartitionIds fixed,
                           PartitionIds part)
    : _id(node.getIndex()),
      _part(part),
      _fixed(fixed),
      _area(node.getGraph().getWeight(node.getIndex(), 0)) {
  // Takes the next slice of the shared array. Nodes of degree 3 and 2 get slices of 6 and 4
  // entries, starting at 0 and 6; the spare half lets the first merges grow the list without a
  // heap allocation. Nets of one pin are left out, as they can never connect two clusters.
  _cutNets._data = tree._nextFirstCutNets;
  _cutNets._cap = 2 * node.getDegree();
  tree._nextFirstCutNets += _cutNets._cap;
  for (const HGFEdge* e : node.edges())
    if (e->getDegree() > 1) _cutNets._data[_cutNets._size++] = {e->getIndex(), 1};
  // The chain starts with the node alone, and UINT_MAX marks its end.
  _mapFirst = _mapLast = node.getIndex();
  tree._mapNext[node.getIndex()] = UINT_MAX;
}

// Takes `other` into this cluster. Both must be off their nets beforehand, because the cut-net
// lists are rewritten and may move. _netScratch must be all zero on entry and is zero again on
// return, which spares clearing an array as long as the number of nets.
void ClHG_Cluster::mergeWith(ClHG_Cluster& other, ClHG_ClusterTreeBase& tree) {
  _tag = -1;
  _terminal = _terminal || other._terminal;
  // Intersections: the merged cluster may go only to parts that both allowed.
  _part &= other._part;
  _fixed &= other._fixed;
  _area += other._area;
  // Linking the end of one chain to the start of the other joins them in constant time, whatever
  // their length.
  tree._mapNext[_mapLast] = other._mapFirst;
  _mapLast = other._mapLast;

  std::vector<unsigned>& count = tree._netScratch;
  for (const ClHG_CutNet& e : other._cutNets) __builtin_prefetch(&count[e.netId]);
  // Every entry has at least one pin, so below a count of 0 means that this cluster does not touch
  // the net.
  for (const ClHG_CutNet& e : _cutNets) count[e.netId] = e.numPins;
  // The nets of `other` new to this cluster follow this cluster's own.
  std::vector<ClHG_CutNet>& added = tree._addedCutNets;
  added.clear();
  for (const ClHG_CutNet& e : other._cutNets) {
    unsigned& c = count[e.netId];
    if (c == 0) {
      // A dead net is not taken over; its counter stays clean.
      if (tree._nets[e.netId]._weight > 0) {
        added.push_back(e);
        c += e.numPins;
      }
    } else {
      c += e.numPins;
    }
  }
  // Room for both lists: this slice, else the slice of `other` (read in full
  // by now), else a new one twice as large.
  ClHG_CutNetList from = _cutNets;
  // With 4 entries in a slice of 6 and 3 added, 7 are needed: a slice of 8 held by `other` is
  // taken over, while one of 6 leads to a new list of 12.
  const std::size_t need = from._size + added.size();
  if (need <= from._cap) {
    tree.releaseCutNets(other._cutNets);
  } else {
    if (need <= other._cutNets._cap) {
      _cutNets = other._cutNets;
      // Emptied so that the slice has one owner and is not released twice.
      other._cutNets = ClHG_CutNetList();
    } else {
      tree.releaseCutNets(other._cutNets);
      _cutNets = tree.takeCutNets(std::max(need, 2 * std::size_t(from._cap)));
    }
  }
  ClHG_CutNet* to = _cutNets._data;
  unsigned kept = 0;
  // Writes the list out in packed form. When it stays in its own slice, the write position never
  // passes the read position, so no unread entry is lost; the added entries live in a separate
  // vector and follow. Resetting the counter here leaves the scratch clean for the next merge.
  auto keep = [&](ClHG_CutNet e) {
    e.numPins = count[e.netId];
    count[e.netId] = 0;
    // For a net of 3 pins, 2 here and 1 in `other` add up to 3, so no pin is outside and the net
    // is dropped.
    if (e.numPins == tree._nets[e.netId]._maxDegree) return;  // the net now lies inside
    to[kept++] = e;
  };
  for (const ClHG_CutNet& e : from) keep(e);
  for (const ClHG_CutNet& e : added) keep(e);
  _cutNets._size = kept;
  // Only now, with the old entries read, can their storage go.
  if (to != from._data) tree.releaseCutNets(from);
}

std::vector<unsigned> ClHG_ClusterTreeBase::mappingsOf(const ClHG_Cluster& c) const {
  std::vector<unsigned> nodes;
  for (unsigned m = c._mapFirst; m != UINT_MAX; m = _mapNext[m]) nodes.push_back(m);
  return nodes;
}

void ClHG_ClusterTreeBase::printCluster(std::ostream& os, const ClHG_Cluster& c) const {
  // The tag is printed unsigned, so a tag of -1 appears as 4294967295.
  os << "{ Cluster:    " << c._id << std::endl
     << "  Size:       " << c._area << std::endl
     << "  Tag:        " << static_cast<unsigned>(static_cast<int>(c._tag)) << std::endl
     << "  NumCutNets: " << c._cutNets.size() << std::endl
     << "  Mappings: ";
  const std::vector<unsigned> nodes = mappingsOf(c);
  for (std::size_t k = 0; k < nodes.size(); ++k) {
    if (k % 10 == 0) {
      if (k != 0) os << std::endl;
      os << "     ";
    }
    os << std::setw(6) << nodes[k] << " ";
  }
  os << "\n" << std::endl;
  os << "  Part: " << c._part << "  Fixed: " << c._fixed << std::endl;
  os << "}" << std::endl;
}

// ---------------------------------------------------------------- new level

HGraphFromSlice::HGraphFromSlice(ClHG_ClusterTreeBase& tree, unsigned numTerminals,
                                 std::vector<unsigned>& clMap, Partitioning& fixed)
    : HGraphFixed(static_cast<unsigned>(tree._unclusterable.size() + tree._clusters.size()), 1) {
  // Nodes are numbered in the order of _unclusterable and then _clusters. Terminals stand in front
  // there, which lets a plain count describe them. clMap must have an entry for every node of the
  // level before, and fixed one for every new node.
  const unsigned numNodes = getNumNodes();
  zovfatal(clMap.size() >= numNodes, "clMap is way too small");
  _numTerminals = std::min(numTerminals, numNodes);
  const ClHG_Cluster* store = tree._store.data();
  std::vector<unsigned>& next = tree._mapNext;
  // The new node of each cluster, by the cluster's place in the store.
  std::vector<unsigned> nodeOf(tree._store.size(), UINT_MAX);
  unsigned i = 0;
  for (ClHG_Cluster* c : tree._unclusterable) {
    setWeight(i, c->_area);
    // An unclusterable node keeps its index from level to level.
    clMap[i] = i;
    fixed[i] = c->_fixed;
    nodeOf[std::size_t(c - store)] = i;
    ++i;
  }
  for (ClHG_Cluster* c : tree._clusters) {
    setWeight(i, c->_area);
    fixed[i] = c->_fixed;
    // Maps each node of the level before to its new node: a cluster with index 2 and the chain 5,
    // 9 sets entries 5 and 9 to 2.
    for (unsigned m = c->_mapFirst; m != UINT_MAX; m = next[m]) clMap[m] = i;
    nodeOf[std::size_t(c - store)] = i;
    ++i;
  }
  // Only now, with every chain read, do the chains restart on the new nodes.
  for (const std::vector<ClHG_Cluster*>* list : {&tree._unclusterable, &tree._clusters})
    for (ClHG_Cluster* c : *list) {
      const unsigned node = nodeOf[std::size_t(c - store)];
      c->_mapFirst = c->_mapLast = node;
      next[node] = UINT_MAX;
    }
  // Counted with the same condition as the loop that adds the edges, so the reservations fit
  // exactly. Nets inside one cluster and nets of weight 0 do not reach the new graph.
  std::size_t pins = 0, nets = 0;
  for (const ClHG_ClNet& n : tree._nets)
    if (n._clusters.size() > 1 && n._weight != 0) {
      pins += n._clusters.size();
      ++nets;
    }
  _srcSnkPending.reserve(pins);
  _edges.reserve(nets);
  for (const ClHG_ClNet& n : tree._nets) {
    if (n._clusters.size() <= 1 || n._weight == 0) continue;
    const unsigned e = fastAddEdge(static_cast<unsigned>(n._clusters.size()), n._weight).getIndex();
    for (const ClHG_Cluster* c : n._clusters)
      _srcSnkPending.emplace_back(nodeOf[std::size_t(c - store)], e);
  }
  clearNameMaps();
  clearNames();
  finalize();
}

// ---------------------------------------------------------------- the tree

ClHG_ClusterTreeBase::ClHG_ClusterTreeBase(const HGraphFixed& graph, const Parameters& params,
                                           const Partitioning* fixed, const Partitioning* initial)
    : BaseClusteredHGraph(graph, params, fixed, initial) {
  _totalArea = 0;
  // Stays at DBL_MAX if no node has a positive area.
  _minNonZeroArea = DBL_MAX;
  const unsigned numNets = graph.getNumEdges();
  const unsigned numNodes = graph.getNumNodes();
  const unsigned numTerms = graph.getNumTerminals();
  _netScratch.assign(numNets, 0);
  _mapNext.assign(numNodes, UINT_MAX);
  _nets.reserve(numNets);
  std::size_t slots = 0;
  for (const HGFEdge* e : graph.edges()) {
    // Weight 0 is reserved for nets whose weight was folded into a parallel one, so an input net
    // must not have it.
    zovfatal(e->getWeight() > 0, "edge with 0 weight");
    _nets.emplace_back(*e);
    if (e->getDegree() > 1) slots += e->getDegree();
  }
  // A net reads only the places it has filled.
  _netSlotPool = hgBigArray<ClHG_NetSlot>(slots);
  // Reused as the running offset. Degrees 3, 1 and 2 need a pool of 5 slots, with the first net at
  // 0 and the last at 3. Merging never puts more clusters on a net than it has pins, so a slice
  // never overflows.
  slots = 0;
  for (ClHG_ClNet& n : _nets) {
    if (n._maxDegree <= 1) continue;
    n.bindSlots(_netSlotPool.get() + slots);
    slots += n._maxDegree;
  }
  // Every cluster's first list, with room for twice its node's degree, is a
  // slice of one array; lists that outgrow it move to the heap.
  _numFirstCutNets = 0;
  for (const HGFNode* v : graph.nodes()) _numFirstCutNets += 2 * std::size_t(v->getDegree());
  _firstCutNets = hgBigArray<ClHG_CutNet>(_numFirstCutNets);
  _nextFirstCutNets = _firstCutNets.get();
  const Partitioning& fixed0 = _fixedPartitionings[0];
  zovfatal(fixed0.size() >= numNodes,
           "fixed partitioning has " << fixed0.size() << " entries for " << numNodes << " nodes");
  zovfatal(!initial || initial->size() >= numNodes, "initial partitioning has "
                                                        << initial->size() << " entries for "
                                                        << numNodes << " nodes");
  // Reserved in full because _clusters and the nets keep pointers to the elements; growing the
  // store later would leave them dangling.
  _store.reserve(numNodes);
  _clusters.reserve(numNodes);
  for (unsigned i = 0; i < numNodes; ++i) {
    // The nets of later nodes, and the places their clusters will take on
    // them, are requested ahead.
    if (i + 8 < numNodes)
      for (const HGFEdge* e : graph.getNodeByIdx(i + 8).edges()) __builtin_prefetch(e);
    if (i + 4 < numNodes)
      for (const HGFEdge* e : graph.getNodeByIdx(i + 4).edges())
        __builtin_prefetch(&_nets[e->getIndex()]);
    if (i + 2 < numNodes)
      for (const HGFEdge* e : graph.getNodeByIdx(i + 2).edges()) {
        const ClHG_ClNet& n = _nets[e->getIndex()];
        if (n._maxDegree > 1) __builtin_prefetch(n._clusters.slots() + n._clusters.size(), 1);
      }
    // Without an initial partitioning all bits are set, so the intersections in mergeWith do not
    // narrow anything.
    const PartitionIds part = initial ? (*initial)[i] : PartitionIds(0xFFFFFFFFu);
    ClHG_Cluster* c = &_store.emplace_back(graph.getNodeByIdx(i), *this, fixed0[i], part);
    // Terminals are the first nodes of the graph. They may merge only when a fixed partitioning
    // was given and the parameters do not forbid it.
    if (i < numTerms) {
      c->_terminal = true;
      c->_clusterable = fixed != nullptr && !_params.dontClusterTerms;
    }
    _clusters.push_back(c);
    _totalArea += c->_area;
    if (c->_area > 0) _minNonZeroArea = std::min(_minNonZeroArea, c->_area);
    // The position k is handed over so that the net can find the cluster's entry again without a
    // search.
    for (unsigned k = 0; k < c->_cutNets.size(); ++k) _nets[c->_cutNets[k].netId].addCluster(*c, k);
  }
  _numTermClusters = numTerms - static_cast<unsigned>(_unclusterable.size());

  if (_params.verb.forMajStats > 2)
    std::cout << "Total Area: " << _totalArea << std::endl
              << "Min Non-Zero Area: " << _minNonZeroArea << std::endl
              << "Clusterable Nodes: " << _clusters.size() << std::endl
              << " of those, " << _numTermClusters << " are terminals" << std::endl
              << "Unclusterable Terminals: " << _unclusterable.size() << std::endl;
}

ClHG_ClusterTreeBase::~ClHG_ClusterTreeBase() {
  // Frees only the lists that moved to the heap; the first slices go with their array. Absorbed
  // clusters have empty lists by now.
  for (ClHG_Cluster& c : _store) releaseCutNets(c._cutNets);
}

// The entry count must fit the unsigned capacity. The memory is uninitialised, so the caller fills
// it and sets the size.
ClHG_CutNetList ClHG_ClusterTreeBase::takeCutNets(std::size_t n) {
  zovfatal(n > 0 && n <= UINT_MAX, "a cut-net list of " << n << " entries");
  ClHG_CutNetList list;
  list._data = static_cast<ClHG_CutNet*>(std::malloc(n * sizeof(ClHG_CutNet)));
  if (!list._data) throw std::bad_alloc();
  list._cap = static_cast<unsigned>(n);
  return list;
}

void ClHG_ClusterTreeBase::releaseCutNets(ClHG_CutNetList& list) {
  const auto p = reinterpret_cast<std::uintptr_t>(list._data);
  const auto first = reinterpret_cast<std::uintptr_t>(_firstCutNets.get());
  // An empty first list may sit just past the array's end.
  if (list._cap > 0 && p - first >= _numFirstCutNets * sizeof(ClHG_CutNet)) std::free(list._data);
  list = ClHG_CutNetList();
}

// Goes by position, so no net has to be searched. The test before the decrement makes an empty
// list do nothing.
void ClHG_ClusterTreeBase::detachFromNets(ClHG_Cluster& c) {
  for (unsigned k = static_cast<unsigned>(c._cutNets.size()); k-- > 0;)
    _nets[c._cutNets[k].netId].removeClusterAt(c, k);
}

// To be called once the list is final: the nets rely on the address of each entry, so the list
// must not move until the cluster is detached.
void ClHG_ClusterTreeBase::attachToNets(ClHG_Cluster& c) {
  for (unsigned k = static_cast<unsigned>(c._cutNets.size()); k-- > 0;)
    _nets[c._cutNets[k].netId].addCluster(c, k);
}

// Merges two clusters and returns the survivor, the one with the smaller id. As terminals have the
// smallest ids, a terminal is never absorbed by an ordinary cluster. The absorbed one stays in
// _clusters with tag 1, so positions there remain valid until removeAbsorbedClusters runs. The
// survivor's tag must therefore not be 1.
ClHG_Cluster* ClHG_ClusterTreeBase::mergePair(ClHG_Cluster& first, ClHG_Cluster& second,
                                              std::int16_t survivorTag) {
  for (const ClHG_CutNet& e : first._cutNets) __builtin_prefetch(&_nets[e.netId]);
  for (const ClHG_CutNet& e : second._cutNets) __builtin_prefetch(&_nets[e.netId]);
  detachFromNets(first);
  detachFromNets(second);
  ClHG_Cluster& survivor = first._id < second._id ? first : second;
  ClHG_Cluster& absorbed = first._id < second._id ? second : first;
  survivor.mergeWith(absorbed, *this);
  absorbed._tag = 1;
  attachToNets(survivor);
  // Set last, because mergeWith overwrites the tag.
  survivor._tag = survivorTag;
  return &survivor;
}

void ClHG_ClusterTreeBase::removeAbsorbedClusters() {
  std::size_t kept = 0;
  unsigned absorbedTerms = 0;
  // Compacts the list in place and keeps its order.
  for (ClHG_Cluster* c : _clusters) {
    if (c->_tag == 1) {
      // An absorbed terminal was taken in by a terminal of smaller index, so
      // the terminal clusters stay in front and one fewer of them is left.
      if (c->_terminal) ++absorbedTerms;
      releaseCutNets(c->_cutNets);
    } else {
      _clusters[kept++] = c;
    }
  }
  _clusters.resize(kept);
  _numTermClusters -= absorbedTerms;
}

// ---------------------------------------------------------------- degree rules

void ClHG_ClusterTreeBase::clusterDegree1Nodes() { mergeWithSmallestNeighbour(1); }

void ClHG_ClusterTreeBase::clusterDegree2Nodes() { mergeWithSmallestNeighbour(2); }

// Rounds until nothing merges: each untagged cluster of `degree` cut nets
// merges with its smallest untagged neighbour when their areas stay within 1%
// of the total (or either has none) and a part remains that both may take, so
// no cluster is left fixed or started in no part. Degree 2 looks only along
// its two-pin nets.
void ClHG_ClusterTreeBase::mergeWithSmallestNeighbour(unsigned degree) {
  for (ClHG_Cluster* c : _clusters) c->_tag = 0;
  // With a total area of 500 the limit is 5: areas 3 and 2 may merge, 3 and 2.5 may not, while an
  // area of 0 merges with anything.
  const double threshold = 0.01 * _totalArea;
  bool merged = true;
  // Ends because each merge leaves one live cluster fewer. A further round is needed since a merge
  // can change the degree of clusters already passed.
  while (merged) {
    merged = false;
    for (std::size_t i = 0; i < _clusters.size(); ++i) {
      ClHG_Cluster& x = *_clusters[i];
      if (x._cutNets.size() != degree || x._tag != 0) continue;
      ClHG_Cluster* best = nullptr;
      const PartitionIds xIds = x._fixed & x._part;
      for (const ClHG_CutNet& e : x._cutNets) {
        const ClHG_NetClusters& on = _nets[e.netId]._clusters;
        // A net of a degree-2 cluster that joins three or more clusters offers no partner.
        if (degree == 2 && on.size() != 2) continue;
        for (ClHG_Cluster* y : on) {
          if (y == &x || y->_tag != 0) continue;
          if ((xIds & y->_fixed & y->_part).isEmpty()) continue;
          if (!(x._area + y->_area <= threshold || y->_area == 0 || x._area == 0)) continue;
          // The strict comparison keeps the first of several equally small neighbours.
          if (!best || y->_area < best->_area) best = y;
        }
      }
      if (!best) continue;
      // Tag 0 leaves the survivor free to merge again, even within this round.
      mergePair(x, *best, 0);
      merged = true;
    }
  }
  removeAbsorbedClusters();
}

// Folds parallel nets into the one with the smallest index. If nets 4 and 9 join the same two
// clusters with weights 1 and 2, net 4 ends with 3 and net 9 with 0. The dead net stays in the
// lists, where other steps skip it by its weight.
void ClHG_ClusterTreeBase::removeDuplicateEdges() {
  for (ClHG_ClNet& n : _nets) {
    if (n._weight == 0) continue;
    if (n._clusters.size() == 2) {
      ClHG_Cluster* a = n._clusters.front();
      ClHG_Cluster* b = n._clusters.back();
      // A parallel net must also touch the first cluster, so its list is enough to search.
      for (ClHG_CutNet& e : a->_cutNets) {
        ClHG_ClNet& m = _nets[e.netId];
        // Skips the net itself and those with smaller indices, which have had their own turn; each
        // pair is thus handled once.
        if (m._weight == 0 || m._netId <= n._netId || m._clusters.size() != 2) continue;
        const bool same = (m._clusters[0] == a && m._clusters[1] == b) ||
                          (m._clusters[0] == b && m._clusters[1] == a);
        if (!same) continue;
        n._weight += m._weight;
        m._weight = 0;
      }
    } else if (_params.removeDup > 2 && n._clusters.size() == 3) {
      ClHG_Cluster* a = n._clusters[0];
      ClHG_Cluster* b = n._clusters[1];
      ClHG_Cluster* d = n._clusters[2];
      for (ClHG_CutNet& e : a->_cutNets) {
        ClHG_ClNet& m = _nets[e.netId];
        if (m._weight == 0 || m._netId <= n._netId || m._clusters.size() != 3) continue;
        // Both nets have exactly three distinct clusters, so if each one of m is on n, the sets
        // are equal.
        bool all = true;
        for (ClHG_Cluster* c : m._clusters)
          if (c != a && c != b && c != d) all = false;
        if (!all) continue;
        n._weight += m._weight;
        m._weight = 0;
      }
    }
  }
}

// ---------------------------------------------------------------- levels

void ClHG_ClusterTreeBase::addHGraph() {
  // The map has an entry per node of the finer level and the fixed partitioning one per new node.
  // Both must exist before the graph is made, since its constructor fills them.
  _clMaps.emplace_back(_levels.back()->getNumNodes(), UINT_MAX);
  _fixedPartitionings.emplace_back(_unclusterable.size() + _clusters.size(), PartitionIds(0));
  const unsigned numTerms = static_cast<unsigned>(_unclusterable.size()) + _numTermClusters;
  auto* g = new HGraphFromSlice(*this, numTerms, _clMaps.back(), _fixedPartitionings.back());
  _levels.push_back(g);
  // Kept in step with _levels, one flag per graph.
  _ownsHGraph.push_back(true);
}

// Records the initial parts of the top level. The clusters must not have changed since the last
// addHGraph: entries are pushed in the order in which that graph numbered its nodes, so entry i
// belongs to node i.
void ClHG_ClusterTreeBase::addTopLevelPartitioning() {
  const unsigned topNodes = _levels.back()->getNumNodes();
  if (_unclusterable.size() + _clusters.size() != topNodes) {
    std::cout << "Size mis-match in addTopLevelPartitioning()" << std::endl
              << " Previous HGraph had " << topNodes << "nodes" << std::endl
              << " There are " << _unclusterable.size() << " terminals "
              << "and " << _clusters.size() << " non-terminals" << std::endl;
    zovfatal(false, "size mis-match in addTopLevelPartitioning()");
  }
  _topLevelPartitioning.clear();
  _topLevelPartitioning.reserve(topNodes);
  for (const ClHG_Cluster* c : _unclusterable) _topLevelPartitioning.push_back(c->_part);
  for (const ClHG_Cluster* c : _clusters) _topLevelPartitioning.push_back(c->_part);
}

// Each net adds the share of its possible cuts still left: 5 pins spread over 3 clusters give 2/4
// = 0.5, an unmerged net gives 1 and a net inside one cluster nothing. Weights play no part. More
// than one cluster implies more than one pin, so the divisor is not 0.
double ClHG_ClusterTreeBase::evalCurrentClustering() const {
  double sum = 0;
  for (const ClHG_ClNet& n : _nets)
    if (n._clusters.size() > 1) sum += double(n._clusters.size() - 1) / double(n._maxDegree - 1);
  return sum;
}

void ClHG_ClusterTreeBase::printStatsHeader() const {
  const unsigned level = _params.verb.forMajStats;
  if (level == 0) return;
  if (level <= 5)
    std::cout << " #Clusters" << std::endl;
  else
    std::cout << " #Clusters   #DiffHEdges  AveClDeg  AveEdgDeg  TotalHEdges Eval"
              << " MaxClArea" << std::endl;
}

void ClHG_ClusterTreeBase::printStats() const {
  const unsigned level = _params.verb.forMajStats;
  if (level == 0) return;
  if (level <= 5) {
    std::cout << " " << _clusters.size() << std::endl;
    return;
  }
  const std::size_t numClusters = _unclusterable.size() + _clusters.size();
  unsigned liveNets = 0;
  double clustersOnLive = 0;
  unsigned totalWeight = 0;
  for (const ClHG_ClNet& n : _nets) {
    if (n._clusters.size() > 1) {
      // Each weight is rounded down before adding, so fractions are lost net by net.
      totalWeight += static_cast<unsigned>(std::floor(n._weight));
      if (n._weight > 0) {
        ++liveNets;
        clustersOnLive += double(n._clusters.size());
      }
    }
  }
  double cutEntries = 0, largest = 0, total = 0;
  for (const std::vector<ClHG_Cluster*>* list : {&_unclusterable, &_clusters})
    for (const ClHG_Cluster* c : *list) {
      for (const ClHG_CutNet& e : c->_cutNets)
        if (_nets[e.netId]._weight != 0) cutEntries += 1;
      largest = std::max(largest, c->_area);
      total += c->_area;
    }
  // The largest area is shown as a percentage rounded up to a tenth: a share of 0.1234 becomes
  // 123.4, then 124, and prints as 12.4.
  std::cout << " " << std::setw(9) << numClusters << " " << std::setw(13) << liveNets << " "
            << std::setw(9) << cutEntries / double(numClusters) << " " << std::setw(10)
            << clustersOnLive / double(liveNets) << " " << std::setw(12) << totalWeight << " "
            << std::setw(10) << std::ceil(1000.0 * largest / total) / 10 << " " << std::setw(10)
            << evalCurrentClustering() << std::endl;
}

// Advances the shared generator so that later ties fall differently. Above 100 it warns but still
// makes the draws.
void ClHG_ClusterTreeBase::spinRandomNumber(unsigned n) {
  zovwarn(n <= 100,
          "Kolm says: \"Since every random bit is just as random as every other "
          "random bit,\n"
          "the maximum number of bits to spin should be no more than the total "
          "number of\n"
          "different starts desired. If you spin more than 100 times, then you "
          "should be\n"
          "running more than 100 starts.\"");
  for (unsigned i = 0; i < n; ++i) _rng.draw();
}

// ---------------------------------------------------------------- matching help

double ClHG_ClusterTreeBase::collectBestCandidates(const ClHG_Cluster& seed, double maxChildArea,
                                                   double maxNewArea, unsigned maxDegree,
                                                   bool pinBase,
                                                   std::vector<ClHG_Cluster*>& adjNodes,
                                                   std::vector<ClHG_Cluster*>& bestNodes,
                                                   bool talk) {
  // Sums the connection weight of each candidate over its shared nets, then picks the heaviest.
  // The sums live in the clusters' _connWeight, which must be 0 on entry.
  adjNodes.clear();
  // The nets, their lists and the clusters on them are requested from
  // memory in three sweeps before the weighing walks them.
  for (const ClHG_CutNet& e : seed._cutNets) __builtin_prefetch(&_nets[e.netId]);
  for (const ClHG_CutNet& e : seed._cutNets) __builtin_prefetch(_nets[e.netId]._clusters.slots());
  for (const ClHG_CutNet& e : seed._cutNets) {
    const ClHG_ClNet& net = _nets[e.netId];
    const std::size_t d = net._clusters.size();
    if (d < 2 || d > maxDegree || net._weight == 0) continue;
    for (ClHG_Cluster* c : net._clusters) __builtin_prefetch(c);
  }
  const double as = std::max(_minNonZeroArea, seed._area);
  for (const ClHG_CutNet& e : seed._cutNets) {
    const ClHG_ClNet& net = _nets[e.netId];
    const std::size_t d = net._clusters.size();
    if (d < 2 || d > maxDegree || net._weight == 0) continue;
    // For a net of weight 3 on 4 clusters the base is 6 with pinBase and 0.75 without, where large
    // nets count for less.
    const double base = pinBase ? 2 * net._weight : (1.0 / double(d)) * net._weight;
    for (ClHG_Cluster* c : net._clusters) {
      if (!isCandidate(seed, *c, maxChildArea, maxNewArea)) continue;
      const double ac = std::max(_minNonZeroArea / 10, c->_area);
      // The floors on both areas give a cluster of area 0 a positive size in the weighting.
      c->_connWeight += connectionWeight(base, ac, as);
      adjNodes.push_back(c);
    }
  }
  if (talk) std::cout << "  There are " << adjNodes.size() << " adjacent nodes" << std::endl;

  bestNodes.clear();
  // Also the result when there is no candidate; bestNodes is empty then, so callers can test
  // either.
  double bestWeight = DBL_MIN;
  double bestArea = DBL_MAX;
  for (ClHG_Cluster* c : adjNodes) {
    const double w = c->_connWeight;
    if (w > bestWeight) {
      bestNodes.assign(1, c);
      bestWeight = w;
      bestArea = c->_area;
    } else if (w == bestWeight) {
      // Among equal weights the smaller area wins, and only equal areas leave several clusters for
      // the caller to choose from.
      if (c->_area < bestArea) {
        bestNodes.assign(1, c);
        bestArea = c->_area;
      } else if (c->_area == bestArea) {
        bestNodes.push_back(c);
      }
    }
    // Clears the sum for the next seed. It also makes further copies of this cluster in adjNodes
    // read 0, which is below the starting weight, so none is listed twice.
    c->_connWeight = 0;
  }
  return bestWeight;
}

// Calls match until the level size is down to sizeOfTop or progress fails, storing a graph each
// time levelTarget is reached. Several matching steps may pass between two stored levels. match
// receives the area limits for a child and for a merged cluster, the size to aim for and the count
// of fruitless steps so far.
void ClHG_ClusterTreeBase::runLevelLoop(
    const LevelLoopStyle& style,
    const std::function<void(double, double, unsigned, unsigned)>& match) {
  const Parameters& p = _params;
  const unsigned talk = p.verb.forMajStats;
  double newRatio = p.maxNewClRatio != 0 ? p.maxNewClRatio : style.zeroCapRatio;
  double childRatio = p.maxChildClRatio != 0 ? p.maxChildClRatio : style.zeroCapRatio;
  double maxArea = p.maxClArea / 100 * _totalArea;
  if (maxArea == 0) maxArea = _totalArea;

  if (talk > 0 && style.startMessage) std::cout << style.startMessage << std::endl;
  printStatsHeader();
  printStats();
  if (style.preCluster) clusterDegree1Nodes();
  if (p.removeDup != 0) removeDuplicateEdges();

  auto ceilDiv = [](unsigned v, double by) {
    return static_cast<unsigned>(std::ceil(double(v) / by));
  };
  // The size at which the next graph is stored. With 1000 clusters, a growth of 2.5 and a cluster
  // ratio of 1.3 it is 400, and the steps aim for 770, 593, 457 and then 400.
  unsigned levelTarget = ceilDiv(levelSize(), p.levelGrowth);
  if (style.topFloor) levelTarget = std::max(levelTarget, p.sizeOfTop);
  unsigned fails = 0;
  bool stored = false;
  for (;;) {
    if (talk > 10 && style.levelMessage) std::cout << style.levelMessage << std::endl;
    const unsigned v = levelSize();
    const unsigned target = std::max(levelTarget, ceilDiv(v, p.clusterRatio));
    // The average grows as clusters merge, so the area limits loosen with it, up to maxArea.
    const double average = _totalArea / v;
    match(std::min(maxArea, average * childRatio), std::min(maxArea, average * newRatio), target,
          fails);
    const unsigned vNew = levelSize();
    if (talk > 10 && style.levelMessage)
      std::cout << "NewLevelSize: " << vNew << std::endl
                << "SizeOfTop:    " << p.sizeOfTop << std::endl;
    bool more = vNew > p.sizeOfTop;
    // A step without progress raises both area ratios by 1 to admit larger pairs. The count is not
    // reset by later progress, and the fifth such step ends the loop.
    if (vNew >= v) {
      newRatio += 1.0;
      childRatio += 1.0;
      if (fails > 3) more = false;
      ++fails;
    }
    if (levelTarget >= vNew) {
      // Done before the graph is made, so that parallel nets become one edge there.
      if (p.removeDup != 0) removeDuplicateEdges();
      printStats();
      addHGraph();
      const unsigned h = ceilDiv(vNew, p.levelGrowth);
      levelTarget = p.sizeOfTop;
      // Avoids a last level barely larger than the top. With a top of 200 and a growth of 2.5 the
      // bound is 350: a next size of 400 is kept, one of 160 or 300 goes straight to 200.
      if (p.sizeOfTop * (1 + (p.levelGrowth - 1) * 0.5) < h) {
        zovfatal(h >= p.sizeOfTop, "snap shot is incorrect");
        levelTarget = h;
      }
      stored = true;
    } else {
      stored = false;
    }
    if (!more) break;
  }
  // If the loop ended between two stored levels, the final clusters still need a graph, because
  // addTopLevelPartitioning demands that the last graph matches them.
  if (!stored) {
    if (p.removeDup != 0) removeDuplicateEdges();
    printStats();
    addHGraph();
  }
  addTopLevelPartitioning();
}
