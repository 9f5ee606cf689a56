// One k-way hypergraph partitioning instance (k <= 32): partition boxes with
// capacities and balance bounds, fixed constraints, pad blocks for the
// terminals, and the solution slots with per-slot cost, violation and
// imbalance.
#ifndef PARTITIONING_PARTPROB_H
#define PARTITIONING_PARTPROB_H

#include <climits>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "HGraph/hgParam.h"
#include "Partitioning/partitionData.h"
#include "ZovCommon/verbosity.h"
#include "ZovCommon/zovassert.h"
#include "geometry/bbox.h"
#include "geometry/point.h"

class HGraphFixed;

using CapacityTable = std::vector<std::vector<double>>;

class PartitioningProblem {
 public:
  // The hypergraph options (for the file readers) and the problem's levels.
  class Parameters : public HGraphParameters {
   public:
    Parameters() : verbosity("1_1_1") {}
    Parameters(const Parameters&) = default;
    Verbosity verbosity;
  };

  // Refers to the caller's objects (they must outlive the problem). The
  // buffer receives the solutions; the fixed constraints are normalised in
  // place (empty and all-32 entries become "any of the k partitions").
  // Tolerances are fractions per weight dimension (0.1 for 10 percent).
  PartitioningProblem(const HGraphFixed& hgraph, PartitioningBuffer& solnBuffers,
                      Partitioning& fixedConstr, const std::vector<BBox>& partitions,
                      const CapacityTable& capacities, const std::vector<double>& tolerances,
                      const std::vector<unsigned>& terminalToBlock,
                      const std::vector<BBox>& padBlocks, const Parameters& params = Parameters());
  // Deep copies; the copy owns its data.
  PartitioningProblem(const PartitioningProblem& other);
  PartitioningProblem& operator=(const PartitioningProblem& other);
  virtual ~PartitioningProblem();

  // ---- read access
  const Parameters& getParameters() const { return _params; }
  bool ownsData() const { return _ownsData; }
  const HGraphFixed& getHGraph() const { return *_hgraph; }
  bool hasHGraph() const { return _hgraph != nullptr; }
  PartitioningBuffer& getSolnBuffers() const { return *_solnBuffers; }
  unsigned getBestSolnNum() const {
    zovfatal(_bestSolnNum < _solnBuffers->size(),
             " Best Soln Num not set: " << _solnBuffers->size());
    return _bestSolnNum;
  }
  unsigned getBestSolnNumRaw() const { return _bestSolnNum; }
  void setBestSolnNum(unsigned s) { _bestSolnNum = s; }
  std::vector<double>& getCosts() { return _costs; }
  const std::vector<double>& getCosts() const { return _costs; }
  std::vector<double>& getViolations() { return _violations; }
  const std::vector<double>& getViolations() const { return _violations; }
  std::vector<double>& getImbalances() { return _imbalances; }
  const std::vector<double>& getImbalances() const { return _imbalances; }
  Partitioning& getFixedConstr() const { return *_fixedConstr; }
  bool hasPartitions() const { return _partitions != nullptr; }
  const std::vector<BBox>& getPartitions() const { return *_partitions; }
  // The number of partition boxes (of capacity rows when there are no boxes).
  unsigned getNumPartitions() const {
    if (_partitions) return static_cast<unsigned>(_partitions->size());
    return _capacities ? static_cast<unsigned>(_capacities->size()) : 0;
  }
  const CapacityTable& getCapacities() const { return *_capacities; }
  CapacityTable& getMaxCapacities() { return *_maxCapacities; }
  const CapacityTable& getMaxCapacities() const { return *_maxCapacities; }
  CapacityTable& getMinCapacities() { return *_minCapacities; }
  const CapacityTable& getMinCapacities() const { return *_minCapacities; }
  bool isToleranceIncreased() const { return _savedMaxCapacities != nullptr; }
  const std::vector<double>& getTotalWeight() const { return *_totalWeight; }
  const std::vector<Point>& getPartitionCenters() const { return *_partitionCenters; }
  bool hasTerminalToBlock() const { return _terminalToBlock != nullptr; }
  const std::vector<unsigned>& getTerminalToBlock() const { return *_terminalToBlock; }
  bool hasPadBlocks() const { return _padBlocks != nullptr; }
  const std::vector<BBox>& getPadBlocks() const { return *_padBlocks; }
  const std::vector<Point>& getPadBlockCenters() const { return *_padBlockCenters; }
  const std::vector<double>& getXTics() const { return _xTics; }
  const std::vector<double>& getYTics() const { return _yTics; }

  // ---- solution slots
  // Used range [0, n) (the buffer grows by copies of slot 0); the per-slot
  // vectors grow with -1 entries.
  void reserveBuffers(unsigned n);
  // Installs buf and returns the previous buffer (not deleted).
  PartitioningBuffer* swapOutSolnBuffers(PartitioningBuffer* buf);
  // Only for a problem that owns its data: replaces and deletes the buffer.
  void setSolnBuffers(PartitioningBuffer* buf);

  // ---- balance bounds
  // Widens the bounds by an absolute weight per dimension until
  // revertTolerance(); nested increases keep the bounds of the first.
  void temporarilyIncreaseTolerance(const std::vector<double>& increase,
                                    const std::vector<double>& areas);
  void revertTolerance();

  // ---- terminals and reports
  void propagateTerminals(double fuzz);
  std::vector<unsigned> getPinBalances() const;
  void printPinBalances() const;
  void printLargestCellStats(unsigned n) const;
  double getScalingFactorForBBoxQuantization(unsigned bound) const;

  // ---- problem files: partProbFiles.cpp (.blk/.fix/.sol), partProbFileSets.cpp (sets)
  PartitioningProblem(const char* netlist1, const char* netlist2, const char* blkFile,
                      const char* fixFile, const char* solFile,
                      const Parameters& params = Parameters());
  explicit PartitioningProblem(const char* auxOrBaseName, const Parameters& params = Parameters());
  bool read(const char* auxOrBaseName);
  bool read(const char* blkFile, const char* fixFile, const char* solFile);
  bool readHG(const char* name1, const char* name2, const char* name3);
  bool readBLK(std::istream& in, const char* fileName = ".blk file");
  bool readFIX(std::istream& in, const char* fileName = ".fix file");
  bool readSOL(std::istream& in, const char* fileName = ".sol file");
  bool save(const char* blkFile, const char* fixFile, const char* solFile,
            bool numericNames = false) const;
  bool saveBestSol(const char* solFile) const;
  bool saveAsNodesNets(const char* baseName) const;
  bool saveAsNetDAre(const char* baseName) const;

 protected:
  // For derived problems: default parameters, owning nothing, every pointer
  // null, no best slot. The derived constructor fills the tables.
  PartitioningProblem();

  void _setTotalWeight();
  void _setMaxCapacities(const std::vector<double>& tolerances, const CapacityTable& capacities);
  void _setMinCapacities(const std::vector<double>& tolerances, const CapacityTable& capacities);
  void _setPartitionCenters();
  void _setPadBlockCenters();
  void _computeXYTics(const std::vector<BBox>& partitions);
  void _postProcess();
  void _freeDynamicData();
  void _copyDynamicData(const PartitioningProblem& other);
  // Every per-slot record (cost, violation, imbalance) becomes n entries of -1.
  void _resetSlotRecords(std::size_t n);
  // For the file readers: the partition count of a .fix or .sol file must be
  // the .blk file's (capacity rows are made when there was none).
  void _matchPartitionCount(unsigned n, int line);
  // One solution slot: terminals in no partition, other nodes in any of the
  // numPartitions.
  void _makeSolnBuffers(unsigned numPartitions);
  // The .blk, .fix and .sol files a saved set needs beside its netlist files
  // (`names`), then the .aux file naming them all.
  bool _saveProblemFiles(const std::string& base, std::vector<std::string> names,
                         bool numericNames) const;

  Parameters _params;
  bool _ownsData = false;
  std::vector<double> _xTics;
  std::vector<double> _yTics;

  // Owned only when _ownsData is set.
  const HGraphFixed* _hgraph = nullptr;
  PartitioningBuffer* _solnBuffers = nullptr;
  unsigned _bestSolnNum = UINT_MAX;
  std::vector<double> _costs;
  std::vector<double> _violations;
  std::vector<double> _imbalances;
  Partitioning* _fixedConstr = nullptr;
  const std::vector<BBox>* _partitions = nullptr;
  const CapacityTable* _capacities = nullptr;

  // Always owned: the tables the problem derives itself.
  std::unique_ptr<CapacityTable> _maxCapacities;
  std::unique_ptr<CapacityTable> _savedMaxCapacities;
  std::unique_ptr<CapacityTable> _minCapacities;
  std::unique_ptr<CapacityTable> _savedMinCapacities;
  std::unique_ptr<std::vector<double>> _totalWeight;
  std::unique_ptr<std::vector<Point>> _partitionCenters;

  // Owned only when _ownsData is set.
  const std::vector<unsigned>* _terminalToBlock = nullptr;
  const std::vector<BBox>* _padBlocks = nullptr;

  std::unique_ptr<std::vector<Point>> _padBlockCenters;
};

// A scale that maps a grid of points to integer steps within bound.
double getBBoxQuantization(unsigned bound, const std::vector<Point>& points);

#endif
