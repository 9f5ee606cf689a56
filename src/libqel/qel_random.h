// Combined multiplicative congruential generator (L'Ecuyer 1988) in 32-bit
// signed arithmetic. Not for sharing between threads without a lock.
#pragma once

#include <cstdint>

#include "libqel/qel_api.h"

class QEL_API qelrandom {
 public:
  static const int32_t MinSeed1;
  static const int32_t MaxSeed1;
  static const int32_t MinSeed2;
  static const int32_t MaxSeed2;
  static const int32_t MinOutput;
  static const int32_t MaxOutput;

  qelrandom(int32_t seed1, int32_t seed2);
  explicit qelrandom(const char* text);

  void SetSeeds(int32_t seed1, int32_t seed2);
  // Seeds from the text's two string hashes (qelHashInitialize first).
  static void MakeSeeds(const char* text, int32_t& seed1, int32_t& seed2);
  // 0 to 2147483561.
  int32_t UniformRandom();
  uint32_t UniformRandom32();

 private:
  int32_t _seed1;
  int32_t _seed2;
};
