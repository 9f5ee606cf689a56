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
//   in_blockages k       (movable cells and macros in a placement blockage)
// The exit status is 0 for a legal placement and 1 otherwise.
#include <iostream>
#include <memory>

#include "RBPlace/rbplace.h"
#include "ZovCommon/numFormat.h"
#include "detail-placement/legality.h"
#include "nullBuf.h"
#include "placedDesign.h"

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

  std::cout << "cells " << c.cells << "\n"
            << "overlaps " << c.overlaps << "\n"
            << "off_site " << c.offSite << "\n"
            << "outside_rows " << c.outsideRows << "\n"
            << "movable_overlap " << exactNum(movable) << "\n"
            << "macros_on_fixed " << c.macrosOnFixed << "\n"
            << "macros_on_macros " << c.macrosOnMacros << "\n"
            << "in_blockages " << c.inBlockages << "\n";
  return c.legal() ? 0 : 1;
}
