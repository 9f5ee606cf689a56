// check_pl: the legality of a placement of a Bookshelf design, as a run's
// final report judges it.
//
//   check_pl DESIGN.aux PLACED.pl [-symmetry] [-grid G] [-die X0 Y0 X1 Y1 [X2 Y2 ...]]
//
// -symmetry judges orientations by the nodes' symmetries as a LEF/DEF run
// does (an empty one allows no turn or mirror beyond the row's); -grid G
// asks every movable position to be a multiple of G; -die asks every
// movable object to lie inside the die, as a LEF/DEF run's DIEAREA does:
// two points are the corners of a box, more the corners of a polygon in
// order.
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
//   wrong_orient k       (movable objects in an orientation their symmetry or row forbids)
//   off_grid k           (movable objects off the grid)
//   outside_die k        (movable objects outside the die; 0 without -die)
// The exit status is 0 for a legal placement and 1 otherwise.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <vector>

#include "RBPlace/rbplace.h"
#include "ZovCommon/numFormat.h"
#include "detail-placement/legality.h"
#include "geometry/outline.h"
#include "nullBuf.h"
#include "placedDesign.h"

int main(int argc, char** argv) {
  bool symmetry = false;
  double grid = 0;
  BBox die;
  std::vector<Point> outline;
  bool usage = argc < 3;
  auto number = [&](int a, double& v) {
    char* end = nullptr;
    v = std::strtod(argv[a], &end);
    return end != argv[a] && *end == '\0' && std::isfinite(v);
  };
  for (int a = 3; a < argc && !usage; ++a) {
    if (std::strcmp(argv[a], "-symmetry") == 0) {
      symmetry = true;
    } else if (std::strcmp(argv[a], "-grid") == 0 && a + 1 < argc) {
      char* end = nullptr;
      grid = std::strtod(argv[++a], &end);
      usage = end == argv[a] || *end != '\0' || !(grid > 0);
    } else if (std::strcmp(argv[a], "-die") == 0) {
      // Points up to the next word that is not a number.
      std::vector<Point> pts;
      double x, y;
      while (a + 2 < argc && number(a + 1, x) && number(a + 2, y)) {
        pts.emplace_back(x, y);
        a += 2;
      }
      usage = pts.size() < 2 || (a + 1 < argc && number(a + 1, x));
      if (usage) break;
      if (pts.size() == 2) {
        die = BBox(pts[0].x, pts[0].y, pts[1].x, pts[1].y);
      } else {
        die = BBox();
        for (const Point& p : pts) die.add(p.x, p.y);
        if (!outlineIsItsBox(pts)) outline = pts;
      }
      usage = die.isEmpty();
    } else {
      usage = true;
    }
  }
  if (usage) {
    std::cerr << "usage: check_pl DESIGN.aux PLACED.pl [-symmetry] [-grid G] [-die X0 Y0 X1 Y1 "
                 "[X2 Y2 ...]]\n";
    return 2;
  }
  NullBuf nullBuf;
  std::streambuf* saved = std::cout.rdbuf(&nullBuf);
  const std::unique_ptr<RBPlacement> placed = readPlacedDesign("check_pl", argv[1], argv[2]);
  RBPlacement& rbp = *placed;
  rbp.setSymmetriesStated(symmetry);
  rbp.setManufacturingGrid(grid);
  rbp.setDieArea(die);
  rbp.setDieOutline(outline);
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
            << "in_blockages " << c.inBlockages << "\n"
            << "wrong_orient " << c.wrongOrient << "\n"
            << "off_grid " << c.offGrid << "\n"
            << "outside_die " << c.outsideDie << "\n";
  return c.legal() ? 0 : 1;
}
