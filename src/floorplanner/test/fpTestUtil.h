// Small in-memory floorplanning instances for the tests.
#ifndef FLOORPLANNER_TEST_FPTESTUTIL_H
#define FLOORPLANNER_TEST_FPTESTUTIL_H

#include <string>
#include <utility>
#include <vector>

#include "floorplanner/DB.h"

namespace fptest {

inline void addBlock(dovrelfp::DB& db, const std::string& name, float w, float h, float x = 0,
                     float y = 0) {
  auto& list = db.getNodes()->_nodes;
  dovrelfp::Node n(name, w * h, w / h, w / h, static_cast<int>(list.size()), false);
  n._placement = {x, y};
  n._subBlocks.push_back(n._index);
  list.push_back(n);
}

inline void addTerminal(dovrelfp::DB& db, const std::string& name, float x, float y) {
  auto& list = db.getNodes()->_terminals;
  dovrelfp::Node n(name, 0.f, 1.f, 1.f, static_cast<int>(list.size()), true);
  n._placement = {x, y};
  n._subBlocks.push_back(n._index);
  list.push_back(n);
}

struct P {
  std::string node;
  float ox = 0, oy = 0;
};

inline void addNet(dovrelfp::DB& db, const std::vector<P>& pins, float weight = 1.f,
                   std::string name = "") {
  auto& nets = db.getNets()->_nets;
  const int k = static_cast<int>(nets.size());
  if (name.empty()) name = "n" + std::to_string(k);
  dovrelfp::Net net(name, k, weight);
  for (const P& p : pins) net._pins.emplace_back(p.node, false, p.ox, p.oy, k);
  nets.push_back(net);
}

// Makes one square obstacle at (x, y) the instance's obstacles, in a square
// frame.
inline void setSquareObstacle(dovrelfp::DB& db, float side, float x, float y, float frame) {
  dovrelfp::Nodes obstacles;
  obstacles._nodes.emplace_back("o", side * side, 1.f, 1.f, 0, false);
  obstacles._nodes[0]._placement = {x, y};
  const float f[2] = {frame, frame};
  db.addObstacles(&obstacles, f);
}

// Makes the boxes (x, y, w, h) the instance's obstacles, in a frame of
// width fw and height fh.
inline void setObstacles(dovrelfp::DB& db, const std::vector<std::vector<float>>& boxes, float fw,
                         float fh) {
  dovrelfp::Nodes obstacles;
  for (const std::vector<float>& b : boxes) {
    const int k = static_cast<int>(obstacles._nodes.size());
    obstacles._nodes.emplace_back("o" + std::to_string(k), b[2] * b[3], b[2] / b[3], b[2] / b[3], k,
                                  false);
    obstacles._nodes.back()._placement = {b[0], b[1]};
    obstacles._nodes.back()._width = b[2];
    obstacles._nodes.back()._height = b[3];
  }
  const float f[2] = {fw, fh};
  db.addObstacles(&obstacles, f);
}

// Binds pins to nodes and rebuilds the terminal box.
inline void finish(dovrelfp::DB& db) {
  db.getNets()->updateNodeInfo(*db.getNodes());
  db.getNodes()->updatePinsInfo(*db.getNets());
  db.getNodes()->initNodesFastPOAccess(*db.getNets(), false);
  db.getNets()->initName2IdxMap();
  db.buildTermBBox();
}

}  // namespace fptest

#endif
