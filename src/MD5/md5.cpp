/*
 * Computes the MD5 digest of data that may arrive in several pieces. The constructors and update
 * feed bytes to _update, which gathers them into blocks of 64 and passes each full block to
 * _transform, where it is mixed into the four state words. Finalizing adds the padding and the
 * message length, after which the object takes no more data. Only then may the digest be read, as
 * a number, as words or as hex text; reading too early and updating too late both fail a check.
 */
#include "MD5/md5.h"

#include <cstdio>
#include <cstring>

#include "ZovCommon/zovassert.h"

// One byte 0x80 followed by zeros, as the remaining elements are zero-initialized. The 64 bytes
// are just enough, since _finalize takes between 1 and 64 of them.
const unsigned char MD5::PADDING[64] = {0x80};

namespace {

// n must lie between 1 and 31, because shifting a 32-bit value by 32 is undefined. The steps below
// use 4 to 23.
inline unsigned rotl(unsigned x, unsigned n) { return (x << n) | (x >> (32 - n)); }
// Takes the bits of y where x is 1 and those of z where x is 0. G does the same with z as the
// selector between x and y.
inline unsigned F(unsigned x, unsigned y, unsigned z) { return (x & y) | (~x & z); }
inline unsigned G(unsigned x, unsigned y, unsigned z) { return (x & z) | (y & ~z); }
inline unsigned H(unsigned x, unsigned y, unsigned z) { return x ^ y ^ z; }
inline unsigned I(unsigned x, unsigned y, unsigned z) { return y ^ (x | ~z); }

// Changes only a. The round function is a template argument, so it is fixed at compile time and
// the calls can be inlined. The sums rely on unsigned wrap-around.
template <unsigned (*Fn)(unsigned, unsigned, unsigned)>
inline void step(unsigned& a, unsigned b, unsigned c, unsigned d, unsigned x, unsigned s,
                 unsigned ac) {
  a += Fn(b, c, d) + x + ac;
  a = rotl(a, s) + b;
}

}  // namespace

MD5::MD5() { _initState(); }

MD5::MD5(const char* text, bool finalize) {
  _initState();
  update(text, finalize);
}

MD5::MD5(const char* data, unsigned len, bool finalize) {
  _initState();
  update(data, len, finalize);
}

void MD5::_initState() {
  _state[0] = 0x67452301u;
  _state[1] = 0xefcdab89u;
  _state[2] = 0x98badcfeu;
  _state[3] = 0x10325476u;
  // The message length in bits as a 64-bit number, low word first.
  _count[0] = _count[1] = 0;
  std::memset(_buffer, 0, sizeof _buffer);
  _finalized = false;
}

// The length comes from strlen, so the text ends at its first zero byte, which is not absorbed.
// Data that may contain zeros needs the overload with a length.
void MD5::update(const char* text, bool finalize) {
  zovfatal(text != nullptr, "MD5 can't absorb a null text");
  update(text, static_cast<unsigned>(std::strlen(text)), finalize);
}

void MD5::update(const char* data, unsigned len, bool finalize) {
  zovfatal(!_finalized, "Can't update MD5 after final update");
  // A null pointer is accepted with length 0, since _update then copies nothing and reads nothing.
  zovfatal(data != nullptr || len == 0, "MD5 can't absorb a null text");
  _update(reinterpret_cast<const unsigned char*>(data), len);
  if (finalize) _finalize();
}

void MD5::finalize() {
  zovfatal(!_finalized, "Can't finalize twice");
  _finalize();
}

// Gives only the first of the four words, so it is a shortened digest.
MD5::operator unsigned() const {
  zovfatal(_finalized, "Can't read values from non-finalized MD5");
  return _state[0];
}

MD5::operator Wrap128() const {
  zovfatal(_finalized, "Can't read values from non-finalized MD5");
  return Wrap128{{_state[0], _state[1], _state[2], _state[3]}};
}

unsigned MD5::getWord(unsigned i) const {
  zovfatal(i < 4, "MD5 has words 0 to 3, asked for " << i);
  return _state[i];
}

// Writes each word with its lowest byte first, whatever the byte order of the machine: 0x67452301
// becomes 01 23 45 67. len counts bytes and must be a multiple of 4.
void MD5::encode(unsigned char* out, const unsigned* in, unsigned len) {
  for (unsigned i = 0, j = 0; j < len; ++i, j += 4) {
    out[j] = static_cast<unsigned char>(in[i] & 0xff);
    out[j + 1] = static_cast<unsigned char>((in[i] >> 8) & 0xff);
    out[j + 2] = static_cast<unsigned char>((in[i] >> 16) & 0xff);
    out[j + 3] = static_cast<unsigned char>((in[i] >> 24) & 0xff);
  }
}

void MD5::decode(unsigned* out, const unsigned char* in, unsigned len) {
  // Each byte is widened to unsigned before the shift. Otherwise it would be promoted to int, and
  // a byte of 0x80 or more shifted by 24 would reach the sign bit.
  for (unsigned i = 0, j = 0; j < len; ++i, j += 4)
    out[i] = unsigned(in[j]) | (unsigned(in[j + 1]) << 8) | (unsigned(in[j + 2]) << 16) |
             (unsigned(in[j + 3]) << 24);
}

void MD5::_update(const unsigned char* data, unsigned len) {
  // Bytes already waiting in the buffer, taken before the count moves on. After 100 bytes the
  // count is 800 bits, and 800 >> 3 = 100 leaves 36.
  unsigned index = (_count[0] >> 3) & 0x3F;
  unsigned oldLow = _count[0];
  _count[0] += len << 3;
  // A sum smaller than before means the low word wrapped, so one is carried. The next line adds
  // the top three bits of len that the shift by 3 pushed out.
  if (_count[0] < oldLow) ++_count[1];
  _count[1] += len >> 29;

  unsigned partLen = 64 - index;
  unsigned i = 0;
  // With index 36 and len 100, 28 bytes fill the buffer, one block is taken directly from data at
  // 28, and the last 8 bytes go to the start of the buffer.
  if (len >= partLen) {
    std::memcpy(_buffer + index, data, partLen);
    _transform(_buffer);
    for (i = partLen; i + 63 < len; i += 64) _transform(data + i);
    index = 0;
  }
  if (len > i) std::memcpy(_buffer + index, data + i, len - i);
}

void MD5::_finalize() {
  unsigned char bits[8];
  // The length is saved before padding, because _update also counts the padding bytes.
  encode(bits, _count, 8);
  unsigned index = (_count[0] >> 3) & 0x3F;
  // Pads to 56 bytes modulo 64, leaving room for the 8 length bytes. With 3 bytes waiting it adds
  // 53; with 60 waiting the length no longer fits, so 60 more lead into a second block.
  unsigned padLen = index < 56 ? 56 - index : 120 - index;
  _update(PADDING, padLen);
  // These 8 bytes complete the block, so _transform runs and nothing stays waiting in the buffer.
  _update(bits, 8);
  _finalized = true;
}

void MD5::_transform(const unsigned char* block) {
  unsigned a = _state[0], b = _state[1], c = _state[2], d = _state[3];
  unsigned x[16];
  decode(x, block, 64);

  // Round 1
  step<F>(a, b, c, d, x[0], 7, 0xd76aa478);
  // The variables change places from call to call instead of their values being moved. After four
  // calls each has been updated once and a is first again.
  step<F>(d, a, b, c, x[1], 12, 0xe8c7b756);
  step<F>(c, d, a, b, x[2], 17, 0x242070db);
  step<F>(b, c, d, a, x[3], 22, 0xc1bdceee);
  step<F>(a, b, c, d, x[4], 7, 0xf57c0faf);
  step<F>(d, a, b, c, x[5], 12, 0x4787c62a);
  step<F>(c, d, a, b, x[6], 17, 0xa8304613);
  step<F>(b, c, d, a, x[7], 22, 0xfd469501);
  step<F>(a, b, c, d, x[8], 7, 0x698098d8);
  step<F>(d, a, b, c, x[9], 12, 0x8b44f7af);
  step<F>(c, d, a, b, x[10], 17, 0xffff5bb1);
  step<F>(b, c, d, a, x[11], 22, 0x895cd7be);
  step<F>(a, b, c, d, x[12], 7, 0x6b901122);
  step<F>(d, a, b, c, x[13], 12, 0xfd987193);
  step<F>(c, d, a, b, x[14], 17, 0xa679438e);
  step<F>(b, c, d, a, x[15], 22, 0x49b40821);

  // Round 2
  step<G>(a, b, c, d, x[1], 5, 0xf61e2562);
  // This round takes the message words in steps of 5 modulo 16: 1, 6, 11, 0 and so on.
  step<G>(d, a, b, c, x[6], 9, 0xc040b340);
  step<G>(c, d, a, b, x[11], 14, 0x265e5a51);
  step<G>(b, c, d, a, x[0], 20, 0xe9b6c7aa);
  step<G>(a, b, c, d, x[5], 5, 0xd62f105d);
  step<G>(d, a, b, c, x[10], 9, 0x02441453);
  step<G>(c, d, a, b, x[15], 14, 0xd8a1e681);
  step<G>(b, c, d, a, x[4], 20, 0xe7d3fbc8);
  step<G>(a, b, c, d, x[9], 5, 0x21e1cde6);
  step<G>(d, a, b, c, x[14], 9, 0xc33707d6);
  step<G>(c, d, a, b, x[3], 14, 0xf4d50d87);
  step<G>(b, c, d, a, x[8], 20, 0x455a14ed);
  step<G>(a, b, c, d, x[13], 5, 0xa9e3e905);
  step<G>(d, a, b, c, x[2], 9, 0xfcefa3f8);
  step<G>(c, d, a, b, x[7], 14, 0x676f02d9);
  step<G>(b, c, d, a, x[12], 20, 0x8d2a4c8a);

  // Round 3
  step<H>(a, b, c, d, x[5], 4, 0xfffa3942);
  // Here the words go in steps of 3 modulo 16, from 5: 5, 8, 11, 14, 1.
  step<H>(d, a, b, c, x[8], 11, 0x8771f681);
  step<H>(c, d, a, b, x[11], 16, 0x6d9d6122);
  step<H>(b, c, d, a, x[14], 23, 0xfde5380c);
  step<H>(a, b, c, d, x[1], 4, 0xa4beea44);
  step<H>(d, a, b, c, x[4], 11, 0x4bdecfa9);
  step<H>(c, d, a, b, x[7], 16, 0xf6bb4b60);
  step<H>(b, c, d, a, x[10], 23, 0xbebfbc70);
  step<H>(a, b, c, d, x[13], 4, 0x289b7ec6);
  step<H>(d, a, b, c, x[0], 11, 0xeaa127fa);
  step<H>(c, d, a, b, x[3], 16, 0xd4ef3085);
  step<H>(b, c, d, a, x[6], 23, 0x04881d05);
  step<H>(a, b, c, d, x[9], 4, 0xd9d4d039);
  step<H>(d, a, b, c, x[12], 11, 0xe6db99e5);
  step<H>(c, d, a, b, x[15], 16, 0x1fa27cf8);
  step<H>(b, c, d, a, x[2], 23, 0xc4ac5665);

  // Round 4
  step<I>(a, b, c, d, x[0], 6, 0xf4292244);
  // Here the steps are 7 modulo 16, from 0: 0, 7, 14, 5.
  step<I>(d, a, b, c, x[7], 10, 0x432aff97);
  step<I>(c, d, a, b, x[14], 15, 0xab9423a7);
  step<I>(b, c, d, a, x[5], 21, 0xfc93a039);
  step<I>(a, b, c, d, x[12], 6, 0x655b59c3);
  step<I>(d, a, b, c, x[3], 10, 0x8f0ccc92);
  step<I>(c, d, a, b, x[10], 15, 0xffeff47d);
  step<I>(b, c, d, a, x[1], 21, 0x85845dd1);
  step<I>(a, b, c, d, x[8], 6, 0x6fa87e4f);
  step<I>(d, a, b, c, x[15], 10, 0xfe2ce6e0);
  step<I>(c, d, a, b, x[6], 15, 0xa3014314);
  step<I>(b, c, d, a, x[13], 21, 0x4e0811a1);
  step<I>(a, b, c, d, x[4], 6, 0xf7537e82);
  step<I>(d, a, b, c, x[11], 10, 0xbd3af235);
  step<I>(c, d, a, b, x[2], 15, 0x2ad7d2bb);
  step<I>(b, c, d, a, x[9], 21, 0xeb86d391);

  // The result is added to the old state, not stored over it, so the state carries the earlier
  // blocks forward.
  _state[0] += a;
  _state[1] += b;
  _state[2] += c;
  _state[3] += d;
}

std::ostream& operator<<(std::ostream& os, const MD5& md5) {
  zovfatal(md5._finalized, "Can't output state of MD5 before finalization");
  unsigned char digest[16];
  MD5::encode(digest, md5._state, 16);
  // Holds 32 digits and the end mark. Each snprintf writes two digits and a zero byte that the
  // next call overwrites; the last one, at index 32, ends the string.
  char hex[33];
  for (int i = 0; i < 16; ++i) std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
  os << hex;
  return os;
}
