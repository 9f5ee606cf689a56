// The spanning-tree package behind MST8: Prim's algorithm over integer
// points with nearest-neighbour searches in four diagonal quadrants. State
// is process-wide: one tree at a time, between mst_package_init() and
// mst_package_done().
#ifndef STEINER_MSTPACKAGE_H
#define STEINER_MSTPACKAGE_H

#include <cstdint>

// Number of arcs of the last mst() (tree and equivalence arcs).
extern int _MST_Nsoln;

void mst_package_init(int capacity);
void mst_package_done();

void start_net();
void add_new_point(int x, int y, std::intptr_t handle);
// Closes the point list and sorts it by handle.
void end_net();
// Index of the point with this handle, -1 when absent.
int handle_to_index(std::intptr_t handle);
// Pre-connects two points at no cost.
void make_equiv(std::intptr_t handle1, std::intptr_t handle2);
void make_last_two_equiv();

void mst();

// The i-th arc: new point, then the tree point it joins. True for a tree
// arc, false for an equivalence arc.
bool mst_arc(int i, int* x1, int* y1, std::intptr_t* h1, int* x2, int* y2, std::intptr_t* h2);
// Equivalence and tree arcs at point i; false when i is out of range.
bool mst_used(int i, int* nEquiv, int* nTree);

// Box searches of the nearest-neighbour queries in the last mst() (0 after
// mst_package_done()).
long long mst_search_count();

// The whole sequence over n points (coordinates truncated); the summed
// length of the tree arcs.
double mst_cost(int n, const double* xs, const double* ys);

// Prints the message (a line on standard output), closes the seed log and
// ends the process with the given status.
[[noreturn]] void mst_package_exit(const char* msg, int status);

#endif
