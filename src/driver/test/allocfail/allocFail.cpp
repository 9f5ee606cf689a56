// Linked into a test build of the program: allocations fail on demand, at a
// point in the program's standard output that the environment names.
//
//   ZOV_ALLOC_FAIL_AFTER  text: armed once the standard output ends with it
//   ZOV_ALLOC_FAIL_SKIP   allocations let through after that (default 0)
//   ZOV_ALLOC_FAIL_TIMES  allocations that then fail (default 1; 0: every
//                         one from then on)
//
// A failing allocation throws std::bad_alloc, as operator new does when
// memory runs out.
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <new>
#include <streambuf>

namespace {

bool armed = false;
bool triggered = false;
long skip = 0;
long times = 1;

// Decides for one allocation whether it fails.
bool failNow() {
  if (!armed) return false;
  if (skip > 0) {
    --skip;
    return false;
  }
  if (times == 0) return true;
  if (--times == 0) armed = false;
  return true;
}

// Passes the standard output on and watches for the text that arms the
// failures; keeps only as many last characters as that text has.
class Watch : public std::streambuf {
 public:
  Watch(std::streambuf* out, const char* text) : _out(out), _text(text), _len(std::strlen(text)) {}

 protected:
  int overflow(int c) override {
    if (c == traits_type::eof()) return _out->pubsync() == 0 ? 0 : traits_type::eof();
    const char ch = static_cast<char>(c);
    return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    const std::streamsize written = _out->sputn(s, n);
    for (std::streamsize i = 0; i < n && !triggered; ++i) {
      if (_seen == kTail) {
        std::memmove(_tail, _tail + 1, kTail - 1);
        --_seen;
      }
      _tail[_seen++] = s[i];
      if (_seen >= _len && std::memcmp(_tail + _seen - _len, _text, _len) == 0) {
        triggered = true;
        armed = true;
      }
    }
    return written;
  }
  int sync() override { return _out->pubsync(); }

 private:
  static constexpr std::size_t kTail = 256;
  std::streambuf* _out;
  const char* _text;
  std::size_t _len;
  char _tail[kTail] = {};
  std::size_t _seen = 0;
};

long number(const char* name, long otherwise) {
  const char* v = std::getenv(name);
  return v ? std::strtol(v, nullptr, 10) : otherwise;
}

struct Install {
  Install() {
    const char* text = std::getenv("ZOV_ALLOC_FAIL_AFTER");
    if (!text || !*text || std::strlen(text) > 256) return;
    skip = number("ZOV_ALLOC_FAIL_SKIP", 0);
    times = number("ZOV_ALLOC_FAIL_TIMES", 1);
    static Watch watch(std::cout.rdbuf(), text);
    std::cout.rdbuf(&watch);
  }
};
const Install install;

}  // namespace

// Every form of operator new and delete is replaced, so that each block is
// taken and given back by the same allocator (malloc and free), whatever form
// the library uses: the nothrow forms (std::stable_sort's buffer), the array
// and the aligned forms. Each form fails on demand alike.
namespace {

void* allocate(std::size_t n, std::size_t alignment) {
  if (failNow()) throw std::bad_alloc();
  if (n == 0) n = 1;
  for (;;) {
    void* p = nullptr;
    if (alignment <= alignof(std::max_align_t)) {
      p = std::malloc(n);
    } else if (posix_memalign(&p, alignment, n) != 0) {
      p = nullptr;
    }
    if (p) return p;
    const std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}

void* allocateOrNull(std::size_t n, std::size_t alignment) noexcept {
  try {
    return allocate(n, alignment);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

constexpr std::size_t kPlain = alignof(std::max_align_t);

}  // namespace

void* operator new(std::size_t n) { return allocate(n, kPlain); }
void* operator new[](std::size_t n) { return allocate(n, kPlain); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  return allocateOrNull(n, kPlain);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  return allocateOrNull(n, kPlain);
}
void* operator new(std::size_t n, std::align_val_t a) {
  return allocate(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a) {
  return allocate(n, static_cast<std::size_t>(a));
}
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return allocateOrNull(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return allocateOrNull(n, static_cast<std::size_t>(a));
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
