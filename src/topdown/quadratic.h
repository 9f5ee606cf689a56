// Quadratic (clique-model) placement of the cells of a set of bins by
// successive over-relaxation, with pins outside a bin projected onto its box,
// and an optional shift that puts each bin's centre of gravity at its centre.
#ifndef TOPDOWN_QUADRATIC_H
#define TOPDOWN_QUADRATIC_H

#include <climits>
#include <vector>

#include "Placement/placement.h"
#include "geometry/bbox.h"
#include "geometry/point.h"

class RBPlacement;
class HGraphWDimensions;

class AnalyticalSolver {
 public:
  // Both location sets of every listed cell start at its initial location.
  AnalyticalSolver(RBPlacement& rbplace, const PlacementWOrient& initial,
                   std::vector<std::vector<unsigned>>& cellsPerBin, std::vector<BBox>& binBoxes);
  // The row-based placement's own locations as the initial placement.
  AnalyticalSolver(RBPlacement& rbplace, std::vector<std::vector<unsigned>>& cellsPerBin,
                   std::vector<BBox>& binBoxes);
  AnalyticalSolver(const AnalyticalSolver&) = delete;
  AnalyticalSolver& operator=(const AnalyticalSolver&) = delete;

  // Nets with more pins are left out of every sum.
  void setSkipNetsLargerThan(unsigned n) { _skipNetsLargerThan = n; }
  // Sweeps until the largest movement is at most epsilon (500 at most);
  // returns the number of sweeps.
  unsigned solveSOR(double epsilon, bool natural);
  // Unconstrained solve, natural solve, centre-of-gravity combination.
  void solveQuadraticMin(double epsilon);
  void solveQuadraticMin();

  // Per bin, per cell in list order.
  const std::vector<std::vector<Point>>& getNodeLocs() const { return _unconstrained; }
  const std::vector<std::vector<Point>>& getNodeNaturalLocs() const { return _natural; }

  // One sweep over the bin; the largest movement of a cell.
  double doOneBinPassSOR(unsigned bin, bool natural);
  Point getNodeOptLocUnconstrained(unsigned node, unsigned bin) const;
  Point getNodeOptLocNatural(unsigned node, unsigned bin) const;
  void combineNaturalUnconstrained();
  void initNodeLocs(const Point& p, unsigned bin);
  void initNodeLocsToBinCenter();

  static constexpr double kOverRelaxation = 1.7;
  static constexpr unsigned kMaxSweeps = 500;

 private:
  void setUp();
  // Location of a node for the sums: its unconstrained location when in a
  // bin, else its initial location.
  Point currentLoc(unsigned node) const;
  // Shared walk of both optimal-location forms.
  Point optLoc(unsigned node, unsigned bin, bool natural) const;

  RBPlacement& _rbplace;
  const HGraphWDimensions& _hg;
  const PlacementWOrient& _initial;
  std::vector<std::vector<unsigned>>& _cellsPerBin;
  std::vector<BBox>& _binBoxes;
  unsigned _numBins = 0;
  // Per node: position in its bin's list and its bin (UINT_MAX: none).
  std::vector<unsigned> _posInBin;
  std::vector<unsigned> _binOf;
  std::vector<std::vector<Point>> _unconstrained;
  std::vector<std::vector<Point>> _natural;
  std::vector<double> _binCellArea;
  unsigned _skipNetsLargerThan = UINT_MAX;
  // Pin offsets turned by the node orientations: per net pin (net order) and
  // per node pin (node order).
  std::vector<unsigned> _netPinStart;
  std::vector<Point> _netPinOffset;
  std::vector<unsigned> _nodePinStart;
  std::vector<Point> _nodePinOffset;
};

#endif
