// Base of the random-number generators: the seed handler of one generator,
// and the R250 state with its two seed mixers.
#ifndef ZOVCOMMON_TAUSWORTHE_H
#define ZOVCOMMON_TAUSWORTHE_H

#include <climits>
#include <memory>

#include "ZovCommon/seed.h"
#include "ZovCommon/verbosity.h"

class RandomRoot {
 public:
  // 2^-32: scales a raw 32-bit value into [0, 1).
  static constexpr double randTick = 1.0 / 4294967296.0;

  static unsigned getExternalSeed() { return SeedHandler::_externalSeed; }

  // Fatal for an old-style generator.
  const char* getLocIdent() const;
  unsigned getCounter() const;
  // The seed of an old-style generator.
  unsigned getSeed() const { return _seed; }
  bool isNewStyle() const { return _handler.isNewStyle(); }
  const Verbosity& getVerbosity() const { return _verb; }

 protected:
  RandomRoot(unsigned seed, const Verbosity& verb);
  RandomRoot(const char* locIdent, unsigned counter, const Verbosity& verb);

  SeedHandler _handler;
  unsigned _seed;
  Verbosity _verb;
};

// R250 state (250 words, tap 103) and the seed mixers.
class Tausworthe : public RandomRoot {
 public:
  static constexpr unsigned kWordCount = 250;
  static constexpr unsigned kTap = 103;
  // 2^32 - 5, the modulus of the old-style mixer.
  static constexpr unsigned kModulus = 4294967291u;

  Tausworthe(const Tausworthe& other);
  Tausworthe& operator=(const Tausworthe& other) = delete;
  ~Tausworthe() = default;

  unsigned stateWord(unsigned i) const { return _state[i]; }
  unsigned stateIndex() const { return _index; }

  // Arithmetic modulo 2^32 - 5 on 32-bit words (operands reduced or not).
  static unsigned addMod(unsigned a, unsigned b);
  static unsigned times5(unsigned a);
  static unsigned timesTwoTo16(unsigned a);
  static unsigned _multmod(unsigned a, unsigned b);
  // ((x XOR seed) mod p)^17 mod p.
  static unsigned _encryptWithSeed(unsigned x, unsigned seed);
  // Eight characters, hex digits of v least significant first, each coded as
  // digit + 1, then a terminating zero (out holds at least 9 chars).
  static void numToStr(char* out, unsigned v);

  static const unsigned seedbuf250[kWordCount];
  static const char padding[152];
  static const unsigned kOldStyleMixConst;

 protected:
  Tausworthe(unsigned seed, const Verbosity& verb);
  Tausworthe(const char* locIdent, unsigned counter, const Verbosity& verb);

  void _encryptBufWithSeed();
  void _encryptBufMultipartiteSeed();
  void _makeIndependent();

  unsigned _wordCount = kWordCount;
  unsigned _tap = kTap;
  std::unique_ptr<unsigned[]> _state;
  unsigned _index = 0;
  const unsigned* _startTable = seedbuf250;
};

#endif
