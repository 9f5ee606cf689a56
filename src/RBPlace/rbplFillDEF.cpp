// DEF fill-in: a copy of the design database's surrogate DEF with the
// current locations written into its component lines.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>

#include "HGraph/hgWDims.h"
#include "RBPlace/rbplace.h"
#include "ZovCommon/zovassert.h"

void RBPlacement::fillInDEF(const char* surrogateName, const char* outName) const {
  std::FILE* in = std::fopen(surrogateName, "rb");
  if (!in) {
    std::cerr << "Could not open surrogate DEF file";
    return;
  }
  static const char kMagic[] = "NOT A REAL DEF FILE!\n";
  char head[21];
  if (std::fread(head, 1, 21, in) != 21 || std::memcmp(head, kMagic, 21) != 0) {
    std::cerr << "Surrogate DEF corruption detected" << std::endl;
    std::fclose(in);
    return;
  }
  std::FILE* out = std::fopen(outName, "wb");
  if (!out) {
    std::cerr << "Could not open file for writing";
    std::fclose(in);
    return;
  }
  std::string text;
  {
    char buf[1 << 16];
    std::size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, in)) > 0) text.append(buf, got);
  }
  std::fclose(in);

  int lineNo = 1;  // the magic line
  std::string line;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t nl = text.find('\n', pos);
    const std::size_t end = nl == std::string::npos ? text.size() : nl + 1;
    std::string_view l(text.data() + pos, end - pos);
    pos = end;
    ++lineNo;

    // Component lines begin with "  - " and the name.
    const std::size_t unplaced = l.find("UNPLACED");
    const std::size_t placed = unplaced == l.npos ? l.find("PLACED") : unplaced;
    if (placed == l.npos || l.substr(0, 4) != "  - ") {
      std::fwrite(l.data(), 1, l.size(), out);
      continue;
    }
    std::size_t b = 4;
    while (b < l.size() && (l[b] == ' ' || l[b] == '\t')) ++b;
    std::size_t e = b;
    while (e < l.size() && l[e] != ' ' && l[e] != '\t' && l[e] != '\n' && l[e] != '\r') ++e;
    const std::string_view name = l.substr(b, e - b);
    const unsigned idx = _hgWDims->findNodeIndex(name);
    zovfatal(idx != UINT_MAX, "Unknown component '" << name << "' in surrogate DEF file "
                                                    << surrogateName << " line " << lineNo);
    const Point& p = _placement[idx];
    if (p.x > 1e308) {  // never placed: the line stays as it was
      std::fwrite(l.data(), 1, l.size(), out);
      continue;
    }
    char repl[128];
    const int n =
        std::snprintf(repl, sizeof repl, "%sPLACED ( %11lld  %11lld ) %s ;\n",
                      unplaced != l.npos ? "  " : "", static_cast<long long>(p.x),
                      static_cast<long long>(p.y), defOrientText(_placement.getOrient(idx)));
    line.assign(l.substr(0, placed));
    line.append(repl, static_cast<std::size_t>(n));
    std::fwrite(line.data(), 1, line.size(), out);
  }
  std::fclose(out);
}
