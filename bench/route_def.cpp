// Global routing of a placed DEF over its LEF library.
// route_def <tech.lef> <placed.def> [-tracksPerGcell N]   (default 10 tracks per gcell)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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
    if (std::strcmp(argv[i], "-tracksPerGcell") == 0 && i + 1 < argc) {
      char* end = nullptr;
      const long v = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || v < 1 || v > 100000) {
        std::fprintf(stderr, "route_def: -tracksPerGcell needs a positive number, got %s\n",
                     argv[i]);
        return 1;
      }
      tracks = static_cast<int>(v);
    } else {
      std::fprintf(stderr, "route_def: unknown argument %s\n", argv[i]);
      return 1;
    }
  }
  qelPageAlloc::Initialize();
  NorbDesign design;
  std::string err;
  if (!loadNorbFromLefDef(argv[1], argv[2], design, err)) {
    std::fprintf(stderr, "route_def: %s\n", err.c_str());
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
  std::printf("overflow_edges %d total_overflow %d peak %d\n", r.overflowEdges, r.totalOverflow,
              r.peakOverflow);
  std::printf("seconds %.3f\n", s);
  return 0;
}
