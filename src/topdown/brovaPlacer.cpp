/*
 * Prepares a top-down placement run, drives its layer loop, and computes bounds on net lengths.
 * The full constructor delegates to the set-up-only one, which runs construct() and then
 * brovaPreMainLoop(); only after that does the layer loop start. Set-up gathers the movable core
 * cells into one root bin and puts them at its centre, and later code finds a cell through
 * _cell2Bin and _placed. The timers, the floorplanning counters and marks, and the Trinex work
 * arrays are static, so constructing a placer resets or resizes state that other placers share.
 */
#include "topdown/brovaPlacer.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <unordered_set>

#include "HGraph/hgWDims.h"
#include "ZovCommon/infolines.h"
#include "ZovCommon/zovassert.h"
#include "ZovCommon/zovtimer.h"
#include "congestion/ISPD04CongMap.h"
#include "topdown/brovaBin.h"
#include "topdown/partProbForBrova.h"

// --- process-wide state ---

double BrovaPlacer::brovaTimer::MLTime = 0, BrovaPlacer::brovaTimer::FMTime = 0,
       BrovaPlacer::brovaTimer::BBTime = 0, BrovaPlacer::brovaTimer::ECOTime = 0,
       BrovaPlacer::brovaTimer::SORTime = 0, BrovaPlacer::brovaTimer::BriselTime = 0,
       BrovaPlacer::brovaTimer::SmTime = 0, BrovaPlacer::brovaTimer::SetupTime = 0,
       BrovaPlacer::brovaTimer::SmPlaceProb = 0, BrovaPlacer::brovaTimer::WLCalcTime = 0,
       BrovaPlacer::brovaTimer::PointSetTime = 0, BrovaPlacer::brovaTimer::FastPlaceMoveTime = 0,
       BrovaPlacer::brovaTimer::BloatTime = 0, BrovaPlacer::brovaTimer::CongMapTime = 0,
       BrovaPlacer::brovaTimer::CongCtlTime = 0, BrovaPlacer::brovaTimer::FeedbackProcessing = 0,
       BrovaPlacer::brovaTimer::FloorplanTime = 0, BrovaPlacer::brovaTimer::FloorClusterTime = 0,
       BrovaPlacer::brovaTimer::FloorAnnealTime = 0, BrovaPlacer::brovaTimer::MacroOverlapTime = 0;

unsigned BrovaPlacer::FloorplanStats::numInstances = 0,
         BrovaPlacer::FloorplanStats::numSuccessfulInstances = 0,
         BrovaPlacer::FloorplanStats::numFailedInstances = 0,
         BrovaPlacer::FloorplanStats::instancesMaxMacroNum = 0,
         BrovaPlacer::FloorplanStats::failedInstancesMaxMacroNum = 0,
         BrovaPlacer::FloorplanStats::totalFPcells = 0,
         BrovaPlacer::FloorplanStats::totalFPmacros = 0,
         BrovaPlacer::FloorplanStats::totalFPobstacles = 0;
std::vector<unsigned> BrovaPlacer::FloorplanStats::cellsInInstance,
    BrovaPlacer::FloorplanStats::macrosInInstance, BrovaPlacer::FloorplanStats::obstaclesInInstance;

// These belong to the process, not to one placer. construct() sizes the marks for its own netlist,
// so their length follows the placer built last.
std::vector<bool> BrovaPlacer::_nodesNeedingFP;
BitBoard BrovaPlacer::_pointSetEdgesUpdated;
std::vector<trinex::point> BrovaPlacer::_trnxPt;
std::vector<std::int64_t> BrovaPlacer::_trnxParent;

void BrovaPlacer::brovaTimer::reset() {
  MLTime = FMTime = BBTime = ECOTime = SORTime = BriselTime = SmTime = SetupTime = SmPlaceProb =
      WLCalcTime = PointSetTime = FastPlaceMoveTime = BloatTime = CongMapTime = CongCtlTime =
          FeedbackProcessing = FloorplanTime = FloorClusterTime = FloorAnnealTime =
              MacroOverlapTime = 0.0;
}

void BrovaPlacer::FloorplanStats::reset() {
  numInstances = numSuccessfulInstances = numFailedInstances = instancesMaxMacroNum =
      failedInstancesMaxMacroNum = totalFPcells = totalFPmacros = totalFPobstacles = 0;
  cellsInInstance.clear();
  macrosInInstance.clear();
  obstaclesInInstance.clear();
}

// --- construction ---

BrovaPlacer::BrovaPlacer(RBPlacement& rbplace, const BrovaParameters& params,
                         CongestionMaps* congMaps)
    : BrovaPlacer(rbplace, params, congMaps, SetupOnly{}) {
  // The feedback's bin lists live for the whole loop.
  std::vector<BrovaBin*> restoredBins, keptAsideBins, bestBins;
  // The delegated constructor has finished by now, so the object counts as constructed and an
  // exception leaving the loop still runs the destructor. The loop passes its control members by
  // reference, and what one layer writes to _moreLayers decides the next test.
  while (brovaMainLoopTest(_moreLayers, _stopAtBins))
    brovaMainLoop(_saveAtBins, _moreLayers, _binsNotSaved, restoredBins, keptAsideBins, bestBins);
  brovaPostMainLoop(*_runTimer, rbplace, _binsNotSaved);
}

// Each _cell2Bin entry starts null, which the net bound methods read as "in no bin". The body's
// order matters: construct() sizes the shared arrays and builds the timer before
// brovaPreMainLoop() makes the root bin.
BrovaPlacer::BrovaPlacer(RBPlacement& rbplace, const BrovaParameters& params,
                         CongestionMaps* congMaps, SetupOnly)
    : _params(params),
      _rbplace(rbplace),
      _hgWDim(rbplace.getHGraph()),
      _placement(rbplace.getPlacement()),
      _congMaps(congMaps),
      _placed(rbplace._isFixed),
      _cell2Bin(rbplace.getHGraph().getNumNodes(), nullptr),
      _numSmallProbs(100, 0),
      _smallProbEdges(100, 0),
      _smallProbEdgePins(100, 0),
      _smallProbEssEdges(100, 0),
      _smallProbEssEdgePins(100, 0),
      _rng(UINT_MAX, Verbosity("silent")),
      _regions(rbplace),
      _cellCongestion(rbplace.getHGraph().getNumNodes(), 0.0) {
  construct();
  brovaPreMainLoop(_stopAtBins, _saveAtBins, _moreLayers, _binsNotSaved);
}

void BrovaPlacer::construct() {
  const unsigned numNodes = _hgWDim.getNumNodes();
  zovfatal(_placement.size() == numNodes,
           "The placement holds " << _placement.size() << " nodes, the netlist " << numNodes);
  // Pads the copied fixed flags with false when they cover fewer nodes than the netlist, so that
  // _placed can be indexed by node.
  _placed.resize(numNodes, false);
  _netlistIndex.build(_hgWDim);
  _runTimer = std::make_unique<Timer>();

  brovaTimer::reset();
  FloorplanStats::reset();

  MaxMem::update("Beginning of Brova");
  std::cout << '\n' << MaxMem(true) << '\n';

  // Must happen before setupAndCheck(), which overwrites the incoming location of each movable
  // core cell with the root bin's centre.
  if (_params.splitterParams.WSOracle || _params.splitterParams.ECO)
    _oraclePlacement = static_cast<const Placement&>(_placement);

  if (usesTrinex()) {
    Timer t;
    // The seed comes from _rng, so enabling Trinex uses up one draw and shifts the random sequence
    // seen by later users of _rng.
    trinex::init_rand(static_cast<std::int64_t>(_rng.draw()));
    trinex::stnr1_package_init(kTrinexPoints, 0);
    _trnxPt.assign(kTrinexPoints, trinex::point{0.0, 0.0});
    _trnxParent.assign(kTrinexPoints, 0);
    t.stop();
    brovaTimer::SetupTime += t.getUserTime();
  }

  const unsigned numEdges = _hgWDim.getNumEdges();
  PartitioningProblemForBrova::_edgesVisited = BitBoard(numEdges);
  PartitioningProblemForBrova::_weights.assign(numEdges, {0.0, 0.0, 0.0});
  _nodesNeedingFP.assign(numNodes, false);
}

// One bin may appear in several lists, so the set of addresses lets each be deleted just once;
// null entries are skipped. _curLayerBins only points at one of the two layer lists and needs no
// release. The Trinex shutdown repeats the test used at set-up, so those two parameters must stay
// unchanged during the placer's life.
BrovaPlacer::~BrovaPlacer() {
  std::unordered_set<BrovaBin*> deleted;
  auto release = [&deleted](std::vector<BrovaBin*>& bins) {
    for (BrovaBin* b : bins)
      if (b != nullptr && deleted.insert(b).second) delete b;
    bins.clear();
  };
  release(_placedBins);
  release(_layerBins[0]);
  release(_layerBins[1]);
  release(_retiredBins);
  release(_savedBins);
  if (usesTrinex()) {
    trinex::stnr1_package_done();
    _trnxPt.clear();
    _trnxPt.shrink_to_fit();
    _trnxParent.clear();
    _trnxParent.shrink_to_fit();
  }
}

void BrovaPlacer::brovaPreMainLoop(unsigned& stopAtBins, unsigned& saveAtBins, bool& moreLayers,
                                   bool& binsNotSaved) {
  // Comes first so that the point sets below are built with the movable core cells already
  // assigned to the root bin and moved to its centre.
  setupAndCheck();

  if (usesPointSets()) {
    Timer t;
    const unsigned numEdges = _hgWDim.getNumEdges();
    _fixedPointSets.resize(numEdges);
    _movablePointSets.resize(numEdges);
    _pointSetEdgesUpdated = BitBoard(numEdges);
    buildPointSetsFromScratch();
    t.stop();
    brovaTimer::PointSetTime += t.getUserTime();
  }

  if (_params.mixedSize) {
    _hgWDim.markNodesAsMacro(DBL_MAX, _rbplace.getMaxHeightCoreRow());
    // The option for all macros takes precedence: the selection file is read only when that option
    // is off.
    if (_params.allMacroSoft) {
      std::cout << "-allMacroSoft option found," << '\n'
                << " it forces aspect ratios of all macros to be in "
                << "[" << _params.minAR << "," << _params.maxAR << "]" << '\n';
      _hgWDim.markMacrosAsSoft(_params.minAR, _params.maxAR);
    } else if (!_params.selectSoft.empty()) {
      std::cout << "reading soft block information from " << _params.selectSoft << '\n';
      _hgWDim.markSelectedAsSoftFromFile(_params.selectSoft);
    }
  }

  // Zero means no limit and becomes UINT_MAX, while a value such as 500 is kept. The loop can then
  // compare bin counts without a special case.
  stopAtBins = _params.stopAtBins == 0 ? UINT_MAX : _params.stopAtBins;
  saveAtBins = _params.saveAtBins == 0 ? UINT_MAX : _params.saveAtBins;
  moreLayers = true;
  binsNotSaved = true;
}

// Sorts the nodes into movable core cells, which go to the root bin, and fixed non-core nodes that
// overlap the core, which become its obstacles. Fixed core cells and movable non-core nodes enter
// neither list.
void BrovaPlacer::setupAndCheck() {
  const unsigned numNodes = _hgWDim.getNumNodes();
  const unsigned numTerminals = _hgWDim.getNumTerminals();
  const BBox core = _rbplace.getBBox(false);
  std::vector<unsigned> cells;
  std::vector<unsigned> obstacles;
  for (unsigned i = 0; i < numNodes; ++i) {
    if (_rbplace.isCoreCell(i)) {
      if (!_rbplace.isFixed(i)) {
        cells.push_back(i);
        _placement.setOrient(i, Orient());
      }
      continue;
    }
    if (i >= numTerminals && _params.verb.forMajStats > 3)
      std::cout << "Non-Terminal is not a movable core cell" << '\n'
                << "Cell " << i << " located at " << _placement[i] << '\n';
    if (!_rbplace.isFixed(i)) continue;
    double w = _hgWDim.getNodeWidth(i);
    double h = _hgWDim.getNodeHeight(i);
    // The netlist stores unrotated sizes: a 10 by 40 node turned by 90 degrees covers 40 by 10.
    if (_placement.getOrient(i).isRotated90()) std::swap(w, h);
    const Point& p = _placement[i];
    const BBox overlap = BBox(p.x, p.y, p.x + w, p.y + h).intersect(core);
    const double area = overlap.getArea();
    // Keeps only nodes with a real overlap. With a core from 0 to 100 in x, a node at x = 90 of
    // width 20 overlaps by 10 and counts, while one spanning -20 to 0 merely touches the edge and
    // is dropped.
    if (!equalDouble(overlap.xMin, overlap.xMax) && !equalDouble(overlap.yMin, overlap.yMax) &&
        area != 0.0 && std::fabs(area) >= 1e-6)
      obstacles.push_back(i);
  }

  // The three lists run in parallel, one entry per usable row. Each offset is a pair of subrow
  // index and site index, and the end is inclusive: a row of 3 subrows whose last has 200 sites
  // gives start (0, 0) and end (2, 199).
  BrovaBin::RowPtrs rows;
  BrovaBin::Offsets starts, ends;
  for (const RBPCoreRow& row : _rbplace.coreRows()) {
    // A row without sites has nothing to offer (and no last site to name).
    if (row._subRows.empty() || row._subRows.back().getNumSites() == 0) continue;
    rows.push_back(&row);
    const unsigned last = row.getNumSubRows() - 1;
    starts.emplace_back(0u, 0u);
    ends.emplace_back(last, row._subRows[last].getNumSites() - 1);
    _coreBBox.add(row._subRows.front().getXStart(), row.getY());
    _coreBBox.add(row._subRows.back().getXEnd(), row.getY() + row.getHeight());
  }

  if (_params.verb.forMajStats > 1) std::cout << '\n' << " Core BBox: " << _coreBBox << '\n';

  const BrovaBin::BinList none;
  BrovaBin* root = new BrovaBin(cells, _hgWDim, rows.begin(), rows.end(), starts, ends, none, none,
                                none, none, this, "BIN");
  // From here the layer list owns the root bin, and the destructor frees it through that list.
  _layerBins[0].push_back(root);
  if (_params.splitterParams.WSOracle || _params.splitterParams.ECO) root->_oracleCellIds = cells;
  root->_obstacleIds = obstacles;

  const Point centre = root->getCenter();
  for (unsigned c : cells) {
    _cell2Bin[c] = root;
    _placement[c] = centre;
  }
  _curLayerBins = &_layerBins[0];

  if (_params.verb.forMajStats > 4) printNetlistStats();

  const double nodeArea = _hgWDim.getNodesArea();
  const double siteArea = _rbplace.getSitesArea();
  // Has to precede the utilization figure, which divides by the site area. A utilization above 100
  // % is only printed, not rejected.
  zovfatal(siteArea > 0.0, "The design has no site area: nothing can be placed");
  std::cout << "Utilization of given design is " << nodeArea / siteArea * 100 << " %" << '\n'
            << "  Total placeable cell area: " << nodeArea << '\n'
            << "  Total placeable site area: " << siteArea << '\n';

  if (_params.usePredeterminedCutlines) readCutlineFile("preDeterminedCutlines.txt");
}

// --- needs-floorplanning marks ---

void BrovaPlacer::markNodeNeedsFP(unsigned node) const {
  // An index out of range is fatal here, whereas nodeNeedsFP() just answers false for it. The
  // method can be const because the marks are static.
  zovfatal(node < _nodesNeedingFP.size(),
           "Node " << node << " is out of range (" << _nodesNeedingFP.size() << " nodes)");
  _nodesNeedingFP[node] = true;
}

void BrovaPlacer::unmarkNodeNeedsFP(unsigned node) const {
  zovfatal(node < _nodesNeedingFP.size(),
           "Node " << node << " is out of range (" << _nodesNeedingFP.size() << " nodes)");
  _nodesNeedingFP[node] = false;
}

void BrovaPlacer::markNodesNeedFP(const std::vector<unsigned>& nodes) const {
  // Nodes out of range and nodes that are not macros are skipped silently; the range test must
  // come first, as it guards the macro lookup.
  for (unsigned n : nodes)
    if (n < _hgWDim.getNumNodes() && _hgWDim.isNodeMacro(n)) markNodeNeedsFP(n);
}

// --- net bound boxes ---

BBox BrovaPlacer::evalNetUpperBoundBB(unsigned net) const {
  // The result encloses the net wherever its unplaced cells end up inside their bins: a placed
  // cell adds its point, an unplaced one its bin's whole box. A placed cell at (10, 10) and a bin
  // spanning 20 to 40 by 0 to 30 give 10 to 40 by 0 to 30, a half perimeter of 60. Nodes neither
  // placed nor in a bin are ignored, and if none remain the layout box is returned.
  const BBox layout = _rbplace.getBBox(true);
  BBox box;
  bool started = false;
  for (const HGFNode* n : _hgWDim.getEdgeByIdx(net).nodes()) {
    const unsigned node = n->getIndex();
    const BrovaBin* bin = node < _cell2Bin.size() ? _cell2Bin[node] : nullptr;
    if (_placed[node]) {
      if (!started) box = BBox(_placement[node]);
      box += _placement[node];
    } else if (bin != nullptr) {
      if (!started) box = bin->_bbox;
      box.add(bin->_bbox.xMin, bin->_bbox.yMin);
      box.add(bin->_bbox.xMax, bin->_bbox.yMax);
    } else {
      continue;
    }
    started = true;
  }
  return started ? box : layout;
}

BBox BrovaPlacer::evalNetLowerBoundBB(unsigned net) const {
  // Finds the span the net cannot avoid. Bins covering 0 to 10 and 30 to 50 in x give minRight 10
  // and maxLeft 30, so the net is at least 20 wide. Bins covering 0 to 30 and 20 to 50 give 30 and
  // 20: they overlap and force no width.
  double minRight = DBL_MAX, maxLeft = -DBL_MAX, minTop = DBL_MAX, maxBottom = -DBL_MAX;
  for (const HGFNode* n : _hgWDim.getEdgeByIdx(net).nodes()) {
    const unsigned node = n->getIndex();
    zovfatal(node < _cell2Bin.size(), "Node Index out of range");
    BBox b;
    // The bin is consulted before the placed flag, the reverse of evalNetUpperBoundBB(), and a
    // node with neither is fatal here instead of ignored.
    if (_cell2Bin[node] != nullptr) {
      b = _cell2Bin[node]->_bbox;
    } else {
      zovfatal(_placed[node], "Where is this cell?");
      b = BBox(_placement[node]);
    }
    minRight = std::min(minRight, b.xMax);
    maxLeft = std::max(maxLeft, b.xMin);
    minTop = std::min(minTop, b.yMax);
    maxBottom = std::max(maxBottom, b.yMin);
  }
  // An axis left at plus or minus DBL_MAX marks that no span is forced along it; getBestCaseHPWL()
  // relies on these exact values.
  BBox result(-DBL_MAX, -DBL_MAX, DBL_MAX, DBL_MAX);
  if (minRight < maxLeft) {
    result.xMin = minRight;
    result.xMax = maxLeft;
  }
  if (minTop < maxBottom) {
    result.yMin = minTop;
    result.yMax = maxBottom;
  }
  return result;
}

// The two HPWL totals read only these stored boxes, so call this again after cells or bins change.
// Before the first call both totals are 0.
void BrovaPlacer::updateNetUpperAndLowerBounds() {
  const unsigned numEdges = _hgWDim.getNumEdges();
  _netUpperBounds.resize(numEdges);
  _netLowerBounds.resize(numEdges);
  for (unsigned e = 0; e < numEdges; ++e) {
    _netUpperBounds[e] = evalNetUpperBoundBB(e);
    _netLowerBounds[e] = evalNetLowerBoundBB(e);
  }
}

double BrovaPlacer::getWorstCaseHPWL() const {
  double sum = 0.0;
  for (const BBox& b : _netUpperBounds) sum += (b.xMax - b.xMin) + (b.yMax - b.yMin);
  return sum;
}

double BrovaPlacer::getBestCaseHPWL() const {
  double sum = 0.0;
  for (const BBox& b : _netLowerBounds) {
    // A net counts only when it has a forced span along both axes; one with a gap of 20 in x but
    // none in y adds nothing. Subtracting the DBL_MAX markers would otherwise overflow to infinity
    // and swamp the sum.
    if (b.xMin == -DBL_MAX || b.yMin == -DBL_MAX || b.xMax == DBL_MAX || b.yMax == DBL_MAX)
      continue;
    sum += (b.xMax - b.xMin) + (b.yMax - b.yMin);
  }
  return sum;
}
