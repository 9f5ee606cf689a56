// The 2-way partitioning problem of one bin (or of two neighbouring bins):
// the bin's cells plus fixed terminals for the rest of the netlist; part 0
// lies above a horizontal cut or left of a vertical one, part 1 below or
// right. Node masks: 1 part 0, 2 part 1, 3 free.
#ifndef TOPDOWN_PARTPROBFORBROVA_H
#define TOPDOWN_PARTPROBFORBROVA_H

#include <climits>
#include <vector>

#include "Combi/bitBoard.h"
#include "Partitioning/partProb.h"
#include "ZovCommon/verbosity.h"
#include "topdown/topdownFwd.h"

class HGraphFixed;

class PartitioningProblemForBrova : public PartitioningProblem {
 public:
  // One bin, cut horizontally (at splitRow, y splitPoint) or vertically (at
  // x splitPoint); the splitter is not consulted.
  PartitioningProblemForBrova(const BrovaBin& bin, const BrovaPlacer& placer,
                              BaseBinSplitter& splitter, bool horizontal, PartProbSizeType sizeType,
                              bool repartition, double splitPoint, bool fixedTolerance,
                              unsigned splitRow, double part0Capacity, Verbosity verb,
                              bool honorGroups);
  // Two bins, upper or left first.
  PartitioningProblemForBrova(const std::vector<const BrovaBin*>& bins, const HGraphFixed& hgraph,
                              const BrovaPlacer& placer, const std::vector<BrovaBin*>& cellToBin,
                              Verbosity verb);
  PartitioningProblemForBrova(const std::vector<const BrovaBin*>& bins, const HGraphFixed& hgraph,
                              const BrovaPlacer& placer, const std::vector<BrovaBin*>& cellToBin,
                              const std::vector<double>& partDims, Verbosity verb);
  PartitioningProblemForBrova(const PartitioningProblemForBrova&) = delete;
  PartitioningProblemForBrova& operator=(const PartitioningProblemForBrova&) = delete;
  ~PartitioningProblemForBrova() override;

  // --- members, in declaration order ---
  std::vector<const BrovaBin*> _bins;
  const HGraphFixed& _placerHGraph;
  // The placer's cell-to-bin map (read only).
  const std::vector<BrovaBin*>& _cellToBin;
  const BrovaPlacer& _placer;
  int _numPartRows = 1;
  int _numPartCols = 1;
  bool _lowWhitespace = false;
  bool _fixedTolerance = false;
  bool _toleranceRaised = false;
  unsigned _splitRow = UINT_MAX;
  double _splitPoint = 0.0;
  double _part0Capacity = 0.0;
  HGraphFixed* _subHGraph = nullptr;
  Verbosity _verbosity;
  bool _ownsSubHGraph = false;
  bool _isRepartition = false;

  // Work areas of the hypergraph builders, sized by the placer.
  static std::vector<std::vector<double>> _weights;
  static BitBoard _edgesVisited;
};

#endif
