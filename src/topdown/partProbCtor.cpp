// Construction and destruction of the partitioning problem of a bin.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iostream>

#include "HGraph/hgWDims.h"
#include "Partitioning/partitionData.h"
#include "ZovCommon/zovassert.h"
#include "topdown/baseBinSplitter.h"
#include "topdown/brovaBin.h"
#include "topdown/brovaPlacer.h"
#include "topdown/partProbForBrova.h"
#include "topdown/subHGForBrova.h"

// Builds the problem of cutting one bin in two. The order of the steps matters: the part boxes
// come before the hypergraph, whose terminals are placed by them; bloating needs the hypergraph's
// weights; the bounds need the final cell area; and the solution buffer comes last because it
// copies the fixed sides.
PartitioningProblemForBrova::PartitioningProblemForBrova(
    const BrovaBin& bin, const BrovaPlacer& placer, BaseBinSplitter& splitter, bool horizontal,
    PartProbSizeType sizeType, bool repartition, double splitPoint, bool fixedTolerance,
    unsigned splitRow, double part0Capacity, Verbosity verb, bool honorGroups)
    : _bins{&bin},
      _placerHGraph(placer.getHGraph()),
      _cellToBin(placer.getCell2Bin()),
      _placer(placer),
      _fixedTolerance(fixedTolerance),
      _splitRow(splitRow),
      _splitPoint(splitPoint),
      _part0Capacity(part0Capacity),
      _boundsSplitRow(splitRow),
      _boundsSplitPoint(splitPoint),
      _verbosity(verb),
      _isRepartition(repartition) {
  setOneBinPartitions(horizontal);
  // The capacity tables do not exist yet, so computeBoundaries keeps its fixed bands here instead
  // of deriving them from the minimum capacities.
  buildHGraphForPartitioning(honorGroups);

  const BrovaParameters& params = _placer.getParams();
  double cellArea = bin._totalCellArea;
  if (params.useBloating) {
    if (params.verb.forActions > 1) std::cout << " Cell Bloating " << cellArea << " -> ";
    cellBloating();
    // The area is summed again from the hypergraph, whose weights cellBloating has just raised;
    // cells without a node are passed over.
    cellArea = 0.0;
    for (unsigned c : bin._cellIds) {
      const unsigned node = localNodeOf(c);
      if (node != UINT_MAX) cellArea += _hgraph->getWeight(node, 0);
    }
    // Later readers of the bin see the bloated area; the splitter holds the
    // bin for writing.
    if (splitter._bin == &bin) splitter._bin->_totalCellArea = cellArea;
    if (params.verb.forActions > 1) std::cout << cellArea << '\n';
  }

  makeCapacityTables();
  _sizeType = sizeType;
  // Kept because boundsFollowCut runs setBounds again later, when the local value of this
  // constructor is gone.
  _boundsCellArea = cellArea;
  setBounds();

  // Must come before setBuffer, which copies the fixed sides into the starting solution. Small
  // problems and repartitionings go without pre-fixing.
  if (params.prePartFix && sizeType != Small && !repartition) fixCellsUsingIntermediatePlacement();
  setBuffer();
  _ownsData = false;
}

// Starts from an even split without tolerance, then picks targets and tolerance by cut direction,
// size class and repartitioning. The centre of gravity and the oracle may replace both afterwards,
// and the cap on the tolerance applies to whatever results.
void PartitioningProblemForBrova::setBounds() {
  const BrovaParameters& params = _placer.getParams();
  const double cellArea = _boundsCellArea;
  target(0) = target(1) = cellArea / 2;
  (*_totalWeight)[0] = cellArea;
  setTolerance(0);

  const bool medium = _sizeType == Medium;
  const bool repartition = _isRepartition;
  if (isHorizontal()) {
    if (_sizeType == Large) {
      if (repartition) {
        calculateCapacities_LargeH_repart();
        calculateTolerance_LargeH_repart();
      } else {
        calculateCapacities_LargeH();
        calculateTolerance_LargeH();
        // Runs after the tolerance choice because it overwrites both targets and tolerance; just
        // first splits of large bins get here.
        acgStep();
      }
    } else {
      calculateCapacities_SmallH();
      if (repartition)
        calculateTolerance_SmallH_repart(medium);
      else
        calculateTolerance_SmallH(medium);
    }
  } else {
    if (_sizeType == Large) {
      if (repartition) {
        calculateCapacities_LargeV_repart();
        calculateTolerance_LargeV_repart();
      } else {
        calculateCapacities_LargeV();
        calculateTolerance_LargeV();
        acgStep();
      }
    } else {
      calculateCapacities_SmallV();
      if (repartition)
        calculateTolerance_SmallV_repart(medium);
      else
        calculateTolerance_SmallV(medium);
    }
  }

  // Placed after the other choices, so the oracle's targets win over those from capacities and
  // from the centre of gravity.
  if (params.splitterParams.WSOracle) oracleStep();

  const double cap = params.splitterParams.tolCap;
  const double t = getTolerance(0);
  // Scales the window around the targets down to the cap: a tolerance of 0.08 with a cap of 0.05
  // is multiplied by 0.625. The test for a positive t avoids a division by zero.
  if (t > cap && t > 0.0) multiplyTolerance(cap / t);
}

// Brings the bounds in line with a cut that moved since they were last computed. The horizontal
// cut is compared by row, the vertical one by coordinate, and a second call with the same cut
// returns at once.
void PartitioningProblemForBrova::boundsFollowCut() {
  // A two-bin problem has its bounds from setPartDims and no cut inside one bin to follow.
  if (_bins.size() != 1) return;
  const bool h = isHorizontal();
  if (h ? _splitRow == _boundsSplitRow : _splitPoint == _boundsSplitPoint) return;
  _boundsSplitRow = _splitRow;
  _boundsSplitPoint = _splitPoint;
  double c0 = 0, c1 = 0;
  if (h)
    partAreasH(_splitRow, c0, c1);
  else
    partAreasV(_splitPoint, c0, c1);
  // The targets derive from this capacity, so it must be renewed before setBounds runs.
  _part0Capacity = c0;
  // The flags steered the partitioning, which is over.
  const bool lowWhitespace = _lowWhitespace, raised = _toleranceRaised;
  setBounds();
  // setBounds writes both flags anew for the moved cut; the saved values keep the record of how
  // the partitioning was done.
  _lowWhitespace = lowWhitespace;
  _toleranceRaised = raised;
}

PartitioningProblemForBrova::PartitioningProblemForBrova(const std::vector<const BrovaBin*>& bins,
                                                         const HGraphFixed& hgraph,
                                                         const BrovaPlacer& placer,
                                                         const std::vector<BrovaBin*>& cellToBin,
                                                         Verbosity verb)
    : _bins(bins), _placerHGraph(hgraph), _cellToBin(cellToBin), _placer(placer), _verbosity(verb) {
  constructTwoBins(nullptr);
}

PartitioningProblemForBrova::PartitioningProblemForBrova(
    const std::vector<const BrovaBin*>& bins, const HGraphFixed& hgraph, const BrovaPlacer& placer,
    const std::vector<BrovaBin*>& cellToBin, const std::vector<double>& partDims, Verbosity verb)
    : _bins(bins), _placerHGraph(hgraph), _cellToBin(cellToBin), _placer(placer), _verbosity(verb) {
  constructTwoBins(&partDims);
}

// Unlike in the one-bin constructor, the capacities are set before the hypergraph is built, so
// computeBoundaries can use the minimum capacities to place its bands.
void PartitioningProblemForBrova::constructTwoBins(const std::vector<double>* partDims) {
  zovfatal(_bins.size() == 2, "can only build problems for 2 bins");
  zovfatal(_bins[0] != nullptr && _bins[1] != nullptr, "can only build problems for 2 bins");
  // The hypergraph is read through this reference, while useWholeNetlist takes the netlist from
  // the placer; node numbers agree only if the two are the same object.
  zovfatal(&_placerHGraph == &_placer.getHGraph(),
           "A two-bin problem must be cut from its placer's netlist");
  zovfatal(partDims == nullptr || partDims->size() >= 2,
           "Two part dimensions are needed, got " << partDims->size());
  makeCapacityTables();
  if (partDims != nullptr)
    setPartDims(*partDims);
  else
    setPartDims();
  buildUnweightedHGraph(false);
  setBuffer();
  _ownsData = false;
}

// A sub-hypergraph of its own is deleted. The whole netlist belongs to the placer and just gets
// back the terminal weights that useWholeNetlist set to zero.
PartitioningProblemForBrova::~PartitioningProblemForBrova() {
  if (_subHGraph != nullptr) {
    if (_ownsSubHGraph)
      delete static_cast<SubHGraphForBrova*>(_subHGraph);
    else
      _placer.netlistForUpdate().reinstateTermWeights();
  }
  _subHGraph = nullptr;
  _hgraph = nullptr;
  // The problem frees the buffer it holds now: splitters swap buffers
  // between problems.
  PartitioningBuffer* held = _solnBuffers;
  // After a swap, the buffer this problem created is held by another problem, which frees it, so
  // ownership is released here and the held buffer is deleted instead. Without a swap, _buffer
  // frees it as usual.
  if (held != _buffer.get()) {
    static_cast<void>(_buffer.release());
    delete held;
  }
  _solnBuffers = nullptr;
  _fixedConstr = nullptr;
  _partitions = nullptr;
  _capacities = nullptr;
  _terminalToBlock = nullptr;
  _padBlocks = nullptr;
}

// Two parts with one weight dimension each, all zero. _capacities points at this object's own
// table, so a copied problem must call this as well rather than take over the pointer.
void PartitioningProblemForBrova::makeCapacityTables() {
  _capacityTable.assign(2, std::vector<double>(1, 0.0));
  _capacities = &_capacityTable;
  _maxCapacities = std::make_unique<CapacityTable>(2, std::vector<double>(1, 0.0));
  _minCapacities = std::make_unique<CapacityTable>(2, std::vector<double>(1, 0.0));
  _totalWeight = std::make_unique<std::vector<double>>(1, 0.0);
}

// Part 0 is the upper or the left side. A bin from y = 10 to 30 split at 18 gives part 0 the range
// 18 to 30 and part 1 the range 10 to 18.
void PartitioningProblemForBrova::setOneBinPartitions(bool horizontal) {
  const BBox& b = _bins[0]->_bbox;
  const double s = _splitPoint;
  if (horizontal) {
    _partitionBoxes = {BBox(b.xMin, s, b.xMax, b.yMax), BBox(b.xMin, b.yMin, b.xMax, s)};
    _numPartRows = 2;
    _numPartCols = 1;
  } else {
    _partitionBoxes = {BBox(b.xMin, b.yMin, s, b.yMax), BBox(s, b.yMin, b.xMax, b.yMax)};
    _numPartRows = 1;
    _numPartCols = 2;
  }
  _partitions = &_partitionBoxes;
  _setPartitionCenters();
}

// --- target portions from the cells' centre of gravity ---

void PartitioningProblemForBrova::printCapacityReport() const {
  std::cout << " Targets: " << _capacityTable[0][0] << "/" << _capacityTable[1][0] << '\n'
            << " Max    : " << (*_maxCapacities)[0][0] << "/" << (*_maxCapacities)[1][0] << '\n'
            << " Min    : " << (*_minCapacities)[0][0] << "/" << (*_minCapacities)[1][0] << '\n'
            << " Tolerance : " << getTolerance(0) * 100 << '\n'
            << '\n';
}

// Lays a rectangle with the area of the cells and the aspect ratio of the bin around the cells'
// centre of gravity, pushes it inside the bin, and uses the shares on both sides of the cut as
// target portions.
void PartitioningProblemForBrova::acgStep() {
  const BrovaBin& bin = *_bins[0];
  const BrovaSplitterParams& sp = _placer.getParams().splitterParams;
  // Overfull bins are left out, as are layers beyond 5.
  if (!sp.useACG || bin._capacity - bin._totalCellArea < 0 || _placer.getLayer() > 5) return;
  const BBox& box = bin._bbox;
  const double A = bin._totalCellArea;
  // Without cells (or area, or extent) there is no centre of gravity.
  if (bin._cellIds.empty() || !(A > 0.0) || !(box.getWidth() > 0.0) || !(box.getHeight() > 0.0))
    return;

  const HGraphWDimensions& hg = _placer.getHGraph();
  double minArea = DBL_MAX;
  for (unsigned c : bin._cellIds)
    minArea = std::min(minArea, hg.getNodeWidth(c) * hg.getNodeHeight(c));
  // One cell without area makes all cells count 1, so the centre becomes the plain mean of the
  // locations.
  const bool unitAreas = minArea == 0.0;
  if (unitAreas) zovwarn(false, "Applying ACG to bin with 0 area cells, overriding all areas to 1");
  const PlacementWOrient& pl = _placer.getPlacement();
  double sumA = 0.0, sx = 0.0, sy = 0.0;
  for (unsigned c : bin._cellIds) {
    const double a = unitAreas ? 1.0 : hg.getNodeWidth(c) * hg.getNodeHeight(c);
    // Locations outside the bin count at its nearest edge, which keeps the centre of gravity
    // inside the bin.
    const double x = std::clamp(pl[c].x, box.xMin, box.xMax);
    const double y = std::clamp(pl[c].y, box.yMin, box.yMax);
    sumA += a;
    sx += a * x;
    sy += a * y;
  }
  const Point cog(sx / sumA, sy / sumA);
  std::cout << "Part prob for bin " << bin._binNum << " has COG (" << cog.x << "," << cog.y << ")"
            << '\n';

  const double aspect = box.getWidth() / box.getHeight();
  // Width times height equals the cell area: area 400 and aspect 4 give height 10 and width 40.
  const double h = std::sqrt(A / aspect);
  const double w = aspect * h;
  BBox r(cog.x - w / 2, cog.y - h / 2, cog.x + w / 2, cog.y + h / 2);
  std::cout << "ACGrect = " << r << '\n' << "binBBox = " << box << '\n';
  auto shiftX = [&r](double d) {
    r.xMin += d;
    r.xMax += d;
  };
  auto shiftY = [&r](double d) {
    r.yMin += d;
    r.yMax += d;
  };
  // The shifts keep the size, so a rectangle larger than the bin still sticks out afterwards; the
  // check below catches that and cuts it to the bin's extent.
  if (r.xMin < box.xMin) shiftX(box.xMin - r.xMin);
  if (r.xMax > box.xMax) shiftX(box.xMax - r.xMax);
  if (r.yMin < box.yMin) shiftY(box.yMin - r.yMin);
  if (r.yMax > box.yMax) shiftY(box.yMax - r.yMax);
  const double s = _splitPoint;
  std::cout << "ACGrect coerced = " << r << '\n' << "splitPt = " << s << '\n';
  const bool inside = greaterOrEqualDouble(r.xMin, box.xMin) &&
                      lessOrEqualDouble(r.xMax, box.xMax) &&
                      greaterOrEqualDouble(r.yMin, box.yMin) && lessOrEqualDouble(r.yMax, box.yMax);
  if (!inside) {
    std::cout << "ACG PROBLEM! ACGrect is larger than bin bbox" << '\n'
              << " binBBox: " << box << '\n'
              << " coerced: " << r << '\n';
    zovwarn(false, "Problem in the computation of ACG 3, please report this bug");
    if (r.getWidth() > box.getWidth()) {
      r.xMin = box.xMin;
      r.xMax = box.xMax;
    }
    if (r.getHeight() > box.getHeight()) {
      r.yMin = box.yMin;
      r.yMax = box.yMax;
    }
  }
  double p0 = 0.0, p1 = 0.0;
  if (isHorizontal()) {
    // The two shares add to 1 even for a cut outside the rectangle. For a rectangle from 20 to 60,
    // a cut at 30 gives 0.75 and 0.25, while a cut at 12 gives 1.2 and -0.2, clamped to 1 and 0.
    p0 = (r.yMax - s) / r.getHeight();
    p1 = (s - r.yMin) / r.getHeight();
  } else {
    p0 = (s - r.xMin) / r.getWidth();
    p1 = (r.xMax - s) / r.getWidth();
  }
  std::cout << "Basic Target Portions 0: " << p0 << " 1: " << p1 << '\n';
  p0 = std::clamp(p0, 0.0, 1.0);
  p1 = std::clamp(p1, 0.0, 1.0);
  std::cout << "Normalized Target Portions 0: " << p0 << " 1: " << p1 << '\n';
  zovfatal(std::fabs(p0 + p1 - 1) < 1e-6, "ACG portions do not add to 1");

  std::cout << " Before ACG tolerance " << '\n';
  printCapacityReport();
  target(0) = A * p0;
  target(1) = A * p1;
  // The window is laid around the current targets, so it must be set after them.
  setTolerance(sp.defaultTol);
  std::cout << " After ACG tolerance " << '\n';
  printCapacityReport();
}

// --- targets from the oracle placement ---

void PartitioningProblemForBrova::oracleStep() {
  // Targets follow the weight of the oracle's cells on each side of the cut: weights 30 and 10
  // with a cell area of 200 give targets 150 and 50.
  const BrovaBin& bin = *_bins[0];
  zovfatal(_placer._oraclePlacement.size() == _placer.getPlacement().size(),
           "Oracle placement didn't get initialized");
  if (bin._oracleCellIds.empty()) {
    zovwarn(false, "Splitting a bin where the oracle has no cells");
    return;
  }
  const HGraphWDimensions& hg = _placer.getHGraph();
  double s0 = 0.0, s1 = 0.0;
  for (unsigned c : bin._oracleCellIds) {
    const Point& p = _placer._oraclePlacement[c];
    // A cell exactly on the cut counts as upper or right.
    const bool side0 = isHorizontal() ? p.y >= _splitPoint : p.x < _splitPoint;
    (side0 ? s0 : s1) += hg.getNodeWeight(c);
  }
  // Oracle cells without weight say nothing about the split.
  if (!(s0 + s1 > 0.0)) return;
  const double A = bin._totalCellArea;
  target(0) = s0 * A / (s0 + s1);
  target(1) = A - target(0);
  setTolerance(_placer.getParams().splitterParams.WSOracleTol);
}

// --- derived copy ---

PartitioningProblemForBrova::PartitioningProblemForBrova(PartitioningProblemForBrova& source,
                                                         bool /*unused*/)
    : _bins{source._bins.at(0)},
      _placerHGraph(source._placerHGraph),
      _cellToBin(source._cellToBin),
      _placer(source._placer),
      _numPartRows(source._numPartRows),
      _numPartCols(source._numPartCols),
      _lowWhitespace(source._lowWhitespace),
      _fixedTolerance(source._fixedTolerance),
      _toleranceRaised(source._toleranceRaised),
      _splitRow(source._splitRow),
      _splitPoint(source._splitPoint),
      _part0Capacity(source._part0Capacity),
      _boundsSplitRow(source._boundsSplitRow),
      _boundsSplitPoint(source._boundsSplitPoint),
      _sizeType(source._sizeType),
      _boundsCellArea(source._boundsCellArea),
      _verbosity(source._verbosity),
      _isRepartition(source._isRepartition) {
  // The tables must exist before the source's values are copied in, and both must be done before
  // buildShredHGraph, which derives the shred size from the tolerance and targets. The pointers
  // refer to this object's own tables and boxes, not to the source's.
  makeCapacityTables();
  _capacityTable = source._capacityTable;
  *_maxCapacities = *source._maxCapacities;
  *_minCapacities = *source._minCapacities;
  *_totalWeight = *source._totalWeight;
  _partitionBoxes = source._partitionBoxes;
  _partitions = &_partitionBoxes;
  _setPartitionCenters();
  buildShredHGraph(source);
  _ownsData = source._ownsData;
}
