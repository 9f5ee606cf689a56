// DEF fill-in: a copy of the design database's surrogate DEF with the
// current locations written into its component lines.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>

#include "HGraph/hgWDims.h"
#include "RBPlace/rbplace.h"

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The token starting at or after `pos`; `pos` moves past it.
std::string_view token(std::string_view l, std::size_t& pos, std::size_t& start) {
  while (pos < l.size() && isBlank(l[pos])) ++pos;
  start = pos;
  while (pos < l.size() && !isBlank(l[pos])) ++pos;
  return l.substr(start, pos - start);
}

}  // namespace

// Works in one pass over a surrogate held wholly in memory. The output is opened only after the
// input has been read without error, so a bad surrogate leaves an existing output file untouched.
// Each failure prints a message and returns false, and once the output is open it also deletes the
// partial file.
bool RBPlacement::fillInDEF(const char* surrogateName, const char* outName) const {
  std::FILE* in = std::fopen(surrogateName, "rb");
  if (!in) {
    std::cerr << "Could not open surrogate DEF file";
    return false;
  }
  static const char kMagic[] = "NOT A REAL DEF FILE!\n";
  // The magic text is 21 bytes without its terminating null. Reading it here consumes it, so the
  // text gathered below starts at the second line of the file.
  char head[21];
  if (std::fread(head, 1, 21, in) != 21 || std::memcmp(head, kMagic, 21) != 0) {
    std::cerr << "Surrogate DEF corruption detected" << std::endl;
    std::fclose(in);
    return false;
  }
  std::string text;
  {
    char buf[1 << 16];
    std::size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, in)) > 0) text.append(buf, got);
  }
  // fread returns 0 both at the end and on an error, so only ferror tells them apart, and it must
  // be asked before the stream is closed.
  const bool readFailed = std::ferror(in) != 0;
  std::fclose(in);
  if (readFailed) {
    std::cerr << "Error reading surrogate DEF file " << surrogateName << std::endl;
    return false;
  }
  std::FILE* out = std::fopen(outName, "wb");
  if (!out) {
    std::cerr << "Could not open file for writing";
    return false;
  }
  // Gives up on a half-written output: closes it, deletes it and returns false, so that a caller
  // can return its result directly.
  auto fail = [&](const std::string& why) {
    std::cerr << why << std::endl;
    std::fclose(out);
    std::remove(outName);
    return false;
  };

  // The counter goes up before a line is looked at, so the first line after the magic one is
  // reported as 2.
  int lineNo = 1;  // the magic line
  bool inComponents = false;
  // Database units per micron and DEF units per micron, when the surrogate
  // gives both: placements are in database units.
  double dbUnits = 0, defUnits = 0;
  std::string line;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t nl = text.find('\n', pos);
    // The line keeps its newline, so writing it back copies it byte for byte. A last line without
    // a newline ends at the end of the text.
    const std::size_t end = nl == std::string::npos ? text.size() : nl + 1;
    const std::string_view l(text.data() + pos, end - pos);
    pos = end;
    ++lineNo;

    std::size_t at = 0, start = 0;
    const std::string_view first = token(l, at, start);
    if (!inComponents && (first == "UNITS" || first == "DATABASE")) {
      // "UNITS DISTANCE MICRONS n ;" or "DATABASE MICRONS n ;"
      const bool db = first == "DATABASE";
      // UNITS has one more word before the number than DATABASE, so it skips one extra token. A
      // number that strtod cannot read gives 0, which turns scaling off below.
      if (!db) token(l, at, start);
      token(l, at, start);
      (db ? dbUnits : defUnits) = std::strtod(std::string(token(l, at, start)).c_str(), nullptr);
      if (db) continue;  // not DEF
      std::fwrite(l.data(), 1, l.size(), out);
      continue;
    }
    if (!inComponents || first != "-") {
      // Only lines between COMPONENTS and END COMPONENTS are rewritten. A line starting with "-"
      // in another section is copied as it is.
      if (first == "COMPONENTS") inComponents = true;
      if (first == "END" && token(l, at, start) == "COMPONENTS") inComponents = false;
      std::fwrite(l.data(), 1, l.size(), out);
      continue;
    }
    // "- name master [+ keyword ( x y ) orient] ;"
    const std::string_view name = token(l, at, start);
    // token() overwrites start on each call, so the offset of the keyword is saved here. It marks
    // where the kept part of the line ends.
    std::size_t kwStart = std::string_view::npos;
    bool unplaced = false;
    for (std::string_view t = token(l, at, start); !t.empty(); t = token(l, at, start)) {
      if (t != "+") continue;
      const std::string_view kw = token(l, at, start);
      if (kw == "PLACED" || kw == "UNPLACED") {
        kwStart = start;
        unplaced = kw == "UNPLACED";
        break;
      }
    }
    if (kwStart == std::string_view::npos) {  // FIXED, COVER or no location
      std::fwrite(l.data(), 1, l.size(), out);
      continue;
    }
    const unsigned idx = _hgWDims->findNodeIndex(name);
    if (idx == UINT_MAX)
      return fail("Unknown component '" + std::string(name) + "' in surrogate DEF file " +
                  surrogateName + " line " + std::to_string(lineNo));
    if (_placement[idx].x > 1e308) {  // never placed: the line stays as it was
      std::fwrite(l.data(), 1, l.size(), out);
      continue;
    }
    // With 1000 database units and 100 DEF units per micron the scale is 10, and x = 5000 is
    // written as 500. Both unit lines must come before the components, since the scale uses what
    // has been read so far.
    const double scale = dbUnits > 0 && defUnits > 0 ? dbUnits / defUnits : 1.0;
    const Point p(_placement[idx].x / scale, _placement[idx].y / scale);
    // Written as a negated "less than" so that NaN is refused too. The bound lies below the
    // largest long long, about 9.22e18, which keeps the casts below defined.
    if (!(std::fabs(p.x) < 9e18 && std::fabs(p.y) < 9e18))
      return fail("Component '" + std::string(name) + "' lies too far out for DEF");
    char repl[128];
    // The casts drop the fraction toward zero: 12.7 gives 12 and -12.7 gives -12. Two blanks in
    // front of PLACED make it as wide as the UNPLACED it replaces.
    const int n =
        std::snprintf(repl, sizeof repl, "%sPLACED ( %11lld  %11lld ) %s ;\n", unplaced ? "  " : "",
                      static_cast<long long>(p.x), static_cast<long long>(p.y),
                      defOrientText(_placement.getOrient(idx)));
    line.assign(l.substr(0, kwStart));
    line.append(repl, static_cast<std::size_t>(n));
    std::fwrite(line.data(), 1, line.size(), out);
  }
  // Output is buffered, so a full disk may show up only when fclose flushes. Both results count,
  // and ferror has to be read while the stream is still open.
  const bool writeFailed = std::ferror(out) != 0;
  if (std::fclose(out) != 0 || writeFailed) {
    std::remove(outName);
    std::cerr << "Error writing DEF file " << outName << std::endl;
    return false;
  }
  return true;
}
