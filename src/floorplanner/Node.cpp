/*
 * Keeps the geometry of blocks and terminals, and the links from them to the pins of the nets.
 * Sizes, orientations and places are first stored as given; updatePinsInfo then rebuilds every pin
 * list from the nets and brings the sizes and pins of turned blocks into line. changeOrient and
 * initNodesFastPOAccess work through those lists, so they belong after it. The vectors, the area
 * and the minima cover _nodes only, not _terminals.
 */
#include "floorplanner/Node.h"

#include <cfloat>
#include <cmath>

#include "ZovCommon/zovassert.h"

namespace dovrelfp {

// minAR must be above 0, since it divides. An area of 4 with minAR 0.25 gives width 1 and height
// 4. The height reads _width, so _width has to stay declared before _height.
Node::Node(const std::string& name, float area, float minAR, float maxAR, int index,
           bool isTerminal)
    : _area(area),
      _minAR(minAR),
      _maxAR(maxAR),
      _width(std::sqrt(area * minAR)),
      _height(_width / minAR),
      _index(index),
      _isTerminal(isTerminal),
      _name(name) {}

void Node::changeOrient(ORIENT o, Nets& nets) {
  if (o == _orient) return;
  // Only a change of parity swaps: a 2 by 6 block going from N to a quarter turn becomes 6 by 2.
  if (isQuarterTurn(o) != isQuarterTurn(_orient)) std::swap(_width, _height);
  for (const NodePin& np : _pins) nets._nets[np.netIndex]._pins[np.pinOffset].changeOrient(o);
  _orient = o;
  _swapDimsOnSync = false;
}

void Node::syncOrient(Nets& nets) {
  if (_swapDimsOnSync && isQuarterTurn(_orient)) std::swap(_width, _height);
  // The sizes now belong to the orientation: a later sync (of a copy) keeps them.
  _swapDimsOnSync = false;
  for (const NodePin& np : _pins) nets._nets[np.netIndex]._pins[np.pinOffset].changeOrient(_orient);
}

bool Node::calcAllPinsAtCenter(Nets& nets) const {
  for (const NodePin& np : _pins) {
    const pin& p = nets._nets[np.netIndex]._pins[np.pinOffset];
    // The negated equality makes a NaN offset count as off centre. A node without pins gives true.
    if (!(p._offsetX == 0.f) || !(p._offsetY == 0.f)) return false;
  }
  return true;
}

void Nodes::updatePlacement(int i, bool isTerminal, float x, float y) {
  getNode(isTerminal, i)._placement = Point{x, y};
}

void Nodes::updateOrient(int i, bool isTerminal, ORIENT o) {
  zovfatal(o >= 0 && o <= 7, "bad orient handed to putOrient");
  getNode(isTerminal, i)._orient = o;
}

void Nodes::updateHW(int i, bool isTerminal, float w, float h) {
  Node& n = getNode(isTerminal, i);
  n._width = w;
  n._height = h;
}

float Nodes::getNodesArea() const {
  float a = 0.f;
  for (const Node& n : _nodes) a += n._width * n._height;
  return a;
}

float Nodes::getMinHeight() const {
  // Without blocks the result stays FLT_MAX.
  float m = FLT_MAX;
  for (const Node& n : _nodes)
    if (n._height < m) m = n._height;
  return m;
}

float Nodes::getMinWidth() const {
  float m = FLT_MAX;
  for (const Node& n : _nodes)
    if (n._width < m) m = n._width;
  return m;
}

void Nodes::initNodesFastPOAccess(Nets& nets, bool clearAll) {
  for (Node& n : _nodes) n._allPinsAtCenter = clearAll ? false : n.calcAllPinsAtCenter(nets);
}

void Nodes::updatePinsInfo(Nets& nets) {
  // Emptying the lists first keeps a second call from entering pins twice.
  for (Node& n : _nodes) n._pins.clear();
  for (Node& n : _terminals) n._pins.clear();
  for (const Net& net : nets._nets)
    for (unsigned p = 0; p < net._pins.size(); ++p) {
      const pin& pn = net._pins[p];
      std::vector<Node>& list = pn._isTerminal ? _terminals : _nodes;
      zovfatal(pn._nodeIndex >= 0 && static_cast<std::size_t>(pn._nodeIndex) < list.size(),
               "pin of net " << net._name << " on a node index out of range: " << pn._nodeIndex);
      // The stored net._index later indexes nets._nets, so it must equal the net's position there.
      list[pn._nodeIndex]._pins.push_back(NodePin{static_cast<unsigned>(net._index), p});
    }
  for (Node& n : _nodes)
    if (n._orient != N) n.syncOrient(nets);
}

namespace {
template <class F>
std::vector<float> perBlock(const std::vector<Node>& nodes, F f) {
  std::vector<float> v;
  v.reserve(nodes.size());
  for (const Node& n : nodes) v.push_back(f(n));
  return v;
}
}  // namespace

std::vector<float> Nodes::getXLocs() const {
  return perBlock(_nodes, [](const Node& n) { return n._placement.x; });
}
std::vector<float> Nodes::getYLocs() const {
  return perBlock(_nodes, [](const Node& n) { return n._placement.y; });
}
std::vector<float> Nodes::getNodeWidths() const {
  return perBlock(_nodes, [](const Node& n) { return n._width; });
}
std::vector<float> Nodes::getNodeHeights() const {
  return perBlock(_nodes, [](const Node& n) { return n._height; });
}

}  // namespace dovrelfp
