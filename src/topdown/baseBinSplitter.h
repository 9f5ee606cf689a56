// Root of the bin splitters. A splitter does its whole split in its
// constructor and leaves the child bins in _newBins; the children belong to
// the caller, never to the splitter.
#ifndef TOPDOWN_BASEBINSPLITTER_H
#define TOPDOWN_BASEBINSPLITTER_H

#include <functional>
#include <utility>
#include <vector>

#include "topdown/brovaSplitterParams.h"
#include "topdown/topdownFwd.h"

class ISPD04CongMap;

class BaseBinSplitter {
 public:
  // Base part only: the bin, no children, the placer, a copy of the options.
  BaseBinSplitter(BrovaBin& bin, BrovaPlacer& placer, const BrovaSplitterParams& params);
  BaseBinSplitter(const BaseBinSplitter&) = delete;
  BaseBinSplitter& operator=(const BaseBinSplitter&) = delete;
  virtual ~BaseBinSplitter();

  const std::vector<BrovaBin*>& getNewBins() const { return _newBins; }

  // --- horizontal cut choice ---
  unsigned findBestSplitRow(double target0, double target1, double weight0, double weight1,
                            std::vector<double>& partCaps) const;
  unsigned shiftSplitRow(unsigned row, double cellArea0, double cellArea1,
                         std::vector<double>& partCaps, double whitespace) const;
  unsigned snapRowToOracleFeature(unsigned row, double cellArea0, double cellArea1,
                                  std::vector<double>& partCaps, double whitespace,
                                  double maxPct) const;
  unsigned shiftSplitRowAndSnap(unsigned row, double cellArea0, double cellArea1,
                                std::vector<double>& partCaps, double whitespace,
                                double snapRange) const;
  // The cut of congestion-driven whitespace: each part's whitespace follows
  // its weight (its congestion), within the limits of the plain cut. In a bin
  // that holds macros these give the macros room to be floorplanned: uniform
  // whitespace where the macros dominate the bin, else at least the macro-bin
  // whitespace on each side (uniform when the bin has less). In any other bin
  // with room for its cells neither part is left overfull. And in a bin that
  // is mostly empty, where whitespace in proportion to the weights would pack
  // the less congested part many times denser than the bin, no part is left
  // denser than the bin's cell density over the weights' ratio; the limit
  // asks no part for more whitespace than the uniform cut leaves it.
  unsigned congestionSplitRow(double cellArea0, double cellArea1, double weight0, double weight1,
                              std::vector<double>& partCaps) const;
  double congestionXSplit(double cellArea0, double cellArea1, double snapRange, double weight0,
                          double weight1, std::vector<double>& partCaps) const;
  // The whitespace floor of a congestion cut whose parts (partCaps) leave one
  // part denser than the bin's cell density over q, the smaller weight over
  // the larger: raised to what keeps both parts within that density, but not
  // above the least whitespace of the uniform cut (uniformCut fills its
  // capacities). `floor` itself when the weights are equal or not both
  // positive, or neither part is that dense.
  double congestionDensityFloor(double cellArea0, double cellArea1, double weight0, double weight1,
                                const std::vector<double>& partCaps, double floor,
                                const std::function<void(std::vector<double>&)>& uniformCut) const;
  // The congestion of the two parts of a cut: the map's wire inside each part
  // scaled from the part's area to the bin's, so that a part does not read as
  // more congested for being larger (0 for a part without area).
  std::pair<double, double> getCongestionRatiosH(unsigned row, const ISPD04CongMap& map) const;
  std::pair<double, double> getCongestionRatiosV(double x, const ISPD04CongMap& map) const;
  bool partAreasForFillerCells(bool vertical, std::vector<double>& targets) const;
  double adjustSplitByUtilizationDensity(const PartitioningProblemForBrova& problem, double cut,
                                         bool horizontal) const;

  // --- child-bin creation ---
  void createHSplitBins(const PartitioningProblemForBrova& problem, unsigned row);
  void createVSplitBins(const PartitioningProblemForBrova& problem, double x);
  // Cells, smallest first, leave a part above its maximum; a warning when
  // a part stays outside its bounds by more than the smallest cell that could
  // still cross the cut towards them. The bounds first follow the problem's
  // final cut.
  void repairPartition(PartitioningProblemForBrova& problem) const;
  // Chooses the split row from the part areas of the best solution.
  void createHSplitBins(const PartitioningProblemForBrova& problem);

  // --- members, in declaration order ---
  BrovaBin* _bin;
  std::vector<BrovaBin*> _newBins;
  BrovaPlacer* _placer;
  BrovaSplitterParams _params;

 private:
  // How a congestion-driven cut is held in this bin: kFree (not at all),
  // kUniform, or kFloor with the least whitespace of a part.
  enum class CutLimit { kFree, kUniform, kFloor };
  CutLimit congestionCutLimit(double cellArea0, double cellArea1, double& floor) const;
  // Row of a split with a part without cell area: one third of the rows.
  unsigned oneThirdRow(double cellArea0, double cellArea1, std::vector<double>& partCaps) const;
  // The first two children become siblings, the second after the first.
  void linkChildren(std::vector<BrovaBin*> BrovaBin::*after,
                    std::vector<BrovaBin*> BrovaBin::*before);
};

#endif
