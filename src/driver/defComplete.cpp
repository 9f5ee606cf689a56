#include "driver/defComplete.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ZovCommon/fileAccess.h"
#include "ZovCommon/zovassert.h"
#include "driver/scratchFile.h"

namespace {

// Blanks as the DEF reader takes them.
bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v' || c == '\0';
}

// Tokens as the DEF reader splits them: blanks separate them, a '#' at the
// start of a token comments out the rest of its line, and a '"' there runs to
// the next '"' that no backslash escapes.
template <class F>
void forEachToken(std::string_view text, F f) {
  std::size_t p = 0;
  const std::size_t n = text.size();
  for (;;) {
    while (p < n && isBlank(text[p])) ++p;
    if (p >= n) break;
    if (text[p] == '#') {
      while (p < n && text[p] != '\n') ++p;
      continue;
    }
    const std::size_t b = p;
    if (text[p] == '"') {
      for (++p; p < n && text[p] != '"'; ++p)
        if (text[p] == '\\' && p + 1 < n) ++p;
      if (p < n) ++p;
    } else {
      while (p < n && !isBlank(text[p])) ++p;
    }
    f(text.substr(b, p - b));
  }
}

std::vector<std::string_view> tokenize(std::string_view text) {
  std::vector<std::string_view> toks;
  forEachToken(text, [&toks](std::string_view t) { toks.push_back(t); });
  return toks;
}

bool keywordIs(std::string_view tok, std::string_view kw) {
  if (tok.size() != kw.size()) return false;
  for (std::size_t i = 0; i < kw.size(); ++i) {
    char c = tok[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (c != kw[i]) return false;
  }
  return true;
}

std::string upper(std::string_view s) {
  std::string u(s);
  for (char& c : u)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return u;
}

bool firstWordsAre(std::string_view line, std::initializer_list<std::string_view> words) {
  const std::vector<std::string_view> toks = tokenize(line);
  if (toks.size() < words.size()) return false;
  std::size_t i = 0;
  for (std::string_view w : words)
    if (toks[i++] != w) return false;
  return true;
}

bool isHeader(std::string_view line) { return firstWordsAre(line, {"COMPONENTS"}); }
bool isEnd(std::string_view line) { return firstWordsAre(line, {"END", "COMPONENTS"}); }

// Distance units of the last "UNITS DISTANCE MICRONS n" in the text, else 0.
double unitsIn(std::string_view text) {
  double units = 0;
  std::string_view before[3];
  forEachToken(text, [&](std::string_view t) {
    if (keywordIs(before[0], "UNITS") && keywordIs(before[1], "DISTANCE") &&
        keywordIs(before[2], "MICRONS")) {
      const std::string v(t);
      char* end = nullptr;
      const double u = std::strtod(v.c_str(), &end);
      if (end && *end == '\0' && u > 0) units = u;
    }
    before[0] = before[1];
    before[1] = before[2];
    before[2] = t;
  });
  return units;
}

// A placement clause of a component statement: "+" status "(" x y ")"
// orient; for UNPLACED the point and orientation are optional.
struct Clause {
  std::size_t plus = 0, end = 0;  // token indices: the "+", one past the last
  std::string_view status, x, y, orient;
  bool hasPoint = false;
};

bool findClause(const std::vector<std::string_view>& t, std::size_t from, std::size_t semi,
                Clause& c) {
  for (std::size_t k = from; k + 1 < semi; ++k) {
    if (t[k] != "+") continue;
    const std::string_view kw = t[k + 1];
    const bool unplaced = keywordIs(kw, "UNPLACED");
    if (!unplaced && !keywordIs(kw, "PLACED") && !keywordIs(kw, "FIXED") && !keywordIs(kw, "COVER"))
      continue;
    c.plus = k;
    c.status = kw;
    c.end = k + 2;
    if (k + 6 < semi && t[k + 2] == "(" && t[k + 5] == ")" && t[k + 6] != "+") {
      c.x = t[k + 3];
      c.y = t[k + 4];
      c.orient = t[k + 6];
      c.hasPoint = true;
      c.end = k + 7;
    } else if (!unplaced) {
      return false;  // a clause the reader would have refused
    }
    return true;
  }
  return false;
}

struct Placed {
  std::string status, orient;
  long long x = 0, y = 0;
  bool used = false;
};

bool toInteger(std::string_view s, long long& v) {
  const std::string str(s);
  char* end = nullptr;
  // An output error's errno stays for the report.
  const int saved = errno;
  errno = 0;
  v = std::strtoll(str.c_str(), &end, 10);
  const bool ok = !str.empty() && end && *end == '\0' && errno == 0;
  errno = saved;
  return ok;
}

// Every component statement "- name ... ;" of a section, with its token range.
template <class F>
void forEachStatement(const std::vector<std::string_view>& t, F f) {
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] != "-" || i + 1 >= t.size()) continue;
    std::size_t semi = i + 1;
    while (semi < t.size() && t[semi] != ";") ++semi;
    if (semi == t.size()) return;
    f(i, semi);
    i = semi;
  }
}

// The placements of the components written from the placement.
std::unordered_map<std::string, Placed> placementsOf(std::string_view section) {
  std::unordered_map<std::string, Placed> placed;
  const std::vector<std::string_view> t = tokenize(section);
  forEachStatement(t, [&](std::size_t i, std::size_t semi) {
    Clause c;
    if (!findClause(t, i + 2, semi, c) || !c.hasPoint || keywordIs(c.status, "UNPLACED")) return;
    Placed p;
    if (!toInteger(c.x, p.x) || !toInteger(c.y, p.y)) return;
    p.status = upper(c.status);
    p.orient = std::string(c.orient);
    placed.emplace(std::string(t[i + 1]), std::move(p));
  });
  return placed;
}

long long scaled(long long v, double ratio) {
  return ratio == 1.0 ? v : std::llround(static_cast<long double>(v) * ratio);
}

// The input's section with each movable component's placement clause set to
// the written one; everything else of a statement stays as the input has it.
std::string mergeSection(std::string_view section, std::unordered_map<std::string, Placed>& placed,
                         double ratio) {
  const std::vector<std::string_view> t = tokenize(section);
  std::string out;
  out.reserve(section.size() + section.size() / 4);
  std::size_t copied = 0;  // offset in section
  auto offset = [&section](std::string_view tok) {
    return static_cast<std::size_t>(tok.data() - section.data());
  };
  forEachStatement(t, [&](std::size_t i, std::size_t semi) {
    std::string_view name = t[i + 1];
    auto it = placed.find(std::string(name));
    if (it == placed.end()) it = placed.find(upper(name));
    if (it == placed.end()) return;
    Clause c;
    const bool has = findClause(t, i + 2, semi, c);
    // Fixed components stay as the input gives them.
    if (has && (keywordIs(c.status, "FIXED") || keywordIs(c.status, "COVER"))) {
      it->second.used = true;
      return;
    }
    const Placed& p = it->second;
    it->second.used = true;
    const std::string clause = "+ " + p.status + " ( " + std::to_string(scaled(p.x, ratio)) + " " +
                               std::to_string(scaled(p.y, ratio)) + " ) " + p.orient;
    if (has) {
      const std::size_t b = offset(t[c.plus]);
      const std::size_t e = offset(t[c.end - 1]) + t[c.end - 1].size();
      out.append(section.substr(copied, b - copied));
      out += clause;
      copied = e;
    } else {
      const std::size_t b = offset(t[semi]);
      out.append(section.substr(copied, b - copied));
      if (out.empty() || !isBlank(out.back())) out += ' ';
      out += clause;
      out += ' ';
      copied = b;
    }
  });
  out.append(section.substr(copied));
  return out;
}

// The placements of the written DEF's COMPONENTS section, and the distance
// units before it: the report's text when the section is missing.
std::string readPlacements(std::istream& in, const std::string& name,
                           std::unordered_map<std::string, Placed>& placed, double& units) {
  std::string line;
  for (;;) {
    if (!std::getline(in, line))
      return "DEF file " + name + " has no line starting with COMPONENTS";
    if (isHeader(line)) break;
    if (const double u = unitsIn(line)) units = u;
  }
  std::string written;
  for (;;) {
    if (!std::getline(in, line))
      return "DEF file " + name + " has no line starting with END COMPONENTS";
    if (isEnd(line)) break;
    written += line;
    written += '\n';
  }
  placed = placementsOf(written);
  return std::string();
}

// The section's header and end read as the DEF reader read them there.
bool sectionIsThere(std::string_view text, const dbDEFSection& s) {
  if (!(s.begin < s.bodyBegin && s.bodyBegin <= s.bodyEnd && s.bodyEnd < s.end &&
        s.end <= text.size()))
    return false;
  const std::vector<std::string_view> head = tokenize(text.substr(s.begin, s.bodyBegin - s.begin));
  const std::vector<std::string_view> end = tokenize(text.substr(s.bodyEnd, s.end - s.bodyEnd));
  return head.size() == 3 && keywordIs(head[0], "COMPONENTS") && head[2] == ";" &&
         end.size() == 2 && keywordIs(end[0], "END") && keywordIs(end[1], "COMPONENTS");
}

}  // namespace

std::string defCompleteOrWhy(const std::string& inputDEF, const dbDEFSection& section,
                             const std::string& componentsDEF, const std::string& target) {
  std::ifstream input(inputDEF, std::ios::binary);
  if (!input.is_open())
    return "Cannot open DEF file " + inputDEF + ": " + zov_files::cannotRead(inputDEF);
  std::ifstream components(componentsDEF, std::ios::binary);
  if (!components.is_open())
    return "Cannot open DEF file " + componentsDEF + ": " + zov_files::cannotRead(componentsDEF);

  std::string text;
  errno = 0;
  if (!zov_files::readAll(input, text))
    return "Cannot read DEF file " + inputDEF + ": " + zov_files::lastReason();
  if (!sectionIsThere(text, section))
    return "DEF file " + inputDEF + " is not as it was read: its COMPONENTS section (line " +
           std::to_string(section.line) + ") is no longer where it was";
  std::unordered_map<std::string, Placed> placed;
  double compUnits = 0;
  errno = 0;
  const std::string missing = readPlacements(components, componentsDEF, placed, compUnits);
  if (components.bad())
    return "Cannot read DEF file " + componentsDEF + ": " + zov_files::lastReason();
  if (!missing.empty()) return missing;
  // The placement is written in the database's units; the input may use
  // others.
  const std::string_view all(text);
  const double inUnits = unitsIn(all.substr(0, section.begin));
  const double ratio = inUnits > 0 && compUnits > 0 ? inUnits / compUnits : 1.0;
  const std::string merged = mergeSection(
      all.substr(section.bodyBegin, section.bodyEnd - section.bodyBegin), placed, ratio);

  std::size_t unused = 0;
  std::string first;
  for (const auto& [name, p] : placed)
    if (!p.used && unused++ == 0) first = name;
  zovwarn(unused == 0, unused << " placed component(s) of " << componentsDEF
                              << " are not in the COMPONENTS of " << inputDEF
                              << " and are left out (" << first << " ...)");

  // The output goes to a fresh file beside the target, which replaces the
  // target only once it is complete.
  ScratchFile temp(dirOfPath(target), baseOfPath(target), std::nothrow);
  if (!temp.ok()) return "Cannot write DEF file " + target + ": " + temp.reason();
  const mode_t mask = umask(0);
  umask(mask);
  chmod(temp.name().c_str(), 0666 & ~mask);
  {
    std::ofstream out(temp.name(), std::ios::binary | std::ios::trunc);
    if (!out.is_open()) return "Cannot write DEF file " + target + ": " + zov_files::lastReason();
    errno = 0;
    out << all.substr(0, section.bodyBegin) << merged << all.substr(section.bodyEnd);
    if (!text.empty() && text.back() != '\n') out << '\n';
    const std::string why = zov_files::closeAndCheck(out);
    if (!why.empty()) return "Cannot write DEF file " + target + ": " + why;
  }
  if (std::rename(temp.name().c_str(), target.c_str()) != 0)
    return "Cannot write DEF file " + target + ": " + zov_files::reason(errno);
  temp.release();
  return std::string();
}

void defComplete(const std::string& inputDEF, const dbDEFSection& section,
                 const std::string& componentsDEF, const std::string& target) {
  const std::string why = defCompleteOrWhy(inputDEF, section, componentsDEF, target);
  zovuserfatal(why.empty(), why);
}
