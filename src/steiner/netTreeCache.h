// Spanning trees of nets kept from one use to the next. A net asked for again
// at exactly the points of its last tree gets that tree's edges back without
// a new computation; MST8 depends on nothing but the points, so the edges are
// the ones a new tree would have.
#ifndef STEINER_NETTREECACHE_H
#define STEINER_NETTREECACHE_H

#include <cstdint>
#include <vector>

#include "geometry/point.h"
#include "steiner/mst8.h"

class NetTreeCache {
 public:
  // Forgets every tree; nets 0 .. numNets - 1 may be asked for.
  void reset(unsigned numNets);
  // The MST8 edges over pts for the net.
  const std::vector<GeomTreeEdge>& edges(unsigned net, const std::vector<Point>& pts);
  // Trees computed (not taken from the store) since the last reset.
  std::uint64_t builds() const { return _builds; }

 private:
  struct Entry {
    bool valid = false;
    std::vector<Point> pts;
    std::vector<GeomTreeEdge> edges;
  };
  std::vector<Entry> _nets;
  std::uint64_t _builds = 0;
};

#endif
