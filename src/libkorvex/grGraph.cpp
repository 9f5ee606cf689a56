/*
 * Builds the grid, links neighbouring nodes through shared edges, and owns nodes, edges and nets.
 * Nodes are stored column by column, with (x, y) at x * numY + y. setNumNets must come before
 * createNet because it fixes the number of slots, and createPin passes its pin to the net, which
 * then owns it.
 */
#include "libkorvex/grGraph.h"

grGraph::grGraph(uint32_t numX, uint32_t numY, uint32_t numLayers)
    : numX(numX), numY(numY), numLayers(numLayers) {
  uint64_t count = static_cast<uint64_t>(numX) * numY;
  nodes = new grNode*[count]();
  if (numX == 0 || numY == 0) return;
  for (uint32_t x = 0; x < numX; ++x) {
    for (uint32_t y = 0; y < numY; ++y) {
      grNode* n = new grNode;
      n->x = x;
      n->y = y;
      nodes[static_cast<uint64_t>(x) * numY + y] = n;
      if (x > 0) {
        // The loops run upward in x and y, so the west and south neighbours already exist and have
        // made the edge to this node. An edge is thus created once, by its west or south end.
        n->west = node(x - 1, y)->east;
        n->west->to = n;
      }
      if (x + 1 < numX) {
        n->east = new grEdge(numLayers);
        n->east->dir = 0;
        n->east->from = n;
      }
      if (y > 0) {
        n->south = node(x, y - 1)->north;
        n->south->to = n;
      }
      if (y + 1 < numY) {
        n->north = new grEdge(numLayers);
        n->north->dir = 1;
        n->north->from = n;
      }
    }
  }
}

grGraph::~grGraph() {
  uint64_t count = static_cast<uint64_t>(numX) * numY;
  for (uint64_t i = 0; i < count; ++i) {
    if (!nodes[i]) continue;
    // An edge hangs on two nodes; freeing through east and north alone deletes it once.
    delete nodes[i]->east;
    delete nodes[i]->north;
    delete nodes[i];
  }
  delete[] nodes;
  deleteNets();
}

void grGraph::deleteNets() {
  for (uint64_t i = 0; i < numNets; ++i) delete nets[i];
  delete[] nets;
  nets = nullptr;
  numNets = 0;
  netSlots = 0;
}

int32_t grGraph::horizontalCong(int32_t x, int32_t y) const {
  const grEdge* e = node(x, y)->west;
  return e ? e->usage - e->totalSupply() : 0;
}

int32_t grGraph::verticalCong(int32_t x, int32_t y) const {
  const grEdge* e = node(x, y)->south;
  return e ? e->usage - e->totalSupply() : 0;
}

void grGraph::setHorizontalCapacity(uint32_t layer, int32_t tracks) {
  if (layer >= numLayers) return;
  uint64_t count = static_cast<uint64_t>(numX) * numY;
  for (uint64_t i = 0; i < count; ++i) {
    if (nodes[i]->east) nodes[i]->east->capacity[layer] = tracks;
  }
}

void grGraph::setVerticalCapacity(uint32_t layer, int32_t tracks) {
  if (layer >= numLayers) return;
  uint64_t count = static_cast<uint64_t>(numX) * numY;
  for (uint64_t i = 0; i < count; ++i) {
    if (nodes[i]->north) nodes[i]->north->capacity[layer] = tracks;
  }
}

void grGraph::addLocalUsage(grNode* n) {
  // This raises usage directly, outside the per-net counts of grNet, so a rip-up does not take it
  // back.
  for (grEdge* e : {n->east, n->west, n->north, n->south}) {
    if (e) ++e->usage;
  }
}

void grGraph::setNumNets(uint64_t n) {
  // Earlier nets and their pins are deleted here, which leaves old pointers to them dangling.
  deleteNets();
  nets = new grNet*[n]();
  netSlots = n;
}

grNet* grGraph::createNet(norb::net* outside, uint64_t pinHint) {
  if (numNets >= netSlots) return nullptr;  // more nets than announced
  grNet* net = new grNet(pinHint);
  net->net = outside;
  nets[numNets++] = net;
  return net;
}

grPin* grGraph::createPin(uint32_t techLayer, grNet* net, int32_t x, int32_t y) {
  grPin* p = new grPin;
  p->x = x;
  p->y = y;
  p->layer = static_cast<int32_t>(techLayer);
  p->kind = 1;
  net->addPin(p);
  return p;
}

grHierObjs::grHierObjs() = default;

grHierObjs::~grHierObjs() {
  for (norb::dbHierObj* h : list) delete h;
  list.clear();
}
