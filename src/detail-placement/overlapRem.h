// Records and helpers of the legaliser: candidate moves of the standard-cell
// overlap remover and of greedy swapping, macro records, and the distance of
// a point to a sub-row. The operations themselves are RBPlacement members.
#ifndef DETAIL_PLACEMENT_OVERLAPREM_H
#define DETAIL_PLACEMENT_OVERLAPREM_H

#include <climits>
#include <list>
#include <utility>
#include <vector>

#include "RBPlace/rbplace.h"
#include "geometry/point.h"

// One candidate move of a cell out of an overfull sub-row, with an optional
// partner that comes back from the target sub-row.
struct cellMoveData {
  unsigned overfullIdx = UINT_MAX;
  unsigned cell = UINT_MAX;
  unsigned underfullIdx = UINT_MAX;
  unsigned partner = UINT_MAX;
  Point cellTarget;
  Point partnerTarget;
  double gain = 0.0;
  double cost = 0.0;
};

// A group of two or three cells that may exchange places.
struct greedySwapData {
  unsigned cellX = UINT_MAX;
  unsigned cellY = UINT_MAX;
  unsigned cellZ = UINT_MAX;
  Point targetX;
  Point targetY;
  Point targetZ;
  double gain = 0.0;
};

// The intersection r of two boxes is an overlap when it is a proper box wider
// and higher than the rounding of its coordinates, whatever its area: as the
// verdict judges macros, in any unit.
bool overlapCounts(const BBox& r);

// A macro or fixed object of the macro legaliser.
struct macroData {
  unsigned node = UINT_MAX;
  bool fixed = false;
  double width = 0.0;
  double height = 0.0;
};

// The free stretches between the listed cells of every sub-row (a stretch
// ends where a cell starts; overlapping cells cover their union). A sub-row's
// stretches are found when first asked for and again after `changed`.
class SubRowGaps {
 public:
  explicit SubRowGaps(const RBPlacement& rbp);
  // The x on the sub-row's site grid nearest to the site of `x` (the grid
  // point at or below it), the lower one on equal distance, at which a cell
  // of footprint `fw` covers free sites only; false when none is wide enough.
  bool nearest(const RBPSubRow& sr, double fw, double x, double& out);
  // [x, x + fw) covers free sites only.
  bool holds(const RBPSubRow& sr, double fw, double x);
  // The sub-row's cells or their locations changed.
  void changed(const RBPSubRow& sr);

 private:
  static constexpr unsigned kBlock = 16;
  struct Stretches {
    bool valid = false;
    std::vector<double> lo, hi;    // stretch k is [lo[k], hi[k]), ascending
    std::vector<double> blockMax;  // longest stretch of each block of kBlock
  };
  unsigned index(const RBPSubRow& sr) const;
  Stretches& of(const RBPSubRow& sr);
  const RBPlacement& _rbp;
  std::vector<unsigned> _first;  // flat index of each core row's first sub-row
  std::vector<Stretches> _subRows;
  std::vector<std::pair<double, double>> _cells;  // scratch: extents of one sub-row's cells
};

// |p.y - row y| plus how far p.x lies outside [xStart, xEnd].
double distToSR(RBPCoreRow::itSubRow sr, Point p);

// True when the sub-row is in the list.
bool findInList(RBPCoreRow::itSubRow sr, const std::list<RBPCoreRow::itSubRow>& srList);

// Bins [x0, x1) x [y0, y1) of a grid over `layout` covered by a rectangle;
// clamped to the grid, a start before the grid taking the first bin.
void macroBinRange(const BBox& rect, const BBox& layout, double binWidth, double binHeight,
                   unsigned numYBins, unsigned numXBins, unsigned& x0, unsigned& x1, unsigned& y0,
                   unsigned& y1);

#endif
