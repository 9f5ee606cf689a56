/*
 * Shrinks a floorplanning instance by replacing groups of blocks with larger blocks and rebuilding
 * the nets between them. One path builds a new instance per layer, pairing blocks with strongly
 * connected partners until the count reaches a target; the other makes a single pass over a 6 by 6
 * grid of the current placement. Both fill a table from old to new block index that the net
 * rebuild reads, so blocks and terminals must be in place before the nets. The sub-block lists are
 * joined at each merge and so lead back to the starting blocks.
 */
#include "floorplanner/ClusterDB.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "ZovCommon/zovassert.h"

namespace dovrelfp {

namespace {
// Shared by all ClusterDB objects and flipped by each layer, so a run's result depends on the
// layers run before it in the process unless setDirection is called first.
bool direction = false;
}

bool ClusterDB::getDirection() { return direction; }
void ClusterDB::setDirection(bool forward) { direction = forward; }

bool sortNumConnections(const Point& a, const Point& b) { return a.y < b.y; }

ClusterDB::ClusterDB(DB* db, Command_Line* params) : _params(params), _db(db) {}

// After clusterMulti _newDB points to the same object as _oldDB, and clusterMultiPhysical hands
// _newDB to the caller, so deleting _oldDB alone avoids a double delete.
ClusterDB::~ClusterDB() { delete _oldDB; }

// With dontClusterMacros every macro stays out of merging; otherwise a macro stays out if it still
// needs floorplanning.
bool ClusterDB::isExcluded(const Node& n) const {
  if (_params->dontClusterMacros) return n._isMacro;
  return n._isMacro && n._needsFP;
}

unsigned ClusterDB::getTarget(unsigned numBlocks, const Command_Line& params) {
  unsigned target;
  if (params.maxTopLevelNodes == -9999) {
    // The default target is twice the square root of the block count, but at least 50: 10000
    // blocks give 200, while 400 blocks would give 40 and so get 50.
    const double t = std::trunc(2.0 * std::sqrt(static_cast<double>(numBlocks)));
    target = std::max(50u, static_cast<unsigned>(t));
  } else if (params.maxTopLevelNodes == 0) {
    std::cout << "maxTopLevelNodes has to be > 0" << std::endl;
    std::exit(1);
  } else {
    target = static_cast<unsigned>(params.maxTopLevelNodes);
  }
  if (params.lookAheadFP) target = std::min(target, 20u);
  return target;
}

void ClusterDB::clusterMulti(DB*& newDB) {
  delete _oldDB;
  // Merging works on a copy, so the macro marks set below do not reach _db.
  _oldDB = new DB(*_db, false);
  if (_params->dontClusterMacros) _oldDB->markTallNodesAsMacros(5.f * _oldDB->getAvgHeight());

  const unsigned target = getTarget(_db->getNumNodes(), *_params);
  // k is the rank of the partner to try, 1 being the strongest. A layer that merges nothing raises
  // it, so that the next layer looks further down the list; a layer that merges lowers it again,
  // by 4 when above 10 (11 becomes 7), else by 1.
  unsigned k = 1, level = 1;
  while (target < _oldDB->getNumNodes()) {
    _newDB = new DB();
    _newDB->addObstacles(_db->getObstacles(), _db->_obstacleFrame);
    const unsigned m = _oldDB->getNumNodes();
    cluster1Layer(level, k);
    const unsigned m2 = _newDB->getNumNodes();
    delete _oldDB;
    _oldDB = _newDB;
    ++level;
    if (m2 == m) {
      ++k;
      if (k == 101) break;
    } else if (k > 1) {
      k -= k > 10 ? 4 : 1;
    }
    // Gives up when the rank reaches a quarter of the layer's blocks, so the result can hold more
    // blocks than the target. With m = 40 the loop ends once k is 10.
    if (k >= m / 4) break;
  }
  // addWSPerNode works through _newDB. The caller gets a separate compressed copy, and this
  // instance stays owned through _oldDB.
  _newDB = _oldDB;
  addWSPerNode();
  newDB = new DB(*_oldDB, true);
}

// counter is both the new block's index and its position in _nodes, so the push and the increment
// must stay together. The return value is the index just used.
unsigned ClusterDB::copyAlone(const Node& b, std::vector<int>& oldToNew, unsigned& counter) {
  Node n(b._name, b._area, b._minAR, b._maxAR, static_cast<int>(counter), false);
  n._isMacro = b._isMacro;
  n._isOrientFixed = b._isOrientFixed;
  // Keeps its orientation; binding the nets turns the sizes and pins to it.
  n._orient = b._orient;
  n._needsFP = b._needsFP;
  n._subBlocks = b._subBlocks;
  _newDB->getNodes()->_nodes.push_back(std::move(n));
  oldToNew[b._index] = static_cast<int>(counter);
  return counter++;
}

void ClusterDB::cluster1Layer(unsigned level, unsigned k) {
  const std::vector<Node>& blocks = _oldDB->getNodes()->_nodes;
  const unsigned n = static_cast<unsigned>(blocks.size());
  const float A = _oldDB->getNodesArea();
  // A merged block must stay below a fifth of the layer's total area, which keeps one cluster from
  // swallowing its neighbours layer after layer.
  const float limit = static_cast<float>(0.2 * static_cast<double>(A));
  _nodesTouched.clear();
  _isTouched.assign(n, false);
  _numConnections.assign(n, 0.f);
  std::vector<char> seen(n, 0);
  std::vector<int> oldToNew(n, -1);
  unsigned counter = 0;
  char name[64];

  auto visit = [&](unsigned b, bool forward) {
    if (seen[b]) return;
    const Node& B = blocks[b];
    if (isExcluded(B)) {
      seen[b] = 1;
      copyAlone(B, oldToNew, counter);
      return;
    }
    const unsigned p = getClosestNode(b, seen, k, forward);
    // No free partner at this rank: b stays unseen, so a later block may still choose it, and the
    // sweep at the end copies it if none does.
    if (seen[p] || p == b) return;
    const Node& P = blocks[p];
    if (!(B._area + P._area < limit) || isExcluded(P)) {
      seen[b] = 1;
      copyAlone(B, oldToNew, counter);
      return;
    }
    seen[b] = seen[p] = 1;
    const bool bSmaller = B._area <= P._area;
    const Node& S = bSmaller ? B : P;
    const Node& G = bSmaller ? P : B;
    const float aS = S._area, aG = G._area;
    float minAR, maxAR;
    // The aspect range follows the block that dominates the shape: a lone macro, or a block over
    // 10 times larger. Areas within 10% get a near-square range. Otherwise the ranges are averaged
    // by area: areas 30 and 10 with minimum ratios 0.5 and 1.0 give (15 + 10) / 40 = 0.625.
    if (B._isMacro && !P._isMacro) {
      minAR = B._minAR, maxAR = B._maxAR;
    } else if (P._isMacro && !B._isMacro) {
      minAR = P._minAR, maxAR = P._maxAR;
    } else if (aG > 10.f * aS) {
      minAR = G._minAR, maxAR = G._maxAR;
    } else if (1.1 * static_cast<double>(aS) > static_cast<double>(aG)) {
      minAR = 0.7f, maxAR = 1.43f;
    } else {
      minAR = (G._minAR * aG + S._minAR * aS) / (aS + aG);
      maxAR = (G._maxAR * aG + S._maxAR * aS) / (aS + aG);
    }
    std::snprintf(name, sizeof(name), "Block_%u_%u", level, counter);
    Node c(name, B._area + P._area, minAR, maxAR, static_cast<int>(counter), false);
    c._subBlocks = B._subBlocks;
    c._subBlocks.insert(c._subBlocks.end(), P._subBlocks.begin(), P._subBlocks.end());
    _newDB->getNodes()->_nodes.push_back(std::move(c));
    oldToNew[b] = oldToNew[p] = static_cast<int>(counter);
    ++counter;
  };

  if (!direction) {
    // Block 0 is not visited on the way down; it can still be picked as a partner, or else the
    // sweep below copies it. For a single block the loop is skipped.
    if (n != 1)
      for (unsigned b = n - 1; b >= 1; --b) visit(b, false);
    direction = true;
  } else {
    for (unsigned b = 0; b < n; ++b) visit(b, true);
    direction = false;
  }
  // After this sweep every old block has an entry in oldToNew, which addNetsToNewDB uses as an
  // index without testing for -1.
  for (unsigned b = 0; b < n; ++b)
    if (!seen[b]) {
      seen[b] = 1;
      copyAlone(blocks[b], oldToNew, counter);
    }
  _newDB->getNodes()->_terminals = _oldDB->getNodes()->_terminals;
  addNetsToNewDB(*_oldDB->getNets(), *_newDB->getNets(), *_oldDB->getNodes(), *_newDB->getNodes(),
                 oldToNew);
}

// Relies on cluster1Layer having sized _numConnections and _isTouched to the layer and zeroed
// them. The result may be b itself or a block already seen, so the caller has to check both.
unsigned ClusterDB::getClosestNode(unsigned b, const std::vector<char>& seen, unsigned k,
                                   bool forward) {
  const Nodes& nodes = *_oldDB->getNodes();
  const Nets& nets = *_oldDB->getNets();
  const unsigned n = nodes.getNumNodes();
  for (const NodePin& np : nodes._nodes[b]._pins) {
    const Net& net = nets._nets[np.netIndex];
    // Each net spreads a weight of 1 over its pins, so small nets bind tighter: a shared two-pin
    // net adds 0.5, a ten-pin net 0.1.
    const double share = 1.0 / static_cast<double>(net._pins.size());
    for (const pin& p : net._pins) {
      if (p._isTerminal || static_cast<unsigned>(p._nodeIndex) == b) continue;
      const unsigned o = static_cast<unsigned>(p._nodeIndex);
      _numConnections[o] = static_cast<float>(static_cast<double>(_numConnections[o]) + share);
      if (!_isTouched[o]) {
        _isTouched[o] = true;
        _nodesTouched.push_back(o);
      }
    }
  }
  _candidates.clear();
  // Up to rank 10 just the connected blocks compete. Beyond that all blocks do, b included, which
  // lets unconnected blocks merge.
  if (k < 11) {
    if (_nodesTouched.empty()) return forward ? 0 : n - 1;
    for (unsigned o : _nodesTouched)
      _candidates.push_back(Point{static_cast<float>(o), _numConnections[o]});
  } else {
    for (unsigned o = 0; o < n; ++o)
      _candidates.push_back(Point{static_cast<float>(o), _numConnections[o]});
  }
  // Resets just the touched entries, so that the next call starts from zeros without clearing the
  // whole vector.
  for (unsigned o : _nodesTouched) {
    _numConnections[o] = 0.f;
    _isTouched[o] = false;
  }
  _nodesTouched.clear();

  // Equal weights in block order.
  std::sort(_candidates.begin(), _candidates.end(), [](const Point& a, const Point& c) {
    return sortNumConnections(a, c) || (!sortNumConnections(c, a) && a.x < c.x);
  });
  const std::size_t N = _candidates.size();
  auto idx = [&](std::size_t pos) { return static_cast<unsigned>(_candidates[pos].x); };
  if (N >= k) {
    // Starts at the k-th heaviest candidate and moves to lighter ones until one is free. With N =
    // 5 and k = 2 the positions tried are 3, 2, 1, 0.
    for (std::size_t pos = N - k + 1; pos-- > 0;)
      if (!seen[idx(pos)]) return idx(pos);
    return idx(N - k);
  }
  return !seen[idx(0)] ? idx(0) : idx(N - 1);
}

void ClusterDB::addNetsToNewDB(const Nets& oldNets, Nets& newNets, const Nodes& oldNodes,
                               Nodes& newNodes, const std::vector<int>& oldToNew) {
  std::vector<char> hasPin(newNodes.getNumNodes(), 0);
  std::vector<int> marked;
  int counter = 0;
  for (const Net& old : oldNets._nets) {
    Net net(old._name, counter, old._weight);
    // Clears the marks of the previous net, kept or not, without touching the rest of hasPin.
    for (int b : marked) hasPin[b] = 0;
    marked.clear();
    bool keep = false;
    int firstBlock = -1;
    for (const pin& op : old._pins) {
      if (op._isTerminal) {
        net._pins.emplace_back(newNodes._terminals[op._nodeIndex]._name, true, 0.f, 0.f, counter,
                               op._nodeIndex);
        keep = true;
        continue;
      }
      const int nb = oldToNew[op._nodeIndex];
      // A block gets one pin per net, placed by the first old pin that maps to it.
      if (hasPin[nb]) continue;
      const Node& NB = newNodes._nodes[nb];
      float ox = 0.f, oy = 0.f;
      if (NB._subBlocks.size() == 1) {
        // Offsets for N: binding the nets turns them to the block's
        // orientation, once.
        ox = op._origOffsetX;
        oy = op._origOffsetY;
      } else if (_params->clusterPhysical) {
        const float s = std::sqrt(NB._area);
        const Point c = NB._placement, o = oldNodes._nodes[op._nodeIndex]._placement;
        // Maps an old block's corner to a pin offset within a square of side s at the cluster's
        // corner, limited to -0.5..0.5. With s = 10 and the cluster at 20, a block at 25 gives 0
        // and one at 30 or beyond gives 0.5.
        auto rel = [s](float ov, float cv) {
          if (ov >= cv + s) return 0.5f;
          if (ov <= cv) return -0.5f;
          return (ov - cv) / s - 0.5f;
        };
        ox = rel(o.x, c.x);
        oy = rel(o.y, c.y);
      }
      net._pins.emplace_back(NB._name, false, ox, oy, counter, nb);
      hasPin[nb] = 1;
      marked.push_back(nb);
      // Repeats of one block were skipped above: a second block keeps the net.
      if (firstBlock < 0)
        firstBlock = nb;
      else
        keep = true;
    }
    // A net inside one cluster has no length left to optimize. Its number is reused, so net
    // indices stay equal to positions in _nets.
    if (!keep) continue;
    newNets._nets.push_back(std::move(net));
    ++counter;
  }
  newNodes.updatePinsInfo(newNets);
}

void ClusterDB::addWSPerNode() {
  // The later test wins: lookAheadFP overrides the whitespace factor. With dontClusterMacros and
  // maxWSHier at 15 a cluster's area grows by 1.15.
  float factor = 0.8f;
  if (_params->dontClusterMacros) factor = 1.f + _params->maxWSHier / 100.f;
  if (_params->lookAheadFP) factor = 0.01f;
  for (Node& n : _newDB->getNodes()->_nodes) {
    if (n._subBlocks.size() < 2) continue;
    n._area *= factor;
    // The ratio is width over height, so area 200 with a minimum ratio of 0.5 gives 10 by 20.
    n._width = std::sqrt(n._area * n._minAR);
    n._height = n._width / n._minAR;
  }
}

void ClusterDB::clusterMultiPhysical(DB*& newDB) {
  if (_db->getNumNodes() <= 50) {
    newDB = new DB(*_db, false);
    return;
  }
  delete _oldDB;
  _oldDB = new DB(*_db, false);
  if (_params->dontClusterMacros) _oldDB->markTallNodesAsMacros(_oldDB->getAvgHeight());
  _newDB = new DB();
  _newDB->addObstacles(_db->getObstacles(), _db->_obstacleFrame);
  std::vector<Node>& blocks = _oldDB->getNodes()->_nodes;
  const float W = _oldDB->getXSize(), H = _oldDB->getYSize();
  for (Node& b : blocks) {
    b._placement.x = std::clamp(b._placement.x, 0.f, W);
    b._placement.y = std::clamp(b._placement.y, 0.f, H);
  }
  std::vector<int> oldToNew(blocks.size(), -1);
  std::vector<char> taken(blocks.size(), 0);
  unsigned counter = 0;
  char name[64];
  std::vector<Node>& out = _newDB->getNodes()->_nodes;
  for (int r = 0; r < 6; ++r)
    for (int q = 0; q < 6; ++q) {
      const float x0 = q * W / 6, x1 = (q + 1) * W / 6, y0 = r * H / 6, y1 = (r + 1) * H / 6;
      std::vector<unsigned> members;
      for (unsigned i = 0; i < blocks.size(); ++i) {
        const Node& b = blocks[i];
        // Cell borders are inclusive on both sides, so a block on a shared border goes to the cell
        // reached first; taken keeps it out of the next one.
        if (taken[i] || b._placement.x < x0 || b._placement.x > x1 || b._placement.y < y0 ||
            b._placement.y > y1)
          continue;
        taken[i] = 1;
        if (b._isMacro) {
          // Macros take their numbers while the cell is scanned, and the cell's cluster takes the
          // next one afterwards.
          const unsigned c = copyAlone(b, oldToNew, counter);
          out[c]._placement = b._placement;
        } else {
          members.push_back(i);
        }
      }
      if (members.empty()) continue;
      float area = 0.f;
      std::vector<int> subs;
      for (unsigned i : members) {
        area += blocks[i]._area;
        subs.insert(subs.end(), blocks[i]._subBlocks.begin(), blocks[i]._subBlocks.end());
        oldToNew[i] = static_cast<int>(counter);
      }
      std::snprintf(name, sizeof(name), "Block_%d_%d", r, q);
      Node c(name, area, 0.5f, 2.f, static_cast<int>(counter), false);
      c._subBlocks = std::move(subs);
      c._placement = Point{x0, y0};
      out.push_back(std::move(c));
      ++counter;
    }
  for (unsigned i = 0; i < blocks.size(); ++i) {
    if (taken[i]) continue;
    const Node& b = blocks[i];
    std::cout << "Warning in ClusterDB " << b._name << "(" << b._placement.x << ", "
              << b._placement.y << ") out of layout region" << std::endl;
    const unsigned c = copyAlone(b, oldToNew, counter);
    out[c]._placement = Point{std::max(0.f, b._placement.x), std::max(0.f, b._placement.y)};
  }
  _newDB->getNodes()->_terminals = _oldDB->getNodes()->_terminals;
  // Runs before the nets are built, because their offsets are derived from the cluster's final
  // area.
  addWSPerNode();
  addNetsToNewDB(*_oldDB->getNets(), *_newDB->getNets(), *_oldDB->getNodes(), *_newDB->getNodes(),
                 oldToNew);
  // The caller now owns the instance; dropping the pointer keeps this object from holding on to
  // it.
  newDB = _newDB;
  _newDB = nullptr;
}

}  // namespace dovrelfp
