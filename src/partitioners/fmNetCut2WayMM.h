// The plain 2-way FM move manager: last-in-first-out gain buckets, per-net
// counts of free and locked pins on each side, the classic gain updates and
// strict balance windows.
#ifndef PARTITIONERS_FMNETCUT2WAYMM_H
#define PARTITIONERS_FMNETCUT2WAYMM_H

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "Partitioning/partProb.h"
#include "partitioners/dcGainCont.h"
#include "partitioners/fmNetlist.h"
#include "partitioners/mmIFace.h"
#include "partitioners/multiStartPart.h"

class HGFEdge;
class HGraphFixed;

class FMNetCut2WayMoveManager : public MoveManagerInterface {
 public:
  // netlist: the problem's hypergraph in flat form when another manager has
  // built it already (built here when null).
  FMNetCut2WayMoveManager(const PartitioningProblem& problem,
                          const MultiStartPartitioner::Parameters& params, bool allowCorkingNodes,
                          std::shared_ptr<const FMNetlist> netlist = nullptr);
  ~FMNetCut2WayMoveManager() override = default;

  bool pickMoveApplyIt() override;
  unsigned getCost() const override { return _cost; }
  double getCostDouble() const override { return _cost; }
  void reinitialize() override;
  void reinitTolerances() override;
  void resetTo(PartitioningSolution& solution) override;
  void undo(unsigned n) override { _moveLog.undo(n); }
  const MoveLog& getMoveLog() const override { return _moveLog; }
  void computeGains() override;
  void setupClip() override { _gainCont.setupClip(); }
  double getViolation() const override;
  double getImbalance() const override;
  const std::vector<double>& getAreas() const override { return _areas; }

  void updateGains(unsigned module, unsigned from, unsigned to);
  void fixAllGains(unsigned net, int delta);
  void fixOneGain(unsigned net, int delta, unsigned partition);

  // Settings the partitioner passes on; this manager does not use them.
  void setRandomized(bool) {}
  void setUnCork(int) {}
  void setAllowIllegalMoves(bool) {}
  void setWiggleTerms(bool) {}

  // For checks: the gains, lock state and net weights.
  const DestCentricGainContainerT& getGainContainer() const { return _gainCont; }
  bool isLocked(unsigned module) const { return (_mod[module] & kLocked) != 0; }
  const std::shared_ptr<const FMNetlist>& getNetlist() const { return _netlistOwned; }
  unsigned getNetWeight(unsigned net) const { return _nets[net].weight; }

 private:
  unsigned sideOf(unsigned module) const { return (*_part)[module].isInPart(0) ? 0 : 1; }
  double weightOf(unsigned module) const { return _netlist.weightOf(module); }
  double toleranceWindow() const;
  // Whether the module may move in this pass (same test for the gains and
  // the free/locked counts).
  bool isMovable(unsigned module, double window) const;
  void writeAreas();

  const PartitioningProblem& _problem;
  PartitioningSolution* _solution = nullptr;
  Partitioning* _part = nullptr;
  const Partitioning& _fixed;
  const HGraphFixed& _hgraph;
  std::shared_ptr<const FMNetlist> _netlistOwned;
  const FMNetlist& _netlist;
  // Pins of a net that may move in this pass (free) and that may not
  // (locked), per side, and its rounded weight.
  struct NetState {
    std::uint32_t free[2];
    std::uint32_t locked[2];
    unsigned weight;
    std::uint32_t pinBegin;  // the pins in the netlist's pin data
    std::uint32_t degree;
  };
  std::span<const unsigned> pinsOf(const NetState& ns) const {
    return {_netlist.pinData() + ns.pinBegin, ns.degree};
  }
  std::vector<NetState> _nets;
  // Per module: its gain while computeGains sums it net by net.
  std::vector<int> _gainSums;
  std::vector<double> _areas;
  std::array<double, 2> _maxAreas{};
  std::array<double, 2> _minAreas{};
  unsigned _cost = 0;
  DestCentricGainContainerT _gainCont;
  // Per module: kLocked, and kOnSide1 when in partition 1 (kept from the
  // assignment at every re-initialisation and by every move of the pass).
  static constexpr std::uint8_t kLocked = 1, kOnSide1 = 2;
  std::vector<std::uint8_t> _mod;
  unsigned sideAt(unsigned module) const { return _mod[module] >> 1; }
  MoveLog _moveLog;
  bool _allowCorkingNodes;
};

// Sum of the rounded weights of all nets; fatal when FM gains could exceed
// the range of 32-bit signed integers.
unsigned checkedNetWeights(const HGraphFixed& hgraph, std::vector<unsigned>& weights);

#endif
