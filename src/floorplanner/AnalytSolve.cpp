/*
 * Finds node positions by repeatedly moving each node toward the spot its nets ask for. solveSOR
 * copies the locations from the database into _xloc and _yloc and sweeps over them, asking
 * getOptLoc for each target; the results stay in those two vectors. getDesignOptLoc works apart
 * from this, from the placements stored in the nodes, and gives one offset for the whole design.
 */
#include "floorplanner/AnalytSolve.h"

#include <cfloat>
#include <cmath>

namespace dovrelfp {

Point AnalytSolve::getOptLoc(int i, const std::vector<float>& x,
                             const std::vector<float>& y) const {
  const Nodes& nodes = *_db->getNodes();
  const Nets& nets = *_db->getNets();
  const Node& b = nodes._nodes[i];
  const float wi = b._width, hi = b._height;
  Point total{0.f, 0.f};
  for (const NodePin& np : b._pins) {
    const Net& net = nets._nets[np.netIndex];
    const pin& own = net._pins[np.pinOffset];
    // Pin offsets are fractions of the node size measured from its centre, while positions refer
    // to the lower left corner. Width 10 and offset 0.25 give 2.5 + 5 = 7.5.
    const Point ownPos{own._offsetX * wi + 0.5f * wi, own._offsetY * hi + 0.5f * hi};
    int count = static_cast<int>(net._pins.size());
    Point sum{0.f, 0.f};
    for (const pin& q : net._pins) {
      // Pins on node i itself move with it and say nothing about where it should go. If no others
      // remain, count is 0 and the division below is skipped.
      if (!q._isTerminal && q._nodeIndex == i) {
        --count;
        continue;
      }
      if (q._isTerminal) {
        const Point& t = nodes._terminals[q._nodeIndex]._placement;
        sum.x += t.x;
        sum.y += t.y;
        continue;
      }
      const Node& o = nodes._nodes[q._nodeIndex];
      const float wj = o._width, hj = o._height;
      sum.x += x[q._nodeIndex] + 0.5f * wj + q._offsetX * wj - ownPos.x;
      sum.y += y[q._nodeIndex] + 0.5f * hj + q._offsetY * hj - ownPos.y;
    }
    if (count != 0) {
      total.x += sum.x / static_cast<float>(count);
      total.y += sum.y / static_cast<float>(count);
    }
  }
  if (b._pins.empty()) return Point{0.f, 0.f};
  const float n = static_cast<float>(b._pins.size());
  return Point{total.x / n, total.y / n};
}

void AnalytSolve::solveSOR() {
  _xloc = _db->getXLocs();
  _yloc = _db->getYLocs();
  const float tol = std::sqrt(_db->getNodesArea());
  // Written as a negation so that NaN returns here as well as infinity; the locations then stay as
  // loaded.
  if (!(tol < FLT_MAX)) return;
  const std::size_t n = _xloc.size();
  if (n == 0) return;
  for (long sweep = 0; sweep < 1000000; ++sweep) {
    float moved = 0.f;
    for (std::size_t j = 0; j < n; ++j) {
      const Point p = getOptLoc(static_cast<int>(j), _xloc, _yloc);
      const float dx = p.x - _xloc[j], dy = p.y - _yloc[j];
      // Overrelaxation goes past the target: from 10 toward 20 the node lands on 27. Updating in
      // place lets later nodes of the same sweep see the new position.
      _xloc[j] += 1.7f * dx;
      _yloc[j] += 1.7f * dy;
      moved += std::fabs(dx) + std::fabs(dy);
    }
    if (moved <= tol) break;
  }
}

Point AnalytSolve::getDesignOptLoc() const {
  const Nodes& nodes = *_db->getNodes();
  const Nets& nets = *_db->getNets();
  std::vector<char> done(nets._nets.size(), 0);
  Point total{0.f, 0.f};
  unsigned counted = 0;
  for (const Node& t : nodes._terminals)
    for (const NodePin& np : t._pins) {
      // A net with several terminals is reached several times but counted once.
      if (done[np.netIndex]) continue;
      done[np.netIndex] = 1;
      ++counted;
      const Net& net = nets._nets[np.netIndex];
      Point sum{0.f, 0.f};
      unsigned terms = 0;
      for (const pin& q : net._pins) {
        const Node& n = nodes.getNode(q._isTerminal, q._nodeIndex);
        if (q._isTerminal) {
          sum.x += n._placement.x;
          sum.y += n._placement.y;
          ++terms;
        } else {
          sum.x -= n._placement.x + (0.5f + q._offsetX) * n._width;
          sum.y -= n._placement.y + (0.5f + q._offsetY) * n._height;
        }
      }
      if (terms > 0) {
        total.x += sum.x / static_cast<float>(terms);
        total.y += sum.y / static_cast<float>(terms);
      }
    }
  if (counted == 0) return Point{0.f, 0.f};
  return Point{total.x / static_cast<float>(counted), total.y / static_cast<float>(counted)};
}

}  // namespace dovrelfp
