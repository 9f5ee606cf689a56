// Small netlists, placements and designs for the congestion map tests.
#ifndef CONGESTION_TEST_CONGTESTUTIL_H
#define CONGESTION_TEST_CONGTESTUTIL_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "HGraph/hgWDims.h"
#include "RBPlace/rbplace.h"
#include "testsupport/testFiles.h"

namespace congtest {

// One pin: node and offset (from the lower-left corner, orientation N) with
// optional half extents.
struct Pin {
  unsigned node;
  float x = 0.0f;
  float y = 0.0f;
  float halfW = 0.0f;
  float halfH = 0.0f;
};
using Net = std::vector<Pin>;

// A netlist of n nodes (the first `terminals` of them terminals) of the given
// sizes (1 x 1 when empty) and nets.
inline std::unique_ptr<HGraphWDimensions> makeGraph(unsigned n, const std::vector<Net>& nets,
                                                    std::vector<double> widths = {},
                                                    std::vector<double> heights = {},
                                                    unsigned terminals = 0) {
  if (widths.empty()) widths.assign(n, 1.0);
  if (heights.empty()) heights.assign(n, 1.0);
  HGraphParameters params;
  params.verbosity = Verbosity("silent");
  auto hg = std::make_unique<HGraphWDimensions>(n, 1, params, heights, widths);
  for (unsigned i = 0; i < n; ++i) hg->getNodeNames().push_back("c" + std::to_string(i));
  // The terminal count is normally read from the files.
  struct Access : HGraphWDimensions {
    static unsigned HGraphBase::*numTerminals() { return &Access::_numTerminals; }
  };
  (*hg).*Access::numTerminals() = terminals;
  for (unsigned e = 0; e < nets.size(); ++e) {
    hg->addEdge(1.0);
    for (const Pin& p : nets[e]) {
      HGWDimsPin q;
      q.nodeIdx = p.node;
      q.edgeIdx = e;
      q.pin = PinPoint{p.x, p.y, p.halfW, p.halfH};
      hg->_srcSnkPinQueue.push_back(q);
    }
  }
  hg->finalize();
  return hg;
}

inline RBPlacement::Parameters quietParams() {
  RBPlacement::Parameters p;
  p.verb = Verbosity("silent");
  p.verbosity = Verbosity("silent");
  return p;
}

// `numRows` rows of height rowH from (x0, y0), each one sub-row of `sites`
// sites of width 1.
inline std::vector<RBPCoreRow> makeRows(unsigned numRows, double rowH, unsigned sites,
                                        double x0 = 0.0, double y0 = 0.0) {
  std::vector<RBPCoreRow> rows;
  for (unsigned r = 0; r < numRows; ++r) {
    rows.emplace_back(Orient("N"), rowH, 1.0, Symmetry("Y"), 1.0, y0 + r * rowH);
    rows.back().appendNewSubRow(x0, x0 + sites);
  }
  return rows;
}

// A design over the rows, the cells at the given points (orientation N).
inline std::unique_ptr<RBPlacement> makeDesign(std::unique_ptr<HGraphWDimensions> hg,
                                               const std::vector<Point>& locs,
                                               const std::vector<RBPCoreRow>& rows) {
  PlacementWOrient pl(locs);
  testing::internal::CaptureStdout();
  auto rbp = std::make_unique<RBPlacement>(hg.release(), pl, &rows, quietParams());
  testing::internal::GetCapturedStdout();
  return rbp;
}

// Deterministic small generator (SplitMix64).
struct Rng {
  std::uint64_t s;
  explicit Rng(std::uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 7) {}
  std::uint64_t next() {
    std::uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  double uniform(double lo, double hi) { return lo + (hi - lo) * ((next() >> 11) * 0x1.0p-53); }
  unsigned below(unsigned n) { return unsigned(next() % n); }
};

// Random nets of 2..maxDeg distinct nodes with random pin offsets inside 1 x 1 nodes.
inline std::vector<Net> randomNets(Rng& rng, unsigned n, unsigned numNets, unsigned maxDeg) {
  std::vector<Net> nets;
  for (unsigned e = 0; e < numNets; ++e) {
    const unsigned deg = 2 + rng.below(maxDeg - 1);
    Net net;
    std::vector<unsigned> used;
    while (net.size() < deg) {
      const unsigned v = rng.below(n);
      bool dup = false;
      for (unsigned u : used) dup = dup || u == v;
      if (dup) continue;
      used.push_back(v);
      net.push_back(Pin{v, float(rng.uniform(0, 1)), float(rng.uniform(0, 1))});
    }
    nets.push_back(net);
  }
  return nets;
}

using zovtest::readLines;
using zovtest::readText;
using zovtest::ScratchDir;

// Runs a shell command; its exit status, with its output in `out`.
inline int runCommand(const std::string& cmd, std::string* out = nullptr) {
  std::string full = cmd + " 2>&1";
  FILE* p = popen(full.c_str(), "r");
  if (!p) return -1;
  std::string text;
  char buf[4096];
  std::size_t k;
  while ((k = fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, k);
  const int rc = pclose(p);
  if (out) *out = text;
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

inline bool haveTool(const char* name) {
  return runCommand(std::string("command -v ") + name + " >/dev/null") == 0;
}

inline std::string shellQuote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'')
      q += "'\\''";
    else
      q += c;
  }
  return q + "'";
}

}  // namespace congtest

#endif
