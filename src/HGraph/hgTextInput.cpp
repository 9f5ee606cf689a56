/*
 * Loads a text file into one contiguous range and scans it for tokens, keywords and numbers.
 * open() sets the range and the cursor _p, which the checks then advance. Token views point into
 * that range, so they last only until the next open() or the destructor. Keyword and line-end
 * checks test the text in memory first and replay it through the shared stream helpers only to
 * report a failure. The static parsers need no open file and return false instead of ending the
 * run.
 */
#include "HGraph/hgTextInput.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cstdint>
#include <sstream>

#include "ZovCommon/fileAccess.h"
#include "ZovCommon/reportContext.h"
#include "ZovCommon/zovassert.h"
#include "ZovCommon/zovio.h"

// Entries not listed are false, so no byte above the blank counts as white space; tokenHere()
// relies on this when it skips eight bytes at a time.
const bool HGTextInput::kSpace[256] = {
    false, false, false, false, false, false, false, false, false, true,  true,
    true,  true,  true,  false, false, false, false, false, false, false, false,
    false, false, false, false, false, false, false, false, false, false, true};

HGTextInput::~HGTextInput() { release(); }

void HGTextInput::release() {
  if (_map) munmap(_map, _mapSize);
  _map = nullptr;
  _mapSize = 0;
  // The swap gives up the string's buffer, which clear() could keep.
  std::string().swap(_text);
  _begin = _p = _end = nullptr;
}

bool HGTextInput::open(const std::string& fileName) {
  release();
  // Set before the file is opened, so where() can name it even after a failure.
  _fileName = fileName;
  _line = 1;
  const int fd = ::open(fileName.c_str(), O_RDONLY);
  if (fd < 0) return false;
  struct stat st;
  bool ok = fstat(fd, &st) == 0;
  // mmap refuses a length of zero, and st_size does not tell how much a pipe will deliver; both
  // cases go to the read loop.
  if (ok && S_ISREG(st.st_mode) && st.st_size > 0) {
    // Mapped: no copy of the text, pages straight from the page cache.
    void* m = mmap(nullptr, std::size_t(st.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (m != MAP_FAILED) {
      madvise(m, std::size_t(st.st_size), MADV_SEQUENTIAL);
      _map = m;
      _mapSize = std::size_t(st.st_size);
      _begin = static_cast<const char*>(m);
    }
  }
  if (ok && !_map) {
    // Pipes, empty files, or no mapping: read piece by piece.
    char buf[1 << 16];
    ssize_t got;
    while ((got = ::read(fd, buf, sizeof buf)) > 0) _text.append(buf, std::size_t(got));
    // read() returns 0 at the end and -1 on an error, so a partly read file makes open() return
    // false.
    ok = got == 0;
    // Taken after the loop, because append() may move the buffer.
    _begin = _text.data();
  }
  ::close(fd);
  _p = _begin;
  // A mapping has no guaranteed terminating zero, so scanning must stop at _end.
  _end = _begin + (_map ? _mapSize : _text.size());
  return ok;
}

template <class Manip>
void HGTextInput::failShared(const Manip& m, const char* what) {
  // Copies a bounded piece from the cursor, not the rest of a large file. Callers must first put
  // the cursor where the check fails.
  const std::size_t n = std::min<std::size_t>(_end - _p, 4 * kMaxTokenLength);
  std::istringstream is(std::string(_p, n));
  // The shared check names the line only: its report gets the file too.
  std::ostringstream at;
  at << where();
  // The context is shared state: set just for this extraction and cleared if the helper returns.
  zov_report::inputContext() = at.str();
  is >> m;
  zov_report::inputContext().clear();
  // The shared check passed on the same text: report it here instead.
  zovfatalNow(what << where());
}

void HGTextInput::refuseCompressed() const {
  const char* packed = zov_files::compressionOf(std::string_view(_begin, _end - _begin));
  zovuserfatal(!packed, zov_files::compressedRefusal(_fileName, packed));
}

void HGTextInput::needHeader(const char* format) {
  refuseCompressed();
  eatHash();  // comment lines may come first
  skipSpace();
  tokenHere();  // the tool's own word
  needCaseWord(format, -1);
  needWord("1.0", -1);
  skipToEol();
}

void HGTextInput::needWord(const char* w, int lineNo) {
  skipSpace();
  const Mark at = mark();
  const std::string_view tok = tokenHere();
  if (tok.size() <= kMaxTokenLength && tok == w) return;
  // Back to the start of the rejected token, so the shared check reads that same token.
  reset(at);
  failShared(::needword(w, lineNo), "keyword expected");
}

void HGTextInput::needCaseWord(const char* w, int lineNo) {
  skipSpace();
  const Mark at = mark();
  const std::string_view tok = tokenHere();
  if (tok.size() <= kMaxTokenLength && iequals(tok, w)) return;
  reset(at);
  failShared(::needcaseword(w, lineNo), "keyword expected");
}

void HGTextInput::noEol() {
  skipBlanks();
  if (!atEol()) return;
  // No text is left to replay at the end of the file, so this case is reported directly.
  if (atEnd()) zovfatalNow(" Unexpected end of line near line " << _line << where());
  failShared(::noeol(_line), "unexpected end of line");
}

void HGTextInput::needEol() {
  skipBlanks();
  if (atEol()) return;
  failShared(::needeol(_line), "end of line expected");
}

void HGTextInput::needAuxEol() {
  skipBlanks();
  zovfatal(atEol(),
           " End of line expected near line " << _line << kAuxNamesHaveNoBlanks << where());
}

unsigned HGTextInput::needUnsigned() {
  skipSpace();
  // '-' is let through here to get its own message below: "-3" is a negative count, "x" is no
  // number.
  if (_p >= _end || !(std::isdigit(static_cast<unsigned char>(*_p)) || *_p == '-')) {
    if (_p >= _end)
      zovfatalNow(" Number expected near line " << _line << ", at the end of the file" << where());
    failShared(::my_isnumber(_line), "number expected");
  }
  zovfatal(*_p != '-',
           " Number expected near line " << _line << ", got a negative count" << where());
  unsigned v = 0;
  auto res = std::from_chars(_p, _end, v);
  zovfatal(res.ec == std::errc(),
           " Number expected near line " << _line << ", count out of range" << where());
  // The cursor stops behind the last digit, not the token: "12abc" gives 12 and leaves "abc".
  _p = res.ptr;
  return v;
}

double HGTextInput::needDouble(const char* what) {
  // Stays on the line, so a missing number is not taken from the next one.
  const std::string_view tok = wordOnLine();
  double v = 0.0;
  zovfatal(!tok.empty() && parseDouble(tok, v),
           what << " expected, got '" << tok << "'" << where());
  return v;
}

namespace {

// A plain decimal ("-12.375", at most 15 digits): its digits and the power
// of ten below them are exact doubles, so one division rounds it as
// from_chars does. False for any other form.
bool parseShortDecimal(const char* p, const char* e, double& out) {
  static constexpr double kPow10[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const bool negative = *p == '-';
  if (negative) ++p;
  std::uint64_t m = 0;
  const char* const start = p;
  // Characters below '0' wrap to large unsigned values, so one comparison ends the loop on any
  // non-digit. A very long run may wrap m too, but the digit limit below rejects it.
  for (unsigned d; p < e && (d = unsigned(*p) - '0') <= 9; ++p) m = m * 10 + d;
  std::ptrdiff_t digits = p - start, fraction = 0;
  if (digits == 0) return false;
  if (p < e && *p == '.') {
    const char* const point = p++;
    for (unsigned d; p < e && (d = unsigned(*p) - '0') <= 9; ++p) m = m * 10 + d;
    fraction = p - point - 1;
    if (fraction == 0) return false;
    digits += fraction;
  }
  if (p != e || digits > 15) return false;
  double v = static_cast<double>(m);
  // For "-12.375", m is 12375 and fraction is 3: 12375 / 1000 gives 12.375, then the sign is
  // applied.
  if (fraction) v /= kPow10[fraction];
  out = negative ? -v : v;
  return true;
}

}  // namespace

bool HGTextInput::parseDouble(std::string_view tok, double& out) {
  const char* b = tok.data();
  const char* e = b + tok.size();
  // from_chars accepts no leading '+'. The empty check must follow, since parseShortDecimal()
  // reads its first character unchecked.
  if (b < e && *b == '+') ++b;
  if (b == e) return false;
  if (parseShortDecimal(b, e, out)) return true;
  auto res = std::from_chars(b, e, out);
  // The whole token must be used up. On false, out may still have changed: "1.5x" stores 1.5.
  return res.ec == std::errc() && res.ptr == e;
}

bool HGTextInput::parseUnsigned(std::string_view tok, unsigned& out) {
  const char* b = tok.data();
  const char* e = b + tok.size();
  if (b == e) return false;
  auto res = std::from_chars(b, e, out);
  return res.ec == std::errc() && res.ptr == e;
}

std::vector<std::string_view> HGTextInput::splitWords(std::string_view text) {
  std::vector<std::string_view> words;
  for (std::size_t i = 0; i < text.size();) {
    while (i < text.size() && isSpace(text[i])) ++i;
    // Trailing white space ends here without adding an empty word.
    if (i == text.size()) break;
    std::size_t j = i;
    while (j < text.size() && !isSpace(text[j])) ++j;
    words.push_back(text.substr(i, j - i));
    i = j;
  }
  return words;
}

bool HGTextInput::iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // Equal bytes skip the case conversion; the casts keep negative char values from reaching
  // tolower, where they are undefined.
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i] && std::tolower(static_cast<unsigned char>(a[i])) !=
                            std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Where refers to the input's file name, so print it while that HGTextInput still exists.
std::ostream& operator<<(std::ostream& os, const HGTextInput::Where& w) {
  os << " (in " << w.file;
  if (w.line > 0) os << ", line " << w.line;
  return os << ")";
}
