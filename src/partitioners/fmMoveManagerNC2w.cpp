/*
 * Carries out an FM pass on the base's counts and gains: once the state is rebuilt, computeGains
 * fills the buckets and pickMoveApplyIt makes one move per call until it returns false. pickMove
 * searches the candidates for one the areas admit and leaves it in _moveModule, _moveFrom and
 * _moveTo; applyChosenMove locks it and corrects its neighbours' gains. uncutNets feeds the same
 * apply step to push whole nets to one side.
 */
#include "partitioners/fmMoveManagerNC2w.h"

#include <algorithm>
#include <iostream>

#include "Combi/mapping.h"
#include "HGraph/hgFixed.h"

FMMoveManagerNC2w::FMMoveManagerNC2w(const PartitioningProblem& problem,
                                     const MultiStartPartitioner::Parameters& params,
                                     bool allowCorkingNodes,
                                     std::shared_ptr<const FMNetlist> netlist)
    : FMMMbaseNC2w(problem, params, allowCorkingNodes, std::move(netlist)) {}

void FMMoveManagerNC2w::resetTo(PartitioningSolution& solution) {
  FMMMbaseNC2w::resetTo(solution);
  // Armed once per solution: the first computeGains uses it and clears it, so later passes run
  // without it.
  _wigglePending = _wiggleTerms;
}

void FMMoveManagerNC2w::computeGains() {
  const unsigned n = _hgraph.getNumNodes();
  if (_randomized && n > 0) {
    const Mapping order(n, n, Mapping::_Random);
    computeGainsOfModules(&order);
  } else {
    computeGainsOfModules(nullptr);
  }
  if (_wigglePending) {
    // Free neighbours of locked nodes go to the front of their buckets.
    for (unsigned i = 0; i < n; ++i) {
      if (!isLocked(i)) continue;
      for (unsigned e : _netlist.netsOf(i))
        for (unsigned p : _netlist.pinsOf(e))
          if (p != i && !isLocked(p)) _gainCont.updateGain(p, 1 - sideOf(p), 0);
    }
  }
  _wigglePending = false;
  _gainCont.resetAfterGainUpdate();
}

bool FMMoveManagerNC2w::pickMove() {
  int tries = 0;
  const auto& areas = _balance.getActualCaps();
  const auto& mins = _balance.getMinCaps();
  const auto& maxs = _balance.getMaxCaps();
  for (;;) {
    GainListEntry* cand = _gainCont.getCandidate();
    if (!cand) return false;
    const unsigned m = _gainCont.moduleOf(cand);
    const unsigned d = _gainCont.destOf(cand);
    const unsigned s = (*_part)[m].lowestNumPart();
    const double w = weightOf(m);
    _moveModule = m;
    _moveFrom = s;
    _moveTo = d;
    // Both bounds are inclusive: areas 52 and 48 with bounds 45..55 and weight 7 end at 45 and 55,
    // which is accepted.
    if (areas[s] - w >= mins[s] && areas[d] + w <= maxs[d]) return true;
    // A move may break the bounds only from a legal state; while a violation lasts, only moves
    // that pass the test above get through.
    if (_allowIllegalMoves && _balance.getMaxViolation() == 0) return true;
    ++tries;
    // With _unCork 3, up to three modules of a bucket are tried before it is dropped; with 1, the
    // first refusal drops it.
    if (tries < _unCork) {
      if (_gainCont.nextInBucket()) continue;
    }
    _gainCont.dropBucket();
    tries = 0;
  }
}

bool FMMoveManagerNC2w::pickMoveApplyIt() {
  if (!pickMove()) return false;
  applyChosenMove();
  return true;
}

void FMMoveManagerNC2w::applyChosenMove() {
  const unsigned m = _moveModule, s = _moveFrom, d = _moveTo;
  _gainCont.setPreferredDest(d);
  // The module is taken out and locked before the update, which skips locked pins and would
  // otherwise touch the mover's own gain.
  for (unsigned p = 0; p < 2; ++p) _gainCont.remove(m, p);
  setLocked(m, true);
  if (_useWts)
    updateAffectedModulesWW();
  else
    updateAffectedModules();
  _gainCont.resetAfterGainUpdate();
  // Logged before the assignment changes, so the log is given the former partition.
  _moveLog.logMove(m, (*_part)[m]);
  (*_part)[m].setToPart(d);
  _mod[m] = static_cast<std::uint8_t>(kLocked | (d ? kOnSide1 : 0));
  _balance.moveModuleTo(m, s, d);
  writeAreas();
}

void FMMoveManagerNC2w::updateAffectedModules() { updateAffectedModulesT<false>(); }
void FMMoveManagerNC2w::updateAffectedModulesWW() { updateAffectedModulesT<true>(); }

template <bool kWeighted>
void FMMoveManagerNC2w::updateAffectedModulesT() {
  const unsigned m = _moveModule, s = _moveFrom, d = _moveTo;
  const std::uint8_t* mod = _mod.data();
  // Free pins only: a locked module's side is never asked for.
  auto sideOfPin = [&](unsigned p) { return unsigned(mod[p] >> 1); };
  auto locked = [&](unsigned p) { return (mod[p] & kLocked) != 0; };
  const unsigned* pinData = _netlist.pinData();
  for (unsigned e : _netlist.netsOf(m)) {
    NetState& ns = _nets[e];
    const unsigned T = tally(ns, d), F = tally(ns, s);
    const int step = kWeighted ? ns.step : 1;
    const std::size_t degree = degreeOf(ns);
    const std::span<const unsigned> pins(pinData + ns.pinBegin, degree);
    if (degree == 2) {
      const unsigned o = pins[0] == m ? pins[1] : pins[0];
      if (!locked(o)) {
        // If both pins were on s, the net was uncut and the other pin's share goes from -step to
        // +step; if it was cut, from +step to -step. Hence the factor 2.
        if (sideOfPin(o) == s)
          _gainCont.updateGain(o, d, 2 * step);
        else
          _gainCont.updateGain(o, s, -2 * step);
      }
    } else if (!(ns.bits & kDead)) {
      // With m locked on d, a locked pin on the source side makes it dead.
      if (ns.bits & lockBit(s))
        ns.bits |= kDead;
      else
        ns.bits |= lockBit(d);
      if (F > 2 && T > 1) {
        // stays cut whatever moves next
      } else if (T == 0) {
        // The net was whole on s and is cut now, so moving another pin no longer costs anything:
        // -step becomes 0.
        for (unsigned p : pins)
          if (!locked(p)) _gainCont.updateGain(p, d, step);
      } else if (F == 1) {
        // The last pin leaves s, so the net becomes uncut and moving a pin back would cut it: 0
        // becomes -step.
        for (unsigned p : pins)
          if (!locked(p)) _gainCont.updateGain(p, s, -step);
      } else if (degree == 3) {
        // Here F is 2 and T is 1: the pin left on s can now uncut the net and the one on d no
        // longer can. Both may change, so the loop does not stop early.
        for (unsigned p : pins) {
          if (locked(p)) continue;
          if (sideOfPin(p) == s) {
            if (F == 2) _gainCont.updateGain(p, d, step);
          } else if (T == 1) {
            _gainCont.updateGain(p, s, -step);
          }
        }
      } else {
        // With four or more pins, F == 2 and T == 1 exclude each other, so at most one free pin
        // changes and the loop can stop there.
        for (unsigned p : pins) {
          if (locked(p)) continue;
          const bool onSource = sideOfPin(p) == s;
          if (onSource && F == 2) {
            _gainCont.updateGain(p, d, step);
            break;
          }
          if (!onSource && T == 1) {
            _gainCont.updateGain(p, s, -step);
            break;
          }
        }
      }
    }
    movePinOfNet(ns, d, F, T);
  }
}

void FMMoveManagerNC2w::uncutNets() {
  std::cerr << " Running net uncutting " << std::endl;
  reinitialize();
  computeGains();
  const auto& areas = _balance.getActualCaps();
  const auto& mins = _balance.getMinCaps();
  const auto& maxs = _balance.getMaxCaps();
  std::vector<unsigned> pins;
  for (const HGFEdge* edge : _hgraph.edges()) {
    const unsigned e = edge->getIndex();
    const unsigned degree = edge->getDegree();
    if (degree < 5 || degree > 30) continue;
    const unsigned t0 = tally(_nets[e], 0), t1 = tally(_nets[e], 1);
    if (t0 == 0 || t1 == 0) continue;
    if (t0 <= 2 && t1 <= 2) continue;
    // For each side: can all its pins move across, and with what gain sum?
    int bestSum = -1;
    unsigned bestInto = 2;
    for (unsigned side = 0; side < 2; ++side) {
      const unsigned into = 1 - side;
      double weight = 0;
      bool movable = true;
      int sum = 0;
      for (const HGFNode* pin : edge->nodes()) {
        const unsigned p = pin->getIndex();
        if (sideOf(p) != side) continue;
        if (isLocked(p) || !_fixed[p].isInPart(into)) {
          movable = false;
          break;
        }
        weight += weightOf(p);
        const GainListEntry& entry = _gainCont.entry(p, into);
        // Each gain is that of a lone move, so the sum is not the change in cost: with two pins on
        // a side this net adds 0 to each, although moving both uncuts it.
        sum += entry._gain + entry._savedGain;
      }
      // With 6 free on the target and 5 to spare on the source the room is 5, and a weight of
      // exactly 5 is refused.
      const double room =
          std::max(0.0, std::min(maxs[into] - areas[into], areas[side] - mins[side]));
      if (!movable || !(weight < room) || sum < 0) continue;
      if (sum > bestSum) {
        bestSum = sum;
        bestInto = into;
      }
    }
    if (bestInto == 2) continue;
    pins.clear();
    for (const HGFNode* pin : edge->nodes())
      if (sideOf(pin->getIndex()) != bestInto) pins.push_back(pin->getIndex());
    std::cerr << "Uncutting net " << e << " of degree " << degree << " into " << bestInto
              << " with sum of gains " << bestSum << "; will move " << pins.size() << " nodes "
              << std::endl;
    // The room was checked for the whole group, so pickMove's area test is not repeated. Each move
    // locks its module, which keeps later nets from pulling it back.
    for (unsigned p : pins) {
      if (isLocked(p)) continue;  // a node with two pins on the net
      _moveModule = p;
      _moveFrom = sideOf(p);
      _moveTo = bestInto;
      applyChosenMove();
    }
  }
  _gainCont.resetAfterGainUpdate();
}
