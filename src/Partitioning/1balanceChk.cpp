/*
 * Tracks how much weight each partition holds and compares it with minimum, ideal and maximum
 * capacities, all on weight dimension 0. reinitBalances copies the limits from the problem and
 * reinitialize recounts the loads from the attached assignment; after that the move methods only
 * adjust the loads, so each change to the assignment needs a matching move call or a recount. The
 * legality queries read these running loads and never look at the assignment again. enforce
 * repairs an unbalanced assignment by random moves, and balance runs the same repair with narrower
 * limits.
 */
#include "Partitioning/1balanceChk.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <iostream>

#include "HGraph/hgFixed.h"
#include "Stats/stats.h"
#include "ZovCommon/r250.h"
#include "ZovCommon/zovassert.h"

SingleBalanceLegality::SingleBalanceLegality(const PartitioningProblem& problem)
    : PartLegalityXFace(problem), _numPartitions(problem.getNumPartitions()) {
  // The limits are loaded here, but without an assignment the loads can only start at zero.
  reinitBalances();
  _actualCaps.assign(_numPartitions, 0.0);
}

SingleBalanceLegality::SingleBalanceLegality(const PartitioningProblem& problem, Partitioning& part)
    : PartLegalityXFace(problem, part), _numPartitions(problem.getNumPartitions()) {
  reinitBalances();
  _actualCaps.assign(_numPartitions, 0.0);
  // Counting needs both _part, set by the base class, and _numPartitions, so it comes last.
  reinitialize();
}

// Refreshes only the limits. The loads in _actualCaps stay as they are, so no recount is needed
// after a change of capacities.
void SingleBalanceLegality::reinitBalances() {
  _maxCaps.assign(_numPartitions, 0.0);
  _minCaps.assign(_numPartitions, 0.0);
  _idealCaps.assign(_numPartitions, 0.0);
  for (unsigned p = 0; p < _numPartitions; ++p) {
    _maxCaps[p] = _problem.getMaxCapacities()[p][0];
    _minCaps[p] = _problem.getMinCapacities()[p][0];
    _idealCaps[p] = _problem.getCapacities()[p][0];
  }
}

double SingleBalanceLegality::weightOf(unsigned module) const {
  return _hgraph.getWeight(module, 0);
}

void SingleBalanceLegality::reinitialize() {
  // The base version stops on a missing or too short assignment, which must happen before _part is
  // dereferenced and indexed below.
  PartLegalityXFace::reinitialize();
  _actualCaps.assign(_numPartitions, 0.0);
  const Partitioning& part = *_part;
  for (unsigned i = 0; i < _hgraph.getNumNodes(); ++i) {
    const double w = weightOf(i);
    // A module replicated in several partitions adds its full weight to each of them, so the loads
    // can sum to more than the total module weight.
    for (unsigned p = 0; p < _numPartitions; ++p)
      if (part[i].isInPart(p)) _actualCaps[p] += w;
  }
}

// Both limits are inclusive and compared without a rounding tolerance.
bool SingleBalanceLegality::isPartLegal() const {
  for (unsigned p = 0; p < _numPartitions; ++p)
    if (_actualCaps[p] < _minCaps[p] || _actualCaps[p] > _maxCaps[p]) return false;
  return true;
}

// Returns the largest distance outside the limits, or 0 when all partitions are within them. With
// limits 40 to 60 and loads 65 and 38 the violations are 5 and 2, so the result is 5.
double SingleBalanceLegality::getMaxViolation() const {
  double v = 0;
  for (unsigned p = 0; p < _numPartitions; ++p)
    v = std::max({v, _actualCaps[p] - _maxCaps[p], _minCaps[p] - _actualCaps[p]});
  return v;
}

double SingleBalanceLegality::getMaxDiffFromIdeal() const {
  double v = 0;
  for (unsigned p = 0; p < _numPartitions; ++p)
    v = std::max(v, std::fabs(_idealCaps[p] - _actualCaps[p]));
  return v;
}

// Compares the shortfall from ideal of partitions 0 and 1 only, and a tie goes to partition 1.
// With ideals of 50 and loads 52 and 48 the shortfalls are -2 and 2, giving 1.
unsigned SingleBalanceLegality::getUnderfilledPartition() const {
  zovfatal(_numPartitions >= 2, " Balance checker needs two partitions\n");
  return (_idealCaps[1] - _actualCaps[1] >= _idealCaps[0] - _actualCaps[0]) ? 1 : 0;
}

// Tests only the limits a move can newly break: the minimum of the source and the maximum of the
// destination. It relies on the module really being in the source partition, which is not checked.
bool SingleBalanceLegality::isLegalMove(unsigned module, unsigned from, unsigned to) const {
  const double w = weightOf(module);
  return _actualCaps[from] - w >= _minCaps[from] && _actualCaps[to] + w <= _maxCaps[to];
}

// Updates the loads only; the caller changes the assignment itself, as enforce does with
// setToPart. The move is applied even when the result is false, and that result covers just the
// two partitions involved.
bool SingleBalanceLegality::moveModuleTo(unsigned module, unsigned from, unsigned to) {
  const double w = weightOf(module);
  _actualCaps[from] -= w;
  _actualCaps[to] += w;
  return _actualCaps[from] >= _minCaps[from] && _actualCaps[to] <= _maxCaps[to];
}

// Only partitions that the module leaves or enters are tested. Going from {0,1} to {1,2},
// partition 0 must stay at or above its minimum, partition 2 at or below its maximum, and
// partition 1 is unaffected.
bool SingleBalanceLegality::isLegalMoveWithReplication(unsigned module, PartitionIds oldIds,
                                                       PartitionIds newIds) const {
  const double w = weightOf(module);
  for (unsigned p = 0; p < _numPartitions; ++p) {
    const bool inOld = oldIds.isInPart(p), inNew = newIds.isInPart(p);
    if (inOld && !inNew && _minCaps[p] > _actualCaps[p] - w) return false;
    if (inNew && !inOld && _maxCaps[p] < _actualCaps[p] + w) return false;
  }
  return true;
}

bool SingleBalanceLegality::moveWithReplication(unsigned module, PartitionIds oldIds,
                                                PartitionIds newIds) {
  const double w = weightOf(module);
  for (unsigned p = 0; p < _numPartitions; ++p) {
    const bool inOld = oldIds.isInPart(p), inNew = newIds.isInPart(p);
    if (inOld && !inNew) _actualCaps[p] -= w;
    if (inNew && !inOld) _actualCaps[p] += w;
  }
  // Unlike moveModuleTo, the result covers all partitions, including those the move did not touch.
  return isPartLegal();
}

// Moves each limit two thirds of the way to the ideal, runs enforce, then restores the limits.
// With ideal 100, minimum 85 and maximum 130, enforce works to 95 and 110. The narrowed values go
// into the members because enforce and the move methods read the limits from there.
unsigned SingleBalanceLegality::balance(const Partitioning& allowed) {
  std::vector<double> savedMax = _maxCaps, savedMin = _minCaps;
  for (unsigned p = 0; p < _numPartitions; ++p) {
    _maxCaps[p] = std::fma(0.3333333333333333, _maxCaps[p], 0.6666666666666666 * _idealCaps[p]);
    _minCaps[p] = std::fma(0.3333333333333333, _minCaps[p], 0.6666666666666666 * _idealCaps[p]);
  }
  unsigned moves = enforce(allowed);
  _maxCaps = savedMax;
  _minCaps = savedMin;
  return moves;
}

namespace {
// Chances of the candidates of one tier: their room relative to the least
// room. When the least room is 0 (a candidate exactly at the tier's bound)
// the ratio is undefined, and every candidate gets the same chance. Large
// ratios are capped so the running sums of the selection stay in range.
void relativeChances(std::vector<double>& chances, const std::vector<bool>& isCand,
                     double leastRoom) {
  const double cap = 1e6;
  for (std::size_t p = 0; p < chances.size(); ++p) {
    if (!isCand[p]) {
      chances[p] = 0;
    } else if (!(leastRoom > 0)) {
      chances[p] = 1;
    } else {
      // On entry chances holds the room of each partition. Rooms of 2 and 6 with a least room of 2
      // become 1 and 3, so the second partition is three times as likely.
      chances[p] = std::min(cap, chances[p] / leastRoom);
    }
  }
}
}  // namespace

// Relieves overfilled partitions first, then fills underfilled ones, and returns the number of
// moves, which says nothing about whether the result is legal. The loads must match the assignment
// on entry. Each phase has its own draw budget, so it ends even when no suitable module exists.
unsigned SingleBalanceLegality::enforce(const Partitioning& allowed) {
  const unsigned k = _numPartitions;
  const unsigned n = _hgraph.getNumNodes();
  // One partition leaves nowhere to move to, and n is a divisor in the random draws below.
  if (k <= 1 || n == 0) return 0;
  Partitioning& part = *_part;
  RandomRawUnsignedT<RandomKernel250> rng(UINT_MAX, Verbosity("silent"));
  // The budget is k times n, with n counted as at least 200: two partitions and 50 modules give
  // 400.
  const unsigned limit = n >= 200 ? k * n : k * 200;
  unsigned moves = 0;
  std::vector<double> chances(k);
  std::vector<bool> isCand(k);
  // The largest excess of a partition (at least 0), the first partition that
  // has it, and the smallest excess.
  auto excessStats = [&](auto excess, double& most, unsigned& at, double& least) {
    // Excesses are clamped to 0 or more, so starting at -1 makes partition 0 always register;
    // later ties keep the earlier partition.
    most = -1;
    least = 0;
    at = 0;
    for (unsigned p = 0; p < k; ++p) {
      const double x = std::max(0.0, excess(p));
      if (x > most) {
        most = x;
        at = p;
      }
      if (p == 0 || x < least) least = x;
    }
  };

  // Phase 1: move modules out of overfilled partitions.
  auto overStats = [&](double& maxOver, unsigned& g, double& minOver) {
    excessStats([&](unsigned p) { return _actualCaps[p] - _maxCaps[p]; }, maxOver, g, minOver);
  };
  double maxOver, minOver;
  unsigned g;
  overStats(maxOver, g, minOver);
  if (minOver != maxOver) {
    unsigned draws = 0;
    // At least one partition must have no excess, otherwise there is no proper destination.
    while (maxOver > 0 && minOver == 0 && draws <= limit) {
      while (_actualCaps[g] > _maxCaps[g] && draws <= limit) {
        const unsigned m = rng.draw() % n;
        ++draws;
        if (!part[m].isInPart(g)) continue;
        const double w = weightOf(m);
        bool found = false;
        // Destinations are tried in order of need: those that stay within their minimum after
        // receiving the module, then within their ideal, then within their maximum. A later tier
        // is used only if the earlier one has no candidate.
        for (int tier = 0; tier < 3 && !found; ++tier) {
          double least = 0;
          for (unsigned p = 0; p < k; ++p) {
            const double bound = tier == 0 ? _minCaps[p] : tier == 1 ? _idealCaps[p] : _maxCaps[p];
            const double room = bound - _actualCaps[p];
            isCand[p] = allowed[m].isInPart(p) && w <= room;
            chances[p] = room;
            if (isCand[p] && (!found || room < least)) least = room;
            found = found || isCand[p];
          }
          if (found) relativeChances(chances, isCand, least);
        }
        // This module fits nowhere, so the statistics are refreshed and the outer loop draws
        // another while budget remains.
        if (!found) break;
        const unsigned d = BiasedRandomSelection(chances, rng);
        part[m].setToPart(d);
        moveModuleTo(m, g, d);
        ++moves;
      }
      overStats(maxOver, g, minOver);
    }
  }

  // Phase 2: move modules into underfilled partitions.
  auto underStats = [&](double& maxUnder, unsigned& t, double& minUnder) {
    excessStats([&](unsigned p) { return _minCaps[p] - _actualCaps[p]; }, maxUnder, t, minUnder);
  };
  double maxUnder, minUnder;
  unsigned t;
  underStats(maxUnder, t, minUnder);
  if (minUnder != maxUnder) {
    unsigned draws = 0;
    while (maxUnder > 0 && minUnder == 0 && draws <= limit) {
      while (_actualCaps[t] < _minCaps[t] && draws <= limit) {
        bool found = false;
        // Donors are tried in order of surplus: loads at or above the maximum, then the ideal,
        // then the minimum. The underfilled partition t lies below its minimum.
        for (int tier = 0; tier < 3 && !found; ++tier) {
          double least = 0;
          for (unsigned p = 0; p < k; ++p) {
            const double bound = tier == 0 ? _maxCaps[p] : tier == 1 ? _idealCaps[p] : _minCaps[p];
            const double excess = _actualCaps[p] - bound;
            isCand[p] = excess >= 0;
            chances[p] = excess;
            if (isCand[p] && (!found || excess < least)) least = excess;
            found = found || isCand[p];
          }
          if (found) relativeChances(chances, isCand, least);
        }
        if (!found) break;
        BiasedRandomSelection sel(chances, rng);
        while (draws <= limit) {
          const unsigned s = sel;
          ++draws;
          const unsigned r = rng.draw();
          bool moved = false;
          // The scan starts at a random module and runs to the last one without wrapping round; an
          // unsuccessful scan costs one draw and is retried.
          for (unsigned m = r % n; m < n; ++m) {
            if (!part[m].isInPart(s)) continue;
            const double w = weightOf(m);
            // The donor must end up less short of its minimum than the receiver. With both
            // minimums 10, donor load 14 and receiver load 7, weight 3 passes (-1 < 0) but weight
            // 4 does not (0 < -1 is false).
            if (_minCaps[s] - _actualCaps[s] + w < _minCaps[t] - _actualCaps[t] - w) {
              part[m].setToPart(t);
              moveModuleTo(m, s, t);
              ++moves;
              moved = true;
              break;
            }
          }
          // The loads have changed, so the donor tiers are worked out again before the next move.
          if (moved) break;
        }
      }
      underStats(maxUnder, t, minUnder);
    }
  }
  return moves;
}

std::ostream& operator<<(std::ostream& os, const SingleBalanceLegality& leg) {
  os << " Single Balance Legality Checker \n"
     << " Part#    Min capacity   Actual capacity   Max capacity  Violation\n";
  for (unsigned p = 0; p < leg._numPartitions; ++p) {
    os << " " << std::setw(4) << p << " : "
       << " " << std::setw(13) << leg._minCaps[p] << " " << std::setw(15) << leg._actualCaps[p]
       << " " << std::setw(16) << leg._maxCaps[p] << "      ";
    // A minus marks a load below the minimum, a plus one above the maximum.
    if (leg._minCaps[p] > leg._actualCaps[p]) os << "-";
    if (leg._actualCaps[p] > leg._maxCaps[p]) os << "+";
    os << "\n";
  }
  os << std::endl;
  return os;
}
