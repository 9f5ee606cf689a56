#include "Placement/subPlacement.h"

#include "ZovCommon/zovassert.h"

SubPlacement::SubPlacement(const Placement& full, const Mapping& cells) : _pl(&full), _map(cells) {
  zovfatal(full.size() >= cells.getDestSize(),
           "Can't construct Sub Placement: mapping and placement inconsistent\n");
  // Every cell must name a point of the full placement: the view indexes it.
  const std::vector<unsigned>& v = cells.entries();
  for (unsigned i = 0; i < v.size(); ++i)
    zovfatal(v[i] < cells.getDestSize(),
             "Can't construct Sub Placement: cell " << i << " is unassigned or out of range\n");
}

void SubPlacement::renumber(const Mapping& perm) {
  // Checked in every build: a bad permutation would index outside it.
  zovfatal(perm.getSourceSize() == _map.getDestSize(),
           "Can't reorder a subplacement: wrong permutation size");
  const std::vector<unsigned>& p = perm.entries();
  const unsigned n = size();
  for (unsigned i = 0; i < n; ++i) {
    unsigned j = _map.entries()[i];
    zovfatal(j < p.size(), " Mapping argument out of range");
    zovfatal(p[j] < perm.getDestSize(), " Mapping image out of range");
  }
  for (unsigned i = 0; i < n; ++i) _map[i] = p[_map.entries()[i]];
}
