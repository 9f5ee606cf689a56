// An edge between two neighbouring gcells, with one capacity and one use
// count per routing layer.
#pragma once

#include <cstdint>

class grNode;

class grEdge {
 public:
  explicit grEdge(uint32_t numLayers);
  ~grEdge();
  grEdge(const grEdge&) = delete;
  grEdge& operator=(const grEdge&) = delete;

  int32_t totalSupply() const;

  grNode* from = nullptr;  // west or south node
  grNode* to = nullptr;    // east or north node
  int32_t dir = 0;         // 0 horizontal, 1 vertical
  int32_t* capacity = nullptr;
  int32_t* layerUsage = nullptr;
  uint32_t numLayers = 0;
  int32_t usage = 0;
  double history = 0.0;
};
