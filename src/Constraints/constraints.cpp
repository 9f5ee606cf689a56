/*
 * Owns a list of constraints over one placement and runs whole-list operations on it: copying,
 * restricting, enforcing, testing, reordering and printing. compactify gathers the fixed kinds
 * into at most one constraint each at the end of the list and points _fgc, _fxgc and _fygc at
 * them. The getters, getPermutation and getFixedBBox refuse to run before that step, and add
 * cancels it. The copying constructors repeat it when their source was compactified, so that the
 * three pointers refer to their own objects.
 */
#include "Constraints/constraints.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <iostream>

#include "Combi/mapping.h"
#include "Combi/permut.h"
#include "ZovCommon/zovassert.h"

namespace {

// Inverse of a complete mapping: one entry per destination index, UINT_MAX
// where nothing maps. Unassigned or out-of-range entries are fatal.
std::vector<unsigned> partialInverse(const Mapping& m) {
  std::vector<unsigned> inv(m.getDestSize(), UINT_MAX);
  const std::vector<unsigned>& e = m.entries();
  for (unsigned i = 0; i < e.size(); ++i) {
    zovfatal(e[i] != UINT_MAX, "Can't invert a mapping: entry " << i << " is unassigned");
    zovfatal(e[i] < inv.size(), "Can't invert a mapping: entry " << i << " out of range");
    // When two entries share a destination, the later one overwrites the earlier.
    inv[e[i]] = i;
  }
  return inv;
}

// The same for the cells of a constraint over n full-placement indices.
std::vector<unsigned> cellInverse(const Constraint* c, unsigned n) {
  std::vector<unsigned> inv(n, UINT_MAX);
  // A missing kind yields a map with no cells, so getPermutation can treat all three kinds alike.
  if (!c) return inv;
  const SubPlacement& sp = c->getSubPlacement();
  for (unsigned i = 0; i < sp.size(); ++i) {
    const unsigned j = sp.cell(i);
    zovfatal(j < n, "Fixed cell " << j << " outside the placement of " << n << " points");
    inv[j] = i;
  }
  return inv;
}

bool isFixedKind(Constraint::_Type t) {
  return t == Constraint::FixedGroup || t == Constraint::FixedXGroup ||
         t == Constraint::FixedYGroup;
}

// Sorts and removes repeated cells; a cell fixed at points farther apart
// than 1e-4 (in the measure of the kind) is fatal.
void mergeGathered(std::vector<NumberedPt>& pts, Constraint::_Type kind) {
  if (pts.size() <= 1) return;
  // Brings entries of the same cell together, with the smallest x, then y, first; that first entry
  // is the one kept.
  std::sort(pts.begin(), pts.end());
  std::vector<NumberedPt> out;
  out.reserve(pts.size());
  for (size_t k = 0; k < pts.size();) {
    // This reference stays valid through the inner loop because results go to a separate vector
    // and pts is replaced only at the end.
    const NumberedPt& keep = pts[k];
    out.push_back(keep);
    size_t r = k + 1;
    // Each repeat is compared with the kept point and not with its neighbour, so small steps can't
    // add up: for x values 0, 0.00008 and 0.00016 the third is fatal.
    for (; r < pts.size() && pts[r].idx == keep.idx; ++r) {
      const double dx = std::fabs(pts[r].x - keep.x), dy = std::fabs(pts[r].y - keep.y);
      switch (kind) {
        case Constraint::FixedGroup:
          if (dx + dy > 1e-4) {
            std::cerr << " Conflicting FixedGroup constraints for cell " << keep.idx << " : "
                      << "\n"
                      << static_cast<const Point&>(keep) << "        and "
                      << static_cast<const Point&>(pts[r]) << "\n";
            zovfatalNow("");
          }
          break;
        case Constraint::FixedXGroup:
          if (dx > 1e-4) {
            std::cerr << " Conflicting FixedXGroup constraints for cell " << keep.idx << " : "
                      << keep.x << "  and   " << pts[r].x << "\n";
            zovfatalNow("");
          }
          break;
        default:
          if (dy > 1e-4) {
            std::cerr << " Conflicting FixedYGroup constraints for cell " << keep.idx << " : "
                      << keep.y << "   and    " << pts[r].y << "\n";
            zovfatalNow("");
          }
          break;
      }
    }
    k = r;
  }
  pts.swap(out);
}

}  // namespace

Constraints::Constraints(const Constraints& src) {
  _constraints.reserve(src._constraints.size());
  for (const Constraint* c : src._constraints) _constraints.push_back(c->clone());
  // The three pointers can't be copied from src, since they refer to constraints that src owns;
  // compactify sets them for the clones.
  if (src._compactified) compactify();
}

Constraints::Constraints(const Constraints& src, const Mapping& m) {
  // Inverted once for the whole list. A constraint with none of its cells selected comes back null
  // and is left out.
  const std::vector<unsigned> inv = partialInverse(m);
  for (const Constraint* c : src._constraints)
    if (Constraint* r = c->_restriction(inv)) _constraints.push_back(r);
  if (src._compactified) compactify();
}

Constraints::Constraints(const Constraints& src, const Mapping& m, const Placement& pl) {
  zovfatal(pl.size() == m.getSourceSize(),
           "Mapping/Placement size mismatch during constraints pullBack\n");
  zovfatal(!src._constraints.empty(), "Empty constraint ");
  zovfatal(m.getDestSize() == src.getPlacement().size(),
           "Mapping/Placement size mismatch during constraints pullBack\n");
  // For m = {4, 1} over five cells the inverse is {UINT_MAX, 1, UINT_MAX, UINT_MAX, 0}, so cell 4
  // becomes cell 0 of pl and cell 1 stays 1.
  const std::vector<unsigned> inv = partialInverse(m);
  for (const Constraint* c : src._constraints)
    if (Constraint* r = c->_pullBack(inv, pl)) _constraints.push_back(r);
  if (src._compactified) compactify();
}

Constraints::Constraints(const Constraints& src, const Placement& pl, Filter f) {
  // Returns before the size check, because getPlacement is fatal on an empty list. The result
  // counts as compactified whatever the state of src.
  if (src._constraints.empty()) {
    _compactified = true;
    return;
  }
  // A larger placement is accepted, as the cell indices still fall inside it.
  zovfatal(pl.size() >= src.getPlacement().size(),
           "Can not re-associate constraints to Placement of a smaller size\n");
  zovfatal(f == NoFilter || f == FixedTypesOnly || f == FixedGroupsOnly,
           " Unknown Constraint::Filter ");
  for (const Constraint* c : src._constraints) {
    const Constraint::_Type t = c->getType();
    const bool keep = f == NoFilter || (f == FixedTypesOnly && isFixedKind(t)) ||
                      (f == FixedGroupsOnly && t == Constraint::FixedGroup);
    if (keep) _constraints.push_back(c->clone(pl));
  }
  if (src._compactified) compactify();
}

Constraints::~Constraints() {
  for (Constraint* c : _constraints) delete c;
}

void Constraints::add(const Constraint& con) {
  // The new constraint may be of a fixed kind, so the merged pointers can no longer be relied on
  // until compactify runs again.
  _compactified = false;
  _constraints.push_back(con.clone());
}

const Placement& Constraints::getPlacement() const {
  zovfatal(!_constraints.empty(), "Empty constraint ");
  return _constraints.front()->getSubPlacement().getPlacement();
}

const FixedGroupConstraint* Constraints::getFGC() const {
  // After compactify the result may still be null, which means that no cell is fixed in both
  // coordinates by this kind.
  zovfatal(_compactified, "Constraints uncompactified");
  return _fgc;
}

const FixedXGroupConstraint* Constraints::getFXGC() const {
  zovfatal(_compactified, "Constraints uncompactified");
  return _fxgc;
}

const FixedYGroupConstraint* Constraints::getFYGC() const {
  zovfatal(_compactified, "Constraints uncompactified");
  return _fygc;
}

void Constraints::sortByType() {
  std::sort(_constraints.begin(), _constraints.end(), CompareByTypeSize());
}

// Collects the fixed cells by kind, merges repeats, deletes the old fixed constraints and appends
// one merged constraint per kind that has cells. Fixed constraints without cells disappear.
// References and pointers to fixed constraints obtained earlier are invalid afterwards.
void Constraints::compactify() {
  _fgc = nullptr;
  _fxgc = nullptr;
  _fygc = nullptr;
  if (_constraints.empty()) {
    _compactified = true;
    return;
  }
  // Kinds sort in descending order, so the fixed ones, with values 2, 1 and 0, form the tail of
  // the list. The loop below relies on this: it walks from the back and stops at the first other
  // kind.
  sortByType();

  std::vector<NumberedPt> gathered[3];  // by kind: FixedGroup, FixedXGroup, FixedYGroup
  size_t firstFixed = _constraints.size();
  while (firstFixed > 0 && isFixedKind(_constraints[firstFixed - 1]->getType())) {
    --firstFixed;
    const auto* c = static_cast<const FixedTypeConstraint*>(_constraints[firstFixed]);
    const SubPlacement& sp = c->getSubPlacement();
    // The fixed kinds have the values 0 to 2, so the kind serves as the index into gathered.
    std::vector<NumberedPt>& g = gathered[c->getType()];
    for (unsigned i = 0; i < c->size(); ++i) g.emplace_back(c->getLocs()[i], sp.cell(i));
  }
  mergeGathered(gathered[Constraint::FixedGroup], Constraint::FixedGroup);
  mergeGathered(gathered[Constraint::FixedXGroup], Constraint::FixedXGroup);
  mergeGathered(gathered[Constraint::FixedYGroup], Constraint::FixedYGroup);

  // Must be fetched before the deletions: getPlacement goes through the first constraint, which is
  // itself deleted when the list holds only fixed kinds. The placement is not owned by the
  // constraints and outlives them.
  const Placement& P = getPlacement();
  for (size_t k = firstFixed; k < _constraints.size(); ++k) delete _constraints[k];
  // Drops the deleted pointers before anything is appended, so the destructor can't delete them
  // again.
  _constraints.resize(firstFixed);

  // Appending in this order keeps the list sorted by descending kind and fixes the positions that
  // the pointer setup below counts on.
  const Constraint::_Type order[3] = {Constraint::FixedYGroup, Constraint::FixedXGroup,
                                      Constraint::FixedGroup};
  for (Constraint::_Type kind : order) {
    const std::vector<NumberedPt>& g = gathered[kind];
    if (g.empty()) continue;
    const unsigned k = static_cast<unsigned>(g.size());
    std::vector<unsigned> idx(k);
    Placement locs(k);
    for (unsigned i = 0; i < k; ++i) {
      idx[i] = g[i].idx;
      locs[i] = Point(g[i].x, g[i].y);
    }
    SubPlacement sp(P, Mapping(k, P.size(), idx));
    if (kind == Constraint::FixedYGroup)
      _constraints.push_back(new FixedYGroupConstraint(sp, locs));
    else if (kind == Constraint::FixedXGroup)
      _constraints.push_back(new FixedXGroupConstraint(sp, locs));
    else
      _constraints.push_back(new FixedGroupConstraint(sp, locs));
  }

  // Steps back from the end in the reverse of the order of appending, skipping kinds with no
  // cells. With five constraints and no x-only cells, _fgc is element 4 and _fygc is element 3.
  size_t back = _constraints.size();
  if (!gathered[Constraint::FixedGroup].empty())
    _fgc = static_cast<FixedGroupConstraint*>(_constraints[--back]);
  if (!gathered[Constraint::FixedXGroup].empty())
    _fxgc = static_cast<FixedXGroupConstraint*>(_constraints[--back]);
  if (!gathered[Constraint::FixedYGroup].empty())
    _fygc = static_cast<FixedYGroupConstraint*>(_constraints[--back]);
  _compactified = true;
}

void Constraints::enforceAll() const {
  // Runs in list order, so if two constraints write the same coordinate of a cell, the later one's
  // value stays. In a compactified list the fixed kinds come last.
  for (Constraint* c : _constraints) c->enforce();
}

bool Constraints::allSatisfied() const {
  // An empty list counts as satisfied; the two box tests below treat it the same way.
  for (const Constraint* c : _constraints)
    if (!c->isSatisfied()) return false;
  return true;
}

bool Constraints::inBBox(const BBox& box) const {
  for (const Constraint* c : _constraints)
    if (!c->inBBox(box)) return false;
  return true;
}

bool Constraints::inBBoxIgnoringSoft(const BBox& box) const {
  for (const Constraint* c : _constraints)
    if (!c->isSoft() && !c->inBBox(box)) return false;
  return true;
}

void Constraints::reorderSubPlWith(const Permutation& perm) {
  if (_constraints.empty()) return;
  // Only the first constraint is measured, on the footing that the whole list views one placement.
  zovfatal(
      perm.getSourceSize() == _constraints.front()->getSubPlacement().getMapping().getDestSize(),
      "Can't reorder items in a subplacement: wrong permutation size\n");
  // Renumbers the constraints in place, so the merged pointers remain valid.
  for (Constraint* c : _constraints) c->reorder(perm);
}

// Numbers the cells in four consecutive blocks: fixed in both, x only, y only, then free, keeping
// index order inside each. With n = 5, group cell 3 and x-only cells 0 and 4, the counters start
// at 0, 1, 3 and 3, and the result is {1, 3, 4, 0, 2}. A cell in two fixed kinds is fatal, since
// the blocks would no longer add up to n.
Permutation& Constraints::getPermutation(Permutation& perm) const {
  zovfatal(_compactified, " Uncompactified constraint can't produce a permutation \n");
  zovfatal(!_constraints.empty(), "Empty constraint ");
  const unsigned n = getPlacement().size();
  const std::vector<unsigned> invG = cellInverse(_fgc, n);
  const std::vector<unsigned> invX = cellInverse(_fxgc, n);
  const std::vector<unsigned> invY = cellInverse(_fygc, n);
  const unsigned nG = _fgc ? _fgc->size() : 0;
  const unsigned nX = _fxgc ? _fxgc->size() : 0;
  const unsigned nY = _fygc ? _fygc->size() : 0;
  unsigned cG = 0, cX = nG, cY = nG + nX, cO = nG + nX + nY;
  std::vector<unsigned> v(n);
  for (unsigned i = 0; i < n; ++i) {
    const bool g = invG[i] != UINT_MAX, x = invX[i] != UINT_MAX, y = invY[i] != UINT_MAX;
    if (g) {
      zovfatal(!x, "FixedGroup and FixedXGroup constraints are mutually exclusive for a cell\n");
      zovfatal(!y, "FixedGroup and FixedYGroup constraints are mutually exclusive for a cell\n");
      v[i] = cG++;
    } else if (x) {
      zovfatal(!y, "FixedXGroup and FixedYGroup constraints are mutually exclusive for a cell\n");
      v[i] = cX++;
    } else if (y) {
      v[i] = cY++;
    } else {
      v[i] = cO++;
    }
  }
  // Repeated cells in a merged constraint would give positions past n.
  zovfatal(cG == nG && cX == nG + nX && cY == nG + nX + nY,
           "Fixed constraints hold a cell more than once");
  // Assigned only after the checks, so perm holds a complete set of distinct positions from 0 to n
  // - 1.
  perm = Permutation(n, v);
  return perm;
}

namespace {
std::vector<bool>& fillBits(std::vector<bool>& bits, const Constraint* c, unsigned n) {
  // Discards earlier contents, so callers may reuse a vector of another size.
  bits.assign(n, false);
  if (!c) return bits;
  const SubPlacement& sp = c->getSubPlacement();
  for (unsigned i = 0; i < sp.size(); ++i) {
    zovfatal(sp.cell(i) < n, "Fixed cell outside the placement");
    bits[sp.cell(i)] = true;
  }
  return bits;
}
}  // namespace

std::vector<bool>& Constraints::getFGCbitVec(std::vector<bool>& bits) const {
  // Here an empty list only warns and leaves bits as it was, size included, whereas the x and y
  // versions below are fatal.
  if (_constraints.empty()) {
    zovwarn(false, "Empty constraints --- I/O pads have no locations!\n");
    return bits;
  }
  // Before compactify the merged pointer can't be used, so the answer is all false even if the
  // list holds fixed groups.
  return fillBits(bits, _compactified ? _fgc : nullptr, getPlacement().size());
}

std::vector<bool>& Constraints::getFXGCbitVec(std::vector<bool>& bits) const {
  zovfatal(!_constraints.empty(), "Empty constraints can't produce FXGCbitVec\n");
  return fillBits(bits, _compactified ? _fxgc : nullptr, getPlacement().size());
}

std::vector<bool>& Constraints::getFYGCbitVec(std::vector<bool>& bits) const {
  zovfatal(!_constraints.empty(), "Empty constraints can't produce FYGCbitVec\n");
  return fillBits(bits, _compactified ? _fygc : nullptr, getPlacement().size());
}

namespace {
// Widens [lo, hi] over one coordinate of the fixed points of c.
void widenOver(double& lo, double& hi, const FixedTypeConstraint* c, double Point::*coord) {
  // Without cells there is no first location to start from, and the range must stay as it is.
  if (!c || c->size() == 0) return;
  const Placement& locs = c->getLocs();
  double a = locs[0].*coord, b = a;
  for (unsigned i = 1; i < c->size(); ++i) {
    a = std::min(a, locs[i].*coord);
    b = std::max(b, locs[i].*coord);
  }
  lo = std::min(lo, a);
  hi = std::max(hi, b);
}
}  // namespace

BBox Constraints::getFixedBBox() const {
  zovfatal(_compactified, "Constraints uncompactified");
  BBox box;
  // Fully fixed points extend both ranges, while the other two kinds extend only the coordinate
  // they fix. With x-only cells alone, the y range keeps the default of BBox.
  if (_fgc)
    for (unsigned i = 0; i < _fgc->size(); ++i) box += _fgc->getLocs()[i];
  widenOver(box.xMin, box.xMax, _fxgc, &Point::x);
  // y-only fixed cells fix a y: they widen the y range.
  widenOver(box.yMin, box.yMax, _fygc, &Point::y);
  return box;
}

std::ostream& operator<<(std::ostream& os, const Constraints& c) {
  if (c._constraints.empty())
    return os << " No spatial constraints "
              << "\n";
  if (c._constraints.size() > 1)
    os << " === Total of " << c._constraints.size() << " spatial constraints : "
       << "\n";
  for (const Constraint* k : c._constraints)
    os << static_cast<const char*>(Constraint::Type(k->getType())) << " of size " << k->size()
       << "\n";
  return os;
}
