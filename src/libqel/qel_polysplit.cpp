/*
 * Splits a polygon by turning it into a ring of linked vertices and re-linking that ring where it
 * meets the line. Split runs the steps in a fixed order: SplitEdges builds the ring and lists the
 * vertices on the line, SortEdges orders that list along the line, SplitPolygon pairs its entries
 * and bridges each pair, and CollectPolys reads the resulting rings out. The steps share SplitPoly
 * and EdgesOnLine; SplitPoly has to be a list, because raw pointers into it must survive
 * push_back. Break picks a cut for Split, and Divide calls Break repeatedly.
 */
#include "libqel/qel_polysplit.h"

#include <QRect>
#include <algorithm>
#include <cmath>

#include "libqel/qel_exception.h"

namespace {

const char* kUnit = "qel_polysplit";

using Side = PolySplitter::LineSide;

Side sideOf(double x, double y, const QLineF& line) {
  // The cross product is the distance from the line times the line's length. For the line
  // (0,0)-(0,10), point (3,5) gives 3 * 10 = 30, Right, and (-3,5) gives -30, Left.
  const float s = static_cast<float>((x - line.x1()) * (line.y2() - line.y1()) -
                                     (y - line.y1()) * (line.x2() - line.x1()));
  if (s > 0.1f) return Side::Right;
  if (s < -0.1f) return Side::Left;
  return Side::On;
}

// Truncated toward zero, except that a value within rounding noise of an
// integer is that integer (29.9999999 is 30, not 29).
int truncated(double v) {
  const double r = std::round(v);
  return static_cast<int>(std::fabs(v - r) < 1e-6 ? r : std::trunc(v));
}

void check(bool ok, const char* what, uint64_t line) {
  if (!ok) qelThrow(what, kUnit, line);
}

// The same vertices in the other direction, the first vertex kept first.
QPolygon reversed(const QPolygon& p) {
  QPolygon r;
  if (p.isEmpty()) return r;
  // Vertices 0 1 2 3 become 0 3 2 1.
  r << p[0];
  for (int i = p.size() - 1; i > 0; --i) r << p[i];
  return r;
}

// Twice the signed area: (0,0) (10,0) (10,10) (0,10) gives 0 + 100 + 100 + 0 = 200. The products
// are widened first because they can exceed an int.
long long signedArea2(const QPolygon& p) {
  long long a = 0;
  for (int i = 0; i < p.size(); ++i) {
    const QPoint u = p[i], v = p[(i + 1) % p.size()];
    a += static_cast<long long>(u.x()) * v.y() - static_cast<long long>(v.x()) * u.y();
  }
  return a;
}

}  // namespace

std::vector<QPolygon> PolySplitter::Split(const QPolygon& poly, const QLine& line) {
  const QLineF f(line);
  // The bridging rules hold for one orientation; a polygon of the other is
  // split as its reverse and its pieces turned back.
  const bool clockwise = signedArea2(poly) < 0;
  SplitEdges(clockwise ? reversed(poly) : poly, f);
  SortEdges(f);
  SplitPolygon();
  std::vector<QPolygon> pieces = CollectPolys();
  if (clockwise)
    for (QPolygon& p : pieces) p = reversed(p);
  return pieces;
}

void PolySplitter::SplitEdges(const QPolygon& poly, const QLineF& line) {
  SplitPoly.clear();
  EdgesOnLine.clear();
  const int n = poly.size();
  for (int i = 0; i < n; ++i) {
    const QPoint a = poly[i];
    const QPoint b = poly[(i + 1) % n];
    const Side sa = sideOf(a.x(), a.y(), line);
    const Side sb = sideOf(b.x(), b.y(), line);
    PolyEdge e;
    e.x = a.x();
    e.y = a.y();
    e.startSide = sa;
    SplitPoly.push_back(e);
    if (sa == Side::On) {
      EdgesOnLine.push_back(&SplitPoly.back());
    } else if (sb != sa && sb != Side::On) {
      QPointF at;
      // An intersection outside either segment is accepted too, so the cut acts as an infinite
      // line.
      const auto res = QLineF(a, b).intersects(line, &at);
      check(res != QLineF::NoIntersection, "res != QLineF::NoIntersection", 237);
      PolyEdge cross;
      // Truncation can move the new vertex off the line: edge (0,0)-(3,10) meets x = 1 at y = 3.33
      // and gets (1,3). Its side is therefore set to On directly and not computed again.
      cross.x = truncated(at.x());
      cross.y = truncated(at.y());
      cross.startSide = Side::On;
      SplitPoly.push_back(cross);
      EdgesOnLine.push_back(&SplitPoly.back());
    }
  }
  if (SplitPoly.empty()) return;
  // Starting with the last vertex as predecessor closes the ring in the same pass.
  PolyEdge* prev = &SplitPoly.back();
  for (PolyEdge& e : SplitPoly) {
    e.prev = prev;
    prev->next = &e;
    prev = &e;
  }
}

void PolySplitter::SortEdges(const QLineF& line) {
  const double dx = line.x2() - line.x1();
  const double dy = line.y2() - line.y1();
  // The key is the projection on the line's direction, so the order follows the line from its
  // first point to its second. Vertices with equal keys keep their ring order.
  auto key = [&](const PolyEdge* e) { return (e->x - line.x1()) * dx + (e->y - line.y1()) * dy; };
  std::stable_sort(EdgesOnLine.begin(), EdgesOnLine.end(),
                   [&](const PolyEdge* a, const PolyEdge* b) { return key(a) < key(b); });
  if (EdgesOnLine.empty()) return;
  const PolyEdge* first = EdgesOnLine.front();
  for (std::size_t i = 1; i < EdgesOnLine.size(); ++i) {
    PolyEdge* e = EdgesOnLine[i];
    e->distOnLine =
        static_cast<float>(std::hypot(double(e->x - first->x), double(e->y - first->y)));
  }
}

// Sweeps once along the line, pairing a source, where the ring passes from Left to Right, with the
// next destination, where it can be closed again. For the square (0,0) (10,0) (10,10) (0,10) cut
// at x = 5 from top to bottom, (5,0) is the source and (5,10) the destination. A source left
// without a destination ends the sweep with no further bridge.
void PolySplitter::SplitPolygon() {
  PolyEdge* src = nullptr;
  const std::size_t n = EdgesOnLine.size();
  std::size_t i = 0;
  while (i < n) {
    if (src == nullptr) {
      for (; i < n; ++i) {
        PolyEdge* e = EdgesOnLine[i];
        check(e->startSide == Side::On, "curSide == LineSide::On", 303);
        const Side p = e->prev->startSide;
        const Side q = e->next->startSide;
        // If a neighbour lies on the line too, distOnLine tells which way the ring runs along it:
        // Left to On counts when the next vertex is nearer the start, On to Right when the
        // previous one is.
        if ((p == Side::Left && q == Side::Right) ||
            (p == Side::Left && q == Side::On && e->distOnLine > e->next->distOnLine) ||
            (p == Side::On && q == Side::Right && e->distOnLine > e->prev->distOnLine)) {
          src = e;
          src->isSrcEdge = true;
          ++i;
          break;
        }
      }
      if (src == nullptr) break;
    }
    PolyEdge* dst = nullptr;
    while (i < n) {
      PolyEdge* e = EdgesOnLine[i++];
      check(e->startSide == Side::On, "curSide == LineSide::On", 323);
      const Side p = e->prev->startSide;
      const Side q = e->next->startSide;
      if (((p == Side::On || p == Side::Right) && q == Side::Left) ||
          (p == Side::Right && (q == Side::On || q == Side::Right)) ||
          (p == Side::Left && q == Side::Left)) {
        dst = e;
        dst->isDstEdge = true;
        break;
      }
    }
    if (dst == nullptr) break;
    CreateBridge(src, dst);
    VerifyCycles();
    // After the bridge, src->prev is the copy of dst. If a Left vertex precedes that copy, the
    // ring still changes sides there, so the copy serves as the next source; otherwise dst does
    // when a Right vertex follows it.
    if (src->prev->prev->startSide == Side::Left) {
      src = src->prev;
      src->isSrcEdge = true;
    } else if (dst->next->startSide == Side::Right) {
      src = dst;
      src->isSrcEdge = true;
    } else {
      src = nullptr;
    }
  }
}

// Cuts one ring in two by duplicating both ends. In the square above, the copy of (5,0) leads to
// dst and closes the left half, while the copy of (5,10) leads back to src and closes the right
// half. The old prev links must be read before they are overwritten.
void PolySplitter::CreateBridge(PolyEdge* src, PolyEdge* dst) {
  SplitPoly.push_back(*src);
  PolyEdge* a = &SplitPoly.back();
  SplitPoly.push_back(*dst);
  PolyEdge* b = &SplitPoly.back();
  a->next = dst;
  a->prev = src->prev;
  b->next = src;
  b->prev = dst->prev;
  src->prev->next = a;
  src->prev = b;
  dst->prev->next = b;
  dst->prev = a;
}

// Walks the ring from each vertex and throws if it does not return in time. A single ring holding
// all vertices fails as well, so this may run only after a bridge.
void PolySplitter::VerifyCycles() const {
  for (const PolyEdge& e : SplitPoly) {
    const PolyEdge* p = e.next;
    std::size_t count = 1;
    while (p != &e) {
      check(count < SplitPoly.size(), "count < SplitPoly.size()", 396);
      p = p->next;
      ++count;
    }
    check(count < SplitPoly.size(), "count < SplitPoly.size()", 396);
  }
}

// Each unvisited vertex starts a new ring. Without a bridge the whole polygon comes back as one
// piece, including any crossing vertices that were added.
std::vector<QPolygon> PolySplitter::CollectPolys() {
  std::vector<QPolygon> out;
  for (PolyEdge& e : SplitPoly) {
    if (e.visited) continue;
    QPolygon poly;
    PolyEdge* p = &e;
    do {
      p->visited = true;
      poly << QPoint(p->x, p->y);
      p = p->next;
    } while (p != &e);
    out.push_back(poly);
  }
  return out;
}

std::vector<QPolygon> PolySplitter::Break(const QPolygon& poly, int index) {
  const QRect box = poly.boundingRect();
  const bool vertical = box.width() >= box.height();
  std::vector<int> v;
  int lo = 0, hi = 0;
  for (int i = 0; i < poly.size(); ++i) {
    const QPoint p = poly[i];
    const int along = vertical ? p.x() : p.y();
    const int across = vertical ? p.y() : p.x();
    v.push_back(along);
    if (i == 0 || across < lo) lo = across;
    if (i == 0 || across > hi) hi = across;
  }
  std::sort(v.begin(), v.end());
  const int n = static_cast<int>(v.size());
  if (index < 0 || index >= n) qelThrow("PolySplitter::Break: index out of range", kUnit, 450);
  int t;
  if (index == 0) {
    t = v[n / 2];
  } else {
    // Takes the largest coordinate strictly below v[index]: for 0 0 4 9 9 and index 4, the first 9
    // is at position 3, so the cut is at 4. Index 1 finds nothing below 0 and throws.
    const auto firstK = std::lower_bound(v.begin(), v.end(), v[index]);
    if (firstK == v.begin())
      qelThrow("PolySplitter::Break: no coordinate below the index", kUnit, 457);
    t = *(firstK - 1);
  }
  // The 5 units of overhang also keep the cut from having zero length.
  const QLine cut = vertical ? QLine(t, lo - 5, t, hi + 5) : QLine(lo - 5, t, hi + 5, t);
  return Split(poly, cut);
}

std::vector<QPolygon> PolySplitter::Divide(const QPolygon& poly, int maxVertices) {
  if (poly.size() <= maxVertices) return {poly};
  std::vector<QPolygon> result;
  std::vector<QPolygon> todo{poly};
  while (!todo.empty()) {
    QPolygon cur = todo.back();
    todo.pop_back();
    if (cur.size() <= maxVertices) {
      if (!cur.isEmpty()) result.push_back(cur);
      continue;
    }
    std::vector<QPolygon> pieces;
    const int k = std::max(maxVertices, 0);
    const auto firstK = [&] {
      std::vector<int> v;
      const QRect box = cur.boundingRect();
      // The axis must be chosen as in Break, or this test would not tell whether Break throws for
      // index k.
      const bool vertical = box.width() >= box.height();
      for (const QPoint& p : cur) v.push_back(vertical ? p.x() : p.y());
      std::sort(v.begin(), v.end());
      return v[k] != v[0];
    }();
    // Without a coordinate below the k-th, the median cut serves.
    pieces = Break(cur, firstK ? k : 0);
    // A piece is divided further only while that makes it smaller, so the
    // division ends also where a cut brings no progress.
    auto further = [&](const QPolygon& p) {
      if (p.size() < cur.size())
        todo.push_back(p);
      else
        result.push_back(p);
    };
    // The cut separated nothing, so the piece is kept whatever its size.
    if (pieces.size() == 1) {
      result.push_back(pieces[0]);
      continue;
    }
    if (pieces.size() == 2) {
      result.push_back(pieces[0]);
      further(pieces[1]);
      continue;
    }
    // More pieces: the small ones are done, every big one is divided further
    // in order.
    std::vector<QPolygon> big;
    for (const QPolygon& p : pieces) {
      if (p.size() < maxVertices)
        result.push_back(p);
      else
        big.push_back(p);
    }
    // The stack pops its last entry first, so pushing in reverse keeps the pieces in order.
    for (auto it = big.rbegin(); it != big.rend(); ++it) further(*it);
  }
  return result;
}
