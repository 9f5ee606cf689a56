#include "detail-placement/slivers.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// Interval [lo, hi) of a box along one axis.
struct Span {
  double lo, hi;
};

Span spanOf(const HGraphWDimensions& hg, const PlacementWOrient& pl, unsigned c, bool x) {
  const Point e = hg.getNodeExtent(c, pl.getOrient(c));
  return x ? Span{pl[c].x, pl[c].x + e.x} : Span{pl[c].y, pl[c].y + e.y};
}

double overlapOf(Span a, Span b) { return std::min(a.hi, b.hi) - std::max(a.lo, b.lo); }

// The largest start whose end, as it is summed, stays at the edge.
double startMeeting(double edge, double size) {
  double start = edge - size;
  while (start + size > edge) start = std::nextafter(start, -HUGE_VAL);
  return start;
}

// One axis of closeRoundingSlivers: `up` moves towards larger coordinates.
void closeSliversAlong(const HGraphWDimensions& hg, PlacementWOrient& pl,
                       const std::vector<unsigned>& macros, const std::vector<unsigned>& fixed,
                       bool x, bool up) {
  std::vector<unsigned> order = macros;
  // The macros nearest the packed side first: those they rest on are final.
  std::sort(order.begin(), order.end(), [&](unsigned a, unsigned b) {
    const Span sa = spanOf(hg, pl, a, x), sb = spanOf(hg, pl, b, x);
    return up ? sa.lo < sb.lo : sa.hi > sb.hi;
  });
  std::vector<unsigned> others = fixed;
  for (unsigned m : order) {
    const Span s = spanOf(hg, pl, m, x);
    const double size = s.hi - s.lo;
    double& pos = x ? pl[m].x : pl[m].y;
    double target = pos;
    for (unsigned o : others) {
      const Span so = spanOf(hg, pl, o, x), across = spanOf(hg, pl, o, !x);
      const double depth = overlapOf(s, so), depthAcross = overlapOf(spanOf(hg, pl, m, !x), across);
      if (!(depth > 0) || !(depthAcross > 0) || depth > depthAcross) continue;
      if (depth > sliverTol(up ? so.hi : so.lo)) continue;
      if (up && so.lo <= s.lo)
        target = std::max(target, so.hi);
      else if (!up && so.hi >= s.hi)
        target = std::min(target, startMeeting(so.lo, size));
    }
    pos = target;
    others.push_back(m);
  }
}

// A box as the written numbers give it: its position and the position plus
// its size, summed in double.
struct Rect {
  double lo[2], hi[2];
  unsigned node;
  bool movable;
};

bool intersect(const Rect& a, const Rect& b) {
  return a.lo[0] < b.hi[0] && b.lo[0] < a.hi[0] && a.lo[1] < b.hi[1] && b.lo[1] < a.hi[1];
}

// The rect moved along axis k to start at lo, with its size as summed from
// the node's position.
Rect movedTo(const Rect& r, int k, double lo, double size) {
  Rect m = r;
  m.lo[k] = lo;
  m.hi[k] = lo + size;
  return m;
}

}  // namespace

double sliverTol(double v) { return 1e-6 + std::ldexp(std::fabs(v), -20); }

void closeRoundingSlivers(const HGraphWDimensions& hg, PlacementWOrient& pl,
                          const std::vector<unsigned>& macros, const std::vector<unsigned>& fixed,
                          bool packLeft, bool packBelow) {
  closeSliversAlong(hg, pl, macros, fixed, true, packLeft);
  closeSliversAlong(hg, pl, macros, fixed, false, packBelow);
}

namespace {

// Overlaps between any two of the macros, or a macro and a fixed object, no
// deeper than a sliver unless anyDepth, closed by pushing macros apart.
unsigned separate(const HGraphWDimensions& hg, PlacementWOrient& pl,
                  const std::vector<unsigned>& macros, const std::vector<unsigned>& fixed,
                  const BBox& core, bool anyDepth) {
  std::vector<Rect> rects;
  std::vector<double> sizes;  // width and height of each rect
  auto add = [&](unsigned c, bool movable) {
    if (c >= pl.size()) return;
    const Point e = hg.getNodeExtent(c, pl.getOrient(c));
    if (!(e.x > 0) || !(e.y > 0)) return;
    rects.push_back({{pl[c].x, pl[c].y}, {pl[c].x + e.x, pl[c].y + e.y}, c, movable});
    sizes.push_back(e.x);
    sizes.push_back(e.y);
  };
  for (unsigned m : macros) add(m, true);
  for (unsigned f : fixed) add(f, false);
  const double coreLo[2] = {core.xMin, core.yMin}, coreHi[2] = {core.xMax, core.yMax};
  // No further out of the core than the rect was.
  auto inCore = [&](const Rect& r, const Rect& was) {
    for (int k = 0; k < 2; ++k)
      if (r.lo[k] < std::min(coreLo[k], was.lo[k]) || r.hi[k] > std::max(coreHi[k], was.hi[k]))
        return false;
    return true;
  };
  // Moves rect i along axis k to start at lo, pushing the macros it would
  // then overlap ahead of it by as little as meets them exactly, each about
  // as far as it; any fixed object in the way, a push out of the core or a
  // longer chain, and nothing moves.
  std::vector<int> slot(rects.size(), -1);
  std::vector<std::size_t> chain;
  std::vector<Rect> moved;
  auto tryPush = [&](std::size_t i, int k, double lo) {
    const bool up = lo > rects[i].lo[k];
    const double step = std::fabs(lo - rects[i].lo[k]);
    chain.assign(1, i);
    moved.assign(1, movedTo(rects[i], k, lo, sizes[2 * i + k]));
    slot[i] = 0;
    bool ok = true;
    for (std::size_t c = 0; ok && c < chain.size(); ++c) {
      const Rect r = moved[c], was = rects[chain[c]];
      if (!r.movable || !inCore(r, was)) ok = false;
      for (std::size_t o = 0; ok && o < rects.size(); ++o) {
        if (o == chain[c]) continue;
        const Rect& other = slot[o] >= 0 ? moved[slot[o]] : rects[o];
        if (!intersect(r, other)) continue;
        const bool ahead = up ? rects[o].lo[k] >= was.lo[k] : rects[o].hi[k] <= was.hi[k];
        if (slot[o] >= 0 || !rects[o].movable || !ahead || chain.size() >= 64) {
          ok = false;
          break;
        }
        const double to = up ? r.hi[k] : startMeeting(r.lo[k], sizes[2 * o + k]);
        if (std::fabs(to - rects[o].lo[k]) > step + sliverTol(to)) {
          ok = false;
          break;
        }
        slot[o] = static_cast<int>(chain.size());
        chain.push_back(o);
        moved.push_back(movedTo(rects[o], k, to, sizes[2 * o + k]));
      }
    }
    for (std::size_t c : chain) slot[c] = -1;
    if (!ok) return false;
    for (std::size_t c = 0; c < chain.size(); ++c) {
      rects[chain[c]] = moved[c];
      (k == 0 ? pl[moved[c].node].x : pl[moved[c].node].y) = moved[c].lo[k];
    }
    return true;
  };

  unsigned moves = 0;
  std::vector<std::size_t> order(rects.size());
  for (int pass = 0; pass < 8; ++pass) {
    const unsigned before = moves;
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return rects[a].lo[0] < rects[b].lo[0]; });
    for (std::size_t oi = 0; oi < order.size(); ++oi) {
      for (std::size_t oj = oi + 1; oj < order.size(); ++oj) {
        const std::size_t i = order[oi], j = order[oj];
        if (!(rects[j].lo[0] < rects[i].hi[0])) break;
        if (!(rects[i].movable || rects[j].movable) || !intersect(rects[i], rects[j])) continue;
        const double d[2] = {
            overlapOf({rects[i].lo[0], rects[i].hi[0]}, {rects[j].lo[0], rects[j].hi[0]}),
            overlapOf({rects[i].lo[1], rects[i].hi[1]}, {rects[j].lo[1], rects[j].hi[1]})};
        // The axis of lesser depth first; a deep overlap may go out along
        // the other.
        const int first = d[0] <= d[1] ? 0 : 1;
        for (int a = 0; a < (anyDepth ? 2 : 1); ++a) {
          const int k = a == 0 ? first : 1 - first;
          // The one starting lower along the axis, and the other.
          const bool iLow = rects[i].lo[k] <= rects[j].lo[k];
          const std::size_t L = iLow ? i : j, U = iLow ? j : i;
          // Edge against edge, not one inside the other.
          if (!(rects[L].hi[k] <= rects[U].hi[k])) continue;
          if (!anyDepth &&
              d[k] > sliverTol(std::max(std::fabs(rects[L].hi[k]), std::fabs(rects[U].lo[k]))))
            continue;
          if (tryPush(U, k, rects[L].hi[k]) ||
              tryPush(L, k, startMeeting(rects[U].lo[k], sizes[2 * L + k]))) {
            ++moves;
            break;
          }
        }
      }
    }
    if (moves == before) break;
  }
  return moves;
}

}  // namespace

unsigned closeSliversBetweenAll(const HGraphWDimensions& hg, PlacementWOrient& pl,
                                const std::vector<unsigned>& macros,
                                const std::vector<unsigned>& fixed, const BBox& core) {
  return separate(hg, pl, macros, fixed, core, false);
}

unsigned pushMacrosApart(const HGraphWDimensions& hg, PlacementWOrient& pl,
                         const std::vector<unsigned>& macros, const std::vector<unsigned>& fixed,
                         const BBox& core) {
  return separate(hg, pl, macros, fixed, core, true);
}
