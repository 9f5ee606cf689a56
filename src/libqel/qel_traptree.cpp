// Trapezoidal decomposition and its point-location structure.
#include <sys/time.h>

#include <cmath>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <limits>

#include "libqel/qel_exception.h"
#include "libqel/qel_triInternal.h"
#include "libqel/qel_triangulate.h"

using namespace qeltri;

// These tables are global, so one decomposition exists at a time. Links between entries are
// indices, and zero or a negative value means none; entry 0 is therefore not handed out, and
// segments run from 1 to n.
segment_t seg[QEL_TRI_SEGSIZE];
trap_t tr[QEL_TRI_TRSIZE];
node_t qs[QEL_TRI_QSIZE];

namespace qeltri {
// Next free entries of qs and tr. Nothing is given back: a merged trapezoid keeps its entry and is
// marked ST_INVALID.
int q_idx = 0;
int tr_idx = 0;
}  // namespace qeltri

namespace {

const char* kUnit = "qel_traptree";

// The insertion order, filled by generate_random_ordering and consumed through choose_idx by
// choose_segment.
int permute[QEL_TRI_SEGSIZE];
int choose_idx = 1;
long orderSeed = 1;

// Twice the signed area of the triangle, positive when v2 lies left of the direction v0 to v1:
// (0,0), (0,1), (-1,0) gives 1.
double crossOf(const point_t& v0, const point_t& v1, const point_t& v2) {
  return (v1.x - v0.x) * (v2.y - v0.y) - (v1.y - v0.y) * (v2.x - v0.x);
}

// Points are ordered by y, and by x where the y values agree, so even a horizontal segment has an
// upper end: of (1,5) and (3,5) the second is higher.
point_t maxOf(const point_t& a, const point_t& b) {
  if (a.y > b.y + C_EPS || (fpEqual(a.y, b.y) && a.x > b.x + C_EPS)) return a;
  return b;
}

point_t minOf(const point_t& a, const point_t& b) {
  if (a.y < b.y - C_EPS || (fpEqual(a.y, b.y) && a.x < b.x)) return a;
  return b;
}

bool gt(const point_t& a, const point_t& b) {
  return a.y > b.y + C_EPS || (fpEqual(a.y, b.y) && a.x > b.x);
}
bool ge(const point_t& a, const point_t& b) {
  return a.y > b.y + C_EPS || (fpEqual(a.y, b.y) && a.x >= b.x);
}
bool lt(const point_t& a, const point_t& b) {
  return a.y < b.y - C_EPS || (fpEqual(a.y, b.y) && a.x < b.x);
}
bool eq(const point_t& a, const point_t& b) { return fpEqual(a.y, b.y) && fpEqual(a.x, b.x); }

// The upper neighbours of t and tn, the two halves of a trapezoid split by a
// segment, the same in every branch of add_segment.
void fixUpperNeighbours(int t, int tn, const segment_t& s) {
  if (tr[t].u0 > 0 && tr[t].u1 > 0) {
    // Continuation of a chain from above.
    if (tr[t].usave > 0) {
      // Three upper neighbours: the segment enters between two of them.
      if (tr[t].uside == S_LEFT) {
        // From left to right the upper neighbours are u0, u1 and usave. With 5, 8 and 6, t keeps 5
        // and tn takes 8 and 6.
        tr[tn].u0 = tr[t].u1;
        tr[t].u1 = -1;
        tr[tn].u1 = tr[t].usave;
        tr[tr[t].u0].d0 = t;
        tr[tr[tn].u0].d0 = tn;
        tr[tr[tn].u1].d0 = tn;
      } else {
        // Here the saved neighbour is the leftmost. With u0 5, u1 8 and usave 6, t ends with 6 and
        // 5 and tn with 8; the order of the moves keeps a value from being overwritten before it
        // is copied.
        tr[tn].u1 = -1;
        tr[tn].u0 = tr[t].u1;
        tr[t].u1 = tr[t].u0;
        tr[t].u0 = tr[t].usave;
        tr[tr[t].u0].d0 = t;
        tr[tr[t].u1].d0 = t;
        tr[tr[tn].u0].d0 = tn;
      }
      // tn was copied from t, so both carry the mark; left set, it would be read as a third upper
      // neighbour later.
      tr[t].usave = tr[tn].usave = 0;
    } else {
      tr[tn].u0 = tr[t].u1;
      tr[t].u1 = tr[tn].u1 = -1;
      tr[tr[tn].u0].d0 = tn;
    }
  } else {
    // A fresh segment, or an upward cusp at its upper end.
    const int tmp_u = tr[t].u0;
    const int td0 = tmp_u > 0 ? tr[tmp_u].d0 : 0;
    const int td1 = tmp_u > 0 ? tr[tmp_u].d1 : 0;
    // Two trapezoids already below the upper one mean that an older segment hangs from the same
    // point.
    if (td0 > 0 && td1 > 0) {
      point_t lower = s.v1;
      // The new segment runs to the right of the older one, so t is the wedge between them and
      // touches nothing above; tn stays under the upper trapezoid as its right lower neighbour.
      // The other branch is the mirror image.
      if (tr[td0].rseg > 0 && !is_left_of(tr[td0].rseg, &lower)) {
        tr[t].u0 = tr[t].u1 = tr[tn].u1 = -1;
        tr[tr[tn].u0].d1 = tn;
      } else {
        tr[tn].u0 = tr[tn].u1 = tr[t].u1 = -1;
        tr[tr[t].u0].d0 = t;
      }
    } else if (tmp_u > 0) {
      tr[tmp_u].d0 = t;
      tr[tmp_u].d1 = tn;
    }
  }
}

// When the lower neighbour below t already has two upper neighbours, remember
// the one the segment does not pass through.
void passInto(int below, int t, int tn) {
  if (tr[below].u0 > 0 && tr[below].u1 > 0) {
    if (tr[below].u0 == t) {
      tr[below].usave = tr[below].u1;
      tr[below].uside = S_LEFT;
    } else {
      tr[below].usave = tr[below].u0;
      tr[below].uside = S_RIGHT;
    }
  }
  // Both halves are entered for now. If the segment goes on into below, fixUpperNeighbours shares
  // them out on the next pass of the loop in add_segment.
  tr[below].u0 = t;
  tr[below].u1 = tn;
}

// Splits trapezoid tu at point v into tu (above) and a new one below; the
// sink of tu becomes a point node. Returns the new lower trapezoid.
int splitAtPoint(int tu, const point_t& v, int segnum) {
  const int tl = newtrap();
  // The full copy gives tl the side segments and lower neighbours of tu; the lines after it change
  // what differs.
  tr[tl] = tr[tu];
  tr[tu].lo = tr[tl].hi = v;
  tr[tu].d0 = tl;
  tr[tu].d1 = 0;
  tr[tl].u0 = tu;
  tr[tl].u1 = 0;
  // Reads the links from tl, since those of tu have just been replaced. The neighbours underneath
  // must now name tl as their upper one.
  for (int d : {tr[tl].d0, tr[tl].d1}) {
    if (d > 0 && tr[d].u0 == tu) tr[d].u0 = tl;
    if (d > 0 && tr[d].u1 == tu) tr[d].u1 = tl;
  }
  const int i1 = newnode();
  const int i2 = newnode();
  const int sk = tr[tu].sink;
  // The sink is converted in place, so links and stored roots that lead to this node stay valid.
  qs[sk].nodetype = T_Y;
  qs[sk].yval = v;
  qs[sk].segnum = segnum;
  qs[sk].left = i2;
  qs[sk].right = i1;
  qs[i1].nodetype = T_SINK;
  qs[i1].trnum = tu;
  qs[i1].parent = sk;
  qs[i2].nodetype = T_SINK;
  qs[i2].trnum = tl;
  qs[i2].parent = sk;
  tr[tu].sink = i1;
  tr[tl].sink = i2;
  return tl;
}

}  // namespace

int _greater_than(point_t* v0, point_t* v1) { return gt(*v0, *v1); }
int _greater_than_equal_to(point_t* v0, point_t* v1) { return ge(*v0, *v1); }
int _less_than(point_t* v0, point_t* v1) { return lt(*v0, *v1); }
int _equal_to(point_t* v0, point_t* v1) { return eq(*v0, *v1); }

int _max(point_t* yval, point_t* v0, point_t* v1) {
  *yval = maxOf(*v0, *v1);
  return 0;
}

int _min(point_t* yval, point_t* v0, point_t* v1) {
  *yval = minOf(*v0, *v1);
  return 0;
}

int newnode() {
  if (q_idx >= QEL_TRI_QSIZE) qelThrow("newnode: Query-table overflow", kUnit, 31);
  return q_idx++;
}

// Fields not set here keep the zeros from init_query_structure, which read as no neighbour.
int newtrap() {
  if (tr_idx >= QEL_TRI_TRSIZE) qelThrow("newtrap: Trapezoid-table overflow", kUnit, 52);
  tr[tr_idx].lseg = -1;
  tr[tr_idx].rseg = -1;
  tr[tr_idx].state = ST_VALID;
  return tr_idx++;
}

// Starts the structure with one segment: seven nodes and four trapezoids, namely the areas above,
// below, left and right of it. Returns the root node.
int init_query_structure(int segnum) {
  q_idx = tr_idx = 1;
  std::memset(static_cast<void*>(tr), 0, sizeof tr);
  std::memset(static_cast<void*>(qs), 0, sizeof qs);
  segment_t* s = &seg[segnum];

  const int i1 = newnode();
  qs[i1].nodetype = T_Y;
  qs[i1].yval = maxOf(s->v0, s->v1);
  const int root = i1;

  const int i2 = newnode();
  // In a T_Y node right leads to what is above the point and left to what is below; in a T_X node
  // they are the sides of the segment.
  qs[i1].right = i2;
  qs[i2].nodetype = T_SINK;
  qs[i2].parent = i1;

  const int i3 = newnode();
  qs[i1].left = i3;
  qs[i3].nodetype = T_Y;
  qs[i3].yval = minOf(s->v0, s->v1);
  qs[i3].parent = i1;

  const int i4 = newnode();
  qs[i3].left = i4;
  qs[i4].nodetype = T_SINK;
  qs[i4].parent = i3;

  const int i5 = newnode();
  qs[i3].right = i5;
  qs[i5].nodetype = T_X;
  qs[i5].segnum = segnum;
  qs[i5].parent = i3;

  const int i6 = newnode();
  qs[i5].left = i6;
  qs[i6].nodetype = T_SINK;
  qs[i6].parent = i5;

  const int i7 = newnode();
  qs[i5].right = i7;
  qs[i7].nodetype = T_SINK;
  qs[i7].parent = i5;

  const int t1 = newtrap();  // left of the segment
  const int t2 = newtrap();  // right of it
  const int t3 = newtrap();  // below everything
  const int t4 = newtrap();  // above everything
  const double inf = std::numeric_limits<double>::infinity();
  tr[t1].hi = tr[t2].hi = tr[t4].lo = qs[i1].yval;
  tr[t1].lo = tr[t2].lo = tr[t3].hi = qs[i3].yval;
  // Infinite corners put any finite point between the bottom and the top trapezoid.
  tr[t4].hi = point_t{inf, inf};
  tr[t3].lo = point_t{-inf, -inf};
  tr[t1].rseg = tr[t2].lseg = segnum;
  tr[t1].u0 = tr[t2].u0 = t4;
  tr[t1].d0 = tr[t2].d0 = t3;
  // Index 0 is the left neighbour and 1 the right one, an order the later splits rely on.
  tr[t4].d0 = tr[t3].u0 = t1;
  tr[t4].d1 = tr[t3].u1 = t2;
  tr[t1].sink = i6;
  tr[t2].sink = i7;
  tr[t3].sink = i4;
  tr[t4].sink = i2;
  qs[i2].trnum = t4;
  qs[i4].trnum = t3;
  qs[i6].trnum = t1;
  qs[i7].trnum = t2;
  s->is_inserted = 1;
  return root;
}

int is_left_of(int segnum, point_t* v) {
  const segment_t& s = seg[segnum];
  double area;
  // The cross product runs from the lower to the upper end, so the answer does not depend on how
  // the segment is stored. For (0,0)-(2,4) and the point (0,2) it is 4, so the point is left.
  if (gt(s.v1, s.v0)) {
    // At the height of an end x alone decides, and a point equal to that end counts as not left.
    if (fpEqual(s.v1.y, v->y))
      area = v->x < s.v1.x ? 1.0 : -1.0;
    else if (fpEqual(s.v0.y, v->y))
      area = v->x < s.v0.x ? 1.0 : -1.0;
    else
      area = crossOf(s.v0, s.v1, *v);
  } else {
    if (fpEqual(s.v1.y, v->y))
      area = v->x < s.v1.x ? 1.0 : -1.0;
    else if (fpEqual(s.v0.y, v->y))
      area = v->x < s.v0.x ? 1.0 : -1.0;
    else
      area = crossOf(s.v1, s.v0, *v);
  }
  return area > 0.0;
}

// An end point is shared with the adjoining segment, prev at the first end and next at the last,
// so that segment's flag tells whether the point is already in the structure.
int inserted(int segnum, int whichpt) {
  if (whichpt == FIRSTPT) return seg[seg[segnum].prev].is_inserted;
  return seg[seg[segnum].next].is_inserted;
}

// Walks from node r down to the trapezoid holding v. vo is the other end of the same segment and
// breaks the tie when v coincides with a stored point, so the result lies on the side the segment
// runs to.
int locate_endpoint(point_t* v, point_t* vo, int r) {
  // Depth is bounded by the table: a longer walk is a broken structure.
  for (int steps = 0; steps < QEL_TRI_QSIZE; ++steps) {
    if (r <= 0 || r >= QEL_TRI_QSIZE) break;
    const node_t& n = qs[r];
    switch (n.nodetype) {
      case T_SINK:
        return n.trnum;
      case T_Y:
        if (gt(*v, n.yval))
          r = n.right;
        else if (eq(*v, n.yval))
          r = gt(*vo, n.yval) ? n.right : n.left;
        else
          r = n.left;
        break;
      case T_X: {
        const segment_t& s = seg[n.segnum];
        // v is an end of this segment, so its own side is undefined; the direction towards vo
        // decides, by x if the two are level.
        if (eq(*v, s.v0) || eq(*v, s.v1)) {
          if (fpEqual(v->y, vo->y))
            r = vo->x < v->x ? n.left : n.right;
          else
            r = is_left_of(n.segnum, vo) ? n.left : n.right;
        } else {
          r = is_left_of(n.segnum, v) ? n.left : n.right;
        }
        break;
      }
      default:
        qelThrow("locate_endpoint: Internal error", kUnit, 378);
    }
  }
  qelThrow("locate_endpoint: Internal error", kUnit, 378);
}

// Joins vertically adjacent trapezoids along one side of a new segment when they have the same
// left and right segments. S_LEFT follows those with segnum as rseg, S_RIGHT those with it as
// lseg.
int merge_trapezoids(int segnum, int tfirst, int tlast, int side) {
  int t = tfirst;
  while (t > 0 && ge(tr[t].lo, tr[tlast].lo)) {
    int tnext;
    bool cond;
    if (side == S_LEFT)
      cond = ((tnext = tr[t].d0) > 0 && tr[tnext].rseg == segnum) ||
             ((tnext = tr[t].d1) > 0 && tr[tnext].rseg == segnum);
    else
      cond = ((tnext = tr[t].d0) > 0 && tr[tnext].lseg == segnum) ||
             ((tnext = tr[t].d1) > 0 && tr[tnext].lseg == segnum);
    // The assignments in cond leave tnext at d0 if that one borders the segment, and at d1
    // otherwise.
    if (cond && tr[t].lseg == tr[tnext].lseg && tr[t].rseg == tr[tnext].rseg) {
      // Join tnext into t: its sink's parent now points at t's sink.
      const int ptnext = qs[tr[tnext].sink].parent;
      // After this t's sink can be reached from more than one node, while its parent field still
      // names just one.
      if (qs[ptnext].left == tr[tnext].sink)
        qs[ptnext].left = tr[t].sink;
      else
        qs[ptnext].right = tr[t].sink;
      if ((tr[t].d0 = tr[tnext].d0) > 0) {
        if (tr[tr[t].d0].u0 == tnext)
          tr[tr[t].d0].u0 = t;
        else if (tr[tr[t].d0].u1 == tnext)
          tr[tr[t].d0].u1 = t;
      }
      if ((tr[t].d1 = tr[tnext].d1) > 0) {
        if (tr[tr[t].d1].u0 == tnext)
          tr[tr[t].d1].u0 = t;
        else if (tr[tr[t].d1].u1 == tnext)
          tr[tr[t].d1].u1 = t;
      }
      tr[t].lo = tr[tnext].lo;
      // t is not advanced after a join, so the next one down is tested against the enlarged
      // trapezoid.
      tr[tnext].state = ST_INVALID;
    } else {
      t = tnext;
    }
  }
  return 0;
}

int add_segment(int segnum) {
  // A copy, so exchanging the ends below leaves the stored segment as it was.
  segment_t s = seg[segnum];
  bool is_swapped = false;
  // Work with v0 as the upper end.
  if (gt(s.v1, s.v0)) {
    std::swap(s.v0, s.v1);
    // The roots go with their ends, because each is the starting node for locating that end.
    std::swap(s.root0, s.root1);
    is_swapped = true;
  }

  int tfirst, tlast;
  bool tribot = false;
  // After a swap the upper end is the stored v1, shared with next, so the question is about
  // LASTPT.
  if (is_swapped ? !inserted(segnum, LASTPT) : !inserted(segnum, FIRSTPT)) {
    const int tu = locate_endpoint(&s.v0, &s.v1, s.root0);
    tfirst = splitAtPoint(tu, s.v0, segnum);
  } else {
    tfirst = locate_endpoint(&s.v0, &s.v1, s.root0);
  }
  if (is_swapped ? !inserted(segnum, FIRSTPT) : !inserted(segnum, LASTPT)) {
    const int tu = locate_endpoint(&s.v1, &s.v0, s.root1);
    splitAtPoint(tu, s.v1, segnum);
    // The segment ends at this point, so the last trapezoid it crosses is the upper part of the
    // split, which keeps index tu.
    tlast = tu;
  } else {
    tlast = locate_endpoint(&s.v1, &s.v0, s.root1);
    tribot = true;
  }

  // Thread the segment down from tfirst to tlast, splitting each trapezoid
  // into t (left) and tn (right).
  int t = tfirst;
  // First and last right halves, needed to merge the right side once the loop is done.
  int tfirstr = 0, tlastr = 0;
  while (t > 0 && ge(tr[t].lo, tr[tlast].lo)) {
    const int sk = tr[t].sink;
    const int i1 = newnode();
    const int i2 = newnode();
    const int tn = newtrap();
    qs[sk].nodetype = T_X;
    qs[sk].segnum = segnum;
    qs[sk].left = i1;
    qs[sk].right = i2;
    qs[i1].nodetype = T_SINK;
    qs[i1].trnum = t;
    qs[i1].parent = sk;
    qs[i2].nodetype = T_SINK;
    qs[i2].trnum = tn;
    qs[i2].parent = sk;
    tr[tn] = tr[t];
    tr[tn].state = ST_VALID;
    tr[t].sink = i1;
    tr[tn].sink = i2;
    // Every branch below moves t on, but the side segments of this pair are set after that.
    const int t_sav = t, tn_sav = tn;
    if (t == tfirst) tfirstr = tn;
    if (eq(tr[t].lo, tr[tlast].lo)) tlastr = tn;

    const bool atBottom = eq(tr[t].lo, tr[tlast].lo) && tribot;
    if (tr[t].d0 <= 0 && tr[t].d1 <= 0) {
      qelThrow("add_segment: internal error", kUnit, 652);
    } else if (tr[t].d0 > 0 && tr[t].d1 <= 0) {
      fixUpperNeighbours(t, tn, s);
      if (atBottom) {
        // The lower end is a vertex already in place: a downward cusp.
        const int tmptriseg = is_swapped ? seg[segnum].prev : seg[segnum].next;
        point_t upper = s.v0;
        // The two segments meet at the lower end. If the new one is on the left, tn is the wedge
        // between them and has nothing below; otherwise t is that wedge.
        if (tmptriseg > 0 && is_left_of(tmptriseg, &upper)) {
          tr[tr[t].d0].u0 = t;
          tr[tn].d0 = tr[tn].d1 = -1;
        } else {
          tr[tr[tn].d0].u1 = tn;
          tr[t].d0 = tr[t].d1 = -1;
        }
      } else {
        passInto(tr[t].d0, t, tn);
      }
      t = tr[t].d0;
    } else if (tr[t].d0 <= 0 && tr[t].d1 > 0) {
      fixUpperNeighbours(t, tn, s);
      if (atBottom) {
        const int tmptriseg = is_swapped ? seg[segnum].prev : seg[segnum].next;
        point_t upper = s.v0;
        if (tmptriseg > 0 && is_left_of(tmptriseg, &upper)) {
          tr[tr[t].d1].u0 = t;
          tr[tn].d0 = tr[tn].d1 = -1;
        } else {
          tr[tr[tn].d1].u1 = tn;
          tr[t].d0 = tr[t].d1 = -1;
        }
      } else {
        passInto(tr[t].d1, t, tn);
      }
      t = tr[t].d1;
    } else {
      // Two trapezoids below: which one does the segment enter?
      bool i_d0;
      // Also keeps a horizontal segment away from the division below, where its height difference
      // would be zero.
      if (fpEqual(tr[t].lo.y, s.v0.y)) {
        i_d0 = tr[t].lo.x > s.v0.x;
      } else {
        point_t at;
        at.y = tr[t].lo.y;
        // Finds the segment's x at the height of the dividing point. From (0,4) to (4,0) with lo
        // at (3,2), yt is 0.5 and at is (2,2), left of lo, so the segment enters d0.
        const double yt = (at.y - s.v0.y) / (s.v1.y - s.v0.y);
        at.x = s.v0.x + yt * (s.v1.x - s.v0.x);
        i_d0 = lt(at, tr[t].lo);
      }
      fixUpperNeighbours(t, tn, s);
      int tnext;
      if (atBottom) {
        // The segment ends at the point dividing the two lower trapezoids, so each half gets one.
        // tnext becomes -1 and the loop stops.
        tr[tr[t].d0].u0 = t;
        tr[tr[t].d0].u1 = -1;
        tr[tr[t].d1].u0 = tn;
        tr[tr[t].d1].u1 = -1;
        tr[tn].d0 = tr[t].d1;
        tr[t].d1 = tr[tn].d1 = -1;
        tnext = tr[t].d1;
      } else if (i_d0) {
        // The segment passes through d0, which therefore borders both halves, while d1 borders
        // just tn.
        tr[tr[t].d0].u0 = t;
        tr[tr[t].d0].u1 = tn;
        tr[tr[t].d1].u0 = tn;
        tr[tr[t].d1].u1 = -1;
        tr[t].d1 = -1;
        tnext = tr[t].d0;
      } else {
        tr[tr[t].d0].u0 = t;
        tr[tr[t].d0].u1 = -1;
        tr[tr[t].d1].u0 = t;
        tr[tr[t].d1].u1 = tn;
        // Mirror case: t keeps both lower neighbours and tn touches just the right one.
        tr[tn].d0 = tr[t].d1;
        tr[tn].d1 = -1;
        tnext = tr[t].d1;
      }
      t = tnext;
    }
    // Set late because fixUpperNeighbours reads the rseg of the left trapezoid under a cusp; that
    // can be t itself and must still name the older segment.
    tr[t_sav].rseg = tr[tn_sav].lseg = segnum;
  }

  merge_trapezoids(segnum, tfirst, tlast, S_LEFT);
  merge_trapezoids(segnum, tfirstr, tlastr, S_RIGHT);
  seg[segnum].is_inserted = 1;
  return 0;
}

// Moves the starting nodes of a waiting segment down to the sinks that now hold its ends, which
// shortens later searches.
int find_new_roots(int segnum) {
  segment_t* s = &seg[segnum];
  if (s->is_inserted) return 0;
  s->root0 = tr[locate_endpoint(&s->v0, &s->v1, s->root0)].sink;
  s->root1 = tr[locate_endpoint(&s->v1, &s->v0, s->root1)].sink;
  return 0;
}

// Counts how often log2 applies before the value falls below 1, less one: 16, 4, 2, 1, 0 gives 3.
int math_logstar_n(int n) {
  int i = 0;
  for (double v = n; v >= 1; ++i) v = std::log2(v);
  return i - 1;
}

// n divided by log2 applied h times to n, rounded up. For 16 and h from 0 to 3 this gives 1, 4, 8
// and 16.
int math_N(int n, int h) {
  double v = n;
  for (int i = 0; i < h; ++i) v = std::log2(v);
  return static_cast<int>(std::ceil(static_cast<double>(n) / v));
}

// Needs initialise first, for the order and the cleared flags. With 10 segments the first comes
// from init_query_structure, the two phases add numbers 2 to 4 and 5 to 6, and the last loop adds
// 7 to 10.
int construct_trapezoids(int nseg) {
  const int root = init_query_structure(choose_segment());
  for (int i = 1; i <= nseg; ++i) seg[i].root0 = seg[i].root1 = root;
  const int phases = math_logstar_n(nseg);
  for (int h = 1; h <= phases; ++h) {
    for (int i = math_N(nseg, h - 1) + 1; i <= math_N(nseg, h); ++i) add_segment(choose_segment());
    for (int i = 1; i <= nseg; ++i) find_new_roots(i);
  }
  for (int i = math_N(nseg, phases) + 1; i <= nseg; ++i) add_segment(choose_segment());
  return 0;
}

void triangulate_set_seed(long seed) { orderSeed = seed; }

void triangulate_seed_from_clock() {
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  // Whole seconds, so runs within the same second get the same order.
  orderSeed = tv.tv_sec;
}

int generate_random_ordering(int n) {
  // The drand48 generator with a state of its own, seeded like srand48.
  unsigned short state[3] = {0x330E, static_cast<unsigned short>(orderSeed & 0xffff),
                             static_cast<unsigned short>((orderSeed >> 16) & 0xffff)};
  // Holds indices 0 to n, so n must be below QEL_TRI_SEGSIZE.
  int st[QEL_TRI_SEGSIZE];
  choose_idx = 1;
  for (int i = 0; i <= n; ++i) st[i] = i;
  for (int i = 1; i <= n; ++i) {
    // Picks one of the entries i to n still left and moves st[i] into its place. With n 3 and m 2
    // at first, segment 2 is taken and 1 and 3 remain.
    const int m = static_cast<int>(nrand48(state) % (n + 1 - i)) + 1;
    permute[i] = st[i - 1 + m];
    if (m != 1) st[i - 1 + m] = st[i];
  }
  return 0;
}

int choose_segment() {
  if (choose_idx >= QEL_TRI_SEGSIZE) qelThrow("choose_segment: order exhausted", kUnit, 95);
  return permute[choose_idx++];
}

// add_segment reads these flags to see which end points are in place, so marks from an earlier run
// must go.
int initialise(int n) {
  for (int i = 1; i <= n; ++i) seg[i].is_inserted = 0;
  generate_random_ordering(n);
  return 0;
}
