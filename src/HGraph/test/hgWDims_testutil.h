// Helpers of the dimensioned-netlist tests: designs from text, pin-table
// checks, the lines of written files.
#ifndef HGRAPH_TEST_HGWDIMS_TESTUTIL_H
#define HGRAPH_TEST_HGWDIMS_TESTUTIL_H

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "HGraph/hgWDims.h"
#include "testsupport/testFiles.h"
#include "hgTestFiles.h"

namespace hgwdtest {

using hgtest::ScratchDir;

// A node file with the given node lines and terminal count.
inline std::string nodesFile(unsigned numNodes, unsigned numTerminals, const std::string& lines) {
  return "VESK nodes 1.0\n# comment\n\nNumNodes : " + std::to_string(numNodes) +
         "\nNumTerminals : " + std::to_string(numTerminals) + "\n" + lines;
}

inline std::string netsFile(unsigned numNets, unsigned numPins, const std::string& lines) {
  return "VESK nets 1.0\n\nNumNets : " + std::to_string(numNets) +
         "\nNumPins : " + std::to_string(numPins) + "\n" + lines;
}

// n nodes named c0, c1, ... (the first `terms` of them terminals), sizes
// given or 1 x 1, no nets yet.
inline std::unique_ptr<HGraphWDimensions> openGraph(unsigned n, unsigned terms = 0,
                                                    const std::vector<double>& heights = {},
                                                    const std::vector<double>& widths = {},
                                                    const HGraphParameters& params = {}) {
  auto hg = std::make_unique<HGraphWDimensions>(n, 1, params, heights, widths);
  for (unsigned i = 0; i < n; ++i) hg->getNodeNames().push_back("c" + std::to_string(i));
  // Terminals are the first nodes; the count is read from the files normally.
  struct Access : HGraphWDimensions {
    static unsigned HGraphBase::*terminals() { return &Access::_numTerminals; }
  };
  (*hg).*Access::terminals() = terms;
  return hg;
}

// Reads `nodes` and `nets` text (and `wts` when not empty) written into
// `dir` as d.nodes, d.nets, d.wts.
inline std::unique_ptr<HGraphWDimensions> readDesign(const ScratchDir& dir,
                                                     const std::string& nodes,
                                                     const std::string& nets,
                                                     const HGraphParameters& params = {},
                                                     const std::string& wts = "") {
  hgtest::writeText(dir / "d.nodes", nodes);
  hgtest::writeText(dir / "d.nets", nets);
  std::unique_ptr<HGraphWDimensions> hg;
  const std::string nodesName = dir / "d.nodes", netsName = dir / "d.nets", wtsName = dir / "d.wts";
  if (!wts.empty()) hgtest::writeText(wtsName, wts);
  hgtest::captureStdout([&] {
    hg = std::make_unique<HGraphWDimensions>(nodesName.c_str(), netsName.c_str(),
                                             wts.empty() ? nullptr : wtsName.c_str(), params);
  });
  return hg;
}

// Reads a design through its .aux file.
inline std::unique_ptr<HGraphWDimensions> readAux(const std::string& auxName,
                                                  const HGraphParameters& params = {}) {
  std::unique_ptr<HGraphWDimensions> hg;
  hgtest::captureStdout(
      [&] { hg = std::make_unique<HGraphWDimensions>(auxName.c_str(), nullptr, nullptr, params); });
  return hg;
}

// Position of the m-th occurrence of edge e in node n's list.
inline unsigned positionOnNode(const HGFNode& n, unsigned e, unsigned occurrence) {
  auto list = n.edges();
  for (unsigned k = 0; k < list.size(); ++k)
    if (list[k]->getIndex() == e && occurrence-- == 0) return k;
  return UINT_MAX;
}

// Both slots of every pin name the same table entry, every slot in range.
inline void expectPinTablesPaired(const HGraphWDimensions& hg) {
  ASSERT_EQ(hg._noeFirst.size(), hg.getNumEdges() + 1);
  ASSERT_EQ(hg._eonFirst.size(), hg.getNumNodes() + 1);
  for (unsigned e = 0; e < hg.getNumEdges(); ++e) {
    auto nodes = hg.getEdgeByIdx(e).nodes();
    std::vector<unsigned> seen(hg.getNumNodes(), 0);
    for (unsigned k = 0; k < nodes.size(); ++k) {
      const unsigned n = nodes[k]->getIndex();
      const unsigned pos = positionOnNode(*nodes[k], e, seen[n]++);
      ASSERT_NE(pos, UINT_MAX) << "edge " << e << " node " << n;
      const unsigned noe = hg._noePinIdx[hg._noeFirst[e] + k];
      const unsigned eon = hg._eonPinIdx[hg._eonFirst[n] + pos];
      EXPECT_EQ(noe, eon) << "edge " << e << " position " << k;
      EXPECT_LT(noe, hg._pinOffsets.size());
    }
  }
}

using zovtest::lines;

// s right-aligned in a field of w.
inline std::string pad(const std::string& s, std::size_t w = 10) {
  return s.size() >= w ? s : std::string(w - s.size(), ' ') + s;
}

// Lines after the header block (format line, three info lines, empty line).
inline std::vector<std::string> body(const std::string& text) {
  auto all = lines(text);
  EXPECT_GE(all.size(), 5u);
  EXPECT_EQ(all[1].rfind("# Created", 0), 0u) << all[1];
  EXPECT_EQ(all[2].rfind("# User", 0), 0u) << all[2];
  EXPECT_EQ(all[3].rfind("# Platform", 0), 0u) << all[3];
  EXPECT_EQ(all[4], "");
  return std::vector<std::string>(all.begin() + 5, all.end());
}

}  // namespace hgwdtest

#endif
