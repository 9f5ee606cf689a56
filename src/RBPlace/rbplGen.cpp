// The generated row layout for a bare netlist, pads around it, and the base
// and hypergraph constructors.
#include <cctype>
#include <cmath>
#include <iostream>
#include <string>

#include "HGraph/hgWDims.h"
#include "RBPlace/rbplace.h"
#include "ZovCommon/zovassert.h"

// toupper is undefined for negative values other than EOF, hence the casts: a plain char above 127
// may be negative.
bool nocase_compare(char a, char b) {
  return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
}

namespace {

// Equal sizes are checked first, so one index serves both strings in the loop.
bool equalsNoCase(const std::string& a, const char* b) {
  const std::string bs(b);
  if (a.size() != bs.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!nocase_compare(a[i], bs[i])) return false;
  return true;
}

}  // namespace

// ------------------------------------------------------- generated layout

RBPlacement::RBPlacement(const char* auxName, double aspectRatio, double whitespace,
                         const Parameters& params)
    : _params(params), _self(this) {
  // An aspect ratio of 0 stands for a single row. Otherwise it is width over height.
  zovfatal(aspectRatio == 0.0 || (aspectRatio >= 0.1 && aspectRatio <= 10.0),
           "AspectRatio should be between 0.0 or 1/10th and 10");
  zovfatal(whitespace >= 0.0 && whitespace <= 100.0,
           "Whitespace should be a percentage, between 0 and 100%");
  // The core area is divided by 1 - whitespace / 100, which would be zero here.
  zovfatal(whitespace < 100.0, "Whitespace of 100% leaves no finite core area");

  {
    // What goes wrong while the user's files are read is the files' fault.
    const zov_report::UserErrorScope reading;
    _hgWDims = new HGraphWDimensions(auxName, nullptr, nullptr, params);
  }
  const HGraphWDimensions& hg = *_hgWDims;
  const unsigned n = hg.getNumNodes();
  const unsigned T = hg.getNumTerminals();
  // Terminals hold the indices 0 to T - 1 and core cells T to n - 1. The loops below and
  // placeTerms rely on this order.
  const unsigned M = n - T;
  // Without a core cell, index T would lie past the last node when the row height is read below.
  zovfatal(M > 0, "The netlist has no core cells: there is no row height to build rows from");

  initNodeState(n, T);
  _placement =
      PlacementWOrient(std::vector<Point>(n, Point(0.0, 0.0)), std::vector<Orient>(n, Orient()));

  const Verbosity& verb = _params.verb;
  if (verb.forActions) {
    std::cout << "Loaded netlist only from auxFile" << std::endl
              << " Netlist contains:" << std::endl
              << "    " << T << " terminals" << std::endl
              << "    " << M << " core cells" << std::endl;
  }

  // Pads that differ in size are only reported. placeTerms spaces all of them by the size of pad
  // 0.
  if (T > 0) {
    const double pw = hg.getNodeWidth(0), ph = hg.getNodeHeight(0);
    for (unsigned j = 0; j < T; ++j)
      if (hg.getNodeHeight(j) != ph || hg.getNodeWidth(j) != pw)
        std::cout << "Pad node " << j << "(" << hg.getNodeByIdx(j).getName()
                  << ") is not the same size as other pads" << std::endl;
  }

  // The first core cell sets the row height. Other heights are reported but accepted, and each
  // cell's own height still counts in the area.
  const double h = hg.getNodeHeight(T);
  double totalWidth = 0.0, cellArea = 0.0;
  for (unsigned j = T; j < n; ++j) {
    const double w = hg.getNodeWidth(j);
    if (hg.getNodeHeight(j) != h)
      std::cout << "Core node " << j << "(" << hg.getNodeByIdx(j).getName()
                << ") is not the same height as other core nodes" << std::endl;
    if (std::rint(w) != w)
      std::cout << "Core node " << j << "(" << hg.getNodeByIdx(j).getName()
                << ") has non-integer width" << std::endl;
    totalWidth += w;
    cellArea += w * hg.getNodeHeight(j);
  }
  zovfatal(h > 0.0, "Core cells have no height: there is no row height to build rows from");

  // Cells of area 900 with 10% whitespace need 900 / 0.9 = 1000.
  const double A = cellArea / (1.0 - whitespace / 100.0);
  // From W * H = A and W / H = aspect ratio follows H = sqrt(A / ratio), rounded to whole rows.
  // With A = 1000, ratio 2.5 and h = 4, H is 20, which makes 5 rows, and W becomes 50. With ratio
  // 0 there is one row of height 4, and W is 250.
  unsigned numRows = 1;
  double H = h;
  if (aspectRatio > 0.0) {
    numRows = static_cast<unsigned>(std::rint(std::sqrt(A / aspectRatio) / h));
    H = numRows * h;
  }
  // Sites are one unit wide, so the width is rounded to a whole number of them. This and the
  // rounding of the rows make the actual whitespace and aspect ratio differ slightly from the
  // target.
  const double W = std::rint(A / H);

  if (verb.forMajStats) {
    std::cout << "All nodes meet dimension requirments" << std::endl
              << "Core cell height(==site height) is " << h << std::endl
              << "Total core cell width is " << totalWidth << " giving an"
              << " ave width of " << totalWidth / M << std::endl
              << std::endl
              << "Target Dimensions:" << std::endl
              << "  Area:   " << A << std::endl
              << "  WS%:    " << whitespace << std::endl
              << "  AR:     " << aspectRatio << std::endl
              << std::endl
              << "Actual Dimensions:" << std::endl
              << "  Width:  " << W << std::endl
              << "  Height: " << H << "(" << numRows << " rows)" << std::endl
              << "  Area:   " << W * H << std::endl
              << "  WS%:    " << (W * H - cellArea) * 100 / (W * H) << std::endl
              << "  AR:     " << W / H << std::endl
              << std::endl;
  }

  // Reserving keeps the rows from moving while they are appended. Sub-rows carry a pointer to
  // their row, which a reallocation would leave dangling.
  _coreRows.reserve(numRows);
  for (unsigned k = 0; k < numRows; ++k) {
    // Rows are stacked from y = 0 without gaps, and every second one is flipped. With h = 4, row 2
    // starts at y = 8 with orientation N.
    _coreRows.emplace_back(Orient(k % 2 == 0 ? "N" : "FS"), h, 1.0, Symmetry("Y"), 1.0, k * h,
                           &_placement);
    _coreRows.back().appendNewSubRow(0.0, W);
  }
  if (verb.forActions) std::cout << "Done constructing layout region" << std::endl;

  backUpCoreRows();
  // Needs the finished rows: their number picks the linear or the four-sided scheme, and their
  // extent sets where the pads go.
  placeTerms();
  initBBox();
}

// ---------------------------------------------------------------- pads

void RBPlacement::placeTerms() {
  // This resets core cells as well as terminals, so any earlier placement is lost.
  for (unsigned i = 0; i < _placement.size(); ++i) _placement[i] = Point(0.0, 0.0);
  zovfatal(!_coreRows.empty(), " Zero core rows");
  const unsigned T = _hgWDims->getNumTerminals();
  const unsigned M = _hgWDims->getNumNodes() - T;

  // With a single row the pads go to the two ends, at x = -1 or x = M, the number of core cells
  // rather than the row's width.
  if (_coreRows.size() == 1) {
    const std::vector<std::string>& names =
        static_cast<const HGraphWDimensions&>(*_hgWDims).getNodeNames();
    // Terminals without a side in their name alternate, starting on the left. Those that name a
    // side do not advance the alternation.
    bool nextLeft = true;
    for (unsigned i = 0; i < T; ++i) {
      const std::string& name = names[i];
      if (equalsNoCase(name, "Fixed__on__the__left")) {
        _placement[i] = Point(-1.0, 0.0);
      } else if (equalsNoCase(name, "Fixed__on__the__right")) {
        _placement[i] = Point(M, 0.0);
      } else {
        zovwarn(false, "In linear placement terms need to be fixed on left or right\n");
        _placement[i] = nextLeft ? Point(-1.0, 0.0) : Point(M, 0.0);
        nextLeft = !nextLeft;
      }
      _placement.setOrient(i, Orient("N"));
    }
    return;
  }

  BBox box;
  // The first and last sub-row give the extent of a row, which relies on sub-rows being in
  // ascending x. Rows without any are skipped, as front() and back() need an element.
  for (const RBPCoreRow& row : _coreRows) {
    if (row._subRows.empty()) continue;
    box.add(row._subRows.front()._xStart, row._y);
    box.add(row._subRows.back()._xEnd, row._y + row._height);
  }
  if (_params.verb.forMajStats > 4) std::cout << "Layout BBox is: " << box << std::endl;

  const double W = box.xMax - box.xMin;
  const double H = box.yMax - box.yMin;
  // Each horizontal side gets its share of the perimeter. For T = 10, W = 50 and H = 20 that is
  // 500 / 140 = 3.57, so 4 pads on top and 4 at the bottom, leaving 1 each for left and right.
  const unsigned top = static_cast<unsigned>(std::rint(T * W / (2 * W + 2 * H)));
  const unsigned bottom = top;
  // Guards the unsigned subtraction below, which would wrap round to a huge count.
  zovfatal(2 * top <= T, "Mismatch in number of terminals.\n total != sum on each side");
  const unsigned rest = T - 2 * top;
  // An odd remainder gives its extra pad to the right side: 3 left over become 2 right and 1 left.
  const unsigned right = (rest + 1) / 2;
  const unsigned left = rest - right;
  zovfatal(left + 2 * top + right == T,
           "Mismatch in number of terminals.\n total != sum on each side");
  std::cout << "Terminals: " << T << std::endl
            << "  Top:     " << top << std::endl
            << "  Bottom:  " << bottom << std::endl
            << "  Left:    " << left << std::endl
            << "  Right:   " << right << std::endl;
  if (T == 0) return;

  const double pw = _hgWDims->getNodeWidth(0);
  const double ph = _hgWDims->getNodeHeight(0);
  // The gap between the core and the pads is two row heights.
  const double g = 2.0 * _coreRows.front()._height;

  // One side: `count` terminals from `first`, spread along x (horizontal)
  // or y from `start` in steps of `step`, the other coordinate fixed.
  auto side = [&](unsigned first, unsigned count, bool horizontal, double start, double step,
                  double fixedCoord, double pad, const char* orient) {
    // The cursor keeps the unrounded position so that rounding errors do not add up. When count is
    // 0 the loop does not run and the step goes unused.
    double cursor = start;
    double prev = 0.0;
    for (unsigned k = 0; k < count; ++k) {
      double c = std::rint(cursor);
      // Rounding can bring two pads closer than their size. With pad 5 and step 4.6 the third
      // cursor, 9.2, rounds to 9, below 5 + 5, so it is moved to 10 and later pads shift along.
      // The push is a single unit, meant for rounding and not for a step far below the pad size.
      if (k > 0 && c < prev + pad) {
        c += 1.0;
        cursor += 1.0;
      }
      const unsigned t = first + k;
      _placement[t] = horizontal ? Point(c, fixedCoord) : Point(fixedCoord, c);
      _placement.setOrient(t, Orient(orient));
      prev = c;
      cursor += step;
    }
  };
  // Index ranges follow one another as top, bottom, left, right: for T = 10, pads 0-3, 4-7, 8 and
  // 9. Points are lower left corners, so bottom and left also subtract the pad's size. floor and
  // ceil round away from the core, so the gap never shrinks.
  side(0, top, true, std::floor(box.xMin), W / top, std::ceil(box.yMax + g), pw, "FS");
  side(top, bottom, true, std::floor(box.xMin), W / bottom, std::floor(box.yMin - g - ph), pw, "N");
  side(2 * top, left, false, std::floor(box.yMin), H / left, std::floor(box.xMin - g - pw), ph,
       "E");
  side(2 * top + left, right, false, std::floor(box.yMin), H / right, std::ceil(box.xMax + g), ph,
       "FW");
}

// --------------------------------------------------------- other constructors

RBPlacement::RBPlacement(unsigned numNodes, const Placement& pl, const std::vector<Orient>& orients,
                         const Parameters& params)
    : _params(params), _self(this) {
  // Extra orientations are allowed, but each point must have one.
  zovfatal(pl.size() == numNodes && orients.size() >= pl.size(),
           "RBPlacement of " << numNodes << " nodes built from " << pl.size() << " points and "
                             << orients.size() << " orientations");
  _placement = PlacementWOrient(pl, orients);
  // There is no netlist here to tell the nodes apart, so none is marked fixed or core, and no rows
  // are built.
  _inSubRow.assign(numNodes, false);
  _cellCoords.assign(numNodes, RBCellCoord());
  _isFixed.assign(numNodes, false);
  _isCoreCell.assign(numNodes, false);
  _storElt.assign(numNodes, false);
}

RBPlacement::RBPlacement(HGraphWDimensions* hg, const PlacementWOrient& pl,
                         const std::vector<RBPCoreRow>* rows, const Parameters& params)
    : _hgWDims(hg), _placement(pl), _params(params), _self(this) {
  zovfatal(hg != nullptr && rows != nullptr, "RBPlacement needs a netlist and a row list");
  const unsigned n = hg->getNumNodes();
  zovfatal(pl.size() == n,
           "placement of " << pl.size() << " nodes for a netlist of " << n << " nodes");
  initNodeState(n, hg->getNumTerminals());
  // The sub-rows store the addresses of these rows, so the vector must not reallocate during the
  // loop.
  _coreRows.reserve(rows->size());
  for (const RBPCoreRow& r : *rows) {
    _coreRows.emplace_back(r._siteOrient, r._height, r._siteWidth, r._siteSymmetry, r._siteSpacing,
                           r._y, &_placement);
    RBPCoreRow& row = _coreRows.back();
    // Only the geometry of the sub-rows is taken over. The copied cell lists belong to the
    // caller's placement and are cleared, and the row pointers would still lead to the caller's
    // rows if not reset.
    row._subRows = r._subRows;
    for (RBPSubRow& sr : row._subRows) {
      sr._cellIds.clear();
      sr._isUnsorted = false;
      sr._coreRow = &row;
    }
  }
  // The obstacle code finds rows by binary search on y, which gives wrong rows if the order is
  // broken. Equal y values are refused too.
  for (std::size_t i = 1; i < _coreRows.size(); ++i)
    zovfatal(_coreRows[i - 1]._y < _coreRows[i]._y,
             "core rows must be given in ascending y with distinct y (row "
                 << i << " at y " << _coreRows[i]._y << ")");
  commonConstructionSequence();
}
