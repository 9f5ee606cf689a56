/*
 * Finds triples of points that become cheaper to connect when joined through one Steiner point,
 * and collects them in the global array triple. preprocess_edges() turns the current tree into a
 * merge tree, bottleneck() reads from it the last edge in sorted order on the path between two
 * points, and evaluate() prices a triple from two such edges. collect_triples() searches four
 * reflections of the points by divide and conquer and hands candidates to save_triple(), which
 * stores those with positive gain. The edges must therefore be preprocessed before any search, and
 * again after they change, before remove_negative_gain_triples() prices the stored triples anew.
 */
#include <algorithm>
#include <new>

#include "Trinex/trinexInternal.h"

namespace trinex {

std::vector<triple_struct> triple;
idx n_triples = 0;
idx max_n_triples = 0;
std::vector<edge_struct> edge;
std::vector<edge_struct> edge2;
idx max_n_edges = 0;
std::vector<node> nodes;
std::vector<point> rotated;
std::vector<idx> x_sorted, y_sorted, d1_sorted, d2_sorted, aux1, aux2, aux3, aux4;
idx max_size_aux_arrays = 0;
idx max_size_gain_arrays = 0;

// Row r holds one reflection, sending (x, y) to (c0 x + c1 y, c2 x + c3 y); row 1 sends (2, 3) to
// (-2, 3). Each row is its own inverse, so save_triple() maps a Steiner point back with the same
// row.
const int coeff[4][4] = {{1, 0, 0, 1}, {-1, 0, 0, 1}, {1, 0, 0, -1}, {-1, 0, 0, -1}};

namespace {

// Scratch of the combine step, one entry per point.
std::vector<idx> stackBest;

template <class T>
void grow(std::vector<T>& v, idx n) {
  if (static_cast<idx>(v.size()) < n) v.resize(static_cast<std::size_t>(n));
}

}  // namespace

void triple_package_init(idx n) {
  try {
    if (4 * n > max_n_triples) {
      grow(triple, 4 * n);
      // Recorded only after the growth succeeded, so save_triple() never sees a limit larger than
      // the array.
      max_n_triples = 4 * n;
    }
    if (n > max_size_aux_arrays) {
      for (auto* v : {&x_sorted, &y_sorted, &d1_sorted, &d2_sorted, &aux1, &aux2, &aux3, &aux4})
        grow(*v, n);
      grow(rotated, n);
      grow(stackBest, n);
      grow(nodes, 2 * n);
      max_size_aux_arrays = n;
    }
  } catch (const std::bad_alloc&) {
    outOfMemory();
  }
}

// Swapping with an empty temporary gives the memory back, which clear() would not do. The
// capacities must drop to 0 as well, or the next triple_package_init() would skip the allocation.
void triple_package_done() {
  std::vector<triple_struct>().swap(triple);
  for (auto* v : {&x_sorted, &y_sorted, &d1_sorted, &d2_sorted, &aux1, &aux2, &aux3, &aux4})
    std::vector<idx>().swap(*v);
  std::vector<point>().swap(rotated);
  std::vector<idx>().swap(stackBest);
  std::vector<node>().swap(nodes);
  max_n_triples = 0;
  max_size_aux_arrays = 0;
  n_triples = 0;
}

void gain_package_init(idx n) {
  if (n <= max_size_gain_arrays) return;
  try {
    grow(edge, n);
    grow(edge2, n);
  } catch (const std::bad_alloc&) {
    outOfMemory();
  }
  max_size_gain_arrays = n;
  max_n_edges = n;
}

void gain_package_done() {
  std::vector<edge_struct>().swap(edge);
  std::vector<edge_struct>().swap(edge2);
  max_size_gain_arrays = 0;
  max_n_edges = 0;
}

// ---------------------------------------------------------------------------
// Bottleneck nodes: a merge tree of the edges in sorted order whose leaves
// (the points) all stay at equal depth, so that two walks in lock step meet
// at the first common node.

void preprocess_edges(idx count, bool initial) {
  for (idx i = 0; i <= count; ++i) nodes[static_cast<std::size_t>(i)] = {-1, -1};
  if (initial) {
    // The comparison below breaks ties by id, so with distinct ids the sorted result does not
    // depend on this shuffle; it does draw count / 2 numbers from the generator.
    shuffle_any(edge.data(), count);
    std::sort(edge.begin(), edge.begin() + count, [](const edge_struct& a, const edge_struct& b) {
      if (a.len != b.len) return a.len < b.len;
      return a.id < b.id;
    });
  } else {
    // Stable partition: zero-length edges go first and the others keep their order, so edges that
    // were already sorted need no new sort. Positions change here, which makes every stored e1 and
    // e2 stale until evaluate() runs again.
    idx o = 0;
    for (idx i = 0; i < count; ++i)
      if (edge[static_cast<std::size_t>(i)].len == 0)
        edge2[static_cast<std::size_t>(o++)] = edge[static_cast<std::size_t>(i)];
    for (idx i = 0; i < count; ++i)
      if (edge[static_cast<std::size_t>(i)].len != 0)
        edge2[static_cast<std::size_t>(o++)] = edge[static_cast<std::size_t>(i)];
    std::copy(edge2.begin(), edge2.begin() + count, edge.begin());
  }
  // Nodes 0 .. count are the points and inner nodes follow. With count = n - 1 edges at most n - 1
  // inner nodes arise, so 2n entries are enough.
  idx next = count + 1;
  for (idx i = 0; i < count; ++i) {
    idx pu = edge[static_cast<std::size_t>(i)].u;
    idx pv = edge[static_cast<std::size_t>(i)].v;
    // Both walks rise one level per turn and so stay at equal height. They stop as soon as either
    // one is at a root, because only a root can still be hung under something.
    while (nodes[static_cast<std::size_t>(pu)].parent != -1 &&
           nodes[static_cast<std::size_t>(pv)].parent != -1) {
      pu = nodes[static_cast<std::size_t>(pu)].parent;
      pv = nodes[static_cast<std::size_t>(pv)].parent;
    }
    node& nu = nodes[static_cast<std::size_t>(pu)];
    node& nv = nodes[static_cast<std::size_t>(pv)];
    // Two roots of equal height get a new common parent. Otherwise the lone root becomes a sibling
    // of the other node, which keeps all leaves equally deep. Example: edges (0,1) and (1,2) at
    // positions 0 and 1 first put points 0 and 1 under node 3 with edge 0, then point 2 under node
    // 3 with edge 1.
    if (nu.parent == -1 && nv.parent == -1) {
      if (pu == pv) fatal("preprocess_edges: the edges do not form a tree");
      const idx j = next++;
      nodes[static_cast<std::size_t>(j)] = {-1, -1};
      nu = {i, j};
      nv = {i, j};
    } else if (nu.parent == -1) {
      nu = {i, nv.parent};
    } else {
      nv = {i, nu.parent};
    }
  }
}

// Returns a position in edge, not a length, so edges of equal length stay distinct. It is the
// largest position met on the two walks: in the example of preprocess_edges(), bottleneck(0, 1) is
// 0 and bottleneck(0, 2) is max(0, 1) = 1. Equal arguments give -1, which is no position.
idx bottleneck(idx a, idx b) {
  idx best = -1;
  while (a != b) {
    if (a < 0 || b < 0) fatal("bottleneck: points not connected");
    best = std::max(
        {best, nodes[static_cast<std::size_t>(a)].edge, nodes[static_cast<std::size_t>(b)].edge});
    a = nodes[static_cast<std::size_t>(a)].parent;
    b = nodes[static_cast<std::size_t>(b)].parent;
  }
  return best;
}

namespace {

// Gain of contracting (a, b, c) with the current edges: fills the two edge
// positions, the new-edge indices and the gain.
void evaluate(triple_struct& t) {
  const idx E = bottleneck(t.a, t.b);
  idx H = bottleneck(t.b, t.c);
  t.i1 = 0;
  t.j1 = 1;
  t.i2 = 1;
  t.j2 = 2;
  // Of the three pairs, two share the same largest edge. If (a, b) and (b, c) are those two, the
  // second edge to remove is the one between a and c, and the second new edge has to join a and c
  // instead of b and c.
  if (H == E) {
    H = bottleneck(t.a, t.c);
    t.i2 = 0;
  }
  t.e1 = E;
  t.e2 = H;
  t.gain = edge[static_cast<std::size_t>(E)].len + edge[static_cast<std::size_t>(H)].len - t.cost;
}

}  // namespace

void save_triple(idx a, idx b, idx c, const point* /*pts*/, const point* refl, int r) {
  if (n_triples >= max_n_triples) fatal("max_n_triples exceeded!");
  triple_struct t;
  t.a = a;
  t.b = b;
  t.c = c;
  // Half the perimeter of the bounding box, valid only when, in the reflected frame, a is left and
  // top, b is lowest and c is rightmost. Example: a = (0,4), b = (2,0), c = (5,3) cost 5 + 4 = 9
  // and meet at (2,3); if the tree joins them by two edges of length 6, the gain is 12 - 9 = 3.
  t.cost = (refl[c].x - refl[a].x) + (refl[a].y - refl[b].y);
  const double sx = refl[b].x;
  const double sy = refl[c].y;
  t.x = coeff[r][0] * sx + coeff[r][1] * sy;
  t.y = coeff[r][2] * sx + coeff[r][3] * sy;
  evaluate(t);
  if (!(t.gain > 0)) return;
  t.id = n_triples;
  triple[static_cast<std::size_t>(n_triples++)] = t;
}

void remove_negative_gain_triples(const point* /*pts*/) {
  idx i = 0;
  while (i < n_triples) {
    triple_struct& t = triple[static_cast<std::size_t>(i)];
    evaluate(t);
    if (t.gain > 0) {
      ++i;
    } else {
      // The last triple fills the gap and i stays put, so the moved triple is priced on the next
      // turn. Afterwards id need no longer match the position in the array.
      t = triple[static_cast<std::size_t>(n_triples - 1)];
      --n_triples;
    }
  }
}

// ---------------------------------------------------------------------------
// Triple search by divide and conquer over the points ordered by x + y.

namespace {

// Set by collect_triples() before each sort, since the comparisons below take only point indices
// and read the coordinates through R.
const point* R = nullptr;  // reflected points
int curRefl = 0;
const point* origPts = nullptr;

inline idx at(const std::vector<idx>& v, idx i) { return v[static_cast<std::size_t>(i)]; }

// Total orders: coordinate, then point index.
inline bool ltX(idx i, idx j) { return R[i].x < R[j].x || (R[i].x == R[j].x && i < j); }
inline bool ltY(idx i, idx j) { return R[i].y < R[j].y || (R[i].y == R[j].y && i < j); }
inline bool ltD2(idx i, idx j) {
  const double di = R[i].y - R[i].x, dj = R[j].y - R[j].x;
  return di < dj || (di == dj && i < j);
}

template <class Less>
void mergeHalves(std::vector<idx>& v, idx lo, idx m, idx hi, Less less) {
  idx i = lo, j = m, o = lo;
  while (i < m || j < hi) {
    const bool left = j >= hi || (i < m && !less(at(v, j), at(v, i)));
    aux1[static_cast<std::size_t>(o++)] = left ? at(v, i++) : at(v, j++);
  }
  std::copy(aux1.begin() + lo, aux1.begin() + hi, v.begin() + lo);
}

// Expects both halves sorted in x_sorted, y_sorted and d2_sorted, and leaves the whole range
// sorted. The left half L has the smaller x + y. As b is neither right of nor above c, b never
// falls in R while c is in L; the four forms are the remaining ways a triple can straddle the
// split.
void se_combine(idx lo, idx m, idx hi) {
  if (hi - lo >= 3) {
    std::vector<idx>& bOf = aux3;  // per point
    std::vector<idx>& cOf = aux4;  // per point
    std::vector<idx>& stk = aux2;  // stack of points

    // Form 1: a in R, c the first lower point of R to its right, b the
    // highest point of L strictly between them in x.
    {
      idx top = 0;
      // bOf and cOf are indexed by point and still hold results of earlier forms and ranges, so
      // they are reset before use.
      for (idx i = m; i < hi; ++i) {
        bOf[static_cast<std::size_t>(at(x_sorted, i))] = -1;
        cOf[static_cast<std::size_t>(at(x_sorted, i))] = -1;
      }
      idx i = lo, j = m;
      while (i < m || j < hi) {
        const bool takeL = j >= hi || (i < m && ltX(at(x_sorted, i), at(x_sorted, j)));
        const idx e = takeL ? at(x_sorted, i++) : at(x_sorted, j++);
        if (takeL) {
          if (top > 0) {
            idx& best = stackBest[static_cast<std::size_t>(top - 1)];
            if (best < 0 || ltY(best, e)) best = e;
          }
          continue;
        }
        // The stack holds points of R still waiting for a lower one, with y rising towards the
        // top. Each stackBest entry covers only the L points seen since its point was pushed, so a
        // popped entry is folded into the one below, whose span includes it.
        while (top > 0 && ltY(e, at(stk, top - 1))) {
          const idx t = at(stk, top - 1);
          const idx best = stackBest[static_cast<std::size_t>(top - 1)];
          cOf[static_cast<std::size_t>(t)] = e;
          bOf[static_cast<std::size_t>(t)] = best;
          --top;
          if (top > 0 && best >= 0) {
            idx& below = stackBest[static_cast<std::size_t>(top - 1)];
            if (below < 0 || ltY(below, best)) below = best;
          }
        }
        stk[static_cast<std::size_t>(top)] = e;
        stackBest[static_cast<std::size_t>(top)] = -1;
        ++top;
      }
      for (idx k = hi - 1; k >= m; --k) {
        const idx a = at(y_sorted, k);
        const idx c = cOf[static_cast<std::size_t>(a)];
        const idx b = bOf[static_cast<std::size_t>(a)];
        if (c >= 0 && b >= 0 && ltY(b, c)) save_triple(a, b, c, origPts, R, curRefl);
      }
    }

    // Form 2: c in R, b the highest point of R below c and left of it, a the
    // point of L with the smallest y - x not below c.
    {
      idx top = 0;
      for (idx k = hi - 1; k >= m; --k) {
        const idx e = at(y_sorted, k);
        bOf[static_cast<std::size_t>(e)] = -1;
        while (top > 0 && ltX(e, at(stk, top - 1)))
          bOf[static_cast<std::size_t>(at(stk, --top))] = e;
        stk[static_cast<std::size_t>(top++)] = e;
      }
      idx ptr = lo;
      for (idx k = m; k < hi; ++k) {
        const idx c = at(y_sorted, k);
        while (ptr < m && ltY(at(d2_sorted, ptr), c)) ++ptr;
        const idx b = bOf[static_cast<std::size_t>(c)];
        if (ptr < m && b >= 0) save_triple(at(d2_sorted, ptr), b, c, origPts, R, curRefl);
      }
    }

    // Form 3: a in L, b the first point of L below a and right of it, c the
    // leftmost point of R strictly between them in y.
    {
      idx top = 0;
      for (idx i = lo; i < m; ++i) {
        bOf[static_cast<std::size_t>(at(x_sorted, i))] = -1;
        cOf[static_cast<std::size_t>(at(x_sorted, i))] = -1;
      }
      idx i = m - 1, j = hi - 1;  // descending y
      while (i >= lo || j >= m) {
        const bool takeL = j < m || (i >= lo && ltY(at(y_sorted, j), at(y_sorted, i)));
        const idx e = takeL ? at(y_sorted, i--) : at(y_sorted, j--);
        if (!takeL) {
          if (top > 0) {
            idx& best = stackBest[static_cast<std::size_t>(top - 1)];
            if (best < 0 || ltX(e, best)) best = e;
          }
          continue;
        }
        // Mirror image of form 1 with the axes exchanged: the sweep goes down in y, the waiting
        // points of L have x falling towards the top, and the leftmost R point is carried along.
        while (top > 0 && ltX(at(stk, top - 1), e)) {
          const idx t = at(stk, top - 1);
          const idx best = stackBest[static_cast<std::size_t>(top - 1)];
          bOf[static_cast<std::size_t>(t)] = e;
          cOf[static_cast<std::size_t>(t)] = best;
          --top;
          if (top > 0 && best >= 0) {
            idx& below = stackBest[static_cast<std::size_t>(top - 1)];
            if (below < 0 || ltX(best, below)) below = best;
          }
        }
        stk[static_cast<std::size_t>(top)] = e;
        stackBest[static_cast<std::size_t>(top)] = -1;
        ++top;
      }
      for (idx k = lo; k < m; ++k) {
        const idx a = at(x_sorted, k);
        const idx b = bOf[static_cast<std::size_t>(a)];
        const idx c = cOf[static_cast<std::size_t>(a)];
        if (b >= 0 && c >= 0 && ltX(b, c)) save_triple(a, b, c, origPts, R, curRefl);
      }
    }

    // Form 4: b in L, c the first higher point of L to its right, a the
    // point of R with the smallest y - x not right of b.
    {
      idx top = 0;
      for (idx k = lo; k < m; ++k) {
        const idx e = at(x_sorted, k);
        cOf[static_cast<std::size_t>(e)] = -1;
        while (top > 0 && ltY(at(stk, top - 1), e))
          cOf[static_cast<std::size_t>(at(stk, --top))] = e;
        stk[static_cast<std::size_t>(top++)] = e;
      }
      idx ptr = m;
      for (idx k = m - 1; k >= lo; --k) {
        // b moves left, so points of R right of it stay excluded. The chosen a is not lower than
        // c, because its x + y is at least that of c while its x is no larger.
        const idx b = at(x_sorted, k);
        while (ptr < hi && ltX(b, at(d2_sorted, ptr))) ++ptr;
        const idx c = cOf[static_cast<std::size_t>(b)];
        if (ptr < hi && c >= 0) save_triple(at(d2_sorted, ptr), b, c, origPts, R, curRefl);
      }
    }
  }
  // Merging comes last, since the forms need L and R apart, and it also runs for two points, where
  // no triple is possible.
  mergeHalves(x_sorted, lo, m, hi, ltX);
  mergeHalves(y_sorted, lo, m, hi, ltY);
  mergeHalves(d2_sorted, lo, m, hi, ltD2);
}

void collect_se_triples(idx lo, idx hi) {
  if (hi - lo < 2) return;
  const idx m = (lo + hi) / 2;
  if (m - lo >= 2) collect_se_triples(lo, m);
  if (hi - m >= 2) collect_se_triples(m, hi);
  se_combine(lo, m, hi);
}

}  // namespace

void collect_triples(idx n, const point* pts) {
  if (n < 3) return;
  origPts = pts;
  for (int r = 0; r < 4; ++r) {
    for (idx i = 0; i < n; ++i) {
      rotated[static_cast<std::size_t>(i)] = {coeff[r][0] * pts[i].x + coeff[r][1] * pts[i].y,
                                              coeff[r][2] * pts[i].x + coeff[r][3] * pts[i].y};
      d1_sorted[static_cast<std::size_t>(i)] = i;
    }
    R = rotated.data();
    curRefl = r;
    shuffle(d1_sorted.data(), n);
    std::sort(d1_sorted.begin(), d1_sorted.begin() + n, [](idx a, idx b) {
      const double sa = R[a].x + R[a].y, sb = R[b].x + R[b].y;
      return sa < sb || (sa == sb && a < b);
    });
    // All three orders start as the x + y order. Single points are trivially sorted by any key,
    // and merges only permute inside their own range, so halves not yet visited are still split by
    // x + y.
    std::copy(d1_sorted.begin(), d1_sorted.begin() + n, x_sorted.begin());
    std::copy(d1_sorted.begin(), d1_sorted.begin() + n, y_sorted.begin());
    std::copy(d1_sorted.begin(), d1_sorted.begin() + n, d2_sorted.begin());
    collect_se_triples(0, n);
  }
}

}  // namespace trinex
