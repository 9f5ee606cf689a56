// The CLIP move manager: several tries per bucket ("uncorking"), optional
// illegal moves from a legal state, randomised gain order and terminal
// wiggling on top of the base's tallies and gains.
#ifndef PARTITIONERS_FMMOVEMANAGERNC2W_H
#define PARTITIONERS_FMMOVEMANAGERNC2W_H

#include "partitioners/fmMMbaseNC2w.h"

class FMMoveManagerNC2w : public FMMMbaseNC2w {
 public:
  FMMoveManagerNC2w(const PartitioningProblem& problem,
                    const MultiStartPartitioner::Parameters& params, bool allowCorkingNodes,
                    std::shared_ptr<const FMNetlist> netlist = nullptr);
  ~FMMoveManagerNC2w() override = default;

  bool pickMoveApplyIt() override;
  void resetTo(PartitioningSolution& solution) override;
  void computeGains() override;
  void uncutNets() override;

  // Chooses the next move (module, source, destination); false when none.
  bool pickMove();
  void updateAffectedModules();
  void updateAffectedModulesWW();

 private:
  template <bool kWeighted>
  void updateAffectedModulesT();
  // Locks the module, takes its entries out and updates the gains of its
  // neighbours, the tallies, cost, areas, assignment and log.
  void applyChosenMove();

  bool _wigglePending = false;
};

#endif
