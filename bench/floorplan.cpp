// floorplan: one fixed-outline floorplanning run of a block instance, with
// the settings the placer uses for a bin that holds macros.
//
//   floorplan <instance base> [-ws 15] [-seed S] [-sp|-bt]
//
// Reads <base>.blocks, <base>.nets and, when present, <base>.pl (pad
// locations); the outline has aspect ratio 1 and the given whitespace in
// percent. -sp and -bt force the sequence-pair or the B*-tree annealer,
// otherwise the driver chooses. The packing is moved into the outline at
// (0, 0) and slid there to its least wirelength. Prints:
//   blocks B nets N
//   outline W H
//   bbox w h
//   overlaps k
//   hpwl x
//   seconds s
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "ZovCommon/zovtimer.h"
#include "floorplanner/CommandLine.h"
#include "floorplanner/DB.h"
#include "floorplanner/SolveMulti.h"
#include "nullBuf.h"

using namespace dovrelfp;

namespace {

int usage(const std::string& why) {
  std::cerr << "floorplan: " << why << "\n"
            << "usage: floorplan <instance base> [-ws 15] [-seed S] [-sp|-bt]\n";
  return 2;
}

bool isFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool parseNumber(const char* text, double& v) {
  char* end = nullptr;
  v = std::strtod(text, &end);
  return end != text && *end == '\0' && std::isfinite(v);
}

// Pairs of blocks whose rectangles share more than a sliver; the tolerance
// absorbs the rounding of shifted float locations.
unsigned countOverlaps(const DB& db, float tol) {
  const std::vector<Node>& b = db.getNodes()->_nodes;
  unsigned k = 0;
  for (std::size_t i = 0; i < b.size(); ++i)
    for (std::size_t j = i + 1; j < b.size(); ++j) {
      const float ox = std::min(b[i]._placement.x + b[i]._width, b[j]._placement.x + b[j]._width) -
                       std::max(b[i]._placement.x, b[j]._placement.x);
      const float oy =
          std::min(b[i]._placement.y + b[i]._height, b[j]._placement.y + b[j]._height) -
          std::max(b[i]._placement.y, b[j]._placement.y);
      if (ox > tol && oy > tol) ++k;
    }
  return k;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argv[1][0] == '-') return usage("no instance given");
  const std::string base = argv[1];
  double ws = 15, seed = 1;
  std::string rep = "Best";
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-sp" || a == "-bt") {
      if (rep != "Best") return usage("give at most one of -sp and -bt");
      rep = a == "-sp" ? "SeqPair" : "BTree";
    } else if (a == "-ws" || a == "-seed") {
      double v;
      if (i + 1 >= argc || !parseNumber(argv[i + 1], v)) return usage("bad value of " + a);
      if (a == "-ws") {
        if (v < 0 || v > 1000) return usage("-ws takes a percentage from 0 to 1000");
        ws = v;
      } else {
        if (v < 0 || v > 2147483647 || v != std::floor(v))
          return usage("-seed takes a whole number from 0 to 2147483647");
        seed = v;
      }
      ++i;
    } else {
      return usage("unknown option " + a);
    }
  }
  for (const char* ext : {".blocks", ".nets"})
    if (!isFile(base + ext)) return usage("cannot read " + base + ext);
  const bool havePl = isFile(base + ".pl");

  // The libraries' progress messages would mix with the result lines.
  NullBuf null;
  std::streambuf* const out = std::cout.rdbuf(&null);
  DB db(base.c_str());
  if (db.getNumNodes() == 0) {
    std::cout.rdbuf(out);
    return usage("no blocks in " + base + ".blocks");
  }
  if (db.getNodes()->getNumTerminals() > 0 && !havePl) {
    std::cout.rdbuf(out);
    return usage("pads without locations: cannot read " + base + ".pl");
  }

  Command_Line p;
  p.verb = Verbosity("0_0_0");
  p.setBinFloorplanning();
  p.seed = static_cast<int>(seed);
  p.FPrep = rep;
  p.reqdAR = 1.f;
  p.maxWS = static_cast<float>(ws);
  p.dontClusterMacros = true;
  p.minWL = true;
  p.maxTopLevelNodes = static_cast<int>(db.getNumNodes());

  const float area = db.getNodesArea();
  const float Ao = static_cast<float>((ws / 100.0 + 1.0) * area);
  const float W = std::sqrt(Ao), H = W;

  Timer t;
  {
    SolveMulti s(&db, &p);
    s.go();
  }
  const Point bl = db.getBottomLeftCorner();
  db.shiftDesign(Point{-bl.x, -bl.y});
  db.shiftOptimizeDesign(Point{0.f, 0.f}, Point{W, H}, false, p.verb);
  t.stop();
  std::cout.rdbuf(out);

  const float tol = 1e-5f * std::max(W, H);
  std::printf("blocks %u nets %u\n", db.getNumNodes(), db.getNets()->size());
  std::printf("outline %.2f %.2f\n", W, H);
  std::printf("bbox %.2f %.2f\n", db.getXSize(), db.getYSize());
  std::printf("overlaps %u\n", countOverlaps(db, tol));
  std::printf("hpwl %.2f\n", db.evalHPWL(true, false));
  std::printf("seconds %.3f\n", t.getUserTime());
  return 0;
}
