// Helpers on NUL-terminated strings; null pointers count as empty strings in
// the comparisons.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "libqel/qel_api.h"

// Zero-filled block, null for size 0; release with qelFree.
QEL_API void* qelMalloc(std::size_t size);
QEL_API void qelFree(void* p);
// Copy made with new[] (release with delete[]); null for null.
QEL_API char* qelStrdup(const char* s);
QEL_API int qelStrcmp(const char* a, const char* b);
QEL_API int qelStrNcmp(const char* a, const char* b, std::size_t n);
QEL_API int qelStricmp(const char* a, const char* b);
// Throws on a null destination or source.
QEL_API char* qelStrcpy(char* dst, const char* src);
QEL_API char* qelStrncpy(char* dst, const char* src, std::size_t n);
// A new block (qelMalloc) holding a then b; always a new block, also for a null
// b. A null a throws.
QEL_API char* qelStradd(const char* a, const char* b);
QEL_API void qelToLower(char* s);
QEL_API void qelToUpper(char* s);
// `text` with `separator` between groups of `size` characters counted from the
// right: 1234567 -> 1,234,567. A size of 0 throws.
QEL_API void qelInsertCommas(std::string& out, const std::string& text, uint32_t size,
                             char separator);
// Smallest power of two strictly above n; 1 for 0. Throws for n >= 2^31, which
// has none within 32 bits.
QEL_API uint32_t qelNextPowerOfTwoGreaterThan(uint32_t n);
