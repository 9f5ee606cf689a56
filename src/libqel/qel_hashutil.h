// Hash functions and bucket-count primes. The tabulation hashes read
// qelHashData, which qelHashInitialize fills with fixed seeds, so every
// process computes the same values.
#pragma once

#include <cstdint>

#include "libqel/qel_api.h"

QEL_API extern uint32_t qelHashData[65536];
QEL_API extern const uint32_t qelHashPrimes[20];
QEL_API extern const int32_t qelNumHashPrimes;
QEL_API extern const uint32_t qelMinHashPrime;
QEL_API extern const uint32_t qelMaxHashPrime;

QEL_API void qelHashInitialize();
QEL_API void qelHashUninitialize();
// First prime of the table not below n; the largest when n is above all.
QEL_API uint32_t qelNextHashSize(uint32_t n);
QEL_API uint32_t qelXorHashString(const char* const& s);
QEL_API uint32_t qelXorHashStringNoCase(const char* const& s);
QEL_API uint32_t qelXorHashBytes(uint32_t len, const void* p);
QEL_API uint32_t qelMultHashString(const char* const& s);
QEL_API uint32_t qelPassthruHashUInt32(const uint32_t& v);
QEL_API uint32_t qelPassthruHashInt32(const int32_t& v);
QEL_API uint32_t qelHashULong(const uint32_t& v);
QEL_API uint32_t qelHashLong(const int32_t& v);
QEL_API uint32_t qelHashPointer(const void* const& p);
