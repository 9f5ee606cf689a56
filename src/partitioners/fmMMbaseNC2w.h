// Base of the CLIP move manager: per-net pin counts on both sides, cut values
// and cost, locks and dead nets, the gain computation and the balance checker.
#ifndef PARTITIONERS_FMMMBASENC2W_H
#define PARTITIONERS_FMMMBASENC2W_H

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "Partitioning/1balanceChk.h"
#include "Partitioning/partProb.h"
#include "partitioners/dcGainCont.h"
#include "partitioners/fmNetlist.h"
#include "partitioners/mmIFace.h"
#include "partitioners/multiStartPart.h"

class HGraphFixed;
class Mapping;

class FMMMbaseNC2w : public MoveManagerInterface {
 public:
  // netlist: the problem's hypergraph in flat form when another manager has
  // built it already (built here when null).
  FMMMbaseNC2w(const PartitioningProblem& problem, const MultiStartPartitioner::Parameters& params,
               bool allowCorkingNodes, std::shared_ptr<const FMNetlist> netlist = nullptr);
  ~FMMMbaseNC2w() override = default;

  bool pickMoveApplyIt() override = 0;
  unsigned getCost() const override { return _cost; }
  double getCostDouble() const override { return _cost; }
  void reinitialize() override;
  void reinitTolerances() override;
  void resetTo(PartitioningSolution& solution) override;
  void undo(unsigned n) override { _moveLog.undo(n); }
  const MoveLog& getMoveLog() const override { return _moveLog; }
  void setupClip() override { _gainCont.setupClip(); }
  double getViolation() const override { return _balance.getMaxViolation(); }
  double getImbalance() const override { return _balance.getMaxDiffFromIdeal(); }
  const std::vector<double>& getAreas() const override { return _balance.getActualCaps(); }

  void initializeGainBuckets();
  void computeGainsOfModule(unsigned module);
  void computeGainsOfModuleWW(unsigned module);
  // computeGainsOfModule (WW with weights) of every module, in the order of
  // `order` (index order when null).
  void computeGainsOfModules(const Mapping* order);
  void reinitialize_tallies();
  // Tallies, cut values and cost of one move (no gains); areas too.
  void moveModuleTo(unsigned module, unsigned from, unsigned to);

  void setRandomized(bool v) { _randomized = v; }
  void setUnCork(int v) { _unCork = v; }
  void setAllowIllegalMoves(bool v) { _allowIllegalMoves = v; }
  void setWiggleTerms(bool v) { _wiggleTerms = v; }

  // For checks: the gains, lock state, tallies and net weights.
  const DestCentricGainContainerT& getGainContainer() const { return _gainCont; }
  bool isLocked(unsigned module) const { return (_mod[module] & kLocked) != 0; }
  const std::shared_ptr<const FMNetlist>& getNetlist() const { return _netlistOwned; }
  unsigned getTally(unsigned net, unsigned side) const { return tally(_nets[net], side); }
  unsigned getNetCutValue(unsigned net) const {
    return isCut(_nets[net]) ? static_cast<unsigned>(_nets[net].step) : 0;
  }
  bool usesWeights() const { return _useWts; }
  // The net's contribution when cut, which is also its gain step: its
  // rounded weight, or 1 without weights.
  unsigned cutWeight(unsigned net) const { return static_cast<unsigned>(_nets[net].step); }

 protected:
  unsigned sideOf(unsigned module) const { return (*_part)[module].isInPart(0) ? 0 : 1; }
  // The module may move from side s this pass: the other side is allowed and
  // it is not corked.
  bool mayMove(unsigned module, unsigned s) const {
    const bool corked =
        !_allowCorkingNodes && _legalAtPassStart && weightOf(module) >= _toleranceWindow;
    return _fixed[module].isInPart(1 - s) && !corked;
  }
  double weightOf(unsigned module) const { return _netlist.weightOf(module); }
  void computeToleranceWindow();
  void writeAreas();
  template <bool kWeighted>
  void computeGainsOfModuleT(unsigned module);
  template <bool kWeighted>
  void computeGainsOfModulesT(const Mapping* order);

  const PartitioningProblem& _problem;
  PartitioningSolution* _solution = nullptr;
  Partitioning* _part = nullptr;
  const Partitioning& _fixed;
  bool _randomized = false;
  int _unCork = 1;
  bool _allowIllegalMoves = false;
  bool _wiggleTerms = false;
  // Per module: kLocked, and kOnSide1 when in partition 1 (kept from the
  // assignment at every re-initialisation and by every move of the pass).
  static constexpr std::uint8_t kLocked = 1, kOnSide1 = 2;
  std::vector<std::uint8_t> _mod;
  void setLocked(unsigned m, bool locked) {
    _mod[m] = static_cast<std::uint8_t>((_mod[m] & kOnSide1) | (locked ? kLocked : 0));
  }
  DestCentricGainContainerT _gainCont;
  SingleBalanceLegality _balance;
  MoveLog _moveLog;
  unsigned _moveModule = 0;
  unsigned _moveFrom = 0;
  unsigned _moveTo = 0;
  bool _allowCorkingNodes;
  double _toleranceWindow = 0;
  bool _legalAtPassStart = false;
  const HGraphFixed& _hgraph;
  std::shared_ptr<const FMNetlist> _netlistOwned;
  const FMNetlist& _netlist;
  // Everything a move reads and writes of one net, in one place: 16 bytes,
  // four nets to a cache line. Its pins in partition 0 are the others of its
  // degree. A net is cut when both tallies are non-zero; its cut value is
  // then its step.
  struct NetState {
    std::uint32_t onSide1;   // pins in partition 1
    int step;                // rounded weight (1 without weights)
    std::uint32_t pinBegin;  // the pins in the netlist's pin data
    std::uint32_t bits;      // degree below kLockShift, lock mask and dead bit above
  };
  static_assert(sizeof(NetState) == 16);
  // Bit kLockShift + p: a locked pin sits in partition p; kDead: locked pins
  // on both sides.
  static constexpr unsigned kLockShift = 29;
  static constexpr std::uint32_t kDegreeMask = (1u << kLockShift) - 1, kDead = 1u << 31;
  static constexpr std::uint32_t lockBit(unsigned p) { return 1u << (kLockShift + p); }
  static unsigned degreeOf(const NetState& ns) { return ns.bits & kDegreeMask; }
  static unsigned tally(const NetState& ns, unsigned side) {
    return side ? ns.onSide1 : degreeOf(ns) - ns.onSide1;
  }
  static void clearLocks(NetState& ns) { ns.bits &= kDegreeMask; }
  static bool isCut(const NetState& ns) { return ns.onSide1 != 0 && ns.onSide1 != degreeOf(ns); }
  // The net's share of the gain of moving one of its pins off side s: a cut
  // net whose only pin on s it is becomes uncut; an uncut net that keeps pins
  // on s becomes cut; a net of that pin alone stays uncut.
  static int netGain(const NetState& ns, unsigned s, int step) {
    return (tally(ns, 1 - s) > 0 ? step : 0) - (tally(ns, s) > 1 ? step : 0);
  }
  std::vector<NetState> _nets;
  // Cost and pin counts after one pin of the net moves to `to` from the
  // other side, F and T being its counts there before the move; a net of the
  // mover alone never counts as cut.
  void movePinOfNet(NetState& ns, unsigned to, unsigned F, unsigned T) {
    const bool cutBefore = F > 0 && T > 0, cutAfter = F > 1;
    if (cutAfter && !cutBefore)
      _cost += static_cast<unsigned>(ns.step);
    else if (cutBefore && !cutAfter)
      _cost -= static_cast<unsigned>(ns.step);
    if (to)
      ++ns.onSide1;
    else
      --ns.onSide1;
  }
  // Per module: its gain while computeGainsOfModules sums it net by net.
  std::vector<int> _gainSums;
  unsigned _cost = UINT_MAX;
  int _maxNetWeight = 0;
  bool _useWts;
};

#endif
