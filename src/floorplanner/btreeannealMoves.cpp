/*
 * Generates annealing candidates and reports the kind of move through an integer code. The tree
 * moves copy in_curr_solution into in_next_solution and edit the copy, so the current tree
 * survives a rejected candidate. The slack-guided moves call evalSlacks first, then read the lists
 * in _slackEval and the shared order in _order, so a later evaluation or sort changes what they
 * see. makeSoftBlMove only proposes a shape, whereas packSoftBlocks evaluates and accepts shapes
 * by itself. Choices are drawn from std::rand, so adding, dropping or reordering a draw changes
 * the rest of a run.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>

#include "floorplanner/btreeanneal.h"
#include "floorplanner/fpSort.h"

using dovrelfp::ORIENT;

namespace {

// Stays below 1 when RAND_MAX is 2147483647, so floor(n * fraction()) is an index from 0 to n - 1.
double fraction() { return std::rand() / 2147483648.0; }

// Rounds up so that a nonempty table gives at least 1, because callers use the result as a
// modulus: 10 gives 2, 11 gives 3.
int ceilFifth(int n) { return (n + 4) / 5; }

}  // namespace

void BTreeAreaWireAnnealer::sort_slacks(const std::vector<float>& slacks, std::vector<int>& order) {
  // Kept between calls: a warm sort allocates nothing (one thread).
  static std::vector<SlackInfo> list, buf;
  list.resize(slacks.size());
  for (std::size_t b = 0; b < slacks.size(); ++b) list[b] = {slacks[b], static_cast<int>(b)};
  // Stable: equal slacks keep block order.
  dovrelfp::fpStableSort(list, buf, [](const SlackInfo& a, const SlackInfo& b) { return a < b; });
  order.resize(list.size());
  for (std::size_t k = 0; k < list.size(); ++k) order[k] = list[k].index;
}

// Only the rotation, code 2, fills index and the two orientations; the other codes leave them at 0
// and N.
int BTreeAreaWireAnnealer::makeMove(int& index, ORIENT& newOrient, ORIENT& oldOrient) {
  const int n = blockCount();
  const float a = static_cast<float>(fraction());
  index = 0;
  newOrient = oldOrient = dovrelfp::N;
  if (a < 0.3333) {
    const int i = static_cast<int>(std::floor(n * fraction()));
    int j = static_cast<int>(std::floor((n - 1) * fraction()));
    // Skips i without a second draw: with n = 5 and i = 2, the draws 0, 1, 2, 3 become 0, 1, 3, 4.
    if (j >= i) ++j;
    in_next_solution = in_curr_solution;
    in_next_solution.swap(i, j);
    return 1;
  }
  if (a < 0.6666) {
    const int i = static_cast<int>(std::floor(n * fraction()));
    const int o = in_curr_solution.getTree()[i].orient;
    int o1;
    if (_params->minWL) {
      do o1 = (o + std::rand() % 8) % 8;
      while (o1 == o);
    } else {
      o1 = (o + 1) % 8;
    }
    // The drawn number only selects an entry of the block's table; the orientation applied is what
    // that entry holds.
    const ORIENT o2 = _allowedOrients[i][o1];
    in_next_solution = in_curr_solution;
    in_next_solution.setOrient(i, o2);
    in_next_solution.contour_evaluate();
    index = i;
    newOrient = o2;
    oldOrient = static_cast<ORIENT>(o);
    return 2;
  }
  const int i = static_cast<int>(std::floor(n * fraction()));
  // Every other block gets two draws, one for each value of the flag. The last draw, d = 2n - 2,
  // always ends at target n, one past the blocks, with the flag true: for n = 5, d = 8 gives 4,
  // then 5.
  const int d = static_cast<int>(std::floor((2 * n - 1) * fraction()));
  int target = d / 2;
  if (target >= i) ++target;
  in_next_solution = in_curr_solution;
  in_next_solution.move(i, target, d % 2 == 0);
  return 3;
}

// Appends to found without clearing it, so callers empty it first. It may stay empty when no block
// lies within the largest radius.
void BTreeAreaWireAnnealer::locateSearchBlocks(int index, std::vector<int>& found) {
  const int n = blockCount();
  _taken.assign(n, 0);
  _taken[index] = 1;
  // With 25 blocks and a longer side of 100 the radius grows by 20, for at most 5 passes and 5
  // blocks.
  const float step = std::max(in_curr_solution.totalWidth(), in_curr_solution.totalHeight()) /
                     std::sqrt(static_cast<float>(n));
  const std::vector<float>& x = in_curr_solution.getXloc();
  const std::vector<float>& y = in_curr_solution.getYloc();
  const dovrelfp::Point opt = _analSolve->getOptLoc(index, x, y);
  const std::size_t K = static_cast<std::size_t>(ceilFifth(n));
  float radius = 0.f;
  for (std::size_t pass = 1; pass <= K && found.size() < K; ++pass) {
    radius += step;
    for (int b = 0; b < n && found.size() < K; ++b) {
      if (_taken[b]) continue;
      const float dx = opt.x - x[b], dy = opt.y - y[b];
      if (std::sqrt(dx * dx + dy * dy) < radius) {
        _taken[b] = 1;
        found.push_back(b);
      }
    }
  }
}

int BTreeAreaWireAnnealer::makeHPWLMove() {
  const int n = blockCount();
  const int i = std::rand() % n;
  _found.clear();
  locateSearchBlocks(i, _found);
  int j;
  if (_found.empty()) {
    do j = std::rand() % n;
    while (j == i);
  } else {
    j = _found[std::rand() % _found.size()];
  }
  const int c = std::rand();
  in_next_solution = in_curr_solution;
  in_next_solution.move(i, j, c % 2 == 1);
  return 12;
}

int BTreeAreaWireAnnealer::tightBlock(bool horizontal) {
  evalSlacks(in_curr_solution);
  const std::vector<float>& s = horizontal ? _slackEval->xSlacks() : _slackEval->ySlacks();
  sort_slacks(s, _order);
  // Starts at a random place in the tightest fifth and walks towards less slack until a block has
  // none. If even the first has slack, that one is returned.
  int p = std::rand() % ceilFifth(blockCount());
  int a = _order[p];
  while (s[a] > 0 && p > 0) a = _order[--p];
  return a;
}

void BTreeAreaWireAnnealer::makeMoveSlacksCore(bool horizontal) {
  const int n = blockCount();
  // Must come before the lists are read: it refreshes the slacks and leaves their order in _order.
  const int a = tightBlock(horizontal);
  const std::vector<float>& s = horizontal ? _slackEval->xSlacks() : _slackEval->ySlacks();
  const int K = ceilFifth(n);
  // Mirrors tightBlock at the loose end: for n = 10, q starts at 9 or 8 and climbs while the block
  // has no slack.
  int q = (n - 1) - std::rand() % K;
  int b = _order[q];
  while (s[b] <= 0 && q < n - 1) b = _order[++q];
  // Without a move the candidate is the current tree, never a stale one.
  in_next_solution = in_curr_solution;
  if (a != b && s[a] >= 0 && s[b] >= 0) in_next_solution.move(a, b, horizontal);
}

int BTreeAreaWireAnnealer::makeARMove() {
  const float R = in_curr_solution.totalWidth() / in_curr_solution.totalHeight();
  // A packing wider in proportion than reqdAR is worked on through its x slacks, otherwise through
  // its y slacks.
  makeMoveSlacksCore(R > _params->reqdAR);
  return 7;
}

int BTreeAreaWireAnnealer::makeARWLMove() {
  const int n = blockCount();
  const float R = in_curr_solution.totalWidth() / in_curr_solution.totalHeight();
  const bool horizontal = R > _params->reqdAR;
  const int a = tightBlock(horizontal);
  const std::vector<float>& s = horizontal ? _slackEval->xSlacks() : _slackEval->ySlacks();
  _found.clear();
  locateSearchBlocks(a, _found);
  in_next_solution = in_curr_solution;
  if (_found.empty()) {
    // The drawn value is discarded; the loop only advances the random sequence, and the candidate
    // stays equal to the current tree.
    while (std::rand() % n == a) {
    }
    return 13;
  }
  // The loosest of the nearby blocks becomes the target; on equal slack the one found earlier
  // stays.
  int b = _found[0];
  for (int c : _found)
    if (s[c] > s[b]) b = c;
  if (b != a && s[a] >= 0 && s[b] >= 0) in_next_solution.move(a, b, horizontal);
  return 13;
}

int BTreeAreaWireAnnealer::makeMoveSlacks() {
  static int total = 0, numHoriz = 0;
  const int c = std::rand();
  makeMoveSlacksCore(c % 100 < 50);
  ++total;
  if (c % 100 < 50) ++numHoriz;
  if (total % 1000 == 0 && _params->verb.forMajStats)
    std::cout << "total: " << total << "horiz: " << numHoriz << std::endl;
  return 6;
}

int BTreeAreaWireAnnealer::makeSoftBlMove(int& index, float& newWidth, float& newHeight) {
  evalSlacks(in_curr_solution);
  const int c = std::rand() % 2;
  index = getSoftBlIndex(c == 0);
  // The other direction is tried only when the drawn one offers no block.
  if (index == NOT_FOUND) index = getSoftBlIndex(c == 1);
  if (index == NOT_FOUND) {
    newWidth = newHeight = 0.f;
    return -1;
  }
  return getSoftBlNewDimensions(index, newWidth, newHeight);
}

int BTreeAreaWireAnnealer::getSoftBlIndex(bool horizontal) const {
  const int n = blockCount();
  const std::vector<float>& xs = _slackEval->xSlacks();
  const std::vector<float>& ys = _slackEval->ySlacks();
  const std::vector<float>& s = horizontal ? xs : ys;
  const std::vector<float>& os = horizontal ? ys : xs;
  std::vector<int>& order = _softOrder;
  sort_slacks(s, order);
  const std::vector<float>& width = in_curr_solution.getWidth();
  const std::vector<float>& height = in_curr_solution.getHeight();
  // Takes the tightest soft block that can trade size between directions: for x it must be able to
  // get narrower, with its ratio above the minimum, and have room in y.
  for (int p = 0; p < n; ++p) {
    const int b = order[p];
    const MixedBlockInfoType::BlockARInfo& ar = mixedInfo.blockARinfo[b];
    if (s[b] < 0 || os[b] < 0 || !ar.isSoft) continue;
    const float r = width[b] / height[b];
    const int o = in_curr_solution.getTree()[b].orient;
    if (horizontal) {
      float e = ys[b];
      if (_isFixedOutline) e -= height[b] - _outlineHeight;
      if (r > ar.minAR[o] && e > 0) return b;
    } else {
      float e = xs[b];
      if (_isFixedOutline) e -= width[b] - _outlineWidth;
      if (ar.maxAR[o] > r && e > 0) return b;
    }
  }
  return NOT_FOUND;
}

int BTreeAreaWireAnnealer::getSoftBlNewDimensions(int i, float& newWidth, float& newHeight) const {
  const float sxi = _slackEval->xSlacks()[i], syi = _slackEval->ySlacks()[i];
  const MixedBlockInfoType::BlockARInfo& ar = mixedInfo.blockARinfo[i];
  if (sxi < 0 || syi < 0 || !ar.isSoft) return 0;
  const float A = ar.area;
  const float w = in_curr_solution.getWidth()[i], h = in_curr_solution.getHeight()[i];
  const int o = in_curr_solution.getTree()[i].orient;
  float lo = ar.minAR[o], hi = ar.maxAR[o];
  if (_isFixedOutline) {
    lo = std::max(lo, 1.f / 3);
    hi = std::min(hi, 3.f);
  }
  // The ratio is width over height, so width is sqrt(A * ratio) and height sqrt(A / ratio). Area
  // 100 with ratios 0.25 to 4 allows 5 to 20 for both.
  const float maxW = std::sqrt(A * hi), minW = std::sqrt(A * lo);
  const float maxH = std::sqrt(A / lo), minH = std::sqrt(A / hi);
  float sx = sxi, sy = syi;
  if (_isFixedOutline) {
    // Overshoot of the outline is taken off the slack, which can turn it negative and make the
    // block shrink in that direction.
    sx -= in_curr_solution.totalWidth() - _outlineWidth;
    sy -= in_curr_solution.totalHeight() - _outlineHeight;
  }
  if (sx > sy) {
    // Grows along the roomier direction and keeps the area: a 10 x 10 block with slacks 6 and 2
    // becomes 16 x 6.25 if its limits allow.
    newWidth = std::max(minW, std::min(maxW, w + sx));
    newHeight = A / newWidth;
  } else {
    newHeight = std::max(minH, std::min(maxH, h + sy));
    newWidth = A / newHeight;
  }
  return 11;
}

int BTreeAreaWireAnnealer::packSoftBlocks(int rounds) {
  const int n = blockCount();
  dovrelfp::Nodes& nodes = *_db->getNodes();
  for (int r = 0; r < rounds; ++r) {
    evalSlacks(in_curr_solution);
    // The evaluator's list: later evaluations update what is tested.
    const std::vector<float>& s = r % 2 == 1 ? _slackEval->ySlacks() : _slackEval->xSlacks();
    sort_slacks(s, _order);
    for (int p = 0; p < n; ++p) {
      const int b = _order[p];
      if (s[b] < 0) continue;
      const float w = in_curr_solution.getWidth()[b], h = in_curr_solution.getHeight()[b];
      const int o = in_curr_solution.getTree()[b].orient;
      // A shape accepted earlier in the round changes the slacks, so they are computed again for
      // each block tried; _order keeps the order from the round's start.
      evalSlacks(in_curr_solution);
      float nw, nh;
      if (getSoftBlNewDimensions(b, nw, nh) != 11) continue;
      // The trees share one block table, so the trial shape has to be put back if the packed area
      // does not shrink.
      setShape(b, nw, nh, o);
      in_next_solution.evaluate(in_curr_solution.getTree());
      if (in_curr_solution.totalArea() > in_next_solution.totalArea()) {
        in_curr_solution = in_next_solution;
        if (_params->minWL) {
          nodes.putNodeWidth(b, nw);
          nodes.putNodeHeight(b, nh);
        }
      } else {
        setShape(b, w, h, o);
      }
    }
  }
  return -1;
}
