// gen_floorplan: a random block instance with local nets and pads on the
// edge of its outline.
//
//   gen_floorplan <base> -blocks N [-soft] [-seed S]
//
// Writes <base>.blocks, <base>.nets, <base>.wts and <base>.pl. Blocks of
// random sizes stand on a square grid in index order; every block has a
// net to a grid neighbour and a few nets to blocks at most two cells away.
// Pads lie evenly on the edge of an outline of aspect ratio 1 with 15 %
// whitespace, each on a net with a block of the grid's border near it.
// With -soft every block is soft, its aspect ratio free between 1/2 and 2.
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "floorplanner/DB.h"
#include "nullBuf.h"

using namespace dovrelfp;

namespace {

int usage(const std::string& why) {
  std::cerr << "gen_floorplan: " << why << "\n"
            << "usage: gen_floorplan <base> -blocks N [-soft] [-seed S]\n";
  return 2;
}

bool parseCount(const char* text, long lo, long hi, long& v) {
  char* end = nullptr;
  v = std::strtol(text, &end, 10);
  return end != text && *end == '\0' && v >= lo && v <= hi;
}

// The directory of base must exist: the writers would stop the run.
bool dirExists(const std::string& base) {
  const std::size_t slash = base.rfind('/');
  if (slash == std::string::npos) return true;
  const std::string dir = slash == 0 ? "/" : base.substr(0, slash);
  struct stat st;
  return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argv[1][0] == '-') return usage("no base name given");
  const std::string base = argv[1];
  if (base.empty() || base.back() == '/') return usage("bad base name");
  long n = 0, seed = 1;
  bool soft = false;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-soft") {
      soft = true;
    } else if (a == "-blocks") {
      if (i + 1 >= argc || !parseCount(argv[++i], 1, 100000, n))
        return usage("-blocks takes a count from 1 to 100000");
    } else if (a == "-seed") {
      if (i + 1 >= argc || !parseCount(argv[++i], 0, 2147483647, seed))
        return usage("-seed takes a whole number from 0 to 2147483647");
    } else {
      return usage("unknown option " + a);
    }
  }
  if (n == 0) return usage("-blocks is required");
  if (!dirExists(base)) return usage("no directory for " + base);

  std::mt19937 rng(static_cast<unsigned>(seed));
  std::uniform_int_distribution<int> side(10, 60);
  DB db;
  Nodes& nodes = *db.getNodes();
  float area = 0.f;
  for (long i = 0; i < n; ++i) {
    const float w = static_cast<float>(side(rng)), h = static_cast<float>(side(rng));
    const float lo = soft ? 0.5f : w / h, hi = soft ? 2.f : w / h;
    Node b("b" + std::to_string(i), w * h, lo, hi, static_cast<int>(i), false);
    b._width = w;
    b._height = h;
    b._subBlocks.push_back(static_cast<int>(i));
    nodes._nodes.push_back(b);
    area += w * h;
  }

  // Grid of g columns; block i at column i % g, row i / g.
  const long g = static_cast<long>(std::ceil(std::sqrt(static_cast<double>(n))));
  const long rows = (n + g - 1) / g;
  Nets& nets = *db.getNets();
  auto addNet = [&](const std::vector<std::pair<std::string, bool>>& pins) {
    const int k = static_cast<int>(nets._nets.size());
    Net net("n" + std::to_string(k), k);
    for (const auto& [name, term] : pins) net._pins.emplace_back(name, term, 0.f, 0.f, k);
    nets._nets.push_back(net);
  };
  auto blockAt = [&](long c, long r) -> long {
    if (c < 0 || r < 0 || c >= g || r >= rows) return -1;
    const long i = r * g + c;
    return i < n ? i : -1;
  };
  std::uniform_int_distribution<int> near(-2, 2);
  for (long i = 0; i < n; ++i) {
    const long c = i % g, r = i / g;
    const long right = blockAt(c + 1, r), up = blockAt(c, r + 1);
    if (right >= 0) addNet({{nodes._nodes[i]._name, false}, {nodes._nodes[right]._name, false}});
    if (up >= 0 && rng() % 2 == 0)
      addNet({{nodes._nodes[i]._name, false}, {nodes._nodes[up]._name, false}});
    // A net of two or three pins among blocks at most two cells away.
    std::vector<std::pair<std::string, bool>> pins = {{nodes._nodes[i]._name, false}};
    for (int d = 0, deg = 1 + static_cast<int>(rng() % 2); d < deg; ++d) {
      const long o = blockAt(c + near(rng), r + near(rng));
      if (o >= 0 && o != i) pins.push_back({nodes._nodes[o]._name, false});
    }
    if (pins.size() > 1) addNet(pins);
  }

  // Pads evenly on the outline's edge, counter-clockwise from (0, 0).
  const float W = std::sqrt(1.15f * area);
  const long numPads = std::max(4L, 2 * g);
  for (long k = 0; k < numPads; ++k) {
    const float s = 4 * W * static_cast<float>(k) / static_cast<float>(numPads);
    float x, y;
    long c, r;
    if (s < W) {
      x = s, y = 0, c = static_cast<long>(x / W * g), r = 0;
    } else if (s < 2 * W) {
      x = W, y = s - W, c = g - 1, r = static_cast<long>(y / W * rows);
    } else if (s < 3 * W) {
      x = 3 * W - s, y = W, c = static_cast<long>(x / W * g), r = rows - 1;
    } else {
      x = 0, y = 4 * W - s, c = 0, r = static_cast<long>(y / W * rows);
    }
    c = std::min(c, g - 1);
    r = std::min(r, rows - 1);
    long b = blockAt(c, r);
    if (b < 0) b = n - 1;  // the last row may be short
    Node t("p" + std::to_string(k), 0.f, 1.f, 1.f, static_cast<int>(k), true);
    t._placement = Point{x, y};
    t._subBlocks.push_back(static_cast<int>(k));
    nodes._terminals.push_back(t);
    addNet({{t._name, true}, {nodes._nodes[b]._name, false}});
  }
  nets.updateNodeInfo(nodes);

  NullBuf null;
  std::streambuf* const out = std::cout.rdbuf(&null);
  db.save(base.c_str());
  std::cout.rdbuf(out);
  return 0;
}
