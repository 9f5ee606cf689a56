// Routes a generated placed design: cells in rows over a square core, nets of
// two to six pins drawn near each other, three routing layer pairs.
// route_gen [cells] [tracksPerGcell]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "libkorvex/grRoute.h"
#include "libqel/qel_alloc.h"
#include "norb/cellView.h"

// Builds the whole design in memory, routes it once and prints the figures; the exit status is 1
// when route() fails, and no summary is printed then.
int main(int argc, char** argv) {
  const int cells = argc > 1 ? std::atoi(argv[1]) : 25000;
  const int tracks = argc > 2 ? std::atoi(argv[2]) : 10;
  qelPageAlloc::Initialize();
  norb::library lib("gen");
  // Direction alternates from layer to layer, so metal1/2, metal3/4 and metal5/6 each pair both
  // directions. The top pair has twice the pitch of the four layers below it.
  for (int i = 0; i < 6; ++i) {
    norb::layerRec r;
    r.name = "metal" + std::to_string(i + 1);
    r.purpose = "net";
    r.type = norb::routingLayerType;
    r.dir = i % 2;
    r.pitch = i < 4 ? 190 : 380;
    r.width = 70;
    r.spacing = 70;
    lib.getTechFile()->addLayer(i + 1, r);
  }
  norb::cellView cell(&lib, "GATE");
  // All instances share this one master, so every net pin made below lands on terminal A of some
  // placed GATE.
  norb::term* a = cell.createTerm("A", norb::signalSig, 0);
  a->addPort({0, 0, 140, 140}, 1);
  cell.createShape(norb::rectType, 1, {0, 1300, 1000, 1400});  // a rail piece on metal1

  const int rowHeight = 1400, cellWidth = 1000;
  // Finds the smallest row length that makes the core about square. For 25000 cells it stops at
  // 188, since 188 * 188 * 1000 / 1400 = 25245 while 187 gives only 24977. Rounding up then gives
  // 133 rows, a core of 188000 by 186200.
  int perRow = 1;
  while (perRow * perRow * cellWidth / rowHeight < cells) ++perRow;
  const int rows = (cells + perRow - 1) / perRow;
  norb::cellView top(&lib, "top");
  top.setBoundary({0, 0, perRow * cellWidth, rows * rowHeight});
  std::vector<norb::inst*> insts;
  for (int i = 0; i < cells; ++i) {
    insts.push_back(top.createInst("u" + std::to_string(i), &cell,
                                   {(i % perRow) * cellWidth, (i / perRow) * rowHeight}, norb::R0));
  }
  // The fixed seed and plain remainders of the generator's output give the same nets on every run
  // with the same cell count.
  std::mt19937 rng(1);
  const int netCount = cells;
  for (int n = 0; n < netCount; ++n) {
    norb::net* net = top.createNet("n" + std::to_string(n), norb::signalSig, false);
    int base = static_cast<int>(rng() % cells);
    int pins = 2 + static_cast<int>(rng() % 5);
    for (int k = 0; k < pins; ++k) {
      int dx = static_cast<int>(rng() % 21) - 10, dy = static_cast<int>(rng() % 7) - 3;
      // Cells are numbered row by row, so dy * perRow moves whole rows: a pin lies up to 10
      // columns and 3 rows from base. The clamp keeps the index valid at both ends of the array.
      int c = std::clamp(base + dx + dy * perRow, 0, cells - 1);
      top.createInstPin(net, insts[c], a);
    }
  }
  grRoute r(&top);
  r.tracksPerGcellX = r.tracksPerGcellY = tracks;
  // Only route() is timed; building the design is left out.
  auto t0 = std::chrono::steady_clock::now();
  bool ok = r.route();
  double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  if (!ok) return 1;
  std::printf("nets %d segments %d\n", r.nets, r.segments);
  std::printf("wirelength_um %.0f vias %d\n", static_cast<double>(r.wirelength) / 1000.0, r.vias);
  // As route_def: the layer-assigned result, then the 2-D routing's.
  int32_t edges = 0, total = 0, peak = 0;
  r.measureLayers(edges, total, peak);
  std::printf("overflow_edges %d total_overflow %d peak %d\n", edges, total, peak);
  std::printf("overflow_2d_edges %d total_overflow_2d %d peak_2d %d\n", r.overflowEdges,
              r.totalOverflow, r.peakOverflow);
  std::printf("seconds %.3f\n", s);
  return 0;
}
