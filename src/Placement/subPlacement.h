// A view of some cells of a full placement through a Mapping: entry i of the
// mapping is the full-placement index of the view's i-th cell.
#ifndef PLACEMENT_SUBPLACEMENT_H
#define PLACEMENT_SUBPLACEMENT_H

#include "Combi/mapping.h"
#include "Placement/placement.h"

class SubPlacement {
 public:
  // Fatal when `full` has fewer points than the mapping's destination size.
  SubPlacement(const Placement& full, const Mapping& cells);

  const Placement& getPlacement() const { return *_pl; }
  const Mapping& getMapping() const { return _map; }
  unsigned size() const { return _map.getSourceSize(); }
  // Full-placement index of the i-th cell.
  unsigned cell(unsigned i) const { return _map.entries()[i]; }
  // Cell j becomes perm[j] after the full placement was permuted by perm
  // (old index -> new position); the order of the cells stays.
  void renumber(const Mapping& perm);
  // Location of the i-th cell.
  const Point& operator[](unsigned i) const { return (*_pl)[cell(i)]; }

 private:
  const Placement* _pl;
  Mapping _map;
};

#endif
