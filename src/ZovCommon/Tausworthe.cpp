/*
 * Fills the state of a pseudo-random generator reproducibly from a seed. RandomRoot keeps the
 * seed, which is either one number or a combination of external seed, local identifier and
 * counter. Tausworthe owns the state words and fills them from a start table, by a chained power
 * function modulo 2^32 - 5 for the single number or by a running MD5 digest for the combination.
 * Both fills end in _makeIndependent(), which adjusts the first 32 words and rewinds the index.
 */
#include "ZovCommon/Tausworthe.h"

#include <algorithm>
#include <cstdint>
#include <iostream>

#include "MD5/md5.h"
#include "ZovCommon/zovassert.h"

const unsigned Tausworthe::seedbuf250[Tausworthe::kWordCount] = {
    0x3E0B6D8Fu, 0x757C58CFu, 0x737D7E2Bu, 0x73D5A547u, 0x996883E9u, 0x841B0F08u, 0x01895B5Fu,
    0x6B3B6444u, 0x6C4200ABu, 0xD8D997CAu, 0xD68B2C99u, 0x81B3DF2Bu, 0xEAC33CB6u, 0x95F3D18Eu,
    0xB743A6EAu, 0x37E7E053u, 0xE236C7E1u, 0xC0E3BA80u, 0xA0BE4D03u, 0xE853DA9Du, 0x35F02E03u,
    0x29A30DCFu, 0xE7FDE0BCu, 0x2D47474Fu, 0x3EB9623Fu, 0xCD4EAAC8u, 0xD192ADDFu, 0x59BE48E3u,
    0x8F426BC9u, 0x77C32180u, 0xDA217130u, 0x19650ACAu, 0x93082EE0u, 0x9F920A84u, 0x43B01FD8u,
    0x76702332u, 0x680D4B02u, 0xC06B8B70u, 0xCD5CB986u, 0x3038287Du, 0x138055DDu, 0x620F132Au,
    0xDFC5AEFFu, 0x7EEFDFABu, 0xCAE51E4Bu, 0xF8F0675Eu, 0x9382EF12u, 0x30FC6A38u, 0x307425B1u,
    0xCEACFE92u, 0x6A43B08Au, 0x9EFC4663u, 0x71DD634Fu, 0x675868C6u, 0x7C4E6795u, 0xD35CBED4u,
    0x62FE03F9u, 0xB43E3111u, 0x4EEF6F23u, 0xCEE1A705u, 0x3BE624A8u, 0x390784E7u, 0x12F57B42u,
    0x5BC4AC07u, 0x9AF769B7u, 0x98AC1F3Du, 0xF2D38DDBu, 0x2C5F123Du, 0xEE21121Au, 0x09A718E0u,
    0x97363A49u, 0xEE923B2Du, 0x8E667990u, 0xA807E9F0u, 0x87B37B56u, 0x6C3C4C62u, 0xA5648C8Eu,
    0xDF1DD129u, 0x9D5A76EBu, 0x25613885u, 0x9D320F80u, 0xE2D2BDB5u, 0x90C9E444u, 0x042A0BAAu,
    0xAD7F5FC6u, 0x845D6A89u, 0x3C30ECE3u, 0x594FE5EBu, 0xA42A0407u, 0x6985D187u, 0xF9231B20u,
    0xA3CBE6BDu, 0x7193D7D8u, 0x31C34F18u, 0x11E7FF0Cu, 0xBF3C5328u, 0xA6267660u, 0x1C8EE07Eu,
    0x7DFADE9Eu, 0x4AA8760Cu, 0xD94A7995u, 0x5E3B68ECu, 0xD0D84E2Fu, 0xBAD87847u, 0x57F361E3u,
    0xA52D8222u, 0x60333A1Fu, 0x5C315453u, 0x3BE325C6u, 0xE0B69B3Eu, 0x8E2DE940u, 0x0B221C31u,
    0x148C23FCu, 0x18905864u, 0x0803C906u, 0xFCCE5C1Du, 0x571B2D84u, 0xA5F74485u, 0x17E34DABu,
    0x25E71975u, 0x9FDFC584u, 0xA72AFD66u, 0x4D5DDD2Du, 0x28208A00u, 0xE8470B53u, 0xB15A3742u,
    0x61E81065u, 0x621572F6u, 0xB38398C8u, 0x3EAE50C4u, 0xD9977DC0u, 0x653AE2B0u, 0xEDCABB4Bu,
    0xE614DB21u, 0xE5D5A453u, 0x25E8187Bu, 0xD095EDB1u, 0x1AC856C7u, 0xE6484DD0u, 0x05F95A18u,
    0x24DC1619u, 0xEEDFA342u, 0x6A1A7DFDu, 0x69676F9Bu, 0xED747755u, 0x7DD06D74u, 0x5A2585DCu,
    0x8E9E824Du, 0x39B73635u, 0x65978814u, 0xE3F3A572u, 0x85B4D81Bu, 0xE521DE8Au, 0xE712CDDCu,
    0xA108A69Bu, 0x649149FDu, 0xF144E552u, 0x60C9E2BEu, 0x0C5BE872u, 0xDD3A37C7u, 0x7C878E4Eu,
    0x6F6FE81Au, 0xB44B2359u, 0xC6D0A3BCu, 0xC06A9343u, 0xDFBB2485u, 0x6D0EEB1Cu, 0x282BC5D6u,
    0xB4DC48E2u, 0xBFB6B179u, 0x7621098Bu, 0x5B7E096Eu, 0x577588D7u, 0xFF9037ADu, 0xA9ECB4C9u,
    0xB96188E2u, 0xAD67D0AFu, 0x51AC26CDu, 0xE1ECCF0Fu, 0x7D4CA973u, 0xFF0706DDu, 0x2A93A102u,
    0x1FFC6AD6u, 0xEE65E035u, 0x771526EEu, 0x0B1150E6u, 0x2F06F72Fu, 0xE7AAE1E9u, 0x36C9E47Bu,
    0x80A054E1u, 0xA9066342u, 0x13A6CCC0u, 0x38A16AABu, 0x9DCF7817u, 0xFD777BCEu, 0x4676C4DFu,
    0x8F1B1FC5u, 0x2010DA70u, 0xBFA6741Bu, 0xCB4196E8u, 0x38BB6742u, 0x3B0E8CC4u, 0x47C78EEFu,
    0x7F05C1AEu, 0xB27DB89Du, 0x2B7DB7F8u, 0x11C1091Du, 0x3F9DF674u, 0x97909B9Du, 0xA98BB12Au,
    0x36CF5C4Au, 0xD8347C25u, 0x22109A88u, 0xB73F8970u, 0xBE69A138u, 0xEAE982EBu, 0x777E4D7Bu,
    0x32631287u, 0x2024B625u, 0x23219F1Bu, 0xDBA67377u, 0x28550FC1u, 0x4160B622u, 0x95463B11u,
    0x7DA29530u, 0xFCB6428Du, 0xC7308537u, 0x73E1500Du, 0xBEA2A534u, 0x5E46EE80u, 0x799242ADu,
    0xA0E4DE00u, 0x7DED9E7Fu, 0xCDA899A4u, 0x40D1BC32u, 0xCD2B82E8u, 0x7A1134CCu, 0xBE94B24Cu,
    0x624036F7u, 0x0916A9CAu, 0x87B635D3u, 0xD1524558u, 0x9FF2B8B8u, 0x03D4F5FAu, 0xB69BF950u,
    0x5834931Au, 0xC31C03B7u, 0xCDE47F25u, 0x9750AF76u, 0x55E7C0C2u,
};

const char Tausworthe::padding[152] =
    "Every run of this placer is repeatable from one seed: keep seeds.out, copy it to seeds.in, "
    "and the same cells land on the same sites again, bit for bit";
// The text is hashed, so its 151 characters before the terminator are part of every stream made
// from a multipartite seed; another length would also move the block boundaries.
static_assert(sizeof(Tausworthe::padding) == 152);

// Starts the chain in _encryptBufWithSeed(), so a different value changes every stream filled
// there.
const unsigned Tausworthe::kOldStyleMixConst = 0x2545F491u;

// ---------------------------------------------------------------- RandomRoot

RandomRoot::RandomRoot(unsigned seed, const Verbosity& verb)
    : _handler(seed), _seed(_handler.getSeed()), _verb(verb) {}

// _seed only gets a filler value here; the multipartite fill reads the external seed, identifier
// and counter instead.
RandomRoot::RandomRoot(const char* locIdent, unsigned counter, const Verbosity& verb)
    : _handler(locIdent, counter), _seed(UINT_MAX), _verb(verb) {
  if (_verb.forMajStats)
    std::cout << "External seed = " << getExternalSeed() << " local id = " << locIdent
              << " counter = " << _handler.getCounter() << std::endl;
}

const char* RandomRoot::getLocIdent() const {
  zovfatal(_handler.isNewStyle(), "Can't call getLocIdent() with old-style seed");
  return _handler.getLocIdent();
}

unsigned RandomRoot::getCounter() const {
  zovfatal(_handler.isNewStyle(), "Can't call getLocIdent() with old-style seed");
  return _handler.getCounter();
}

// ---------------------------------------------------------------- Tausworthe

Tausworthe::Tausworthe(unsigned seed, const Verbosity& verb)
    : RandomRoot(seed, verb), _state(std::make_unique<unsigned[]>(kWordCount)) {}

// The state is allocated zeroed and not yet filled; one of the two _encryptBuf methods has to run
// before the words mean anything.
Tausworthe::Tausworthe(const char* locIdent, unsigned counter, const Verbosity& verb)
    : RandomRoot(locIdent, counter, verb), _state(std::make_unique<unsigned[]>(kWordCount)) {}

// Copies the state words into an array of its own, so the copy continues from the same position
// and the two objects then advance separately.
Tausworthe::Tausworthe(const Tausworthe& other)
    : RandomRoot(other),
      _wordCount(other._wordCount),
      _tap(other._tap),
      _state(std::make_unique<unsigned[]>(kWordCount)),
      _index(other._index),
      _startTable(other._startTable) {
  std::copy(other._state.get(), other._state.get() + kWordCount, _state.get());
}

// Arithmetic modulo p = 2^32 - 5 in 32-bit words; 2^32 = 5 (mod p).

static unsigned reduceOnce(unsigned a) { return a >= Tausworthe::kModulus ? a + 5u : a; }

// Works without a 64-bit sum, which a + b could need. With a = p - 1 and b = 3 the test compares
// against p - 3 and returns 2. Both operands must be reduced first, or p - b could wrap.
unsigned Tausworthe::addMod(unsigned a, unsigned b) {
  a = reduceOnce(a);
  b = reduceOnce(b);
  // a + b >= p exactly when a >= p - b; the sum then wraps into [0, p).
  if (a >= kModulus - b) return a - (kModulus - b);
  return a + b;
}

// Doubles twice and adds once, reducing at each step, because a plain 5 * a can overflow 32 bits.
unsigned Tausworthe::times5(unsigned a) {
  unsigned r = reduceOnce(a);
  unsigned twice = addMod(r, r);
  return addMod(addMod(twice, twice), r);
}

// Example: 0x10000 has h = 1 and l = 0, giving 5, which is 2^32 mod p.
unsigned Tausworthe::timesTwoTo16(unsigned a) {
  // (h 2^16 + l) 2^16 = h 2^32 + l 2^16 = 5 h + l 2^16.
  unsigned h = a >> 16, l = a & 0xFFFFu;
  return addMod(times5(h), l << 16);
}

// Schoolbook product of 16-bit halves. Each partial product is at most 65535 * 65535 = 4294836225
// and fits in 32 bits. The high product carries weight 2^32, hence times5(); the two mixed ones
// carry 2^16.
unsigned Tausworthe::_multmod(unsigned a, unsigned b) {
  unsigned ah = a >> 16, al = a & 0xFFFFu;
  unsigned bh = b >> 16, bl = b & 0xFFFFu;
  unsigned hh = times5(ah * bh);
  unsigned hl = timesTwoTo16(ah * bl);
  unsigned lh = timesTwoTo16(bh * al);
  unsigned ll = reduceOnce(al * bl);
  return addMod(addMod(hh, hl), addMod(lh, ll));
}

// Computes y^17 mod p by four squarings and one multiplication; y = 2 runs through 4, 16, 256,
// 65536 and ends at 131072. As 17 shares no factor with p - 1, different residues of y give
// different results.
unsigned Tausworthe::_encryptWithSeed(unsigned x, unsigned seed) {
  unsigned y = x ^ seed;
  unsigned z = y;
  for (int i = 0; i < 4; ++i) z = _multmod(z, z);
  return _multmod(z, y);
}

// Writes the lowest hex digit first and adds 1 to each, so no character is 0 and the string cannot
// end early. 0x2F becomes the codes 16, 3 and six times 1. out needs 9 bytes.
void Tausworthe::numToStr(char* out, unsigned v) {
  for (unsigned k = 0; k < 8; ++k) out[k] = static_cast<char>(((v >> (4 * k)) & 15u) + 1u);
  out[8] = '\0';
}

void Tausworthe::_makeIndependent() {
  for (unsigned k = 0; k < 32; ++k) {
    unsigned bit = 1u << k;
    // Clears the bits below k and sets bit k, so that word k has its lowest set bit exactly there;
    // for k = 3, 0xD5 becomes 0xD8. This makes the first 32 words linearly independent under XOR,
    // whatever the seed.
    _state[k] = (_state[k] & ~(bit - 1u)) | bit;
  }
  _index = 0;
}

void Tausworthe::_encryptBufWithSeed() {
  unsigned a = _encryptWithSeed(kOldStyleMixConst, _seed);
  std::copy(_startTable, _startTable + kWordCount, _state.get());
  for (unsigned i = 0; i < kWordCount; ++i) {
    unsigned b = _state[i];
    _state[i] = a ^ b;
    // The next mask is made from the word just stored, so each word depends on all words before it
    // and they must be filled in ascending order.
    a = _encryptWithSeed(a ^ b, _seed);
  }
  _makeIndependent();
}

void Tausworthe::_encryptBufMultipartiteSeed() {
  char text[9];
  MD5 digest;
  numToStr(text, getExternalSeed());
  digest.update(text, false);
  numToStr(text, _handler.getCounter());
  digest.update(text, false);
  // Sets apart generators that share the external seed and the counter.
  digest.update(_handler.getLocIdent(), false);
  digest.update(padding, false);
  // Only complete 64-byte blocks show in the chaining word.
  unsigned d = digest.getWord(0);
  std::copy(_startTable, _startTable + kWordCount, _state.get());
  for (unsigned i = 0; i < kWordCount; ++i) {
    unsigned e = _state[i];
    _state[i] = d ^ e;
    numToStr(text, d ^ e);
    digest.update(text, false);
    // The padding is longer than two 64-byte blocks, so the 8 characters of text always lie in a
    // finished block before word 0 is read. Without it, several turns could yield the same d.
    digest.update(padding, false);
    d = digest.getWord(0);
  }
  // Must come last, since the loop overwrites all the words it adjusts.
  _makeIndependent();
}
