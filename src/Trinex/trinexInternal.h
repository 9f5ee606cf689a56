// Working storage and steps shared by the units of the trinex package.
#ifndef TRINEX_TRINEXINTERNAL_H
#define TRINEX_TRINEXINTERNAL_H

#include <cstdint>
#include <vector>

#include "Trinex/trinex.h"

namespace trinex {

using idx = std::int64_t;

struct edge_struct {
  idx id;
  idx u;  // first end
  idx v;  // second end
  double len;
  idx alive;
};

struct triple_struct {
  idx id;
  idx a, b, c;
  double x, y;  // Steiner point
  double cost;
  double gain;  // -1 once contracted
  idx e1, e2;   // positions of the two edges that contracting removes
  // New zero-length edges: (p[i1], p[j1]) and (p[i2], p[j2]) over (a, b, c).
  unsigned char i1, j1, i2, j2;
};

struct node {
  idx edge;    // position of the edge that hangs this node under its parent
  idx parent;  // -1 for a root
};

struct heap_rec {
  double key;
  idx pos;   // 0 never inserted, -1 extracted, > 0 heap slot
  idx slot;  // point in heap slot i
};

// Global arrays.
extern std::vector<triple_struct> triple;
extern idx n_triples;
extern idx max_n_triples;
extern std::vector<edge_struct> edge;
extern std::vector<edge_struct> edge2;
extern std::vector<node> nodes;
extern std::vector<point> rotated;
extern std::vector<idx> x_sorted, y_sorted, d1_sorted, d2_sorted, aux1, aux2, aux3, aux4;
extern std::vector<point> sheared;
extern std::vector<idx> sorted, aux;
extern std::vector<idx> nn;  // 8 per point
extern std::vector<idx> degree;
extern std::vector<heap_rec> _heap;
extern idx _heap_size;
extern const int coeff[4][4];

// A fault of the caller: the system's fatal report with the message.
[[noreturn]] void fatal(const char* msg);
// An array could not be allocated: the package is released and
// std::bad_alloc thrown.
[[noreturn]] void outOfMemory();

// Generator.
std::int64_t next_rand();
std::int64_t unif_rand(std::int64_t m);
void shuffle(idx* a, idx m);
template <class T>
void shuffle_any(T* a, idx m) {
  if (m < 2) return;
  for (idx i = 0; i < m / 2; ++i) {
    const idx j = unif_rand(m);
    T t = a[i];
    a[i] = a[j];
    a[j] = t;
  }
}

inline double dist(const point& p, const point& q) {
  const double dx = p.x - q.x;
  const double dy = p.y - q.y;
  return (dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy);
}

// Sub-package set-ups.
void mst2_package_init(idx n);
void mst2_package_done();
void allocate_nn_arrays(idx n);
void deallocate_nn_arrays();
void allocate_heap(idx n);
void deallocate_heap();
void triple_package_init(idx n);
void triple_package_done();
void gain_package_init(idx n);
void gain_package_done();

// Heap over point indices.
void heap_init(idx n);
void heap_insert(idx p, double key);
void heap_decrease_key(idx p, double key);
idx heap_delete_min();

// Nearest neighbours in eight octants, into nn.
void dq_nearest_neighbors(idx n, const point* pts);

// Tree edges and bottleneck nodes.
void preprocess_edges(idx count, bool initial);
idx bottleneck(idx a, idx b);
void collect_triples(idx n, const point* pts);
void save_triple(idx a, idx b, idx c, const point* pts, const point* refl, int r);
void remove_negative_gain_triples(const point* pts);
void reduced_mst2(idx nt, idx& n, point* pts, const point* sortedTerms, idx* parent);

}  // namespace trinex

#endif
