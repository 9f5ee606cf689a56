/*
 * Turns block corners and sizes into two block orders, _X and _Y, whose relative order says which
 * block is left of or below which. The constructor copies the input and runs one of two methods.
 * TCGAlgo relates pairs by their overlaps, closes the relations with TCG_DP, settles pairs left
 * with none or several, and sorts by what remains. naiveAlgo snaps blocks to rows and reads the
 * orders off row by row. In the matrices, H[a][b] means a is left of b and V[a][b] means a is
 * below b.
 */
#include "floorplanner/Pl2SP.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>

#include "floorplanner/fpSort.h"

namespace dovrelfp {

Pl2SP::Pl2SP(std::vector<float>& xloc, std::vector<float>& yloc, std::vector<float>& widths,
             std::vector<float>& heights, PL2SP_ALGO algo)
    : _xloc(xloc), _yloc(yloc), _widths(widths), _heights(heights) {
  const std::size_t n = _xloc.size();
  if (_yloc.size() != n || _widths.size() != n || _heights.size() != n) {
    std::cout << "ERROR: in Pl2SP. Sizes do not match" << std::endl;
    // Every later step indexes all four by block: keep the common part.
    const std::size_t m = std::min({n, _yloc.size(), _widths.size(), _heights.size()});
    // These are the object's own copies, so the caller's vectors keep their lengths.
    _xloc.resize(m);
    _yloc.resize(m);
    _widths.resize(m);
    _heights.resize(m);
  }
  if (algo == NAIVE_ALGO)
    naiveAlgo();
  else if (algo == TCG_ALGO)
    TCGAlgo();
}

namespace {

// Overlap of span [a0, a1] of block i against [b0, b1] of block k, with the
// flag telling whether i lies more towards the far end.
void overlap(float a0, float a1, float b0, float b1, float f, float& ov, bool& far) {
  ov = 0.f;
  far = false;
  // The branches are partial overlap from the near side, i around k, i inside k, and partial
  // overlap from the far side. With [0, 10] around [2, 5], ov is 3, and far is true because 5
  // sticks out at the end against 2 at the start. Spans that are apart keep ov at 0.
  if (a0 < b0 + f && a1 < b1 + f) {
    if (a1 > b0 + f) ov = a1 - b0;
  } else if (a0 < b0 + f && a1 > b1 + f) {
    ov = b1 - b0;
    far = (a1 - b1) > (b0 - a0);
  } else if (a0 > b0 + f && a1 < b1 + f) {
    ov = a1 - a0;
    far = (b1 - a1) <= (a0 - b0);
  } else if (a0 > b0 + f && a0 < b1 + f && a1 > b1 + f) {
    ov = b1 - a0;
    far = true;
  }
}

}  // namespace

void Pl2SP::TCGAlgo() {
  const unsigned n = static_cast<unsigned>(_xloc.size());
  BitMatrix H(n, std::vector<bool>(n, false)), V(n, std::vector<bool>(n, false));
  if (n == 0) {
    _X.clear();
    _Y.clear();
    return;
  }
  // A thousandth of the smallest block, but never below the rounding of the
  // coordinates: edges that meet within rounding touch, and an edge plus the
  // tolerance always lies past the edge.
  float extent = 0.f;
  for (unsigned i = 0; i < n; ++i)
    extent = std::max({extent, std::fabs(_xloc[i]), std::fabs(_xloc[i] + _widths[i]),
                       std::fabs(_yloc[i]), std::fabs(_yloc[i] + _heights[i])});
  // With a smallest side of 2 and an extent of 100, the thousandth, 0.002, wins; at an extent of
  // 10000 the rounding term, about 0.0095, does.
  const float f = std::max(std::min(*std::min_element(_widths.begin(), _widths.end()),
                                    *std::min_element(_heights.begin(), _heights.end())) /
                               1000,
                           std::ldexp(extent, -20));
  for (unsigned k = 0; k < n; ++k)
    for (unsigned i = 0; i <= k; ++i) {
      if (i == k) {
        H[k][k] = V[k][k] = true;
        continue;
      }
      H[k][i] = V[k][i] = H[i][k] = V[i][k] = false;
      float v, h;
      bool iAbove, iRight;
      overlap(_yloc[i], _yloc[i] + _heights[i], _yloc[k], _yloc[k] + _heights[k], f, v, iAbove);
      overlap(_xloc[i], _xloc[i] + _widths[i], _xloc[k], _xloc[k] + _widths[k], f, h, iRight);
      // Blocks that overlap both ways are separated along the axis with the smaller overlap, which
      // takes the shorter push: v = 3 and h = 1 gives a left-right relation.
      if (v > f && h > f) {
        if (v >= h) {
          if (iRight)
            H[k][i] = true;
          else
            H[i][k] = true;
        } else {
          if (iAbove)
            V[k][i] = true;
          else
            V[i][k] = true;
        }
      } else if (v > f) {
        // Sharing only a y range means the blocks stand side by side, so x decides; sharing only
        // an x range means they are stacked, so y decides. Pairs sharing neither stay unrelated
        // until the closure has run.
        if (_xloc[i] >= _xloc[k])
          H[k][i] = true;
        else
          H[i][k] = true;
      } else if (h > f) {
        if (_yloc[i] < _yloc[k])
          V[i][k] = true;
        else
          V[k][i] = true;
      }
    }
  TCG_DP(H, V);
  for (unsigned g = 1; g < n; ++g)
    for (unsigned l = 0; l < g; ++l) {
      if (H[g][l] && H[l][g]) std::cout << "ERROR in TCG 1 " << g << "\t" << l << std::endl;
      if (V[g][l] && V[l][g]) std::cout << "ERROR in TCG 2 " << g << "\t" << l << std::endl;
      const int set = H[g][l] + H[l][g] + V[g][l] + V[l][g];
      if (set >= 2) {
        // The choice comes from rand, so the same placement can give different sequences unless
        // the seed is the same.
        if (std::rand() % 2 == 1)
          H[g][l] = H[l][g] = false;
        else
          V[g][l] = V[l][g] = false;
      }
      // A pair that even the closure leaves unrelated is ordered by x; on equal x the lower index
      // goes left.
      if (!H[g][l] && !H[l][g] && !V[g][l] && !V[l][g]) {
        if (_xloc[l] > _xloc[g])
          H[g][l] = true;
        else
          H[l][g] = true;
      }
    }
  _X.resize(n);
  _Y.resize(n);
  for (unsigned i = 0; i < n; ++i) _X[i] = _Y[i] = i;
  std::vector<unsigned> buf;
  fpStableSort(_X, buf, SPXRelation(H, V));
  fpStableSort(_Y, buf, SPYRelation(H, V));
}

void Pl2SP::TCG_DP(BitMatrix& H, BitMatrix& V) {
  const unsigned n = static_cast<unsigned>(H.size());
  std::vector<int> numbers(n, -1);
  for (BitMatrix* M : {&H, &V}) {
    // The search reads the direct relations from this copy while *M is emptied and refilled with
    // the closure.
    const BitMatrix graph = *M;
    for (auto& row : *M) std::fill(row.begin(), row.end(), false);
    std::fill(numbers.begin(), numbers.end(), -1);
    _cnt = 0;
    for (unsigned j = 0; j < n; ++j)
      if (numbers[j] == -1) TCGDfs(*M, graph, j, numbers);
  }
}

void Pl2SP::TCGDfs(BitMatrix& closure, const BitMatrix& graph, unsigned row,
                   std::vector<int>& numbers) {
  numbers[row] = _cnt++;
  const unsigned n = static_cast<unsigned>(graph.size());
  for (unsigned i = 0; i < n; ++i) {
    if (!graph[row][i]) continue;
    closure[row][i] = true;
    // A higher number means that i was first reached below this row, so a deeper call has already
    // merged its closure. A lower one belongs to an earlier visit, whose row still has to be
    // merged here.
    if (numbers[i] > numbers[row]) continue;
    if (numbers[i] == -1) TCGDfs(closure, graph, i, numbers);
    for (unsigned c = 0; c < n; ++c)
      if (closure[i][c]) closure[row][c] = true;
  }
}

// Warshall's closure in place. The intermediate block i must stay the outermost loop, or paths
// through several blocks can be missed.
void Pl2SP::TCG_FM(BitMatrix& H, BitMatrix& V) {
  const std::size_t n = H.size();
  for (BitMatrix* M : {&H, &V})
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = 0; j < n; ++j)
        if ((*M)[j][i])
          for (std::size_t k = 0; k < n; ++k)
            if ((*M)[i][k]) (*M)[j][k] = true;
}

void Pl2SP::naiveAlgo() {
  const std::size_t n = _xloc.size();
  _X.clear();
  _Y.clear();
  if (n == 0) return;
  const float m = *std::min_element(_heights.begin(), _heights.end());
  float maxY = 0.f;
  for (float& y : _yloc) {
    // Rounds y to the nearest multiple of the smallest height: with m = 2, 4.9 becomes 4 and 5.1
    // becomes 6. This overwrites _yloc.
    y = std::trunc(y / m + 0.5f) * m;
    maxY = std::max(maxY, y);
  }
  const std::size_t rows = static_cast<std::size_t>(std::ceil(maxY / m)) + 1;
  std::vector<std::vector<RowElem>> byRow(rows);
  for (std::size_t r = 0; r < rows; ++r) {
    for (std::size_t i = 0; i < n; ++i)
      if (std::fabs(_yloc[i] - r * m) < 1e-4f)
        byRow[r].push_back({static_cast<unsigned>(i), _xloc[i]});
    std::stable_sort(byRow[r].begin(), byRow[r].end(), less_mag());
  }
  // Rows go bottom up into _Y and top down into _X, each from left to right. Blocks of one row
  // thus keep the same order in both, meaning left-right, while blocks of different rows swap
  // order, meaning below-above.
  for (std::size_t r = 0; r < rows; ++r)
    for (const RowElem& e : byRow[r]) _Y.push_back(e.index);
  for (std::size_t r = rows; r-- > 0;)
    for (const RowElem& e : byRow[r]) _X.push_back(e.index);
  // A block rounded to a negative row matches no row and drops out of both sequences, which shows
  // up here.
  if (_X.size() != n || _Y.size() != n) {
    std::cout << "ERROR: generated sequence pair of not correct sizes " << _X.size() << " & "
              << _Y.size() << " vs " << n << std::endl;
    print();
  }
}

void Pl2SP::print() const {
  std::cout << "XSequence Pair" << std::endl;
  for (unsigned x : _X) std::cout << x << "  ";
  std::cout << std::endl << "YSequence Pair" << std::endl;
  for (unsigned y : _Y) std::cout << y << "  ";
  std::cout << std::endl;
}

}  // namespace dovrelfp
