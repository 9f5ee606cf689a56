// gen_design: writes a synthetic Bookshelf design (.aux .nodes .nets .wts .pl .scl).
//
//   gen_design OUT_BASE [-cells N] [-terminals T] [-whitespace PCT] [-aspect A]
//              [-rowHeight H] [-seed S] [-bigNets K] [-macros K]
//
// Cells get integer widths (in sites) and one row of height; nets connect cells
// that lie close together in a hidden 2-D arrangement, so a good placement
// exists; a few large nets span wide areas. Terminals are fixed pads spread
// around the core boundary. With -macros, K of the cells (spread over the
// index range) become movable macros several rows tall that together hold
// about two fifths of the standard-cell area. The same arguments always give
// the same files.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

// SplitMix64: small, fast and the same everywhere.
struct Rng {
  uint64_t s;
  explicit Rng(uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 12345) {}
  uint64_t next() {
    uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  double uniform() { return (next() >> 11) * (1.0 / 9007199254740992.0); }
  unsigned below(unsigned n) { return n ? unsigned(next() % n) : 0; }
};

struct Options {
  std::string base;
  unsigned cells = 1000;
  unsigned terminals = 0;  // 0: chosen from the cell count
  double whitespace = 20.0;
  double aspect = 1.0;
  unsigned rowHeight = 12;
  unsigned seed = 1;
  int bigNets = -1;  // -1: chosen from the cell count
  unsigned macros = 0;
};

[[noreturn]] void usage(const char* msg) {
  std::cerr << "gen_design: " << msg << "\n"
            << "usage: gen_design OUT_BASE [-cells N] [-terminals T] [-whitespace PCT]\n"
            << "       [-aspect A] [-rowHeight H] [-seed S] [-bigNets K] [-macros K]\n";
  std::exit(2);
}

double numArg(int& i, int argc, char** argv) {
  if (i + 1 >= argc) usage((std::string("missing value after ") + argv[i]).c_str());
  char* end = nullptr;
  double v = std::strtod(argv[++i], &end);
  if (end == argv[i] || *end) usage((std::string("not a number: ") + argv[i]).c_str());
  return v;
}

unsigned macroCount(double k) {
  if (!(k >= 0 && k <= 1e6 && k == std::floor(k))) usage("-macros takes a whole number");
  return unsigned(k);
}

Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "-cells") o.cells = unsigned(numArg(i, argc, argv));
    else if (a == "-terminals") o.terminals = unsigned(numArg(i, argc, argv));
    else if (a == "-whitespace") o.whitespace = numArg(i, argc, argv);
    else if (a == "-aspect") o.aspect = numArg(i, argc, argv);
    else if (a == "-rowHeight") o.rowHeight = unsigned(numArg(i, argc, argv));
    else if (a == "-seed") o.seed = unsigned(numArg(i, argc, argv));
    else if (a == "-bigNets") o.bigNets = int(numArg(i, argc, argv));
    else if (a == "-macros") o.macros = macroCount(numArg(i, argc, argv));
    else if (!a.empty() && a[0] == '-') usage(("unknown option " + a).c_str());
    else if (o.base.empty()) o.base = a;
    else usage("more than one output name");
  }
  if (o.base.empty()) usage("no output name");
  if (o.cells < 2) usage("-cells must be at least 2");
  if (!(o.whitespace >= 0 && o.whitespace < 95)) usage("-whitespace must be in [0, 95)");
  if (!(o.aspect > 0.01 && o.aspect < 100)) usage("-aspect must be in (0.01, 100)");
  if (o.rowHeight < 1) usage("-rowHeight must be positive");
  if (o.macros > o.cells / 10) usage("-macros must be at most a tenth of -cells");
  if (o.terminals == 0) o.terminals = std::max(4u, unsigned(2.5 * std::sqrt(double(o.cells))));
  if (o.bigNets < 0) o.bigNets = int(o.cells / 20000 + 2);
  return o;
}

std::ofstream openOut(const std::string& name) {
  std::ofstream f(name, std::ios::binary);
  if (!f) {
    std::cerr << "gen_design: cannot write " << name << "\n";
    std::exit(1);
  }
  return f;
}

void closeOut(std::ofstream& f, const std::string& name) {
  f.close();
  if (!f) {
    std::cerr << "gen_design: error writing " << name << "\n";
    std::exit(1);
  }
}

std::string baseName(const std::string& path) {
  size_t s = path.find_last_of('/');
  return s == std::string::npos ? path : path.substr(s + 1);
}

// Net degree: mostly 2 and 3, a tail up to 30.
unsigned drawDegree(Rng& r) {
  double u = r.uniform();
  if (u < 0.55) return 2;
  if (u < 0.75) return 3;
  if (u < 0.85) return 4;
  if (u < 0.975) return 5 + r.below(6);
  return 11 + r.below(20);
}

}  // namespace

int main(int argc, char** argv) {
  Options o = parse(argc, argv);
  Rng rng(o.seed);
  const unsigned n = o.cells, T = o.terminals, H = o.rowHeight;

  // Cell widths in sites: small cells mostly, some wide ones.
  std::vector<unsigned> width(n);
  double cellArea = 0;
  for (unsigned i = 0; i < n; ++i) {
    double u = rng.uniform();
    width[i] = u < 0.8 ? 2 + rng.below(7) : (u < 0.97 ? 9 + rng.below(12) : 21 + rng.below(30));
    cellArea += double(width[i]) * H;
  }

  // Macros: their own generator, so that the other cells stay as without.
  std::vector<unsigned> height(n, H);
  std::vector<unsigned> macroIdx;
  if (o.macros > 0) {
    Rng mrng(o.seed + 7777);
    const double share = 0.4 * cellArea / o.macros;
    for (unsigned k = 0; k < o.macros; ++k) {
      const unsigned i = unsigned((2 * k + 1) * uint64_t(n) / (2 * o.macros));
      const double a = share * (0.5 + mrng.uniform());
      const double ar = 0.5 + 1.5 * mrng.uniform();  // width / height
      const unsigned rows = std::max(2u, unsigned(std::lround(std::sqrt(a / ar) / H)));
      cellArea -= double(width[i]) * H;
      height[i] = rows * H;
      width[i] = std::max(1u, unsigned(std::lround(a / height[i])));
      cellArea += double(width[i]) * height[i];
      macroIdx.push_back(i);
    }
  }

  // Core: rows of `sites` sites, area cellArea / (1 - whitespace).
  double coreArea = cellArea / (1.0 - o.whitespace / 100.0);
  double coreW = std::sqrt(coreArea * o.aspect);  // aspect = width / height
  unsigned numRows = std::max(1u, unsigned(std::lround(coreArea / coreW / H)));
  unsigned sites = unsigned(std::ceil(coreArea / (double(numRows) * H)));
  unsigned widest = *std::max_element(width.begin(), width.end());
  sites = std::max(sites, widest);
  // A macro taller than half the core becomes wider instead.
  for (unsigned i : macroIdx) {
    const unsigned maxRows = std::max(1u, numRows / 2);
    if (height[i] <= maxRows * H) continue;
    const double a = double(width[i]) * height[i];
    height[i] = maxRows * H;
    width[i] = unsigned(std::ceil(a / height[i]));
  }
  if (!macroIdx.empty()) sites = std::max(sites, *std::max_element(width.begin(), width.end()));
  double coreH = double(numRows) * H;
  coreW = sites;

  // Hidden arrangement: cell i sits at grid position pos[i]; nets join neighbours.
  unsigned gx = std::max(1u, unsigned(std::ceil(std::sqrt(n * o.aspect))));
  unsigned gy = (n + gx - 1) / gx;
  std::vector<unsigned> cellAt(size_t(gx) * gy, UINT32_MAX);
  std::vector<unsigned> order(n);
  for (unsigned i = 0; i < n; ++i) order[i] = i;
  for (unsigned i = n; i > 1; --i) std::swap(order[i - 1], order[rng.below(i)]);
  std::vector<unsigned> gpos(n);
  for (unsigned k = 0; k < n; ++k) {
    gpos[order[k]] = k;
    cellAt[k] = order[k];
  }

  auto cellNear = [&](unsigned c, unsigned radius) -> unsigned {
    int cx = int(gpos[c] % gx), cy = int(gpos[c] / gx);
    for (int tries = 0; tries < 16; ++tries) {
      int x = cx + int(rng.below(2 * radius + 1)) - int(radius);
      int y = cy + int(rng.below(2 * radius + 1)) - int(radius);
      if (x < 0 || y < 0 || x >= int(gx) || y >= int(gy)) continue;
      unsigned k = unsigned(y) * gx + unsigned(x);
      if (k < cellAt.size() && cellAt[k] != UINT32_MAX && cellAt[k] != c) return cellAt[k];
    }
    return rng.below(n);
  };

  struct Pin {
    unsigned node;  // 0..n-1 cells, n..n+T-1 terminals
    char dir;
  };
  std::vector<std::vector<Pin>> nets;
  std::vector<unsigned> degreeOf(n + T, 0);
  std::vector<uint32_t> mark(n + T, UINT32_MAX);

  auto addNet = [&](std::vector<unsigned>& members) {
    std::vector<Pin> net;
    for (unsigned m : members) {
      if (mark[m] == nets.size()) continue;
      mark[m] = unsigned(nets.size());
      net.push_back({m, net.empty() ? 'O' : 'I'});
    }
    if (net.size() < 2) return;
    for (auto& p : net) ++degreeOf[p.node];
    nets.push_back(std::move(net));
  };

  std::vector<unsigned> members;
  unsigned numNets = unsigned(1.05 * n);
  for (unsigned e = 0; e < numNets; ++e) {
    unsigned d = drawDegree(rng);
    unsigned c = e < n ? e : rng.below(n);  // every cell drives at least one net
    unsigned radius = 1 + d / 3 + (rng.uniform() < 0.1 ? 8 : 0);
    members.assign(1, c);
    while (members.size() < d) members.push_back(cellNear(c, radius));
    addNet(members);
  }
  // A few large nets (clocks, resets) spanning big regions.
  for (int b = 0; b < o.bigNets; ++b) {
    unsigned d = std::min(n, 50 + rng.below(std::max(1u, std::min(n / 10, 1000u))));
    members.clear();
    unsigned c = rng.below(n);
    members.push_back(c);
    while (members.size() < d) members.push_back(cellNear(c, gx / 4 + 1));
    addNet(members);
  }
  // Cells left without a net join one with a neighbour.
  for (unsigned c = 0; c < n; ++c)
    if (!degreeOf[c]) {
      members = {c, cellNear(c, 1)};
      addNet(members);
    }

  // Terminals on the core boundary; each joins a net with the cells nearest it.
  std::vector<double> tx(T), ty(T);
  double perim = 2 * (coreW + coreH);
  for (unsigned t = 0; t < T; ++t) {
    double s = (t + 0.5) * perim / T;
    double x, y;
    if (s < coreW) { x = s; y = -double(H); }
    else if (s < coreW + coreH) { x = coreW; y = s - coreW; }
    else if (s < 2 * coreW + coreH) { x = coreW - (s - coreW - coreH); y = coreH; }
    else { x = -1; y = coreH - (s - 2 * coreW - coreH); }
    tx[t] = std::floor(x);
    ty[t] = std::floor(y);
    unsigned gxPos = unsigned(std::clamp(tx[t] / coreW, 0.0, 0.999) * gx);
    unsigned gyPos = unsigned(std::clamp(ty[t] / coreH, 0.0, 0.999) * gy);
    unsigned k = std::min<unsigned>(gyPos * gx + gxPos, n - 1);
    unsigned c = cellAt[k] != UINT32_MAX ? cellAt[k] : rng.below(n);
    members = {n + t, c};
    unsigned extra = rng.below(3);
    for (unsigned j = 0; j < extra; ++j) members.push_back(cellNear(c, 2));
    addNet(members);
  }

  auto name = [&](unsigned v) {
    return v < n ? "a" + std::to_string(v) : "p" + std::to_string(v - n + 1);
  };
  auto num = [](double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return std::string(buf);
  };

  const std::string& B = o.base;
  const std::string stem = baseName(B);
  size_t pins = 0;
  for (auto& e : nets) pins += e.size();

  {
    std::string fn = B + ".aux";
    auto f = openOut(fn);
    f << "RowBasedPlacement : " << stem << ".nodes " << stem << ".nets " << stem << ".wts "
      << stem << ".pl " << stem << ".scl\n";
    closeOut(f, fn);
  }
  {
    std::string fn = B + ".nodes";
    auto f = openOut(fn);
    f << "VESK nodes 1.0\n# gen_design -cells " << n << " -terminals " << T << " -seed " << o.seed
      << "\n\nNumNodes : " << n + T << "\nNumTerminals : " << T << "\n";
    for (unsigned i = 0; i < n; ++i)
      f << "  " << name(i) << " " << width[i] << " " << height[i] << "\n";
    for (unsigned t = 0; t < T; ++t) f << "  " << name(n + t) << " 1 1 terminal\n";
    closeOut(f, fn);
  }
  {
    std::string fn = B + ".nets";
    auto f = openOut(fn);
    f << "VESK nets 1.0\n\nNumNets : " << nets.size() << "\nNumPins : " << pins << "\n";
    std::string line;
    for (size_t e = 0; e < nets.size(); ++e) {
      f << "NetDegree : " << nets[e].size() << " n" << e << "\n";
      for (auto& p : nets[e]) {
        line = "  " + name(p.node) + " " + p.dir;
        if (p.node < n) {
          // Offsets from the cell centre, on a quarter-site grid.
          double w = width[p.node];
          double dx = std::floor((rng.uniform() - 0.5) * w * 4) / 4;
          double dy = std::floor((rng.uniform() - 0.5) * height[p.node] * 4) / 4;
          line += " : " + num(dx) + " " + num(dy);
        }
        f << line << "\n";
      }
    }
    closeOut(f, fn);
  }
  {
    std::string fn = B + ".wts";
    auto f = openOut(fn);
    f << "VESK wts 1.0\n\n";
    for (unsigned i = 0; i < n; ++i) f << "  " << name(i) << " " << width[i] * height[i] << "\n";
    for (unsigned t = 0; t < T; ++t) f << "  " << name(n + t) << " 0\n";
    closeOut(f, fn);
  }
  {
    std::string fn = B + ".pl";
    auto f = openOut(fn);
    f << "VESK pl 1.0\n\n";
    for (unsigned i = 0; i < n; ++i) f << name(i) << " 0 0 : N\n";
    for (unsigned t = 0; t < T; ++t)
      f << name(n + t) << " " << num(tx[t]) << " " << num(ty[t]) << " : N /FIXED\n";
    closeOut(f, fn);
  }
  {
    std::string fn = B + ".scl";
    auto f = openOut(fn);
    f << "VESK scl 1.0\n\nNumRows : " << numRows << "\n\n";
    for (unsigned r = 0; r < numRows; ++r) {
      f << "CoreRow Horizontal\n"
        << "  Coordinate   : " << r * H << "\n"
        << "  Height       : " << H << "\n"
        << "  Sitewidth    : 1\n"
        << "  Sitespacing  : 1\n"
        << "  Siteorient   : " << (r % 2 ? "FS" : "N") << "\n"
        << "  Sitesymmetry : Y\n"
        << "  SubrowOrigin : 0 Numsites : " << sites << "\n"
        << "End\n";
    }
    closeOut(f, fn);
  }
  std::cout << "cells " << n << " terminals " << T << " nets " << nets.size() << " pins " << pins
            << " rows " << numRows << " sites " << sites << "\n";
  return 0;
}
