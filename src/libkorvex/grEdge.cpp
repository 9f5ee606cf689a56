/*
 * Allocates an edge's per-layer arrays zero-filled, frees them, and adds up the capacities into
 * one 32-bit supply.
 */
#include "libkorvex/grEdge.h"

grEdge::grEdge(uint32_t numLayers)
    : capacity(new int32_t[numLayers]()),
      layerUsage(new int32_t[numLayers]()),
      numLayers(numLayers) {}

grEdge::~grEdge() {
  delete[] capacity;
  delete[] layerUsage;
}

int32_t grEdge::totalSupply() const {
  int32_t sum = 0;
  for (uint32_t i = 0; i < numLayers; ++i) sum += capacity[i];
  return sum;
}
