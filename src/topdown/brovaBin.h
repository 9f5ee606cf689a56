// One bin of top-down placement: a rectangular piece of the layout given as
// core rows with a first and a last site in each, the movable cells assigned
// to it and the figures the splitters and the placer read. Members are public:
// the splitters and the placer read and write them directly.
//
// A bin owns only its vectors and its name; rows, netlist, placer, neighbours
// and sibling are referenced. The placer owns the bins.
#ifndef TOPDOWN_BROVABIN_H
#define TOPDOWN_BROVABIN_H

#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "RBPlace/groupRegion.h"
#include "geometry/bbox.h"
#include "geometry/point.h"
#include "topdown/topdownFwd.h"

class RBPCoreRow;
class HGraphWDimensions;

class BrovaBin {
 public:
  using RowPtrs = std::vector<const RBPCoreRow*>;
  using RowPtrIt = RowPtrs::const_iterator;
  using Offsets = std::vector<BinRowOffset>;
  using BinList = std::vector<BrovaBin*>;
  // A group region: its rectangles and the cells that belong to it.
  using Region = RBPGroupRegion;

  // Main constructor (root bin, children of horizontal and vertical cuts).
  // Rounds every cell's area up to whole sites and rows of the bin and writes
  // it as the cell's weight 0 through the placer's netlist.
  BrovaBin(const std::vector<unsigned>& cells, const HGraphWDimensions& hgraph, RowPtrIt rowsBegin,
           RowPtrIt rowsEnd, const Offsets& startOffsets, const Offsets& endOffsets,
           const BinList& above, const BinList& below, const BinList& left, const BinList& right,
           const BrovaPlacer* placer, const std::string& name);
  // The rows of the candidates that the box covers.
  BrovaBin(const std::vector<unsigned>& cells, const HGraphWDimensions& hgraph,
           const RowPtrs& candidateRows, const BBox& box, const BinList& above,
           const BinList& below, const BinList& left, const BinList& right,
           const BrovaPlacer* placer, const std::string& name);
  // Row composite of bins side by side.
  explicit BrovaBin(BinList& parts);
  // Row (kind 0) or column (other kinds) composite; links itself.
  BrovaBin(BinList& parts, int kind);
  // Copy of a bin (rows, offsets, cells, areas, box, name, allotted area).
  explicit BrovaBin(const BrovaBin* source);
  BrovaBin(const BrovaBin&) = delete;
  BrovaBin& operator=(const BrovaBin&) = delete;
  ~BrovaBin() = default;

  // --- cells and rows ---
  void resetCellIds(const std::vector<unsigned>& cells);
  // The cells a partition of the bin searches over: all but the macros far
  // below the row grid, which fit in any gap.
  std::size_t searchedCellCount() const;
  // A macro no larger than a tenth of a site and of a row of the bin.
  bool isMacroFarBelowGrid(unsigned c) const;
  void resetRows();
  void compStartAndEndOffsets(const BBox& box, const RowPtrs& candidates);
  double getContainedLeftEdge(unsigned row) const;
  double getContainedRightEdge(unsigned row) const;
  unsigned getContainedSitesInCoreRow(unsigned row) const;
  double getContainedAreaInCoreRow(unsigned row) const;
  double getContainedAreaInBBox(const BBox& box) const;
  double getWidestCellWidth() const;
  double largestMacroArea() const;
  // Macros make up nearly all of the cell area, or one macro at least a
  // twentieth of it: such a bin gets uniform whitespace.
  bool macrosDominate() const;
  // Smallest whitespace of either part of a cut in a bin that holds macros
  // without their dominating it (the second when the bin has less than the
  // first).
  static constexpr double kMacroBinSafeWS = 0.1;
  static constexpr double kMacroBinMinLocalWS = 0.05;

  // --- neighbours, adjacency, centre ---
  void linkNeighbors();
  void unLinkNeighbors();
  void __removeFrom(BinList& list, BrovaBin* bin);
  unsigned getNumAdjacentCellsWithDuplicates() const;
  unsigned getNumAdjacentCells() const;
  void computeCenterOfGravity();
  Point getCenter() const;
  void removeMacros();
  void removeFloorplannedMacros();

  // --- floorplanning conditions ---
  bool fpCondMet(bool horizontalCut, double& cut);
  bool fpCondMet_Strict();

  // --- vertical cut search ---
  void computePartAreas(double x, std::vector<double>& partCaps) const;
  double findXSplitUsingSkyline(double cellArea0, double cellArea1, double weight0, double weight1,
                                std::vector<double>& partCaps) const;
  double findXSplit(double cellArea0, double cellArea1, double snapRange, double weight0,
                    double weight1, std::vector<double>& partCaps) const;
  double shiftXSplit(double x, double whitespace, double cellArea0, double cellArea1,
                     std::vector<double>& partCaps) const;
  double skylineSnapingForOracle(double x, double whitespace, double cellArea0, double cellArea1,
                                 double snapRange, std::vector<double>& partCaps) const;
  double shiftXSplitAndSnap(double x, double whitespace, double cellArea0, double cellArea1,
                            double snapRange, std::vector<double>& partCaps) const;
  bool findSplitPtDir(bool horizontal, const std::vector<Region>& regions, bool& newHorizontal,
                      double& cut) const;

  // --- members, in declaration order ---
  RowPtrs _coreRows;
  Offsets _startOffsets;
  Offsets _endOffsets;
  unsigned _numSites = 0;
  double _capacity = 0.0;
  BBox _bbox;
  std::vector<unsigned> _cellIds;
  std::vector<unsigned> _oracleCellIds;
  std::vector<unsigned> _obstacleIds;
  double _totalCellArea = 0.0;
  double _totalMacroArea = 0.0;
  double _cellAreaLimit = 0.0;
  double _avgRowDistance = 0.0;
  double _avgCellWidth = 0.0;
  double _avgCellHeight = 0.0;
  double _largestCellArea = 0.0;
  double _medianCellArea = 0.0;
  std::string _name;
  unsigned _binNum = 0;
  const HGraphWDimensions* _hgraph = nullptr;
  const BrovaPlacer* _placer = nullptr;
  bool _toBeRefined = false;
  bool _isNew = true;
  Point _centerOfGravity;
  bool _isHierarchical = false;
  bool _floorplanned = false;
  BinList _above;
  BinList _below;
  BinList _left;
  BinList _right;
  BrovaBin* _sibling = nullptr;

  static unsigned _nextBinNum;

 private:
  // Row pitch, then sites, raw capacity, box and the smallest spacing and
  // row height over the bin's rows.
  struct RowSummary {
    double rawCapacity = 0.0;
    double minSpacing = 0.0;
    double minHeight = 0.0;
  };
  void computeAvgRowDistance();
  RowSummary summarizeRows();
  // Rounded cell areas (written as weight 0), totals, averages.
  void computeCellFigures(double minSpacing, double minHeight);
  void computeMedianCellArea();
  void reportOverCapacity() const;
  // Composite parts: record as a new bin, then the shared accumulation.
  void initComposite(const BinList& parts);
  void addCompositePart(const BrovaBin& part, bool withLists);
  // Rows of two bins in ascending y, a common row joined.
  void mergeRowsOf(const BrovaBin& first, const BrovaBin& second);
  void checkRowVectors() const;
  // Walk of getNumAdjacentCells*: distinct outside nodes or every entry.
  unsigned countAdjacentCells(bool distinct) const;
  // Condition report of fpCondMet and fpCondMet_Strict.
  void reportFPCondition(const char* lead, const char* text) const;
};

std::ostream& operator<<(std::ostream& os, const BrovaBin& bin);

#endif
