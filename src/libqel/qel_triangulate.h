// Triangulation of polygonal regions (one outer contour anticlockwise, holes
// clockwise) by Seidel's randomized method: segments are inserted in random
// order into a trapezoidal decomposition with a point-location structure, the
// trapezoids grouped into monotone polygons, and those triangulated. All
// working storage is in process-wide tables: calls must be serialised.
#pragma once

#include <cstdint>

#include "libqel/qel_api.h"

constexpr int QEL_TRI_SEGSIZE = 8192;  // segments (vertices), index 0 unused
constexpr int QEL_TRI_TRSIZE = 32768;  // trapezoids
constexpr int QEL_TRI_QSIZE = 65536;   // query nodes
// The largest number of vertices of one call.
constexpr int QEL_TRI_MAXVERTICES = QEL_TRI_SEGSIZE - 1;

struct point_t {
  double x, y;
};

struct segment_t {
  point_t v0, v1;
  int is_inserted;
  int root0, root1;
  int next, prev;
};

struct trap_t {
  int lseg, rseg;
  point_t hi, lo;
  int u0, u1;
  int d0, d1;
  int sink;
  int usave, uside;
  int state;
};

struct node_t {
  int nodetype;
  int segnum;
  point_t yval;
  int trnum;
  int parent;
  int left, right;
};

QEL_API extern segment_t seg[QEL_TRI_SEGSIZE];
QEL_API extern trap_t tr[QEL_TRI_TRSIZE];
QEL_API extern node_t qs[QEL_TRI_QSIZE];

// Triangulates ncontours contours of cntr[i] vertices each; vertices[1..n]
// hold (x, y) (element 0 unused); writes n - 2 + 2 (ncontours - 1) triangles
// of vertex numbers into triangles from index 0. Returns 0. Throws
// qelException* for input the tables cannot hold (more than
// QEL_TRI_MAXVERTICES vertices, a contour of fewer than 3, a coordinate that
// is not finite) or that the method cannot handle.
QEL_API int triangulate(int ncontours, int cntr[], double (*vertices)[2], int (*triangles)[3]);
// Triangles written by the last call.
QEL_API int triangulate_num_triangles();
// The insertion order comes from a generator with this seed (default 1), so
// results are reproducible; the clock-seeded form is asked for explicitly.
QEL_API void triangulate_set_seed(long seed);
QEL_API void triangulate_seed_from_clock();
// 1 when the point lies inside the region of the last triangulate call.
QEL_API int is_point_inside_polygon(double vertex[2]);

QEL_API int newnode();
QEL_API int newtrap();
QEL_API int init_query_structure(int segnum);
QEL_API int locate_endpoint(point_t* v, point_t* vo, int r);
QEL_API int add_segment(int segnum);
QEL_API int merge_trapezoids(int segnum, int tfirst, int tlast, int side);
QEL_API int find_new_roots(int segnum);
QEL_API int construct_trapezoids(int nseg);
QEL_API int inside_polygon(trap_t* t);
QEL_API int monotonate_trapezoids(int n);
QEL_API int traverse_polygon(int mcur, int trnum, int from, int dir);
QEL_API int make_new_monotone_poly(int mcur, int v0, int v1);
QEL_API int get_vertex_positions(int v0, int v1, int* ip, int* iq);
QEL_API double get_angle(point_t* vp0, point_t* vpnext, point_t* vp1);
QEL_API int triangulate_monotone_polygons(int nvert, int nmonpoly, int (*op)[3]);
QEL_API int triangulate_single_polygon(int nvert, int posmax, int side, int (*op)[3]);
QEL_API int generate_random_ordering(int n);
QEL_API int choose_segment();
QEL_API int initialise(int n);
QEL_API int math_logstar_n(int n);
QEL_API int math_N(int n, int h);
QEL_API int is_left_of(int segnum, point_t* v);
QEL_API int inserted(int segnum, int whichpt);
QEL_API int newmon();
QEL_API int new_chain_element();
QEL_API int _greater_than(point_t* v0, point_t* v1);
QEL_API int _greater_than_equal_to(point_t* v0, point_t* v1);
QEL_API int _less_than(point_t* v0, point_t* v1);
QEL_API int _equal_to(point_t* v0, point_t* v1);
QEL_API int _max(point_t* yval, point_t* v0, point_t* v1);
QEL_API int _min(point_t* yval, point_t* v0, point_t* v1);
