/*
 * Holds one floorplanning instance: blocks, terminals, nets, obstacles and a best copy of the
 * blocks. Constructors build it empty, cut out of a parent instance, or copied with optional
 * merging of parallel nets. The other methods measure the packing by extents, area and
 * half-perimeter wirelength, and move or resize blocks in place. Block placements are lower left
 * corners, and pin offsets are fractions of the block's size from its center. The total area and
 * the terminal box are cached, so changes to sizes or terminals must renew them.
 */
#include "floorplanner/DB.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <iostream>

#include "ZovCommon/zovassert.h"

namespace dovrelfp {

DB::DB()
    : _nodes(std::make_unique<Nodes>()),
      _nets(std::make_unique<Nets>()),
      _nodesBestCopy(std::make_unique<Nodes>()),
      _obstacles(std::make_unique<Nodes>()) {
  buildTermBBox();
}

DB::~DB() = default;

// Builds the instance for the inside of one cluster: the listed blocks become blocks 0, 1, 2 and
// so on, and whatever their nets reach outside becomes fixed terminals on or within the outline.
// An index listed twice makes two blocks, with the net pins going to the later one.
DB::DB(DB* db, std::vector<int>& subBlocks, Point& origin, float aspectRatio) : DB() {
  const Nodes& src = *db->_nodes;
  std::vector<int> newIndex(src.getNumNodes(), -1);
  float total = 0.f;
  for (std::size_t i = 0; i < subBlocks.size(); ++i) {
    zovfatal(subBlocks[i] >= 0 && static_cast<unsigned>(subBlocks[i]) < src.getNumNodes(),
             "sub-block index out of range: " << subBlocks[i]);
    const Node& s = src._nodes[subBlocks[i]];
    Node n(s._name, s._area, s._minAR, s._maxAR, static_cast<int>(i), false);
    n._isOrientFixed = s._isOrientFixed;
    // Keeps the parent's index, which is the way to carry results back to the parent instance.
    n._subBlocks.push_back(subBlocks[i]);
    n._placement = s._placement;
    _nodes->_nodes.push_back(std::move(n));
    newIndex[subBlocks[i]] = static_cast<int>(i);
    total += s._area;
  }
  float H = 0.f, W = 0.f;
  if (!subBlocks.empty()) {
    // From total = W * H and aspectRatio = W / H: a total of 200 with ratio 2 gives H = 10 and W =
    // 20. Without sub-blocks both stay 0, which avoids taking a ratio of nothing.
    H = std::sqrt(total / aspectRatio);
    W = H * aspectRatio;
  }
  // Moves a coordinate into the outline's own system and pins it to the nearest edge when outside.
  // With origin 100 and size 20, 90 becomes 0, 110 becomes 10 and 130 becomes 20.
  auto clamp = [](float v, float o, float size) {
    if (v < o) return 0.f;
    if (v > o + size) return size;
    return v - o;
  };

  const Nets& oldNets = *db->_nets;
  std::vector<char> taken(oldNets._nets.size(), 0);
  int k = 0, t = 0;
  for (std::size_t i = 0; i < subBlocks.size(); ++i) {
    const Node& s = src._nodes[subBlocks[i]];
    for (const NodePin& np : s._pins) {
      // A net shared by several of the listed blocks is met once per block but must be built once.
      if (taken[np.netIndex]) continue;
      taken[np.netIndex] = 1;
      const Net& old = oldNets._nets[np.netIndex];
      // Nets get weight 1 here, whatever their weight in the parent.
      Net net(old._name, k, 1.f);
      for (const pin& op : old._pins) {
        // -1 covers both real terminals and blocks that are not in the list; the two are treated
        // alike below.
        const int member = op._isTerminal ? -1 : newIndex[op._nodeIndex];
        if (member >= 0) {
          net._pins.emplace_back(_nodes->_nodes[member]._name, false, op._offsetX, op._offsetY, k,
                                 member);
        } else {
          const Node& on = src.getNode(op._isTerminal, op._nodeIndex);
          // Each outside pin gets a terminal of its own, so a node on three of these nets becomes
          // three terminals. An outside block is represented by its corner, not by its pin.
          Node term(on._name, 0.f, 1.f, 1.f, t, true);
          term._subBlocks.push_back(on._index);
          term._placement =
              Point{clamp(on._placement.x, origin.x, W), clamp(on._placement.y, origin.y, H)};
          _nodes->_terminals.push_back(std::move(term));
          net._pins.emplace_back(on._name, true, 0.f, 0.f, k, t);
          ++t;
        }
      }
      _nets->_nets.push_back(std::move(net));
      ++k;
    }
  }
  // The pins are bound before the best copy is taken, so the copy starts out with the same blocks
  // and pin data.
  _nodes->updatePinsInfo(*_nets);
  _nodes->initNodesFastPOAccess(*_nets, false);
  *_nodesBestCopy = *_nodes;
  *_obstacles = *db->_obstacles;
  _obstacleFrame[0] = db->_obstacleFrame[0];
  _obstacleFrame[1] = db->_obstacleFrame[1];
  // The delegated constructor built the box before any terminal existed, so it is built again
  // here.
  buildTermBBox();
}

namespace {
// A copy of `old` as net k. Each pin keeps its offsets for N, its current
// offsets and its orientation, so that binding the copy, which syncs turned
// blocks, leaves it as it was.
Net copyNet(const Net& old, int k, const Nodes& nodes) {
  Net net(old._name, k, old._weight);
  net._pins.reserve(old._pins.size());
  for (const pin& op : old._pins) {
    net._pins.push_back(op);
    pin& p = net._pins.back();
    p._nodeName = nodes.getNode(op._isTerminal, op._nodeIndex)._name;
    // The net is renumbered, so its pins must name the new number too; they would otherwise point
    // at the net's old position.
    p._netIndex = k;
  }
  return net;
}

// True when the net has at most two pins and they sit at the block centers. Two such nets between
// the same blocks have equal length wherever the blocks are, so they can be merged by adding
// weights without changing the weighted wirelength.
bool isSimpleNet(const Net& net) {
  if (net._pins.size() > 2) return false;
  for (const pin& p : net._pins)
    if (std::fabs(static_cast<double>(p._offsetX)) >= 1e-5 ||
        std::fabs(static_cast<double>(p._offsetY)) >= 1e-5)
      return false;
  return true;
}
}  // namespace

DB::DB(DB& db, bool compress)
    : _nodes(std::make_unique<Nodes>(*db._nodes)),
      _nets(std::make_unique<Nets>()),
      _nodesBestCopy(std::make_unique<Nodes>(*db._nodesBestCopy)),
      _obstacles(std::make_unique<Nodes>(*db._obstacles)),
      _area(db._area),
      _initArea(db._initArea),
      _rowHeight(db._rowHeight),
      _siteSpacing(db._siteSpacing) {
  _obstacleFrame[0] = db._obstacleFrame[0];
  _obstacleFrame[1] = db._obstacleFrame[1];
  // Without compression the nets keep their numbers, so the pin data copied along with the blocks
  // stays valid and needs no binding.
  if (!compress) {
    _nets->_nets = db._nets->_nets;
    _nets->_name2IdxMap = db._nets->_name2IdxMap;
    buildTermBBox();
    return;
  }
  const std::vector<Net>& old = db._nets->_nets;
  std::vector<char> taken(old.size(), 0);
  int k = 0;
  // Nets with a terminal are taken first and kept one by one; the passes below then deal with nets
  // between blocks.
  for (const Node& t : db._nodes->_terminals)
    for (const NodePin& np : t._pins) {
      if (taken[np.netIndex]) continue;
      taken[np.netIndex] = 1;
      _nets->_nets.push_back(copyNet(old[np.netIndex], k++, *db._nodes));
    }
  for (const Node& b : db._nodes->_nodes)
    for (const NodePin& np : b._pins) {
      // Nets with more than two pins or with off-center pins keep their own identity, as merging
      // them would alter their length.
      if (taken[np.netIndex] || isSimpleNet(old[np.netIndex])) continue;
      taken[np.netIndex] = 1;
      _nets->_nets.push_back(copyNet(old[np.netIndex], k++, *db._nodes));
    }
  // Untaken two-pin nets between two blocks: weights per block pair.
  const unsigned nb = db._nodes->getNumNodes();
  std::vector<std::vector<std::pair<int, float>>> pairs(nb);
  for (unsigned h = 0; h < nb; ++h)
    for (const NodePin& np : db._nodes->_nodes[h]._pins) {
      const Net& net = old[np.netIndex];
      if (taken[np.netIndex] || net._pins.size() != 2) continue;
      // Each pair is recorded at its lower index, so a net is counted once although both blocks
      // list it. A net with both pins on one block, or with a single pin, adds nothing and
      // disappears, as its length is zero.
      for (const pin& p : net._pins)
        if (!p._isTerminal && p._nodeIndex > static_cast<int>(h))
          pairs[h].emplace_back(p._nodeIndex, net._weight);
    }
  char name[64];
  for (unsigned h = 0; h < nb; ++h) {
    std::vector<std::pair<int, float>>& list = pairs[h];
    // Sorting brings equal partners together, and the stable order keeps the float sums below
    // reproducible.
    std::stable_sort(list.begin(), list.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < list.size();) {
      const int o = list[i].first;
      float w = 0.f;
      // Advances the outer loop's index past the whole group: weights 1 and 2 to the same partner
      // become one net of weight 3.
      for (; i < list.size() && list[i].first == o; ++i) w += list[i].second;
      std::snprintf(name, sizeof(name), "clusteredNet_%d", k);
      Net net(name, k, w);
      net._pins.emplace_back(_nodes->_nodes[h]._name, false, 0.f, 0.f, k, static_cast<int>(h));
      net._pins.emplace_back(_nodes->_nodes[o]._name, false, 0.f, 0.f, k, o);
      _nets->_nets.push_back(std::move(net));
      ++k;
    }
  }
  // Nets were renumbered, so the net indices in the copied blocks are stale until this call.
  _nodes->updatePinsInfo(*_nets);
  _nodes->initNodesFastPOAccess(*_nets, false);
  buildTermBBox();
}

// Copies the contents rather than the pointers, so both objects stay independent. The work vectors
// for scaled terminals and range ends are left out, since the methods that use them refill them
// first.
DB& DB::operator=(const DB& other) {
  if (this == &other) return *this;
  *_nodes = *other._nodes;
  *_nets = *other._nets;
  *_nodesBestCopy = *other._nodesBestCopy;
  *_obstacles = *other._obstacles;
  _obstacleFrame[0] = other._obstacleFrame[0];
  _obstacleFrame[1] = other._obstacleFrame[1];
  _area = other._area;
  _initArea = other._initArea;
  _rowHeight = other._rowHeight;
  _siteSpacing = other._siteSpacing;
  _termBBox = other._termBBox;
  return *this;
}

// Computed at the first call and then reused. Code that changes block sizes has to clear
// _initArea, as reduceCoreCellsArea does, or the old total comes back.
float DB::getNodesArea() const {
  if (!_initArea) {
    _area = _nodes->getNodesArea();
    _initArea = true;
  }
  return _area;
}

// Needs at least one block, since the sum is divided by the count.
float DB::getAvgHeight() const {
  float sum = 0.f;
  for (const Node& n : _nodes->_nodes) sum += n._height;
  return sum / static_cast<float>(_nodes->_nodes.size());
}

Point DB::getBottomLeftCorner() const {
  // Without blocks both corners are the origin, so the extents come out as 0 instead of a
  // difference of FLT_MAX values.
  if (_nodes->_nodes.empty()) return Point{};
  Point p{FLT_MAX, FLT_MAX};
  for (const Node& n : _nodes->_nodes) {
    p.x = std::min(p.x, n._placement.x);
    p.y = std::min(p.y, n._placement.y);
  }
  return p;
}

Point DB::getTopRightCorner() const {
  if (_nodes->_nodes.empty()) return Point{};
  Point p{-FLT_MAX, -FLT_MAX};
  for (const Node& n : _nodes->_nodes) {
    p.x = std::max(p.x, n._placement.x + n._width);
    p.y = std::max(p.y, n._placement.y + n._height);
  }
  return p;
}

float DB::getXSize() const { return getTopRightCorner().x - getBottomLeftCorner().x; }
float DB::getYSize() const { return getTopRightCorner().y - getBottomLeftCorner().y; }
// The area of the bounding box, whitespace included, unlike getNodesArea, which adds up the
// blocks.
float DB::evalArea() const { return getXSize() * getYSize(); }

namespace {
// Extents over the blocks that are macros needing floorplanning.
struct MacroExtent {
  float minX = FLT_MAX, minY = FLT_MAX, maxX = -FLT_MAX, maxY = -FLT_MAX;
  // Tells whether a block was counted; if not, the extremes still hold their inverted start values
  // and the callers return 0 instead.
  bool any = false;
};
MacroExtent macroExtent(const Nodes& nodes) {
  MacroExtent e;
  for (const Node& n : nodes._nodes) {
    if (!n._isMacro || !n._needsFP) continue;
    e.any = true;
    e.minX = std::min(e.minX, n._placement.x);
    e.minY = std::min(e.minY, n._placement.y);
    e.maxX = std::max(e.maxX, n._placement.x + n._width);
    e.maxY = std::max(e.maxY, n._placement.y + n._height);
  }
  return e;
}
}  // namespace

float DB::getXMaxWMacroOnly() const {
  MacroExtent e = macroExtent(*_nodes);
  return e.any ? e.maxX : 0.f;
}
float DB::getYMaxWMacroOnly() const {
  MacroExtent e = macroExtent(*_nodes);
  return e.any ? e.maxY : 0.f;
}
float DB::getXSizeWMacroOnly() const {
  MacroExtent e = macroExtent(*_nodes);
  return e.any ? e.maxX - e.minX : 0.f;
}
float DB::getYSizeWMacroOnly() const {
  MacroExtent e = macroExtent(*_nodes);
  return e.any ? e.maxY - e.minY : 0.f;
}

float DB::evalHPWL(bool useWts, bool scaleTerms) {
  // Must run before the loop, which reads the scaled positions it stores. The terminals' own
  // placements stay unchanged.
  if (scaleTerms) scaleTerminals();
  const std::vector<Node>& blocks = _nodes->_nodes;
  const std::vector<Node>& terms = _nodes->_terminals;
  float total = 0.f;
  for (const Net& net : _nets->_nets) {
    const std::size_t np = net._pins.size();
    // A net with fewer than two pins has no length.
    if (np < 2) continue;
    float minX = FLT_MAX, maxX = -FLT_MAX, minY = FLT_MAX, maxY = -FLT_MAX;
    for (const pin& p : net._pins) {
      const Node& n = p._isTerminal ? terms[p._nodeIndex] : blocks[p._nodeIndex];
      Point loc = n._placement;
      // Looked up by _index, so a terminal's index must equal its position in _terminals.
      if (p._isTerminal && scaleTerms) loc = _scaledTermLocs[n._index];
      float x, y;
      if (n._allPinsAtCenter) {
        x = loc.x + 0.5f * n._width;
        y = loc.y + 0.5f * n._height;
      } else {
        // The offset counts from the center as a fraction of the size: a block at 10 of width 8
        // with offset 0.25 has its pin at 10 + 0.75 * 8 = 16.
        x = loc.x + (0.5f + p._offsetX) * n._width;
        y = loc.y + (0.5f + p._offsetY) * n._height;
      }
      minX = std::min(minX, x);
      maxX = std::max(maxX, x);
      minY = std::min(minY, y);
      maxY = std::max(maxY, y);
    }
    const float len = (maxX - minX) + (maxY - minY);
    total += useWts ? len * net._weight : len;
  }
  return total;
}

// For each block pin on a net with terminals, finds the range of shifts that brings the pin
// between those terminals, raised by half the packing's extent. The median of all range ends
// minimizes the summed distance to the ranges. With extent 10, a pin at 4 and one terminal at 20,
// both ends are 21, and taking off 5 gives a shift of 16, which puts the pin at 20.
float DB::getOptimalRangeStart(bool horizontal) {
  const float half = 0.5f * (horizontal ? getXSize() : getYSize());
  _rangeEnds.clear();
  for (const Node& b : _nodes->_nodes) {
    const float loc = horizontal ? b._placement.x : b._placement.y;
    const float size = horizontal ? b._width : b._height;
    for (const NodePin& np : b._pins) {
      const Net& net = _nets->_nets[np.netIndex];
      const pin& own = net._pins[np.pinOffset];
      const float off = horizontal ? own._offsetX : own._offsetY;
      const float p = (loc + 0.5f * size) + off * size - half;
      float lo = FLT_MAX, hi = -FLT_MAX;
      bool anyTerm = false;
      for (const pin& q : net._pins) {
        // Pins on blocks move along with the packing, so just the terminals pull on a shift.
        if (!q._isTerminal) continue;
        const Node& t = _nodes->_terminals[q._nodeIndex];
        const float u = (horizontal ? t._placement.x : t._placement.y) - p;
        lo = std::min(lo, u);
        hi = std::max(hi, u);
        anyTerm = true;
      }
      // Also drops ranges whose terminal distances are not numbers, since lo and hi then keep
      // their inverted start values.
      if (!anyTerm || !(lo <= hi)) continue;
      _rangeEnds.push_back(lo);
      _rangeEnds.push_back(hi);
    }
  }
  if (_rangeEnds.empty()) {
    zovwarn(false, "Could not find optimal ranges.");
    return 0.f;
  }
  std::sort(_rangeEnds.begin(), _rangeEnds.end());
  const std::size_t n = _rangeEnds.size();
  // Ends are pushed in pairs, so n is even and at least 2, and both middle elements exist.
  return (_rangeEnds[n / 2 - 1] + _rangeEnds[n / 2]) * 0.5f;
}

void DB::updatePlacement(const std::vector<float>& xs, const std::vector<float>& ys) {
  const std::size_t nb = _nodes->_nodes.size();
  if (xs.size() < nb) zovwarn(false, "Too few locations specified.");
  // Surplus locations are ignored; with too few, the remaining blocks keep their placement.
  const std::size_t n = std::min(xs.size(), nb);
  zovfatal(ys.size() >= n, "fewer y than x locations: " << ys.size() << " vs " << n);
  for (std::size_t i = 0; i < n; ++i) _nodes->_nodes[i]._placement = Point{xs[i], ys[i]};
}

void DB::initPlacement(const Point& p) {
  for (Node& n : _nodes->_nodes) n._placement = p;
}

void DB::updateSlacks(const std::vector<float>& xSlacks, const std::vector<float>& ySlacks) {
  // Stricter than updatePlacement: more slacks than blocks is fatal, while fewer leave the
  // remaining blocks as they were.
  zovfatal(ySlacks.size() >= xSlacks.size() && xSlacks.size() <= _nodes->_nodes.size(),
           "slack vectors do not fit the blocks");
  for (std::size_t i = 0; i < xSlacks.size(); ++i) {
    _nodes->_nodes[i]._slackX = xSlacks[i];
    _nodes->_nodes[i]._slackY = ySlacks[i];
  }
}

void DB::shiftDesign(const Point& offset) {
  for (Node& n : _nodes->_nodes) {
    n._placement.x += offset.x;
    n._placement.y += offset.y;
  }
}

// Only sets the flag: a macro that is not tall stays a macro, and a block exactly at the limit is
// not marked.
void DB::markTallNodesAsMacros(float height) {
  for (Node& n : _nodes->_nodes)
    if (n._height > height) n._isMacro = true;
}

void DB::addObstacles(const Nodes* obstacles, const float* frame) {
  // Takes a copy, so the caller keeps its obstacles and may delete them afterwards.
  _obstacles = std::make_unique<Nodes>(*obstacles);
  _obstacleFrame[0] = frame[0];
  _obstacleFrame[1] = frame[1];
}

void DB::scaleTerminals() {
  if (!_nodes) return;
  _scaledTermLocs.resize(_nodes->_terminals.size());
  // A terminal box without extent in a direction leaves that direction as is.
  const float tx = _termBBox.getXSize(), ty = _termBBox.getYSize();
  // Stretches the terminals to the packing's present extent: a box 200 wide around a packing 100
  // wide gives 0.5, which takes a terminal at 150 to 75.
  const float xScale = tx > 0.f ? getXSize() / tx : 1.f;
  const float yScale = ty > 0.f ? getYSize() / ty : 1.f;
  for (const Node& t : _nodes->_terminals)
    _scaledTermLocs[t._index] = Point{xScale * t._placement.x, yScale * t._placement.y};
}

void DB::buildTermBBox() {
  _termBBox.clear();
  if (!_nodes) return;
  // Including the origin makes the box reach from 0, so scaling coordinates about the origin fits:
  // terminals from 50 to 200 give an extent of 200, not 150.
  _termBBox.put(Point{0.f, 0.f});
  for (const Node& t : _nodes->_terminals) {
    _termBBox.put(t._placement);
    _termBBox.put(Point{t._placement.x + t._width, t._placement.y + t._height});
  }
}

void DB::shiftOptimizeDesign(const Point& bl, const Point& tr, bool scaleTerms, Verbosity verb) {
  const bool say = verb.forActions != 0;
  if (_nodes->_nodes.empty()) return;
  // The outline must be larger than the packing in both directions. This also guarantees that the
  // lower limit of each offset does not exceed the upper one.
  if (!(tr.x - bl.x > getXSize() && tr.y - bl.y > getYSize())) {
    if (say) std::cout << "No shifting for HPWL minimization is performed. " << std::endl;
    return;
  }
  const Point cBL = getBottomLeftCorner(), cTR = getTopRightCorner();
  // The offsets that keep the packing inside the outline: for an outline 0..100 and a packing
  // 10..70 they run from -10 to 30.
  const Point lo{bl.x - cBL.x, bl.y - cBL.y}, hi{tr.x - cTR.x, tr.y - cTR.y};
  // The best range start places the packing's middle; the corner moves by
  // that less half the extent.
  const Point opt{getOptimalRangeStart(true) - 0.5f * getXSize(),
                  getOptimalRangeStart(false) - 0.5f * getYSize()};
  auto bound = [](float v, float l, float h) {
    v = v < l ? l : v;
    return h < v ? h : v;
  };
  const Point offset{bound(opt.x, lo.x, hi.x), bound(opt.y, lo.y, hi.y)};
  if (say) {
    // One stream for all messages, so that a redirection takes them all.
    char line[160];
    std::snprintf(line, sizeof(line), "currBBox: %.2f %.2f %.2f %.2f\n", cBL.x, cBL.y, cTR.x,
                  cTR.y);
    std::cout << line;
    std::snprintf(line, sizeof(line), "outBBox: %.2f %.2f %.2f %.2f\n", bl.x, bl.y, tr.x, tr.y);
    std::cout << line;
    std::cout << "offset.x: " << offset.x << " offset.y: " << offset.y << std::endl;
  }
  const float before = evalHPWL(true, scaleTerms);
  if (say) std::cout << "HPWL before shifting: " << before << std::endl;
  shiftDesign(offset);
  const float after = evalHPWL(true, scaleTerms);
  if (say) std::cout << "HPWL after shifting: " << after << std::endl;
  // The shift can make things worse, because the ranges ignore net weights and use unscaled
  // terminal positions, and the limits may cut it short. Hence the comparison on the real measure.
  if (after > before) {
    if (say) std::cout << "Undo-ing the shift..." << std::endl;
    shiftDesign(Point{-offset.x, -offset.y});
  }
  const float final = evalHPWL(true, scaleTerms);
  if (say) std::cout << "Final HPWL: " << final << std::endl;
}

void DB::shiftOptimizeDesign(float outlineWidth, float outlineHeight, bool scaleTerms,
                             Verbosity verb) {
  if (_nodes->_terminals.empty() || _nodes->_nodes.empty()) return;
  const Point bl = getBottomLeftCorner();
  // The outline starts at the packing's own corner, so the lower limits are 0 and the packing can
  // move just right and up.
  shiftOptimizeDesign(bl, Point{bl.x + outlineWidth, bl.y + outlineHeight}, scaleTerms, verb);
}

void DB::clean() {
  _nodes->_nodes.clear();
  _nodes->_terminals.clear();
  _nodesBestCopy->_nodes.clear();
  _nodesBestCopy->_terminals.clear();
  _obstacles->_nodes.clear();
  _obstacles->_terminals.clear();
  _nets->_nets.clear();
}

void DB::expandDesign(float maxX, float maxY) {
  const float xs = getXSize(), ys = getYSize();
  // Positions are stretched about the origin and sizes are not, so the result stays short of maxX:
  // in a packing 0..50 stretched to 100, a block at 40 of width 10 ends at 90. Factors below 1 are
  // not used.
  const float fx = maxX > xs ? maxX / xs : 1.f;
  const float fy = maxY > ys ? maxY / ys : 1.f;
  for (Node& n : _nodes->_nodes) {
    n._placement.x *= fx;
    n._placement.y *= fy;
  }
}

float DB::reduceCoreCellsArea(float layoutArea, float maxWS) {
  const float A = getNodesArea();
  // Whitespace is a fraction of the blocks' area here, so 15 percent is 0.15. If there is already
  // more than maxWS, nothing is changed.
  const float ws = (layoutArea - A) / A;
  if (ws > maxWS) return A;
  float M = 0.f;
  for (const Node& n : _nodes->_nodes)
    if (n._isMacro) M += n._width * n._height;
  // The target total is layoutArea / (maxWS + 1), and macros keep their area M, so f is (target -
  // M) / (A - M). With layout 200, A = 160, M = 60 and maxWS = 0.6 the target is 125 and f = 65 /
  // 100 = 0.65.
  const float f =
      (layoutArea - M * (maxWS + 1)) * (ws + 1) / ((maxWS + 1) * (layoutArea - (ws + 1) * M));
  for (Node& n : _nodes->_nodes)
    if (!n._isMacro) n._width *= f;
  // Widths changed, so the cached total must be dropped before it is asked for again.
  _initArea = false;
  return getNodesArea();
}

// Blocks are matched by index, so the best copy must hold the same blocks in the same order.
// Placement, size and orientation are stored; pins and nets are not touched.
void DB::saveInBestCopy() {
  zovfatal(_nodesBestCopy->_nodes.size() >= _nodes->_nodes.size(),
           "best copy holds fewer blocks than the instance");
  for (std::size_t i = 0; i < _nodes->_nodes.size(); ++i) {
    const Node& n = _nodes->_nodes[i];
    _nodesBestCopy->updatePlacement(static_cast<int>(i), false, n._placement.x, n._placement.y);
    _nodesBestCopy->updateHW(static_cast<int>(i), false, n._width, n._height);
    _nodesBestCopy->updateOrient(static_cast<int>(i), false, n._orient);
  }
}

// Writes the state of the last saveInBestCopy, not the current placement.
void DB::saveBestCopyPl(const char* baseName) const { _nodesBestCopy->savePl(baseName); }

}  // namespace dovrelfp
