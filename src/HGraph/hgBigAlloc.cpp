/*
 * Allocates memory so that the kernel may back large blocks with 2 MiB huge pages, and gives the
 * same advice for memory that already exists.
 */
#include "HGraph/hgBigAlloc.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

void* hgBigAlloc(std::size_t bytes) {
  constexpr std::size_t kHuge = std::size_t(1) << 21;
  // malloc(0) may return null, which would be mistaken for failure below.
  if (bytes == 0) bytes = 1;
  void* p = nullptr;
  if (bytes >= 2 * kHuge) {
    // aligned_alloc wants a multiple of the alignment: 5 MiB becomes 6 MiB.
    const std::size_t rounded = (bytes + kHuge - 1) / kHuge * kHuge;
    p = std::aligned_alloc(kHuge, rounded);
    if (p) madvise(p, rounded, MADV_HUGEPAGE);  // a hint; refusal is harmless
  } else {
    p = std::malloc(bytes);
  }
  if (!p) throw std::bad_alloc();
  return p;
}

void hgAdviseHuge(const void* begin, const void* end) {
  constexpr std::uintptr_t kHuge = std::uintptr_t(1) << 21;
  // Rounds inward, so only whole 2 MiB blocks inside the range are advised.
  const std::uintptr_t b = (reinterpret_cast<std::uintptr_t>(begin) + kHuge - 1) & ~(kHuge - 1);
  const std::uintptr_t e = reinterpret_cast<std::uintptr_t>(end) & ~(kHuge - 1);
  if (e > b) madvise(reinterpret_cast<void*>(b), e - b, MADV_HUGEPAGE);
}
