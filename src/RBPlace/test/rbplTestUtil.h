// Test helpers: a scratch directory, small design files, captured output.
#ifndef RBPLACE_TEST_RBPLTESTUTIL_H
#define RBPLACE_TEST_RBPLTESTUTIL_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "RBPlace/rbplace.h"
#include "testsupport/testFiles.h"

namespace rbtest {

using zovtest::fileExists;
using zovtest::readText;
using zovtest::ScratchDir;
using zovtest::writeText;

// One row block of an .scl file with one sub-row per (origin, sites) pair.
inline std::string rowBlock(double y, double height, const char* orient,
                            const std::vector<std::pair<double, unsigned>>& subRows,
                            double siteWidth = 1, double siteSpacing = 1,
                            const char* symmetry = "Y") {
  // Numbers are printed with the stream's default six digits, so larger or finer coordinates would
  // be rounded in the file.
  std::ostringstream s;
  s << "CoreRow Horizontal\n"
    << "  Coordinate   : " << y << "\n"
    << "  Height       : " << height << "\n"
    << "  Sitewidth    : " << siteWidth << "\n"
    << "  Sitespacing  : " << siteSpacing << "\n"
    << "  Siteorient   : " << orient << "\n";
  // A null pointer leaves the symmetry line out altogether.
  if (symmetry) s << "  Sitesymmetry : " << symmetry << "\n";
  // An empty list gives a row block without any sub-row.
  for (const auto& sr : subRows)
    s << "  SubrowOrigin : " << sr.first << "  Numsites : " << sr.second << "\n";
  s << "End\n";
  return s.str();
}

// The files of a design; empty members are not written.
struct Design {
  // Each member is the full text of one file, headers included. The counts in the headers are not
  // computed, so a test that adds a node or pin has to adjust them.
  std::string nodes, nets, wts, pl, scl, lgt;
  std::string auxLine;  // default: RowBasedPlacement naming the files written

  // Writes <dir>/<base>.* and returns the .aux path.
  std::string write(const ScratchDir& dir, const std::string& base = "d") const {
    std::string names;
    // Writes one file and notes its name. The order of the calls below is the order of names in
    // the .aux: a design with nodes, nets, pl and scl gives "RowBasedPlacement : d.nodes d.nets
    // d.pl d.scl".
    auto put = [&](const std::string& ext, const std::string& text) {
      if (text.empty()) return;
      writeText(dir / (base + ext), text);
      names += " " + base + ext;
    };
    put(".nodes", nodes);
    put(".nets", nets);
    put(".wts", wts);
    put(".pl", pl);
    put(".scl", scl);
    put(".lgt", lgt);
    // Comes last because the list of names is complete only now. A given auxLine replaces the
    // whole text, so it has to bring its own newline.
    writeText(dir / (base + ".aux"),
              auxLine.empty() ? "RowBasedPlacement :" + names + "\n" : auxLine);
    return dir / (base + ".aux");
  }
};

// Three rows (y 0, 10, 20; N, FS, N) of one sub-row [0, 100]; cells a0..a5
// (height 10), macro m0 (4 x 25), pads p1, p2 (1 x 1).
inline Design smallDesign() {
  Design d;
  d.nodes =
      "BENCH nodes 1.0\n\nNumNodes : 9\nNumTerminals : 2\n"
      "  a0 4 10\n  a1 6 10\n  a2 2 10\n  a3 8 10\n  a4 3 10\n  a5 5 10\n"
      "  m0 4 25\n  p1 1 1 terminal\n  p2 1 1 terminal\n";
  d.nets =
      "BENCH nets 1.0\n\nNumNets : 4\nNumPins : 11\n"
      "NetDegree : 3 n0\n  a0 O : 1 2\n  a1 I : -2 0.5\n  p1 I\n"
      "NetDegree : 3 n1\n  a2 O : 0 -3\n  a3 I : 3 4\n  m0 I : 1 10\n"
      "NetDegree : 2 n2\n  a4 B : -1 -1\n  a5 B : 2 2\n"
      "NetDegree : 3 n3\n  a0 I : -1 -4\n  a5 O : 0 0\n  p2 I : 0 0\n";
  // The cells at y 10 are FS to match their row. m0 reaches from y 0 to 25, over two full rows and
  // half of the third, and both pads lie outside the rows' span in x.
  d.pl =
      "BENCH pl 1.0\n\n"
      "a0 10 0 : N\na1 30 0 : N\na2 5 10 : FS\na3 50 10 : FS\na4 70 20 : N\n"
      "a5 20 20 : N\nm0 80 0 : N\np1 -5 5 : N\np2 105 25 : N\n";
  d.scl = "BENCH scl 1.0\n\nNumRows : 3\n\n" + rowBlock(0, 10, "N", {{0, 100}}) +
          rowBlock(10, 10, "FS", {{0, 100}}) + rowBlock(20, 10, "N", {{0, 100}});
  return d;
}

// Declared early because loadQuiet uses it before its definition.
inline RBPlacement::Parameters quietParams();

// A design of `cells` cells (widths 1..5, height 10) and two pads, rows at
// y = 0, 10, ... with the given sub-rows, random two- and three-pin nets; all
// cells at the origin.
inline Design gridDesign(unsigned cells, unsigned rows,
                         const std::vector<std::pair<double, unsigned>>& subRows,
                         unsigned seed = 1) {
  // The generator is written out so that a seed gives the same design with every standard library.
  // Unsigned arithmetic wraps around, which the recurrence relies on.
  unsigned s = seed * 2654435761u + 1;
  auto rnd = [&s](unsigned n) {
    s = s * 1664525u + 1013904223u;
    // The low bits of such a generator repeat after short periods, so they are dropped before the
    // remainder is taken; n must not be 0.
    return (s >> 8) % n;
  };
  Design d;
  std::ostringstream nodes, nets, pl, scl;
  nodes << "G nodes 1.0\nNumNodes : " << cells + 2 << "\nNumTerminals : 2\n";
  for (unsigned i = 0; i < cells; ++i) nodes << "a" << i << " " << 1 + rnd(5) << " 10\n";
  nodes << "p1 1 1 terminal\np2 1 1 terminal\n";
  const unsigned numNets = cells;
  // Nets are collected apart because the header, which comes first in the file, needs the total
  // number of pins.
  std::ostringstream body;
  unsigned pins = 0;
  for (unsigned e = 0; e < numNets; ++e) {
    const unsigned deg = 2 + rnd(2);
    body << "NetDegree : " << deg << "\n";
    for (unsigned k = 0; k < deg; ++k) {
      // The first pin of net e is cell e, so each cell is on at least one net. Other pins are
      // drawn from cells and pads alike and may repeat a node; with 5 cells, 5 means p1 and 6
      // means p2.
      const unsigned v = k == 0 ? e : rnd(cells + 2);
      const std::string name =
          v < cells ? "a" + std::to_string(v) : "p" + std::to_string(v - cells + 1);
      body << "  " << name << (k == 0 ? " O" : " I") << "\n";
    }
    pins += deg;
  }
  nets << "G nets 1.0\nNumNets : " << numNets << "\nNumPins : " << pins << "\n" << body.str();
  pl << "G pl 1.0\n";
  for (unsigned i = 0; i < cells; ++i) pl << "a" << i << " 0 0 : N\n";
  pl << "p1 -20 -20 : N\np2 -20 -40 : N\n";
  scl << "G scl 1.0\nNumRows : " << rows << "\n";
  for (unsigned r = 0; r < rows; ++r) scl << rowBlock(10.0 * r, 10, r % 2 ? "FS" : "N", subRows);
  d.nodes = nodes.str();
  d.nets = nets.str();
  d.pl = pl.str();
  d.scl = scl.str();
  return d;
}

inline std::unique_ptr<RBPlacement> loadQuiet(const std::string& aux) {
  // Only one capture of stdout can be active at a time, so this must not be called inside another
  // one. Messages on stderr still get through.
  testing::internal::CaptureStdout();
  auto p = std::make_unique<RBPlacement>(aux.c_str(), quietParams());
  testing::internal::GetCapturedStdout();
  return p;
}

inline RBPlacement::Parameters quietParams() {
  const char* argv[] = {"test", "-verb", "0_0_0"};
  return RBPlacement::Parameters(3, argv);
}

}  // namespace rbtest

#endif
