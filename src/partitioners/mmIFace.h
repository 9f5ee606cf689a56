// The FM move managers: they own the gains of all candidate moves, pick and
// apply the best legal one, keep the running cost and balance figures and a
// log of the moves, and undo the tail of a pass.
#ifndef PARTITIONERS_MMIFACE_H
#define PARTITIONERS_MMIFACE_H

#include <vector>

#include "Partitioning/partitionData.h"

// The moves of one pass: module and its set before the move, in move order.
class MoveLog {
 public:
  // Works on `part` from now on; empties the log and reserves one entry per
  // module.
  void resetTo(Partitioning& part) {
    _part = &part;
    clear();
    _modules.reserve(part.size());
    _oldIds.reserve(part.size());
  }
  void clear() {
    _modules.clear();
    _oldIds.clear();
  }
  void logMove(unsigned module, PartitionIds oldIds) {
    _modules.push_back(module);
    _oldIds.push_back(oldIds);
  }
  // Restores the sets of the last n moved modules (last first) and drops
  // those entries. Nothing else is restored.
  void undo(unsigned n) {
    for (unsigned i = 0; i < n && !_modules.empty(); ++i) {
      (*_part)[_modules.back()] = _oldIds.back();
      _modules.pop_back();
      _oldIds.pop_back();
    }
  }
  unsigned size() const { return static_cast<unsigned>(_modules.size()); }
  const std::vector<unsigned>& getModules() const { return _modules; }
  const std::vector<PartitionIds>& getOldIds() const { return _oldIds; }
  Partitioning* getPartitioning() const { return _part; }

 private:
  Partitioning* _part = nullptr;
  std::vector<unsigned> _modules;
  std::vector<PartitionIds> _oldIds;
};

class MoveManagerInterface {
 public:
  virtual ~MoveManagerInterface() = default;
  // Picks the best legal move, applies it and locks the module; false when no
  // move is left.
  virtual bool pickMoveApplyIt() = 0;
  virtual unsigned getCost() const = 0;
  virtual double getCostDouble() const { return getCost(); }
  // Start of a pass: everything from the current assignment, all modules
  // unlocked, buckets and move log empty.
  virtual void reinitialize() = 0;
  // Re-reads the problem's capacity windows.
  virtual void reinitTolerances() = 0;
  virtual void resetTo(PartitioningSolution& solution) = 0;
  virtual void undo(unsigned n) { (void)n; }
  virtual const MoveLog& getMoveLog() const = 0;
  virtual void computeGains() {}
  virtual void uncutNets() {}
  virtual void setupClip() {}
  virtual double getViolation() const = 0;
  virtual double getImbalance() const = 0;
  virtual const std::vector<double>& getAreas() const = 0;
  virtual void setTemp(double) {}
  virtual void clearAcceptStats() {}
  virtual unsigned getNumAccepted() const { return 0; }
  virtual unsigned getNumRejected() const { return 0; }
};

#endif
