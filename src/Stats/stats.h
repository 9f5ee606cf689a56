// Small statistics helpers: expected minima, cumulative distributions, key
// counts, weighted random choice, correlation, gcd and factorial, path texts.
#ifndef STATS_STATS_H
#define STATS_STATS_H

#include <climits>
#include <iosfwd>
#include <unordered_map>
#include <vector>

#include "Combi/permut.h"
#include "Stats/trivStats.h"
#include "ZovCommon/r250.h"

// Expected minimum of k draws (with replacement) from a sample, for k = 1 to
// n div 5, estimated by oversampled random trials.
class ExpectedMins {
 public:
  // oversample UINT_MAX asks for min(n, 20) trials per unit; n >= 10.
  ExpectedMins(const std::vector<double>& sample, unsigned oversample);
  ExpectedMins(const std::vector<unsigned>& sample, unsigned oversample);

  // 1 <= k <= n div 5.
  double operator[](unsigned k) const;
  unsigned getMaxSubsampleSize() const { return static_cast<unsigned>(_sample.size() / 5); }
  unsigned getOversampling() const { return _oversample; }

 private:
  void compute();

  std::vector<double> _sample;
  std::vector<double> _expMins;  // entry k: expected minimum of k draws; entry 0 unused
  unsigned _oversample;

  friend std::ostream& operator<<(std::ostream& os, const ExpectedMins& em);
};

std::ostream& operator<<(std::ostream& os, const ExpectedMins& em);

// Sorted values with the fraction of values at or below each, printed by
// subranges of equal width and of equal share.
class CumulativeFrequencyDistribution {
 public:
  // Values other than these are refused.
  enum Type : unsigned { ByRank = 0, ByValue = 1 };

  CumulativeFrequencyDistribution(const std::vector<double>& values, unsigned numSubranges,
                                  Type type);
  CumulativeFrequencyDistribution(const std::vector<unsigned>& values, unsigned numSubranges,
                                  Type type);

  unsigned getNumSubranges() const;
  void printEqualSubranges(std::ostream& os) const;
  void printEquipotentSubranges(std::ostream& os) const;
  void saveXYPlot(const char* fileName) const;

  const std::vector<double>& getSortedValues() const { return _values; }
  const std::vector<double>& getFractions() const { return _percBelow; }
  const Permutation& getPermutation() const { return _perm; }

 private:
  void init(const std::vector<double>& values);
  void computePercBelow();
  void printItem(std::ostream& os, unsigned item, bool last, double lower, double upper,
                 unsigned count) const;

  unsigned _numSubranges;
  Type _type;
  std::vector<double> _values;     // ascending
  std::vector<double> _percBelow;  // one per sorted value
  Permutation _perm;
};

std::ostream& operator<<(std::ostream& os, const CumulativeFrequencyDistribution& cfd);

// Counts of unsigned keys; keys above the largest key counted are ignored.
class KeyCounter {
 public:
  explicit KeyCounter(unsigned maxKey = UINT_MAX) : _maxKey(maxKey) {}

  // The key's new count; 0 for an ignored key.
  unsigned addKey(unsigned key);
  // The key's count, 0 for a key never added.
  unsigned operator[](unsigned key) const;
  unsigned getMaxKey() const { return _maxKey; }
  unsigned getNumKeys() const { return static_cast<unsigned>(_counts.size()); }

 private:
  std::unordered_map<unsigned, unsigned> _counts;
  unsigned _maxKey;

  friend std::ostream& operator<<(std::ostream& os, const KeyCounter& kc);
};

std::ostream& operator<<(std::ostream& os, const KeyCounter& kc);

// A loaded die: index i comes up with probability chance[i] / total. Keeps a
// reference to the caller's generator, which must outlive it.
class BiasedRandomSelection {
 public:
  // Each running sum is rounded to the nearest integer (ties to even).
  BiasedRandomSelection(const std::vector<double>& chances,
                        RandomRawUnsignedT<RandomKernel250>& rng);
  BiasedRandomSelection(const std::vector<unsigned>& chances,
                        RandomRawUnsignedT<RandomKernel250>& rng);

  // One weighted draw.
  operator unsigned() const;

  const std::vector<unsigned>& getRunningSums() const { return _sums; }

 private:
  RandomRawUnsignedT<RandomKernel250>& _rng;
  std::vector<unsigned> _sums;
};

// Pearson correlation coefficient; not a number for empty or constant input.
class Correlation {
 public:
  Correlation(const std::vector<double>& x, const std::vector<double>& y);
  Correlation(const std::vector<unsigned>& x, const std::vector<unsigned>& y);

  double getCoefficient() const { return _coeff; }
  operator double() const { return _coeff; }

 private:
  double _coeff;
};

unsigned zovGcd(unsigned a, unsigned b);
unsigned zovGcd(const std::vector<unsigned>& values);
// n * (n-1) * ... * 2 in unsigned 32-bit arithmetic; 1 for 0 and 1.
unsigned zovFactorial(unsigned n);

// Replace '\' by '/' (resp. '/' by '\') in place; return the text (null for null).
char* convertPathDelimsToUnix(char* path);
char* convertPathDelimsToWindows(char* path);

#endif
