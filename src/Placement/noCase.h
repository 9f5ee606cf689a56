// Case-blind text tests of the readers of this library.
#ifndef PLACEMENT_NOCASE_H
#define PLACEMENT_NOCASE_H

#include <cctype>
#include <string>

inline bool sameNoCase(const std::string& a, const char* b) {
  const size_t n = std::char_traits<char>::length(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Whether t holds the capital letter c in either case.
inline bool hasNoCase(const char* t, char c) {
  for (; *t; ++t)
    if (*t == c || *t == c + ('a' - 'A')) return true;
  return false;
}

#endif
