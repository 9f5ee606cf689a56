// The top-down placer's grid usage map: expected horizontal and vertical
// routing wire per cell of a uniform grid over the layout, kept current while
// cells move.
//
// Every net is cut into two-pin segments (a rectilinear spanning tree over its
// pin points); each segment's wire is spread over the grid as the expected
// usage of a straight run, the two L routes and the Z routes of its box.
// Horizontal usage of a cell is horizontal wire inside it over the cell width,
// vertical usage vertical wire over the cell height.
//
// The netlist and the placement are the caller's and must outlive the map;
// the placement is read at every net addition, so the map sees the owner's
// current positions. Removing the nets of cells before they move and adding
// them back afterwards keeps the map current.
#ifndef CONGESTION_ISPD04CONGMAP_H
#define CONGESTION_ISPD04CONGMAP_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Combi/bitBoard.h"
#include "Placement/placement.h"
#include "geometry/bbox.h"
#include "geometry/point.h"
#include "steiner/netTreeCache.h"

class HGraphWDimensions;

class ISPD04CongMap {
 public:
  // Fatal for zero columns or rows and for a layout without area.
  ISPD04CongMap(const HGraphWDimensions& hg, const PlacementWOrient& placement, const BBox& layout,
                unsigned xGridCells, unsigned yGridCells);
  ISPD04CongMap(const ISPD04CongMap&) = delete;
  ISPD04CongMap& operator=(const ISPD04CongMap&) = delete;
  ~ISPD04CongMap() = default;

  // Every cell back to (0, 0).
  void reset();
  // Columns and rows of the corners of the box clipped to the layout; a
  // coordinate on (or past) the upper or right border maps into the last cell.
  void getGridCoords(const BBox& box, unsigned& xLow, unsigned& yLow, unsigned& xHigh,
                     unsigned& yHigh) const;
  // Wire-length estimates inside the box: horizontal, vertical, both. Each
  // cell the box overlaps adds its horizontal wire times the box's width in
  // it and its vertical wire times the box's height in it; cells the box only
  // touches add nothing.
  double getXCongestion(const BBox& box) const;
  double getYCongestion(const BBox& box) const;
  double getCongestion(const BBox& box) const;

  // The net's usage times `weight` (1 adds, -1 removes).
  void addNet(unsigned net, double weight);
  // reset, then every net once.
  void calculateCongestion();
  // Every net on any of the cells, once each.
  void addCongestionForAttachedNets(const std::vector<unsigned>& cells);
  void removeCongestionForAttachedNets(const std::vector<unsigned>& cells);

  // Usage of one segment box, by route shape.
  void addShortNet(const BBox& segment, double weight, unsigned x, unsigned y);
  void addFlatNet(const BBox& segment, double weight, unsigned xLow, unsigned yLow, unsigned xHigh,
                  unsigned yHigh);
  void addLUsage(const BBox& segment, double weight, unsigned xLow, unsigned yLow, unsigned xHigh,
                 unsigned yHigh);
  void addZUsage(const BBox& segment, double weight, unsigned xLow, unsigned yLow, unsigned xHigh,
                 unsigned yHigh);

  // Printout and plot files (ISPD04CongMapPlot.cpp).
  void printMap() const;
  void plot(const std::string& baseFileName) const;
  void plotMatlab(const std::string& baseFileName) const;
  void plotXPM(const std::string& baseFileName) const;

  unsigned getNumCols() const { return _xGridCells; }
  unsigned getNumRows() const { return _yGridCells; }
  double getCellWidth() const { return _cellWidth; }
  double getCellHeight() const { return _cellHeight; }
  const BBox& getLayout() const { return _layout; }
  // Spanning trees computed for net additions since construction.
  std::uint64_t treesBuilt() const { return _trees.builds(); }
  // (horizontal, vertical) usage of grid cell (x, y).
  const std::pair<double, double>& usage(unsigned x, unsigned y) const {
    return _usage[std::size_t(x) * _yGridCells + y];
  }

  // Share of a segment's weight on its L routes when Z routes exist.
  static const double _alpha;

 private:
  std::pair<double, double>& cell(unsigned x, unsigned y) {
    return _usage[std::size_t(x) * _yGridCells + y];
  }
  double overlapX(const BBox& q, unsigned x) const;
  double overlapY(const BBox& q, unsigned y) const;
  // Sum of term(width in, height in, usage) over the cells the box overlaps.
  template <class Term>
  double sumOverlapped(const BBox& box, Term term) const;
  unsigned colIndex(double offset) const;
  unsigned rowIndex(double offset) const;
  void addSegment(const BBox& box, double weight);
  void updateAttached(const std::vector<unsigned>& cells, double weight);

  const HGraphWDimensions& _hg;
  const PlacementWOrient& _placement;
  BBox _layout;
  unsigned _xGridCells;
  unsigned _yGridCells;
  double _cellWidth;
  double _cellHeight;
  // Column-major: cell (x, y) at x * _yGridCells + y.
  std::vector<std::pair<double, double>> _usage;
  // Pin points of the net being added.
  std::vector<Point> _points;
  // Each net's tree from its last addition: removing a net whose points
  // have not moved since needs no new tree.
  NetTreeCache _trees;

  // Nets handled in the current attached-nets call; shared by all maps.
  static BitBoard _netbitboard;
};

#endif
