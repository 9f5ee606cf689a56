/*
 * Produces repeatable pseudo-random integers from a 55-word lagged subtractive table. Seeding
 * fills and stirs the table, draws walk down it, and a spent table is recomputed in place.
 */
#include "Trinex/trinexInternal.h"

namespace trinex {

namespace {
constexpr std::int64_t kMask = 2147483647;
}

// A[0] stays -1 as a stop mark; masked entries are never negative, so next_rand() notices the end
// by sign alone.
std::int64_t A[56] = {-1};
std::int64_t* rg_ptr = &A[0];

namespace {
// An all-zero table yields only zeros, and unif_rand() would never return.
bool seeded = false;
}  // namespace

namespace {

std::int64_t flip_cycle() {
  for (int i = 1; i <= 24; ++i) A[i] = (A[i] - A[i + 31]) & kMask;
  for (int i = 25; i <= 55; ++i) A[i] = (A[i] - A[i - 24]) & kMask;
  rg_ptr = &A[54];
  return A[55];
}

}  // namespace

void init_rand(std::int64_t seed) {
  seeded = true;
  std::int64_t prev = seed & kMask;
  std::int64_t next = 1;
  std::int64_t s = prev;
  A[55] = prev;
  // Steps of 21 modulo 55 visit each index from 1 to 54 once, since 21 and 55 share no factor.
  for (int i = 21, k = 0; k < 54; ++k, i = (i + 21) % 55) {
    A[i] = next;
    s = (s & 1) ? (s >> 1) + 1073741824 : (s >> 1);
    const std::int64_t nw = (prev - next - s) & kMask;
    prev = next;
    next = nw;
  }
  for (int k = 0; k < 5; ++k) flip_cycle();
}

std::int64_t next_rand() {
  if (!seeded) init_rand(1);
  if (*rg_ptr >= 0) return *rg_ptr--;
  return flip_cycle();
}

// m must lie in 1 .. 2^31 - 1. Refusing draws up to t leaves a multiple of m values: for m = 7, t
// is 1 and 2147483646 values remain, so no remainder is favoured.
std::int64_t unif_rand(std::int64_t m) {
  const std::int64_t t = kMask % m;
  std::int64_t r;
  do {
    r = next_rand();
  } while (r <= t);
  return r % m;
}

void shuffle(idx* a, idx m) { shuffle_any(a, m); }

}  // namespace trinex
