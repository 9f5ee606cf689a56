/*
 * Keeps the wirelength of a partly filled row up to date while cells are added at its ends.
 * SmallPlacerNetStacks fills from both ends and undoes: each add pushes spans, widths, open sets,
 * end and cost, and each remove pops them, so removals must mirror the adds in reverse order.
 * StripNetStacks fills from the left only and has no undo; its callers branch by copying whole
 * states. Both charge open nets, which still have unplaced pins, for length they cannot avoid, so
 * the cost of a partial row already counts part of what is to come. Both use widths padded with an
 * equal share of the free space.
 */
#include "small-placement/netStacks.h"

#include <algorithm>
#include <bit>
#include <iomanip>
#include <iostream>

#include "ZovCommon/zovassert.h"

namespace {

double sumWidths(const BaseSmallPlacementProblem& problem) {
  double w = 0.0;
  for (unsigned q = 0; q < problem.getNumCells(); ++q) w += problem._cellWidths[q];
  return w;
}

// The outside x range of a net, projected onto [left, right].
SmPlSpan outsideSpan(const BBox& box, double left, double right) {
  SmPlSpan s{box.xMin, box.xMax};
  if (s.isEmpty()) return SmPlSpan{};
  // A box beside the row is stretched to the nearer row edge, which the net must reach to meet a
  // cell: with the row [0, 10], [-5, -2] becomes [-5, 0] and [12, 15] becomes [10, 15]. A box that
  // touches the row is unchanged.
  if (s.max < left)
    s.max = left;
  else if (s.min > right)
    s.min = right;
  return s;
}

// Open-net sets hold nets 0 to 63; a net beyond them is never raised to a
// bound, which only lowers the cost of a partial placement.
inline std::uint64_t openBit(unsigned net) { return net < 64 ? std::uint64_t(1) << net : 0; }

// Only StripNetStacks asks for the net limit: it shifts a 64-bit one by the net number directly,
// while SmallPlacerNetStacks goes through openBit, which tests the range.
void checkShape(const BaseSmallPlacementProblem& problem, const char* what, bool limitNets) {
  zovfatal(problem._netlist.isSetUp(), what << ": problem netlist is not set up");
  zovfatal(!problem._rows.empty(), what << ": problem has no row");
  zovfatal(!limitNets || problem.getNumNets() <= kSmallPlMaxNets,
           what << " can't deal with " << problem.getNumNets() << " nets (at most "
                << kSmallPlMaxNets << ")");
  zovfatal(problem._cellWidths.size() >= problem.getNumCells() &&
               problem._netBBoxes.size() >= problem.getNumNets(),
           what << ": problem has " << problem._cellWidths.size() << " widths and "
                << problem._netBBoxes.size() << " net boxes for " << problem.getNumCells()
                << " cells and " << problem.getNumNets() << " nets");
}

}  // namespace

// Spreads the free space evenly, so the padded widths add up to the row length: widths 2 and 4 in
// a row of 10 become 4 and 6. When the cells overflow the row the share is negative, and a narrow
// cell can end up below zero: widths 1 and 15 become -2 and 12.
std::vector<double> smallPlPaddedWidths(const BaseSmallPlacementProblem& problem) {
  const unsigned numCells = problem.getNumCells();
  std::vector<double> pw(numCells);
  // Without cells the share below would divide by zero.
  if (numCells == 0) return pw;
  const SmallPlacementRow& row = problem._rows[0];
  const double share = (row.xMax - row.xMin - sumWidths(problem)) / numCells;
  for (unsigned q = 0; q < numCells; ++q) pw[q] = problem._cellWidths[q] + share;
  return pw;
}

// Stores the pins of all cells back to back; the pins of cell q run from cellPins[q] up to
// cellPins[q + 1], with nets ascending. The pointers lead into the storage of pinEdges, so they go
// stale when that vector is reallocated or refilled.
void smallPlBuildPinLists(const BaseSmallPlacementProblem& problem,
                          std::vector<EdgeAndOffset>& pinEdges,
                          std::vector<const EdgeAndOffset*>& cellPins) {
  const unsigned numCells = problem.getNumCells(), numNets = problem.getNumNets();
  // Sized for a pin on every net of every cell, so the array never grows while pointers into it
  // are handed out; entries past k stay unused.
  pinEdges.assign((std::size_t(numCells) + 1) * numNets, EdgeAndOffset{});
  cellPins.assign(std::size_t(numCells) + 1, nullptr);
  std::size_t k = 0;
  for (unsigned q = 0; q < numCells; ++q) {
    cellPins[q] = pinEdges.data() + k;
    for (unsigned n = 0; n < numNets; ++n) {
      const BBox& box = problem.getPinOffset(q, n);
      if (box.isEmpty()) continue;
      pinEdges[k].net = n;
      pinEdges[k].offset = box;
      ++k;
    }
  }
  // The extra end pointer lets the last cell be walked like the others.
  cellPins[numCells] = pinEdges.data() + k;
}

// ---------------------------------------------------------------- SmallPlacerNetStacks

SmallPlacerNetStacks::SmallPlacerNetStacks(const BaseSmallPlacementProblem& problem,
                                           double minSpan) {
  checkShape(problem, "SmallPlacerNetStacks", false);
  const unsigned numCells = problem.getNumCells(), numNets = problem.getNumNets();
  _numNets = numNets;
  _numCells = numCells;
  _pinsLeft.assign(numNets, 0);
  _widthLeft.assign(numNets, 0.0);
  _rightSlack.assign(numNets, 0.0);
  _leftOffset.assign(numNets, 0.0);
  _leftOpen.assign(numCells + 1, 0);
  _rightOpen.assign(numCells + 1, 0);
  // Each net has its own stack in one array. An add pushes at most two spans per net, one for a
  // pin and one for an open net, on top of the outside span: three cells need at most 7 of the 8
  // slots.
  _spanStore.assign(2 * (std::size_t(numCells) + 1) * numNets, SmPlSpan{});
  _spanTop.assign(numNets, 0);
  _costStack.reserve(numCells + 2);
  _minSpan.assign(numNets, minSpan);
  _endSave.reserve(numCells + 1);
  // Scratch spans for costOfAdding, indexed only by nets that have a bit in the open sets.
  _pinSpan.assign(std::min(numNets, 64u), SmPlSpan{});
  _openSpan.assign(std::min(numNets, 64u), SmPlSpan{});

  _totalWidth = sumWidths(problem);
  _leftEnd = problem._rows[0].xMin;
  _rightEnd = problem._rows[0].xMax;
  _paddedWidth = smallPlPaddedWidths(problem);
  populate(problem);
}

// Sets up level 0: no cell placed, each net holding its outside span, and the starting cost as the
// base of the cost stack.
void SmallPlacerNetStacks::populate(const BaseSmallPlacementProblem& problem) {
  const unsigned numCells = _numCells, numNets = _numNets;
  std::fill(_pinsLeft.begin(), _pinsLeft.end(), 0);
  std::fill(_widthLeft.begin(), _widthLeft.end(), 0.0);
  std::fill(_rightSlack.begin(), _rightSlack.end(), 0.0);
  std::fill(_leftOffset.begin(), _leftOffset.end(), 0.0);

  smallPlBuildPinLists(problem, _pinEdges, _cellPins);
  for (unsigned q = 0; q < numCells; ++q) {
    for (const EdgeAndOffset* e = _cellPins[q]; e != _cellPins[q + 1]; ++e) {
      const unsigned n = e->net;
      _pinsLeft[n] += 1;
      _widthLeft[n] += _paddedWidth[q];
      // Largest distance from a pin to the right edge of its cell, and below it the largest from
      // the left edge to a pin. Taken over all cells of the net and never updated, they can only
      // loosen the bounds built on them.
      _rightSlack[n] = std::max(_rightSlack[n], _paddedWidth[q] - e->offset.xMax);
      _leftOffset[n] = std::max(_leftOffset[n], e->offset.xMin);
    }
  }
  _widthSave.assign(_pinEdges.size() + 1, 0.0);
  _widthSaveTop = 0;

  const SmallPlacementRow& row = problem._rows[0];
  const std::size_t stride = 2 * (std::size_t(numCells) + 1);
  double cost = 0.0;
  for (unsigned n = 0; n < numNets; ++n) {
    // Length the net needs even with its cells side by side. Two cells of padded width 4 with pins
    // at offset 2 give 8 - 2 - 2 = 4.
    _minSpan[n] = std::max(_widthLeft[n] - _rightSlack[n] - _leftOffset[n], _minSpan[n]);
    _spanTop[n] = unsigned(stride * n);
    SmPlSpan& s = _spanStore[_spanTop[n]];
    s = outsideSpan(problem._netBBoxes[n], row.xMin, row.xMax);
    if (s.isEmpty())
      cost += _minSpan[n];
    else
      cost += std::max(_minSpan[n], s.length());
  }
  _costStack.clear();
  _costStack.push_back(cost);

  _leftDepth = _rightDepth = 0;
  std::uint64_t left = 0, right = 0;
  for (unsigned n = 0; n < numNets; ++n) {
    const SmPlSpan& s = getSpan(n);
    // A net without an outside span opens only once a pin is placed; one without unplaced pins has
    // nothing left to extend it.
    if (s.isEmpty() || _pinsLeft[n] <= 0) continue;
    if (s.min <= _leftEnd) left |= openBit(n);
    if (s.max >= _rightEnd) right |= openBit(n);
  }
  // A net that reaches both ends already spans the whole gap, so no cell placed there can lengthen
  // it, and it is dropped from both sets.
  const std::uint64_t both = left & right;
  _leftOpen[0] = left & ~both;
  _rightOpen[0] = right & ~both;
}

// Both depths move together, whichever side gets the cell, so leaveLevel can undo either kind of
// add. The new level starts from the open sets of the one below.
inline void SmallPlacerNetStacks::enterLevel() {
  ++_leftDepth;
  ++_rightDepth;
  _leftOpen[_leftDepth] = _leftOpen[_leftDepth - 1];
  _rightOpen[_rightDepth] = _rightOpen[_rightDepth - 1];
}

inline void SmallPlacerNetStacks::placePin(unsigned n, double x, double pw, double& cost) {
  cost += pushWidened(n, x);
  // The old width is saved instead of being added back on removal, because subtracting and
  // re-adding a double may not restore the same value.
  _widthSave[_widthSaveTop++] = _widthLeft[n];
  _pinsLeft[n] -= 1;
  _widthLeft[n] -= pw;
}

// Undoes the latest add, so q must be that cell. extended is the open set of its side at this
// level: each of its nets got a second span, popped here before the pin spans. Returns the saved
// row end, which the caller stores back on its own side.
inline double SmallPlacerNetStacks::leaveLevel(unsigned q, std::uint64_t extended) {
  for (std::uint64_t set = extended; set != 0; set &= set - 1) --_spanTop[std::countr_zero(set)];
  --_leftDepth;
  --_rightDepth;
  // Records in reverse, so that saved widths come back last saved first.
  for (const EdgeAndOffset* e = _cellPins[q + 1]; e != _cellPins[q];) {
    --e;
    const unsigned n = e->net;
    --_spanTop[n];
    _pinsLeft[n] += 1;
    _widthLeft[n] = _widthSave[--_widthSaveTop];
  }
  _costStack.pop_back();
  const double end = _endSave.back();
  _endSave.pop_back();
  return end;
}

// Places the pins first, then updates the open sets, then stretches the open nets, because the
// last step needs the widths and pin counts without q.
double SmallPlacerNetStacks::addNodeToLeft(unsigned q) {
  enterLevel();
  std::uint64_t& leftOpen = _leftOpen[_leftDepth];
  std::uint64_t& rightOpen = _rightOpen[_rightDepth];

  double cost = _costStack.back();
  const double pw = _paddedWidth[q];
  const double newEnd = _leftEnd + pw;
  for (const EdgeAndOffset* e = _cellPins[q]; e != _cellPins[q + 1]; ++e) {
    const unsigned n = e->net;
    placePin(n, _leftEnd + e->offset.xMax, pw, cost);
    const std::uint64_t bit = openBit(n);
    // A net leaves the set with its last pin. Otherwise it opens when its span stops short of the
    // new end, as its other pins must still lie beyond that.
    if (_pinsLeft[n] == 0)
      leftOpen &= ~bit;
    else if (newEnd > getSpan(n).max)
      leftOpen |= bit;
  }
  const std::uint64_t both = leftOpen & rightOpen;
  leftOpen &= ~both;
  rightOpen &= ~both;

  _endSave.push_back(_leftEnd);
  _leftEnd = newEnd;
  // Stretches each open net to where its remaining cells must reach at least: a new end of 5,
  // width 4 left and slack 1 give 8. Each net in the set gets exactly one push, even if its span
  // doesn't grow, because leaveLevel pops one for each.
  for (std::uint64_t set = leftOpen; set != 0; set &= set - 1) {
    const unsigned n = unsigned(std::countr_zero(set));
    const double xe = newEnd + std::max(0.0, _widthLeft[n] - _rightSlack[n]);
    cost += pushWidened(n, xe);
  }
  _costStack.push_back(cost);
  return cost;
}

// Mirror of addNodeToLeft: the cell grows the filled part leftwards and the bounds use
// _leftOffset.
double SmallPlacerNetStacks::addNodeToRight(unsigned q) {
  enterLevel();
  std::uint64_t& leftOpen = _leftOpen[_leftDepth];
  std::uint64_t& rightOpen = _rightOpen[_rightDepth];

  double cost = _costStack.back();
  const double pw = _paddedWidth[q];
  _endSave.push_back(_rightEnd);
  // The end moves before the pins are placed, as pin offsets count from the cell's left edge: end
  // 10 and padded width 3 put the cell at 7, and a pin at offset 1 lands on 8.
  _rightEnd -= pw;
  const double newEnd = _rightEnd;
  for (const EdgeAndOffset* e = _cellPins[q]; e != _cellPins[q + 1]; ++e) {
    const unsigned n = e->net;
    placePin(n, newEnd + e->offset.xMin, pw, cost);
    const std::uint64_t bit = openBit(n);
    if (_pinsLeft[n] == 0)
      rightOpen &= ~bit;
    else if (getSpan(n).min > newEnd)
      rightOpen |= bit;
  }
  const std::uint64_t both = leftOpen & rightOpen;
  leftOpen &= ~both;
  rightOpen &= ~both;

  for (std::uint64_t set = rightOpen; set != 0; set &= set - 1) {
    const unsigned n = unsigned(std::countr_zero(set));
    const double xe = newEnd - std::max(0.0, _widthLeft[n] - _leftOffset[n]);
    cost += pushWidened(n, xe);
  }
  _costStack.push_back(cost);
  return cost;
}

// Computes what an add would cost without pushing anything. The spans it works out go to _pinSpan
// and _openSpan, and the rest to _read, so that addReadNode can apply them without computing them
// again. It must follow the same steps as the two add methods, or the reading and the add would
// disagree.
template <bool kRight>
double SmallPlacerNetStacks::costOfAdding(unsigned q) const {
  std::uint64_t leftOpen = _leftOpen[_leftDepth];
  std::uint64_t rightOpen = _rightOpen[_rightDepth];
  std::uint64_t& open = kRight ? rightOpen : leftOpen;
  double cost = _costStack.back();
  const double pw = _paddedWidth[q];
  const double newEnd = kRight ? _rightEnd - pw : _leftEnd + pw;
  std::uint64_t pinNets = 0;
  for (const EdgeAndOffset* e = _cellPins[q]; e != _cellPins[q + 1]; ++e) {
    const unsigned n = e->net;
    SmPlSpan s = getSpan(n);
    cost += widen(s, kRight ? newEnd + e->offset.xMin : _leftEnd + e->offset.xMax, _minSpan[n]);
    const std::uint64_t bit = openBit(n);
    // The stacks are untouched here, so the pin of q is subtracted in the test, and its width
    // likewise further down.
    if (_pinsLeft[n] - 1 == 0)
      open &= ~bit;
    else if (kRight ? s.min > newEnd : newEnd > s.max)
      open |= bit;
    if (bit != 0) {
      pinNets |= bit;
      _pinSpan[n] = s;
    }
  }
  const std::uint64_t both = leftOpen & rightOpen;
  leftOpen &= ~both;
  rightOpen &= ~both;
  for (std::uint64_t set = open; set != 0; set &= set - 1) {
    const unsigned n = unsigned(std::countr_zero(set));
    const bool pin = (pinNets >> n) & 1u;
    const double widthLeft = pin ? _widthLeft[n] - pw : _widthLeft[n];
    const double xe = kRight ? newEnd - std::max(0.0, widthLeft - _leftOffset[n])
                             : newEnd + std::max(0.0, widthLeft - _rightSlack[n]);
    // A net with a pin on q continues from the span just widened by that pin, which is not on the
    // stack yet.
    SmPlSpan s = pin ? _pinSpan[n] : getSpan(n);
    cost += widen(s, xe, _minSpan[n]);
    _openSpan[n] = s;
  }
  // Holds one reading only; the next call for either side replaces it.
  _read = {q, kRight, cost, leftOpen, rightOpen};
  return cost;
}

double SmallPlacerNetStacks::costOfAddingLeft(unsigned q) const { return costOfAdding<false>(q); }

double SmallPlacerNetStacks::costOfAddingRight(unsigned q) const { return costOfAdding<true>(q); }

// Applies the latest reading of costOfAddingLeft or costOfAddingRight. No add or remove may come
// between the two calls, since the kept spans and open sets belong to the level that was read.
double SmallPlacerNetStacks::addReadNode() {
  const unsigned q = _read.cell;
  const bool right = _read.right;
  enterLevel();
  const double pw = _paddedWidth[q];
  _endSave.push_back(right ? _rightEnd : _leftEnd);
  // Left edge of the new cell on either side: the moved end on the right, the old end on the left.
  const double end = right ? _rightEnd - pw : _leftEnd;
  for (const EdgeAndOffset* e = _cellPins[q]; e != _cellPins[q + 1]; ++e) {
    const unsigned n = e->net;
    // Nets from 64 on have no kept span: widened again, as the reading did.
    if (n < 64)
      pushSpan(n, _pinSpan[n]);
    else
      pushWidened(n, end + (right ? e->offset.xMin : e->offset.xMax));
    _widthSave[_widthSaveTop++] = _widthLeft[n];
    _pinsLeft[n] -= 1;
    _widthLeft[n] -= pw;
  }
  _leftOpen[_leftDepth] = _read.leftOpen;
  _rightOpen[_rightDepth] = _read.rightOpen;
  if (right)
    _rightEnd = end;
  else
    _leftEnd = end + pw;
  // Pushed after the pin spans, one per open net, which is the layout leaveLevel unwinds.
  for (std::uint64_t set = right ? _read.rightOpen : _read.leftOpen; set != 0; set &= set - 1) {
    const unsigned n = unsigned(std::countr_zero(set));
    pushSpan(n, _openSpan[n]);
  }
  _costStack.push_back(_read.cost);
  return _read.cost;
}

// The open set is passed by value, read before leaveLevel lowers the depth. q must be the latest
// cell added on either side, and it must have been added on the left.
void SmallPlacerNetStacks::removeNodeFromLeft(unsigned q) {
  _leftEnd = leaveLevel(q, _leftOpen[_leftDepth]);
}

void SmallPlacerNetStacks::removeNodeFromRight(unsigned q) {
  _rightEnd = leaveLevel(q, _rightOpen[_rightDepth]);
}

void SmallPlacerNetStacks::print() const {
  std::cout << "Current WL for each net is:" << std::endl;
  for (unsigned n = 0; n < _numNets; ++n)
    std::cout << std::setw(2) << n << ": " << getSpan(n).length() << std::endl;
}

// ---------------------------------------------------------------- StripNetStacks

StripNetStacks::StripNetStacks(const BaseSmallPlacementProblem& problem,
                               const std::vector<const EdgeAndOffset*>& cellPins)
    : _cellPins(cellPins) {
  checkShape(problem, "StripNetStacks", true);
  _numNets = problem.getNumNets();
  _numCells = problem.getNumCells();
  _xSpan.assign(_numNets, SmPlSpan{});
  _pinsLeft.assign(_numNets, 0);
  _openNets = 0;
  _cost = 0.0;
  _totalWidth = sumWidths(problem);
  _rowEnd = problem._rows[0].xMin;
  _paddedWidth = smallPlPaddedWidths(problem);
  // Sum of the negative padded widths still to be placed, which is how far the row end may yet
  // move back.
  _negWidthLeft = 0.0;
  for (double pw : _paddedWidth) _negWidthLeft += std::min(pw, 0.0);
  populate(problem);
}

void StripNetStacks::populate(const BaseSmallPlacementProblem& problem) {
  for (unsigned n = 0; n < _numNets; ++n) {
    int count = 0;
    for (unsigned q = 0; q < _numCells; ++q)
      if (!problem.getPinOffset(q, n).isEmpty()) ++count;
    _pinsLeft[n] = count;
  }
  const SmallPlacementRow& row = problem._rows[0];
  double cost = 0.0;
  for (unsigned n = _numNets; n-- > 0;) {
    const BBox& box = problem._netBBoxes[n];
    _xSpan[n] = outsideSpan(box, row.xMin, row.xMax);
    // A net with no outside connection costs nothing until its first pin is placed.
    if (!box.isEmpty()) cost += _xSpan[n].length();
  }
  _cost = cost;
  _openNets = 0;
  // Outside nets that start at or before the row start and have pins to place are open from the
  // beginning.
  for (unsigned n = 0; n < _numNets; ++n)
    if (!_xSpan[n].isEmpty() && _pinsLeft[n] > 0 && _xSpan[n].min <= _rowEnd)
      _openNets |= std::uint64_t(1) << n;
}

// Widens the spans of the nets on q, moves the row end, then stretches the open nets. There is no
// undo: callers that want to try a cell work on a copy.
double StripNetStacks::addNodeToLeft(unsigned q) {
  for (const EdgeAndOffset* e = _cellPins[q]; e != _cellPins[q + 1]; ++e) {
    const unsigned n = e->net;
    SmPlSpan& s = _xSpan[n];
    const double before = s.isEmpty() ? 0.0 : s.length();
    const double lo = _rowEnd + e->offset.xMin, hi = _rowEnd + e->offset.xMax;
    if (lo < s.min) s.min = lo;
    if (lo > s.max) s.max = lo;
    if (hi < s.min) s.min = hi;
    if (hi > s.max) s.max = hi;
    _cost += s.length() - before;
    const std::uint64_t bit = std::uint64_t(1) << n;
    // With pins still unplaced the net stays open, or opens now if this was its first pin.
    if (--_pinsLeft[n] == 0)
      _openNets &= ~bit;
    else
      _openNets |= bit;
  }
  const double pw = _paddedWidth[q];
  _negWidthLeft -= std::min(pw, 0.0);
  _rowEnd += pw;
  // Leftmost point the row end can still fall back to, and so the furthest an open net may be
  // charged. At row end 10 with widths -3 and -1 left it is 6; without negative widths it is the
  // row end itself.
  const double frontier = _rowEnd + _negWidthLeft;
  for (std::uint64_t set = _openNets; set != 0; set &= set - 1) {
    SmPlSpan& s = _xSpan[std::countr_zero(set)];
    if (frontier >= s.min && frontier > s.max) {
      _cost += frontier - s.max;
      s.max = frontier;
    }
  }
  return _cost;
}

// Copies just the part that changes as cells are placed. Widths and pin lists are not copied, so
// both states must be built from the same problem with the same pin lists.
void StripNetStacks::copy(const StripNetStacks& other) {
  _openNets = other._openNets;
  _rowEnd = other._rowEnd;
  _cost = other._cost;
  _negWidthLeft = other._negWidthLeft;
  std::copy(other._pinsLeft.begin(), other._pinsLeft.end(), _pinsLeft.begin());
  std::copy(other._xSpan.begin(), other._xSpan.end(), _xSpan.begin());
}

void StripNetStacks::print() const {
  std::cout << "Current WL for each net is:" << std::endl;
  for (unsigned n = 0; n < _numNets; ++n)
    std::cout << std::setw(2) << n << " : " << std::setw(3) << _pinsLeft[n] << " : "
              << (_xSpan[n].isEmpty() ? 0.0 : _xSpan[n].length()) << std::endl;
  std::cout << " bits: " << unsigned(_openNets >> 32) << ":" << unsigned(_openNets & 0xffffffffu)
            << " =(left-to-right!) [";
  // Net 0 is printed first and the string stops after the highest open net, so nets 0 and 2 print
  // as 101.
  for (std::uint64_t set = _openNets; set != 0; set >>= 1) std::cout << ((set & 1) ? "1" : "0");
  std::cout << "]" << std::endl;
  std::cout << " "
            << " cost: " << _cost << std::endl;
}
