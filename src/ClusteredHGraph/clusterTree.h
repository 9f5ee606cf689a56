// The working cluster tree: one cluster per input node and one net per input
// net. Clustering rules merge clusters in place; after each coarsening step
// the live clusters are frozen into the next level of the stack.
#ifndef CLUSTEREDHGRAPH_CLUSTERTREE_H
#define CLUSTEREDHGRAPH_CLUSTERTREE_H

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <vector>

#include "ClusteredHGraph/baseClustHGraph.h"
#include "HGraph/hgBigAlloc.h"
#include "HGraph/hgFixed.h"
#include "Partitioning/partitionData.h"
#include "ZovCommon/r250.h"

class ClHG_ClusterTreeBase;
class ClHG_ClNet;

// One net of a cluster's cut-net list. The pin count is 32 bits wide, so a
// cluster holding more than 65535 pins of one net still sees the whole net.
// netId indexes the tree's nets. pos: the cluster's place in the net's cluster
// list while it is on the net.
struct ClHG_CutNet {
  unsigned netId;
  unsigned numPins;
  unsigned pos = UINT_MAX;
};

// A cluster's cut nets, with room for _cap entries: a slice of the tree's
// array of first lists, or a heap block.
class ClHG_CutNetList {
 public:
  ClHG_CutNet* begin() const { return _data; }
  ClHG_CutNet* end() const { return _data + _size; }
  ClHG_CutNet* data() const { return _data; }
  std::size_t size() const { return _size; }
  bool empty() const { return _size == 0; }
  ClHG_CutNet& operator[](std::size_t k) const { return _data[k]; }

 private:
  friend class ClHG_Cluster;
  friend class ClHG_ClusterTreeBase;
  ClHG_CutNet* _data = nullptr;
  unsigned _size = 0;
  unsigned _cap = 0;
};

// Clusters live in one array of the tree, indexed by id, one cache line
// each; the fields every candidate test reads come first.
class alignas(64) ClHG_Cluster {
 public:
  ClHG_Cluster(const HGFNode& node, ClHG_ClusterTreeBase& tree, PartitionIds fixed,
               PartitionIds part);
  ClHG_Cluster(ClHG_Cluster&&) = default;
  ClHG_Cluster(const ClHG_Cluster&) = delete;
  ClHG_Cluster& operator=(const ClHG_Cluster&) = delete;

  // This cluster absorbs `other`, which the caller then marks and discards.
  void mergeWith(ClHG_Cluster& other, ClHG_ClusterTreeBase& tree);

  unsigned _id;
  std::int16_t _tag = 32767;
  bool _terminal = false;
  bool _clusterable = true;
  PartitionIds _part;
  PartitionIds _fixed;
  double _area;
  // Scratch of the matching rules: the candidate's summed connection weight,
  // 0 between uses.
  double _connWeight = 0;
  ClHG_CutNetList _cutNets;
  // Nodes of the latest level that make up the cluster: a chain through the
  // tree's _mapNext from the first to the last.
  unsigned _mapFirst;
  unsigned _mapLast;
};

// One place of a net's cluster list: the cluster and its cut-net entry of
// the net. A cluster's entries move only while it is off every net (merging).
struct ClHG_NetSlot {
  ClHG_Cluster* cluster;
  ClHG_CutNet* entry;
};

// The clusters on a net: a slice of the tree's slot pool with room for every
// pin of the net, read as a list of clusters.
class ClHG_NetClusters {
 public:
  class iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = ClHG_Cluster*;
    using difference_type = std::ptrdiff_t;
    using pointer = ClHG_Cluster* const*;
    using reference = ClHG_Cluster* const&;
    iterator() = default;
    explicit iterator(const ClHG_NetSlot* p) : _p(p) {}
    reference operator*() const { return _p->cluster; }
    iterator& operator++() {
      ++_p;
      return *this;
    }
    iterator operator++(int) {
      iterator old = *this;
      ++_p;
      return old;
    }
    bool operator==(const iterator& o) const { return _p == o._p; }

   private:
    const ClHG_NetSlot* _p = nullptr;
  };

  iterator begin() const { return iterator(_data); }
  iterator end() const { return iterator(_data + _size); }
  std::size_t size() const { return _size; }
  bool empty() const { return _size == 0; }
  ClHG_Cluster* operator[](std::size_t k) const { return _data[k].cluster; }
  ClHG_Cluster* front() const { return _data[0].cluster; }
  ClHG_Cluster* back() const { return _data[_size - 1].cluster; }
  const ClHG_NetSlot* slots() const { return _data; }

 private:
  friend class ClHG_ClNet;
  ClHG_NetSlot* _data = nullptr;
  unsigned _size = 0;
};

class ClHG_ClNet {
 public:
  explicit ClHG_ClNet(const HGFEdge& edge);

  // Gives the net its slice of the tree's slot pool, room for _maxDegree.
  void bindSlots(ClHG_NetSlot* slots) { _clusters._data = slots; }
  // Swaps the last entry into the cluster's place; fatal when absent.
  void removeCluster(ClHG_Cluster& cluster);
  // The same for the cluster whose cut-net entry `entry` names this net,
  // found through the entry's position instead of a search.
  void removeClusterAt(ClHG_Cluster& cluster, unsigned entry) {
    if (entry >= cluster._cutNets.size()) notOnNet(cluster);
    ClHG_CutNet& mine = cluster._cutNets[entry];
    const unsigned pos = mine.pos;
    ClHG_NetSlot* slots = _clusters._data;
    if (pos >= _clusters._size || slots[pos].cluster != &cluster) notOnNet(cluster);
    const unsigned last = --_clusters._size;
    slots[pos] = slots[last];
    slots[pos].entry->pos = pos;
    mine.pos = UINT_MAX;
  }
  // Appends the cluster, whose cut-net entry `entry` names this net.
  void addCluster(ClHG_Cluster& cluster, unsigned entry) {
    const unsigned pos = _clusters._size++;
    ClHG_CutNet& mine = cluster._cutNets[entry];
    mine.pos = pos;
    _clusters._data[pos] = {&cluster, &mine};
  }

  unsigned _netId;
  unsigned _maxDegree;
  ClHG_NetClusters _clusters;
  // 0 once folded into a parallel net: dead for every later step.
  double _weight;

 private:
  [[noreturn]] void notOnNet(const ClHG_Cluster& cluster) const;
};

std::ostream& operator<<(std::ostream& os, const ClHG_ClNet& n);

// The hypergraph of one new level: one node per cluster, one net per live
// net that joins two or more clusters.
class HGraphFromSlice : public HGraphFixed {
 public:
  // The clusters of both lists of the tree become its nodes; their mappings
  // then name those nodes.
  HGraphFromSlice(ClHG_ClusterTreeBase& tree, unsigned numTerminals, std::vector<unsigned>& clMap,
                  Partitioning& fixed);
  ~HGraphFromSlice() override = default;
};

class ClHG_ClusterTreeBase : public BaseClusteredHGraph {
 public:
  ClHG_ClusterTreeBase(const HGraphFixed& graph, const Parameters& params,
                       const Partitioning* fixed, const Partitioning* initial);
  ~ClHG_ClusterTreeBase() override;

  void clusterDegree1Nodes();
  void clusterDegree2Nodes();
  void removeDuplicateEdges();
  // Freezes the live clusters as the next level.
  void addHGraph();
  // After the last addHGraph: the part ids of the top-level clusters.
  void addTopLevelPartitioning();

  // The cluster's lines: id, area, tag, cut nets, mappings, part and fixed ids.
  void printCluster(std::ostream& os, const ClHG_Cluster& c) const;
  // The nodes of the latest level that make up the cluster, in order.
  std::vector<unsigned> mappingsOf(const ClHG_Cluster& c) const;

  void printStatsHeader() const;
  void printStats() const;
  double evalCurrentClustering() const;

  // Advances the shared generator by n draws.
  static void spinRandomNumber(unsigned n);

  const std::vector<ClHG_Cluster*>& getClusters() const { return _clusters; }
  const std::vector<ClHG_Cluster*>& getUnclusterable() const { return _unclusterable; }
  const std::vector<ClHG_ClNet>& getNets() const { return _nets; }
  unsigned getNumTermClusters() const { return _numTermClusters; }
  double getTotalArea() const { return _totalArea; }
  double getMinNonZeroArea() const { return _minNonZeroArea; }

  // Shared by all trees and matching rules; seeded at its first draw.
  static RandomRawUnsignedT<RandomKernel250> _rng;

 protected:
  // For the matching mix-ins, whose constructors never build the tree
  // themselves (the most derived class does).
  ClHG_ClusterTreeBase() = default;

  // The non-terminal clusters.
  unsigned levelSize() const { return static_cast<unsigned>(_clusters.size()) - _numTermClusters; }

  void detachFromNets(ClHG_Cluster& c);
  void attachToNets(ClHG_Cluster& c);
  // Detaches both (first, then second), the one of smaller id absorbs the
  // other (tag 1), the survivor is attached again and tagged. Returns it.
  ClHG_Cluster* mergePair(ClHG_Cluster& first, ClHG_Cluster& second, std::int16_t survivorTag);
  // Deletes the clusters tagged 1 and drops them from _clusters, the others
  // keeping their order; absorbed terminal clusters leave the terminal count.
  void removeAbsorbedClusters();

  // The candidate tests shared by HEM, PinHEM, Random and GreedyHEM.
  static bool compatible(const ClHG_Cluster& a, const ClHG_Cluster& b) {
    return !(a._part & a._fixed & b._part & b._fixed).isEmpty();
  }
  bool isCandidate(const ClHG_Cluster& seed, const ClHG_Cluster& c, double maxChildArea,
                   double maxNewArea) const {
    if (!compatible(seed, c) || c._tag != 0 || &c == &seed || !c._clusterable) return false;
    return (c._area + seed._area <= maxNewArea && c._area <= maxChildArea) || c._area == 0 ||
           seed._area == 0;
  }
  bool passesSeedTest(const ClHG_Cluster& seed, double maxChildArea) const {
    return seed._tag == 0 && !seed._cutNets.empty() && seed._clusterable && !seed._terminal &&
           seed._area <= maxChildArea;
  }
  double connectionWeight(double base, double ac, double as) const {
    switch (_params.weightOption) {
      case 1:
        return base / std::min(ac, as);
      case 2:
        return base / std::max(ac, as);
      case 3:
        return base / (ac + as);
      case 4:
        return base / (ac * as);
      case 5:
        return base / std::sqrt(std::max(ac, as));
      case 6:
        return base / std::sqrt(ac + as);
      case 7:
        return base / std::sqrt(ac * as);
      default:
        return base;
    }
  }
  // Candidates of the seed on its nets of degree 2 to maxDegree, weighed by
  // the nets they share (summed in the candidates' _connWeight, back at 0
  // afterwards); the best ones (ties to the smaller area) go to `best`.
  // Returns the best weight. pinBase: a net's base is 2 x weight.
  double collectBestCandidates(const ClHG_Cluster& seed, double maxChildArea, double maxNewArea,
                               unsigned maxDegree, bool pinBase,
                               std::vector<ClHG_Cluster*>& adjNodes,
                               std::vector<ClHG_Cluster*>& bestNodes, bool talk);

  // Shuffles with a generator of its own, on the next automatic seed.
  template <class It>
  static void shuffleWithOwnSeed(It first, It last) {
    RandomNumberGeneratorT<RandomKernel250> local(0, 4294967295.0, UINT_MAX, Verbosity("silent"));
    auto draw = [&local](unsigned n) { return local.draw() % n; };
    randomShuffle(first, last, draw);
  }

  // The seeds of a matching level: the clusters at the positions of `order`
  // that pass the seed test, each offered to match(seed), which returns true
  // when it merged a pair, until numToCluster pairs are merged.
  template <class Match>
  void forEachSeed(const std::vector<unsigned>& order, unsigned numToCluster, double maxChildArea,
                   bool talk, Match match) {
    if (_clusters.empty() || numToCluster == 0) return;
    const std::size_t n = order.size();
    for (std::size_t k = 0; k < n; ++k) {
      if (numToCluster == 0) break;
      // Later seeds and their net lists are requested ahead.
      if (k + 16 < n) __builtin_prefetch(&_clusters[order[k + 16]]);
      if (k + 8 < n) __builtin_prefetch(_clusters[order[k + 8]]);
      if (k + 4 < n) __builtin_prefetch(_clusters[order[k + 4]]->_cutNets.data());
      if (k + 2 < n)
        for (const ClHG_CutNet& e : _clusters[order[k + 2]]->_cutNets)
          __builtin_prefetch(&_nets[e.netId]);
      ClHG_Cluster& seed = *_clusters[order[k]];
      if (talk)
        std::cout << "Choose node " << seed._id << " for matching."
                  << "  It has degree " << seed._cutNets.size() << std::endl;
      if (!passesSeedTest(seed, maxChildArea)) continue;
      if (talk) std::cout << " Node passed first test for clusterability" << std::endl;
      if (match(seed)) --numToCluster;
    }
  }

  // How a rule's level loop differs from the others.
  struct LevelLoopStyle {
    const char* startMessage;  // null: none
    const char* levelMessage;  // null: no per-level messages
    bool preCluster;           // degree-1 clustering before the first level
    bool topFloor;             // first level target at least sizeOfTop
    double zeroCapRatio;       // the cap ratio meant by an option of 0
  };
  // The shared level loop: caps, targets, storing levels, stopping at the
  // top size or after five failing levels. match(maxChildArea, maxNewArea,
  // target, fails) runs one matching level.
  void runLevelLoop(const LevelLoopStyle& style,
                    const std::function<void(double, double, unsigned, unsigned)>& match);

  // Every cluster ever made, by id; sized once, so pointers stay valid.
  static_assert(sizeof(ClHG_Cluster) == 64);
  std::vector<ClHG_Cluster> _store;
  std::vector<ClHG_Cluster*> _clusters;
  std::vector<ClHG_Cluster*> _unclusterable;
  unsigned _numTermClusters = 0;
  std::vector<ClHG_ClNet> _nets;
  double _totalArea = 0;
  double _minNonZeroArea = 0;
  std::vector<unsigned> _netScratch;
  // The next node of the same cluster, by node of the latest level; UINT_MAX
  // ends a chain.
  std::vector<unsigned> _mapNext;
  // The nets' cluster lists, one slice per net.
  std::unique_ptr<ClHG_NetSlot[], HGBigFree> _netSlotPool;

  // The clusters' first cut-net lists are slices of one array; a list that
  // outgrows its room moves to a heap block of its own.
  std::unique_ptr<ClHG_CutNet[], HGBigFree> _firstCutNets;
  std::size_t _numFirstCutNets = 0;
  ClHG_CutNet* _nextFirstCutNets = nullptr;
  // A heap block of room for n > 0.
  ClHG_CutNetList takeCutNets(std::size_t n);
  // Frees a heap block; the list is left empty.
  void releaseCutNets(ClHG_CutNetList& list);
  // The nets a merge adds to the survivor's list, in order.
  std::vector<ClHG_CutNet> _addedCutNets;

  friend class ClHG_Cluster;
  friend class HGraphFromSlice;

 private:
  // The rule of clusterDegree1Nodes and clusterDegree2Nodes.
  void mergeWithSmallestNeighbour(unsigned degree);
};

#endif
