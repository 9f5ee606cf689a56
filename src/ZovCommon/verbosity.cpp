/*
 * Builds, copies, assigns and prints lists of verbosity levels, with three references bound to the
 * first entries of each list. Those references point into the vector's storage, so that storage
 * must not move once they are bound: parsing constructors start at full size and shrink, and
 * assignment never grows the target. Command-line text passes isLevelsText() before
 * _ctructFromString() parses it, while text given directly to the constructor goes straight to the
 * parser. Every way of construction ends with at least three levels, which printing relies on.
 */
#include "ZovCommon/verbosity.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <iostream>
#include <string>

#include "ZovCommon/paramproc.h"
#include "ZovCommon/zovassert.h"

namespace {

// Both the limit on parsed levels and the size the parsing constructors allocate up front.
constexpr unsigned kMaxLevels = 100;

// Called from the initializer list, because the references bind to entries 0 to 2 before a
// constructor body could check the size.
const std::vector<unsigned>& atLeastThree(const std::vector<unsigned>& levels) {
  zovfatal(levels.size() >= 3, "Can not initialize verbosity --- too few levels\n ");
  return levels;
}

// "silent", "0", or at least three unsigned numbers up to INT_MAX separated
// by '_' or blanks.
bool isLevelsText(const char* text) {
  if (std::strcmp(text, "0") == 0 || strcasecmp(text, "silent") == 0) return true;
  std::string piece;
  unsigned count = 0;
  // The added separator closes the last number, so the loop needs no extra step after it: "1_2_3"
  // is read as "1_2_3_".
  const std::string all = std::string(text) + "_";
  for (char c : all) {
    if (c != '_' && c != ' ') {
      piece += c;
      continue;
    }
    // Repeated separators leave empty pieces, which don't count: "1__2_3" has three levels.
    if (piece.empty()) continue;
    unsigned level = 0;
    // One refused piece rejects the whole text, whereas _ctructFromString() steps over characters
    // it can't read.
    if (!readUnsignedText(piece.c_str(), level) || level > 2147483647u) return false;
    ++count;
    piece.clear();
  }
  return count >= 3 && count <= kMaxLevels;
}

}  // namespace

Verbosity::Verbosity()
    : _levels(3, 1), forActions(_levels[0]), forSysRes(_levels[1]), forMajStats(_levels[2]) {}

Verbosity::Verbosity(const char* levels)
    : _levels(kMaxLevels, 0),
      forActions(_levels[0]),
      forSysRes(_levels[1]),
      forMajStats(_levels[2]) {
  _ctructFromString(levels);
}

Verbosity::Verbosity(int argc, const char* const argv[])
    : _levels(kMaxLevels, 0),
      forActions(_levels[0]),
      forSysRes(_levels[1]),
      forMajStats(_levels[2]) {
  StringParam verb("verb", argc, argv);
  Param helpShort("h", Param::BOOL, argc, argv);
  Param helpLong("help", Param::BOOL, argc, argv);
  // Help wins over -verb, whose text is then neither checked nor parsed.
  if (helpShort.found() || helpLong.found()) {
    std::cout << " -verb 1_1_1 | silent " << std::endl;
    _levels.resize(3);
    _levels[0] = _levels[1] = _levels[2] = 0;
  } else if (verb.found()) {
    requireOptionValue(isLevelsText(verb.getString()), "verb", verb.getString(),
                       "a verbosity such as 1_1_1 (three or more levels) or silent");
    _ctructFromString(verb.getString());
  } else {
    _levels.resize(3);
    _levels[0] = _levels[1] = _levels[2] = 1;
  }
}

// The public template passes at least three levels, so the references can bind before the checks
// run. Announcing 5 levels but giving 4 is fatal.
Verbosity::Verbosity(unsigned numLevels, std::initializer_list<unsigned> given)
    : _levels(given), forActions(_levels[0]), forSysRes(_levels[1]), forMajStats(_levels[2]) {
  zovfatal(numLevels >= 3, "Can not initialize verbosity --- too few levels\n ");
  zovfatal(numLevels == _levels.size(),
           "Verbosity: " << numLevels << " levels announced but " << _levels.size() << " given");
  for (unsigned i = 3; i < numLevels; ++i)
    zovfatal(_levels[i] <= 1073741822u, " Verbosity levels can't be > INT_MAX /2");
}

Verbosity::Verbosity(const std::vector<unsigned>& levels)
    : _levels(atLeastThree(levels)),
      forActions(_levels[0]),
      forSysRes(_levels[1]),
      forMajStats(_levels[2]) {}

// Written out so that the references bind to this object's own entries; a memberwise copy would
// leave them on those of the other object.
Verbosity::Verbosity(const Verbosity& other)
    : _levels(other._levels),
      forActions(_levels[0]),
      forSysRes(_levels[1]),
      forMajStats(_levels[2]) {}

Verbosity& Verbosity::operator=(const Verbosity& other) {
  if (this == &other) return *this;
  // References can't be bound anew, so values are copied into the existing entries. A target of 3
  // assigned from 5 levels keeps the first 3 and warns; a target of 5 assigned from 3 shrinks to
  // 3.
  if (_levels.size() < other._levels.size()) {
    zovwarn(false, "  Losing debug levels while assigning Verbosities\n  Use copy-construction");
    for (size_t i = 0; i < _levels.size(); ++i) _levels[i] = other._levels[i];
  } else {
    for (size_t i = 0; i < other._levels.size(); ++i) _levels[i] = other._levels[i];
    _levels.resize(other._levels.size());  // shrinking keeps the storage
  }
  return *this;
}

unsigned& Verbosity::operator[](unsigned i) {
  zovfatal(i < _levels.size(), "Inexistant diagnostic type");
  return _levels[i];
}

unsigned Verbosity::operator[](unsigned i) const {
  zovfatal(i < _levels.size(), "Inexistant diagnostic type");
  return _levels[i];
}

// Any character that is not part of a number separates levels.
void Verbosity::_ctructFromString(const char* levels) {
  if (levels == nullptr || std::strcmp(levels, "0") == 0 || strcasecmp(levels, "silent") == 0) {
    _levels.resize(3);
    _levels[0] = _levels[1] = _levels[2] = 0;
    return;
  }
  std::string text(levels);
  for (char& c : text)
    if (c == '_') c = ' ';

  unsigned count = 0;
  const char* p = text.c_str();
  while (*p != '\0') {
    char* end = nullptr;
    unsigned long value = std::strtoul(p, &end, 10);
    // No number starts here, so one character is skipped and the parse tried again: "1,2,3" gives
    // 1, 2 and 3.
    if (end == p) {
      ++p;
      continue;
    }
    unsigned level = static_cast<unsigned>(value);
    zovfatal(level <= 2147483647u, "Verbosity levels can't be >INT_MAX");
    zovfatal(count < kMaxLevels, "This ctor can't work with 100+ verbosity levels");
    _levels[count++] = level;
    p = end;
  }
  zovfatal(count >= 3, " Can't ctruct Verbosity: need at least 3 levels\n ");
  // Drops the unused zero entries. Shrinking does not reallocate, so the three references stay
  // valid.
  _levels.resize(count);
}

std::ostream& operator<<(std::ostream& os, const Verbosity& verb) {
  const std::vector<unsigned>& lv = verb._levels;
  os << " Verbosity levels : " << lv.size() << std::endl;
  os << " For actions : " << lv[0] << ",  "
     << " For sys resources : " << lv[1] << ",  "
     << " For major stats : " << lv[2] << std::endl;
  if (lv.size() > 3) {
    os << " Other levels : ";
    for (size_t i = 3; i < lv.size(); ++i) {
      // Breaks the line before entries 10, 20 and so on; the first line thus holds entries 3 to 9
      // and later ones up to ten.
      if (i % 10 == 0) os << std::endl << "      ";
      os << std::setw(3) << lv[i] << " ";
    }
    os << std::endl;
  }
  return os;
}
