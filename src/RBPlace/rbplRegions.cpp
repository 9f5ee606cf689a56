// Site area of the layout and inside boxes; region constraint tables.
#include <algorithm>
#include <iostream>

#include "Constraints/regionConstr.h"
#include "HGraph/hgWDims.h"
#include "RBPlace/rbplace.h"

namespace {

// Rows with more sub-rows than this are summed through the prefix table.
constexpr std::size_t kLinearSubRows = 8;

}  // namespace

// Counts the sites' own area, without the space between them when the spacing exceeds the width:
// 10 sites of width 1 in a row of height 12 give 120.
double RBPlacement::getSitesArea() const {
  double area = 0.0;
  for (const RBPCoreRow& row : _coreRows)
    for (const RBPSubRow& sr : row._subRows) area += sr._numSites * row._height * row._siteWidth;
  return area;
}

// Flattens the sub-rows of all rows into shared arrays. Row r owns entries rowFirst[r] up to but
// not including rowFirst[r + 1]; rows with 2 and 3 sub-rows give rowFirst 0, 2, 5. prefixLen has
// one extra leading 0 per row, so there row 1 starts at 2 + 1 = 3.
void RBPlacement::buildSiteIndex() const {
  SiteIndex& ix = _siteIndex;
  ix.rowsData = _coreRows.data();
  ix.numRows = _coreRows.size();
  ix.rowsSorted = std::is_sorted(_coreRows.begin(), _coreRows.end(), RowHeightCmp());
  ix.maxRowHeight = 0.0;
  ix.rowFirst.assign(1, 0);
  ix.rowOk.clear();
  ix.xStart.clear();
  ix.xEnd.clear();
  ix.prefixLen.clear();
  for (const RBPCoreRow& row : _coreRows) {
    ix.maxRowHeight = std::max(ix.maxRowHeight, row._height);
    bool ok = true;
    double sum = 0.0;
    ix.prefixLen.push_back(0.0);
    for (std::size_t j = 0; j < row._subRows.size(); ++j) {
      const RBPSubRow& sr = row._subRows[j];
      // A reversed sub-row, or one that starts before its predecessor ends, breaks the ascending
      // order the binary searches need. The row is then marked, and rowSiteLength sums it one by
      // one.
      if (sr._xEnd < sr._xStart) ok = false;
      if (j > 0 && row._subRows[j - 1]._xEnd > sr._xStart) ok = false;
      ix.xStart.push_back(sr._xStart);
      ix.xEnd.push_back(sr._xEnd);
      sum += sr._xEnd - sr._xStart;
      ix.prefixLen.push_back(sum);
    }
    ix.rowOk.push_back(ok ? 1 : 0);
    ix.rowFirst.push_back(static_cast<unsigned>(ix.xStart.size()));
  }
  ix.valid = true;
}

// Rebuilds the index when it was invalidated or when the row vector moved or changed size. A
// change to a sub-row's coordinates alters neither address nor count, so code making one must
// invalidate the index itself.
const RBPlacement::SiteIndex& RBPlacement::siteIndex() const {
  if (!_siteIndex.valid || _siteIndex.rowsData != _coreRows.data() ||
      _siteIndex.numRows != _coreRows.size())
    buildSiteIndex();
  return _siteIndex;
}

// Length of the sub-rows of row r inside [x0, x1], summed over the sub-rows
// that overlap it.
double RBPlacement::rowSiteLength(unsigned r, double x0, double x1) const {
  const std::vector<RBPSubRow>& subs = _coreRows[r]._subRows;
  auto linear = [&]() {
    double s = 0.0;
    for (const RBPSubRow& sr : subs) {
      const double hi = std::min(x1, sr._xEnd), lo = std::max(x0, sr._xStart);
      if (hi > lo) s += hi - lo;
    }
    return s;
  };
  // Short rows read the sub-rows directly and never touch the index.
  if (subs.size() <= kLinearSubRows) return linear();
  const SiteIndex* ix = &siteIndex();
  if (ix->rowFirst[r + 1] - ix->rowFirst[r] != subs.size()) {
    buildSiteIndex();  // the row was edited directly
    ix = &_siteIndex;
  }
  if (!ix->rowOk[r]) return linear();
  const unsigned f = ix->rowFirst[r], l = ix->rowFirst[r + 1];
  const double* xs = ix->xStart.data();
  const double* xe = ix->xEnd.data();
  // i0 is the first sub-row that ends right of x0, and i1 is one past the last that starts left of
  // x1. Equal edges are left out on both sides, so sub-rows that only touch the interval do not
  // count.
  const unsigned i0 = static_cast<unsigned>(std::upper_bound(xe + f, xe + l, x0) - xe);
  const unsigned i1 = static_cast<unsigned>(std::lower_bound(xs + f, xs + l, x1) - xs);
  if (i0 >= i1) return 0.0;
  // Prefix entries of row r start at index f + r (one leading 0 per row).
  const double* pre = ix->prefixLen.data() + r;
  // Takes the full length of sub-rows i0 to i1 - 1, then trims the parts outside the interval. For
  // [0,10], [20,30], [40,50] and the interval 5 to 45 this is 30 - 5 - 5 = 20.
  double s = pre[i1] - pre[i0];
  s -= std::max(x0, xs[i0]) - xs[i0];
  s -= xe[i1 - 1] - std::min(x1, xe[i1 - 1]);
  return s > 0.0 ? s : 0.0;
}

double RBPlacement::getContainedSiteAreaInBBox(const BBox& box) const {
  const BBox b = _coreBBox.intersect(box);
  // Boxes that miss the core come out of the intersection inverted. The tests below also drop
  // slivers of almost no width or height.
  if (b.xMin > b.xMax || b.yMin > b.yMax) return 0.0;
  if (equalDouble(b.xMin, b.xMax) || equalDouble(b.yMin, b.yMax)) return 0.0;
  if ((b.xMax - b.xMin) * (b.yMax - b.yMin) == 0.0) return 0.0;

  const SiteIndex& ix = siteIndex();
  std::size_t first = 0;
  if (ix.rowsSorted) {
    // Only rows that start less than one row height below the box reach it.
    first = static_cast<std::size_t>(std::partition_point(_coreRows.begin(), _coreRows.end(),
                                                          [&](const RBPCoreRow& r) {
                                                            // With yMin 30 and a tallest row of 12, rows at y 18
                                                            // or lower end at or below the box and are skipped.
                                                            // The tallest height is used because rows may differ
                                                            // in height.
                                                            return r._y <= b.yMin - ix.maxRowHeight;
                                                          }) -
                                     _coreRows.begin());
  }
  double area = 0.0;
  for (std::size_t r = first; r < _coreRows.size(); ++r) {
    const RBPCoreRow& row = _coreRows[r];
    if (ix.rowsSorted && row._y >= b.yMax) break;
    const double top = row._y + row._height;
    if (b.yMin >= top || row._y >= b.yMax) continue;
    const double v = std::min(b.yMax, top) - std::max(b.yMin, row._y);
    // Turns length into a number of sites, which may be fractional at the box edges. A length of
    // 30 at spacing 3 is 10 sites; with width 2 and a vertical overlap of 6 they add 120.
    const double s = rowSiteLength(static_cast<unsigned>(r), b.xMin, b.xMax) / row._siteSpacing;
    area += v * s * row._siteWidth;
  }
  return area;
}

// Turns the rectangle constraints into _groupRegions, then maps each node to its group and prints
// how full each region is. Groups are appended, so a second call would add them all again.
void RBPlacement::initGroupRegionConstr() {
  for (unsigned c = 0; c < _constraints.size(); ++c) {
    const Constraint& con = _constraints[c];
    std::vector<BBox> rects;
    if (con.getType() == Constraint::RectRegion)
      rects.push_back(static_cast<const RectRegionConstraint&>(con).getRegion());
    else if (con.getType() == Constraint::MultRectRegion)
      rects = static_cast<const MultRectRegionConstraint&>(con).getRegions();
    // Skips constraints of other types as well as those without a rectangle, so indices into
    // _groupRegions need not match those into _constraints.
    if (rects.empty()) continue;
    std::vector<unsigned> ids(con.size());
    for (unsigned i = 0; i < con.size(); ++i) ids[i] = con.getSubPlacement().cell(i);
    _groupRegions.push_back({std::move(rects), std::move(ids)});
  }
  const unsigned n = _hgWDims ? _hgWDims->getNumNodes() : _placement.size();
  // UINT_MAX means that a node belongs to no group. The table gets its size even when there are no
  // groups; resize fills only the entries it adds.
  _nodeGroup.resize(n, UINT_MAX);
  if (_groupRegions.empty()) return;
  // Groups are applied in order, so a node listed in several ends up with the last of them, though
  // its area counts in the utilization of each.
  for (unsigned j = 0; j < _groupRegions.size(); ++j)
    for (unsigned id : _groupRegions[j].cells)
      if (id < _nodeGroup.size()) _nodeGroup[id] = j;
  for (const GroupRegion& g : _groupRegions) {
    std::cout << "Group Region Constraint ";
    for (std::size_t k = 0; k < g.rects.size(); ++k) std::cout << (k ? " + " : "") << g.rects[k];
    std::cout << std::endl;
    double a = 0.0;
    for (unsigned id : g.cells) a += _hgWDims->getNodeWidth(id) * _hgWDims->getNodeHeight(id);
    // Rectangles of a union are taken as not overlapping.
    double s = 0.0;
    for (const BBox& r : g.rects) s += getContainedSiteAreaInBBox(r);
    std::cout << "Region Utilization " << a * 100 / s << " % : "
              << " Cell Area " << a << ": Placeable sites area " << s << std::endl;
  }
}

// Collects the regions that carry a utilization value into _utilRegions as pairs of box and value,
// and prints them. Group regions are not touched here.
void RBPlacement::initRegionUtilization() {
  for (unsigned c = 0; c < _constraints.size(); ++c) {
    const Constraint& con = _constraints[c];
    if (con.getType() != Constraint::UtilRectRegion) continue;
    const auto& u = static_cast<const UtilRectRegionConstraint&>(con);
    _utilRegions.emplace_back(u.getRegion(), u.getUtilization());
  }
  for (const UtilRegion& u : _utilRegions)
    std::cout << "Utilization Region Constraint " << u.first << " : " << u.second << std::endl;
}
