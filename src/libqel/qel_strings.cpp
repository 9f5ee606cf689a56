/*
 * Wraps the C string calls with null handling and adds allocation, grouping and power-of-two
 * helpers. The comparisons turn null into an empty string, while qelStrcpy and qelStradd report it
 * by throwing through nullPointer. Blocks come from two allocators, so qelMalloc results and
 * qelStrdup results need different releases.
 */
#include "libqel/qel_strings.h"

#include <strings.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "libqel/qel_exception.h"

namespace {

const char* orEmpty(const char* s) { return s != nullptr ? s : ""; }

[[noreturn]] void nullPointer(const char* which, uint64_t line) {
  const std::string msg = std::string("NULL Pointer: ") + which + "\n";
  qelThrow(msg.c_str(), "qel_strings", line);
}

}  // namespace

void* qelMalloc(std::size_t size) {
  if (size == 0) return nullptr;
  return std::calloc(1, size);
}

void qelFree(void* p) { std::free(p); }

char* qelStrdup(const char* s) {
  if (s == nullptr) return nullptr;
  const std::size_t n = std::strlen(s) + 1;
  char* c = new char[n];
  std::memcpy(c, s, n);
  return c;
}

int qelStrcmp(const char* a, const char* b) { return std::strcmp(orEmpty(a), orEmpty(b)); }

int qelStrNcmp(const char* a, const char* b, std::size_t n) {
  return std::strncmp(orEmpty(a), orEmpty(b), n);
}

int qelStricmp(const char* a, const char* b) { return strcasecmp(orEmpty(a), orEmpty(b)); }

char* qelStrcpy(char* dst, const char* src) {
  if (dst == nullptr) nullPointer("dst", 97);
  if (src == nullptr) nullPointer("src", 98);
  return std::strcpy(dst, src);
}

// As with strncpy, no terminator is written when src has n or more characters, and a shorter src
// is padded with NULs.
char* qelStrncpy(char* dst, const char* src, std::size_t n) { return std::strncpy(dst, src, n); }

char* qelStradd(const char* a, const char* b) {
  if (a == nullptr) nullPointer("dst", 119);
  const std::size_t na = std::strlen(a);
  const std::size_t nb = b != nullptr ? std::strlen(b) : 0;
  char* c = static_cast<char*>(qelMalloc(na + nb + 1));
  if (c == nullptr) qelThrow("Out of memory", "qel_strings", 124);
  std::memcpy(c, a, na);
  if (nb != 0) std::memcpy(c + na, b, nb);
  c[na + nb] = '\0';
  return c;
}

void qelToLower(char* s) {
  if (s == nullptr) return;
  for (; *s != '\0'; ++s) {
    // The character functions need a value in unsigned char range; a negative char would be
    // undefined.
    const unsigned char c = static_cast<unsigned char>(*s);
    if (std::isupper(c)) *s = static_cast<char>(std::tolower(c));
  }
}

void qelToUpper(char* s) {
  if (s == nullptr) return;
  for (; *s != '\0'; ++s) {
    const unsigned char c = static_cast<unsigned char>(*s);
    if (std::islower(c)) *s = static_cast<char>(std::toupper(c));
  }
}

// out must not be the same string as text, because clear() would empty the source before it is
// copied.
void qelInsertCommas(std::string& out, const std::string& text, uint32_t size, char separator) {
  if (size == 0) qelThrow("frequency > 0\n", "qel_strings", 181);
  const std::size_t len = text.size();
  // Also catches an empty text, for which len - 1 below would wrap around.
  if (size >= len) {
    out = text;
    return;
  }
  out.clear();
  out.reserve(len + (len - 1) / size);
  std::size_t first = len % size;
  // Six characters in groups of 3 would otherwise start with an empty group and a leading
  // separator. Seven give a first group of 1: "1", ",234", ",567".
  if (first == 0) first = size;
  out.append(text, 0, first);
  for (std::size_t pos = first; pos < len; pos += size) {
    out += separator;
    out.append(text, pos, size);
  }
}

uint32_t qelNextPowerOfTwoGreaterThan(uint32_t n) {
  if (n >= (1u << 31)) qelThrow("no power of two above the value in 32 bits", "qel_strings", 200);
  // Finds the highest set bit and returns the next one up: 5 has bit 2 and gives 8, and 8 has bit
  // 3 and gives 16.
  for (int k = 30; k >= 0; --k)
    if (n & (1u << k)) return 1u << (k + 1);
  return 1;
}
