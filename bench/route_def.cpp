// Global routing of a placed DEF over its LEF library.
// route_def <tech.lef> <placed.def> [-tracksPerGcell N]   (default 10 tracks per gcell)
//
// The router's messages come first; the last lines are the summary:
//   nets N segments S
//   wirelength_um W vias V
//   overflow_edges E total_overflow O peak P        of the layer-assigned result
//   overflow_2d_edges E total_overflow_2d O peak_2d P   of the 2-D routing (a net
//                                                       counts once per gcell edge)
//   seconds T
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "ZovCommon/paramproc.h"
#include "ZovCommon/zovassert.h"
#include "libkorvex/grRoute.h"
#include "libqel/qel_alloc.h"
#include "norbFromLefDef.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: route_def <tech.lef> <placed.def> [-tracksPerGcell N]\n");
    return 1;
  }
  int tracks = 10;
  for (int i = 3; i < argc; ++i) {
    if (std::strcmp(argv[i], "-tracksPerGcell") == 0) {
      if (i + 1 == argc) {
        std::fprintf(stderr, "route_def: -tracksPerGcell needs a value\n");
        return 1;
      }
      // The router's own count; it says when a gcell of that many tracks
      // does not fit in a coordinate.
      if (!readIntText(argv[++i], tracks) || tracks < 1) {
        std::fprintf(stderr,
                     "route_def: -tracksPerGcell takes a whole number from 1 to %d, got %s\n",
                     INT32_MAX, zov_report::printable(argv[i]).c_str());
        return 1;
      }
    } else {
      std::fprintf(stderr, "route_def: unknown argument %s\n",
                   zov_report::printable(argv[i]).c_str());
      return 1;
    }
  }
  qelPageAlloc::Initialize();
  NorbDesign design;
  std::string err;
  if (!loadNorbFromLefDef(argv[1], argv[2], design, err)) {
    // Names in the message come from the input files.
    std::fprintf(stderr, "route_def: %s\n", zov_report::printable(err).c_str());
    return 1;
  }
  grRoute r(design.top.get());
  r.tracksPerGcellX = r.tracksPerGcellY = tracks;
  const auto t0 = std::chrono::steady_clock::now();
  const bool ok = r.route();
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  if (!ok) return 1;
  std::printf("nets %d segments %d\n", r.nets, r.segments);
  std::printf("wirelength_um %.0f vias %d\n",
              static_cast<double>(r.wirelength) / design.top->getDBUPerMicron(), r.vias);
  // The routed result is the layer-assigned one; the 2-D figures count each
  // net once per gcell edge, whatever layers it takes there.
  int32_t edges = 0, total = 0, peak = 0;
  r.measureLayers(edges, total, peak);
  std::printf("overflow_edges %d total_overflow %d peak %d\n", edges, total, peak);
  std::printf("overflow_2d_edges %d total_overflow_2d %d peak_2d %d\n", r.overflowEdges,
              r.totalOverflow, r.peakOverflow);
  std::printf("seconds %.3f\n", s);
  return 0;
}
