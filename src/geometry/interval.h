// Half-open 1-D ranges [lo, hi) and ordered lists of them.
#ifndef GEOMETRY_INTERVAL_H
#define GEOMETRY_INTERVAL_H

#include <iosfwd>
#include <vector>

// Plain pair of doubles with the same meaning as Interval.
struct RBInterval {
  double lo = 0.0;
  double hi = 0.0;
  RBInterval() = default;
  RBInterval(double l, double h) : lo(l), hi(h) {}
};

struct Interval {
  double lo = 0.0;
  double hi = 0.0;

  Interval() = default;
  Interval(double l, double h) : lo(l), hi(h) {}
  Interval(const RBInterval& r) : lo(r.lo), hi(r.hi) {}
  operator RBInterval() const { return RBInterval(lo, hi); }

  double getLength() const { return hi - lo; }
  bool isEmpty() const { return !(lo < hi); }
  bool operator==(const Interval& o) const { return lo == o.lo && hi == o.hi; }
  bool operator!=(const Interval& o) const { return !(*this == o); }
};

// "[lo,hi)".
std::ostream& operator<<(std::ostream& os, const Interval& i);

// Canonical form: sorted, pairwise disjoint, not touching, no empty interval.
class IntervalSeq : public std::vector<Interval> {
 public:
  using std::vector<Interval>::vector;

  double getLength() const;
  // Sorts and merges overlapping or touching intervals; drops empty runs.
  // Lists of 0 or 1 interval stay as they are.
  void canonicalize();
  // The gaps of a canonical list over (-DBL_MAX, +DBL_MAX).
  void complement();
  // Removes the span of `b` from a canonical list.
  void blankInterval(const Interval& b);
  // Union (result canonical).
  void merge(const IntervalSeq& other);
  // Intersection; `other` is used as scratch and restored.
  void intersect(IntervalSeq& other);
};

// " n interval(s)  :  " then each interval and two blanks, then a line end.
std::ostream& operator<<(std::ostream& os, const IntervalSeq& s);

#endif
