/*
 * Places blocks from a sequence pair and converts such pairs to and from constraint matrices. A
 * block before another in both sequences lies left of it; one later in X but earlier in Y lies
 * below it. Each coordinate is therefore a heaviest common subsequence, of X and Y for x and of
 * reversed X and Y for y. The evaluators share the scratch vectors match, lengths, BST, XRev and
 * YRev, so the reversals must be made before the passes that read them. Results stay in xloc,
 * yloc, xSize and ySize, which removeRedundantConstraints reads.
 */
#include "floorplanner/SeqPair.h"

#include <cstdlib>
#include <iostream>
#include <limits>
#include <utility>

#include "floorplanner/Pl2SP.h"
#include "floorplanner/fpSort.h"

namespace dovrelfp {

namespace {

// A Fisher-Yates shuffle growing from the front: element i trades places with one of 0 to i,
// itself included. The result depends on the state of rand.
void shuffle(std::vector<unsigned>& s) {
  for (std::size_t i = 1; i < s.size(); ++i) {
    const std::size_t j = static_cast<std::size_t>(std::rand()) % (i + 1);
    if (i != j) std::swap(s[i], s[j]);
  }
}

}  // namespace

SeqPair::SeqPair(unsigned n) : X(n), Y(n) {
  for (unsigned i = 0; i < n; ++i) X[i] = Y[i] = i;
  shuffle(X);
  shuffle(Y);
}

SeqPair::SeqPair(const std::vector<unsigned>& x, const std::vector<unsigned>& y) {
  if (x.size() != y.size()) {
    std::cout << "ERROR: Input Sequence Pairs of different sizes" << std::endl;
    return;
  }
  X = x;
  Y = y;
}

SPeval::SPeval(const std::vector<float>& h, const std::vector<float>& w, bool fast)
    : heights(h), widths(w), useFastSP(fast) {
  // All buffers get their size from heights, so widths needs the same length and the sequences
  // must be permutations of 0 to n-1. BST has one slot more because its slot 0 is unused.
  const std::size_t n = heights.size();
  match.assign(n, 0);
  XRev.assign(n, 0);
  YRev.assign(n, 0);
  lengths.assign(n, 0.f);
  BST.assign(n + 1, 0.f);
  xloc.assign(n, 0.f);
  yloc.assign(n, 0.f);
  xlocRev.assign(n, 0.f);
  ylocRev.assign(n, 0.f);
  xSlacks.assign(n, 0.f);
  ySlacks.assign(n, 0.f);
}

void SPeval::reverseInto(const Seq& S, Seq& R) {
  const std::size_t n = S.size();
  R.resize(n);
  for (std::size_t i = 0; i < n; ++i) R[i] = S[n - 1 - i];
}

void SPeval::changeOrient(unsigned i) { std::swap(widths[i], heights[i]); }

// Walks X and keeps in len[j] the furthest edge reached by the blocks seen so far at Y positions
// up to j. A block starts at len[p], the edge of those before it in both sequences. With X = Y = 0
// 1 and weights 2 and 3, the blocks start at 0 and 2 and the extent is 5; with Y = 1 0, both start
// at 0 and the extent is 3.
float SPeval::_lcsCompute(const Seq& X, const Seq& Y, const std::vector<float>& weights,
                          std::vector<unsigned>& m, std::vector<float>& positions,
                          std::vector<float>& len) {
  const std::size_t n = X.size();
  for (std::size_t p = 0; p < n; ++p) {
    m[Y[p]] = static_cast<unsigned>(p);
    len[p] = 0.f;
  }
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned b = X[i];
    const unsigned p = m[b];
    positions[b] = len[p];
    const float t = len[p] + weights[b];
    // len never falls as j grows, so the first entry that is already at least t ends the update:
    // those after it are no smaller.
    for (std::size_t j = p; j < n; ++j) {
      if (t > len[j])
        len[j] = t;
      else
        break;
    }
  }
  return n == 0 ? 0.f : len[n - 1];
}

// The mirror image of _lcsCompute: X is walked from its end and len never rises with j, so the
// total ends up in len[0]. The positions are distances from the far edge, which xEval and yEval
// turn into coordinates.
float SPeval::_lcsReverseCompute(const Seq& X, const Seq& Y, const std::vector<float>& weights,
                                 std::vector<unsigned>& m, std::vector<float>& positions,
                                 std::vector<float>& len) {
  const std::size_t n = X.size();
  for (std::size_t p = 0; p < n; ++p) {
    m[Y[p]] = static_cast<unsigned>(p);
    len[p] = 0.f;
  }
  for (std::size_t i = n; i-- > 0;) {
    const unsigned b = X[i];
    const unsigned p = m[b];
    positions[b] = len[p];
    const float t = len[p] + weights[b];
    // Counts from p down to 0; testing before the decrement keeps the unsigned j from wrapping.
    for (std::size_t j = p + 1; j-- > 0;) {
      if (t > len[j])
        len[j] = t;
      else
        break;
    }
  }
  return n == 0 ? 0.f : len[0];
}

float SPeval::_findBST(unsigned p) const {
  float v = 0.f;
  // Clearing the lowest set bit steps through the slots that together cover positions 0 to p-1:
  // for p = 6, slots 6 and 4.
  for (std::size_t k = p; k > 0; k &= k - 1)
    if (BST[k] > v) v = BST[k];
  return v;
}

void SPeval::_insertBST(unsigned p, float t) {
  // Adding the lowest set bit climbs to each slot whose range includes p: with 8 blocks, p = 4
  // updates slots 5, 6 and 8. Slots only ever rise, so a new evaluation has to start from a
  // cleared tree.
  for (std::size_t k = p + 1; k < BST.size(); k += k & (~k + 1))
    if (BST[k] < t) BST[k] = t;
}

void SPeval::_discardNodesBST(unsigned, float) {}

// Gives the same positions as _lcsCompute, but finds the furthest edge in the tree, in logarithmic
// time per block instead of a scan that can run over the whole of len.
float SPeval::_lcsComputeFast(const Seq& X, const Seq& Y, const std::vector<float>& weights,
                              std::vector<unsigned>& m, std::vector<float>& positions) {
  const std::size_t n = X.size();
  BST.assign(n + 1, 0.f);
  for (std::size_t p = 0; p < n; ++p) m[Y[p]] = static_cast<unsigned>(p);
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned b = X[i];
    const unsigned p = m[b];
    // Asks only for positions below p, and the block itself is entered afterwards, so it cannot
    // push itself.
    const float v = _findBST(p);
    positions[b] = v;
    const float t = v + weights[b];
    _insertBST(p, t);
    _discardNodesBST(p, t);
  }
  return _findBST(static_cast<unsigned>(n));
}

// Like _lcsCompute, but a block pushes only those whose spans overlap its own in the other
// dimension, so otherPositions must be filled beforehand. For X = Y = 0 1, widths 2 and 3 and y
// spans [0, 4] and [4, 6], touching is no overlap: both blocks start at 0 and the extent is 3, not
// 5. An empty sequence returns the lowest float.
float SPeval::_lcsComputeCompact(const Seq& X, const Seq& Y, const std::vector<float>& weights,
                                 std::vector<unsigned>& m, std::vector<float>& positions,
                                 std::vector<float>& len, const std::vector<float>& otherPositions,
                                 const std::vector<float>& otherWeights) {
  const std::size_t n = X.size();
  float result = std::numeric_limits<float>::lowest();
  if (n == 0) return result;
  for (std::size_t p = 0; p < n; ++p) {
    m[Y[p]] = static_cast<unsigned>(p);
    len[p] = 0.f;
  }
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned b = X[i];
    const unsigned p = m[b];
    positions[b] = len[p];
    const float t = len[p] + weights[b];
    const float lo = otherPositions[b], hi = lo + otherWeights[b];
    // len[j] now belongs to the single block Y[j] and need not rise with j, so the scan cannot
    // stop early. At j = p the block meets itself, which lets its own far edge count in result.
    for (std::size_t j = p; j < n; ++j) {
      const unsigned k = Y[j];
      if (otherPositions[k] < hi && lo < otherPositions[k] + otherWeights[k] && t > len[j]) {
        len[j] = t;
        if (t > result) result = t;
      }
    }
  }
  return result;
}

float SPeval::xEval(const Seq& X, const Seq& Y, bool leftpack, std::vector<float>& x) {
  std::fill(match.begin(), match.end(), 0u);
  if (leftpack) return _lcsCompute(X, Y, widths, match, x, lengths);
  const float s = _lcsReverseCompute(X, Y, widths, match, x, lengths);
  // The distance from the right edge becomes a left corner: for extent 3, a block of width 2 at
  // distance 0 gets x = 1. The loop runs over block numbers, not sequence positions.
  for (std::size_t i = 0; i < X.size(); ++i) x[i] = s - x[i] - widths[i];
  return s;
}

// Reads XRev instead of X, so the caller must have reversed X already, whichever way it packs.
float SPeval::yEval(const Seq& X, const Seq& Y, bool botpack, std::vector<float>& y) {
  (void)X;
  std::fill(match.begin(), match.end(), 0u);
  if (botpack) return _lcsCompute(XRev, Y, heights, match, y, lengths);
  const float s = _lcsReverseCompute(XRev, Y, heights, match, y, lengths);
  for (std::size_t i = 0; i < XRev.size(); ++i) y[i] = s - y[i] - heights[i];
  return s;
}

void SPeval::evaluate(const Seq& X, const Seq& Y, bool leftpack, bool botpack) {
  if (useFastSP) {
    evaluateFast(X, Y, leftpack, botpack);
    return;
  }
  reverseInto(X, XRev);
  xSize = xEval(X, Y, leftpack, xloc);
  ySize = yEval(X, Y, botpack, yloc);
}

float SPeval::xEvalFast(const Seq& X, const Seq& Y, bool leftpack, std::vector<float>& x) {
  std::fill(match.begin(), match.end(), 0u);
  if (leftpack) return _lcsComputeFast(X, Y, widths, match, x);
  // With both sequences reversed, the forward pass measures from the right edge, so no separate
  // reverse routine is needed.
  const float s = _lcsComputeFast(XRev, YRev, widths, match, x);
  for (std::size_t i = 0; i < X.size(); ++i) x[i] = s - x[i] - widths[i];
  return s;
}

float SPeval::yEvalFast(const Seq& X, const Seq& Y, bool botpack, std::vector<float>& y) {
  std::fill(match.begin(), match.end(), 0u);
  if (botpack) return _lcsComputeFast(XRev, Y, heights, match, y);
  // Packing to the top reverses the bottom case, XRev with Y, which gives X with YRev.
  const float s = _lcsComputeFast(X, YRev, heights, match, y);
  for (std::size_t i = 0; i < X.size(); ++i) y[i] = s - y[i] - heights[i];
  return s;
}

void SPeval::evaluateFast(const Seq& X, const Seq& Y, bool leftpack, bool botpack) {
  // Only the reversals that the two passes will read are made: XRev serves right and bottom
  // packing, YRev right and top packing.
  if (!leftpack || botpack) reverseInto(X, XRev);
  if (!leftpack || !botpack) reverseInto(Y, YRev);
  xSize = xEvalFast(X, Y, leftpack, xloc);
  ySize = yEvalFast(X, Y, botpack, yloc);
}

void SPeval::evalSlacks(const Seq& X, const Seq& Y) {
  if (useFastSP) {
    evalSlacksFast(X, Y);
    return;
  }
  reverseInto(X, XRev);
  xSize = xEval(X, Y, true, xloc);
  // Only the positions matter here, since packing to the other side spans the same extent.
  xEval(X, Y, false, xlocRev);
  ySize = yEval(X, Y, true, yloc);
  yEval(X, Y, false, ylocRev);
  for (std::size_t i = 0; i < X.size(); ++i) {
    // The slack is the distance between the two packings as a percentage of the extent. Blocks of
    // width 2 and 3 stacked on each other span 3; the narrow one can move from 0 to 1, a slack of
    // about 33.3, and the wide one has 0.
    xSlacks[i] = static_cast<float>((double(xlocRev[i]) - xloc[i]) * 100 / xSize);
    ySlacks[i] = static_cast<float>((double(ylocRev[i]) - yloc[i]) * 100 / ySize);
  }
}

void SPeval::evalSlacksFast(const Seq& X, const Seq& Y) {
  reverseInto(X, XRev);
  reverseInto(Y, YRev);
  xSize = xEvalFast(X, Y, true, xloc);
  xEvalFast(X, Y, false, xlocRev);
  ySize = yEvalFast(X, Y, true, yloc);
  yEvalFast(X, Y, false, ylocRev);
  for (std::size_t i = 0; i < X.size(); ++i) {
    xSlacks[i] = static_cast<float>((double(xlocRev[i]) - xloc[i]) * 100 / xSize);
    ySlacks[i] = static_cast<float>((double(ylocRev[i]) - yloc[i]) * 100 / ySize);
  }
}

float SPeval::xEvalCompact(const Seq& X, const Seq& Y, bool leftpack, std::vector<float>& x,
                           std::vector<float>& y) {
  std::fill(match.begin(), match.end(), 0u);
  if (leftpack) return _lcsComputeCompact(X, Y, widths, match, x, lengths, y, heights);
  const float s = _lcsComputeCompact(XRev, YRev, widths, match, x, lengths, y, heights);
  for (std::size_t i = 0; i < X.size(); ++i) x[i] = s - x[i] - widths[i];
  return s;
}

float SPeval::yEvalCompact(const Seq& X, const Seq& Y, bool botpack, std::vector<float>& x,
                           std::vector<float>& y) {
  std::fill(match.begin(), match.end(), 0u);
  if (botpack) return _lcsComputeCompact(XRev, Y, heights, match, y, lengths, x, widths);
  const float s = _lcsComputeCompact(X, YRev, heights, match, y, lengths, x, widths);
  for (std::size_t i = 0; i < X.size(); ++i) y[i] = s - y[i] - heights[i];
  return s;
}

float SPeval::evaluateCompact(const Seq& X, const Seq& Y, bool whichDir, bool leftpack,
                              bool botpack) {
  if (whichDir) {
    if (!leftpack || botpack) reverseInto(X, XRev);
    if (!leftpack || !botpack) reverseInto(Y, YRev);
    // The plain x positions only tell the y pass which blocks overlap. Once y is compacted, x is
    // computed again against it, so the returned size belongs to the final y.
    xEval(X, Y, leftpack, xloc);
    ySize = yEvalCompact(X, Y, botpack, xloc, yloc);
    xSize = xEvalCompact(X, Y, leftpack, xloc, yloc);
    return xSize;
  }
  // Needed for both packings, since yEval works on XRev even when packing to the top.
  reverseInto(X, XRev);
  if (!leftpack || !botpack) reverseInto(Y, YRev);
  yEval(X, Y, botpack, yloc);
  xSize = xEvalCompact(X, Y, leftpack, xloc, yloc);
  ySize = yEvalCompact(X, Y, botpack, xloc, yloc);
  return ySize;
}

void SPeval::_initializeTCGMatrix(unsigned n) {
  TCGMatrixHoriz.assign(n, std::vector<bool>(n, false));
  TCGMatrixVert.assign(n, std::vector<bool>(n, false));
  TCGMatrixInitialized = true;
}

void SPeval::computeConstraintGraphs(const Seq& X, const Seq& Y) {
  const unsigned n = static_cast<unsigned>(X.size());
  // The matrices get their size on the first call only, so later calls must bring the same number
  // of blocks.
  if (!TCGMatrixInitialized) _initializeTCGMatrix(n);
  std::vector<unsigned> px(n), py(n);
  for (unsigned p = 0; p < n; ++p) {
    px[X[p]] = p;
    py[Y[p]] = p;
  }
  auto& H = TCGMatrixHoriz;
  auto& V = TCGMatrixVert;
  for (unsigned i = 0; i < n; ++i)
    for (unsigned j = 0; j < n; ++j) {
      if (i == j) {
        H[i][i] = V[i][i] = true;
        continue;
      }
      H[i][j] = H[j][i] = V[i][j] = V[j][i] = false;
      // Cannot happen when both sequences are permutations; a pair that does share a position
      // stays unrelated.
      if (px[i] == px[j] || py[i] == py[j]) {
        std::cout << "ERROR: in computeConstraintGraph " << std::endl;
        continue;
      }
      // For X = 0 1 and Y = 1 0, block 0 comes first in X only, so V[1][0] is set: block 1 lies
      // below block 0. Each pair is met twice, with the same outcome.
      if (px[i] < px[j]) {
        if (py[i] < py[j])
          H[i][j] = true;
        else
          V[j][i] = true;
      } else {
        if (py[j] < py[i])
          H[j][i] = true;
        else
          V[i][j] = true;
      }
    }
}

// The way back from computeConstraintGraphs: block numbers are sorted by the left-of and below
// relations, including those that removeRedundantConstraints has changed. The block count comes
// from the matrix, so the matrices must be filled first.
void SPeval::computeSPFromCG(Seq& X, Seq& Y) {
  const unsigned n = static_cast<unsigned>(TCGMatrixHoriz.size());
  X.resize(n);
  Y.resize(n);
  for (unsigned i = 0; i < n; ++i) X[i] = Y[i] = i;
  std::vector<unsigned> buf;
  fpStableSort(X, buf, SPXRelation(TCGMatrixHoriz, TCGMatrixVert));
  fpStableSort(Y, buf, SPYRelation(TCGMatrixHoriz, TCGMatrixVert));
}

// Moves a constraint to the other matrix when the blocks do not overlap in the other dimension, so
// each pair stays related. It relies on xloc and yloc from an earlier evaluation of the same
// sequences.
void SPeval::removeRedundantConstraints(const Seq& X, const Seq&, bool horizontal) {
  const std::size_t n = X.size();
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j) {
      if (i == j) continue;
      if (horizontal) {
        if (!TCGMatrixHoriz[i][j]) continue;
        const float i0 = yloc[i], i1 = yloc[i] + heights[i];
        const float j0 = yloc[j], j1 = yloc[j] + heights[j];
        // Touching counts as apart: with y spans [0, 4] for i and [4, 6] for j, the left-of
        // relation becomes i below j.
        if (i0 < j1 && j0 < i1) continue;
        std::cout << i << "\t" << j << "\t" << i0 << "\t" << i1 << "\t" << j0 << "\t" << j1
                  << std::endl;
        TCGMatrixHoriz[i][j] = false;
        if (yloc[j] > yloc[i])
          TCGMatrixVert[i][j] = true;
        else
          TCGMatrixVert[j][i] = true;
      } else {
        if (!TCGMatrixVert[i][j]) continue;
        const float i0 = xloc[i], i1 = xloc[i] + widths[i];
        const float j0 = xloc[j], j1 = xloc[j] + widths[j];
        if (i0 < j1 && j0 < i1) continue;
        TCGMatrixVert[i][j] = false;
        if (xloc[j] > xloc[i])
          TCGMatrixHoriz[i][j] = true;
        else
          TCGMatrixHoriz[j][i] = true;
      }
    }
}

}  // namespace dovrelfp
