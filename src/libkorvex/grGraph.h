// The gcell grid graph: one node per gcell, one edge between neighbours, and
// the nets routed on it.
#pragma once

#include <cstdint>
#include <vector>

#include "libkorvex/grEdge.h"
#include "libkorvex/grNet.h"
#include "libkorvex/grNode.h"
#include "norb/dbObj.h"

namespace norb {
class net;
}

class grGraph {
 public:
  grGraph(uint32_t numX, uint32_t numY, uint32_t numLayers);
  ~grGraph();
  grGraph(const grGraph&) = delete;
  grGraph& operator=(const grGraph&) = delete;

  grNode* node(uint32_t x, uint32_t y) const { return nodes[static_cast<uint64_t>(x) * numY + y]; }

  // Overflow of the west (south) edge of gcell (x, y); 0 in column (row) 0.
  // The gcell must lie inside the grid.
  int32_t horizontalCong(int32_t x, int32_t y) const;
  int32_t verticalCong(int32_t x, int32_t y) const;
  void setHorizontalCapacity(uint32_t layer, int32_t tracks);
  void setVerticalCapacity(uint32_t layer, int32_t tracks);
  void addLocalUsage(grNode* n);
  void setNumNets(uint64_t n);
  grNet* createNet(norb::net* outside, uint64_t pinHint);
  grPin* createPin(uint32_t techLayer, grNet* net, int32_t x, int32_t y);

  double edgeCost(const grEdge* e, const grNet* net, double penalty) const;
  double pathCost(const grNet* net, const std::vector<grNode*>& path, double penalty,
                  double bendCost) const;
  void straight(int x1, int y1, int x2, int y2, std::vector<grNode*>& out) const;
  void patternRoute(const grNet* net, grNode* from, grNode* to, double penalty, double bendCost,
                    std::vector<grNode*>& path) const;
  bool mazeRoute(const grNet* net, grNode* from, grNode* to, int xlo, int ylo, int xhi, int yhi,
                 double penalty, double bendCost, std::vector<grNode*>& path);

  grNode** nodes = nullptr;
  uint32_t numX = 0;
  uint32_t numY = 0;
  uint32_t numLayers = 0;
  uint64_t numNets = 0;
  grNet** nets = nullptr;
  int32_t gcellWidth = 0;
  int32_t gcellHeight = 0;
  std::vector<double> searchCost;
  std::vector<int32_t> searchPrev;
  std::vector<uint32_t> searchSeen;
  std::vector<uint32_t> searchDone;
  uint32_t searchStamp = 0;

 private:
  void deleteNets();
  uint64_t netSlots = 0;
};

// Owner of one result list of a hierarchical overlap query: deletes the
// elements, then the list nodes, into the calling thread's free lists.
class grHierObjs {
 public:
  grHierObjs();
  ~grHierObjs();
  grHierObjs(const grHierObjs&) = delete;
  grHierObjs& operator=(const grHierObjs&) = delete;

  norb::dbObjList<norb::dbHierObj> list;
};
