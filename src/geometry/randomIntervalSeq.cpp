#include "geometry/randomIntervalSeq.h"

#include <algorithm>
#include <cmath>

// A fill stops where no length could be drawn any more instead of drawing
// for ever.

void RandomIntervalSeqGenerator::set(IntervalSeq& list, double end) {
  list.clear();
  const double lo = _rng.getLo(), hi = _rng.getHi();
  double p = _start + _gapScale * _rng.drawDouble();
  while (end > p + _minLength) {
    if (std::max(lo, _minLength) >= std::min(hi, end - p)) break;
    double r;
    do {
      r = _rng.drawDouble();
    } while (!(r >= _minLength && p + r < end));
    list.emplace_back(p, p + r);
    p = p + r + _gapScale * _rng.drawDouble();
  }
}

void RandomIntervalSeqGenerator::setInt(IntervalSeq& list, unsigned end) {
  list.clear();
  const double e = end;
  const double lo = _rng.getLo(), hi = _rng.getHi();
  // Smallest whole length that can be drawn and is long enough.
  const double minLen = std::max(std::ceil(_minLength), std::trunc(lo));
  double p = _start + std::trunc(_gapScale * _rng.drawDouble());
  while (e > std::trunc(_minLength) + p) {
    if (!(minLen < hi) || !(minLen + p < e)) break;
    double r;
    do {
      r = std::trunc(_rng.drawDouble());
    } while (!(r >= _minLength && r + p < e));
    list.emplace_back(p, p + r);
    p = p + r + std::trunc(_gapScale * _rng.drawDouble());
  }
}
