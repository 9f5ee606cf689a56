// Reordering a run of cells in a sub-row, alone (then re-spaced by the
// legaliser's spacing routine) or together with the whitespace between them.
#include <cmath>
#include <vector>

#include "HGraph/hgWDims.h"
#include "RBPlace/rbplace.h"
#include "ZovCommon/zovassert.h"

namespace {

// Returns true when perm holds each of 0..size-1 exactly once. With size entries, all in range and
// none repeated, none can be missing: {1, 0, 2} passes, {0, 2, 2} and {0, 3, 1} fail, and an empty
// vector passes.
bool isPermutation(const std::vector<unsigned>& perm) {
  std::vector<bool> seen(perm.size(), false);
  for (unsigned p : perm) {
    if (p >= perm.size() || seen[p]) return false;
    seen[p] = true;
  }
  return true;
}

}  // namespace

// Slot i of the run takes the cell that stood at first + perm[i]: perm {2, 0, 1} over A B C gives
// C A B. An empty perm moves nothing and goes straight to the spacing routine with n = 0.
void RBPlacement::permuteCellsInSR(RBPSubRow& sr, unsigned first,
                                   const std::vector<unsigned>& perm) {
  const unsigned n = static_cast<unsigned>(perm.size());
  std::vector<unsigned>& ids = sr._cellIds;
  if (n > 0) {
    // Written as a subtraction because first + n could wrap in unsigned arithmetic. The test
    // before it keeps ids.size() - first from wrapping too.
    zovfatal(first < ids.size() && n <= ids.size() - first,
             "permuteCellsInSR: " << n << " cells from position " << first << " in a sub-row of "
                                  << ids.size() << " cells");
    zovfatal(isPermutation(perm), "permuteCellsInSR: not a permutation of 0.." << n - 1);
    // Read before the ids change, so that the reordered run starts at the x of the cell that was
    // leftmost in it.
    const double x0 = _placement[ids[first]].x;
    const double siteWidth = sr._coreRow->_siteWidth;
    std::vector<unsigned> buffer(n);
    for (unsigned i = 0; i < n; ++i) buffer[i] = ids[first + perm[i]];
    for (unsigned j = 0; j < n; ++j) {
      ids[first + j] = buffer[j];
      // Cells go one site width apart, whatever their own widths. This only gives them ascending x
      // in the new order before the chosen spacing routine runs.
      _placement[buffer[j]].x = x0 + j * siteWidth;
    }
  }
  switch (_params.spaceCellsAlg) {
    case Parameters::PIN1:
      spaceCellsWithPinDimensionsAlg1(sr, first, n);
      break;
    case Parameters::PIN2:
      spaceCellsWithPinDimensionsAlg2(sr, first, n);
      break;
    case Parameters::EQUAL:
      spaceCellsEqually(sr, first, n);
      break;
    default:
      zovfatalNow("unknown spacecells value");
  }
}

// Here perm indexes objects, cells and pieces of whitespace counted together from cell first, so n
// can exceed the number of cells moved. No spacing routine follows: the pieces carry the gaps to
// their new places.
void RBPlacement::permuteCellsAndWSInSR(RBPSubRow& sr, unsigned first,
                                        const std::vector<unsigned>& perm) {
  const std::size_t n = perm.size();
  std::vector<unsigned>& ids = sr._cellIds;
  zovfatal(n > 0 && first < ids.size(), "permuteCellsAndWSInSR: " << n << " objects from position "
                                                                  << first << " in a sub-row of "
                                                                  << ids.size() << " cells");
  zovfatal(isPermutation(perm), "permuteCellsAndWSInSR: not a permutation of 0.." << n - 1);

  // A cell, or a piece of whitespace (id UINT_MAX).
  struct Obj {
    unsigned id;
    double size;
  };
  std::vector<Obj> objs;
  objs.reserve(n);
  const double p = sr._coreRow->_siteSpacing;
  auto addPiece = [&](double size) {
    if (objs.size() < n) objs.push_back({UINT_MAX, size});
  };
  for (std::size_t k = first; k < ids.size() && objs.size() < n; ++k) {
    const unsigned id = ids[k];
    objs.push_back({id, 0.0});
    if (objs.size() == n) break;
    const double x = _placement[id].x;
    const double w = _hgWDims->getNodeWidth(id);
    if (k + 1 < ids.size()) {
      const double nx = _placement[ids[k + 1]].x;
      // Cells that abut or overlap leave no object between them, so perm gets no index for such a
      // gap.
      if (nx <= x + w) continue;
      const double gap = nx - x - w;
      if (gap < 2 * p) {
        addPiece(gap);
      } else if (gap < 3 * p) {
        addPiece(gap / 2);
        addPiece(gap / 2);
      } else {
        // Wide gaps are cut into three pieces of whole sites. With p = 2 and gap = 14, s = 7, a =
        // 2 and b = 2, so the pieces are 4, 4 and 6.
        const long long s = static_cast<long long>(gap / p);
        const long long a = s / 3;
        const long long b = (s - a) / 2;
        addPiece(a * p);
        addPiece(b * p);
        addPiece((s - a - b) * p);
      }
    } else {
      // After the last cell the gap runs to the end of the sub-row and gives one or two pieces.
      // With p = 1 and gap = 7 they are 3 and 4.
      const double gap = sr._xEnd - x - w;
      if (gap < 2 * p) {
        addPiece(gap);
      } else {
        const long long s = static_cast<long long>(gap / p);
        addPiece((s / 2) * p);
        addPiece((s - s / 2) * p);
      }
    }
  }
  zovfatal(objs.size() == n, "permuteCellsAndWSInSR: only "
                                 << objs.size() << " cells and pieces of whitespace from position "
                                 << first << ", " << n << " needed");

  // The first object is a cell by construction, so its id is a valid index. Its x is read before
  // the loop below starts to move cells.
  double x = _placement[objs[0].id].x;
  std::size_t j = 0;
  for (std::size_t k = 0; k < n; ++k) {
    const Obj& o = objs[perm[k]];
    if (o.id == UINT_MAX) {
      x += o.size;
      continue;
    }
    _placement[o.id].x = x;
    x += _hgWDims->getNodeWidth(o.id);
    // Whitespace takes no slot in ids, hence the separate counter j. The objects hold consecutive
    // cells from first on, so these writes refill just the slots those cells came from.
    ids[first + j] = o.id;
    ++j;
  }
}
