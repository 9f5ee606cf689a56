// Monotone polygons from the trapezoids, and their triangulation.
#include "libqel/qel_triangulate.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "libqel/qel_exception.h"
#include "libqel/qel_triInternal.h"

using namespace qeltri;

namespace {

const char* kUnit = "qel_triangulate";

constexpr int TR_FROM_UP = 1, TR_FROM_DN = 2;
constexpr int TRI_LHS = 1, TRI_RHS = 2;
constexpr int kMaxVertexEntries = 4;

// One position in a circular, doubly linked list that walks a polygon's boundary. A vertex on a
// diagonal has several positions, one per polygon it belongs to, so the links hold positions and
// vnum gives the vertex. Position 0 is unused.
struct monchain_t {
  int vnum;
  int next;
  int prev;
  int marked;
};

// The places where one vertex occurs. For entry k, vpos[k] is its position in mchain and vnext[k]
// the vertex that follows it in that polygon; nextfree counts the entries in use. Vertex numbers
// start at 1, so a vnext of 0 means an empty entry.
struct vertexchain_t {
  point_t pt;
  int vnext[kMaxVertexEntries];
  int vpos[kMaxVertexEntries];
  int nextfree;
};

monchain_t mchain[QEL_TRI_TRSIZE];
vertexchain_t vert[QEL_TRI_SEGSIZE];
// For each monotone polygon, one position in mchain from which its whole boundary can be walked.
int mon[QEL_TRI_SEGSIZE];
int visited[QEL_TRI_TRSIZE];
int chain_idx = 0, op_idx = 0, mon_idx = 0;
int lastTriangles = 0;
// Triangles the caller has room for: a triangulation of the region has
// exactly n - 2 + 2 (contours - 1); nothing is written beyond.
int opCapacity = 0;

void addTriangle(int (*op)[3], int a, int b, int c);

// Orders points by y and, where the y values agree within C_EPS, by x. The ends of a horizontal
// edge therefore still have a higher and a lower one: (1, 0) is above (0, 0).
bool gt(const point_t& a, const point_t& b) {
  return a.y > b.y + C_EPS || (fpEqual(a.y, b.y) && a.x > b.x);
}
bool lt(const point_t& a, const point_t& b) {
  return a.y < b.y - C_EPS || (fpEqual(a.y, b.y) && a.x < b.x);
}
bool eq(const point_t& a, const point_t& b) { return fpEqual(a.y, b.y) && fpEqual(a.x, b.x); }

// Twice the signed area of the triangle v0, v1, v2, positive when the turn is anticlockwise:
// (0,0), (1,0), (0,1) gives 1 * 1 - 0 * 0 = 1.
double crossOf(const point_t& v0, const point_t& v1, const point_t& v2) {
  return (v1.x - v0.x) * (v2.y - v0.y) - (v1.y - v0.y) * (v2.x - v0.x);
}

// A pending call of traverseOne: trapezoid trnum is entered from trapezoid from, and its part on
// that side belongs to polygon mcur. TR_FROM_UP means it is entered from above, so a step to d0 or
// d1 carries that value.
struct Visit {
  int mcur, trnum, from, dir;
};

// One step of the traversal: splits where a trapezoid joins two vertices that
// no segment of it joins, and lists the neighbours to visit, in order.
void traverseOne(int mcur, int trnum, int from, int dir, std::vector<Visit>& calls) {
  // A segment number is also the number of the vertex it starts at, and next names the vertex it
  // ends at. With the region on the left of its edges, left sides run down and right sides run up.
  // So lseg names the upper end of a left side, rseg the lower end of a right side, and
  // seg[lseg].next the lower end of a left side.
  const trap_t* t = &tr[trnum];
  auto go = [&](int m, int next, int d) { calls.push_back({m, next, trnum, d}); };
  int mnew, v0, v1;

  if (t->u0 <= 0 && t->u1 <= 0) {
    if (t->d0 > 0 && t->d1 > 0) {  // downward opening triangle
      v0 = tr[t->d1].lseg;
      v1 = t->lseg;
      // Here and below, the order of the two vertices decides which side of the diagonal keeps the
      // number mcur. It has to be the side the traversal came from, because the trapezoids already
      // visited there belong to mcur; the far side goes on as mnew.
      if (from == t->d1) {
        mnew = make_new_monotone_poly(mcur, v1, v0);
        go(mcur, t->d1, TR_FROM_UP);
        go(mnew, t->d0, TR_FROM_UP);
      } else {
        mnew = make_new_monotone_poly(mcur, v0, v1);
        go(mcur, t->d0, TR_FROM_UP);
        go(mnew, t->d1, TR_FROM_UP);
      }
    } else {
      // With a single neighbour there is nothing to split. Neighbours numbered 0 are listed as
      // well, and traverse_polygon drops them.
      go(mcur, t->u0, TR_FROM_DN);
      go(mcur, t->u1, TR_FROM_DN);
      go(mcur, t->d0, TR_FROM_UP);
      go(mcur, t->d1, TR_FROM_UP);
    }
  } else if (t->d0 <= 0 && t->d1 <= 0) {
    if (t->u0 > 0 && t->u1 > 0) {  // upward opening triangle
      v0 = t->rseg;
      v1 = tr[t->u0].rseg;
      if (from == t->u1) {
        mnew = make_new_monotone_poly(mcur, v1, v0);
        go(mcur, t->u1, TR_FROM_DN);
        go(mnew, t->u0, TR_FROM_DN);
      } else {
        mnew = make_new_monotone_poly(mcur, v0, v1);
        go(mcur, t->u0, TR_FROM_DN);
        go(mnew, t->u1, TR_FROM_DN);
      }
    } else {
      go(mcur, t->u0, TR_FROM_DN);
      go(mcur, t->u1, TR_FROM_DN);
      go(mcur, t->d0, TR_FROM_UP);
      go(mcur, t->d1, TR_FROM_UP);
    }
  } else if (t->u0 > 0 && t->u1 > 0) {
    if (t->d0 > 0 && t->d1 > 0) {  // downward and upward cusps
      v0 = tr[t->d1].lseg;
      v1 = tr[t->u0].rseg;
      // The diagonal joins the cusp below to the cusp above, so u0 and d0 lie to its left and u1
      // and d1 to its right. Both from and dir are compared to tell which half was entered.
      if ((dir == TR_FROM_DN && t->d1 == from) || (dir == TR_FROM_UP && t->u1 == from)) {
        mnew = make_new_monotone_poly(mcur, v1, v0);
        go(mcur, t->u1, TR_FROM_DN);
        go(mcur, t->d1, TR_FROM_UP);
        go(mnew, t->u0, TR_FROM_DN);
        go(mnew, t->d0, TR_FROM_UP);
      } else {
        mnew = make_new_monotone_poly(mcur, v0, v1);
        go(mcur, t->u0, TR_FROM_DN);
        go(mcur, t->d0, TR_FROM_UP);
        go(mnew, t->u1, TR_FROM_DN);
        go(mnew, t->d1, TR_FROM_UP);
      }
    } else {  // only a downward cusp
      // The lower vertex ends the left side, so the diagonal from the cusp above down to it cuts
      // off only u0; u1 and everything below stay together. In the other branch the lower vertex
      // starts the right side, and u1 is the one cut off.
      if (eq(t->lo, seg[t->lseg].v1)) {
        v0 = tr[t->u0].rseg;
        v1 = seg[t->lseg].next;
        if (dir == TR_FROM_UP && t->u0 == from) {
          mnew = make_new_monotone_poly(mcur, v1, v0);
          go(mcur, t->u0, TR_FROM_DN);
          go(mnew, t->d0, TR_FROM_UP);
          go(mnew, t->u1, TR_FROM_DN);
          go(mnew, t->d1, TR_FROM_UP);
        } else {
          mnew = make_new_monotone_poly(mcur, v0, v1);
          go(mcur, t->u1, TR_FROM_DN);
          go(mcur, t->d0, TR_FROM_UP);
          go(mcur, t->d1, TR_FROM_UP);
          go(mnew, t->u0, TR_FROM_DN);
        }
      } else {
        v0 = t->rseg;
        v1 = tr[t->u0].rseg;
        if (dir == TR_FROM_UP && t->u1 == from) {
          mnew = make_new_monotone_poly(mcur, v1, v0);
          go(mcur, t->u1, TR_FROM_DN);
          go(mnew, t->d1, TR_FROM_UP);
          go(mnew, t->d0, TR_FROM_UP);
          go(mnew, t->u0, TR_FROM_DN);
        } else {
          mnew = make_new_monotone_poly(mcur, v0, v1);
          go(mcur, t->u0, TR_FROM_DN);
          go(mcur, t->d0, TR_FROM_UP);
          go(mcur, t->d1, TR_FROM_UP);
          go(mnew, t->u1, TR_FROM_DN);
        }
      }
    }
  } else {                         // one trapezoid above
    if (t->d0 > 0 && t->d1 > 0) {  // only an upward cusp
      // The mirror of the case above: the top vertex starts the left side, so the diagonal to the
      // cusp below separates d0 from the rest. When the top vertex ends the right side instead, d1
      // is separated.
      if (eq(t->hi, seg[t->lseg].v0)) {
        v0 = tr[t->d1].lseg;
        v1 = t->lseg;
        if (!(dir == TR_FROM_DN && t->d0 == from)) {
          mnew = make_new_monotone_poly(mcur, v1, v0);
          go(mcur, t->u1, TR_FROM_DN);
          go(mcur, t->d1, TR_FROM_UP);
          go(mcur, t->u0, TR_FROM_DN);
          go(mnew, t->d0, TR_FROM_UP);
        } else {
          mnew = make_new_monotone_poly(mcur, v0, v1);
          go(mcur, t->d0, TR_FROM_UP);
          go(mnew, t->u0, TR_FROM_DN);
          go(mnew, t->u1, TR_FROM_DN);
          go(mnew, t->d1, TR_FROM_UP);
        }
      } else {
        v0 = tr[t->d1].lseg;
        v1 = seg[t->rseg].next;
        if (dir == TR_FROM_DN && t->d1 == from) {
          mnew = make_new_monotone_poly(mcur, v1, v0);
          go(mcur, t->d1, TR_FROM_UP);
          go(mnew, t->u1, TR_FROM_DN);
          go(mnew, t->u0, TR_FROM_DN);
          go(mnew, t->d0, TR_FROM_UP);
        } else {
          mnew = make_new_monotone_poly(mcur, v0, v1);
          go(mcur, t->u0, TR_FROM_DN);
          go(mcur, t->u1, TR_FROM_DN);
          go(mcur, t->d0, TR_FROM_UP);
          go(mnew, t->d1, TR_FROM_UP);
        }
      }
    } else {  // no cusp
      // The top vertex lies on the left side and the bottom one on the right, so the diagonal
      // crosses the trapezoid and parts the neighbours above from those below. The next branch
      // handles the opposite slant in the same way.
      if (eq(t->hi, seg[t->lseg].v0) && eq(t->lo, seg[t->rseg].v0)) {
        v0 = t->rseg;
        v1 = t->lseg;
        if (dir == TR_FROM_UP) {
          mnew = make_new_monotone_poly(mcur, v1, v0);
          go(mcur, t->u0, TR_FROM_DN);
          go(mcur, t->u1, TR_FROM_DN);
          go(mnew, t->d1, TR_FROM_UP);
          go(mnew, t->d0, TR_FROM_UP);
        } else {
          mnew = make_new_monotone_poly(mcur, v0, v1);
          go(mcur, t->d1, TR_FROM_UP);
          go(mcur, t->d0, TR_FROM_UP);
          go(mnew, t->u0, TR_FROM_DN);
          go(mnew, t->u1, TR_FROM_DN);
        }
      } else if (eq(t->hi, seg[t->rseg].v1) && eq(t->lo, seg[t->lseg].v1)) {
        v0 = seg[t->rseg].next;
        v1 = seg[t->lseg].next;
        if (dir == TR_FROM_UP) {
          mnew = make_new_monotone_poly(mcur, v1, v0);
          go(mcur, t->u0, TR_FROM_DN);
          go(mcur, t->u1, TR_FROM_DN);
          go(mnew, t->d1, TR_FROM_UP);
          go(mnew, t->d0, TR_FROM_UP);
        } else {
          mnew = make_new_monotone_poly(mcur, v0, v1);
          go(mcur, t->d1, TR_FROM_UP);
          go(mcur, t->d0, TR_FROM_UP);
          go(mnew, t->u0, TR_FROM_DN);
          go(mnew, t->u1, TR_FROM_DN);
        }
      } else {
        // Neither slant applies, so no diagonal is added and all neighbours continue the same
        // polygon.
        go(mcur, t->u0, TR_FROM_DN);
        go(mcur, t->d0, TR_FROM_UP);
        go(mcur, t->u1, TR_FROM_DN);
        go(mcur, t->d1, TR_FROM_UP);
      }
    }
  }
}

// The number is a fixed label chosen by each caller, not the real source line, so the messages
// stay the same when code moves.
[[noreturn]] void unsupported(const char* what, uint64_t line) { qelThrow(what, kUnit, line); }

void addTriangle(int (*op)[3], int a, int b, int c) {
  // Checked before writing, so the caller's array is never overrun. Triangles stored before the
  // exception remain in it.
  if (op_idx >= opCapacity) unsupported("triangulate: more triangles than the region has", 330);
  op[op_idx][0] = a;
  op[op_idx][1] = b;
  op[op_idx][2] = c;
  ++op_idx;
}

}  // namespace

int newmon() {
  // Polygon 0 exists without a call, so the first number handed out is 1.
  if (mon_idx + 1 >= QEL_TRI_SEGSIZE) unsupported("newmon: too many monotone polygons", 120);
  return ++mon_idx;
}

int new_chain_element() {
  // Positions 1 to n are taken by the vertices themselves, and each diagonal uses two more.
  if (chain_idx + 1 >= QEL_TRI_TRSIZE) unsupported("new_chain_element: chain table overflow", 127);
  return ++chain_idx;
}

// A value that falls steadily as the anticlockwise turn from vpnext to vp1 about vp0 grows from 0
// to 360 degrees, without computing the angle. Turns up to 180 give the cosine, 1 to -1; larger
// ones give -cosine - 2, from -1 towards -3. So 90 degrees gives 0 and 270 gives -2. Both points
// must differ from vp0, or the division is by zero.
double get_angle(point_t* vp0, point_t* vpnext, point_t* vp1) {
  const double ax = vpnext->x - vp0->x, ay = vpnext->y - vp0->y;
  const double bx = vp1->x - vp0->x, by = vp1->y - vp0->y;
  const double c =
      (ax * bx + ay * by) / std::sqrt(ax * ax + ay * ay) / std::sqrt(bx * bx + by * by);
  if (ax * by - bx * ay >= 0) return c;
  return -1.0 * c - 2;
}

// Finds, at each end of the diagonal v0-v1, the entry of the polygon that the diagonal runs
// through. It is the one with the largest get_angle, that is, the smallest turn from its outgoing
// edge to the diagonal. The start value of -4 lies below every result, so the first used entry is
// accepted.
int get_vertex_positions(int v0, int v1, int* ip, int* iq) {
  vertexchain_t* vp0 = &vert[v0];
  vertexchain_t* vp1 = &vert[v1];
  // The chain of interest: the first segment from v0 met when turning from
  // the direction (v0, v1).
  double angle = -4.0;
  int tp = 0, tq = 0;
  for (int i = 0; i < kMaxVertexEntries; ++i) {
    if (vp0->vnext[i] <= 0) continue;
    const double a = get_angle(&vp0->pt, &vert[vp0->vnext[i]].pt, &vp1->pt);
    if (a > angle) {
      angle = a;
      tp = i;
    }
  }
  angle = -4.0;
  for (int i = 0; i < kMaxVertexEntries; ++i) {
    if (vp1->vnext[i] <= 0) continue;
    const double a = get_angle(&vp1->pt, &vert[vp1->vnext[i]].pt, &vp0->pt);
    if (a > angle) {
      angle = a;
      tq = i;
    }
  }
  *ip = tp;
  *iq = tq;
  return 0;
}

// Splits a polygon along the diagonal v0-v1 by relinking its chain. mcur keeps the part in which
// v1 follows v0, and the returned new polygon gets the part in which v0 follows v1.
int make_new_monotone_poly(int mcur, int v0, int v1) {
  if (v0 <= 0 || v1 <= 0 || v0 >= QEL_TRI_SEGSIZE || v1 >= QEL_TRI_SEGSIZE)
    unsupported("make_new_monotone_poly: bad diagonal", 160);
  vertexchain_t* vp0 = &vert[v0];
  vertexchain_t* vp1 = &vert[v1];
  // Each vertex has room for four chain entries.
  if (vp0->nextfree >= kMaxVertexEntries || vp1->nextfree >= kMaxVertexEntries)
    unsupported("make_new_monotone_poly: more than 4 chain entries at a vertex", 165);
  const int mnew = newmon();
  int ip, iq;
  get_vertex_positions(v0, v1, &ip, &iq);
  const int p = vp0->vpos[ip];
  const int q = vp1->vpos[iq];

  const int i = new_chain_element();
  const int j = new_chain_element();
  mchain[i].vnum = v0;
  mchain[j].vnum = v1;
  // The old links of p and q are copied to i and j before being overwritten below. In the square
  // 1-2-3-4 with v0 = 1 and v1 = 3, i = 5 and j = 6: the chain 1, 3, 4 stays, and 5, 2, 6 becomes
  // the triangle 1, 2, 3.
  mchain[i].next = mchain[p].next;
  mchain[mchain[p].next].prev = i;
  mchain[i].prev = j;
  mchain[j].next = i;
  mchain[j].prev = mchain[q].prev;
  mchain[mchain[q].prev].next = j;
  mchain[p].next = q;
  mchain[q].prev = p;

  const int nf0 = vp0->nextfree;
  const int nf1 = vp1->nextfree;
  // Entry ip still stands for position p, which is now followed by v1. Entry iq needs no change,
  // since only the predecessor of q changed. The copies i and j get new entries.
  vp0->vnext[ip] = v1;
  vp0->vpos[nf0] = i;
  vp0->vnext[nf0] = mchain[mchain[i].next].vnum;
  vp1->vpos[nf1] = j;
  vp1->vnext[nf1] = v0;
  vp0->nextfree++;
  vp1->nextfree++;

  // The previous start of mcur may now lie in the other half, so both starts are set to positions
  // known to be on their own side.
  mon[mcur] = p;
  mon[mnew] = i;
  return mnew;
}

int traverse_polygon(int mcur, int trnum, int from, int dir) {
  // Depth first, in the order of the calls of traverseOne, on a stack of our
  // own: the depth can reach the number of trapezoids.
  std::vector<Visit> stack{{mcur, trnum, from, dir}};
  std::vector<Visit> calls;
  while (!stack.empty()) {
    const Visit v = stack.back();
    stack.pop_back();
    // Also drops missing neighbours, numbered 0. Adjacent trapezoids list each other, so without
    // the visited mark the walk would not end.
    if (v.trnum <= 0 || v.trnum >= QEL_TRI_TRSIZE || visited[v.trnum]) continue;
    visited[v.trnum] = 1;
    calls.clear();
    traverseOne(v.mcur, v.trnum, v.from, v.dir, calls);
    // Pushed in reverse so that the first call listed is popped first, and its whole subtree is
    // done before the second, as in a recursion.
    for (auto it = calls.rbegin(); it != calls.rend(); ++it) stack.push_back(*it);
  }
  return 0;
}

// True only for a trapezoid inside the region that has no neighbours above or none below, which
// makes it a fit start for the traversal. Other trapezoids give 0 even when they lie inside;
// is_point_inside_polygon does the general test.
int inside_polygon(trap_t* t) {
  const int rseg = t->rseg;
  if (t->state == ST_INVALID) return 0;
  if (t->lseg <= 0 || t->rseg <= 0) return 0;
  if ((t->u0 <= 0 && t->u1 <= 0) || (t->d0 <= 0 && t->d1 <= 0))
    return gt(seg[rseg].v1, seg[rseg].v0);
  return 0;
}

// Starts from the contours as one chain, adds the diagonals by walking the trapezoids, and returns
// the number of polygons. It needs seg and tr to be filled.
int monotonate_trapezoids(int n) {
  std::memset(static_cast<void*>(vert), 0, sizeof vert);
  std::memset(visited, 0, sizeof visited);
  std::memset(static_cast<void*>(mchain), 0, sizeof mchain);
  std::memset(mon, 0, sizeof mon);
  for (int i = 1; i <= n; ++i) {
    vert[i].pt = seg[i].v0;
    vert[i].vnext[0] = seg[i].next;
    vert[i].vpos[0] = i;
    vert[i].nextfree = 1;
    mchain[i].vnum = i;
    mchain[i].next = seg[i].next;
    mchain[i].prev = seg[i].prev;
  }
  // Positions 1 to n mirror the vertices, so new ones begin at n + 1.
  chain_idx = n;
  mon_idx = 0;
  mon[0] = 1;

  int tr_start = 1;
  while (tr_start < tr_idx && !inside_polygon(&tr[tr_start])) ++tr_start;
  if (tr_start >= tr_idx) unsupported("monotonate_trapezoids: the region has no inside", 270);
  if (tr[tr_start].u0 > 0)
    traverse_polygon(0, tr_start, tr[tr_start].u0, TR_FROM_UP);
  else if (tr[tr_start].d0 > 0)
    traverse_polygon(0, tr_start, tr[tr_start].d0, TR_FROM_DN);
  // Polygons are numbered from 0, so the next number equals their count: with no diagonal mon_idx
  // is 0 and the result is 1.
  return newmon();
}

// Cuts up a monotone polygon in which one side is a single edge from top to bottom. The walk
// follows the other side, keeping in rc the vertices not yet cut off. For top 1, then 2 and 3, and
// bottom 4, with a convex corner at 2, it writes 1, 2, 3 and then 1, 3, 4.
int triangulate_single_polygon(int nvert, int posmax, int side, int (*op)[3]) {
  (void)nvert;
  static int rc[QEL_TRI_SEGSIZE];  // the reflex chain
  int ri, v, vpos, endv;
  // The chain runs anticlockwise, down the left and up the right. For TRI_RHS the walk starts at
  // the top and ends at the bottom; for TRI_LHS the vertex after the top is the bottom, so it
  // starts there and ends at the top.
  if (side == TRI_RHS) {
    rc[0] = mchain[posmax].vnum;
    const int tmp = mchain[posmax].next;
    rc[1] = mchain[tmp].vnum;
    ri = 1;
    vpos = mchain[tmp].next;
    v = mchain[vpos].vnum;
    endv = mchain[mchain[posmax].prev].vnum;
  } else {
    int tmp = mchain[posmax].next;
    rc[0] = mchain[tmp].vnum;
    tmp = mchain[tmp].next;
    rc[1] = mchain[tmp].vnum;
    ri = 1;
    vpos = mchain[tmp].next;
    v = mchain[vpos].vnum;
    endv = mchain[posmax].vnum;
  }
  // A chain walk longer than the table means a broken chain.
  for (int guard = 0; v != endv || ri > 1; ++guard) {
    if (guard > 4 * QEL_TRI_TRSIZE) unsupported("triangulate_single_polygon: broken chain", 300);
    // After a cut v stays, as it may close further corners with the vertices left in rc. With ri
    // at 0 there is no corner to test, and v is pushed.
    if (ri > 0 && crossOf(vert[v].pt, vert[rc[ri - 1]].pt, vert[rc[ri]].pt) > 0) {
      // A convex corner: cut it off.
      addTriangle(op, rc[ri - 1], rc[ri], v);
      --ri;
    } else {
      if (!(ri < QEL_TRI_SEGSIZE - 1)) unsupported("ri < SEGSIZE - 1", 789);
      rc[++ri] = v;
      vpos = mchain[vpos].next;
      v = mchain[vpos].vnum;
    }
  }
  // The loop is left with v at endv as soon as ri is 1, so exactly two vertices remain to join
  // with endv.
  addTriangle(op, rc[ri - 1], rc[ri], v);
  return 0;
}

int triangulate_monotone_polygons(int nvert, int nmonpoly, int (*op)[3]) {
  op_idx = 0;
  for (int i = 0; i < nmonpoly; ++i) {
    int vcount = 1;
    bool processed = false;
    const int vfirst = mchain[mon[i]].vnum;
    point_t ymax = vert[vfirst].pt, ymin = vert[vfirst].pt;
    int posmax = mon[i];
    mchain[mon[i]].marked = 1;
    int p = mchain[mon[i]].next;
    int v;
    while ((v = mchain[p].vnum) != vfirst) {
      // A position already marked belongs to a polygon handled in an earlier round, and
      // triangulating it again would duplicate its triangles.
      if (mchain[p].marked) {
        processed = true;
        break;
      }
      mchain[p].marked = 1;
      if (gt(vert[v].pt, ymax)) {
        ymax = vert[v].pt;
        posmax = p;
      }
      if (lt(vert[v].pt, ymin)) ymin = vert[v].pt;
      p = mchain[p].next;
      ++vcount;
    }
    if (processed) continue;
    if (vcount == 3) {
      // The walk has come back to its first vertex, so p and its two neighbours are the whole
      // polygon.
      addTriangle(op, mchain[p].vnum, mchain[mchain[p].next].vnum, mchain[mchain[p].prev].vnum);
    } else if (vcount > 3) {
      v = mchain[mchain[posmax].next].vnum;
      triangulate_single_polygon(nvert, posmax, eq(vert[v].pt, ymin) ? TRI_LHS : TRI_RHS, op);
    }
  }
  return op_idx;
}

int triangulate(int ncontours, int cntr[], double (*vertices)[2], int (*triangles)[3]) {
  // Cleared before any check, so after a failed call triangulate_num_triangles gives 0.
  lastTriangles = 0;
  if (ncontours < 1 || cntr == nullptr || vertices == nullptr || triangles == nullptr)
    unsupported("triangulate: no contours", 400);
  long total = 0;
  for (int c = 0; c < ncontours; ++c) {
    if (cntr[c] < 3) unsupported("triangulate: a contour has fewer than 3 vertices", 404);
    total += cntr[c];
    if (total > QEL_TRI_MAXVERTICES) {
      const std::string msg =
          "triangulate: more than " + std::to_string(QEL_TRI_MAXVERTICES) + " vertices";
      unsupported(msg.c_str(), 408);
    }
  }
  for (long i = 1; i <= total; ++i)
    if (!std::isfinite(vertices[i][0]) || !std::isfinite(vertices[i][1]))
      unsupported("triangulate: a coordinate is not finite", 412);

  std::memset(static_cast<void*>(seg), 0, sizeof seg);
  int i = 1;
  for (int c = 0; c < ncontours; ++c) {
    const int npoints = cntr[c];
    const int first = i;
    const int last = first + npoints - 1;
    for (int j = 0; j < npoints; ++j, ++i) {
      seg[i].v0.x = vertices[i][0];
      seg[i].v0.y = vertices[i][1];
      // The end point of a segment is filled in when the next vertex is read, and the contour's
      // first vertex completes its last segment. For three points from 1, the prev links are 3, 1,
      // 2 and the next links 2, 3, 1.
      if (i == last) {
        seg[i].next = first;
        seg[i].prev = i - 1;
        seg[i - 1].v1 = seg[i].v0;
      } else if (i == first) {
        seg[i].next = i + 1;
        seg[i].prev = last;
        seg[last].v1 = seg[i].v0;
      } else {
        seg[i].prev = i - 1;
        seg[i].next = i + 1;
        seg[i - 1].v1 = seg[i].v0;
      }
      seg[i].is_inserted = 0;
    }
  }
  const int n = i - 1;
  // Repeated vertices make zero-length segments the method cannot order.
  for (int k = 1; k <= n; ++k)
    if (eq(seg[k].v0, seg[k].v1)) unsupported("triangulate: two successive vertices coincide", 440);

  // A square with one triangular hole has n = 7 and two contours, which gives 7 - 2 + 2 = 7
  // triangles.
  opCapacity = n - 2 + 2 * (ncontours - 1);
  initialise(n);
  construct_trapezoids(n);
  const int nmonpoly = monotonate_trapezoids(n);
  lastTriangles = triangulate_monotone_polygons(n, nmonpoly, triangles);
  return 0;
}

int triangulate_num_triangles() { return lastTriangles; }

// Reads the tables the last triangulate call left behind, so it must not overlap with another
// call. The trapezoid holding the point is inside when it is bounded on both sides and its right
// side runs upward.
int is_point_inside_polygon(double vertex[2]) {
  point_t v{vertex[0], vertex[1]};
  if (q_idx <= 1) return 0;  // nothing triangulated yet
  const int trnum = locate_endpoint(&v, &v, 1);
  const trap_t* t = &tr[trnum];
  if (t->state == ST_INVALID) return 0;
  if (t->lseg <= 0 || t->rseg <= 0) return 0;
  const int rseg = t->rseg;
  return gt(seg[rseg].v1, seg[rseg].v0) || eq(seg[rseg].v1, seg[rseg].v0);
}
