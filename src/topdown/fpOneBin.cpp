// Floorplanning one bin: the bin's cells become a fixed-outline instance,
// marked macros take the floorplanner's places, the other cells its places
// clamped into the bin.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <memory>

#include "HGraph/hgWDims.h"
#include "RBPlace/rbplace.h"
#include "ZovCommon/zovtimer.h"
#include "congestion/ISPD04CongMap.h"
#include "floorplanner/CommandLine.h"
#include "floorplanner/DovrelDBFromRBP.h"
#include "floorplanner/SolveMulti.h"
#include "floorplanner/fpNum.h"
#include "topdown/brovaBin.h"
#include "topdown/brovaPlacer.h"
#include "topdown/macroBinUtil.h"

namespace {

// Rectangles overlap with an interior in both directions.
bool overlapBeyondTolerance(const BBox& a, const BBox& b) {
  return lessThanDouble(a.xMin, b.xMax) && lessThanDouble(b.xMin, a.xMax) &&
         lessThanDouble(a.yMin, b.yMax) && lessThanDouble(b.yMin, a.yMax);
}

// A floorplanned coordinate within single-precision rounding of a grid line
// (origin + k step) lies on it: in whole units the floorplanner's sums are
// exact, in a decimal unit they are not, and a stack of macros that fills
// its rows in one unit must fill them in the other. `magnitude` is the
// largest coordinate the sums went through.
double ontoGridLine(double v, double origin, double step, double magnitude) {
  if (!(step > 0)) return v;
  const double line = origin + std::round((v - origin) / step) * step;
  return std::fabs(v - line) <= std::ldexp(magnitude, -20) ? line : v;
}

// A failed result leaves macros outside the bin. An early layer keeps it,
// unless the sibling holds macros too: the sibling's floorplan in this layer
// fills that area without seeing them, so the two go up the hierarchy.
bool goesUpFromEarlyLayer(const BrovaBin& bin, const HGraphWDimensions& hg) {
  const BrovaBin* sib = bin._sibling;
  return !bin._isHierarchical && sib && sib != &bin && holdsMacro(*sib, hg);
}

}  // namespace

void takeBackRoundingExcess(const HGraphWDimensions& hg, PlacementWOrient& pl,
                            const std::vector<unsigned>& macros, const BBox& outline) {
  if (macros.empty()) return;
  BBox span;
  for (unsigned m : macros) {
    const Point e = cellExtent(hg, pl, m);
    span.add(pl[m].x, pl[m].y);
    span.add(pl[m].x + e.x, pl[m].y + e.y);
  }
  // Beyond one edge by no more than the tolerance, and the move keeps the
  // other edge inside, not even a rounding error beyond it.
  auto back = [](double lo, double hi, double oLo, double oHi) {
    if (hi > oHi && equalDouble(hi, oHi) && oLo <= lo + (oHi - hi)) return oHi - hi;
    if (lo < oLo && equalDouble(lo, oLo) && hi + (oLo - lo) <= oHi) return oLo - lo;
    return 0.0;
  };
  const double dx = back(span.xMin, span.xMax, outline.xMin, outline.xMax);
  const double dy = back(span.yMin, span.yMax, outline.yMin, outline.yMax);
  if (dx == 0.0 && dy == 0.0) return;
  for (unsigned m : macros) pl[m] = Point(pl[m].x + dx, pl[m].y + dy);
}

BBox padKeepOutOutline(const HGraphWDimensions& hg, const PlacementWOrient& pl, const BBox& box,
                       const BBox& core, const std::vector<unsigned>& fixed, double rowHeight,
                       std::vector<unsigned>& obstacles) {
  obstacles.clear();
  BBox outline = box;
  for (unsigned o : fixed) {
    const Point e = cellExtent(hg, pl, o);
    const BBox r(pl[o].x, pl[o].y, pl[o].x + e.x, pl[o].y + e.y);
    if (!lessOrEqualDouble(e.x, rowHeight) || !lessOrEqualDouble(e.y, rowHeight)) {
      obstacles.push_back(o);
      continue;
    }
    if (!overlapBeyondTolerance(r, box)) continue;
    // Depth of the band along each border the pad reaches; 0 for none.
    const double bands[4] = {lessOrEqualDouble(r.xMin, box.xMin) ? r.xMax - box.xMin : 0.0,
                             lessOrEqualDouble(box.xMax, r.xMax) ? box.xMax - r.xMin : 0.0,
                             lessOrEqualDouble(r.yMin, box.yMin) ? r.yMax - box.yMin : 0.0,
                             lessOrEqualDouble(box.yMax, r.yMax) ? box.yMax - r.yMin : 0.0};
    // A band along the core's edge first, where pads sit, rather than along
    // a cut line the pad straddles; then the band that takes the least area
    // from the box.
    const bool onCore[4] = {equalDouble(box.xMin, core.xMin), equalDouble(box.xMax, core.xMax),
                            equalDouble(box.yMin, core.yMin), equalDouble(box.yMax, core.yMax)};
    const double lengths[4] = {box.getHeight(), box.getHeight(), box.getWidth(), box.getWidth()};
    auto better = [&](int k, int than) {
      if (onCore[k] != onCore[than]) return onCore[k];
      return bands[k] * lengths[k] < bands[than] * lengths[than];
    };
    int side = -1;
    for (int k = 0; k < 4; ++k)
      if (bands[k] > 0.0 && (side < 0 || better(k, side))) side = k;
    switch (side) {
      case 0:
        outline.xMin = std::max(outline.xMin, r.xMax);
        break;
      case 1:
        outline.xMax = std::min(outline.xMax, r.xMin);
        break;
      case 2:
        outline.yMin = std::max(outline.yMin, r.yMax);
        break;
      case 3:
        outline.yMax = std::min(outline.yMax, r.yMin);
        break;
      default:
        obstacles.push_back(o);  // inside, off the border
    }
  }
  if (lessOrEqualDouble(outline.xMax, outline.xMin) ||
      lessOrEqualDouble(outline.yMax, outline.yMin)) {
    obstacles = fixed;
    return box;
  }
  return outline;
}

bool BrovaPlacer::floorplanBin(BrovaBin& bin, bool minWL, bool bTreeOnly) {
  const Verbosity& v = _params.verb;
  const BrovaSplitterParams& sp = _params.splitterParams;
  const HGraphWDimensions& hg = _hgWDim;

  // Macros far below the row grid fit in any gap: they take no part in the
  // search and go near what they are tied to once the others are placed.
  std::vector<unsigned> cells, farBelow;
  double A = 0.0, M = 0.0;
  for (unsigned c : bin._cellIds) {
    const bool macro = hg.isNodeMacro(c);
    if (!macro && hg.getNodeByIdx(c).getDegree() == 0) continue;
    if (bin.isMacroFarBelowGrid(c)) {
      farBelow.push_back(c);
      continue;
    }
    cells.push_back(c);
    const double a = hg.getNodeWidth(c) * hg.getNodeHeight(c);
    A += a;
    if (macro) M += a;
  }
  // Nothing to floorplan: no whitespace can be measured against it.
  if (!(A > 0.0)) return true;

  const bool congestion = sp.congestionWS && _ispdCongMap;
  if (congestion) {
    Timer t;
    _ispdCongMap->removeCongestionForAttachedNets(bin._cellIds);
    t.stop();
    brovaTimer::CongMapTime += t.getUserTime();
  }

  const std::vector<RBPCoreRow>& rows = _rbplace._coreRows;
  // The grid of the rows, on which floorplanned macros that meet it but for
  // rounding are put.
  const double siteStep = rows.empty() ? 0.0 : rows[0].getSiteSpacing();
  const double rowStep = rows.size() >= 2 ? rows[1].getY() - rows[0].getY() : 0.0;
  const float siteSpacing = rows.empty() ? 1.f : static_cast<float>(rows[0].getSiteSpacing());
  // With one row its height is the snapping size of macro heights.
  const float rowPitch = rows.size() >= 2 ? static_cast<float>(rows[1].getY() - rows[0].getY())
                         : rows.empty()   ? 1.f
                                          : static_cast<float>(rows[0].getHeight());
  const BBox box = bin._bbox;
  const double binRowHeight =
      bin._coreRows.empty() ? _rbplace.getMaxHeightCoreRow() : bin._coreRows[0]->getHeight();
  // Pads on the bin's border shrink the outline; other fixed objects are
  // obstacles of the instance. A macro far below the grid that an earlier
  // floorplan fixed is neither: it fits in any gap, and macro overlap removal
  // finds it one when a macro of this bin comes to lie on it.
  std::vector<unsigned> fixedObjects, obstacles;
  for (unsigned o : bin._obstacleIds)
    if (_rbplace.isFixed(o) || !bin.isMacroFarBelowGrid(o)) fixedObjects.push_back(o);
  const BBox outline =
      _params.FPEvadeObstacles
          ? padKeepOutOutline(hg, _placement, box, _coreBBox, fixedObjects, binRowHeight, obstacles)
          : box;
  auto db = std::make_unique<DovrelDBFromRBP>(
      _placement, hg, cells, outline, _params.fixedMacroOrient, _params.snapMacrosToSites,
      siteSpacing, rowPitch, _rbplace.symmetriesStated(), farBelow);
  if (_params.snapMacrosToSites) {
    // The instance's macros are grown to the grid: the whitespace is taken
    // against its blocks, or the outline derived from it exceeds the bin.
    A = M = 0.0;
    const std::vector<dovrelfp::Node>& blocks = db->getNodes()->_nodes;
    for (std::size_t k = 0; k < cells.size(); ++k) {
      const double a = static_cast<double>(blocks[k]._width) * blocks[k]._height;
      A += a;
      if (hg.isNodeMacro(cells[k])) M += a;
    }
  }

  const double W = outline.xMax - outline.xMin, H = outline.yMax - outline.yMin;
  const bool degenerate = outline.xMax < outline.xMin || outline.yMax < outline.yMin ||
                          equalDouble(outline.xMin, outline.xMax) ||
                          equalDouble(outline.yMin, outline.yMax);
  const double binArea = degenerate ? 0.0 : W * H;
  double ws = (binArea - A) * 100 / A;
  if (ws < 0) ws = 0;
  double hierWS;
  if (A == M)  // an infinite quotient, or none
    hierWS = 100 * binArea - 130 * M < 0 ? -80.0 : 0.0;
  else
    hierWS = ((100 * binArea - 130 * M) / (130 * (A - M)) - 1) * 100;
  if (hierWS < -100) hierWS = -80;

  dovrelfp::Command_Line cl;
  cl.setBinFloorplanning();
  cl.seed = static_cast<int>(_rng.draw());
  // A trial packs the macros among few, shrunken clusters of the other cells.
  cl.lookAheadFP = bTreeOnly;
  cl.FPrep = bTreeOnly ? "BTree" : _params.fpRepresentation;
  cl.reqdAR = static_cast<float>(W / H);
  cl.maxWS = static_cast<float>(ws);
  cl.dontClusterMacros = !_params.clusterMacros;
  cl.maxWSHier = static_cast<float>(hierWS < -10 ? hierWS : -10);
  cl.minWL = minWL;
  cl.maxTopLevelNodes = fpTopLevelNodes(db->getNumNodes());
  cl.verb = v;
  cl.packLeft = cl.packBelow = true;

  if (v.forMajStats)
    std::cout << "\nREQD AR " << W / H << " maxWS " << static_cast<float>(ws) << "\n";

  db->markTallNodesAsMacros(static_cast<float>(binRowHeight));
  // A macro lower than a row is a block of the floorplan all the same.
  for (std::size_t k = 0; k < cells.size(); ++k)
    if (hg.isNodeMacro(cells[k])) db->getNodes()->_nodes[k]._isMacro = true;
  db->markNodesNeedingFP(_nodesNeedingFP);
  const bool withObstacles = _params.FPEvadeObstacles && !obstacles.empty();
  if (withObstacles) db->addObstacles(_placement, hg, obstacles);

  if (_params.annealToCutLines && bin._name.size() > 3) {
    packTowardsCutLines(bin._name, cl.packLeft, cl.packBelow);
    if (v.forActions) {
      if (!cl.packLeft) std::cout << "Forcing Dovrel to pack to the right\n";
      if (!cl.packBelow) std::cout << "Forcing Dovrel to pack to the top\n";
    }
  }

  {
    dovrelfp::SolveMulti solver(db.get(), &cl);
    solver.go();
    brovaTimer::FloorClusterTime += solver._clusterTime;
    brovaTimer::FloorAnnealTime += solver._annealTime;
  }

  const float xr = db->getXMaxWMacroOnly(), yr = db->getYMaxWMacroOnly();
  dovrelfp::Point shift{0.f, 0.f};
  if (static_cast<float>(W) < xr) shift.x = static_cast<float>(W) - xr;
  if (static_cast<float>(H) < yr) shift.y = static_cast<float>(H) - yr;
  if (!withObstacles) {
    db->shiftDesign(shift);
    // Slid in the outline's own frame, where the terminals are; then moved
    // into place.
    db->shiftOptimizeDesign(dovrelfp::Point{0.f, 0.f},
                            dovrelfp::Point{static_cast<float>(W), static_cast<float>(H)}, false,
                            v);
  }
  db->shiftDesign(
      dovrelfp::Point{static_cast<float>(outline.xMin), static_cast<float>(outline.yMin)});

  const std::vector<Point>& locs = db->getNodeLocs();
  const std::vector<Orient>& orients = db->getNodeOrients();
  bool success = true;
  // A macro outside the die is never accepted.
  const BBox core = _rbplace.getBBox(false);
  bool offDie = false;
  HGraphWDimensions& netlist = netlistForUpdate();
  std::vector<unsigned> fpMacros;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const unsigned c = cells[i];
    if (!(hg.isNodeMacro(c) && nodeNeedsFP(c))) {
      _placement[c] = locs[i];
      clampCellIntoBox(hg, _placement, c, outline);
      continue;
    }
    fpMacros.push_back(c);
    _placement[c] = Point(
        ontoGridLine(
            locs[i].x, core.xMin, siteStep,
            std::max({std::fabs(locs[i].x), std::fabs(outline.xMin), std::fabs(outline.xMax)})),
        ontoGridLine(
            locs[i].y, core.yMin, rowStep,
            std::max({std::fabs(locs[i].y), std::fabs(outline.yMin), std::fabs(outline.yMax)})));
    _placement.setOrient(c, orients[i]);
    if (hg.isNodeSoft(c)) {
      // The chosen shape's sides as the floorplanner states them.
      double w = dovrelfp::asWritten(db->getNodes()->getNodeWidth(static_cast<unsigned>(i)));
      double h = dovrelfp::asWritten(db->getNodes()->getNodeHeight(static_cast<unsigned>(i)));
      if (orients[i].isRotated90()) std::swap(w, h);
      netlist._nodeWidths[c] = w;
      netlist._nodeHeights[c] = h;
      const unsigned deg = hg.getNodeByIdx(c).getDegree();
      for (unsigned k = 0; k < deg; ++k) netlist.updateEONPinOffsets(k, c, Point(w / 2, h / 2));
    }
    const Point e = cellExtent(hg, _placement, c), at = _placement[c];
    const BBox r(at.x, at.y, at.x + e.x, at.y + e.y);
    auto outsideOf = [&r](const BBox& b) {
      return (r.xMax > b.xMax && !equalDouble(r.xMax, b.xMax)) ||
             (r.yMax > b.yMax && !equalDouble(r.yMax, b.yMax)) || lessThanDouble(r.xMin, b.xMin) ||
             lessThanDouble(r.yMin, b.yMin);
    };
    if (outsideOf(outline)) {
      success = false;
      if (v.forActions > 5)
        std::cout << "Macro out of specified region\n Macro dims " << r << "\n Region dims "
                  << outline << "\n";
    }
    if (outsideOf(core)) offDie = true;
    if (withObstacles) {
      for (unsigned o : obstacles) {
        const Point oe = cellExtent(hg, _placement, o);
        const BBox ob(_placement[o].x, _placement[o].y, _placement[o].x + oe.x,
                      _placement[o].y + oe.y);
        if (overlapBeyondTolerance(r, ob)) {
          success = false;
          break;
        }
      }
    }
  }
  db.reset();
  // Each macro far below the grid at the mean centre of the other nodes of
  // its nets, inside the outline; macro overlap removal finds it a gap there.
  for (unsigned c : farBelow) {
    double sx = 0.0, sy = 0.0;
    unsigned n = 0;
    for (const HGFEdge* e : hg.getNodeByIdx(c).edges()) {
      if (e->getDegree() > DovrelDBFromRBP::kMaxNetDegree) continue;
      for (const HGFNode* u : e->nodes()) {
        const unsigned k = u->getIndex();
        if (k == c) continue;
        const Point ext = cellExtent(hg, _placement, k);
        sx += _placement[k].x + ext.x / 2;
        sy += _placement[k].y + ext.y / 2;
        ++n;
      }
    }
    if (n) _placement[c] = Point(sx / n, sy / n);
    clampCellIntoBox(hg, _placement, c, outline);
  }
  takeBackRoundingExcess(hg, _placement, fpMacros, outline);
  closeRoundingSlivers(hg, _placement, fpMacros, bin._obstacleIds, cl.packLeft, cl.packBelow);

  bool accepted;
  if (success) {
    accepted = true;
  } else if (offDie) {
    accepted = false;
  } else if (_layer >= 2 || goesUpFromEarlyLayer(bin, hg)) {
    accepted = bin._isHierarchical;
  } else {
    accepted = true;
    if (!bin._isHierarchical && v.forActions)
      std::cout << "Not going up the hierarchy and accepting illegal floorplanning solution in "
                   "early layers\n";
  }

  if (_params.plotFPOutlines) {
    std::ofstream out(_params.fpOutlinesFile, FloorplanStats::numInstances == 0
                                                  ? std::ios::out | std::ios::trunc
                                                  : std::ios::out | std::ios::app);
    if (out) {
      const BBox layout = _rbplace.getBBox(true);
      const double d =
          std::min(0.15 * std::min(W, H), 0.02 * std::min(layout.getWidth(), layout.getHeight()));
      out << "\n# Floorplanning instance number " << FloorplanStats::numInstances + 1 << "\n"
          << "# Bin name : " << bin._name << "\n"
          << "# Bin id : " << bin._binNum << "\n"
          << "# Packed to the " << (cl.packLeft ? "left" : "right") << "\n"
          << "# Packed to the " << (cl.packBelow ? "bottom" : "top") << "\n"
          << "# Floorplanning " << (success ? "Success!" : "Failure") << "\n"
          << "# Final placement " << (accepted ? "accepted" : "rejected") << "\n\n";
      const double xs[9] = {box.xMin, box.xMin,     box.xMin + d, box.xMax - d, box.xMax,
                            box.xMax, box.xMax - d, box.xMin + d, box.xMin};
      const double ys[9] = {box.yMin + d, box.yMax - d, box.yMax, box.yMax,    box.yMax - d,
                            box.yMin + d, box.yMin,     box.yMin, box.yMin + d};
      for (int k = 0; k < 9; ++k) out << xs[k] << "  " << ys[k] << "\n";
    }
  }

  if (congestion) {
    Timer t;
    _ispdCongMap->addCongestionForAttachedNets(bin._cellIds);
    t.stop();
    brovaTimer::CongMapTime += t.getUserTime();
  }
  return accepted;
}
