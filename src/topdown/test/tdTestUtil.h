// Test helpers of the top-down placer: small Bookshelf designs written to a
// scratch directory and loaded, and quiet placer options.
#ifndef TOPDOWN_TEST_TDTESTUTIL_H
#define TOPDOWN_TEST_TDTESTUTIL_H

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "HGraph/hgWDims.h"
#include "RBPlace/rbplace.h"
#include "testsupport/testFiles.h"
#include "topdown/brovaParams.h"
#include "topdown/brovaPlacer.h"

namespace tdtest {

struct Node {
  std::string name;
  double w = 1, h = 10;
  bool terminal = false;
  double x = 0, y = 0;
  bool fixed = false;
  std::string orient = "N";
};

struct Pin {
  std::string node;
  double dx = 0, dy = 0;
};

// Rows of equal sites: numRows rows of height rowHeight from y0, each one
// sub-row of numSites sites from x0.
struct Design {
  std::vector<Node> nodes;
  std::vector<std::vector<Pin>> nets;
  unsigned numRows = 5;
  double rowHeight = 10, siteWidth = 1, siteSpacing = 1, x0 = 0, y0 = 0;
  unsigned numSites = 100;

  // Writes the five files and the .aux; returns the .aux path.
  std::string write(const zovtest::ScratchDir& dir, const std::string& base = "t") const {
    std::ostringstream nodesF, netsF, wtsF, plF, sclF;
    unsigned numTerms = 0;
    for (const Node& n : nodes) numTerms += n.terminal;
    nodesF << "BENCH nodes 1.0\n\nNumNodes : " << nodes.size() << "\nNumTerminals : " << numTerms
           << "\n";
    wtsF << "BENCH wts 1.0\n\n";
    plF << "BENCH pl 1.0\n\n";
    for (const Node& n : nodes) {
      nodesF << "  " << n.name << " " << n.w << " " << n.h << (n.terminal ? " terminal" : "")
             << "\n";
      if (!n.terminal) wtsF << "  " << n.name << " " << n.w * n.h << "\n";
      plF << n.name << " " << n.x << " " << n.y << " : " << n.orient << (n.fixed ? " /FIXED" : "")
          << "\n";
    }
    unsigned pins = 0;
    for (const auto& net : nets) pins += static_cast<unsigned>(net.size());
    netsF << "BENCH nets 1.0\n\nNumNets : " << nets.size() << "\nNumPins : " << pins << "\n";
    for (std::size_t k = 0; k < nets.size(); ++k) {
      netsF << "NetDegree : " << nets[k].size() << " n" << k << "\n";
      for (std::size_t j = 0; j < nets[k].size(); ++j)
        netsF << "  " << nets[k][j].node << (j == 0 ? " O" : " I") << " : " << nets[k][j].dx << " "
              << nets[k][j].dy << "\n";
    }
    sclF << "BENCH scl 1.0\n\nNumRows : " << numRows << "\n\n";
    for (unsigned r = 0; r < numRows; ++r)
      sclF << "CoreRow Horizontal\n  Coordinate   : " << y0 + r * rowHeight
           << "\n  Height       : " << rowHeight << "\n  Sitewidth    : " << siteWidth
           << "\n  Sitespacing  : " << siteSpacing
           << "\n  Siteorient   : N\n  Sitesymmetry : Y\n  SubrowOrigin : " << x0
           << " Numsites : " << numSites << "\nEnd\n";
    zovtest::writeText(dir / (base + ".nodes"), nodesF.str());
    zovtest::writeText(dir / (base + ".nets"), netsF.str());
    zovtest::writeText(dir / (base + ".wts"), wtsF.str());
    zovtest::writeText(dir / (base + ".pl"), plF.str());
    zovtest::writeText(dir / (base + ".scl"), sclF.str());
    const std::string aux = dir / (base + ".aux");
    zovtest::writeText(aux, "RowBasedPlacement : " + base + ".nodes " + base + ".nets " + base +
                                ".wts " + base + ".pl " + base + ".scl\n");
    return aux;
  }
};

inline std::unique_ptr<RBPlacement> load(const std::string& aux) {
  RBPlacement::Parameters p;
  p.verb = Verbosity("0_0_0");
  return std::make_unique<RBPlacement>(aux.c_str(), p);
}

// Options from a list of arguments (the program name is added).
inline BrovaParameters params(std::vector<std::string> args) {
  std::vector<const char*> argv{"prog"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  return BrovaParameters(static_cast<int>(argv.size()), argv.data());
}

// Quiet options, no cut-line file; more arguments appended.
inline BrovaParameters quiet(std::vector<std::string> more = {}) {
  std::vector<std::string> args{"-verb", "0_0_0", "-noPredeterminedCutlines"};
  args.insert(args.end(), more.begin(), more.end());
  return params(args);
}

// A death-test pattern that matches the text literally.
inline std::string literal(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) out += '\\';
    out += c;
  }
  return out;
}

// Standard output and standard error of a scope, taken by done().
struct Captured {
  Captured() {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
  }
  std::string out, err;
  void done() {
    out = testing::internal::GetCapturedStdout();
    err = testing::internal::GetCapturedStderr();
  }
};

// Point sets compared exactly, point by point.
inline bool samePointSet(const std::vector<BrovaPlacer::PtSetPoint>& a,
                         const std::vector<BrovaPlacer::PtSetPoint>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].location.x != b[i].location.x || a[i].location.y != b[i].location.y ||
        a[i].multiplicity != b[i].multiplicity)
      return false;
  return true;
}

inline unsigned nodeIndex(const RBPlacement& rbp, const std::string& name) {
  return rbp.getHGraph().findNodeIndex(name);
}

}  // namespace tdtest

#endif
