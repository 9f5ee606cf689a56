#include "libkorvex/grNet.h"

#include "libkorvex/grEdge.h"

grPin::grPin() = default;
grPin::~grPin() = default;

grNet::grNet(uint64_t pinHint) { pins.reserve(pinHint); }

grNet::~grNet() {
  for (grPin* p : pins) delete p;
}

void grNet::addPin(grPin* pin) { pins.push_back(pin); }

grSegment* grNet::addSegment(grPin* from, grPin* to) {
  segments.push_back(grSegment{from, to, {}, {}});
  return &segments.back();
}

void grNet::addEdge(grEdge* edge) {
  uint32_t& count = edgeUse[edge];
  if (++count == 1) ++edge->usage;
}

void grNet::removeEdge(grEdge* edge) {
  auto it = edgeUse.find(edge);
  if (it == edgeUse.end()) return;
  if (--it->second == 0) {
    edge->usage = edge->usage > 1 ? edge->usage - 1 : 0;
    edgeUse.erase(it);
  }
}
