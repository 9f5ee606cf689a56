// A routed net: its pins in gcells, its two-pin segments with their paths,
// and how often its paths use each grid edge.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace norb {
class net;
}
class grEdge;
class grNode;

class grPin {
 public:
  grPin();
  ~grPin();

  int32_t x = 0;
  int32_t y = 0;
  int32_t kind = 1;  // 2 marks a Steiner point
  int32_t layer = 0;
};

struct grSegment {
  grPin* from = nullptr;
  grPin* to = nullptr;
  std::vector<grNode*> path;
  std::vector<int32_t> layers;
};

// The grid edge between two neighbouring nodes; null when they are not neighbours.
grEdge* grEdgeBetween(const grNode* a, const grNode* b);

class grNet {
 public:
  explicit grNet(uint64_t pinHint);
  ~grNet();
  grNet(const grNet&) = delete;
  grNet& operator=(const grNet&) = delete;

  void addPin(grPin* pin);
  grSegment* addSegment(grPin* from, grPin* to);
  void addEdge(grEdge* edge);
  void removeEdge(grEdge* edge);
  void clearPath(grSegment& seg);
  void setPath(grSegment& seg, const std::vector<grNode*>& nodes);
  void ripup();
  std::vector<grEdge*> edges() const;
  double hpwl(double& width, double& height) const;

  std::vector<grPin*> pins;
  std::vector<grSegment> segments;
  std::unordered_map<grEdge*, uint32_t> edgeUse;
  norb::net* net = nullptr;
  bool local = false;
};
