// Greedy flipping on the design database. A unit of its own: programs that
// never flip database cells do not link the database's loader.
#include <algorithm>
#include <cfloat>
#include <iostream>

#include "DB/DB.h"
#include "ZovCommon/zovassert.h"
#include "greedyFlipLoop.h"
#include "greedyOrientOpt.h"

namespace {

// An empty box, such as that of a net without pins, counts as zero in the sums.
double halfPerim(const BBox& b) { return b.isEmpty() ? 0.0 : b.getHalfPerim(); }

}  // namespace

// Does all its work at construction: locates the pins in both orientations, builds the net boxes,
// prices each candidate's flip, then hands over to the shared flipping loop. Without candidates it
// returns before either wirelength total is summed.
GreedyOrientOpt::GreedyOrientOpt(const DB& db, const OrientOptParameters& params)
    : OrientOptXFace(db, params) {
  const std::vector<dbCell*>& cells = db.design._cells;
  const std::vector<dbPin*>& pins = db.design._pins;
  const std::vector<dbNet*>& nets = db.design._nets;
  const unsigned numCells = static_cast<unsigned>(cells.size());
  const unsigned numPins = static_cast<unsigned>(pins.size());
  const unsigned numNets = static_cast<unsigned>(nets.size());
  const Placement& pl = db.spatial.locations;
  zovfatal(pl.size() >= numCells && _orientations.size() >= numCells,
           "placement of " << pl.size() << " points and " << _orientations.size()
                           << " orientations for " << numCells << " cells");

  BitBoard candidates(numCells);
  for (unsigned c = 0; c < numCells; ++c)
    if (cells[c]->_type.isCore() && cells[c]->_master->_symmetry.y()) candidates.setBit(c);
  if (candidates.getIndicesOfSetBits().empty()) {
    zovwarn(false, "no orientation change is permitted");
    return;
  }

  // Pin points under the current orientations and, for candidates, flipped.
  auto pinIndex = [&](const dbPin* p) {
    zovfatal(p->_index < numPins, "pin index " << p->_index << " beyond " << numPins << " pins");
    return p->_index;
  };
  // fl starts as a copy of cur, so pins of cells that may not flip have the same point in both.
  std::vector<Point> cur(numPins), fl(numPins);
  for (const dbPin* p : pins) {
    const unsigned i = pinIndex(p);
    cur[i] = db.locatePin(*p, pl, _orientations);
    fl[i] = cur[i];
  }
  // locatePin reads _orientations, so a candidate is flipped there only while its own pins are
  // located, then put back.
  for (unsigned c : candidates.getIndicesOfSetBits()) {
    const Orient keep = _orientations[c];
    _orientations[c] = flipHoriz(keep);
    for (const dbPin* p : cells[c]->_pins) fl[pinIndex(p)] = db.locatePin(*p, pl, _orientations);
    _orientations[c] = keep;
  }

  std::vector<BBox> netBoxes(numNets);
  std::vector<BBox> inner(numNets);
  for (unsigned e = 0; e < numNets; ++e) {
    BBox box;
    // Whatever cells flip, the net's left end stays at or below lo and its right end at or above
    // hi. Pins at x 2 or 4 and at 9 or 7 give lo = min(4, 9) = 4 and hi = max(2, 7) = 7.
    double lo = DBL_MAX, hi = -DBL_MAX;
    for (const dbPin* p : nets[e]->_pins) {
      const unsigned i = pinIndex(p);
      box += cur[i];
      lo = std::min(lo, std::max(cur[i].x, fl[i].x));
      hi = std::max(hi, std::min(cur[i].x, fl[i].x));
    }
    netBoxes[e] = box;
    inner[e] = box;
    inner[e].xMin = lo;
    inner[e].xMax = hi;
    _initialHPWL += halfPerim(box);
  }

  std::vector<double> curCost(numCells, 0.0), flCost(numCells, 0.0);
  std::vector<double> gains(numCells, -DBL_MAX);
  std::vector<std::vector<unsigned>> affected(numCells);
  for (unsigned e = 0; e < numNets; ++e) {
    const double H = halfPerim(netBoxes[e]);
    for (const dbCell* cell : nets[e]->_cells) {
      const unsigned c = cell->_index;
      zovfatal(c < numCells, "Index too much");
      if (!candidates.isBitSet(c)) continue;
      curCost[c] += H;
      // A cell lying within the inner span cannot change this net's box by flipping, as long as
      // its pins lie within its width. Such a net still counts in curCost but is not priced again.
      const Point& at = pl[c];
      if (!(inner[e].contains(at) && inner[e].contains(at.x + cell->_master->_width, at.y)))
        affected[c].push_back(e);
    }
  }

  // A net's box with the pins of `flipped` (UINT_MAX: none) at their
  // flipped points, from the cached points.
  auto cachedBox = [&](unsigned e, unsigned flipped) {
    // The cached points match the orientations only until the first flip, so the loop is given
    // locatedBox instead.
    BBox b;
    for (const dbPin* p : nets[e]->_pins) {
      const unsigned i = pinIndex(p);
      b += p->_cell->_index == flipped ? fl[i] : cur[i];
    }
    return b;
  };
  // A net's box under the current orientations.
  auto locatedBox = [&](unsigned e) {
    BBox b;
    for (const dbPin* p : nets[e]->_pins) b += db.locatePin(*p, pl, _orientations);
    return b;
  };
  auto gainOf = [this](double c, double f) { return _params.minimize ? c - f : f - c; };
  for (unsigned c : candidates.getIndicesOfSetBits()) {
    // Only affected nets change the sum. With nets of 10 and 20, the second shrinking to 16,
    // flCost is 30 + 16 - 20 = 26, a gain of 4 when minimizing.
    flCost[c] = curCost[c];
    for (unsigned e : affected[c]) flCost[c] += halfPerim(cachedBox(e, c)) - halfPerim(netBoxes[e]);
    gains[c] = gainOf(curCost[c], flCost[c]);
  }

  flipWhileGaining(flipHoriz, netBoxes, candidates, curCost, flCost, gains, affected, numCells,
                   locatedBox, [&nets](unsigned e, auto f) {
                     for (const dbCell* cell : nets[e]->_cells) f(cell->_index);
                   });

  _finalHPWL = 0.0;
  for (const BBox& b : netBoxes) _finalHPWL += halfPerim(b);
}
