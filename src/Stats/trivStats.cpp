/*
 * Computes the figures of a sample once, in the constructor, and prints them from the stored
 * fields. The double and unsigned constructors share one summing template and differ in how they
 * treat an empty sample. The derived class reuses the base's average and count for a second pass
 * that yields the deviation.
 */
#include "Stats/trivStats.h"

#include <cfloat>
#include <cmath>
#include <ostream>

#include "ZovCommon/zovassert.h"

namespace {

// Needs at least one value, because both extremes start from values[0]. Starting there rather than
// at 0 keeps all-negative samples right: {-1.5, -0.5} gives max -0.5, min -1.5, sum -2 and average
// -1.
template <class T>
void summarise(const std::vector<T>& values, double& mx, double& mn, double& avg, double& sum) {
  mx = mn = static_cast<double>(values[0]);
  sum = 0;
  for (const T& v : values) {
    const double x = static_cast<double>(v);
    if (x > mx) mx = x;
    if (x < mn) mn = x;
    sum += x;
  }
  avg = sum / static_cast<double>(values.size());
}

// Divides by the full count, not count - 1. An empty sample skips the loop and returns the NaN of
// 0.0 / 0.
template <class T>
double deviation(const std::vector<T>& values, double avg, unsigned count) {
  double sq = 0;
  for (const T& v : values) {
    const double d = avg - static_cast<double>(v);
    sq += d * d;
  }
  return std::sqrt(sq / count);
}

}  // namespace

TrivialStats::TrivialStats(const std::vector<double>& values)
    : _max(DBL_MAX), _min(DBL_MAX), _avg(DBL_MAX), _sum(DBL_MAX), _count(0) {
  zovwarn(!values.empty(), " Can't create TrivialStats from a zero-sized vector ");
  // The warning lets execution continue, so this return is what keeps summarise() away from
  // values[0].
  if (values.empty()) return;
  _count = static_cast<unsigned>(values.size());
  summarise(values, _max, _min, _avg, _sum);
}

TrivialStats::TrivialStats(const std::vector<unsigned>& values)
    : _max(0), _min(0), _avg(0), _sum(0), _count(static_cast<unsigned>(values.size())) {
  zovfatal(!values.empty(), " Can't create TrivialStats from a zero-sized vector\n");
  summarise(values, _max, _min, _avg, _sum);
}

std::ostream& operator<<(std::ostream& os, const TrivialStats& ts) {
  os << " Max: " << ts.getMax() << "  Min: " << ts.getMin() << "  Avg: " << ts.getAvg() << "\n";
  return os;
}

// The base is constructed before _stdDev, so _avg and _count are already set when deviation()
// reads them.
TrivialStatsWithStdDev::TrivialStatsWithStdDev(const std::vector<double>& values)
    : TrivialStats(values), _stdDev(deviation(values, _avg, _count)) {}

TrivialStatsWithStdDev::TrivialStatsWithStdDev(const std::vector<unsigned>& values)
    : TrivialStats(values), _stdDev(deviation(values, _avg, _count)) {}

std::ostream& operator<<(std::ostream& os, const TrivialStatsWithStdDev& ts) {
  os << " Max: " << ts.getMax() << "  Min: " << ts.getMin() << "  Avg: " << ts.getAvg()
     << "  StdDev: " << ts.getStdDev() << "\n";
  return os;
}
