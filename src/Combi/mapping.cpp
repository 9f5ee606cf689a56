// Argument errors of the constructors are reported in the assertion form, so
// this unit is built with checking.
#define ZOV_CHECKED
#include "Combi/mapping.h"

#include <algorithm>
#include <ostream>
#include <utility>

#include "ZovCommon/r250.h"
#include "ZovCommon/verbosity.h"
#include "ZovCommon/zovassert.h"

// Every entry starts as UINT_MAX, the unassigned mark. Distinct images for n elements need at
// least n destinations, hence the size check.
Mapping::Mapping(unsigned n, unsigned m) : _destSize(m), _map(n, UINT_MAX) {
  zovassert(m >= n, " Map not injective: source set bigger than target set");
}

// Only the first n entries are read and range-checked: n = 2, m = 4 and {3, 1, 7} give {3, 1}, and
// the 7 is ignored. Equal entries aren't detected, so distinct values are up to the caller.
Mapping::Mapping(unsigned n, unsigned m, const std::vector<unsigned>& v) : _destSize(m) {
  if (n != 0) {
    zovassert(v.size() >= n, "Can't init mapping: vector too short");
    zovassert(m >= n, " Can't init mappping: source set bigger than target set");
    for (unsigned i = 0; i < n; ++i) zovassert(v[i] < m, " Can't init mapping: data out of range");
  }
  // Relies on the length check above, since v.begin() + n must not pass the end of v. With n = 0
  // it leaves an empty map.
  _map.assign(v.begin(), v.begin() + n);
}

Mapping::Mapping(unsigned n, unsigned m, Example ex) : _destSize(m), _map(n) {
  // A larger source would put images outside the destination.
  zovassert(m >= n, " Map not injective: source set bigger than target set");
  switch (ex) {
    case _Identity:
      for (unsigned i = 0; i < n; ++i) _map[i] = i;
      break;
    case _Reverse:
      // Reverses within the source size, not the destination: n = 3, m = 5 gives 2, 1, 0.
      for (unsigned i = 0; i < n; ++i) _map[i] = n - 1 - i;
      break;
    case _Random: {
      // The identifier and the order of the draws fix the result. The tests replay both, so
      // changing either changes the mappings they expect.
      RandomRawUnsignedT<RandomKernel250> rng("Mapping::Mapping,case _Random,rng", UINT_MAX,
                                              Verbosity("silent"));
      for (unsigned i = 0; i < n; ++i) _map[i] = i;
      // Reservoir sampling over the remaining destination values.
      for (unsigned v = n; v < m; ++v) {
        // Value v enters with chance n / (v + 1). With n = 4 and v = 4, r is 0 to 4: 0 to 3
        // replace that slot, 4 drops the value.
        unsigned k = v + 1;
        unsigned r = static_cast<unsigned>(rng) % k;
        if (r < n) _map[r] = v;
      }
      // Shuffle the chosen values.
      for (unsigned k = 1; k < n; ++k) {
        // Needed because the values 0 to n-1 that survive the sampling still sit at their own
        // index; with m == n nothing else would mix them. j may equal k, which leaves the entry in
        // place.
        unsigned j = static_cast<unsigned>(rng) % (k + 1);
        if (j != k) std::swap(_map[k], _map[j]);
      }
      break;
    }
    case _RandomOrdered: {
      RandomRawUnsignedT<RandomKernel250> rng("Mapping::Mapping,case _RandomOrdered,rng", UINT_MAX,
                                              Verbosity("silent"));
      // Selection sampling keeps the chosen values in increasing order.
      unsigned need = n, left = m, next = 0;
      for (unsigned cand = 0; need > 0 && cand < m; ++cand, --left) {
        // Takes cand with chance need / left. Once left equals need the test always holds, so
        // exactly n values are chosen; n = m = 5 gives 0 to 4. With n = 0 the loop ends before any
        // draw.
        if (static_cast<unsigned>(rng) % left < need) {
          _map[next++] = cand;
          --need;
        }
      }
      break;
    }
    default:
      zovfatal(false, " Unknown mapping example");
  }
}

Mapping::Mapping(UnaryOp op, const Mapping& src) : _destSize(src._destSize) {
  zovfatal(op == _Complement, " Unknown unary mapping operation ");
  std::vector<unsigned> inv;
  src.getPartialInverse(inv);
  // For src {0, 2} into 4 the inverse has gaps at 1 and 3, so the result is {1, 3}.
  for (unsigned d = 0; d < _destSize; ++d)
    if (inv[d] == UINT_MAX) _map.push_back(d);
}

Mapping::Mapping(const Mapping& first, BinaryOp op, const Mapping& second)
    : _destSize(first._destSize) {
  switch (op) {
    case _Composition: {
      zovassert(second._destSize == first.getSourceSize(),
                " Can't compose mappings: destination of the second is not the source of the "
                "first");
      const unsigned n = second.getSourceSize();
      _map.resize(n);
      // Goes through the checked operator[], so an unassigned entry in either mapping stops here
      // instead of being copied. With first {2, 0, 1} and second {1, 2} the result is {0, 1}.
      for (unsigned i = 0; i < n; ++i) _map[i] = first[second[i]];
      break;
    }
    case _Union:
    case _Intersection:
    case _Difference: {
      zovassert(first._destSize == second._destSize,
                " Can't combine mappings with different destination sizes");
      std::vector<unsigned> invF, invS;
      first.getPartialInverse(invF);
      second.getPartialInverse(invS);
      // Walking the destinations in order makes the result ascending whatever the order of the
      // operands. For {0, 2} and {3, 2}, union gives {0, 2, 3}, intersection {2} and difference
      // {0}.
      for (unsigned d = 0; d < _destSize; ++d) {
        const bool inF = invF[d] != UINT_MAX, inS = invS[d] != UINT_MAX;
        const bool keep = op == _Union          ? (inF || inS)
                          : op == _Intersection ? (inF && inS)
                                                : (inF && !inS);
        if (keep) _map.push_back(d);
      }
      break;
    }
    default:
      zovfatal(false, " Unknown binary mapping operation ");
  }
}

std::vector<unsigned>& Mapping::getPartialInverse(std::vector<unsigned>& inv) const {
  inv.assign(_destSize, UINT_MAX);
  const unsigned n = getSourceSize();
  // UINT_MAX is never below the destination size, so the range test also skips unassigned entries.
  // If two entries were equal, the later source index would win.
  for (unsigned i = 0; i < n; ++i)
    if (_map[i] < _destSize) inv[_map[i]] = i;
  return inv;
}

std::ostream& operator<<(std::ostream& os, const Mapping& m) {
  os << " Mapping source size : " << m.getSourceSize()
     << "    destination size : " << m.getDestSize() << "\n";
  // Reads entries() because operator[] is checked in this unit and would stop on an unassigned
  // entry.
  for (unsigned i = 0; i < m.getSourceSize(); ++i) os << i << " : " << m.entries()[i] << "\n";
  return os;
}
