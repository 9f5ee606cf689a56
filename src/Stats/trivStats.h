// Max, min, average and sum of a sample, optionally with its deviation.
#ifndef STATS_TRIVSTATS_H
#define STATS_TRIVSTATS_H

#include <iosfwd>
#include <vector>

class TrivialStats {
 public:
  // An empty sample warns and leaves every figure at DBL_MAX, count 0.
  explicit TrivialStats(const std::vector<double>& values);
  // An empty sample is fatal.
  explicit TrivialStats(const std::vector<unsigned>& values);

  double getMax() const { return _max; }
  double getMin() const { return _min; }
  double getAvg() const { return _avg; }
  double getSum() const { return _sum; }
  unsigned getCount() const { return _count; }

 protected:
  double _max;
  double _min;
  double _avg;
  double _sum;
  unsigned _count;
};

std::ostream& operator<<(std::ostream& os, const TrivialStats& ts);

// Adds the population standard deviation.
class TrivialStatsWithStdDev : public TrivialStats {
 public:
  explicit TrivialStatsWithStdDev(const std::vector<double>& values);
  explicit TrivialStatsWithStdDev(const std::vector<unsigned>& values);

  double getStdDev() const { return _stdDev; }

 private:
  double _stdDev;
};

std::ostream& operator<<(std::ostream& os, const TrivialStatsWithStdDev& ts);

#endif
