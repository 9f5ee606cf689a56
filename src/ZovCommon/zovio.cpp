#include "ZovCommon/zovio.h"

#include <strings.h>

#include <cstring>

#include "ZovCommon/zovassert.h"

namespace {

using Traits = std::istream::traits_type;

constexpr int kEof = Traits::eof();

bool isLineEnd(int c) { return c == '\n' || c == '\r'; }

// Next character without consuming it. Reaching the end of the input sets
// only eofbit, so a last line without its line end leaves the stream in the
// same state as one with it.
int peekc(std::istream& is) {
  if (!is.good() || !is.rdbuf()) return kEof;
  int c = is.rdbuf()->sgetc();
  if (c == kEof) is.setstate(std::ios::eofbit);
  return c;
}

void skipc(std::istream& is) {
  if (is.good() && is.rdbuf()) is.rdbuf()->sbumpc();
}

// Consumes one line end: '\n', '\r' or "\r\n".
void consumeLineEnd(std::istream& is) {
  int c = peekc(is);
  skipc(is);
  if (c == '\r' && peekc(is) == '\n') skipc(is);
}

// The offending character for a message; end of input has none.
struct StartsWith {
  int c;
};
std::ostream& operator<<(std::ostream& os, StartsWith s) {
  if (s.c == kEof) return os << "end of input";
  return os << static_cast<char>(s.c);
}

// " near line %d, but starts with %c " / ", but starts with %c ".
struct NearLineStart {
  int line;
  int c;
};
std::ostream& operator<<(std::ostream& os, NearLineStart n) {
  if (n.line > 0) os << " near line " << n.line;
  return os << ", but starts with " << StartsWith{n.c} << " ";
}

std::string readToken(std::istream& is) {
  eatblank(is);
  std::string tok;
  is.width(0);
  is >> tok;
  return tok;
}

// The token as the message shows it.
std::string shown(const std::string& tok) {
  return tok.size() > kMaxTokenLength ? tok.substr(0, kMaxTokenLength) : tok;
}

}  // namespace

std::istream& eatblank(std::istream& is) {
  for (int c = peekc(is); c == ' ' || c == '\t'; c = peekc(is)) skipc(is);
  return is;
}

std::istream& skiptoeol(std::istream& is) {
  for (int c = peekc(is); c != kEof && !isLineEnd(c); c = peekc(is)) skipc(is);
  return is;
}

std::istream& impl_eathash(std::istream& is, int& line) {
  const int entry = line;
  eatblank(is);
  while (isLineEnd(peekc(is))) {
    ++line;
    consumeLineEnd(is);
    eatblank(is);
  }
  while (peekc(is) == '#') {
    skiptoeol(is);
    while (isLineEnd(peekc(is))) {
      consumeLineEnd(is);
      eatblank(is);
      ++line;
    }
  }
  while (isLineEnd(peekc(is))) {
    ++line;
    consumeLineEnd(is);
    eatblank(is);
  }
  if (entry == -1) line = -1;
  return is;
}

std::istream& impl_needeol(std::istream& is, int line) {
  eatblank(is);
  int c = peekc(is);
  // A last line without its line end is complete too; a stream that failed
  // (a bad number before) is not at the end of a line.
  bool ok = isLineEnd(c) || (c == kEof && is.eof() && !is.fail());
  if (line > 0) {
    zovfatal(ok, " End of line expected near line " << line);
  } else {
    zovfatal(ok, " End of line expected");
  }
  return is;
}

std::istream& impl_noeol(std::istream& is, int line) {
  eatblank(is);
  int c = peekc(is);
  bool ok = !isLineEnd(c) && c != kEof;
  if (line > 0) {
    zovfatal(ok, " Unexpected end of line near line " << line);
  } else {
    zovfatal(ok, " Unexpected end of line");
  }
  return is;
}

std::istream& impl_isnumber(std::istream& is, int line) {
  eatblank(is);
  int c = peekc(is);
  bool ok = (c >= '0' && c <= '9') || c == '-';
  zovfatal(ok, " Number expected" << (NearLineStart{line, c}));
  return is;
}

std::istream& impl_isword(std::istream& is, int line) {
  eatblank(is);
  int c = peekc(is);
  bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  zovfatal(ok, " Word expected" << (NearLineStart{line, c}));
  return is;
}

std::istream& impl_needword(std::istream& is, const char* word, int line) {
  std::string tok = readToken(is);
  bool ok = tok == word;
  if (line > 0) {
    zovfatal(ok, " '" << word << "' expected near line " << line << " . Got " << shown(tok) << " ");
  } else {
    zovfatal(ok, " '" << word << "' expected. Got " << shown(tok) << " ");
  }
  return is;
}

std::istream& impl_needcaseword(std::istream& is, const char* word, int line) {
  std::string tok = readToken(is);
  bool ok = strcasecmp(tok.c_str(), word) == 0 && tok.size() == std::strlen(word);
  if (line > 0) {
    zovfatal(ok, " '" << word << "' expected near line " << line << ". Got " << shown(tok) << " ");
  } else {
    zovfatal(ok, " '" << word << "' expected. Got " << shown(tok) << " ");
  }
  return is;
}
