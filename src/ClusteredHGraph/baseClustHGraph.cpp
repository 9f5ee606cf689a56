/*
 * Keeps a stack of ever coarser hypergraphs and carries node indices and partitions between its
 * levels. The graphs, their ownership flags and the fixed partitionings are indexed by level,
 * while a cluster map joins a level to the next, so a complete stack has one map fewer than
 * graphs. Partitions travel down one level at a time through mapPartitionings; node indices travel
 * up to the top through determineTopLevelPartition, which saveAsPartitioning uses to write the
 * final clustering.
 */
#include "ClusteredHGraph/baseClustHGraph.h"

#include <cmath>
#include <fstream>
#include <iostream>

#include "HGraph/hgFixed.h"
#include "ZovCommon/infolines.h"
#include "ZovCommon/zovassert.h"

BaseClusteredHGraph::BaseClusteredHGraph(const HGraphFixed& graph, const Parameters& params,
                                         const Partitioning* fixed, const Partitioning* /*initial*/)
    : _params(params) {
  // The caller's graph is borrowed, so it must outlive this object; the false flag keeps the
  // destructor from deleting it.
  _levels.push_back(&graph);
  _ownsHGraph.push_back(false);
  // Without constraints, each node gets the mask 2147483647 = 2^31 - 1, which has its low 31 bits
  // set.
  if (fixed)
    _fixedPartitionings.push_back(*fixed);
  else
    _fixedPartitionings.emplace_back(graph.getNumNodes(), PartitionIds(2147483647u));
}

// Reads one flag per level, so whoever pushes a graph must push its flag as well.
BaseClusteredHGraph::~BaseClusteredHGraph() {
  for (std::size_t k = 0; k < _levels.size(); ++k)
    if (_ownsHGraph[k]) delete _levels[k];
}

const HGraphFixed& BaseClusteredHGraph::getGraph(unsigned level) const {
  zovfatal(level < _levels.size(), "invalid level");
  return *_levels[level];
}

Partitioning& BaseClusteredHGraph::getFixedPartitioning(unsigned level) {
  zovfatal(level < _fixedPartitionings.size(), "invalid level (" << level << ")");
  return _fixedPartitionings[level];
}

const Partitioning& BaseClusteredHGraph::getFixedPartitioning(unsigned level) const {
  zovfatal(level < _fixedPartitionings.size(), "invalid level (" << level << ")");
  return _fixedPartitionings[level];
}

// The top level has no map, so the highest valid level here is getNumLevels() - 2.
const std::vector<unsigned>& BaseClusteredHGraph::getClusterMap(unsigned level) const {
  zovfatal(level < _clMaps.size(), "invalid level");
  return _clMaps[level];
}

// Each node copies the entry of its cluster: with the map {0, 0, 1}, nodes 0 and 1 take coarse[0]
// and node 2 takes coarse[1].
void BaseClusteredHGraph::mapPartitionings(const Partitioning& coarse, Partitioning& fine,
                                           unsigned level) const {
  zovfatal(level + 1 < _levels.size(), "level is out of range");
  const unsigned n = _levels[level]->getNumNodes();
  const std::vector<unsigned>& map = _clMaps[level];
  if (map.size() != n) {
    std::cout << "Mapping size:   " << map.size() << std::endl
              << "DestGraph size: " << n << std::endl
              << "level:          " << level << std::endl;
    zovfatal(false, "level and mapping have dif. size");
  }
  if (fine.size() < n) {
    std::cout << " Dest size " << fine.size() << " dest graph size " << n << std::endl;
    zovfatal(false, "partitions are undersized");
  }
  for (unsigned i = 0; i < n; ++i) fine[i] = coarse[map[i]];
}

int BaseClusteredHGraph::determineTopLevelPartition(int node, int level) const {
  const unsigned top = getNumLevels() - 1;
  // The count is tested as well because top wraps to a huge value on an empty stack, and the level
  // test alone would then pass.
  zovfatal(getNumLevels() >= 2 && level >= 0 && static_cast<unsigned>(level) < top,
           "level is out of range");
  unsigned v = static_cast<unsigned>(node);
  // Each step climbs one level. In a three-level stack, node 5 of level 0 becomes v =
  // _clMaps[0][5], then _clMaps[1][v].
  for (unsigned k = static_cast<unsigned>(level); k < top; ++k) v = _clMaps[k][v];
  return static_cast<int>(v);
}

unsigned BaseClusteredHGraph::computeCut(const HGraphFixed& graph, const Partitioning& part) const {
  unsigned cut = 0;
  for (const HGFEdge* e : graph.edges()) {
    bool in0 = false, out0 = false;
    for (const HGFNode* v : e->nodes()) {
      // A node allowed in partition 0 counts as inside even if it may also go elsewhere.
      if (part[v->getIndex()].isInPart(0))
        in0 = true;
      else
        out0 = true;
    }
    // A cut net of weight 1.2 adds 2; a net wholly on one side, or without nodes, adds nothing.
    if (in0 && out0) cut += static_cast<unsigned>(std::ceil(e->getWeight()));
  }
  return cut;
}

void BaseClusteredHGraph::saveAsPartitioning(const char* fileName) const {
  std::ofstream out(fileName);
  zovwarn(out.is_open(), "Could not open file " << fileName << " for writing" << std::endl);
  if (!out.is_open()) return;
  const HGraphFixed& graph = *_levels[0];
  out << "VESK sol 1.0 " << std::endl;
  out << TimeStamp(false).str() << User().str() << Platform().str() << std::endl;
  // Each top-level node is one partition, so the b numbers below run from 0 to this count less
  // one.
  out << "Regular partitions : " << _levels.back()->getNumNodes() << std::endl
      << "Pad partitions : " << 0 << std::endl
      << "Fixed Pads : " << 0 << std::endl
      << "Fixed NonPads : " << graph.getNumNodes() << std::endl;
  for (unsigned i = 0; i < graph.getNumNodes(); ++i) {
    // A one-level tree has no coarser level: each node is its own top node.
    const int top = getNumLevels() >= 2 ? determineTopLevelPartition(static_cast<int>(i), 0)
                                        : static_cast<int>(i);
    out << "  " << graph.getNodeByIdx(i).getName() << " : b" << top << std::endl;
  }
  // Reports write errors that arise after the file was opened, such as a full disk.
  zovwarn(out.good(), "Could not write file " << fileName << std::endl);
}
