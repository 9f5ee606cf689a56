// 2-way evaluators keep, per net, the count of its modules in partition 0 and
// in partition 1 (a terminal counts as _terminalsCountAs modules).
#ifndef PARTEVALS_NETTALLIES2WAY_H
#define PARTEVALS_NETTALLIES2WAY_H

#include <array>
#include <cstdint>
#include <iosfwd>
#include <vector>

#include "PartEvals/partEvalXFace.h"

class NetTallies2way : public PartEvalXFace {
 public:
  NetTallies2way(const PartitioningProblem& problem, const Partitioning& part,
                 unsigned terminalsCountAs);
  NetTallies2way(const PartitioningProblem& problem, unsigned terminalsCountAs);
  NetTallies2way(const HGraphFixed& hgraph, const Partitioning& part, unsigned terminalsCountAs);

  void reinitialize() override;
  void moveModuleTo(unsigned module, unsigned from, unsigned to) override;
  void moveModuleTo(unsigned module, PartitionIds from, PartitionIds to) override;
  void moveWithReplication(unsigned module, PartitionIds oldIds, PartitionIds newIds) override;

  virtual void recomputeCostOfOneNet(unsigned net);
  virtual void updateNetForMovedModule(unsigned net, unsigned from, unsigned to);
  virtual void prettyPrint(std::ostream& os) const;

  // Recounts the tallies from the assignment.
  void reinitializeProper();

  unsigned getTally(unsigned net, unsigned side) const { return _tallies[net][side]; }
  unsigned getTerminalsCountAs() const { return _terminalsCountAs; }
  // How many modules node i is tallied as.
  unsigned countOf(unsigned i) const;

 protected:
  unsigned _terminalsCountAs;
  // Counts are 32-bit so nets of any size are counted exactly.
  std::vector<std::array<std::uint32_t, 2>> _tallies;
};

#endif
