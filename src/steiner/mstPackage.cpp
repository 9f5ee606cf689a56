/*
 * Grows a Manhattan minimum spanning tree with Prim's algorithm, using a binary heap of candidate
 * points and a box index over rotated coordinates to find neighbours. The global pk carries the
 * state between calls, which run in the order mst_package_init, start_net, add_new_point, end_net,
 * optional make_equiv, mst, mst_arc, mst_package_done. mst() first records which points are
 * nearest to which, then repeatedly takes the cheapest point off the heap, logs its arc and
 * relaxes the points found around it. Equivalent points are linked in rings and enter the heap
 * with key -1, ahead of real distances.
 */
#include "steiner/mstPackage.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <numeric>
#include <vector>

#include "ZovCommon/seed.h"
#include "ZovCommon/zovassert.h"
#include "steiner/xytree.h"

int _MST_Nsoln = 0;

namespace {

// Limits for the far corner of a search box. Only one of its coordinates moves away from the
// point, so with point coordinates up to 2^27 the sums and differences in collect() stay below
// 2^31.
constexpr int kCoordLow = -(1 << 30);
constexpr int kCoordHigh = (1 << 30) - 1;
// Stands for a side without points; it exceeds any distance between points within +-2^27 (at most
// 2^29), so it loses the min against D.
constexpr int kNoRadius = (1 << 30) - 1;

struct PointRec {
  int x = 0;
  int y = 0;
  std::intptr_t handle = 0;
  int ring = 0;     // next member of the equivalence ring
  int key = 0;      // heap key (a distance; -1 for an equivalence)
  int parent = -1;  // tree point it connects to
  int heapPos = 0;  // 0 never inserted, > 0 heap position, -1 in the tree
  unsigned nTree = 0;
  unsigned nEquiv = 0;
};

struct Arc {
  int p;
  int parent;
};

struct Package {
  bool initialised = false;
  std::vector<PointRec> pts;
  int NPts = 0;
  std::vector<Arc> arcs;
  std::vector<int> heap;  // 1-based; heap[0] is the sentinel record
  int N = 0;
  std::vector<int> list;
  long long searches = 0;  // box searches of the current mst()
  double total_dist = 0.0;
  int NFound = 0;
  xy_base* index = nullptr;
  // Points that found point i among their nearest: rev[revStart[i] ..
  // revStart[i + 1]).
  std::vector<int> revStart;
  std::vector<int> rev;
  std::vector<int> ufParent;
  std::vector<int> ufSize;
  bool closed = false;  // end_net has run
};

Package pk;

int& keyOf(int i) { return pk.pts[static_cast<std::size_t>(i)].key; }

void heapPlace(int pos, int p) {
  pk.heap[static_cast<std::size_t>(pos)] = p;
  pk.pts[static_cast<std::size_t>(p)].heapPos = pos;
}

// Shifts parents down into the gap and writes p once at the end. The comparison lets p pass
// parents of equal key, so a new point that ties with the current minimum goes to the top; this
// decides the arc order among ties.
void siftUp(int pos) {
  const int p = pk.heap[static_cast<std::size_t>(pos)];
  const int k = keyOf(p);
  // The sentinel at position 0 has the smallest key and stops the walk.
  while (pos > 1 && keyOf(pk.heap[static_cast<std::size_t>(pos / 2)]) >= k) {
    heapPlace(pos, pk.heap[static_cast<std::size_t>(pos / 2)]);
    pos /= 2;
  }
  heapPlace(pos, p);
}

void siftDown(int pos) {
  const int p = pk.heap[static_cast<std::size_t>(pos)];
  const int k = keyOf(p);
  while (2 * pos <= pk.N) {
    int c = 2 * pos;
    if (c + 1 <= pk.N && keyOf(pk.heap[static_cast<std::size_t>(c + 1)]) <
                             keyOf(pk.heap[static_cast<std::size_t>(c)]))
      ++c;
    if (!(keyOf(pk.heap[static_cast<std::size_t>(c)]) < k)) break;
    heapPlace(pos, pk.heap[static_cast<std::size_t>(c)]);
    pos = c;
  }
  heapPlace(pos, p);
}

void heapInsert(int p) {
  ++pk.N;
  if (static_cast<int>(pk.heap.size()) <= pk.N) pk.heap.resize(pk.heap.size() * 2 + 2);
  heapPlace(pk.N, p);
  siftUp(pk.N);
}

// Needs a non-empty heap. The removed point keeps its old heapPos, and mst() has to overwrite it
// with -1 before anything is relaxed.
int heapRemoveMin() {
  const int p = pk.heap[1];
  const int last = pk.heap[static_cast<std::size_t>(pk.N)];
  --pk.N;
  if (pk.N > 0) {
    heapPlace(1, last);
    siftDown(1);
  }
  return p;
}

void heapChangeKey(int p, int newKey) {
  const int old = keyOf(p);
  keyOf(p) = newKey;
  const int pos = pk.pts[static_cast<std::size_t>(p)].heapPos;
  if (newKey < old)
    siftUp(pos);
  else
    siftDown(pos);
}

// Offers q the connection to tree point from at distance d. Points already in the tree are left
// alone, an equal distance keeps the earlier parent, and a key of -1 survives because no distance
// is below it.
void relax(int from, int q, int d) {
  PointRec& r = pk.pts[static_cast<std::size_t>(q)];
  if (r.heapPos == -1) return;
  if (r.heapPos == 0) {
    r.key = d;
    r.parent = from;
    heapInsert(q);
  } else if (r.key > d) {
    r.parent = from;
    heapChangeKey(q, d);
  }
}

int clampCoord(long long v) {
  return static_cast<int>(std::clamp<long long>(v, kCoordLow, kCoordHigh));
}

// All points in the quadrant box from p to the far corner, into pk.list.
void collect(int x, int y, int fx, int fy) {
  ++pk.searches;
  pk.list.clear();
  // In rotated coordinates the quadrant up to Manhattan distance s becomes an upright box with p
  // at one corner. For p = (0, 0) and far corner (0, 4) it spans u 0..4 and v -4..0; the point (1,
  // 2) has u = 3, v = -1 and lies inside at distance 3.
  DB_set_xytree_search_box_32(pk.index, x + y, x - y, fx + fy, fx - fy);
  area_list_item* it;
  while (DB_get_next_xyitem_32(&it)) pk.list.push_back(static_cast<int>(it->data));
}

int distTo(int x, int y, int q) {
  const PointRec& r = pk.pts[static_cast<std::size_t>(q)];
  return std::abs(r.x - x) + std::abs(r.y - y);
}

// Whether the quadrant box of direction (a, b) with far corner (fx, fy)
// reaches past every indexed point on both of its growing sides (in the
// index's rotated coordinates u = x + y, v = x - y).
bool boxCoversIndex(int a, int b, int fx, int fy) {
  const xytree* root = pk.index->root;
  const long long fu = static_cast<long long>(fx) + fy;
  const long long fv = static_cast<long long>(fx) - fy;
  // The signs tell which way each side moves as the box grows. Direction (0, 1) raises u and
  // lowers v, so fu is held against the largest u in the index and fv against the smallest v.
  const bool uDone = (a + b > 0) ? fu >= root->bx2 : fu <= root->bx1;
  const bool vDone = (a - b > 0) ? fv >= root->by2 : fv <= root->by1;
  return uDone && vDone;
}

// Grows the quadrant box of p in direction (a, b), starting from extent s,
// until it holds a point at another location; the points in the box are left
// in pk.list and the extents in ex, ey. False when the quadrant is empty.
bool growSearch(int p, int a, int b, double s, double& ex, double& ey) {
  const int x = pk.pts[static_cast<std::size_t>(p)].x;
  const int y = pk.pts[static_cast<std::size_t>(p)].y;
  ex = a * s;
  ey = b * s;
  // The starting extent must be positive, as doubling zero would never grow the box. From (0, 0)
  // in direction (0, 1) with s = 1, the point (1, 5) at distance 6 is missed at extents 1, 2 and 4
  // and found at 8.
  while (true) {
    const int fx = clampCoord(x + static_cast<long long>(std::trunc(ex)));
    const int fy = clampCoord(y + static_cast<long long>(std::trunc(ey)));
    collect(x, y, fx, fy);
    for (int q : pk.list)
      if (distTo(x, y, q) != 0) return true;
    if (fx == kCoordLow || fx == kCoordHigh || fy == kCoordLow || fy == kCoordHigh) return false;
    // A larger box would hold no other point.
    if (boxCoversIndex(a, b, fx, fy)) return false;
    ex *= 2;
    ey *= 2;
  }
}

// Nearest-neighbour search of p in direction (a, b), relaxing the points
// that may join p in the tree.
void searchQuadrant(int p, int a, int b) {
  const int x = pk.pts[static_cast<std::size_t>(p)].x;
  const int y = pk.pts[static_cast<std::size_t>(p)].y;
  double s = 1.0;
  // Starts from twice the mean radius of the earlier searches, close to the 2 * v needed below,
  // which saves doubling rounds.
  if (pk.total_dist > 0 && pk.NFound > 0) s = 2.0 * pk.total_dist / pk.NFound;
  double ex, ey;
  if (!growSearch(p, a, b, s, ex, ey)) return;

  int D = INT_MAX;
  int E = kNoRadius;
  int F = kNoRadius;
  for (int q : pk.list) {
    const int J = distTo(x, y, q);
    if (J == 0) continue;
    D = std::min(D, J);
    const PointRec& r = pk.pts[static_cast<std::size_t>(q)];
    const int L = (a == 0) ? r.x - x : r.y - y;
    const int A = (a == 0) ? r.y - y : r.x - x;
    if (L == 0) continue;
    // L is the offset across the search direction and A the offset along it; each side of the axis
    // keeps its smallest K. For p = (0, 0), direction (0, 1) and points (2, 4) and (-1, 5), the
    // first gives E = (6 + 1) / 2 = 3, the second F = 6 - 2 = 4. With D = 6, v becomes min(6, 4) =
    // 4 and R = 8. A side without points leaves v at D.
    const int K = (std::abs(A) < 3 * std::abs(L)) ? (J + 1) / 2 : J - 2 * std::abs(L);
    if (L > 0)
      E = std::min(E, K);
    else
      F = std::min(F, K);
  }
  const int v = std::min(D, std::max(E, F));
  pk.total_dist += v;
  pk.NFound += 1;
  const long long R = 2LL * v;
  const long long extent = std::llabs(static_cast<long long>(std::trunc(ex))) +
                           std::llabs(static_cast<long long>(std::trunc(ey)));
  // The box already holds the quadrant's points up to distance extent, so a smaller R needs only a
  // filter on the list. Otherwise a new box of exactly R is searched, and its points need no
  // distance test.
  if (R < extent) {
    for (int q : pk.list) {
      const int d = distTo(x, y, q);
      if (d <= R) relax(p, q, d);
    }
  } else {
    collect(x, y, clampCoord(x + a * R), clampCoord(y + b * R));
    for (int q : pk.list) relax(p, q, distTo(x, y, q));
  }
}

// The radius rule above can miss a point q for which p is the nearest point
// in one of q's quadrants (q lies far out near a diagonal of p's quadrant),
// and then the tree is not minimal. So every point first finds its nearest
// points (all of them on ties) in its four quadrants, and each point keeps
// the list of points that found it; Prim relaxes that list too.
void buildReverseNeighbours(const int (*dirs)[2]) {
  const int n = pk.NPts;
  std::vector<std::pair<int, int>> found;  // (neighbour, asking point)
  double tot = 0.0;
  int nFound = 0;
  for (int q = 0; q < n; ++q) {
    const int x = pk.pts[static_cast<std::size_t>(q)].x;
    const int y = pk.pts[static_cast<std::size_t>(q)].y;
    for (int k = 0; k < 4; ++k) {
      const double s = (tot > 0 && nFound > 0) ? 2.0 * tot / nFound : 1.0;
      double ex, ey;
      if (!growSearch(q, dirs[k][0], dirs[k][1], s, ex, ey)) continue;
      // The first box with another point is enough: whatever lies outside it in this quadrant is
      // farther away than what lies inside.
      int D = INT_MAX;
      for (int r : pk.list) {
        const int J = distTo(x, y, r);
        if (J != 0) D = std::min(D, J);
      }
      tot += D;
      ++nFound;
      for (int r : pk.list)
        if (distTo(x, y, r) == D) found.emplace_back(r, q);
    }
  }
  // Packs the pairs into one array by counting, prefix sums and filling. With n = 3 and pairs
  // (2,0), (2,1), (0,1), revStart becomes 0, 1, 1, 3 and rev becomes 1, 0, 1, so point 2 owns
  // rev[1] and rev[2]. The fill positions are a copy because revStart must survive for mst().
  pk.revStart.assign(static_cast<std::size_t>(n) + 1, 0);
  for (const auto& f : found) ++pk.revStart[static_cast<std::size_t>(f.first) + 1];
  for (int i = 0; i < n; ++i)
    pk.revStart[static_cast<std::size_t>(i) + 1] += pk.revStart[static_cast<std::size_t>(i)];
  pk.rev.resize(found.size());
  std::vector<int> fill(pk.revStart.begin(), pk.revStart.end() - 1);
  for (const auto& f : found)
    pk.rev[static_cast<std::size_t>(fill[static_cast<std::size_t>(f.first)]++)] = f.second;
}

int ufFind(int i) {
  int r = i;
  while (pk.ufParent[static_cast<std::size_t>(r)] != r)
    r = pk.ufParent[static_cast<std::size_t>(r)];
  // Second pass: points every node on the path straight at the root, which shortens later lookups.
  while (pk.ufParent[static_cast<std::size_t>(i)] != r) {
    const int next = pk.ufParent[static_cast<std::size_t>(i)];
    pk.ufParent[static_cast<std::size_t>(i)] = r;
    i = next;
  }
  return r;
}

// Swapping the next links joins two separate rings: 0-1 and 2-3 spliced at 0 and 2 give 0, 3, 2,
// 1. Within a single ring the same swap would cut it in two, which is why make_equiv() compares
// the roots first.
void spliceRings(int i, int j) {
  std::swap(pk.pts[static_cast<std::size_t>(i)].ring, pk.pts[static_cast<std::size_t>(j)].ring);
}

}  // namespace

void mst_package_exit(const char* msg, int status) {
  std::cout << msg << std::endl;
  SeedHandler::clean();
  std::exit(status);
}

void mst_package_init(int capacity) {
  // A repeated call before mst_package_done() changes nothing, not even the reserved size. The
  // capacity is only a reservation, since the arrays grow on demand.
  if (pk.initialised) return;
  pk.initialised = true;
  const std::size_t cap = static_cast<std::size_t>(std::max(capacity, 1));
  pk.pts.clear();
  pk.pts.reserve(cap + 1);
  pk.arcs.clear();
  pk.arcs.reserve(cap);
  pk.heap.assign(cap + 1, 0);
  pk.list.clear();
  pk.list.reserve(100);
  pk.NPts = 0;
  pk.N = 0;
  _MST_Nsoln = 0;
}

void mst_package_done() {
  // The index has to be released before pk is overwritten, or its pointer would be lost.
  if (pk.index) free_xytree_32(pk.index);
  pk = Package();
  _MST_Nsoln = 0;
}

void start_net() {
  zovfatal(pk.initialised, "mst package used before mst_package_init");
  pk.NPts = 0;
  pk.pts.clear();
  pk.arcs.clear();
  pk.closed = false;
  _MST_Nsoln = 0;
}

void add_new_point(int x, int y, std::intptr_t handle) {
  zovfatal(pk.initialised, "mst package used before mst_package_init");
  if (pk.closed) {
    pk.pts.pop_back();  // the sentinel of an earlier end_net
    pk.closed = false;
  }
  PointRec r;
  r.x = x;
  r.y = y;
  r.handle = handle;
  r.ring = pk.NPts;
  pk.pts.push_back(r);
  ++pk.NPts;
}

void end_net() {
  zovfatal(pk.initialised, "mst package used before mst_package_init");
  if (pk.closed) pk.pts.pop_back();
  // Sort by handle so that handles can be found by binary search; the ring
  // links follow the points.
  const int n = pk.NPts;
  std::vector<int> order(static_cast<std::size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [](int a, int b) {
    return pk.pts[static_cast<std::size_t>(a)].handle < pk.pts[static_cast<std::size_t>(b)].handle;
  });
  // The inverse of order, needed because ring links hold positions from before the sort. Handles
  // 7, 3, 5 give order 1, 2, 0 and where 2, 0, 1, so a link to old position 0 becomes a link to 2.
  std::vector<int> where(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
    where[static_cast<std::size_t>(order[static_cast<std::size_t>(i)])] = i;
  std::vector<PointRec> sorted(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    sorted[static_cast<std::size_t>(i)] =
        pk.pts[static_cast<std::size_t>(order[static_cast<std::size_t>(i)])];
    sorted[static_cast<std::size_t>(i)].ring =
        where[static_cast<std::size_t>(sorted[static_cast<std::size_t>(i)].ring)];
  }
  pk.pts = std::move(sorted);
  // The extra record sits at index n and is not counted in NPts; mst() uses it as heap[0].
  PointRec sentinel;
  sentinel.ring = n;
  pk.pts.push_back(sentinel);
  pk.closed = true;
  pk.ufParent.resize(static_cast<std::size_t>(n));
  std::iota(pk.ufParent.begin(), pk.ufParent.end(), 0);
  pk.ufSize.assign(static_cast<std::size_t>(n), 1);
}

int handle_to_index(std::intptr_t handle) {
  int lo = 0, hi = pk.NPts - 1;
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    const std::intptr_t h = pk.pts[static_cast<std::size_t>(mid)].handle;
    if (h == handle) return mid;
    if (h < handle)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  return -1;
}

void make_equiv(std::intptr_t handle1, std::intptr_t handle2) {
  zovfatal(pk.closed, "make_equiv before end_net");
  const int i = handle_to_index(handle1);
  const int j = handle_to_index(handle2);
  // A pair with an unknown handle is ignored without any report.
  if (i < 0 || j < 0) return;
  int ri = ufFind(i);
  int rj = ufFind(j);
  if (ri == rj) return;
  if (pk.ufSize[static_cast<std::size_t>(ri)] < pk.ufSize[static_cast<std::size_t>(rj)])
    std::swap(ri, rj);
  pk.ufParent[static_cast<std::size_t>(rj)] = ri;
  pk.ufSize[static_cast<std::size_t>(ri)] += pk.ufSize[static_cast<std::size_t>(rj)];
  spliceRings(i, j);
}

void make_last_two_equiv() {
  if (pk.NPts < 2) return;
  spliceRings(pk.NPts - 2, pk.NPts - 1);
}

void mst() {
  zovfatal(pk.closed, "mst before end_net");
  _MST_Nsoln = 0;
  pk.arcs.clear();
  pk.searches = 0;
  const int n = pk.NPts;
  for (int i = 0; i < n; ++i) {
    pk.pts[static_cast<std::size_t>(i)].nTree = 0;
    pk.pts[static_cast<std::size_t>(i)].nEquiv = 0;
    pk.pts[static_cast<std::size_t>(i)].parent = -1;
  }
  if (n <= 1) return;

  pk.total_dist = 0.0;
  pk.NFound = 0;
  pk.N = 0;
  if (pk.heap.size() < static_cast<std::size_t>(n) + 1)
    pk.heap.resize(static_cast<std::size_t>(n) + 1);
  pk.pts[static_cast<std::size_t>(n)].key = INT_MIN;
  pk.heap[0] = n;
  pk.index = make_xytree_32(0);
  for (int i = 0; i < n; ++i) {
    PointRec& r = pk.pts[static_cast<std::size_t>(i)];
    // Each point is stored as a box of zero size, with its index as the data that collect() reads
    // back.
    register_area_32(pk.index, r.x + r.y, r.x - r.y, r.x + r.y, r.x - r.y, i);
    r.heapPos = 0;
  }
  rebalance_xytree_32(pk.index);
  static const int dirs[4][2] = {{0, 1}, {-1, 0}, {0, -1}, {1, 0}};
  buildReverseNeighbours(dirs);

  // The parent of -1 marks the start of the tree, so taking this point off the heap logs no arc.
  pk.pts[0].key = 0;
  pk.pts[0].parent = -1;
  heapInsert(0);
  // For points (0,0), (3,0), (3,4), taking point 0 gives the others keys 3 and 7. Point 1 leaves
  // next and lowers the key of point 2 to 4 with itself as parent, so the arcs are 1-0 and 2-1, 7
  // in total.
  while (pk.N > 0) {
    const int p = heapRemoveMin();
    PointRec& r = pk.pts[static_cast<std::size_t>(p)];
    if (r.parent != -1) {
      PointRec& par = pk.pts[static_cast<std::size_t>(r.parent)];
      pk.arcs.push_back({p, r.parent});
      if (r.key < 0) {
        ++r.nEquiv;
        ++par.nEquiv;
      } else {
        ++r.nTree;
        ++par.nTree;
      }
    }
    // Must come before the searches: their boxes can return p itself at distance 0, and relax()
    // skips it only because of this mark. Without it p could become its own parent.
    r.heapPos = -1;
    for (const auto& d : dirs) searchQuadrant(p, d[0], d[1]);
    const PointRec& pr = pk.pts[static_cast<std::size_t>(p)];
    for (int k = pk.revStart[static_cast<std::size_t>(p)];
         k < pk.revStart[static_cast<std::size_t>(p) + 1]; ++k) {
      const int q = pk.rev[static_cast<std::size_t>(k)];
      relax(p, q, distTo(pr.x, pr.y, q));
    }
    // Brings in the rest of p's ring at no cost. A member waiting with key 12 drops to -1 and
    // takes p as parent, so it leaves the heap before any point that is waiting on a distance.
    for (int q = pk.pts[static_cast<std::size_t>(p)].ring; q != p;
         q = pk.pts[static_cast<std::size_t>(q)].ring) {
      PointRec& m = pk.pts[static_cast<std::size_t>(q)];
      if (m.heapPos == -1) continue;
      m.parent = p;
      if (m.heapPos == 0) {
        m.key = -1;
        heapInsert(q);
      } else {
        heapChangeKey(q, -1);
      }
    }
  }
  free_xytree_32(pk.index);
  pk.index = nullptr;
  _MST_Nsoln = static_cast<int>(pk.arcs.size());
}

bool mst_arc(int i, int* x1, int* y1, std::intptr_t* h1, int* x2, int* y2, std::intptr_t* h2) {
  zovfatal(i >= 0 && i < _MST_Nsoln, "mst_arc: arc " << i << " out of range 0.." << _MST_Nsoln);
  const Arc& a = pk.arcs[static_cast<std::size_t>(i)];
  const PointRec& p = pk.pts[static_cast<std::size_t>(a.p)];
  const PointRec& q = pk.pts[static_cast<std::size_t>(a.parent)];
  *x1 = p.x;
  *y1 = p.y;
  *h1 = p.handle;
  *x2 = q.x;
  *y2 = q.y;
  *h2 = q.handle;
  // The key is final once a point is in the tree, so its sign still tells the two kinds of arc
  // apart. The outputs are filled in for both.
  return p.key >= 0;
}

long long mst_search_count() { return pk.searches; }

bool mst_used(int i, int* nEquiv, int* nTree) {
  // The outputs stay untouched for a bad index.
  if (i < 0 || i >= pk.NPts) return false;
  *nEquiv = static_cast<int>(pk.pts[static_cast<std::size_t>(i)].nEquiv);
  *nTree = static_cast<int>(pk.pts[static_cast<std::size_t>(i)].nTree);
  return true;
}

// Runs start_net() and mst_package_done() on the shared state, so it must not be called while
// another net is being built or read. Zero or fewer points cost 0.
double mst_cost(int n, const double* xs, const double* ys) {
  zovfatal(n <= 0 || (xs && ys), "mst_cost: null coordinate array");
  mst_package_init(n + 5);
  start_net();
  for (int i = 0; i < n; ++i) {
    zovfatal(std::isfinite(xs[i]) && std::isfinite(ys[i]) &&
                 std::fabs(std::trunc(xs[i])) <= 134217728.0 &&
                 std::fabs(std::trunc(ys[i])) <= 134217728.0,
             "mst_cost: point (" << xs[i] << ", " << ys[i] << ") outside the coordinate range");
    add_new_point(static_cast<int>(xs[i]), static_cast<int>(ys[i]), i);
  }
  end_net();
  mst();
  double cost = 0.0;
  for (int i = 0; i < _MST_Nsoln; ++i) {
    int x1, y1, x2, y2;
    std::intptr_t h1, h2;
    if (mst_arc(i, &x1, &y1, &h1, &x2, &y2, &h2)) cost += std::abs(x1 - x2) + std::abs(y1 - y2);
  }
  mst_package_done();
  return cost;
}
