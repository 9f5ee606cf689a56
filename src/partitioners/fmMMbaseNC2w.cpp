/*
 * Keeps the state of a two-way FM pass: pins per net on each side, cut cost, lock bits and module
 * gains. resetTo binds a solution and rebuilds counts, cost and gain range from its assignment,
 * and reinitialize repeats the rebuild for a new pass. computeGainsOfModules turns the counts into
 * gains, so it must run after them. The packed net state and the per-module side and lock bytes
 * are shared with the derived manager, which updates them move by move.
 */
#include "partitioners/fmMMbaseNC2w.h"

#include <algorithm>
#include <climits>

#include "Combi/mapping.h"
#include "HGraph/hgFixed.h"
#include "ZovCommon/zovassert.h"
#include "partitioners/fmNetCut2WayMM.h"

FMMMbaseNC2w::FMMMbaseNC2w(const PartitioningProblem& problem,
                           const MultiStartPartitioner::Parameters& params, bool allowCorkingNodes,
                           std::shared_ptr<const FMNetlist> netlist)
    : _problem(problem),
      _fixed(problem.getFixedConstr()),
      _mod(problem.getHGraph().getNumNodes(), 0),
      _gainCont(problem.getHGraph().getNumNodes(), problem.getNumPartitions(), params),
      _balance(problem),
      _allowCorkingNodes(allowCorkingNodes),
      _hgraph(problem.getHGraph()),
      _netlistOwned(netlist ? std::move(netlist)
                            : std::make_shared<const FMNetlist>(problem.getHGraph())),
      _netlist(*_netlistOwned),
      _nets(problem.getHGraph().getNumEdges(), NetState{0, 1, 0, 0}),
      _useWts(params.useWts) {
  zovfatal(problem.getNumPartitions() == 2,
           " The FM move managers partition into exactly 2 parts, not "
               << problem.getNumPartitions() << "\n");
  computeToleranceWindow();
  for (unsigned e = 0; e < _nets.size(); ++e) {
    const unsigned degree = _netlist.degreeOf(e);
    // The degree shares a 32-bit word with two lock bits and the dead bit, so a net of 2^29 pins
    // or more would spill into them.
    zovfatal(degree <= kDegreeMask, " Net " << e << " has " << degree
                                            << " pins; the FM move managers take at most "
                                            << kDegreeMask << "\n");
    _nets[e].pinBegin = _netlist.pinBegin(e);
    _nets[e].bits = degree;
  }
  std::vector<unsigned> rounded;
  // The weights are checked in either mode, but without useWts the steps keep their initial 1, so
  // the cost is the plain number of cut nets.
  const unsigned largest = checkedNetWeights(_hgraph, rounded);
  if (_useWts) {
    for (std::size_t e = 0; e < _nets.size(); ++e) _nets[e].step = static_cast<int>(rounded[e]);
    _maxNetWeight = static_cast<int>(largest);
  }
}

void FMMMbaseNC2w::computeToleranceWindow() {
  const auto& mx = _problem.getMaxCapacities();
  const auto& mn = _problem.getMinCapacities();
  // Only the first resource counts. Capacities 40..60 and 45..55 give min(20, 10) = 10; mayMove
  // then holds back modules of weight 10 or more if corking nodes are not allowed and the pass
  // started legal.
  _toleranceWindow = std::min(mx[0][0] - mn[0][0], mx[1][0] - mn[1][0]);
}

void FMMMbaseNC2w::writeAreas() {
  if (!_solution) return;
  const auto& areas = _balance.getActualCaps();
  for (unsigned p = 0; p < 2 && p < _solution->partArea.size(); ++p)
    if (!_solution->partArea[p].empty()) _solution->partArea[p][0] = areas[p];
}

void FMMMbaseNC2w::resetTo(PartitioningSolution& solution) {
  _solution = &solution;
  _part = &solution.part;
  for (NetState& ns : _nets) clearLocks(ns);
  _balance.resetTo(*_part);
  reinitialize_tallies();
  initializeGainBuckets();
  _moveLog.resetTo(*_part);
  writeAreas();
  _gainCont.reinitialize();
  _gainCont.setPreferredDest(0);
}

void FMMMbaseNC2w::reinitialize() {
  zovfatal(_part != nullptr, " Move manager used before resetTo\n");
  for (NetState& ns : _nets) clearLocks(ns);
  _balance.reinitialize();
  reinitialize_tallies();
  _gainCont.reinitialize();
  _gainCont.setPreferredDest(0);
  writeAreas();
  _moveLog.clear();
  // Needs the rebuilt balance. A pass that starts illegal holds back no module for its weight, so
  // heavy ones can still move.
  _legalAtPassStart = _balance.getMaxViolation() == 0;
}

void FMMMbaseNC2w::reinitTolerances() {
  computeToleranceWindow();
  _balance.reinitBalances();
}

void FMMMbaseNC2w::initializeGainBuckets() {
  // The bound is reached when each net of the busiest module counts fully: degree 6 with top
  // weight 4 gives 24. The 64-bit product cannot wrap before the cap is applied.
  unsigned long long maxGain = _hgraph.getMaxNodeDegree();
  if (_useWts) maxGain *= static_cast<unsigned long long>(_maxNetWeight);
  _gainCont.setMaxGain(static_cast<unsigned>(
      std::min<unsigned long long>(maxGain, DestCentricGainContainerT::kMaxGainBound)));
}

void FMMMbaseNC2w::reinitialize_tallies() {
  const Partitioning& part = *_part;
  const unsigned n = _hgraph.getNumNodes();
  zovfatal(part.size() >= n, "Size mismatch while reinit'ing PartEval:\n"
                                 << "HGraph.nodes == " << n << ", "
                                 << "Partitioning.size() == " << part.size() << std::endl);
  for (unsigned m = 0; m < n; ++m) {
    unsigned side = 0;
    if (part[m].isInPart(0))
      side = 0;
    else if (part[m].isInPart(1))
      side = 1;
    else
      zovfatal(false, "module is not in any partition");
    _mod[m] = static_cast<std::uint8_t>((_mod[m] & kLocked) | (side ? kOnSide1 : 0));
  }
  // Net by net: the nets are read in order and the sides come from the
  // small per-module array.
  const std::uint8_t* mod = _mod.data();
  const unsigned* pinData = _netlist.pinData();
  unsigned cost = 0;
  for (NetState& ns : _nets) {
    const unsigned degree = degreeOf(ns);
    const unsigned* pins = pinData + ns.pinBegin;
    unsigned onSide1 = 0;
    // The shift drops the lock bit and leaves 1 for side 1, so locked and free pins both count.
    for (unsigned i = 0; i < degree; ++i) onSide1 += mod[pins[i]] >> 1;
    ns.onSide1 = onSide1;
    if (isCut(ns)) cost += static_cast<unsigned>(ns.step);
  }
  _cost = cost;
}

template <bool kWeighted>
void FMMMbaseNC2w::computeGainsOfModuleT(unsigned m) {
  const unsigned s = sideOf(m), d = 1 - s;
  if (mayMove(m, s)) {
    setLocked(m, false);
    int gain = 0;
    for (unsigned e : _netlist.netsOf(m)) {
      const NetState& ns = _nets[e];
      gain += netGain(ns, s, kWeighted ? ns.step : 1);
    }
    _gainCont.insert(m, d, gain);
    _gainCont.entry(m, d)._savedGain = 0;
  } else {
    setLocked(m, true);
    // A module that stays put ties its nets to this side; updates after a move use these bits to
    // find nets that can no longer become uncut.
    for (unsigned e : _netlist.netsOf(m)) _nets[e].bits |= lockBit(s);
  }
}

template <bool kWeighted>
void FMMMbaseNC2w::computeGainsOfModulesT(const Mapping* order) {
  const unsigned n = _hgraph.getNumNodes();
  // The same gains and locks as computeGainsOfModuleT module by module, but
  // summed net by net: the nets are read in order, and only the small
  // per-module arrays are read and written at random.
  _gainSums.assign(n, 0);
  // The sides are taken from the assignment, as module by module.
  for (unsigned m = 0; m < n; ++m) {
    const unsigned s = sideOf(m);
    const bool locked = !mayMove(m, s);
    _mod[m] = static_cast<std::uint8_t>((s ? kOnSide1 : 0) | (locked ? kLocked : 0));
  }
  const std::uint8_t* mod = _mod.data();
  const unsigned* pinData = _netlist.pinData();
  int* sums = _gainSums.data();
  for (NetState& ns : _nets) {
    const int step = kWeighted ? ns.step : 1;
    // Pins on the same side get the same share. With one pin on side 0, three on side 1 and step
    // 2, the side-0 pin gets 2 - 0 = 2 and each side-1 pin 2 - 2 = 0.
    const int gainOf[2] = {netGain(ns, 0, step), netGain(ns, 1, step)};
    const unsigned* pins = pinData + ns.pinBegin;
    const unsigned degree = degreeOf(ns);
    for (unsigned i = 0; i < degree; ++i) {
      const unsigned p = pins[i];
      const unsigned s = mod[p] >> 1;
      if (mod[p] & kLocked)
        ns.bits |= lockBit(s);
      else
        sums[p] += gainOf[s];
    }
  }
  // The sums are final only after the last net, so insertion waits until here. `order` changes the
  // sequence of insertion but no gain.
  for (unsigned i = 0; i < n; ++i) {
    const unsigned m = order ? (*order)[i] : i;
    if (mod[m] & kLocked) continue;
    const unsigned d = 1 - (mod[m] >> 1);
    _gainCont.insert(m, d, sums[m]);
    _gainCont.entry(m, d)._savedGain = 0;
  }
}

void FMMMbaseNC2w::computeGainsOfModules(const Mapping* order) {
  if (_useWts)
    computeGainsOfModulesT<true>(order);
  else
    computeGainsOfModulesT<false>(order);
}

void FMMMbaseNC2w::computeGainsOfModule(unsigned m) { computeGainsOfModuleT<false>(m); }
void FMMMbaseNC2w::computeGainsOfModuleWW(unsigned m) { computeGainsOfModuleT<true>(m); }

// Leaves the assignment, the side bytes, the locks and the gains alone; a caller has to keep those
// in step itself.
void FMMMbaseNC2w::moveModuleTo(unsigned m, unsigned from, unsigned to) {
  for (unsigned e : _netlist.netsOf(m)) {
    NetState& ns = _nets[e];
    movePinOfNet(ns, to, tally(ns, from), tally(ns, to));
  }
  _balance.moveModuleTo(m, from, to);
}
