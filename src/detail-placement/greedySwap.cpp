// Greedy swapping: cells joined by small nets exchange their exact
// locations, two or three at a time, while that shortens the wirelength.
#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <iostream>
#include <memory>
#include <vector>

#include "HGraph/hgWDims.h"
#include "ZovCommon/infolines.h"
#include "ZovCommon/zovtimer.h"
#include "overlapRem.h"
#include "swapPinCache.h"

namespace {

// A group of two or three distinct nodes, ascending; ordered as sets are.
struct Group {
  unsigned v[3];
  unsigned n;
  bool operator<(const Group& o) const {
    const unsigned m = std::min(n, o.n);
    for (unsigned i = 0; i < m; ++i)
      if (v[i] != o.v[i]) return v[i] < o.v[i];
    return n < o.n;
  }
  bool operator==(const Group& o) const {
    if (n != o.n) return false;
    for (unsigned i = 0; i < n; ++i)
      if (v[i] != o.v[i]) return false;
    return true;
  }
};

Group makeGroup(unsigned a, unsigned b, unsigned c, unsigned count) {
  Group g{{a, b, c}, count};
  std::sort(g.v, g.v + count);
  g.n = static_cast<unsigned>(std::unique(g.v, g.v + count) - g.v);
  return g;
}

// Candidates ordered by (key, index), smallest on top: a binary heap with
// each candidate's place, so that a changed key moves in log time.
class KeyHeap {
 public:
  explicit KeyHeap(std::vector<double> keys) : _key(std::move(keys)), _at(_key.size()) {
    _heap.resize(_key.size());
    for (unsigned i = 0; i < _heap.size(); ++i) _heap[i] = _at[i] = i;
    for (std::size_t k = _heap.size() / 2; k-- > 0;) down(k);
  }
  bool empty() const { return _heap.empty(); }
  unsigned top() const { return _heap[0]; }
  double topKey() const { return _key[_heap[0]]; }
  void change(unsigned i, double key) {
    _key[i] = key;
    up(_at[i]);
    down(_at[i]);
  }

 private:
  bool less(unsigned a, unsigned b) const {
    return _key[a] < _key[b] || (!(_key[b] < _key[a]) && a < b);
  }
  void place(std::size_t k, unsigned i) {
    _heap[k] = i;
    _at[i] = unsigned(k);
  }
  void up(std::size_t k) {
    const unsigned i = _heap[k];
    while (k > 0 && less(i, _heap[(k - 1) / 2])) {
      place(k, _heap[(k - 1) / 2]);
      k = (k - 1) / 2;
    }
    place(k, i);
  }
  void down(std::size_t k) {
    const unsigned i = _heap[k];
    const std::size_t n = _heap.size();
    for (;;) {
      std::size_t c = 2 * k + 1;
      if (c >= n) break;
      if (c + 1 < n && less(_heap[c + 1], _heap[c])) ++c;
      if (!less(_heap[c], i)) break;
      place(k, _heap[c]);
      k = c;
    }
    place(k, i);
  }

  std::vector<double> _key;
  std::vector<unsigned> _at;
  std::vector<unsigned> _heap;
};

}  // namespace

namespace {

// The five moves of a group X, Y(, Z) in the order they are weighed, bit k of
// a mask standing for cell k, and where they take the cells (locations l).
void groupMoves(const Point l[3], GroupMove moves[5]) {
  const Point none;
  const GroupMove all[5] = {{0b011, {l[1], l[0], none}},
                            {0b101, {l[2], none, l[0]}},
                            {0b110, {none, l[2], l[1]}},
                            {0b111, {l[2], l[0], l[1]}},
                            {0b111, {l[1], l[2], l[0]}}};
  std::copy(all, all + 5, moves);
}

// Per move and set of the group's cells on a net (bit k: cell k), the cells
// whose locations the move takes those of them that move to: the share of
// the move on the net depends on no other group cell off the net.
constexpr std::array<std::array<unsigned char, 8>, 5> kTargetCells = [] {
  // The cell whose location cell k moves to, per move; 3 where k stays.
  constexpr unsigned source[5][3] = {{1, 0, 3}, {2, 3, 0}, {3, 2, 1}, {2, 0, 1}, {1, 2, 0}};
  std::array<std::array<unsigned char, 8>, 5> t{};
  for (unsigned o = 0; o < 5; ++o)
    for (unsigned on = 0; on < 8; ++on)
      for (unsigned k = 0; k < 3; ++k)
        if ((on & (1u << k)) && source[o][k] < 3) t[o][on] |= 1u << source[o][k];
  return t;
}();

// Which moves fit the free space right of each cell (widths w, spaces s).
void fittingMoves(bool three, const double w[3], const double s[3], bool fits[5]) {
  fits[0] = s[1] >= w[0] && s[0] >= w[1];
  fits[1] = three && s[2] >= w[0] && s[0] >= w[2];
  fits[2] = three && s[2] >= w[1] && s[1] >= w[2];
  fits[3] = three && s[2] >= w[0] && s[0] >= w[1] && s[1] >= w[2];
  fits[4] = three && s[1] >= w[0] && s[2] >= w[1] && s[0] >= w[2];
}

// The best fitting move (cost[k] of move k) into d: the cells' targets and
// the gain -cost, -DBL_MAX when none fits.
void takeBestMove(greedySwapData& d, bool three, const Point l[3], const bool fits[5],
                  const double cost[5]) {
  d.targetX = l[0];
  d.targetY = l[1];
  d.gain = -DBL_MAX;
  auto consider = [&](double c, Point tx, Point ty, Point tz) {
    if (-c > d.gain) {
      d.gain = -c;
      d.targetX = tx;
      d.targetY = ty;
      d.targetZ = tz;
    }
  };
  if (fits[0]) consider(cost[0], l[1], l[0], d.targetZ);
  if (!three) return;
  d.targetZ = l[2];
  if (fits[1]) consider(cost[1], l[2], l[1], l[0]);
  if (fits[2]) consider(cost[2], l[0], l[2], l[1]);
  if (fits[3]) consider(cost[3], l[2], l[0], l[1]);
  if (fits[4]) consider(cost[4], l[1], l[2], l[0]);
}

}  // namespace

void RBPlacement::findBestGreedySwap(greedySwapData& d) {
  const HGraphWDimensions& hg = *_hgWDims;
  const bool three = d.cellZ != UINT_MAX;
  const unsigned cells[3] = {d.cellX, d.cellY, d.cellZ};
  Point l[3];
  double w[3] = {0.0, 0.0, 0.0}, s[3] = {0.0, 0.0, 0.0};
  for (unsigned k = 0; k < (three ? 3u : 2u); ++k) {
    l[k] = _placement[cells[k]];
    w[k] = hg.getNodeWidth(cells[k]);
    s[k] = getAvailSpace(cells[k]).first;
  }
  bool fits[5];
  fittingMoves(three, w, s, fits);
  GroupMove moves[5];
  groupMoves(l, moves);
  double cost[5] = {0.0, 0.0, 0.0, 0.0, 0.0};
  for (unsigned k = 0; k < 5; ++k) {
    if (!fits[k]) continue;
    unsigned m[3] = {UINT_MAX, UINT_MAX, UINT_MAX};
    Point t[3];
    unsigned n = 0;
    for (unsigned j = 0; j < 3; ++j)
      if (moves[k].mask & (1u << j)) {
        m[n] = cells[j];
        t[n++] = moves[k].target[j];
      }
    cost[k] = calcSwapCost(m[0], m[1], m[2], t[0], t[1], t[2], false);
  }
  takeBestMove(d, three, l, fits, cost);
}

void RBPlacement::greedySwapping() {
  const Verbosity& verb = _params.verb;
  const HGraphWDimensions& hg = *_hgWDims;
  if (verb.forActions > 0) std::cout << " Running greedy swapping ..." << std::endl;
  Timer timer;
  const double startHPWL = evalHPWL(_placement, hg, true);
  if (verb.forMajStats > 0) std::cout << "  HPWL before greedy swapping is " << startHPWL << "\n";

  // Groups from the nets of two and three pins.
  std::vector<Group> groups;
  for (const HGFEdge* e : hg.edges()) {
    const auto nodes = e->nodes();
    if (nodes.size() == 3) {
      groups.push_back(
          makeGroup(nodes[0]->getIndex(), nodes[1]->getIndex(), nodes[2]->getIndex(), 3));
    } else if (nodes.size() == 2) {
      const unsigned P = nodes[0]->getIndex(), Q = nodes[1]->getIndex();
      bool any = false;
      for (unsigned end : {P, Q})
        for (const HGFEdge* f : hg.getNodeByIdx(end).edges()) {
          if (f->getDegree() != 2) continue;
          for (const HGFNode* s : f->nodes()) {
            const unsigned S = s->getIndex();
            if (S == P || S == Q) continue;
            groups.push_back(makeGroup(P, Q, S, 3));
            any = true;
          }
        }
      if (!any) groups.push_back(makeGroup(P, Q, 0, 2));
    }
  }
  std::sort(groups.begin(), groups.end());
  groups.erase(std::unique(groups.begin(), groups.end()), groups.end());
  if (verb.forMajStats > 3) std::cout << "Number of potential moves " << groups.size() << "\n";

  auto movable = [&](unsigned v) {
    return _isCoreCell[v] && !_isFixed[v] && _inSubRow[v] && !hg.isNodeMacro(v);
  };
  auto fitEach = [&](unsigned a, unsigned b) {
    return hg.getNodeWidth(a) <= getAvailSpace(b).first &&
           hg.getNodeWidth(b) <= getAvailSpace(a).first;
  };
  std::vector<greedySwapData> cands;
  auto addPair = [&](unsigned a, unsigned b) {
    greedySwapData d;
    d.cellX = a;
    d.cellY = b;
    d.gain = -DBL_MAX;
    cands.push_back(d);
  };
  for (const Group& g : groups) {
    if (g.n == 2) {
      if (movable(g.v[0]) && movable(g.v[1]) && fitEach(g.v[0], g.v[1])) addPair(g.v[0], g.v[1]);
    } else if (g.n == 3) {
      const unsigned X = g.v[0], Y = g.v[1], Z = g.v[2];
      if (movable(Z)) {
        const bool mX = movable(X), mY = movable(Y);
        if (mX && mY) {
          greedySwapData d;
          d.cellX = X;
          d.cellY = Y;
          d.cellZ = Z;
          d.gain = -DBL_MAX;
          cands.push_back(d);
        } else if (mX) {
          if (fitEach(X, Z)) addPair(X, Z);
        } else if (mY) {
          if (fitEach(Y, Z)) addPair(Y, Z);
        }
      } else if (movable(X) && movable(Y) && fitEach(X, Y)) {
        addPair(X, Y);
      }
    }
  }
  groups.clear();
  groups.shrink_to_fit();
  if (verb.forMajStats > 3)
    std::cout << "Number of initial possible moves " << cands.size() << "\n";

  // Pin boxes read in sequence by the costs below; kept current per move.
  SwapPinCache pinCache(*this);
  std::vector<greedySwapData> kept;
  for (greedySwapData& d : cands) {
    findBestGreedySwap(d);
    if (d.gain != -DBL_MAX && d.gain >= 1e-6) kept.push_back(d);
  }
  cands.clear();
  cands.shrink_to_fit();
  if (verb.forMajStats > 3) std::cout << "Number of final possible moves " << kept.size() << "\n";

  // The kept candidates by gain, largest first, earlier first on ties.
  std::vector<double> negGains(kept.size());
  for (unsigned i = 0; i < kept.size(); ++i) negGains[i] = -kept[i].gain;
  KeyHeap byGain(std::move(negGains));
  const double firstBest = kept.empty() ? 0.0 : -byGain.topKey();

  // Affected cells, and for every cell the kept candidates that hold it.
  std::vector<unsigned> memberFirst(_placement.size() + 1, 0);
  for (const greedySwapData& d : kept)
    for (unsigned v : {d.cellX, d.cellY, d.cellZ})
      if (v != UINT_MAX) ++memberFirst[v + 1];
  for (std::size_t i = 1; i < memberFirst.size(); ++i) memberFirst[i] += memberFirst[i - 1];
  std::vector<unsigned> holding(memberFirst.back());
  {
    std::vector<unsigned> fill(memberFirst.begin(), memberFirst.end() - 1);
    for (unsigned i = 0; i < kept.size(); ++i)
      for (unsigned v : {kept[i].cellX, kept[i].cellY, kept[i].cellZ})
        if (v != UINT_MAX) holding[fill[v]++] = i;
  }
  // Per kept candidate and net of its cells, the net's share of each move
  // cost, kept while the net's pins and the group stay where they were.
  struct NetShare {
    unsigned net;
    unsigned pinFirst;
    unsigned version;       // of the net when the shares were taken
    unsigned char cells;    // bit k: cell k has a pin on the net
    unsigned char known;    // bit o: the share of move o and bit o of changes are current
    unsigned char changes;  // bit o: move o changes the net's wirelength
  };
  std::vector<GroupPin> groupPinList;
  std::vector<NetShare> shares;
  std::vector<unsigned> shareFirst(kept.size() + 1, 0), termFirst(kept.size() + 1, 0);
  {
    std::size_t pins = 0;
    for (const greedySwapData& d : kept)
      for (unsigned v : {d.cellX, d.cellY, d.cellZ})
        if (v != UINT_MAX) pins += pinCache._nodeFirst[v + 1] - pinCache._nodeFirst[v];
    groupPinList.reserve(pins);
    shares.reserve(pins);
  }
  for (unsigned i = 0; i < kept.size(); ++i) {
    const unsigned cells[3] = {kept[i].cellX, kept[i].cellY, kept[i].cellZ};
    const std::size_t from = groupPinList.size();
    groupPins(pinCache, cells, cells[2] == UINT_MAX ? 2 : 3, groupPinList);
    for (std::size_t p = from; p < groupPinList.size(); ++p) {
      if (p == from || groupPinList[p].net != groupPinList[p - 1].net)
        shares.push_back(NetShare{groupPinList[p].net, unsigned(p), 0, 0, 0, 0});
      shares.back().cells |= static_cast<unsigned char>(1u << groupPinList[p].cell);
    }
    shareFirst[i + 1] = unsigned(shares.size());
    termFirst[i + 1] =
        termFirst[i] + (shareFirst[i + 1] - shareFirst[i]) * (cells[2] == UINT_MAX ? 1 : 5);
  }
  // Per share, one per move of its group; written before read, so left
  // uninitialised: the pages of groups never updated are never touched.
  const auto terms = std::make_unique_for_overwrite<double[]>(termFirst.back());
  // The end of the last share's pins.
  const unsigned pinEnd = unsigned(groupPinList.size());
  std::vector<unsigned> netVersion(hg.getNumEdges(), 0), cellVersion(_placement.size(), 0);
  std::vector<unsigned> groupVersion(3 * kept.size(), 0);
  // As findBestGreedySwap, from the kept shares.
  auto reevaluate = [&](unsigned i) {
    greedySwapData& d = kept[i];
    const bool three = d.cellZ != UINT_MAX;
    const unsigned numCells = three ? 3 : 2;
    const unsigned cells[3] = {d.cellX, d.cellY, d.cellZ};
    Point l[3];
    double w[3] = {0.0, 0.0, 0.0}, sp[3] = {0.0, 0.0, 0.0};
    unsigned moved = 0;  // bit k: cell k moved since the last visit
    for (unsigned k = 0; k < numCells; ++k) {
      l[k] = _placement[cells[k]];
      w[k] = hg.getNodeWidth(cells[k]);
      sp[k] = getAvailSpace(cells[k]).first;
      if (groupVersion[3 * i + k] != cellVersion[cells[k]]) {
        groupVersion[3 * i + k] = cellVersion[cells[k]];
        moved |= 1u << k;
      }
    }
    bool fits[5];
    fittingMoves(three, w, sp, fits);
    GroupMove moves[5];
    groupMoves(l, moves);
    unsigned wanted = 0;
    for (unsigned o = 0; o < 5; ++o)
      if (fits[o]) wanted |= 1u << o;
    const unsigned numMoves = three ? 5 : 1;
    // One sum per move, kept in registers across the shares.
    double c0 = 0.0, c1 = 0.0, c2 = 0.0, c3 = 0.0, c4 = 0.0;
    for (unsigned k = shareFirst[i]; k < shareFirst[i + 1]; ++k) {
      double* term = terms.get() + termFirst[i] + (k - shareFirst[i]) * numMoves;
      NetShare& sh = shares[k];
      // A share is stale once a pin of its net moved (a group cell on the
      // net included), or a cell whose location a moving pin goes to.
      if (sh.version != netVersion[sh.net]) {
        sh.version = netVersion[sh.net];
        sh.known = 0;
        sh.changes = 0;
      } else if (moved) {
        unsigned stale = 0;
        for (unsigned o = 0; o < numMoves; ++o)
          if (kTargetCells[o][sh.cells] & moved) stale |= 1u << o;
        sh.known &= static_cast<unsigned char>(~stale);
        sh.changes &= static_cast<unsigned char>(~stale);
      }
      auto take = [&](unsigned o, double& sum) {
        if (!(wanted & (1u << o)) || !(moves[o].mask & sh.cells)) return;
        if (!(sh.known & (1u << o))) {
          sh.known |= static_cast<unsigned char>(1u << o);
          const GroupPin* first = groupPinList.data() + sh.pinFirst;
          const GroupPin* last =
              groupPinList.data() + (k + 1 < shares.size() ? shares[k + 1].pinFirst : pinEnd);
          if (groupNetTerm(*this, pinCache, cells, numCells, first, last, moves[o], term[o]))
            sh.changes |= static_cast<unsigned char>(1u << o);
        }
        if (sh.changes & (1u << o)) sum += term[o];
      };
      take(0, c0);
      if (!three) continue;
      take(1, c1);
      take(2, c2);
      take(3, c3);
      take(4, c4);
    }
    const double cost[5] = {c0, c1, c2, c3, c4};
    takeBestMove(d, three, l, fits, cost);
  };

  // Per member, the members sharing a net with it, ascending.
  std::vector<unsigned> affectedFirst(_placement.size() + 1, 0), affected;
  {
    std::vector<unsigned> stamp(_placement.size(), UINT_MAX);
    for (unsigned v = 0; v < _placement.size(); ++v) {
      affectedFirst[v] = unsigned(affected.size());
      if (memberFirst[v] == memberFirst[v + 1]) continue;
      for (const HGFEdge* e : hg.getNodeByIdx(v).edges())
        for (const HGFNode* nd : e->nodes()) {
          const unsigned u = nd->getIndex();
          if (memberFirst[u] == memberFirst[u + 1] || stamp[u] == v) continue;
          stamp[u] = v;
          affected.push_back(u);
        }
      std::sort(affected.begin() + affectedFirst[v], affected.end());
    }
    affectedFirst[_placement.size()] = unsigned(affected.size());
  }
  if (verb.forMajStats > 3) std::cout << "Finished filling in affected cells\n";
  MaxMem::update("Greedy Swapping");

  const double cutoff = std::max(1e-5 * startHPWL, std::max(0.01 * firstBest, 1e-6));
  if (verb.forMajStats > 3)
    std::cout << "Improvement cutoff " << cutoff << "\n which is "
              << std::floor(cutoff * 1e5 / startHPWL + 0.5) / 1000 << "% of starting HPWL\n";

  unsigned twoMoves = 0, threeMoves = 0;
  // The row of each moved cell before its first move.
  std::vector<unsigned> startRow(_placement.size(), UINT_MAX), movedCells;
  std::vector<unsigned> toUpdate;
  std::vector<char> seen(kept.size(), 0);
  bool firstChoice = true;
  while (!byGain.empty() && (firstChoice || -byGain.topKey() > 1e-6)) {
    firstChoice = false;
    const greedySwapData c = kept[byGain.top()];
    auto moveCell = [&](unsigned cell, const Point& p) {
      if (startRow[cell] == UINT_MAX) {
        startRow[cell] = _cellCoords[cell].coreRowIdx;
        movedCells.push_back(cell);
      }
      setLocation(cell, p);
    };
    moveCell(c.cellX, c.targetX);
    moveCell(c.cellY, c.targetY);
    if (c.cellZ != UINT_MAX) {
      moveCell(c.cellZ, c.targetZ);
      ++threeMoves;
    } else {
      ++twoMoves;
    }
    for (unsigned moved : {c.cellX, c.cellY, c.cellZ}) {
      if (moved == UINT_MAX) continue;
      pinCache.nodeMoved(moved);
      ++cellVersion[moved];
      for (unsigned j = pinCache._nodeFirst[moved]; j < pinCache._nodeFirst[moved + 1]; ++j)
        ++netVersion[pinCache._nodeNet[j]];
    }
    if (verb.forMajStats > 3)
      std::cout << "Just made move number " << twoMoves + threeMoves << "\n   Improvement "
                << c.gain << "\n   Two-cell moves so far " << twoMoves
                << "\n   Three-cell moves so far " << threeMoves << "\n";
    if (cutoff > c.gain) break;

    // Candidates holding a cell that shares a net with a moved cell.
    toUpdate.clear();
    for (unsigned moved : {c.cellX, c.cellY, c.cellZ}) {
      if (moved == UINT_MAX) continue;
      for (unsigned k = affectedFirst[moved]; k < affectedFirst[moved + 1]; ++k)
        for (unsigned a = affected[k], p = memberFirst[a]; p < memberFirst[a + 1]; ++p)
          if (!seen[holding[p]]) {
            seen[holding[p]] = 1;
            toUpdate.push_back(holding[p]);
          }
    }
    for (unsigned i : toUpdate) {
      seen[i] = 0;
      reevaluate(i);
      byGain.change(i, -kept[i].gain);
    }
    if (verb.forMajStats > 3) std::cout << "   Updates needed " << toUpdate.size() << "\n";
  }

  // A cell that ended in another row takes that row's orientation (the
  // moves were costed with the cells' orientations unchanged).
  for (unsigned v : movedCells) {
    const unsigned row = _cellCoords[v].coreRowIdx;
    if (_inSubRow[v] && row != startRow[v]) _placement.setOrient(v, _coreRows[row]._siteOrient);
  }

  const double finalHPWL = evalHPWL(_placement, hg, true);
  timer.stop();
  if (verb.forMajStats > 0) {
    std::cout << " Greedy swapping took " << timer << "\n"
              << "  Two-cell moves performed: " << twoMoves << "\n"
              << "  Three-cell moves performed: " << threeMoves << "\n"
              << "  HPWL after greedy swapping is " << finalHPWL << "\n";
    const double F = startHPWL == 0 ? 0.0 : (startHPWL - finalHPWL) / startHPWL;
    if (F < 0)
      std::cout << "  % increase in HPWL is " << std::trunc(-F * 1e5 + 0.5) / 1000 << "\n";
    else
      std::cout << "  % decrease in HPWL is " << std::floor(F * 1e5 + 0.5) / 1000 << "\n";
    std::cout << std::flush;
  }
}
