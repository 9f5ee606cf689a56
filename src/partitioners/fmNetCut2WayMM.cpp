/*
 * Runs FM passes with the free and locked pins of each net counted separately per side, on rounded
 * net weights. resetTo binds a solution and calls reinitialize, which rebuilds locks, areas,
 * counts and cost; computeGains then fills the buckets, and each pickMoveApplyIt makes one move
 * until no candidate is left. Locked modules keep their side for the pass, so a larger net needs
 * no gain work for a side that already holds a locked pin.
 */
#include "partitioners/fmNetCut2WayMM.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "HGraph/hgFixed.h"
#include "PartEvals/talliesWCostsWWeights2way.h"
#include "ZovCommon/zovassert.h"

// Fills `weights` by edge index and returns the largest, 0 without edges. With the total at most
// INT_MAX, the cost, a sum over cut nets, fits an int, as does each weight that is cast later.
unsigned checkedNetWeights(const HGraphFixed& hgraph, std::vector<unsigned>& weights) {
  weights.resize(hgraph.getNumEdges());
  unsigned long long total = 0;
  unsigned largest = 0;
  for (unsigned e = 0; e < hgraph.getNumEdges(); ++e) {
    weights[e] = roundNetWeight(hgraph.getEdgeByIdx(e).getWeight());
    total += weights[e];
    largest = std::max(largest, weights[e]);
  }
  zovfatal(total <= static_cast<unsigned long long>(INT_MAX),
           " Net weights sum to " << total << ": too large for FM gains and cut costs\n");
  return largest;
}

FMNetCut2WayMoveManager::FMNetCut2WayMoveManager(const PartitioningProblem& problem,
                                                 const MultiStartPartitioner::Parameters& params,
                                                 bool allowCorkingNodes,
                                                 std::shared_ptr<const FMNetlist> netlist)
    : _problem(problem),
      _fixed(problem.getFixedConstr()),
      _hgraph(problem.getHGraph()),
      _netlistOwned(netlist ? std::move(netlist)
                            : std::make_shared<const FMNetlist>(problem.getHGraph())),
      _netlist(*_netlistOwned),
      _nets(problem.getHGraph().getNumEdges(), NetState{{0, 0}, {0, 0}, 1, 0, 0}),
      _areas(2, 0.0),
      _gainCont(problem.getHGraph().getNumNodes(), 2, params),
      _mod(problem.getHGraph().getNumNodes(), 0),
      _allowCorkingNodes(allowCorkingNodes) {
  zovfatal(problem.getNumPartitions() == 2,
           " The FM move managers partition into exactly 2 parts, not "
               << problem.getNumPartitions() << "\n");
  std::vector<unsigned> rounded;
  const unsigned largest = checkedNetWeights(_hgraph, rounded);
  for (unsigned e = 0; e < _nets.size(); ++e) {
    _nets[e].weight = rounded[e];
    _nets[e].pinBegin = _netlist.pinBegin(e);
    _nets[e].degree = _netlist.degreeOf(e);
  }
  const unsigned long long maxGain =
      static_cast<unsigned long long>(largest) * _hgraph.getMaxNodeDegree();
  _gainCont.setMaxGain(static_cast<unsigned>(
      std::min<unsigned long long>(maxGain, DestCentricGainContainerT::kMaxGainBound)));
  reinitTolerances();
}

// The capacities are copied, so a change in the problem takes effect only after this call; locks
// and net counts follow with the next reinitialize.
void FMNetCut2WayMoveManager::reinitTolerances() {
  for (unsigned p = 0; p < 2; ++p) {
    _maxAreas[p] = _problem.getMaxCapacities()[p][0];
    _minAreas[p] = _problem.getMinCapacities()[p][0];
  }
}

double FMNetCut2WayMoveManager::toleranceWindow() const {
  return std::min(_maxAreas[0] - _minAreas[0], _maxAreas[1] - _minAreas[1]);
}

// From a legal state a module as heavy as the window cannot pass the strict area tests of
// pickMoveApplyIt: it would take the source down to its minimum or below, or the target up to its
// maximum or beyond. It is therefore locked unless corking nodes are allowed.
bool FMNetCut2WayMoveManager::isMovable(unsigned module, double window) const {
  const unsigned d = 1 - sideAt(module);
  return _fixed[module].isInPart(d) && (_allowCorkingNodes || weightOf(module) < window);
}

void FMNetCut2WayMoveManager::writeAreas() {
  if (!_solution) return;
  for (unsigned p = 0; p < 2 && p < _solution->partArea.size(); ++p)
    if (!_solution->partArea[p].empty()) _solution->partArea[p][0] = _areas[p];
}

void FMNetCut2WayMoveManager::resetTo(PartitioningSolution& solution) {
  _solution = &solution;
  _part = &solution.part;
  _moveLog.resetTo(*_part);
  reinitialize();
}

void FMNetCut2WayMoveManager::reinitialize() {
  zovfatal(_part != nullptr, " Move manager used before resetTo\n");
  const Partitioning& part = *_part;
  const unsigned n = _hgraph.getNumNodes();
  zovfatal(part.size() >= n, "Size mismatch while reinit'ing PartEval:\n"
                                 << "HGraph.nodes == " << n << ", "
                                 << "Partitioning.size() == " << part.size() << std::endl);
  _gainCont.reinitialize();
  _areas[0] = _areas[1] = 0;
  // A pin counts as free exactly when its node may move in this pass, so
  // the counts and the gains agree on every node; the others are locked
  // from here on.
  const double window = toleranceWindow();
  for (unsigned m = 0; m < n; ++m) {
    zovfatal(part[m].isInPart(0) || part[m].isInPart(1), "module is not in any partition");
    const unsigned s = sideOf(m);
    _mod[m] = s ? kOnSide1 : 0;
    GainListEntry& e = _gainCont.entry(m, 1 - s);
    e._gain = 0;
    e._savedGain = 0;
    _areas[s] += weightOf(m);
    if (!isMovable(m, window)) _mod[m] |= kLocked;
  }
  writeAreas();
  // Net by net: the nets are read in order and the pins' states come from
  // the small per-module array.
  const std::uint8_t* mod = _mod.data();
  const unsigned* pinData = _netlist.pinData();
  unsigned cost = 0;
  for (NetState& ns : _nets) {
    const unsigned* pins = pinData + ns.pinBegin;
    // Pins on side 1, locked pins, and locked pins on side 1.
    unsigned onSide1 = 0, locked = 0, lockedOnSide1 = 0;
    // The states are 0 and 1 for free and locked on side 0, 2 and 3 on side 1. Pins 0, 1, 2, 3, 3
    // give onSide1 3, locked 3 and lockedOnSide1 2, hence free {1, 1} and locked {1, 2}.
    for (unsigned i = 0; i < ns.degree; ++i) {
      const unsigned state = mod[pins[i]];
      onSide1 += state >> 1;
      locked += state & kLocked;
      lockedOnSide1 += state == (kOnSide1 | kLocked);
    }
    ns.locked[1] = lockedOnSide1;
    ns.free[1] = onSide1 - lockedOnSide1;
    ns.locked[0] = locked - lockedOnSide1;
    ns.free[0] = ns.degree - onSide1 - ns.locked[0];
    if (onSide1 != 0 && onSide1 != ns.degree) cost += ns.weight;
  }
  _cost = cost;
  _moveLog.clear();
}

void FMNetCut2WayMoveManager::computeGains() {
  const double window = toleranceWindow();
  const unsigned n = _hgraph.getNumNodes();
  // The net counts are not touched here, so they match these locks only if the capacities are
  // still those that reinitialize used.
  for (unsigned m = 0; m < n; ++m)
    if (!isMovable(m, window)) _mod[m] |= kLocked;
  // The move uncuts a cut net whose only pin on this side is m, and cuts an
  // uncut net that keeps pins here; a net of m alone stays uncut. Summed
  // net by net, then inserted in module order.
  _gainSums.assign(n, 0);
  int* sums = _gainSums.data();
  const std::uint8_t* mod = _mod.data();
  const unsigned* pinData = _netlist.pinData();
  for (const NetState& ns : _nets) {
    const int w = static_cast<int>(ns.weight);
    int gainOf[2];
    // Locked pins count too, since they hold a net cut or whole like free ones. With two pins on
    // side 0, none on side 1 and weight 3, a side-0 pin gets 0 - 3 = -3.
    for (unsigned s = 0; s < 2; ++s)
      gainOf[s] =
          (ns.free[1 - s] + ns.locked[1 - s] > 0 ? w : 0) - (ns.free[s] + ns.locked[s] > 1 ? w : 0);
    const unsigned* pins = pinData + ns.pinBegin;
    for (unsigned i = 0; i < ns.degree; ++i) sums[pins[i]] += gainOf[mod[pins[i]] >> 1];
  }
  for (unsigned m = 0; m < n; ++m)
    if (!(mod[m] & kLocked)) _gainCont.insert(m, 1 - (mod[m] >> 1), sums[m]);
  _gainCont.resetAfterGainUpdate();
}

bool FMNetCut2WayMoveManager::pickMoveApplyIt() {
  for (;;) {
    GainListEntry* cand = _gainCont.getCandidate();
    if (!cand) return false;
    const unsigned m = _gainCont.moduleOf(cand);
    const unsigned s = sideAt(m), d = 1 - s;
    const double w = weightOf(m);
    // Both tests are strict, so a move that lands exactly on a bound is refused, and one refusal
    // drops the whole bucket.
    if (!(_areas[s] - w > _minAreas[s] && _areas[d] + w < _maxAreas[d])) {
      _gainCont.dropBucket();
      continue;
    }
    _areas[s] -= w;
    _areas[d] += w;
    writeAreas();
    // Set before updateGains, which then sees the mover as locked on d and leaves its gain alone.
    _mod[m] = static_cast<std::uint8_t>(kLocked | (d ? kOnSide1 : 0));
    cand->unlink();
    _moveLog.logMove(m, (*_part)[m]);
    (*_part)[m].setToPart(d);
    updateGains(m, s, d);
    _gainCont.resetAfterGainUpdate();
    return true;
  }
}

void FMNetCut2WayMoveManager::updateGains(unsigned m, unsigned from, unsigned to) {
  for (unsigned e : _netlist.netsOf(m)) {
    NetState& ns = _nets[e];
    const int a = static_cast<int>(ns.weight);
    const unsigned F = ns.free[from] + ns.locked[from];
    const unsigned T = ns.free[to] + ns.locked[to];
    const std::span<const unsigned> pins = pinsOf(ns);
    if (pins.size() == 2) {
      const unsigned o = pins[0] == m ? pins[1] : pins[0];
      if (!(_mod[o] & kLocked)) {
        // The pair goes from whole to cut or back, so the other pin's share swings between -a and
        // +a.
        if (sideAt(o) == from)
          _gainCont.updateGain(o, to, 2 * a);
        else
          _gainCont.updateGain(o, from, -2 * a);
      }
    } else if (ns.locked[to] == 0) {
      // Tested before the counts change. An empty target side means the net becomes cut, so its
      // free pins no longer pay for cutting it; a lone free pin there loses its chance to uncut
      // it. A locked pin on that side rules out both cases.
      if (ns.free[to] == 0)
        fixAllGains(e, a);
      else if (ns.free[to] == 1)
        fixOneGain(e, -a, to);
    }
    // The mover passes from free to locked between the two tests, because the second one needs the
    // counts after the move.
    --ns.free[from];
    ++ns.locked[to];
    if (pins.size() != 2 && ns.locked[from] == 0) {
      // With no pin left on the source the net is whole, and a move back would cut it; a single
      // free pin left could uncut it by following. In a three-pin net with F 2 and T 1, the target
      // pin gets -a above and the one left here +a.
      if (ns.free[from] == 0)
        fixAllGains(e, -a);
      else if (ns.free[from] == 1)
        fixOneGain(e, a, from);
    }
    // The cost follows the pin counts, pin by pin, so it stays exact.
    const bool cutBefore = F > 0 && T > 0;
    // The target holds m after the move, so the net is cut exactly when the source keeps a pin. F
    // 1, T 2 and weight 3 lower the cost by 3.
    const bool cutAfter = F > 1;
    if (cutAfter && !cutBefore) _cost += ns.weight;
    if (cutBefore && !cutAfter) _cost -= ns.weight;
  }
}

void FMNetCut2WayMoveManager::fixAllGains(unsigned net, int delta) {
  for (unsigned p : pinsOf(_nets[net]))
    if (!(_mod[p] & kLocked)) _gainCont.updateGain(p, 1 - sideAt(p), delta);
}

void FMNetCut2WayMoveManager::fixOneGain(unsigned net, int delta, unsigned partition) {
  for (unsigned p : pinsOf(_nets[net])) {
    // The mover is already locked and so never matches. The callers have checked that one free pin
    // is on this side, so the search ends at the first.
    if (_mod[p] == (partition ? kOnSide1 : 0)) {  // free and on that side
      _gainCont.updateGain(p, 1 - partition, delta);
      return;
    }
  }
}

double FMNetCut2WayMoveManager::getViolation() const {
  double v = 0;
  // Shortage and excess on both sides compete, with 0 as the floor: areas 58 and 42 within 45..55
  // give 3.
  for (unsigned p = 0; p < 2; ++p)
    v = std::max({v, _minAreas[p] - _areas[p], _areas[p] - _maxAreas[p]});
  return v;
}

double FMNetCut2WayMoveManager::getImbalance() const { return std::fabs(_areas[0] - _areas[1]); }
