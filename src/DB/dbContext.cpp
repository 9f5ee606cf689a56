/*
 * Fills in the shapes on layers, frees the floor plan's records and counts routing tracks. Both
 * track queries go through countTracks, which picks the tracks of one direction and works along
 * the matching axis of the box. The context deletes what its lists point to, so a record must be
 * in one list only, once.
 */
#include "DB/dbContext.h"

#include <algorithm>
#include <cmath>

dbLayerGeom::dbLayerGeom(const BBox& rect, const dbLayer& layer, bool isVia)
    : _layer(&layer),
      _rect(rect),
      _polygon{Point(rect.xMin, rect.yMin), Point(rect.xMax, rect.yMin),
               Point(rect.xMin, rect.yMax), Point(rect.xMax, rect.yMax)},
      _isVia(isVia) {}

dbLayerGeom::dbLayerGeom(const std::vector<Point>& polygon, const dbLayer& layer, bool isVia)
    : _layer(&layer), _polygon(polygon), _isVia(isVia) {
  for (const Point& p : _polygon) _rect += p;
}

dbContext::~dbContext() {
  for (dbSite* s : _sites) delete s;
  for (dbLayer* l : _layers) delete l;
  for (dbRow* r : _rows) delete r;
  for (dbTrack* t : _tracks) delete t;
  for (dbGCellGrid* g : _gcellGrids) delete g;
}

void dbContext::addGCellGrid(bool isX, double start, unsigned count, double step) {
  _gcellGrids.push_back(new dbGCellGrid{isX, start, count, step});
}

namespace {

unsigned countTracks(const std::vector<dbTrack*>& tracks, bool isX, double lo, double hi) {
  double total = 0;
  for (const dbTrack* t : tracks) {
    if (t->_isX != isX) continue;
    if (t->_count == 0 || t->_step <= 0) continue;  // no track positions to count
    if (t->_start >= hi) continue;
    // The count is at least 1 here, so the unsigned subtraction cannot wrap.
    const double last = t->_start + double(t->_count - 1) * t->_step;
    if (lo > last) continue;
    const double top = std::min(hi - 1, last);
    const double bottom = std::max(lo, t->_start);
    // Last index minus first index plus one. For start 0, step 10, count 5 and the range 10 to 30,
    // top is 29 and the result is 2 - 1 + 1 = 2, the tracks at 10 and 20. A range between two
    // tracks gives 0.
    const double n =
        std::floor((top - t->_start) / t->_step) - std::ceil((bottom - t->_start) / t->_step) + 1;
    if (n > 0) total += n;
  }
  return static_cast<unsigned>(total);
}

}  // namespace

unsigned dbContext::getNumHorizTracks(const BBox& box) const {
  return countTracks(_tracks, false, box.yMin, box.yMax);
}

unsigned dbContext::getNumVertTracks(const BBox& box) const {
  return countTracks(_tracks, true, box.xMin, box.xMax);
}
