/*
 * Produces a repeatable pseudo-random stream by stepping two multiplicative generators and
 * combining them. Seeds made from text go through qelXorHashString, so they depend on
 * qelHashInitialize having run; numeric seeds do not, which lets that function fill its table from
 * a qelrandom.
 */
#include "libqel/qel_random.h"

#include "libqel/qel_hashutil.h"

const int32_t qelrandom::MinSeed1 = 1;
const int32_t qelrandom::MaxSeed1 = 2147483562;
const int32_t qelrandom::MinSeed2 = 1;
const int32_t qelrandom::MaxSeed2 = 2147483398;
const int32_t qelrandom::MinOutput = 0;
const int32_t qelrandom::MaxOutput = 2147483561;

qelrandom::qelrandom(int32_t seed1, int32_t seed2) : _seed1(seed1), _seed2(seed2) {}

qelrandom::qelrandom(const char* text) : _seed1(1), _seed2(1) { MakeSeeds(text, _seed1, _seed2); }

void qelrandom::SetSeeds(int32_t seed1, int32_t seed2) {
  _seed1 = seed1;
  _seed2 = seed2;
}

void qelrandom::MakeSeeds(const char* text, int32_t& seed1, int32_t& seed2) {
  const uint32_t a = qelXorHashString(text) % 2147483562u;
  const uint32_t b = qelMultHashString(text) % 2147483398u;
  // A seed of 0 would stay 0 at each step, so 1 replaces it.
  seed1 = a == 0 ? 1 : static_cast<int32_t>(a);
  seed2 = b == 0 ? 1 : static_cast<int32_t>(b);
}

int32_t qelrandom::UniformRandom() {
  // Schrage's method: no product leaves 32 bits.
  _seed1 = 40014 * (_seed1 % 53668) - 12211 * (_seed1 / 53668);
  if (_seed1 < 0) _seed1 += 2147483563;
  _seed2 = 40692 * (_seed2 % 52774) - 3791 * (_seed2 / 52774);
  if (_seed2 < 0) _seed2 += 2147483399;
  int32_t z = _seed1 - _seed2;
  // Brings z into 1 to 2147483562, so the result starts at 0.
  if (z <= 0) z += 2147483562;
  return z - 1;
}

uint32_t qelrandom::UniformRandom32() {
  const uint32_t hi = static_cast<uint32_t>(UniformRandom());
  const uint32_t lo = static_cast<uint32_t>(UniformRandom());
  // Draws 0x12345678 and 0x0abcdef0 give 0x5678def0.
  return (hi << 16) | (lo & 0xffffu);
}
