/*
 * Hashes strings, byte runs, pointers and integers to 32 bits and picks bucket counts. The XOR
 * hashes look up each byte in the 256-word row of qelHashData that belongs to its position, so
 * qelHashInitialize has to run first; until then the zeroed table makes all of them return 0. The
 * multiplicative string hash and the integer hashes need no table.
 */
#include "libqel/qel_hashutil.h"

#include <cctype>
#include <cstring>

#include "libqel/qel_random.h"

uint32_t qelHashData[65536];
const uint32_t qelHashPrimes[20] = {3,        11,        29,        83,         239,
                                    673,      2027,      6089,      18269,      54829,
                                    164503,   493523,    1480571,   4441721,    13325171,
                                    39975553, 119926691, 359780077, 1079340313, 3238020943u};
const int32_t qelNumHashPrimes = 20;
const uint32_t qelMinHashPrime = 3;
const uint32_t qelMaxHashPrime = 3238020943u;

void qelHashInitialize() {
  qelrandom r(12321, 32123);
  for (uint32_t& w : qelHashData) w = r.UniformRandom32();
}

void qelHashUninitialize() {}

uint32_t qelNextHashSize(uint32_t n) {
  for (uint32_t p : qelHashPrimes)
    if (p >= n) return p;
  return qelMaxHashPrime;
}

namespace {

// Position 0 starts at word 256 and position 255 wraps to (256 * 256) % 65536 = 0. Positions 256
// apart share a row, so equal bytes there cancel out.
uint32_t row(uint32_t k) { return ((k + 1) * 256u) % 65536u; }

template <class Fold>
uint32_t xorHash(const char* s, Fold fold) {
  if (s == nullptr) return 0;
  uint32_t h = 0;
  uint32_t k = 0;
  for (; s[k] != '\0'; ++k) h ^= qelHashData[row(k) + fold(static_cast<unsigned char>(s[k]))];
  // The terminator is mixed in as byte 0 of the next row, so an empty string gives
  // qelHashData[256]; qelXorHashBytes has no such step.
  return h ^ qelHashData[row(k)];
}

}  // namespace

uint32_t qelXorHashString(const char* const& s) {
  return xorHash(s, [](unsigned char c) { return uint32_t{c}; });
}

uint32_t qelXorHashStringNoCase(const char* const& s) {
  return xorHash(s, [](unsigned char c) { return static_cast<uint32_t>(std::tolower(c)) & 0xffu; });
}

uint32_t qelXorHashBytes(uint32_t len, const void* p) {
  if (p == nullptr || len == 0) return 0;
  const unsigned char* b = static_cast<const unsigned char*>(p);
  uint32_t h = 0;
  for (uint32_t i = 0; i < len; ++i) h ^= qelHashData[row(i) + b[i]];
  return h;
}

uint32_t qelMultHashString(const char* const& s) {
  if (s == nullptr) return 0;
  uint32_t h = 0;
  // The signed char cast makes bytes above 127 negative whether or not plain char is signed.
  for (const char* c = s; *c != '\0'; ++c)
    h = h * 1973u +
        static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*c))) * 1446209u;
  return h;
}

uint32_t qelPassthruHashUInt32(const uint32_t& v) { return v; }
uint32_t qelPassthruHashInt32(const int32_t& v) { return static_cast<uint32_t>(v); }
uint32_t qelHashULong(const uint32_t& v) { return v; }
uint32_t qelHashLong(const int32_t& v) { return static_cast<uint32_t>(v); }

uint32_t qelHashPointer(const void* const& p) {
  unsigned char b[sizeof(p)];
  std::memcpy(b, &p, sizeof(p));
  return qelXorHashBytes(sizeof(p), b);
}
