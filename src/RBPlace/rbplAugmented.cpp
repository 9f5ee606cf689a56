// Augmented design writers: the design with dummy cells that take up
// whitespace, with tether terminals around chosen cells, or with added cells
// beside the most congested ones. The netlist files come from the augmented
// writers of the netlist; the rows, the placement, the storage elements and
// the .aux are written here.
#include <cfloat>
#include <cmath>
#include <iostream>
#include <string>
#include <vector>

#include "HGraph/hgWDims.h"
#include "RBPlace/rbplCompanion.h"
#include "RBPlace/rbplTextOut.h"
#include "RBPlace/rbplace.h"
#include "ZovCommon/zovassert.h"

namespace {

// The test looks at x alone: anything up to 1e308, negative values included, counts as placed,
// while a larger x or a NaN (which compares false) marks a node that gets no line in the .pl.
bool isPlaced(const Point& p) { return p.x <= 1e308; }

// The ordinary line of every placed node.
void writePlacedNodes(std::ostream& out, const RBPlacement& rbp) {
  std::string buf;
  for (unsigned i = 0; i < rbp._placement.size(); ++i)
    if (isPlaced(rbp._placement[i])) rbcompanion::appendNodeLine(buf, rbp, i);
  out << buf;
}

// The storage elements under their own names, then the .aux.
void writeLgtAndAux(const RBPlacement& rbp, const std::string& base) {
  // The .lgt comes first because its result decides whether the .aux lists it; a design without
  // storage elements gets an .aux without that entry. Callers run this after the netlist writer,
  // whose .aux is replaced here.
  const bool lgt = rbcompanion::writeLgt(
      rbp, base, [&rbp](unsigned i) { return rbp._hgWDims->getNodeByIdx(i).getName(); });
  rbcompanion::writeAux(base, lgt);
}

}  // namespace

// The target percentage is measured against the site area, not against the present whitespace.
// With S = 1000, N = 700 and a target of 10, the whitespace is 300, the share to keep is 100, and
// D = 200 is the area handed to the netlist writer for dummy cells.
void RBPlacement::saveAsNodesNetsWtsWDummy(const char* baseName, double whitespacePercent,
                                           bool macrosAsTerminals) {
  const double S = getSitesArea();
  const double N = _hgWDims->getNodesArea();
  // Without sites there is neither whitespace to measure nor a site width.
  if (!(S > 0) || _coreRows.empty()) {
    zovwarn(false,
            "saveAsNodesNetsWtsWDummy: the rows hold no sites; " << baseName << " not written");
    return;
  }
  std::cout << "Old White Space is " << (S - N) * 100 / S << " %" << std::endl;
  double D = (S - N) - S * whitespacePercent * 0.01;
  // A design that already has less whitespace than the target would give a negative area; it asks
  // for no dummy area instead.
  if (D < 0) D = 0;
  const double R = getMaxHeightCoreRow();
  const double siteWidth = _coreRows.front()._siteWidth;
  if (macrosAsTerminals) _hgWDims->markNodesAsMacro(DBL_MAX, R);
  _hgWDims->saveAsNodesNetsWtsWDummy(baseName, siteWidth, R, D, macrosAsTerminals);
  saveAsSCL(baseName);
  const std::string base(baseName);
  std::ofstream out;
  // Declared after `out`, so it is destroyed before it and still finds a live stream when the
  // function ends.
  const rbtext::CheckedClose closeCheck(out, base + ".pl", "placement file");
  if (rbcompanion::openPl(out, base + ".pl")) writePlacedNodes(out, *this);
  writeLgtAndAux(*this, base);
}

void RBPlacement::saveAsNodesNetsWtsWTether(const char* baseName, double tetherPercent,
                                            double tetherBoxFraction, bool readConstraintNodes,
                                            bool readConstraintNets, double aspectRatio,
                                            double whitespacePercent) {
  std::vector<unsigned> tethered;
  _hgWDims->saveAsNodesNetsWtsWTether(baseName, tetherPercent, tethered, readConstraintNodes,
                                      readConstraintNets);
  saveAsSCL(baseName);
  const std::string base(baseName);
  std::ofstream out;
  const rbtext::CheckedClose closeCheck(out, base + ".pl", "placement file");
  const bool plOpen = rbcompanion::openPl(out, base + ".pl");

  // The tether box is sized from the core as it stands before the reshape below; reading it
  // afterwards could give another size.
  const BBox core = getBBox(false);
  const double tw = tetherBoxFraction * (core.xMax - core.xMin);
  const double th = tetherBoxFraction * (core.yMax - core.yMin);
  reshapePlacement(aspectRatio, whitespacePercent, "newPl.pl");

  // Written after the reshape, so node lines and tether corners both use the coordinates
  // `_placement` holds now.
  if (plOpen) {
    writePlacedNodes(out, *this);
    std::string buf;
    for (std::size_t k = 0; k < tethered.size(); ++k) {
      const Point& p = _placement[tethered[k]];
      // Corners run counter-clockwise from the lower left, centred on the cell's placement point.
      // With tw = 20 and p.x = 50 the x values are 40, 60, 60, 40. The position k in `tethered`
      // fixes the names: k = 2 gives dummyTerm8 to dummyTerm11.
      const double xs[4] = {p.x - tw / 2, p.x + tw / 2, p.x + tw / 2, p.x - tw / 2};
      const double ys[4] = {p.y - th / 2, p.y - th / 2, p.y + th / 2, p.y + th / 2};
      for (unsigned m = 0; m < 4; ++m)
        buf += "dummyTerm" + std::to_string(4 * k + m) + " " + rbtext::num(xs[m]) + " " +
               rbtext::num(ys[m]) + "\n";
    }
    out << buf;
  }
  writeLgtAndAux(*this, base);
}

void RBPlacement::saveAsNodesNetsWtsWCongInfo(const char* baseName, double whitespacePercent,
                                              std::vector<double>& horizCongestion,
                                              std::vector<double>& vertCongestion) {
  const double S = getSitesArea();
  const double N = _hgWDims->getNodesArea();
  // Here the percentage is a share of the whitespace itself, unlike in the dummy writer: S = 1000,
  // N = 700 and 10 percent give A = 30.
  const double A = whitespacePercent * 0.01 * (S - N);
  _hgWDims->saveAsNodesNetsWtsWCongInfo(baseName, horizCongestion, vertCongestion, A,
                                        getMaxHeightCoreRow());
  saveAsSCL(baseName);
  const std::string base(baseName);
  std::ofstream out;
  const rbtext::CheckedClose closeCheck(out, base + ".pl", "placement file");
  if (rbcompanion::openPl(out, base + ".pl")) writePlacedNodes(out, *this);
  writeLgtAndAux(*this, base);
}
