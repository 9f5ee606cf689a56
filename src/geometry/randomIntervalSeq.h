// Fills an IntervalSeq with random intervals.
#ifndef GEOMETRY_RANDOMINTERVALSEQ_H
#define GEOMETRY_RANDOMINTERVALSEQ_H

#include <climits>

#include "ZovCommon/r250.h"
#include "geometry/interval.h"

class RandomIntervalSeqGenerator {
 public:
  // Draws are uniform in [lo, hi); the lower bound must not exceed minLength
  // and the upper bound must be above it, so that a fitting length exists.
  RandomIntervalSeqGenerator(double lo, double hi, double start, double minLength, double bound,
                             double end, double gapScale, unsigned seed = UINT_MAX)
      : _rng(lo, hi, seed),
        _start(start),
        _minLength(minLength),
        _bound(bound),
        _end(end),
        _gapScale(gapScale) {}

  void set(IntervalSeq& list, double end);
  void set(IntervalSeq& list) { set(list, _end); }
  void setInt(IntervalSeq& list, unsigned end);
  void setInt(IntervalSeq& list) { setInt(list, static_cast<unsigned>(_end)); }

 private:
  RandomDouble _rng;
  double _start;
  double _minLength;
  double _bound;  // kept for callers; the fills do not read it
  double _end;
  double _gapScale;
};

#endif
