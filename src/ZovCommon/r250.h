// Random-number generators on the R250 kernel (x[n] = x[n-250] ^ x[n-103]).
//
//   RandomKernel250            raw 32-bit draws
//   RandomNumberGeneratorT<K>  doubles uniform in [lo, hi)
//   RandomUnsignedT<K>         values below a bound (for shuffles)
//   RandomRawUnsignedT<K>      raw / bounded draws, seeded at the first draw
//
// Old-style seeds: UINT_MAX takes the next automatic seed. New-style seeds:
// an identifier of the place of use and a counter (UINT_MAX: next counter).
#ifndef ZOVCOMMON_R250_H
#define ZOVCOMMON_R250_H

#include <climits>
#include <cmath>
#include <iterator>
#include <memory>
#include <string>
#include <utility>

#include "ZovCommon/Tausworthe.h"
#include "ZovCommon/verbosity.h"
#include "ZovCommon/zovassert.h"

class RandomKernel250 : public Tausworthe {
 public:
  explicit RandomKernel250(unsigned seed, const Verbosity& verb = Verbosity("silent"));
  RandomKernel250(const char* locIdent, unsigned counter, const Verbosity& verb);

  // Raw draw.
  operator unsigned() { return draw(); }
  unsigned draw() {
    unsigned j = _index >= kTap ? _index - kTap : _index + kWordCount - kTap;
    unsigned v = (_state[_index] ^= _state[j]);
    if (++_index == kWordCount) _index = 0;
    return v;
  }
};

// Doubles uniform in [lo, hi).
template <class Kernel>
class RandomNumberGeneratorT : public Kernel {
 public:
  RandomNumberGeneratorT(double lo, double hi, unsigned seed = UINT_MAX,
                         const Verbosity& verb = Verbosity("silent"))
      : Kernel(seed, verb), _lo(lo), _hi(hi), _span(hi - lo) {
    _checkRange();
  }
  RandomNumberGeneratorT(double lo, double hi, const char* locIdent, unsigned counter,
                         const Verbosity& verb)
      : Kernel(locIdent, counter, verb), _lo(lo), _hi(hi), _span(hi - lo) {
    _checkRange();
  }

  operator double() { return drawDouble(); }
  double drawDouble() {
    unsigned r = Kernel::draw();
    return std::fma(_span, static_cast<double>(r) * RandomRoot::randTick, _lo);
  }

  double getLo() const { return _lo; }
  double getHi() const { return _hi; }

 private:
  void _checkRange() const {
    zovfatal(_lo < _hi, " Invalid range for random number generator");
    zovfatal(_span > 1e-4, " Range too small for random number generator ");
  }

  double _lo, _hi, _span;
};

// Values below a bound; built over 0 .. 4294967295 with an automatic seed.
template <class Kernel>
class RandomUnsignedT : public RandomNumberGeneratorT<Kernel> {
 public:
  explicit RandomUnsignedT(double lo = 0, double hi = 4294967295.0, unsigned seed = UINT_MAX,
                           const Verbosity& verb = Verbosity("silent"))
      : RandomNumberGeneratorT<Kernel>(lo, hi, seed, verb) {}
  RandomUnsignedT(double lo, double hi, const char* locIdent, unsigned counter,
                  const Verbosity& verb)
      : RandomNumberGeneratorT<Kernel>(lo, hi, locIdent, counter, verb) {}

  // raw mod n; n >= 1.
  unsigned operator()(unsigned n) { return Kernel::draw() % n; }
};

// Raw and bounded draws; the kernel (and the seed choice) is made at the
// first draw, so a generator built before the run's seed is fixed takes its
// seed late, and one never drawn from takes none.
template <class Kernel>
class RandomRawUnsignedT {
 public:
  explicit RandomRawUnsignedT(unsigned seed = UINT_MAX, const Verbosity& verb = Verbosity("silent"))
      : _seed(seed), _counter(UINT_MAX), _verb(verb), _newStyle(false) {}
  RandomRawUnsignedT(const char* locIdent, unsigned counter, const Verbosity& verb)
      : _locIdent(locIdent ? locIdent : ""),
        _seed(UINT_MAX),
        _counter(counter),
        _verb(verb),
        _newStyle(true) {}

  RandomRawUnsignedT(const RandomRawUnsignedT&) = delete;
  RandomRawUnsignedT& operator=(const RandomRawUnsignedT&) = delete;
  RandomRawUnsignedT(RandomRawUnsignedT&&) = default;

  void create() {
    if (_newStyle)
      _kernel = std::make_unique<Kernel>(_locIdent.c_str(), _counter, _verb);
    else
      _kernel = std::make_unique<Kernel>(_seed, _verb);
  }

  operator unsigned() { return draw(); }
  unsigned draw() {
    if (!_kernel) [[unlikely]]
      create();
    return _kernel->draw();
  }
  // raw mod n; n >= 1.
  unsigned operator()(unsigned n) { return draw() % n; }

  bool isCreated() const { return _kernel != nullptr; }
  const Kernel* kernel() const { return _kernel.get(); }

 private:
  std::unique_ptr<Kernel> _kernel;
  std::string _locIdent;
  unsigned _seed;
  unsigned _counter;
  Verbosity _verb;
  bool _newStyle;
};

using RandomDouble = RandomNumberGeneratorT<RandomKernel250>;
using RandomUnsigned = RandomUnsignedT<RandomKernel250>;
using RandomRawUnsigned = RandomRawUnsignedT<RandomKernel250>;

// The system's shuffle: element i (1 .. n-1) is swapped with element g(i + 1).
template <class RandomIt, class Gen>
void randomShuffle(RandomIt first, RandomIt last, Gen& g) {
  if (first == last) return;
  for (RandomIt i = first + 1; i != last; ++i) {
    RandomIt j = first + static_cast<std::ptrdiff_t>(g(static_cast<unsigned>(i - first + 1)));
    if (i != j) std::iter_swap(i, j);
  }
}

#endif
