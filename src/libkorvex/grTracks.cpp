/*
 * Scans a cell view's property list for grid and track statements and parses each value into a
 * record. Entries that don't parse or have a bad axis or count are skipped, and the rest keep
 * their list order.
 */
#include "libkorvex/grTracks.h"

#include <cstdio>
#include <cstring>

#include "norb/cellView.h"

std::vector<grGcellGrid> grReadGcellGrid(norb::cellView* view) {
  std::vector<grGcellGrid> out;
  for (const norb::prop& p : view->dbGetPropList()) {
    if (p.name.compare(0, 9, "GCELLGRID") != 0) continue;
    char axis[8] = {0};
    grGcellGrid g;
    // "X 0 DO 11 STEP 100" fills all four fields: start 0, count 11, step 100.
    if (std::sscanf(p.value.c_str(), "%7s %d DO %d STEP %d", axis, &g.start, &g.count, &g.step) !=
        4)
      continue;
    if ((axis[0] != 'X' && axis[0] != 'Y') || g.count <= 0) continue;
    g.isX = axis[0] == 'X';
    out.push_back(g);
  }
  return out;
}

std::vector<grTrackPattern> grReadTracks(norb::cellView* view) {
  std::vector<grTrackPattern> out;
  for (const norb::prop& p : view->dbGetPropList()) {
    if (p.name.compare(0, 5, "TRACK") != 0) continue;
    char axis[8] = {0};
    char layer[256] = {0};
    grTrackPattern t;
    if (std::sscanf(p.value.c_str(), "%7s %d DO %d STEP %d LAYER %255s", axis, &t.start, &t.count,
                    &t.step, layer) != 5)
      continue;
    // Unlike the grid reader, this one also rejects a step of zero or less.
    if ((axis[0] != 'X' && axis[0] != 'Y') || t.count <= 0 || t.step <= 0) continue;
    t.isX = axis[0] == 'X';
    t.layer = layer;
    out.push_back(t);
  }
  return out;
}
