/*
 * Summarises samples of numbers and holds a few integer and path helpers. ExpectedMins,
 * CumulativeFrequencyDistribution and Correlation do their computing in the constructor, and their
 * other methods read the stored results. Unsigned samples are converted to double first, so both
 * input types share one computation. KeyCounter grows with each accepted key, and each
 * BiasedRandomSelection draw advances the caller's generator. Broken preconditions are reported
 * through zovfatal.
 */
#include "Stats/stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>

#include "ZovCommon/verbosity.h"
#include "ZovCommon/zovassert.h"

namespace {

std::vector<double> toDoubles(const std::vector<unsigned>& v) {
  return std::vector<double>(v.begin(), v.end());
}

}  // namespace

// ---------------------------------------------------------------- ExpectedMins

ExpectedMins::ExpectedMins(const std::vector<double>& sample, unsigned oversample)
    : _sample(sample), _oversample(0) {
  // Ten values make n / 5 at least 2, so compute() has an entry 1 to fill.
  zovfatal(sample.size() >= 10, " Smpl too small ");
  zovfatal(oversample != 0, " Can not oversampl 0 times");
  _oversample = oversample;
  compute();
}

ExpectedMins::ExpectedMins(const std::vector<unsigned>& sample, unsigned oversample)
    : _sample(toDoubles(sample)), _oversample(0) {
  zovfatal(sample.size() >= 10, " Smpl too small ");
  zovfatal(oversample != 0, " Can not oversample 0 times");
  _oversample = oversample;
  compute();
}

// Entry 1 is the exact mean, since the minimum of one draw is the draw itself; larger sizes
// average the minima of random trials. Needs _sample and _oversample set beforehand.
void ExpectedMins::compute() {
  const unsigned n = static_cast<unsigned>(_sample.size());
  _oversample = std::min(n, _oversample == UINT_MAX ? 20u : _oversample);
  const unsigned maxK = n / 5;
  _expMins.assign(maxK + 1, 0.0);

  double sum = 0;
  for (double x : _sample) sum += x;
  _expMins[1] = sum / n;

  RandomRawUnsignedT<RandomKernel250> rng(UINT_MAX, Verbosity("silent"));
  for (unsigned k = 2; k <= maxK; ++k) {
    // k is at most n / 5, so n / k is at least 5 and trials is not zero. For 37 values, k = 5 and
    // 20 per unit it is 7 * 20 = 140.
    const unsigned trials = (n / k) * _oversample;
    double total = 0;
    for (unsigned t = 0; t < trials; ++t) {
      // The first draw starts the minimum, so a trial takes exactly k draws. A test replays this
      // sequence, so the number and order of draws matter.
      double best = _sample[static_cast<unsigned>(rng) % n];
      for (unsigned d = 1; d < k; ++d)
        best = std::min(best, _sample[static_cast<unsigned>(rng) % n]);
      total += best;
    }
    _expMins[k] = total / trials;
  }
}

double ExpectedMins::operator[](unsigned k) const {
  zovfatal(k != 0 && k < _expMins.size(), " Index out of range: " << k);
  return _expMins[k];
}

std::ostream& operator<<(std::ostream& os, const ExpectedMins& em) {
  const unsigned maxK = em.getMaxSubsampleSize();
  os << "\n Expected minima for subsamples of sizes 1 through " << maxK << "\n";
  char buf[64];
  for (unsigned k = 1; k <= maxK; ++k) {
    if (k % 5 == 0) os << "\n";
    std::snprintf(buf, sizeof buf, " % 4d: %-10.3g  ", static_cast<int>(k), em._expMins[k]);
    os << buf;
  }
  os << "\n";
  return os;
}

// ---------------------------------------------- CumulativeFrequencyDistribution

CumulativeFrequencyDistribution::CumulativeFrequencyDistribution(const std::vector<double>& values,
                                                                 unsigned numSubranges, Type type)
    : _numSubranges(numSubranges), _type(type) {
  init(values);
}

CumulativeFrequencyDistribution::CumulativeFrequencyDistribution(
    const std::vector<unsigned>& values, unsigned numSubranges, Type type)
    : _numSubranges(numSubranges), _type(type) {
  init(toDoubles(values));
}

void CumulativeFrequencyDistribution::init(const std::vector<double>& values) {
  _perm = Permutation(values, 0.0);
  _values.resize(values.size());
  // entries()[i] is the sorted position of values[i]: for 5, 1, 3 the positions are 2, 0, 1.
  for (unsigned i = 0; i < values.size(); ++i) _values[_perm.entries()[i]] = values[i];
  _percBelow.assign(values.size(), -1.0);
  computePercBelow();
}

// For 1, 3, 5 ByRank gives 1/3, 2/3, 1 and ByValue gives 0, 0.5, 1. By rank, equal values still
// get different fractions.
void CumulativeFrequencyDistribution::computePercBelow() {
  const std::size_t n = _values.size();
  switch (_type) {
    case ByRank:
      for (std::size_t i = 0; i < n; ++i) _percBelow[i] = double(i + 1) / double(n);
      break;
    case ByValue:
      for (std::size_t i = 0; i < n; ++i)
        _percBelow[i] = (_values[i] - _values[0]) / (_values[n - 1] - _values[0]);
      break;
    default:
      zovfatal(false, " CumulativeFrequencyDistribution: unkown type");
  }
}

// May be lower than requested, since no more subranges are made than there are values; equal
// values collapse into one.
unsigned CumulativeFrequencyDistribution::getNumSubranges() const {
  const unsigned n = static_cast<unsigned>(_values.size());
  if (n == 0) return 0;
  if (_values[0] == _values[n - 1] || _numSubranges == 0) return 1;
  return std::min(_numSubranges, n);
}

void CumulativeFrequencyDistribution::printItem(std::ostream& os, unsigned item, bool last,
                                                double lower, double upper, unsigned count) const {
  // Three items go on a line; item 0 also breaks, which ends the caller's header line.
  if (item % 3 == 0) os << "\n";
  char text[128];
  std::snprintf(text, sizeof text, "[%.3g,%.3g%c:", lower, upper,
                (last || lower == upper) ? ']' : ')');
  std::ostringstream s;
  s << std::right << std::setw(20) << text << " " << std::left << std::setw(5) << count;
  if (item % 3 != 2) s << " ";
  os << std::right << std::setw(26) << s.str();
}

void CumulativeFrequencyDistribution::printEqualSubranges(std::ostream& os) const {
  const unsigned n = static_cast<unsigned>(_values.size());
  const unsigned b = getNumSubranges();
  os << " Distribution in ";
  if (b <= 1)
    os << "the global range";
  else
    os << b << " equal subranges : ";
  if (n == 0) {
    os << "\n";
    return;
  }
  const double step = (_values[n - 1] - _values[0]) / b;
  double lower = _values[0];
  unsigned start = 0;
  for (unsigned f = 0; f < b; ++f) {
    const bool last = f + 1 == b;
    // upper_bound includes values equal to upper, so the step is shortened slightly to push a
    // border value into the next subrange: 0, 1, 2, 3 in three subranges count 1, 1, 2. The last
    // one uses the exact maximum, so rounding cannot drop it.
    const double upper = last ? _values[n - 1] : std::fma(step, 0.9999999999, lower);
    const unsigned end = static_cast<unsigned>(
        std::upper_bound(_values.begin(), _values.end(), upper) - _values.begin());
    printItem(os, f, last, lower, upper, end - start);
    start = end;
    lower = upper;
  }
  os << "\n";
}

void CumulativeFrequencyDistribution::printEquipotentSubranges(std::ostream& os) const {
  const unsigned n = static_cast<unsigned>(_values.size());
  const unsigned c = getNumSubranges();
  os << " Distribution in ";
  if (c <= 1)
    os << "the global range";
  else
    os << c << " deciles (equipotent subranges) : ";
  if (n == 0) {
    os << "\n";
    return;
  }
  const double step = 1.0 / c;
  double threshold = 0;
  double lower = _values[0];
  unsigned previous = UINT_MAX;  // so that the first count is index + 1
  for (unsigned d = 0; d < c; ++d) {
    const bool last = d + 1 == c;
    // With ten ranks and two subranges the threshold is just below 0.5, so the search stops at
    // index 4 and counts 5 values; an exact 0.5 would stop at index 5 and count 6.
    threshold = last ? 1.0 : std::fma(step, 0.9999999999, threshold);
    unsigned index = static_cast<unsigned>(
        std::upper_bound(_percBelow.begin(), _percBelow.end(), threshold) - _percBelow.begin());
    // The last threshold is 1.0, which no fraction exceeds, so the search ends at n and is pulled
    // back to the last value.
    index = std::min(index, n - 1);
    const double upper = _values[index];
    // Counts positions previous + 1 through index; for the first item the unsigned subtraction
    // wraps, so 4 - UINT_MAX is 5.
    printItem(os, d, last, lower, upper, index - previous);
    previous = index;
    lower = upper;
  }
  os << "\n";
}

void CumulativeFrequencyDistribution::saveXYPlot(const char* fileName) const {
  zovfatal(fileName != nullptr, "CumulativeFrequencyDistribution: XY file name corrupt ");
  std::cout << " Opening " << fileName << " ... ";
  std::ofstream out(fileName);
  zovfatal(out.good(), " Unable to open XY file for writing");
  std::cout << " Ok " << std::endl;
  const std::size_t n = _values.size();
  // Up to 500 values are all written; beyond that rows are thinned. For 750 values the step is 1.5
  // and positions 0, 1, 3, 4, 6 and so on are kept.
  const double step = std::max(1.0, double(n) / 500.0);
  for (std::size_t k = 0;; ++k) {
    const double p = double(k) * step;
    if (!(p < double(n))) break;
    const std::size_t i = static_cast<std::size_t>(p);
    out << std::setw(12) << _values[i] << " " << std::setw(12) << _percBelow[i] << "\n";
  }
}

std::ostream& operator<<(std::ostream& os, const CumulativeFrequencyDistribution& cfd) {
  cfd.printEqualSubranges(os);
  cfd.printEquipotentSubranges(os);
  return os;
}

// ------------------------------------------------------------------ KeyCounter

unsigned KeyCounter::addKey(unsigned key) {
  // Returning before the map is touched keeps ignored keys out of getNumKeys().
  if (key > _maxKey) return 0;
  return ++_counts[key];
}

unsigned KeyCounter::operator[](unsigned key) const {
  // The map's own operator[] would insert a missing key and raise getNumKeys().
  auto it = _counts.find(key);
  return it == _counts.end() ? 0 : it->second;
}

std::ostream& operator<<(std::ostream& os, const KeyCounter& kc) {
  std::vector<std::pair<unsigned, unsigned>> pairs(kc._counts.begin(), kc._counts.end());
  std::sort(pairs.begin(), pairs.end());
  char buf[64];
  for (std::size_t j = 0; j < pairs.size(); ++j) {
    if (j % 5 == 0) {
      if (j > 0) os << "\n";
      os << " ";
    }
    std::snprintf(buf, sizeof buf, "% 5d: %-6d", static_cast<int>(pairs[j].first),
                  static_cast<int>(pairs[j].second));
    os << buf;
  }
  os << "\n";
  return os;
}

// ------------------------------------------------------- BiasedRandomSelection

BiasedRandomSelection::BiasedRandomSelection(const std::vector<double>& chances,
                                             RandomRawUnsignedT<RandomKernel250>& rng)
    : _rng(rng) {
  _sums.reserve(chances.size());
  double prev = 0;
  for (double c : chances) {
    // A negative or non-finite chance would wrap into a meaningless sum.
    zovfatal(std::isfinite(c) && c >= 0,
             " BiasedRandomSelection: chance is not a finite non-negative number: " << c);
    const double s = std::nearbyint(prev + c);
    // Stored as unsigned 32-bit (wraps like the unsigned sums).
    const unsigned u =
        s < 18446744073709551616.0 ? static_cast<unsigned>(static_cast<unsigned long long>(s)) : 0u;
    _sums.push_back(u);
    // The next sum builds on the rounded value, so 0.4, 0.4 gives 0, 0 while 0.6, 0.6, 0.6 gives
    // 1, 2, 3.
    prev = u;
  }
}

BiasedRandomSelection::BiasedRandomSelection(const std::vector<unsigned>& chances,
                                             RandomRawUnsignedT<RandomKernel250>& rng)
    : _rng(rng) {
  _sums.reserve(chances.size());
  unsigned s = 0;
  for (unsigned c : chances) {
    s += c;
    _sums.push_back(s);
  }
}

// Picks the first index whose running sum exceeds x. Chances 3, 0, 10 give sums 3, 3, 13: x = 2
// picks index 0 and x = 3 picks index 2, so the zero chance is passed over.
BiasedRandomSelection::operator unsigned() const {
  zovfatal(!_sums.empty(), " Empty sum. chances ");
  const unsigned total = _sums.back();
  zovfatal(total != 0, " Total chances " << total);
  // Drawn before the single-entry shortcut, so the generator advances even when the result is
  // certain.
  const unsigned r = _rng;
  if (_sums.size() == 1) return 0;
  const unsigned x = r % total;
  return static_cast<unsigned>(std::upper_bound(_sums.begin(), _sums.end(), x) - _sums.begin());
}

// ----------------------------------------------------------------- Correlation

namespace {

// Factors of n would cancel in the quotient, so plain sums of deviations are enough: 1, 2, 3
// against 1, 3, 2 gives 1 / sqrt(2 * 2) = 0.5. Callers must check that the sizes match.
double pearson(const std::vector<double>& x, const std::vector<double>& y) {
  const std::size_t n = x.size();
  double mx = 0, my = 0;
  for (std::size_t i = 0; i < n; ++i) {
    mx += x[i];
    my += y[i];
  }
  mx /= double(n);
  my /= double(n);
  double sxx = 0, syy = 0, sxy = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double dx = x[i] - mx, dy = y[i] - my;
    sxx += dx * dx;
    syy += dy * dy;
    sxy += dx * dy;
  }
  return sxy / std::sqrt(sxx * syy);
}

}  // namespace

Correlation::Correlation(const std::vector<double>& x, const std::vector<double>& y) {
  zovfatal(x.size() == y.size(),
           " Attempted to compute correlation of vectors of different sizes \n");
  _coeff = pearson(x, y);
}

Correlation::Correlation(const std::vector<unsigned>& x, const std::vector<unsigned>& y) {
  zovfatal(x.size() == y.size(),
           " Attempted to compute correlation of vectors of different sizes \n");
  _coeff = pearson(toDoubles(x), toDoubles(y));
}

// ---------------------------------------------------------- Numbers and paths

unsigned zovGcd(unsigned a, unsigned b) {
  // Puts a zero into b, which skips the loop, so 0 and 7 give 7. For 18 and 12 the pairs run 18,
  // 12, then 12, 6, then 6, 0.
  if (a < b) std::swap(a, b);
  while (b != 0) {
    const unsigned r = a % b;
    a = b;
    b = r;
  }
  return a;
}

unsigned zovGcd(const std::vector<unsigned>& values) {
  zovfatal(!values.empty(), "Vector of size 0 passed to zovGcd");
  std::vector<unsigned> v(values);
  // Each round replaces neighbouring pairs by their gcd and carries an odd last value over: 12,
  // 18, 8 becomes 6, 8 and then 2.
  while (v.size() > 1) {
    std::vector<unsigned> next;
    next.reserve(v.size() / 2 + 1);
    for (std::size_t i = 0; i + 1 < v.size(); i += 2) next.push_back(zovGcd(v[i], v[i + 1]));
    if (v.size() % 2) next.push_back(v.back());
    v.swap(next);
  }
  return v[0];
}

unsigned zovFactorial(unsigned n) {
  unsigned f = 1;
  // 12! still fits in 32 bits; 13! wraps to 1932053504.
  for (unsigned k = n; k >= 2; --k) f *= k;
  return f;
}

// Swaps one character for one, so the length stays the same, but the buffer must be writable and
// zero-terminated.
char* convertPathDelimsToUnix(char* path) {
  if (!path) return nullptr;
  for (char* p = path; *p; ++p)
    if (*p == '\\') *p = '/';
  return path;
}

char* convertPathDelimsToWindows(char* path) {
  if (!path) return nullptr;
  for (char* p = path; *p; ++p)
    if (*p == '/') *p = '\\';
  return path;
}
