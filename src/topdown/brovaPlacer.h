// The top-down min-cut global placer. Constructed on the run's row-based
// placement, it refines a root bin layer by layer and writes the cell
// locations back at the end. It owns every bin of its layer lists, its placed
// bins and its saved bin copies.
#ifndef TOPDOWN_BROVAPLACER_H
#define TOPDOWN_BROVAPLACER_H

#include <array>
#include <cfloat>
#include <climits>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Combi/bitBoard.h"
#include "Placement/placement.h"
#include "RBPlace/rbplace.h"
#include "Trinex/trinex.h"
#include "ZovCommon/r250.h"
#include "geometry/bbox.h"
#include "geometry/point.h"
#include "topdown/brovaParams.h"
#include "topdown/netlistIndex.h"
#include "topdown/topdownFwd.h"

class CongestionMaps;
class ISPD04CongMap;
class HGFEdge;
class HGraphWDimensions;
class Timer;

class BrovaPlacer {
 public:
  // Cut directions a bin refinement may use.
  enum AllowedPartDir : unsigned { HOnly = 0, VOnly = 1, HAndV = 2 };
  // Kind of layer handed to the macro processing; only 0 (both directions)
  // is used.
  enum LayerType : unsigned { HAndVLayer = 0 };

  // One point of a net's fixed or movable point set.
  struct PtSetPoint {
    Point location;
    unsigned multiplicity = 1;
    // By x, then y, then multiplicity; exact.
    bool operator<(const PtSetPoint& o) const {
      if (location.x != o.location.x) return location.x < o.location.x;
      if (location.y != o.location.y) return location.y < o.location.y;
      return multiplicity < o.multiplicity;
    }
  };

  // One candidate move of the fast-place phase.
  struct FastPlaceMove {
    unsigned cell = UINT_MAX;
    double cost = DBL_MAX;
    BrovaBin* fromBin = nullptr;
    BrovaBin* toBin = nullptr;
    Point target;
  };
  // Node indices by decreasing move cost.
  struct DecreasingByCost {
    const std::vector<FastPlaceMove>* moves;
    bool operator()(unsigned i, unsigned j) const { return (*moves)[i].cost > (*moves)[j].cost; }
  };

  // User CPU seconds per component, summed over the run's placer.
  struct brovaTimer {
    static double MLTime, FMTime, BBTime, ECOTime, SORTime, BriselTime, SmTime, SetupTime,
        SmPlaceProb, WLCalcTime, PointSetTime, FastPlaceMoveTime, BloatTime, CongMapTime,
        CongCtlTime, FeedbackProcessing, FloorplanTime, FloorClusterTime, FloorAnnealTime,
        MacroOverlapTime;
    static void reset();
  };
  // Counters of the floorplanning instances.
  struct FloorplanStats {
    static unsigned numInstances, numSuccessfulInstances, numFailedInstances, instancesMaxMacroNum,
        failedInstancesMaxMacroNum, totalFPcells, totalFPmacros, totalFPobstacles;
    static std::vector<unsigned> cellsInInstance, macrosInInstance, obstaclesInInstance;
    static void reset();
  };

  // The region data of the row-based placement.
  struct RegionView {
    explicit RegionView(RBPlacement& rbp)
        : rbplace(&rbp),
          utilRegions(rbp._utilRegions),
          groupRegions(rbp._groupRegions),
          nodeGroup(rbp._nodeGroup) {}
    RBPlacement* rbplace;
    const std::vector<RBPlacement::UtilRegion>& utilRegions;
    const std::vector<RBPlacement::GroupRegion>& groupRegions;
    // Group index per node; UINT_MAX for a node in no group region.
    const std::vector<unsigned>& nodeGroup;
  };

  // Tag of the set-up-only constructor.
  struct SetupOnly {};

  // The whole global placement; afterwards rbplace holds the locations.
  BrovaPlacer(RBPlacement& rbplace, const BrovaParameters& params, CongestionMaps* congMaps);
  // Set-up only: stops after brovaPreMainLoop (for tests and measurements).
  BrovaPlacer(RBPlacement& rbplace, const BrovaParameters& params, CongestionMaps* congMaps,
              SetupOnly);
  BrovaPlacer(const BrovaPlacer&) = delete;
  BrovaPlacer& operator=(const BrovaPlacer&) = delete;
  ~BrovaPlacer();

  // --- set-up ---
  void setupAndCheck();
  void brovaPreMainLoop(unsigned& stopAtBins, unsigned& saveAtBins, bool& moreLayers,
                        bool& binsNotSaved);
  // Loop limits that brovaPreMainLoop filled.
  unsigned getStopAtBins() const { return _stopAtBins; }
  unsigned getSaveAtBins() const { return _saveAtBins; }

  // --- bin refinement ---
  bool refineBin(BrovaBin& bin, std::vector<BrovaBin*>& newBins, AllowedPartDir allowedDir,
                 unsigned minCellsToSplit, bool congestionCtl);

  // --- layer loop and end of global placement ---
  bool brovaMainLoopTest(bool moreLayers, unsigned stopAtBins) const;
  void brovaMainLoop(unsigned& saveAtBins, bool& moreLayers, bool& binsNotSaved,
                     std::vector<BrovaBin*>& restoredBins, std::vector<BrovaBin*>& keptAsideBins,
                     std::vector<BrovaBin*>& bestBins);
  bool doOneLayer(bool& floorplanned);
  bool doHAndVLayer(std::vector<BrovaBin*>& bins, std::vector<BrovaBin*>& newBins);
  void saveBinsCopy();
  bool getDefaultSplitDir(BrovaBin& bin) const;
  bool atBottomLayers() const;
  void undoLayer(std::vector<BrovaBin*>& restoredBins, std::vector<BrovaBin*>& keptAsideBins);
  bool holdsPlacedCell(const BrovaBin& bin) const;
  void brovaPostMainLoop(Timer& runTimer, RBPlacement& rbplace, bool& binsNotSaved);
  void replaceSmallBins();
  // The run-time breakdown printed at the end of global placement.
  void printTimingReport(const Timer& runTimer) const;
  // Cut lines of the current layer's sibling pairs.
  void recordCutLines(unsigned layer);
  // Deletes a bin that a splitter replaced; its sibling forgets it.
  void deleteSplitBin(BrovaBin* bin);

  // --- layer feedback ---
  // A layer saved for a controller that may return to it: the layer's bins
  // followed by the bins kept aside, the links of every live bin, the
  // number of placed bins and the cell state.
  struct LayerSnapshot {
    struct Links {
      BrovaBin* bin;
      std::vector<BrovaBin*> above, below, left, right;
      BrovaBin* sibling;
    };
    std::vector<BrovaBin*> bins;
    std::size_t numPlacedBins = 0;
    std::vector<Links> links;
    PlacementWOrient placement;
    std::vector<bool> placed;
    std::vector<BrovaBin*> cell2Bin;
  };
  // The feedback step after the first pass of a layer.
  void layerFeedback(bool bottom, bool& moreLayers, std::vector<BrovaBin*>& restoredBins,
                     std::vector<BrovaBin*>& keptAsideBins, std::vector<BrovaBin*>& bestBins);
  void takeLayerSnapshot(LayerSnapshot& snap, const std::vector<BrovaBin*>& layer,
                         const std::vector<BrovaBin*>& keptAside) const;
  // Back to the saved layer; every bin made since is deleted.
  void restoreLayerSnapshot(const LayerSnapshot& snap, std::vector<BrovaBin*>& keptAside);

  // --- bin overlapping and repartitioning ---
  void doOverlapping(std::vector<BrovaBin*>& bins);
  void repartitionBins(BrovaBin* a, BrovaBin* b);
  void repartitionBins(BrovaBin* a, BrovaBin* b, double dimA, double dimB);
  // The cells of an ordered pair by the problem's best solution.
  void assignRepartitionedCells(PartitioningProblemForBrova& problem, BrovaBin* first,
                                BrovaBin* second);

  // --- macro bins and floorplanning ---
  bool doFPLayer(std::vector<BrovaBin*>& bins, std::vector<BrovaBin*>& newBins);
  void getFPedBinsIntoNewLayout(std::vector<BrovaBin*>& bins, std::vector<BrovaBin*>& newBins);
  void processMacrosAfterlayer(std::vector<BrovaBin*>& bins, LayerType type);
  // Rows cut by macros just fixed: every bin recomputes its rows, and lists
  // as obstacles the macros fixed by floorplanning that now lie in its box.
  void resetRowsAndObstacles(const std::vector<BrovaBin*>& bins) const;
  void getBinsWMacrosInFront(std::vector<BrovaBin*>& bins);
  bool floorplanBin(BrovaBin& bin, bool minWL, bool bTreeOnly);
  // Marks the macros of the bin in that slot of the current layer.
  void markBinNeedsFP(unsigned slot);
  // Trial floorplanning; false when the bin was replaced by a merged bin.
  // A bin that stays has its cells back where the trial found them.
  bool lookAheadFPSuccess(unsigned slot, std::vector<unsigned> macros, std::vector<BrovaBin*>& bins,
                          std::vector<BrovaBin*>& newBins);
  // The composite of the bin and its sibling, null when they do not line up
  // or when either holds a cell already placed.
  BrovaBin* mergeBinWithSibling(BrovaBin& bin);

  // --- optional passes of a layer ---
  bool doFastPlaceMoves();
  void boost(std::vector<BBox>& netBoxes);
  void boostNets(BrovaBin& bin, std::vector<BBox>& netBoxes);
  // boost + boostNets with fresh boxes of only the nets of the bin's cells
  // (the only ones boostNets reads).
  void boostBin(BrovaBin& bin, std::vector<BBox>& netBoxes);
  // 0: no boosting; 1: compare y (horizontal cut expected); 2: compare x.
  unsigned probeBin(BrovaBin& bin);
  void deboostNets(BrovaBin& bin);
  double squareCost() const;
  double orlo_boostNets_v2(double clockPeriod);
  void chooseFastPlaceMove(FastPlaceMove& move, std::vector<double>& netLens);
  double calcFastPlaceCost(unsigned cell, const Point& newLoc, std::vector<double>& netLens);
  void makeFastPlaceMove(FastPlaceMove& move);
  void addCellsNeedingUpdate(BrovaBin* bin, BitBoard& board) const;
  void addCellsNeedingUpdate(unsigned cell, BitBoard& board) const;
  // Exchanges two cells between two bins (UINT_MAX: no cell on that side).
  void swapCells(BrovaBin* binA, unsigned cellA, BrovaBin* binB, unsigned cellB);
  void solveQuadraticMinSoln();
  // The BriselPart refinement of the current layer with its report.
  void runBriselPart(bool bottom);

  // --- bin membership, net-cut and hierarchy reports ---
  void getBinMembership(std::vector<int>& membership) const;
  void getBinMembership(std::vector<int>& membership, std::vector<BrovaBin*> bins) const;
  unsigned getTotalNetCut() const;
  void getNetCutInfo(std::vector<unsigned>& cutNets, std::vector<unsigned>& termCutNets) const;
  void collectNetStats(std::vector<HGFEdge*>& newlyCut, std::vector<HGFEdge*>& cutAgain);
  void printBinMembership(std::ostream& os) const;
  void printBinMembership(const char* fileName) const;
  void getHierCellNames(std::vector<std::string>& names) const;
  void printHierCellNames(std::ostream& os) const;
  void printHierCellNames(const char* fileName) const;
  void saveBinsAsFloorplan(const char* base, std::vector<BrovaBin*> bins);
  // Half-perimeter histogram of all nets on standard output.
  void printNetStat() const;

  // --- cut-line records and bin plots ---
  void recordCutLayer(unsigned layer);
  void recordCutLine(const Point& from, const Point& to, unsigned binA, unsigned binB);
  void plotBins(std::vector<BrovaBin*>& bins);

  // --- pin locations and point sets ---
  BBox getPinLocation(unsigned node, unsigned net) const;
  const std::vector<PtSetPoint>& getPointSet_fixed(unsigned net) const {
    return _fixedPointSets[net];
  }
  const std::vector<PtSetPoint>& getPointSet_movable(unsigned net) const {
    return _movablePointSets[net];
  }
  // The point sets exist (and are kept current) under weighted terminal
  // propagation or fast-place moves.
  bool usesPointSets() const { return _params.useWtCut || _params.doFastPlaceMoves; }
  void buildPointSetsFromScratch();
  void buildBothPointSetsForEdge(unsigned net);
  void buildFixedPointSetForEdge(unsigned net);
  void buildMovablePointSetForEdge(unsigned net);
  void updatePointSetsForBin(const BrovaBin& bin);
  void updatePointSetsForPartitionedOrFPedBin(const BrovaBin& bin);
  void updatePointSetsForMovedPlacedCells(const std::vector<unsigned>& cells);
  void updatePointSetsForMovedCell(unsigned cell);
  // Both sets of every net of the bins' cells, each net once; for passes
  // that move cells between bins.
  void updatePointSetsForBins(const std::vector<BrovaBin*>& bins);
  static double calculateSteinerFromPointSet(const std::vector<Point>& points, bool useBI1ST,
                                             bool useTrinex);
  double estimateWL() const;
  void invalidateNetLens(unsigned cell, std::vector<double>& netLens) const;
  BBox evalNetLowerBoundBB(unsigned net) const;
  BBox evalNetUpperBoundBB(unsigned net) const;
  void updateNetUpperAndLowerBounds();
  double getWorstCaseHPWL() const;
  double getBestCaseHPWL() const;
  BrovaBin* findNearestBin(std::vector<BrovaBin*> bins, const BrovaBin& bin, double area,
                           unsigned* cell, double* distance) const;

  // --- cell-to-bin bookkeeping and congestion estimate ---
  void updateCell2Bin(BrovaBin* bin);
  void updateMapInfoAboutBin(BrovaBin* bin);
  void updateInfoAboutBin(BrovaBin* bin);
  // Runs `move` on the cells with the congestion estimate kept in step: the
  // demand of their nets is taken off before and put back after.
  void moveCellsWithCongestion(const std::vector<unsigned>& cells,
                               const std::function<void()>& move);
  void updatePlInfoAboutBin(const BrovaBin* bin);
  unsigned getNumRegionedCellsInBin(const BrovaBin* bin) const;
  void updateCongestionEstimation();
  void plotCongestionEstimation() {}

  // --- layer overfill statistics ---
  // Fills _layerCapacity, _layerOverfill and _layerMaxRelOverfill over the
  // bins of both lists (null entries skipped); a bin of zero capacity adds
  // no relative overfill.
  void computeLayerOverfillStats(const std::vector<BrovaBin*>& bins,
                                 const std::vector<BrovaBin*>& moreBins);
  // _layerOverfill / _layerCapacity, 0 without capacity.
  double getAveRelativeOverfill() const {
    return _layerCapacity > 0.0 ? _layerOverfill / _layerCapacity : 0.0;
  }

  // --- needs-floorplanning marks (shared by all placers) ---
  bool nodeNeedsFP(unsigned node) const {
    return node < _nodesNeedingFP.size() && _nodesNeedingFP[node];
  }
  void markNodeNeedsFP(unsigned node) const;
  void unmarkNodeNeedsFP(unsigned node) const;
  // Marks the given nodes that are macros.
  void markNodesNeedFP(const std::vector<unsigned>& nodes) const;

  // --- Weber regions ---
  BBox getWeberRegion(const BrovaBin& bin) const;
  BBox getWeberRegion(unsigned cell) const;
  Point getWeberLocation(const BrovaBin& bin) const;
  Point getWeberLocation(unsigned cell) const;
  unsigned nodesToMove(const BrovaBin& bin) const;

  // --- predetermined cut lines ---
  void readCutlineFile(const std::string& fileName);
  bool isCutlinePredetermined(const std::string& name, double& position, bool& horizontal) const;

  // --- statistics ---
  void printNetlistStats() const;
  void printSmallProblemStats() const;
  void printCutDensityStats() const;
  void saveSmallProblem(const PartitioningProblemForBrova& problem, const BrovaBin& bin) const;

  // --- read access for bins, splitters and bin problems ---
  const BrovaParameters& getParams() const { return _params; }
  const RBPlacement& getRBPlacement() const { return _rbplace; }
  const HGraphWDimensions& getHGraph() const { return _hgWDim; }
  // The netlist for the writes that bins and whole-netlist problems make
  // (rounded cell areas as weight 0, terminal weights zeroed and restored).
  HGraphWDimensions& netlistForUpdate() const { return _hgWDim; }
  const PlacementWOrient& getPlacement() const { return _placement; }
  const std::vector<BrovaBin*>& getCell2Bin() const { return _cell2Bin; }
  const std::vector<bool>& getPlaced() const { return _placed; }
  unsigned getLayer() const { return _layer; }

  // --- members, in declaration order ---
  BrovaParameters _params;
  RBPlacement& _rbplace;
  HGraphWDimensions& _hgWDim;
  BBox _coreBBox;
  PlacementWOrient _placement;
  Placement _oraclePlacement;
  CongestionMaps* _congMaps = nullptr;
  std::unique_ptr<ISPD04CongMap> _ispdCongMap;
  std::vector<bool> _placed;
  std::array<std::vector<BrovaBin*>, 2> _layerBins;
  std::vector<BrovaBin*>* _curLayerBins = nullptr;
  std::vector<BrovaBin*> _placedBins;
  std::vector<BrovaBin*> _savedBins;
  unsigned _numLayerPasses = 0;
  unsigned _layer = 0;
  unsigned _layerPass = 0;
  std::vector<BrovaBin*> _cell2Bin;
  // The incidence of _hgWDim, which never changes during placement.
  NetlistIndex _netlistIndex;
  std::vector<BBox> _netUpperBounds;
  std::vector<BBox> _netLowerBounds;
  std::vector<std::vector<PtSetPoint>> _fixedPointSets;
  std::vector<std::vector<PtSetPoint>> _movablePointSets;
  std::vector<unsigned> _numSmallProbs;
  std::vector<unsigned> _smallProbEdges;
  std::vector<unsigned> _smallProbEdgePins;
  std::vector<unsigned> _smallProbEssEdges;
  std::vector<unsigned> _smallProbEssEdgePins;
  std::vector<std::vector<std::pair<unsigned, double>>> _vCutRecords;
  std::vector<std::vector<std::pair<unsigned, double>>> _hCutRecords;
  std::vector<std::vector<std::pair<unsigned, unsigned>>> _vPrevCutRecords;
  std::vector<std::vector<std::pair<unsigned, unsigned>>> _hPrevCutRecords;
  std::unordered_map<unsigned, std::vector<unsigned>> _netCutBins;
  double _layerCapacity = 0.0;
  double _layerOverfill = 0.0;
  double _layerMaxRelOverfill = 0.0;
  RandomRawUnsignedT<RandomKernel250> _rng;
  std::vector<std::pair<std::string, double>> _predeterminedCutlines;
  RegionView _regions;
  std::vector<double> _cellCongestion;
  double _bloatThreshold = 1.0;
  unsigned _numFastPlaceMoves = 0;
  // Bins that doHAndVLayer split in its last call.
  unsigned _binsSplitInPass = 0;
  // Splits whose repaired part areas stayed outside their bounds by more
  // than a cell could mend, and the largest area beyond a bound among them;
  // reported once per run.
  unsigned _unmetPartBounds = 0;
  double _worstPartBoundExcess = 0.0;
  // Loop variables of the constructor, filled by brovaPreMainLoop.
  unsigned _stopAtBins = UINT_MAX;
  unsigned _saveAtBins = UINT_MAX;
  bool _moreLayers = true;
  bool _binsNotSaved = true;
  // Bins merged by the feedback's undo while a saved layer may still need
  // them (controllers other than the unconstrained one).
  bool _retireMergedBins = false;
  std::vector<BrovaBin*> _retiredBins;

  // --- process-wide state ---
  static std::vector<bool> _nodesNeedingFP;
  static BitBoard _pointSetEdgesUpdated;
  // Work arrays of the Trinex package: 88 points, 88 parents.
  static std::vector<trinex::point> _trnxPt;
  static std::vector<std::int64_t> _trnxParent;
  static constexpr unsigned kTrinexPoints = 88;

 private:
  // Steps 1-9 of construction, shared by both constructors.
  void construct();
  bool usesTrinex() const { return _params.useTrnx || _params.fastPlaceTrnx; }
  std::unique_ptr<Timer> _runTimer;
  // Marks of the bin form of the Weber region; cleared after each call.
  mutable BitBoard _weberNodeMarks;
  mutable BitBoard _weberNetMarks;
  // Nets whose box boostBin refreshed for the current bin.
  BitBoard _boostNetsSeen;
  // Scratch of calcFastPlaceCost: the other points of one net.
  std::vector<Point> _fastPlaceOthers;
};

std::ostream& operator<<(std::ostream& os, const std::vector<BrovaBin*>& bins);

// The order of point-set locations (by x, then y) and their equality; exact.
inline bool lessXY(const Point& a, const Point& b) {
  return a.x < b.x || (a.x == b.x && a.y < b.y);
}
inline bool sameXY(const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; }

// Sorts a point set and merges points at one location, adding multiplicities.
void sortAndUniquefyPointSet(std::vector<BrovaPlacer::PtSetPoint>& set);

// The box (BBox::add, which is tolerant and so depends on the order) of the
// points of `fixed` and of the points of `movable` that `inside` rejects,
// added in the order of their sorted union without repeats; both sets are
// sorted and without repeats, as sortAndUniquefyPointSet leaves them. The
// multiplicities of the movable points `inside` accepts go to insideCount.
// False when no point is added.
template <class Inside>
bool outsideBoxOfPointSets(const std::vector<BrovaPlacer::PtSetPoint>& fixed,
                           const std::vector<BrovaPlacer::PtSetPoint>& movable, Inside inside,
                           BBox& box, unsigned& insideCount) {
  bool any = false;
  auto add = [&](const Point& q) {
    if (any) {
      box += q;
    } else {
      box = BBox(q);
      any = true;
    }
  };
  std::size_t i = 0, j = 0;
  auto skipInside = [&] {
    for (; j < movable.size() && inside(movable[j].location); ++j)
      insideCount += movable[j].multiplicity;
  };
  skipInside();
  while (i < fixed.size() || j < movable.size()) {
    if (j == movable.size() ||
        (i < fixed.size() && !lessXY(movable[j].location, fixed[i].location))) {
      const Point& f = fixed[i++].location;
      if (j < movable.size() && sameXY(movable[j].location, f)) {
        ++j;
        skipInside();
      }
      add(f);
    } else {
      add(movable[j++].location);
      skipInside();
    }
  }
  return any;
}
// Manhattan distance between the two bins' centres.
double calcDistance(const BrovaBin& a, const BrovaBin& b);

#endif
