// Routing-demand estimate of a placement on a uniform grid over its layout.
//
// Every net is cut into the edges of a rectilinear spanning tree over its pin
// points; each edge spreads its expected wire over the grid cells of its
// bounding box as if one of all monotone routes between its end points were
// taken, each equally likely (the probabilistic model). A simpler model
// spreads a net's estimated length evenly over its pin box (the
// bounding-box model).
//
// Demand is dimensionless: horizontal demand of a cell is the expected
// horizontal wire inside it divided by the cell width, vertical demand the
// vertical wire divided by the cell height. Matrices are indexed [row][col],
// row 0 at the bottom, column 0 at the left of the layout box.
//
// Calling order: construct, initializeFMatrix(), createCongestionMapProb();
// then updates, queries, statistics and files in any order. The map is a
// snapshot: it reads the placement only when nets are added or removed.
#ifndef CONGESTION_CONGESTIONMAPS_H
#define CONGESTION_CONGESTIONMAPS_H

#include <cstdint>
#include <vector>

#include "Combi/bitBoard.h"
#include "HGraph/hgFixed.h"
#include "geometry/bbox.h"
#include "geometry/point.h"
#include "steiner/netTreeCache.h"

class RBPlacement;

// One grid cell in the list sorted by total demand.
struct ctrSortCongMap {
  unsigned col = 0;
  unsigned row = 0;
  double congestion = 0.0;
};

struct congMap_less_mag {
  bool operator()(const ctrSortCongMap& a, const ctrSortCongMap& b) const {
    return a.congestion < b.congestion;
  }
};

class CongestionMaps {
 public:
  using Matrix = std::vector<std::vector<double>>;

  // Demand of one tree edge over the cells of its box: rows j = 0 .. dr
  // counted from p1's row toward p2's row, columns k = 0 .. dc from p1's.
  struct PMatrix {
    unsigned rows = 0;
    unsigned cols = 0;
    std::vector<double> v;
    void reset(unsigned r, unsigned c) {
      rows = r;
      cols = c;
      v.assign(std::size_t(r) * c, 0.0);
    }
    double& at(unsigned j, unsigned k) { return v[std::size_t(j) * cols + k]; }
    double at(unsigned j, unsigned k) const { return v[std::size_t(j) * cols + k]; }
  };

  static constexpr double kAutoGridSize = -9999.0;

  // gridSize: the cell side, or -9999 for 2 * sqrt(layout area / nodes).
  // A side larger than the layout's width (height) becomes half of it.
  CongestionMaps(RBPlacement* rbplace, double gridSize);
  CongestionMaps(const CongestionMaps&) = delete;
  CongestionMaps& operator=(const CongestionMaps&) = delete;
  ~CongestionMaps() = default;

  // Lattice-path counts; needed before the first probabilistic update.
  void initializeFMatrix();
  // Clears and adds every net with the probabilistic model.
  void createCongestionMapProb();
  // The same with the bounding-box model.
  void createCongestionMap();
  void clearCongestionMap();

  // One net added (add) or subtracted, at the current pin positions.
  void update1NetCongProb(itHGFEdgeGlobal net, bool add);
  void update1NetCong(itHGFEdgeGlobal net, bool add);
  // Demand of one edge; p1 and p2 relative to the layout's lower-left corner
  // and inside the layout, p1 not right of p2.
  void computePMatrix(PMatrix& horizP, PMatrix& vertP, const Point& p1, const Point& p2) const;

  // Every net on the cells, once each, subtracted / added.
  void remCongByCells(const std::vector<unsigned>& cells, bool probabilistic);
  void addCongByCells(const std::vector<unsigned>& cells, bool probabilistic);

  // Demand of the cell holding the point; outside points warn and clamp.
  double getHorizCongestion(Point p) const;
  double getVertCongestion(Point p) const;
  double getCongestion(Point p) const;
  // Total demand inside the box, each cell weighted by its share in the box.
  double getCongestion(const BBox& box) const;
  // ceil(cell area * nodes / layout area).
  unsigned getAvgNumCellsPerGrid() const;

  // Statistics and files (congMapFiles.cpp).
  void initializeSortBins();
  void sortCongestionBins();
  void printCongestionStats();
  void plotCongMap(const char* baseFileName);
  void plotMatCongMap(const char* baseFileName);
  void plotXPMCongMap(const char* baseFileName);

  unsigned getNumCols() const { return _xGridCells; }
  unsigned getNumRows() const { return _yGridCells; }
  const BBox& getLayout() const { return _layout; }
  const Matrix& horizCongestion() const { return _horizCongestion; }
  const Matrix& vertCongestion() const { return _vertCongestion; }
  const Matrix& fMatrix() const { return _fMatrix; }
  // Spanning trees computed for net updates since construction.
  std::uint64_t treesBuilt() const { return _trees.builds(); }

  // ---------------------------------------------------- members, in order
  RBPlacement* _rbplace;
  double _cellWidth = 0.0;
  double _cellHeight = 0.0;
  unsigned _xGridCells = 0;
  unsigned _yGridCells = 0;
  BBox _layout;
  Matrix _fMatrix;
  Matrix _horizCongestion;
  Matrix _vertCongestion;
  std::vector<ctrSortCongMap> _sortedBins;

 private:
  void updateNetProb(unsigned net, bool add);
  void updateNetBBox(unsigned net, bool add);
  void updateByCells(const std::vector<unsigned>& cells, bool probabilistic, bool add);
  // Pin points of a net into _pins.
  void collectPins(unsigned net);
  unsigned colOf(double x) const;
  unsigned rowOf(double y) const;

  // Scratch, reused from net to net.
  std::vector<Point> _pins;
  PMatrix _ph, _pv;
  BitBoard _netMarks;
  // Each net's tree from its last update: a removal at the points of the
  // last addition needs no new tree.
  NetTreeCache _trees;
};

#endif
