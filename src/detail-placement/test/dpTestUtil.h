// Test helpers: small generated designs written to a scratch directory and
// loaded quietly, random placements inside the core, brute-force wirelength.
#ifndef DETAIL_PLACEMENT_TEST_DPTESTUTIL_H
#define DETAIL_PLACEMENT_TEST_DPTESTUTIL_H

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "HGraph/hgWDims.h"
#include "RBPlace/rbplace.h"
#include "testsupport/testFiles.h"

namespace dptest {

using zovtest::ScratchDir;
using zovtest::writeText;

// Repeatable number source for generated tests: the state depends only on the seed and the calls
// made so far, so one seed gives the same design and placement in every run. The unsigned
// arithmetic wraps modulo 2^64, which the generator relies on.
struct Lcg {
  unsigned long long s;
  explicit Lcg(unsigned seed) : s(seed * 6364136223846793005ull + 1442695040888963407ull) {}
  unsigned next() {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    // Dropping the low 33 bits leaves a 31-bit value, 0 to 2147483647, which is the range
    // uniform() divides by.
    return static_cast<unsigned>(s >> 33);
  }
  // For n = 0 the result is 0 without a division and without advancing the state; otherwise it
  // lies in 0 to n - 1.
  unsigned below(unsigned n) { return n ? next() % n : 0; }
  // The divisor is 2^31, one more than the largest next(), so the fraction stays below 1: with lo
  // 0 and hi 10, a draw of 1073741824 gives 5.
  double uniform(double lo, double hi) { return lo + (hi - lo) * (next() / 2147483648.0); }
};

// Shape of a generated design. The defaults give a core 60 wide (60 sites, spacing 1) and 40 high
// (4 rows of 10); tests override only the fields they depend on.
struct GenOptions {
  unsigned cells = 60;
  unsigned rows = 4;
  double rowHeight = 10;
  double xStart = 0;       // sub-row origin
  unsigned sites = 60;     // per row
  double spacing = 1;      // site spacing (and width, unless siteWidth is given)
  double siteWidth = 0;    // when above 0: the site width, the unit of cell widths
  bool staggered = false;  // odd rows start one site width further right
  unsigned maxWidthSites = 4;
  unsigned nets = 80;
  unsigned maxDegree = 4;
  bool pinOffsets = true;
  unsigned macros = 0;      // movable blocks two rows high
  bool fixedBlock = false;  // one fixed block in the middle of the core
  unsigned seed = 1;
};

// Writes the design and returns the .aux path. Cells start at the origin.
inline std::string writeDesign(const ScratchDir& dir, const GenOptions& o,
                               const std::string& base = "g") {
  // One generator serves widths, net degrees, pins and offsets in turn, so changing an option that
  // adds or removes a draw also changes everything drawn after it, even for the same seed.
  Lcg r(o.seed);
  // Two pads are always written; the fixed block, when asked for, is the third terminal.
  const unsigned numTerms = 2 + (o.fixedBlock ? 1 : 0);
  const unsigned numNodes = o.cells + o.macros + numTerms;
  std::ostringstream nodes, nets, pl, scl;
  std::vector<std::string> names;
  std::vector<double> w, h;
  nodes << "BENCH nodes 1.0\nNumNodes : " << numNodes << "\nNumTerminals : " << numTerms << "\n";
  for (unsigned i = 0; i < o.cells; ++i) {
    names.push_back("c" + std::to_string(i));
    // Widths run from 1 to maxWidthSites units. With maxWidthSites 1, below(1) is always 0 and
    // every cell is exactly one unit wide, which tests with hand-written coordinates count on.
    w.push_back((o.siteWidth > 0 ? o.siteWidth : o.spacing) * (1 + r.below(o.maxWidthSites)));
    h.push_back(o.rowHeight);
  }
  for (unsigned i = 0; i < o.macros; ++i) {
    names.push_back("m" + std::to_string(i));
    // Macros are 6 to 11 spacings wide, drawn independently of maxWidthSites.
    w.push_back(o.spacing * (6 + r.below(6)));
    h.push_back(2 * o.rowHeight);
  }
  for (unsigned t = 0; t < numTerms; ++t) {
    const bool block = t == 2;
    names.push_back((block ? "f" : "p") + std::to_string(t));
    w.push_back(block ? 8 * o.spacing : 1);
    h.push_back(block ? 2 * o.rowHeight : 1);
  }
  // Nodes are written as cells, macros, then terminals, and names, w and h share that indexing. A
  // loaded design is addressed differently: there the movable nodes start at getNumTerminals(), as
  // placeMovables shows.
  for (unsigned i = 0; i < numNodes; ++i)
    nodes << "  " << names[i] << " " << w[i] << " " << h[i]
          << (i >= o.cells + o.macros ? " terminal" : "") << "\n";

  // The nets go to a separate buffer because the header written before them needs the total pin
  // count, known only once every degree is drawn.
  std::ostringstream body;
  unsigned pins = 0;
  for (unsigned e = 0; e < o.nets; ++e) {
    // With maxDegree 4 the draw is 0 to 2, so degrees are 2 to 4.
    const unsigned deg = 2 + r.below(o.maxDegree - 1);
    body << "NetDegree : " << deg << "\n";
    for (unsigned k = 0; k < deg; ++k) {
      // Pins are drawn with replacement, terminals included, so a node can occur more than once on
      // a net.
      const unsigned v = r.below(numNodes);
      body << "  " << names[v] << (k == 0 ? " O" : " I");
      // Offsets are measured from the node's centre, hence half the size to either side.
      if (o.pinOffsets)
        body << " : " << r.uniform(-w[v] / 2, w[v] / 2) << " " << r.uniform(-h[v] / 2, h[v] / 2);
      body << "\n";
    }
    pins += deg;
  }
  nets << "BENCH nets 1.0\nNumNets : " << o.nets << "\nNumPins : " << pins << "\n" << body.str();

  const double coreW = o.sites * o.spacing, coreH = o.rows * o.rowHeight;
  pl << "BENCH pl 1.0\n";
  for (unsigned i = 0; i < o.cells + o.macros; ++i) pl << names[i] << " 0 0 : N\n";
  // Both pads lie outside the core: the first 5 left of and below its corner, the second 3 right
  // of and 2 above the opposite corner, so they pull on nets without blocking sites.
  pl << names[o.cells + o.macros] << " " << o.xStart - 5 << " -5 : N /FIXED\n";
  pl << names[o.cells + o.macros + 1] << " " << o.xStart + coreW + 3 << " " << coreH + 2
     << " : N /FIXED\n";
  // The block starts at the middle site and, with at least two rows, one row below the middle: 60
  // sites of spacing 1 and 4 rows of 10 put it at x 30, y 10, covering rows 1 and 2.
  if (o.fixedBlock)
    pl << names[o.cells + o.macros + 2] << " " << o.xStart + o.spacing * (o.sites / 2) << " "
       << o.rowHeight * (o.rows / 2 > 0 ? o.rows / 2 - 1 : 0) << " : N /FIXED\n";

  scl << "BENCH scl 1.0\nNumRows : " << o.rows << "\n";
  // Rows are stacked without gaps from y 0 and alternate between N and FS, starting with N.
  for (unsigned k = 0; k < o.rows; ++k)
    scl << "CoreRow Horizontal\n  Coordinate : " << k * o.rowHeight
        << "\n  Height : " << o.rowHeight
        << "\n  Sitewidth : " << (o.siteWidth > 0 ? o.siteWidth : o.spacing)
        << "\n  Sitespacing : " << o.spacing << "\n  Siteorient : " << (k % 2 ? "FS" : "N")
        << "\n  Sitesymmetry : Y\n  SubrowOrigin : "
        << o.xStart + (o.staggered && k % 2 ? (o.siteWidth > 0 ? o.siteWidth : o.spacing) : 0)
        << " Numsites : " << o.sites << "\nEnd\n";

  writeText(dir / (base + ".nodes"), nodes.str());
  writeText(dir / (base + ".nets"), nets.str());
  writeText(dir / (base + ".pl"), pl.str());
  writeText(dir / (base + ".scl"), scl.str());
  writeText(dir / (base + ".aux"), "RowBasedPlacement : " + base + ".nodes " + base + ".nets " +
                                       base + ".pl " + base + ".scl\n");
  return dir / (base + ".aux");
}

// The argument count includes the program name, as in main, so it must be 3 here.
inline RBPlacement::Parameters quietParams() {
  const char* argv[] = {"test", "-verb", "0_0_0"};
  return RBPlacement::Parameters(3, argv);
}

// Takes over stdout while loading. Google Test permits one stdout capture at a time, so callers
// must not hold their own across this call; placeMovables and randomPlacement have the same
// restriction.
inline std::unique_ptr<RBPlacement> load(const std::string& aux) {
  testing::internal::CaptureStdout();
  auto p = std::make_unique<RBPlacement>(aux.c_str(), quietParams());
  testing::internal::GetCapturedStdout();
  return p;
}

// The movable nodes, from the first after the terminals, at `pts`; rows
// refilled.
inline void placeMovables(RBPlacement& rbp, const std::vector<Point>& pts) {
  // Starting from a copy of the current placement keeps the terminals, and any movable node beyond
  // the end of pts, where they are.
  PlacementWOrient pl = rbp.getPlacement();
  const unsigned T = rbp.getHGraph().getNumTerminals();
  for (unsigned i = 0; i < pts.size(); ++i) pl[T + i] = pts[i];
  testing::internal::CaptureStdout();
  rbp.resetPlacementWOri(pl);
  testing::internal::GetCapturedStdout();
}

// Every movable standard cell at a random point of the core; rows refilled.
inline void randomPlacement(RBPlacement& rbp, unsigned seed) {
  Lcg r(seed);
  const BBox core = rbp.getBBox(false);
  const HGraphWDimensions& hg = rbp.getHGraph();
  PlacementWOrient pl = rbp.getPlacement();
  for (unsigned i = hg.getNumTerminals(); i < pl.size(); ++i) {
    // Macros and fixed nodes keep their present locations, so a generated macro stays at the
    // origin until something else moves it.
    if (rbp.isFixed(i) || !rbp.isCoreCell(i)) continue;
    // Subtracting the cell's size keeps its far edges inside the core. The points are not snapped
    // to rows or sites, so tests needing a legal start remove overlaps afterwards.
    pl[i] = Point(r.uniform(core.xMin, core.xMax - hg.getNodeWidth(i)),
                  r.uniform(core.yMin, core.yMax - hg.getNodeHeight(i)));
  }
  testing::internal::CaptureStdout();
  rbp.resetPlacementWOri(pl);
  testing::internal::GetCapturedStdout();
}

// Half-perimeter of one net over its pin boxes, plain min and max.
inline double netPinBoxHP(const RBPlacement& rbp, unsigned net) {
  const HGraphWDimensions& hg = rbp.getHGraph();
  const PlacementWOrient& pl = rbp.getPlacement();
  const auto nodes = hg.getEdgeByIdx(net).nodes();
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  for (unsigned k = 0; k < nodes.size(); ++k) {
    const unsigned v = nodes[k]->getIndex();
    // The offset is looked up by the pin's position k on the net, not by node, so a node occurring
    // twice contributes both of its pins.
    const BBox b = hg.nodesOnEdgePinOffsetBBox(k, net, pl.getOrient(v));
    x0 = std::min(x0, pl[v].x + b.xMin);
    y0 = std::min(y0, pl[v].y + b.yMin);
    x1 = std::max(x1, pl[v].x + b.xMax);
    y1 = std::max(y1, pl[v].y + b.yMax);
  }
  // Without the empty case the start values would be returned as a length of -4e300.
  return nodes.empty() ? 0.0 : (x1 - x0) + (y1 - y0);
}

// Every net counts with the same weight, which makes this an independent reference for the
// wirelengths the optimisers report.
inline double totalPinBoxHP(const RBPlacement& rbp) {
  double s = 0;
  for (unsigned e = 0; e < rbp.getHGraph().getNumEdges(); ++e) s += netPinBoxHP(rbp, e);
  return s;
}

}  // namespace dptest

#endif
