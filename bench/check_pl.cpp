// check_pl: the legality of a placement of a Bookshelf design, as a run's
// final report judges it.
//
//   check_pl DESIGN.aux PLACED.pl
//
// The output is exactly:
//   cells n              (movable standard cells checked)
//   overlaps k           (cells overlapping a cell or an obstacle)
//   off_site k
//   outside_rows k
//   movable_overlap a    (area: movable objects, macros included, with
//                         each other and with fixed objects)
//   macros_on_fixed k    (movable macros overlapping a fixed object)
//   macros_on_macros k   (movable macros overlapping another movable macro)
// The exit status is 0 for a legal placement and 1 otherwise.
#include <iostream>
#include <memory>
#include <vector>

#include "HGraph/hgWDims.h"
#include "RBPlace/rbplace.h"
#include "ZovCommon/numFormat.h"
#include "detail-placement/legality.h"
#include "nullBuf.h"
#include "placedDesign.h"

namespace {

BBox nodeBox(const RBPlacement& rbp, unsigned i) {
  const HGraphWDimensions& hg = rbp.getHGraph();
  const PlacementWOrient& pl = rbp.getPlacement();
  double w = hg.getNodeWidth(i), h = hg.getNodeHeight(i);
  if (pl.getOrient(i).isRotated90()) std::swap(w, h);
  return BBox(pl[i].x, pl[i].y, pl[i].x + w, pl[i].y + h);
}

bool overlap(const BBox& a, const BBox& b) {
  const double tol = 1e-6;
  return a.xMin < b.xMax - tol && b.xMin < a.xMax - tol && a.yMin < b.yMax - tol &&
         b.yMin < a.yMax - tol;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: check_pl DESIGN.aux PLACED.pl\n";
    return 2;
  }
  NullBuf nullBuf;
  std::streambuf* saved = std::cout.rdbuf(&nullBuf);
  const std::unique_ptr<RBPlacement> placed = readPlacedDesign("check_pl", argv[1], argv[2]);
  RBPlacement& rbp = *placed;
  const LegalityCounts c = checkLegality(rbp);
  const double movable = rbp.calcOverlapGeneric(1, false);
  std::cout.rdbuf(saved);

  const HGraphWDimensions& hg = rbp.getHGraph();
  std::vector<unsigned> macros, fixed;
  for (unsigned i = 0; i < hg.getNumNodes(); ++i) {
    if (rbp.isFixed(i))
      fixed.push_back(i);
    else if (i >= hg.getNumTerminals() && rbp.isCoreCell(i) && hg.isNodeMacro(i))
      macros.push_back(i);
  }
  unsigned onFixed = 0, onMacros = 0;
  for (unsigned m : macros) {
    const BBox b = nodeBox(rbp, m);
    for (unsigned f : fixed)
      if (overlap(b, nodeBox(rbp, f))) {
        ++onFixed;
        break;
      }
    for (unsigned o : macros)
      if (o != m && overlap(b, nodeBox(rbp, o))) {
        ++onMacros;
        break;
      }
  }
  std::cout << "cells " << c.cells << "\n"
            << "overlaps " << c.overlaps << "\n"
            << "off_site " << c.offSite << "\n"
            << "outside_rows " << c.outsideRows << "\n"
            << "movable_overlap " << exactNum(movable) << "\n"
            << "macros_on_fixed " << onFixed << "\n"
            << "macros_on_macros " << onMacros << "\n";
  return c.legal() && !(movable > 0) ? 0 : 1;
}
