// MD5 message digest (RFC 1321). Used to turn short texts into well-mixed
// 32-bit seeds.
#ifndef MD5_MD5_H
#define MD5_MD5_H

#include <ostream>

class MD5 {
 public:
  // The four chaining words, A first.
  struct Wrap128 {
    unsigned word[4];
  };

  MD5();
  MD5(const char* text, bool finalize);
  MD5(const char* data, unsigned len, bool finalize);
  // Guard against MD5(data, len) silently taking len as the finalize flag.
  MD5(const char*, int) = delete;
  MD5(const char*, unsigned) = delete;

  // Absorbs the text without its terminator.
  void update(const char* text, bool finalize);
  // Absorbs len bytes, zero bytes included.
  void update(const char* data, unsigned len, bool finalize);
  void update(const char*, int) = delete;
  void update(const char*, unsigned) = delete;
  void finalize();

  bool isFinalized() const { return _finalized; }

  // Word A of the finalised digest (first four digest bytes, little-endian).
  operator unsigned() const;
  operator Wrap128() const;
  // Chaining word i as it stands now (finalised or not).
  unsigned getWord(unsigned i) const;

  // len is a multiple of 4; words are little-endian.
  static void encode(unsigned char* out, const unsigned* in, unsigned len);
  static void decode(unsigned* out, const unsigned char* in, unsigned len);

  friend std::ostream& operator<<(std::ostream& os, const MD5& md5);

 private:
  void _initState();
  void _update(const unsigned char* data, unsigned len);
  void _transform(const unsigned char* block);
  void _finalize();

  unsigned _state[4];
  unsigned _count[2];
  unsigned char _buffer[64];
  bool _finalized;

  static const unsigned char PADDING[64];
};

// Lower-case hexadecimal digest, 32 digits; fatal before finalisation.
std::ostream& operator<<(std::ostream& os, const MD5& md5);

#endif
