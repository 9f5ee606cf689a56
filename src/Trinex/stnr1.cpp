/*
 * Shortens a spanning tree by adding Steiner points in rounds. A round collects triples of points
 * on the current tree, then contracts them greedily by gain over one or more phases, appending one
 * Steiner point per contraction. The tree is then rebuilt without useless Steiner points, and
 * another round follows while the length falls enough. The terminals stay at the front of the
 * point buffer throughout, and the package arrays are sized before any work.
 */
#include <algorithm>
#include <cmath>
#include <new>

#include "Trinex/trinexInternal.h"

namespace trinex {

namespace {

std::vector<point> terms;  // the terminals sorted by x, then y
idx max_n_terms = 0;

bool lessPoint(const point& a, const point& b) { return compare_points(a, b) < 0; }

}  // namespace

// Gives the order used for sorting and for finding duplicates. NaN would compare equal to
// everything, which is one reason stnr1() insists on finite coordinates.
int compare_points(const point& a, const point& b) {
  if (a.x < b.x) return -1;
  if (a.x > b.x) return 1;
  if (a.y < b.y) return -1;
  if (a.y > b.y) return 1;
  return 0;
}

void stnr1_package_init(std::int64_t n, std::int64_t /*flags*/) {
  if (n < 1) n = 1;
  if (n > max_n_terms) {
    try {
      terms.resize(static_cast<std::size_t>(n));
    } catch (const std::bad_alloc&) {
      outOfMemory();
    }
    max_n_terms = n;
  }
  gain_package_init(n);
  triple_package_init(n);
  mst2_package_init(n);
  allocate_nn_arrays(n);
  allocate_heap(n);
}

void stnr1_package_done() {
  std::vector<point>().swap(terms);
  max_n_terms = 0;
  gain_package_done();
  triple_package_done();
  mst2_package_done();
  deallocate_nn_arrays();
  deallocate_heap();
}

// Takes the terminals in pts[0, nt) and the Steiner points after them; n shrinks as points are
// dropped, and parent ends up describing the tree over the points left.
void reduced_mst2(idx nt, idx& n, point* pts, const point* sortedTerms, idx* parent) {
  shuffle_any(pts + nt, n - nt);
  std::sort(pts + nt, pts + n, lessPoint);

  // Drop Steiner points that repeat a terminal or the Steiner point below.
  idx i = n - 1, j = nt - 1;
  while (i >= nt && j >= 0) {
    const int c = compare_points(pts[i], sortedTerms[j]);
    if (c == 0 || (i > nt && compare_points(pts[i], pts[i - 1]) == 0)) {
      // Everything above i has been examined already, so filling the gap with the last point
      // leaves the part below i sorted.
      pts[i] = pts[n - 1];
      --n;
      --i;
    } else if (c > 0) {
      --i;
    } else {
      --j;
    }
  }

  while (true) {
    mst2(n, pts, parent);
    if (n == nt) break;
    for (idx k = 0; k < n; ++k) degree[static_cast<std::size_t>(k)] = 0;
    for (idx k = 1; k < n; ++k) {
      ++degree[static_cast<std::size_t>(k)];
      ++degree[static_cast<std::size_t>(parent[k])];
    }
    // Prune Steiner leaves, and the Steiner chains they hang from.
    for (idx s = nt; s < n; ++s) {
      idx cur = s;
      // Root 0 is a terminal and is never pruned, so the last edge of a Steiner point is the one
      // to its parent; following parent[] therefore walks the whole chain.
      while (cur >= nt && degree[static_cast<std::size_t>(cur)] == 1) {
        const idx p = parent[cur];
        --degree[static_cast<std::size_t>(cur)];
        --degree[static_cast<std::size_t>(p)];
        cur = p;
      }
    }
    bool removed = false;
    for (idx s = nt; s < n; ++s) {
      const idx d = degree[static_cast<std::size_t>(s)];
      // Degree 0 marks a pruned point. A point of degree 2 merely joins two others, which a direct
      // edge can do. The point moved into s is not tested in this pass, but the rebuilt tree gives
      // it its turn.
      if (d == 0 || d == 2) {
        pts[s] = pts[n - 1];
        --n;
        removed = true;
      }
    }
    if (!removed) break;
  }
}

// On entry n counts the terminals; on return it includes the Steiner points kept, and parent holds
// the tree. The result is the tree's length. max_phases and max_stnr_round apply within one round,
// whereas phases adds up over all rounds.
double stnr1(std::int64_t& n, std::int64_t max_n, point* pts, std::int64_t* parent,
             std::int64_t& rounds, std::int64_t max_rounds, std::int64_t& phases,
             std::int64_t max_phases, std::int64_t max_stnr_round, std::int64_t max_stnr_phase,
             double min_gain, std::int64_t flags) {
  rounds = 0;
  phases = 0;
  if (n < 0 || n > max_n) fatal("stnr1: the number of points is outside 0 .. max_n");
  if (n == 0) return 0.0;
  if (!pts || !parent) fatal("stnr1: null point or tree buffer");
  for (idx i = 0; i < n; ++i)
    if (!std::isfinite(pts[i].x) || !std::isfinite(pts[i].y))
      fatal("stnr1: point coordinates must be finite");

  // Size for the whole buffer: Steiner points are appended up to max_n.
  stnr1_package_init(max_n, flags);
  std::copy(pts, pts + n, terms.begin());
  std::sort(terms.begin(), terms.begin() + n, lessPoint);

  const idx nt = n;
  mst2(n, pts, parent);
  // S is the length at the start of a round and C the length reached so far in it.
  double S = tree_length(n, pts, parent);
  double C = S;

  while (true) {
    ++rounds;
    const idx count = n - 1;
    // The root has no edge, so the edge from point i to its parent is stored at i - 1.
    for (idx i = 1; i < n; ++i)
      edge[static_cast<std::size_t>(i - 1)] = {i, i, parent[i], dist(pts[i], pts[parent[i]]), 1};
    preprocess_edges(count, true);
    n_triples = 0;
    collect_triples(n, pts);
    idx steinerRound = 0;
    idx phaseCount = 0;
    C = S;

    while (true) {
      ++phases;
      ++phaseCount;
      idx steinerPhase = 0;
      if (n_triples > 0) {
        shuffle_any(triple.data(), n_triples);
        // Ties on gain fall back to the id, so the preceding shuffle cannot influence which triple
        // is contracted first.
        std::sort(triple.begin(), triple.begin() + n_triples,
                  [](const triple_struct& a, const triple_struct& b) {
                    if (a.gain != b.gain) return a.gain > b.gain;
                    return a.id < b.id;
                  });
        for (idx e = 0; e < count; ++e) edge[static_cast<std::size_t>(e)].alive = 1;
        double phaseGain = 0.0;
        for (idx k = 0; k < n_triples; ++k) {
          triple_struct& t = triple[static_cast<std::size_t>(k)];
          edge_struct& e1 = edge[static_cast<std::size_t>(t.e1)];
          edge_struct& e2 = edge[static_cast<std::size_t>(t.e2)];
          // An earlier and better triple of this phase has used one of the edges, so this triple's
          // gain no longer holds; it waits for the next phase.
          if (!e1.alive || !e2.alive) continue;
          if (n >= max_n) fatal("MAX_NUM_POINTS exceeded!");
          const idx p[3] = {t.a, t.b, t.c};
          // The two tree edges are replaced by zero-cost edges among the triple's points, which
          // are now joined through the Steiner point. Clearing alive bars both from further use in
          // this phase.
          e1 = {e1.id, p[t.i1], p[t.j1], 0.0, 0};
          e2 = {e2.id, p[t.i2], p[t.j2], 0.0, 0};
          phaseGain += t.gain;
          t.gain = -1;
          pts[n] = {t.x, t.y};
          ++n;
          ++steinerRound;
          ++steinerPhase;
          if (steinerRound >= max_stnr_round || steinerPhase >= max_stnr_phase) break;
          // Reaching max_n ends the program even if no other triple would follow, unless a round
          // or phase limit has just stopped the loop.
          if (n >= max_n) fatal("MAX_NUM_POINTS exceeded!");
        }
        idx k = 0;
        while (k < n_triples) {
          if (triple[static_cast<std::size_t>(k)].gain == -1) {
            // The triple moved into k may be spent as well, so k does not advance.
            triple[static_cast<std::size_t>(k)] = triple[static_cast<std::size_t>(n_triples - 1)];
            --n_triples;
          } else {
            ++k;
          }
        }
        C -= phaseGain;
      }
      if (n_triples == 0) break;
      for (idx e = 0; e < count; ++e) edge[static_cast<std::size_t>(e)].alive = 1;
      preprocess_edges(count, false);
      remove_negative_gain_triples(pts);
      if (phaseCount < max_phases && steinerRound < max_stnr_round && n_triples > 0) continue;
      break;
    }

    if (steinerRound > 0) {
      reduced_mst2(nt, n, pts, terms.data(), parent);
      C = tree_length(n, pts, parent);
    }
    // With min_gain 0 any decrease earns another round; with 0.01 and S = 100, C must be below 99.
    // The Steiner points kept count as ordinary points in that round.
    if (rounds < max_rounds && C < (1 - min_gain) * S) {
      S = C;
      continue;
    }
    return C;
  }
}

}  // namespace trinex
