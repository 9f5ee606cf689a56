/*
 * Places the cells of several bins by repeated sweeps, each moving a cell past the weighted mean
 * of the pins it connects to. Setup flattens pin offsets into arrays, and optLoc reads them
 * together with the latest locations. Two location sets are kept per bin: the unconstrained one
 * feels pins outside the bin, while the natural one leaves out their pull and adds a push in
 * proportion to cell area. The combination adds a multiple of the natural set to the unconstrained
 * one, so both must be solved before it, and the result replaces the unconstrained set.
 */
#include "topdown/quadratic.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iostream>

#include "HGraph/hgWDims.h"
#include "RBPlace/rbplace.h"
#include "ZovCommon/zovassert.h"

// The placement, cell lists and boxes are held by reference, so they must outlive the solver, and
// the lists must keep their length and order after setUp.
AnalyticalSolver::AnalyticalSolver(RBPlacement& rbplace, const PlacementWOrient& initial,
                                   std::vector<std::vector<unsigned>>& cellsPerBin,
                                   std::vector<BBox>& binBoxes)
    : _rbplace(rbplace),
      _hg(rbplace.getHGraph()),
      _initial(initial),
      _cellsPerBin(cellsPerBin),
      _binBoxes(binBoxes) {
  setUp();
}

AnalyticalSolver::AnalyticalSolver(RBPlacement& rbplace,
                                   std::vector<std::vector<unsigned>>& cellsPerBin,
                                   std::vector<BBox>& binBoxes)
    : AnalyticalSolver(rbplace, rbplace.getPlacement(), cellsPerBin, binBoxes) {}

void AnalyticalSolver::setUp() {
  zovfatal(_cellsPerBin.size() == _binBoxes.size(), "The solver got "
                                                        << _cellsPerBin.size() << " cell lists for "
                                                        << _binBoxes.size() << " bins");
  const unsigned numNodes = _hg.getNumNodes();
  zovfatal(_initial.size() == numNodes,
           "The initial placement holds " << _initial.size() << " nodes, the netlist " << numNodes);
  _numBins = static_cast<unsigned>(_cellsPerBin.size());
  // UINT_MAX marks a node in no bin. There is one slot per node, so a cell may be listed in one
  // bin only.
  _posInBin.assign(numNodes, UINT_MAX);
  _binOf.assign(numNodes, UINT_MAX);
  _unconstrained.resize(_numBins);
  _natural.resize(_numBins);
  _binCellArea.assign(_numBins, 0.0);
  for (unsigned b = 0; b < _numBins; ++b) {
    const std::vector<unsigned>& cells = _cellsPerBin[b];
    _unconstrained[b].resize(cells.size());
    _natural[b].resize(cells.size());
    for (unsigned i = 0; i < cells.size(); ++i) {
      const unsigned c = cells[i];
      zovfatal(c < numNodes, "Cell " << c << " of bin " << b << " is not a node");
      _posInBin[c] = i;
      _binOf[c] = b;
      _unconstrained[b][i] = _natural[b][i] = _initial[c];
      _binCellArea[b] += _hg.getNodeWidth(c) * _hg.getNodeHeight(c);
    }
  }

  const PlacementWOrient& rbpl = _rbplace.getPlacement();
  const unsigned numEdges = _hg.getNumEdges();
  // Running sums of degrees: degrees 3, 2, 4 give starts 0, 3, 5, 9. Pin k of net e sits at
  // start[e] + k, and the last entry is the pin count.
  _netPinStart.assign(numEdges + 1, 0);
  for (unsigned e = 0; e < numEdges; ++e)
    _netPinStart[e + 1] = _netPinStart[e] + _hg.getEdgeByIdx(e).getDegree();
  _netPinOffset.resize(_netPinStart[numEdges]);
  for (unsigned e = 0; e < numEdges; ++e) {
    const auto nodes = _hg.getEdgeByIdx(e).nodes();
    // Offsets are stored in the order of nodes(), which optLoc relies on when it walks a net.
    // Orientations come from the row-based placement, not from the initial one.
    for (unsigned k = 0; k < nodes.size(); ++k)
      _netPinOffset[_netPinStart[e] + k] =
          _hg.nodesOnEdgePinOffset(k, e, rbpl.getOrient(nodes[k]->getIndex()));
  }
  _nodePinStart.assign(numNodes + 1, 0);
  for (unsigned n = 0; n < numNodes; ++n)
    _nodePinStart[n + 1] = _nodePinStart[n] + _hg.getNodeByIdx(n).getDegree();
  _nodePinOffset.resize(_nodePinStart[numNodes]);
  for (unsigned n = 0; n < numNodes; ++n)
    for (unsigned j = 0; j < _hg.getNodeByIdx(n).getDegree(); ++j) {
      const auto& pp = _hg.edgesOnNodePinPoint(j, n);
      Point off(pp.x, pp.y);
      _hg.calcRealOffset(n, off, rbpl.getOrient(n));
      _nodePinOffset[_nodePinStart[n] + j] = off;
    }
}

Point AnalyticalSolver::currentLoc(unsigned node) const {
  const unsigned b = _binOf[node];
  return b == UINT_MAX ? _initial[node] : _unconstrained[b][_posInBin[node]];
}

// The node must belong to the bin, since its list position is used as an index there. Each net of
// k pins adds its other pins with weight 2 / k: for three pins with the others at x = 0 and 6, sx
// is 4, wt is 4/3 and the optimum 3.
Point AnalyticalSolver::optLoc(unsigned node, unsigned bin, bool natural) const {
  const BBox& box = _binBoxes[bin];
  auto clamp = [](double v, double lo, double hi) { return v < lo ? lo : std::min(hi, v); };
  double sx = 0.0, sy = 0.0, wt = 0.0;
  const HGFNode& n = _hg.getNodeByIdx(node);
  const auto edges = n.edges();
  for (unsigned j = 0; j < edges.size(); ++j) {
    const HGFEdge& e = *edges[j];
    const unsigned k = e.getDegree();
    if (k > _skipNetsLargerThan) continue;
    // Subtracting the node's own pin offset turns a pin target into a target for the node's
    // location.
    const Point own = _nodePinOffset[_nodePinStart[node] + j];
    const unsigned first = _netPinStart[e.getIndex()];
    const auto pins = e.nodes();
    double sumx = 0.0, sumy = 0.0;
    for (unsigned i = 0; i < pins.size(); ++i) {
      const unsigned v = pins[i]->getIndex();
      const Point off = _netPinOffset[first + i];
      if (_binOf[v] == bin) {
        if (v == node) continue;
        const Point p = _unconstrained[bin][_posInBin[v]];
        sumx += p.x + off.x - own.x;
        sumy += p.y + off.y - own.y;
      } else if (!natural) {
        const Point p = currentLoc(v);
        // An outside pin pulls no farther than the bin's edge: with a box from 0 to 10, a target
        // of 25 counts as 10.
        sumx += clamp(p.x + off.x - own.x, box.xMin, box.xMax);
        sumy += clamp(p.y + off.y - own.y, box.yMin, box.yMax);
      }
    }
    const double f = 2.0 / k;
    sx += f * sumx;
    sy += f * sumy;
    wt += f * (k - 1);
  }
  const unsigned pos = _posInBin[node];
  // A node without a counted net of two or more pins has no weight to divide by, so it stays where
  // it is.
  if (wt == 0.0) return natural ? _natural[bin][pos] : _unconstrained[bin][pos];
  if (!natural) return Point(sx / wt, sy / wt);
  // The cell's share of its bin's cell area, such as 2 / 8 = 0.25.
  const double s = _hg.getNodeWidth(node) * _hg.getNodeHeight(node) / _binCellArea[bin];
  return Point((s + sx) / wt, (s + sy) / wt);
}

Point AnalyticalSolver::getNodeOptLocUnconstrained(unsigned node, unsigned bin) const {
  return optLoc(node, bin, false);
}

Point AnalyticalSolver::getNodeOptLocNatural(unsigned node, unsigned bin) const {
  return optLoc(node, bin, true);
}

// Locations are updated in place, so later cells of an unconstrained sweep already see the moved
// ones. The returned value is the distance to the optimum, not the longer step taken: from 0 with
// optimum 10 the cell lands at 17 and 10 is reported.
double AnalyticalSolver::doOneBinPassSOR(unsigned bin, bool natural) {
  std::vector<Point>& locs = natural ? _natural[bin] : _unconstrained[bin];
  const std::vector<unsigned>& cells = _cellsPerBin[bin];
  double largest = 0.0;
  for (unsigned i = 0; i < cells.size(); ++i) {
    const Point opt = optLoc(cells[i], bin, natural);
    const Point old = locs[i];
    locs[i] =
        Point(old.x + kOverRelaxation * (opt.x - old.x), old.y + kOverRelaxation * (opt.y - old.y));
    largest = std::max(largest, std::fabs(opt.x - old.x) + std::fabs(opt.y - old.y));
  }
  return largest;
}

unsigned AnalyticalSolver::solveSOR(double epsilon, bool natural) {
  // Written negated so that a NaN epsilon also returns without a sweep, as infinity does.
  if (!(epsilon < DBL_MAX)) return 0;
  const Verbosity& verb = _rbplace.getParams().verb;
  unsigned sweeps = 0;
  while (sweeps < kMaxSweeps) {
    ++sweeps;
    double m = 0.0;
    for (unsigned b = 0; b < _numBins; ++b) m = std::max(m, doOneBinPassSOR(b, natural));
    if (verb.forMajStats > 1)
      std::cout << "\tIteration " << sweeps << "\t Max Movement " << m << '\n';
    if (!(m > epsilon)) break;
  }
  if (verb.forActions >= 2)
    std::cout << "Epsilon is " << epsilon << "  numIter  " << sweeps << '\n';
  return sweeps;
}

void AnalyticalSolver::solveQuadraticMin(double epsilon) {
  const bool talk = _rbplace.getParams().verb.forMajStats > 1;
  if (talk) std::cout << '\n' << "SOR Solver - Getting Unconstrained Solution ..." << '\n';
  solveSOR(epsilon, false);
  if (talk) std::cout << '\n' << "SOR Solver - Getting Natural Solution ..." << '\n';
  solveSOR(epsilon, true);
  combineNaturalUnconstrained();
}

void AnalyticalSolver::solveQuadraticMin() {
  if (_numBins == 0) return;
  const BBox& b = _binBoxes[0];
  // One percent of a layout side estimated from the first bin: 4 bins of 50 by 40 give 50 * 2 /
  // 100 = 1.
  solveQuadraticMin(std::max(b.getWidth(), b.getHeight()) * std::sqrt(double(_numBins)) / 100);
}

// Chooses lambda per axis so that the area-weighted mean of u + lambda * z is the box centre. One
// cell of area 2 with u = 3, z = 0.5 and centre 5 gives (10 - 6) / 1 = 4, hence 3 + 4 * 0.5 = 5.
// Only the mean is fixed; single cells may end outside the box.
void AnalyticalSolver::combineNaturalUnconstrained() {
  for (unsigned b = 0; b < _numBins; ++b) {
    const std::vector<unsigned>& cells = _cellsPerBin[b];
    if (cells.empty()) continue;
    Point u, z;
    for (unsigned i = 0; i < cells.size(); ++i) {
      const double a = _hg.getNodeWidth(cells[i]) * _hg.getNodeHeight(cells[i]);
      u += a * _unconstrained[b][i];
      z += a * _natural[b][i];
    }
    const Point m = _binBoxes[b].getGeomCenter();
    // A coordinate whose weighted natural sum is 0 cannot be corrected; it
    // is left as the unconstrained solve gave it instead of becoming NaN.
    auto lambda = [&](double mc, double uc, double zc) {
      const double l = (mc * _binCellArea[b] - uc) / zc;
      return std::isfinite(l) ? l : 0.0;
    };
    const double lx = lambda(m.x, u.x, z.x), ly = lambda(m.y, u.y, z.y);
    for (unsigned i = 0; i < cells.size(); ++i) {
      _unconstrained[b][i].x += lx * _natural[b][i].x;
      _unconstrained[b][i].y += ly * _natural[b][i].y;
    }
  }
}

// Overwrites both sets, so it is useful only before a solve.
void AnalyticalSolver::initNodeLocs(const Point& p, unsigned bin) {
  std::fill(_unconstrained[bin].begin(), _unconstrained[bin].end(), p);
  std::fill(_natural[bin].begin(), _natural[bin].end(), p);
}

void AnalyticalSolver::initNodeLocsToBinCenter() {
  for (unsigned b = 0; b < _numBins; ++b) initNodeLocs(_binBoxes[b].getGeomCenter(), b);
}
