#include "driver/defComplete.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>

#include "ZovCommon/zovassert.h"

namespace {

// Longest line taken.
constexpr std::size_t kMaxLine = 2047;

// Lines of one input, with its name and the number of the last line read.
class Lines {
 public:
  Lines(std::istream& in, std::string name) : _in(in), _name(std::move(name)) {}

  // False at the end of the input and at a line that is too long.
  bool next(std::string& line) {
    if (!std::getline(_in, line)) return false;
    ++_line;
    if (line.size() > kMaxLine) {
      _tooLong = line.size();
      return false;
    }
    return true;
  }
  const std::string& name() const { return _name; }
  bool tooLong() const { return _tooLong != 0; }
  void reportTooLong() const {
    zovfatal(_tooLong == 0, "A C-style IO buffer is too short\n"
                                << " (line " << _line << " of " << _name << " has " << _tooLong
                                << " characters, at most " << kMaxLine << " are taken)");
  }

 private:
  std::istream& _in;
  std::string _name;
  unsigned long _line = 0;
  std::size_t _tooLong = 0;
};

std::string_view firstWord(std::string_view line, std::size_t& end) {
  std::size_t b = 0;
  while (b < line.size() && (line[b] == ' ' || line[b] == '\t')) ++b;
  end = b;
  while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r') ++end;
  return line.substr(b, end - b);
}

bool isHeader(std::string_view line) {
  std::size_t end;
  return firstWord(line, end) == "COMPONENTS";
}

bool isEnd(std::string_view line) {
  std::size_t end;
  if (firstWord(line, end) != "END") return false;
  std::size_t end2;
  return firstWord(line.substr(end), end2) == "COMPONENTS";
}

enum class Missing { None, TooLong, InputHeader, InputEnd, ComponentsHeader, ComponentsEnd };

Missing merge(Lines& input, Lines& components, std::ostream& out) {
  std::string line;
  for (;;) {
    if (!input.next(line)) return Missing::InputHeader;
    out << line << '\n';
    if (isHeader(line)) break;
  }
  for (;;) {
    if (!input.next(line)) return Missing::InputEnd;
    if (isEnd(line)) break;
  }
  for (;;) {
    if (!components.next(line)) return Missing::ComponentsHeader;
    if (isHeader(line)) break;
  }
  for (;;) {
    if (!components.next(line)) return Missing::ComponentsEnd;
    out << line << '\n';
    if (isEnd(line)) break;
  }
  while (input.next(line)) out << line << '\n';
  return input.tooLong() ? Missing::TooLong : Missing::None;
}

void reportMissing(Missing m, const Lines& input, const Lines& components) {
  input.reportTooLong();
  components.reportTooLong();
  switch (m) {
    case Missing::None:
    case Missing::TooLong:
      return;
    case Missing::InputHeader:
      zovfatalNow("DEF file " << input.name() << " has no line starting with COMPONENTS");
    case Missing::InputEnd:
      zovfatalNow("DEF file " << input.name() << " has no line starting with END COMPONENTS");
    case Missing::ComponentsHeader:
      zovfatalNow("DEF file " << components.name() << " has no line starting with COMPONENTS");
    case Missing::ComponentsEnd:
      zovfatalNow("DEF file " << components.name() << " has no line starting with END COMPONENTS");
  }
}

}  // namespace

void defComplete(std::ifstream& input, std::ifstream& components, std::ofstream& output) {
  Lines in(input, "(input DEF)"), comps(components, "(components DEF)");
  const Missing m = merge(in, comps, output);
  reportMissing(m, in, comps);
}

void defComplete(const std::string& inputDEF, const std::string& componentsDEF,
                 const std::string& target) {
  std::ifstream input(inputDEF, std::ios::binary);
  zovfatal(input.is_open(), "Cannot open DEF file " << inputDEF);
  std::ifstream components(componentsDEF, std::ios::binary);
  zovfatal(components.is_open(), "Cannot open DEF file " << componentsDEF);

  // The output goes to a fresh file beside the target, which replaces the
  // target only once the merge is complete.
  std::string temp = target + ".XXXXXX";
  const int fd = mkstemp(temp.data());
  zovfatal(fd >= 0, "Cannot create a file beside " << target);
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  close(fd);
  Missing m;
  Lines in(input, inputDEF), comps(components, componentsDEF);
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out.is_open()) {
      std::remove(temp.c_str());
      zovfatalNow("Cannot open DEF file " << target << " for writing");
    }
    m = merge(in, comps, out);
    out.close();
    if (m == Missing::None && out.fail()) {
      std::remove(temp.c_str());
      zovfatalNow("Error writing DEF file " << target);
    }
  }
  if (m != Missing::None) std::remove(temp.c_str());
  reportMissing(m, in, comps);
  if (std::rename(temp.c_str(), target.c_str()) != 0) {
    std::remove(temp.c_str());
    zovfatalNow("Cannot write DEF file " << target);
  }
}
