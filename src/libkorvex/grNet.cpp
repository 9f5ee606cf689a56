/*
 * Keeps a net's segment paths in step with the usage stored on the shared grid edges. setPath and
 * clearPath walk neighbouring pairs of path nodes and call addEdge or removeEdge, which count uses
 * within the net, so two segments over one edge add just 1 to its usage. The net deletes its pins;
 * segments merely point at them.
 */
#include "libkorvex/grNet.h"

#include <algorithm>

#include "libkorvex/grEdge.h"
#include "libkorvex/grNode.h"

grPin::grPin() = default;
grPin::~grPin() = default;

grNet::grNet(uint64_t pinHint) { pins.reserve(pinHint); }

grNet::~grNet() {
  for (grPin* p : pins) delete p;
}

void grNet::addPin(grPin* pin) { pins.push_back(pin); }

grSegment* grNet::addSegment(grPin* from, grPin* to) {
  segments.push_back(grSegment{from, to, {}, {}});
  // The pointer holds until the next addSegment, which may move the vector's elements.
  return &segments.back();
}

void grNet::addEdge(grEdge* edge) {
  uint32_t& count = edgeUse[edge];
  if (++count == 1) ++edge->usage;
}

void grNet::removeEdge(grEdge* edge) {
  auto it = edgeUse.find(edge);
  if (it == edgeUse.end()) return;
  // Going from 2 uses to 1 changes nothing on the edge itself; its usage drops when the last
  // segment leaves.
  if (--it->second == 0) {
    edge->usage = edge->usage > 1 ? edge->usage - 1 : 0;
    edgeUse.erase(it);
  }
}

grEdge* grEdgeBetween(const grNode* a, const grNode* b) {
  if (a->east && a->east == b->west) return a->east;
  if (a->west && a->west == b->east) return a->west;
  if (a->north && a->north == b->south) return a->north;
  if (a->south && a->south == b->north) return a->south;
  return nullptr;
}

void grNet::clearPath(grSegment& seg) {
  for (size_t i = 1; i < seg.path.size(); ++i) {
    if (grEdge* e = grEdgeBetween(seg.path[i - 1], seg.path[i])) removeEdge(e);
  }
  seg.path.clear();
  seg.layers.clear();
}

void grNet::setPath(grSegment& seg, const std::vector<grNode*>& nodes) {
  // The old edges must be released while seg.path still lists them. nodes must not be seg.path
  // itself, since this call empties it.
  clearPath(seg);
  seg.path = nodes;
  for (size_t i = 1; i < seg.path.size(); ++i) {
    if (grEdge* e = grEdgeBetween(seg.path[i - 1], seg.path[i])) addEdge(e);
  }
}

void grNet::ripup() {
  for (grSegment& seg : segments) clearPath(seg);
}

std::vector<grEdge*> grNet::edges() const {
  std::vector<grEdge*> out;
  out.reserve(edgeUse.size());
  for (const auto& [e, count] : edgeUse) out.push_back(e);
  return out;
}

double grNet::hpwl(double& width, double& height) const {
  width = height = 0;
  if (pins.empty()) return 0;
  int32_t xlo = pins[0]->x, xhi = xlo, ylo = pins[0]->y, yhi = ylo;
  for (const grPin* p : pins) {
    xlo = std::min(xlo, p->x);
    xhi = std::max(xhi, p->x);
    ylo = std::min(ylo, p->y);
    yhi = std::max(yhi, p->y);
  }
  width = static_cast<double>(xhi) - xlo;
  height = static_cast<double>(yhi) - ylo;
  return width + height;
}
