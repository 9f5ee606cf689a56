// The row-based placement of a run: the netlist with node sizes, the core
// rows and their sub-rows, one location and orientation per node, per-node
// flags, the row position of every listed cell, placement constraints, the
// core and layout boxes, and the options.
//
// Every phase of a run works on one RBPlacement by reference. It keeps row
// membership and cell coordinates current while cells move (setLocation),
// answers look-ups by exact row y, removes sites under obstacles, edits
// sub-rows for the legaliser, and reads and writes Bookshelf designs.
//
// Data members are public (as the placer, the legaliser and the design
// database's conversion fill and edit them directly). Code that edits
// _coreRows or the sub-rows' extents directly, other than through the
// operations here, calls invalidateSiteIndex() before the next site-area
// query.
//
// The operations live in several units: rbplace.cpp (state, cell lists,
// look-ups, counts, checks), rbplWL.cpp (wirelength shortcuts), rbplParams.cpp,
// rbplRead.cpp (Bookshelf reader), rbplGen.cpp (other constructors, pads),
// rbplObstacles.cpp, rbplCoarsen.cpp, rbplEdit.cpp and rbplPermute.cpp
// (sub-row editing), rbplRegions.cpp (regions, site area), rbplWrite.cpp and
// rbplFillDEF.cpp (writers), rbplSclCong.cpp. Operations declared under
// "provided by other units" are defined elsewhere.
#ifndef RBPLACE_RBPLACE_H
#define RBPLACE_RBPLACE_H

#include <climits>
#include <iosfwd>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Constraints/constraints.h"
#include "HGraph/hgParam.h"
#include "Placement/orient.h"
#include "Placement/placement.h"
#include "RBPlace/groupRegion.h"
#include "RBPlace/rbRows.h"
#include "ZovCommon/verbosity.h"
#include "geometry/bbox.h"
#include "geometry/point.h"

class HGraphWDimensions;
// Records of the legaliser (detail placement).
struct macroData;
struct greedySwapData;
class SubRowGaps;

// Kind of overlap measured: 0 all objects, 1 movable objects, 2 macros,
// 3 fixed objects; any other value counts as 0.
using overlapData = int;
// Bins of the macro legaliser: [y bin][x bin] -> record indices.
using MacroBinGrid = std::vector<std::vector<std::vector<unsigned>>>;

namespace Plotters {
class RBPlacePlotter;
// The plotter's options; RBPlacePlotter::Parameters names this type.
class RBPlacePlotterParameters;
}  // namespace Plotters

// Orientation of a macro derived from the arrangement of its shreds; CN_I is
// undetermined.
enum clusterNodeOrient : unsigned {
  CN_N = 0,
  CN_FN = 1,
  CN_S = 2,
  CN_FS = 3,
  CN_W = 4,
  CN_FW = 5,
  CN_E = 6,
  CN_FE = 7,
  CN_I = 8
};

// Rows by their bottom edge, ascending.
struct RowHeightCmp {
  bool operator()(const RBPCoreRow& a, const RBPCoreRow& b) const { return a._y < b._y; }
};

// Characters equal after toupper.
bool nocase_compare(char a, char b);

class RBPlacement {
 public:
  // ------------------------------------------------------------ options
  class Parameters : public HGraphParameters {
   public:
    enum SpaceCellsAlg : unsigned { EQUAL = 0, PIN1 = 1, PIN2 = 2 };

    Parameters();
    Parameters(int argc, const char** argv);
    Parameters(const Parameters& other) = default;
    Parameters& operator=(const Parameters& other) = default;
    ~Parameters() = default;

    Verbosity verb;
    unsigned numRowsToRemove = 0;
    unsigned spaceCellsAlg = EQUAL;
    bool remCongestion = false;
    bool adaptivePlotting = true;
    bool compressedPlotting = true;
    unsigned xPixels = 1280;
    unsigned yPixels = 1024;
    unsigned overlapRemCutoff = 100000;
    bool macroOverlapDecreasing = true;
    bool centerOfGravityFSFP = false;
    bool pinToPinFSFP = false;
    std::string obstacleFile;
    // Every movable node is a macro, whatever its height (the blocks of a
    // floorplanning instance); else a macro is taller than the rows.
    bool allMacros = false;
  };

  using itCoreRow = std::vector<RBPCoreRow>::iterator;
  using itCoreRowConst = std::vector<RBPCoreRow>::const_iterator;
  using GroupRegion = RBPGroupRegion;
  using UtilRegion = std::pair<BBox, double>;

  // ------------------------------------------------------- construction
  // Reads a Bookshelf design named by an .aux file (rbplRead.cpp).
  RBPlacement(const char* auxName, const Parameters& params);
  // Reads a netlist and generates rows for an aspect ratio (0: one row) and a
  // whitespace percentage; pads around the core (rbplGen.cpp). Unpopulated.
  RBPlacement(const char* auxName, double aspectRatio, double whitespace, const Parameters& params);
  // Sizes the per-node state only; the caller completes the object.
  RBPlacement(unsigned numNodes, const Placement& pl, const std::vector<Orient>& orients,
              const Parameters& params);
  // Takes ownership of `hg`, copies the placement and the rows (ascending y).
  RBPlacement(HGraphWDimensions* hg, const PlacementWOrient& pl,
              const std::vector<RBPCoreRow>* rows, const Parameters& params);
  RBPlacement(const RBPlacement&) = delete;
  // Copies everything; the netlist is copied deeply, so both objects own one.
  RBPlacement& operator=(const RBPlacement& other);
  ~RBPlacement();

  // ------------------------------------------------ rows and coordinates
  // Empties the sub-rows and lists every movable non-macro core cell under
  // its location, in its row's site orientation.
  void setCellsInRows();
  void sortSubRowsByX();
  // Rebuilds _cellCoords from the cell lists.
  void populateCC();
  void backUpCoreRows();
  void reinstateCoreRows();
  void reinstateCoreRowsAndRepopulate();
  // Moves every movable non-macro core cell into the core and onto a
  // sub-row of its row, then refills rows and coordinates.
  void alignCellsToRows();

  // ---------------------------------------------------------- locations
  // Moves one cell, keeping its sub-row listing and coordinates current.
  void setLocation(unsigned cell, const Point& p);
  // setLocation(cells[i], locs[i]) in list order.
  void updateCells(const std::vector<unsigned>& cells, const Placement& locs);
  // Points only; rows, bits and coordinates untouched.
  void updatePlacement(unsigned node, const Point& p);
  void updatePlacementWOri(const PlacementWOrient& pl);
  // Points and orientations, then rows and coordinates rebuilt.
  void resetPlacementWOri(const PlacementWOrient& pl);
  void resetPlacement(const Placement& pl);

  // ---------------------------------------------- look-ups (exact y)
  const RBPCoreRow* findCoreRow(const Point& p) const;
  RBPCoreRow* findCoreRow(const Point& p);
  unsigned findCoreRowIdx(const Point& p) const;
  // The row at p.y and its first sub-row with xStart <= p.x <= xEnd.
  std::pair<RBPCoreRow*, RBPSubRow*> findBothRows(const Point& p);
  // The same as indices (UINT_MAX for none); true when both were found.
  bool findBothRowsIdx(const Point& p, unsigned& rowIdx, unsigned& subRowIdx) const;
  const RBPSubRow* findSubRow(const Point& p) const;
  // Id of the listed cell at exactly p.x in the row at p.y, else UINT_MAX.
  unsigned findCellIdx(const Point& p);

  // ------------------------------------------- what the library demands
  // True when every node's symmetry is its master's (a LEF/DEF design): an
  // empty symmetry then allows no turn or mirror beyond its row's. False
  // when empty symmetries carry no information (Bookshelf).
  bool symmetriesStated() const { return _symmetriesStated; }
  void setSymmetriesStated(bool stated) { _symmetriesStated = stated; }
  // Step in layout units that every placed position is a multiple of; 0
  // when the design has none.
  double getManufacturingGrid() const { return _manufacturingGrid; }
  void setManufacturingGrid(double grid) { _manufacturingGrid = grid > 0 ? grid : 0.0; }
  // The die that every movable object must lie in; empty when the design
  // has none (Bookshelf, a DEF without DIEAREA).
  const BBox& getDieArea() const { return _dieArea; }
  void setDieArea(const BBox& die) { _dieArea = die; }
  // The die's corners in order where it is a polygon other than its box
  // (the die area); empty for a rectangle.
  const std::vector<Point>& getDieOutline() const { return _dieOutline; }
  void setDieOutline(const std::vector<Point>& outline) { _dieOutline = outline; }

  // -------------------------------------------------------------- boxes
  void initBBox();
  BBox getBBox(bool layout) const { return layout ? _layoutBBox : _coreBBox; }

  // ---------------------------------------------------- counts and sizes
  unsigned getNumMacros() const;
  unsigned getNumFixedCore() const;
  unsigned getNumFixedMacros() const;
  double getMovableArea() const;
  unsigned getNumSoft() const;
  double getMaxHeightCoreRow() const;
  double getMinWidthNode() const;
  double getMaxWidthNode() const;
  double getAvgWidthNode() const;

  void markMacros();
  void markMacrosAsFixed();
  void markMacrosAsSoft(double minAR, double maxAR);

  // --------------------------------------------------------------- checks
  // True when every core cell is listed; reports each one that is not.
  bool checkCC() const;
  // True when rows, lists, bits and coordinates agree; reports on stderr.
  bool isConsistent() const;

  // ------------------------------------------------ accessors (no copies)
  HGraphWDimensions& getHGraph() { return *_hgWDims; }
  const HGraphWDimensions& getHGraph() const { return *_hgWDims; }
  const PlacementWOrient& getPlacement() const { return _placement; }
  unsigned getNumNodes() const { return _placement.size(); }
  unsigned getNumCoreRows() const { return static_cast<unsigned>(_coreRows.size()); }
  const std::vector<RBPCoreRow>& coreRows() const { return _coreRows; }
  const Point& getLocation(unsigned i) const { return _placement[i]; }
  Orient getOrient(unsigned i) const { return _placement.getOrient(i); }
  bool isFixed(unsigned i) const { return _isFixed[i]; }
  // The mark alone; rows and cell lists stay as they are.
  void setFixed(unsigned i, bool fixed) { _isFixed[i] = fixed; }
  bool isCoreCell(unsigned i) const { return _isCoreCell[i]; }
  // Fixed nodes that stand for placement blockages: no movable node may
  // overlap one, and their overlaps with other fixed nodes are by design.
  bool isPlacementBlockageNode(unsigned i) const {
    return i < _isPlacementBlockage.size() && _isPlacementBlockage[i];
  }
  void markPlacementBlockageNode(unsigned i) {
    if (_isPlacementBlockage.size() <= i) _isPlacementBlockage.resize(i + 1, false);
    _isPlacementBlockage[i] = true;
  }
  bool isInSubRow(unsigned i) const { return _inSubRow[i]; }
  bool isStorElt(unsigned i) const { return _storElt[i]; }
  const RBCellCoord& getCellCoord(unsigned i) const { return _cellCoords[i]; }
  unsigned getNumCellsNotInRows() const { return _numCellsNotInRows; }
  bool rowsPopulated() const { return _rowsPopulated; }
  const Parameters& getParams() const { return _params; }
  const Constraints& getConstraints() const { return _constraints; }
  const std::string& getAuxFileName() const { return _auxFileName; }
  const std::string& getAuxDir() const { return _auxDir; }
  // The .scl file the rows were read from (empty for rows made otherwise).
  const std::string& getSclFileName() const { return _sclFileName; }
  // Total number of sites of all sub-rows.
  unsigned long long getNumSites() const;

  // ------------------------------------------------ wirelength shortcuts
  double evalHPWL(const PlacementWOrient& pl, const HGraphWDimensions& hg,
                  bool usePinOffsets) const;
  double evalTraditionalHPWL(const PlacementWOrient& pl, const HGraphWDimensions& hg,
                             bool usePinOffsets) const;
  double evalTraditionalWeightedHPWL(const PlacementWOrient& pl, const HGraphWDimensions& hg,
                                     bool usePinOffsets) const;
  double evalFSFPPinToPinHPWL(const PlacementWOrient& pl, const HGraphWDimensions& hg,
                              bool usePinOffsets) const;
  double evalFSFPCenterOfGravityHPWL(const PlacementWOrient& pl, const HGraphWDimensions& hg,
                                     bool usePinOffsets) const;
  std::pair<double, double> evalXYHPWL(const PlacementWOrient& pl, const HGraphWDimensions& hg,
                                       bool usePinOffsets) const;
  double evalWeightedWL(const PlacementWOrient& pl, const HGraphWDimensions& hg,
                        bool usePinOffsets) const;
  double evalNetsHPWL(const PlacementWOrient& pl, const HGraphWDimensions& hg,
                      const std::vector<unsigned>& nets, bool usePinOffsets) const;
  double oneNetHPWL(const PlacementWOrient& pl, const HGraphWDimensions& hg, unsigned net,
                    bool usePinOffsets) const;
  std::pair<double, double> oneNetXYHPWL(const PlacementWOrient& pl, const HGraphWDimensions& hg,
                                         unsigned net, bool usePinOffsets);
  double calcInstHPWL(const PlacementWOrient& pl, const HGraphWDimensions& hg,
                      std::vector<unsigned> cells);
  Point calcMeanLoc(const PlacementWOrient& pl, const HGraphWDimensions& hg, unsigned cell,
                    bool usePinOffsets);

  // ------------------------------------------------ reading (rbplRead.cpp)
  // Appends the rows of an .scl file to _coreRows.
  void constructRows(const char* sclName);
  // Reads a .pl file into the points, orientations and fixed marks (rows
  // and coordinates are not refilled), and an .lgt file into the marks.
  void readPlFile(const std::string& fileName);
  void readLgtFile(const std::string& fileName);

  // ---------------------------------------------- pads (rbplGen.cpp)
  void placeTerms();

  // ------------------------------------------ obstacles (rbplObstacles.cpp)
  // Empties the row's cell lists and cuts its sub-rows by the box's x-range.
  void splitRowByObstacle(RBPCoreRow& row, const BBox& box);
  void removeSitesBelowFixed();
  void removeSitesBelowMacros();
  void addObstacle(const BBox& box);
  // Gives back the backed-up sites under the box.
  void addRowsByObstacleFrmBackup(const BBox& box);
  // Provided by the congestion component (it builds CongestionMaps).
  void removeSitesFromCongestedRgn(double percentage);

  // ------------------------------------------ coarsening (rbplCoarsen.cpp)
  void coarsenRows(double heightUnit);
  void saveAsSCLcoarsenRows(double heightUnit, const std::string& baseName) const;
  // The coarse rows for a height unit (copies, no cells).
  std::vector<RBPCoreRow> coarsenedRows(double heightUnit) const;

  // ------------------------------------ sub-row editing (rbplEdit.cpp)
  // (next x - x, next x): next is the following cell's x or the sub-row end.
  std::pair<double, double> getAvailSpace(unsigned cell) const;
  void getCellsInBBox(BBox& box, std::vector<unsigned>& cells);
  void fillInAffectedCells(unsigned cell, std::vector<unsigned>& affected,
                           std::set<unsigned>& candidates);
  void extractCellsFromSR(RBPSubRow& sr, std::vector<unsigned>& cellIds, double xLo, double xHi);
  void extractCellsFromSR(RBPSubRow& sr, std::vector<unsigned>& cellIds,
                          std::vector<double>& offsets, double xLo, double xHi);
  void extractCellsFromSR(RBPSubRow& sr, std::vector<unsigned>& cellIds,
                          std::vector<unsigned>& siteOffsets, unsigned siteLo, unsigned siteHi);
  void embedCellsInSR(RBPSubRow& sr, const std::vector<unsigned>& cellIds,
                      const std::vector<double>& offsets);
  void embedCellsInSR(RBPSubRow& sr, const std::vector<unsigned>& cellIds,
                      const std::vector<unsigned>& siteOffsets);
  void embedCellsInSR(RBPSubRow& sr, const std::vector<unsigned>& cellIds, unsigned startSite,
                      unsigned endSite);
  // (rbplPermute.cpp: needs the spacing routines of the legaliser.)
  void permuteCellsInSR(RBPSubRow& sr, unsigned first, const std::vector<unsigned>& perm);
  void permuteCellsAndWSInSR(RBPSubRow& sr, unsigned first, const std::vector<unsigned>& perm);
  // Provided by the legaliser (detail placement).
  void spaceCellsEqually(RBPSubRow& sr, unsigned first, unsigned count);
  void spaceCellsWithPinDimensionsAlg1(RBPSubRow& sr, unsigned first, unsigned count);
  void spaceCellsWithPinDimensionsAlg2(RBPSubRow& sr, unsigned first, unsigned count);

  void spaceCellsEquallyInRows();
  void shiftCellsLeft();
  void spaceCellsWCongInfoInRows1();
  void spaceCellsWCongInfoInRows();

  // ------------------------- provided by the legaliser (detail placement)
  using UnderfullEntry = std::pair<RBPCoreRow::itSubRow, double>;
  // Standard cells (overlapRem.cpp).
  void snapCellsInSites();
  void vaskRemOverlaps();
  void shuffleSR(RBPCoreRow::itSubRow sr);
  unsigned getNumOverlaps() const;
  // A plain move is costed where the cell fits between the target's listed
  // cells; `gaps` keeps those stretches across calls (made here when null).
  unsigned findBestSwap(const std::vector<unsigned>& spaceOrder,
                        const std::vector<UnderfullEntry>& underfull,
                        const RBPCoreRow::itSubRow& source, unsigned cell, Point& cellTarget,
                        unsigned& partner, Point& partnerTarget, double& gain, double& cost,
                        const double& radius, SubRowGaps* gaps = nullptr);
  void swapCells(RBPSubRow* source, unsigned cell, const Point& cellTarget, RBPSubRow* target,
                 unsigned partner, const Point& partnerTarget);
  // Wirelength change of moving one, two or three cells (swapCost.cpp).
  double CalcSwapCost(const unsigned& cell, const Point& p, bool skipLargeNets) const;
  double CalcSwapCost(const unsigned& a, const unsigned& b, const Point& pa, const Point& pb,
                      bool skipLargeNets) const;
  double CalcSwapCost(const unsigned& a, const unsigned& b, const unsigned& e, const Point& pa,
                      const Point& pb, const Point& pe, bool skipLargeNets) const;
  double calcSwapCost(RBPCoreRow::itSubRow source, unsigned cell, Point& cellPoint,
                      RBPCoreRow::itSubRow target, unsigned partner, Point& partnerPoint) const;
  double calcSwapCost(const unsigned& a, unsigned b, unsigned e, const Point& pa, const Point& pb,
                      const Point& pe, bool skipLargeNets) const;
  // Greedy swapping (greedySwap.cpp).
  void greedySwapping();
  void findBestGreedySwap(greedySwapData& d);
  // Earlier removers (overlapRemOld.cpp).
  void remOverlapsSR();
  void remOverlaps();
  void remOverlapsVert();
  double calcOverlap() const;
  double calcInstOverlap(std::vector<unsigned>& cells) const;
  bool findClosestWS(Point& p, Point& result, double width);
  // Overlap measurement (overlapMeasure.cpp).
  double calcOverlapSpecific(const PlacementWOrient& pl, BBox box,
                             const std::vector<unsigned>& nodes, overlapData kind,
                             bool print) const;
  double calcOverlapGeneric(overlapData kind, bool print) const;
  double calcOverlapInBBox(const PlacementWOrient& pl, BBox box, overlapData kind) const;
  bool checkOutOfCoreCells() const;
  // Macros (macroOverlapRem.cpp).
  void removeMacroOverlaps(PlacementWOrient& pl, const std::vector<unsigned>& nodes, bool snap,
                           bool repopulate, bool verbose, unsigned badMoves);
  void removeMacroOverlaps(bool snap, bool repopulate, bool verbose, unsigned badMoves);
  bool doIOverlapHere(const PlacementWOrient& pl, const MacroBinGrid& bins, double binWidth,
                      double binHeight, unsigned numYBins, unsigned numXBins, unsigned idx,
                      const Point& corner, const std::vector<macroData>& macros) const;
  void moveMacro(const PlacementWOrient& pl, MacroBinGrid& bins, double binWidth, double binHeight,
                 unsigned numYBins, unsigned numXBins, unsigned idx, const Point& corner,
                 const std::vector<macroData>& macros) const;
  // The move of record idx that leaves it least on fixed objects, then least
  // overlapped; gain is the overlap it removes, fixedGain the part of it on
  // fixed objects.
  bool findBestMacroMove(const PlacementWOrient& pl, const MacroBinGrid& bins, double binWidth,
                         double binHeight, unsigned numYBins, unsigned numXBins, unsigned idx,
                         const std::vector<macroData>& macros, Point& displacement, double& gain,
                         double* fixedGain = nullptr) const;
  // Row ironing write-back (rowIroningUpdate.cpp).
  void updateIronedCellsLR(const std::vector<std::vector<unsigned>>& slots,
                           const Placement& solution, RBPSubRow& first, RBPSubRow& second);
  void updateIronedCellsRL(const std::vector<std::vector<unsigned>>& slots,
                           const Placement& solution, RBPSubRow& first, RBPSubRow& second);
  void updateIronedCells(const std::vector<unsigned>& slots, const Placement& solution,
                         RBPSubRow& first, RBPSubRow& second);

  // ------------------------------------ regions, site area (rbplRegions.cpp)
  double getSitesArea() const;
  double getContainedSiteAreaInBBox(const BBox& box) const;
  void initGroupRegionConstr();
  void initRegionUtilization();
  // Drops the cached site index; call after editing rows directly.
  void invalidateSiteIndex() const { _siteIndex.valid = false; }

  // ------------------------------------------ writers (rbplWrite.cpp)
  void savePlacement(const char* fileName, bool markFixed) const;
  // The .pl text of savePlacement into a stream, whose errors the caller
  // checks.
  void writePlacement(std::ostream& out, bool markFixed) const;
  void saveAsSCL(const char* baseName) const;
  // The rows as the design gives them, before placed macros cut them.
  void saveDesignRowsAsSCL(const char* baseName) const;
  void saveAsSCLCong(const char* baseName);
  void saveAsNodesNetsWts(const char* baseName, bool markMacros, bool saveNodeWeights,
                          bool saveNetWeights) const;
  void saveAsNetDAre(const char* baseName) const;
  void saveAsNodesNetsPlFloorplan(const char* baseName) const;
  void saveMacrosAsNodesNetsPlFloorplan(const char* baseName) const;
  void savePlNoDummy(const char* baseName);
  std::string getAuxName() const;
  // False (reported on stderr, no output left) when the surrogate cannot be
  // read or names an unknown component, or the output cannot be written.
  bool fillInDEF(const char* surrogateName, const char* outName) const;

  // Shared pieces of the Bookshelf writers: the header of a .pl/.scl/.lgt
  // file, one real-form .pl line, and the .aux naming the written files.
  static void writeFileHeader(std::ostream& os, const char* formatLine);
  void writeRealPlLine(std::ostream& os, unsigned node) const;
  bool saveLgt(const std::string& fileName) const;

  // ------------------------------------------ provided by other units
  // Reshaping, pin assignment.
  void reshapePlacement(double aspectRatio, double whitespacePercent, const char* fileName);
  void assignPinsToCells(bool reshapeMacros);
  // Other placers' formats.
  void saveAsPlato(const char* baseName);
  void saveAsCplace(const char* baseName);
  void saveAsSpatialConstraints(const char* baseName) const;
  // Whitespace histogram.
  void plotWSHist(const char* baseName);
  // Macro shredding.
  void saveAsNodesNetsWtsShredHW(const char* baseName, double heightUnit, double widthUnit,
                                 unsigned numShredNets) const;
  void saveAsNodesNetsWtsShred(const char* baseName) const;
  void saveAsNodesNetsWtsUnShred(const char* baseName) const;
  void savePlacementUnShredHW(const char* fileName) const;
  unsigned getQuad(Point& v) const;
  clusterNodeOrient getOrientSubNode(unsigned s, unsigned r, unsigned u) const;
  const char* toChar(clusterNodeOrient o) const;
  // Augmented writers.
  void saveAsNodesNetsWtsWDummy(const char* baseName, double whitespacePercent,
                                bool macrosAsTerminals);
  void saveAsNodesNetsWtsWTether(const char* baseName, double tetherPercent,
                                 double tetherBoxFraction, bool readConstraintNodes,
                                 bool readConstraintNets, double aspectRatio,
                                 double whitespacePercent);
  void saveAsNodesNetsWtsWCongInfo(const char* baseName, double whitespacePercent);
  // Layout plots.
  void plot(const Plotters::RBPlacePlotterParameters& params, const std::vector<unsigned>& nodes,
            const char* name) const;
  void saveAsPlot(const Plotters::RBPlacePlotterParameters& params, const char* name) const;
  void plotDummy(const Plotters::RBPlacePlotterParameters& params, const char* name) const;
  void plotGrpConstr(const Plotters::RBPlacePlotterParameters& params, const char* name) const;

  // ------------------- congestion-driven augmented writer (rbplAugmented.cpp)
  // The design with cells added beside the most congested nodes, given each
  // node's horizontal and vertical routing demand; the added area is
  // whitespacePercent of the whitespace. The two-argument form above
  // measures the demand with the congestion maps and calls this one.
  void saveAsNodesNetsWtsWCongInfo(const char* baseName, double whitespacePercent,
                                   std::vector<double>& horizCongestion,
                                   std::vector<double>& vertCongestion);

  // The .scl text of `rows`.
  void writeRowsAsSCL(const char* baseName, const std::vector<RBPCoreRow>& rows) const;

  // ---------------------------------------------------- members, in order
  Constraints _constraints;
  HGraphWDimensions* _hgWDims = nullptr;
  bool _rowsPopulated = false;
  unsigned _numCellsNotInRows = 0;
  std::vector<RBPCoreRow> _coreRows;
  std::vector<RBPCoreRow> _backupCoreRows;
  PlacementWOrient _placement;
  std::vector<bool> _inSubRow;
  std::vector<RBCellCoord> _cellCoords;
  std::vector<bool> _isFixed;
  std::vector<bool> _isCoreCell;
  std::vector<bool> _storElt;
  Parameters _params;
  RBPlacement* _self = nullptr;
  BBox _coreBBox;
  BBox _layoutBBox;
  std::string _auxFileName;
  std::string _auxDir;
  std::string _sclFileName;
  std::vector<GroupRegion> _groupRegions;
  std::vector<unsigned> _nodeGroup;
  std::vector<UtilRegion> _utilRegions;
  std::vector<bool> _isPlacementBlockage;  // by node; may be shorter than the nodes
  bool _symmetriesStated = false;
  double _manufacturingGrid = 0.0;
  BBox _dieArea;
  std::vector<Point> _dieOutline;

 protected:
  // Drops rows without sub-rows and re-points the sub-rows.
  void dropEmptyRowsAndRepoint();

 private:
  // Site area per row as prefix sums over the sub-rows, so that an area query
  // costs a binary search per row it meets instead of a walk over all rows.
  struct SiteIndex {
    bool valid = false;
    const RBPCoreRow* rowsData = nullptr;
    std::size_t numRows = 0;
    bool rowsSorted = true;  // ascending y
    double maxRowHeight = 0.0;
    double sitesArea = 0.0;
    std::vector<double> rowY;          // per row
    std::vector<unsigned> rowFirst;    // per row + 1: offset into the arrays below
    std::vector<unsigned char> rowOk;  // per row: sub-rows sorted, not overlapping
    std::vector<double> xStart, xEnd;  // per sub-row
    std::vector<double> prefixLen;     // per sub-row + 1 per row
  };
  const SiteIndex& siteIndex() const;
  void buildSiteIndex() const;
  double rowSiteLength(unsigned r, double x0, double x1) const;

  // Per-node state for n nodes of which T are terminals (fixed, not core).
  void initNodeState(unsigned n, unsigned numTerminals);
  // markMacros, removeSitesBelowFixed, backUpCoreRows, setCellsInRows,
  // populateCC, initBBox.
  void commonConstructionSequence();
  // Cuts every row that the box overlaps (yMin < top and y < yMax).
  void cutRowsByBox(const BBox& box);
  // Reads the .aux lines of the Bookshelf reader.
  void readAuxFileNames(std::string& scl, std::string& pl, std::string& lgt, std::string& blocks);
  // Renumbers the positions of the cells listed in one sub-row.
  void renumberSubRow(unsigned rowIdx, unsigned subIdx);

  mutable SiteIndex _siteIndex;
};

std::ostream& operator<<(std::ostream& os, const RBPlacement::Parameters& p);
std::ostream& operator<<(std::ostream& os, const RBPlacement& rbp);
// Sets the orientation of node i to o[i] for every i below o.size().
RBPlacement& operator<<(RBPlacement& rbp, const std::vector<Orient>& o);

#endif
