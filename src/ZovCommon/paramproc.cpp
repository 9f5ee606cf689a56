/*
 * Looks up command-line options by key and checks their values. Each Param scans the arguments for
 * the first one that names its key, without regard to case, and reads the argument after it
 * according to the type asked for. While an OptionRecorder is alive, each keyed lookup also notes
 * its key and type in one shared map. reportUnread then walks the command line against that map,
 * so it must run after the lookups, or their options are reported as unknown. The map has no lock.
 */
#include "ZovCommon/paramproc.h"

#include <strings.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ZovCommon/zovassert.h"

const char Param::_uninitialized[] = "Uninitialized";

namespace {

// Types each recorded key was asked for, one bit per Param::Type, by
// lower-case key; null when no recorder is alive.
std::map<std::string, unsigned>* recorded = nullptr;

std::string lowerCase(const char* text) {
  std::string s(text);
  // The cast to unsigned char matters because tolower is undefined for negative values other than
  // EOF.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The key an argument names (after '-', "--" or '+'), or null when it names
// none.
const char* candidateKey(const char* arg) {
  if (arg == nullptr) return nullptr;
  // "-gap", "--gap" and "+gap" all name "gap". A lone "-" gives an empty key and "-5" gives "5",
  // so callers that could meet these must test for them.
  if (arg[0] == '-') return arg[1] == '-' ? arg + 2 : arg + 1;
  if (arg[0] == '+') return arg + 1;
  return nullptr;
}

const char* expectedOf(Param::Type type) {
  switch (type) {
    case Param::INT:
      return "an integer from -2147483648 to 2147483647";
    case Param::UNSIGNED:
      return "an unsigned number up to 4294967295";
    default:
      return "a number";
  }
}

std::string shortText(double v) {
  // The stream's default precision shows at most six significant digits, so 1234567 appears as
  // 1.23457e+06.
  std::ostringstream os;
  os << v;
  return os.str();
}

}  // namespace

namespace {

// The whole text as a decimal number of type T within its range.
template <class T>
bool readWholeText(const char* text, T& value) {
  if (text == nullptr) return false;
  const char* end = text + std::strlen(text);
  T v{};
  // from_chars accepts neither leading blanks nor a plus sign, and no minus sign for an unsigned
  // type. "12x" stops before its end and 4294967296 is out of range, so both are refused, and
  // value stays as it was.
  const auto [at, err] = std::from_chars(text, end, v);
  if (err != std::errc() || at != end || at == text) return false;
  value = v;
  return true;
}

}  // namespace

bool readUnsignedText(const char* text, unsigned& value) { return readWholeText(text, value); }

bool readIntText(const char* text, int& value) { return readWholeText(text, value); }

bool readDoubleText(const char* text, double& value) {
  if (text == nullptr || *text == '\0') return false;
  // strtod also takes leading blanks, hexadecimal numbers and the words inf
  // and nan; none of them is a number as a user types it here.
  for (const char* p = text; *p != '\0'; ++p)
    if (!std::isdigit(static_cast<unsigned char>(*p)) && std::strchr("+-.eE", *p) == nullptr)
      return false;
  // strtod sets errno on a range error but does not clear it, so an old ERANGE would refuse a good
  // number.
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  // The character test above lets "-" and "1-2" through: for the first strtod reads nothing, and
  // for the second it stops at "-2". "1e999" becomes infinite and is refused as well.
  if (end == text || *end != '\0' || !std::isfinite(v) || errno == ERANGE) return false;
  value = v;
  return true;
}

void Param::_reset(Type type, const char* key) {
  _found = false;
  _on = false;
  _intValue = -1;
  _unsignedValue = UINT_MAX;
  _doubleValue = -1.23456;
  _stringValue = _uninitialized;
  _valueText = nullptr;
  _type = type;
  _key = key;
}

Param::Param(const char* key, Type type, int argc, const char* const argv[]) {
  _reset(type, key ? key : "");
  zovfatal(key != nullptr && key[0] != '\0', " Zero length key for command line parameter");
  if (type == NOPARAM) {
    // True when the command line holds nothing beyond the program name.
    _found = argc < 2;
    return;
  }
  // Recorded before the search, so that an option the user left out is known too.
  if (recorded != nullptr) OptionRecorder::record(key, type);
  if (argc < 2) return;

  for (int i = 1; i < argc; ++i) {
    const char* candidate = candidateKey(argv[i]);
    if (candidate == nullptr || strcasecmp(candidate, key) != 0) continue;

    _found = true;
    // "+key" and "-key" both count as found; only the plus sign turns the option on.
    _on = argv[i][0] == '+';
    // The next argument is taken whatever it looks like, so "-shift -5" gives -5 to a numeric
    // option.
    const char* value = (i + 1 < argc) ? argv[i + 1] : nullptr;
    _valueText = value;
    const bool numeric = type == INT || type == UNSIGNED || type == DOUBLE;
    // Comes before the reading because the message for a bad value builds a std::string from
    // value, which must not be null.
    if (numeric) {
      zovuserfatal(value != nullptr, "Option -" << key << " is given without a value: "
                                                << expectedOf(type) << " is expected");
    }
    bool ok = true;
    switch (type) {
      case BOOL:
        break;
      case INT:
        ok = readIntText(value, _intValue);
        break;
      case UNSIGNED:
        ok = readUnsignedText(value, _unsignedValue);
        break;
      case DOUBLE:
        ok = readDoubleText(value, _doubleValue);
        break;
      case STRING:
        if (value) _stringValue = value;
        break;
      default:
        zovfatal(false, " Unknown command line parameter");
    }
    if (!ok) requireOptionValue(false, key, value, std::string(expectedOf(type)));
    // The first occurrence wins; reportUnread warns about repeats.
    break;
  }
}

Param::Param(Type type, int argc, const char* const[]) {
  _reset(type, "");
  zovfatal(type == NOPARAM, " This constructor can only work with Param:NOPARAM\n");
  _found = argc < 2;
}

bool Param::on() const {
  // Being found is a precondition of this and the typed getters, so the placeholder values set by
  // _reset are not taken for user input.
  zovfatal(_found, " Parameter not found: you need to check for this first\n");
  return _on;
}

int Param::getInt() const {
  zovfatal(_type == INT, " Parameter is not INT ");
  zovfatal(_found, " Parameter not found: you need to check for this first\n");
  return _intValue;
}

unsigned Param::getUnsigned() const {
  zovfatal(_type == UNSIGNED, " Parameter is not UNSIGNED ");
  zovfatal(_found, " UNSIGNED Parameter not found: you need to check for this first\n");
  return _unsignedValue;
}

double Param::getDouble() const {
  zovfatal(_type == DOUBLE, " Parameter is not DOUBLE ");
  zovfatal(_found, " DOUBLE parameter not found: you need to check for this first\n");
  return _doubleValue;
}

const char* Param::getString() const {
  zovfatal(_type == STRING, " Parameter is not STRING");
  zovfatal(_found, " STRING parameter not found: you need to check for this first\n");
  return _stringValue;
}

bool StringParam::found() const {
  // An option given as the last word is found but has no value and keeps the placeholder text.
  // Comparing with that text turns it into "not found".
  return Param::found() && std::strcmp(getString(), _uninitialized) != 0;
}

unsigned unsignedOption(const char* key, int argc, const char** argv) {
  Param p(key, Param::UNSIGNED, argc, argv);
  // UINT_MAX stands for an absent option, so an explicit 4294967295 looks the same to the caller.
  return p.found() ? p.getUnsigned() : UINT_MAX;
}

std::optional<double> doubleOption(const char* key, int argc, const char** argv) {
  Param p(key, Param::DOUBLE, argc, argv);
  if (!p.found()) return std::nullopt;
  return p.getDouble();
}

const char* optionalValueText(const char* key, int argc, const char* const argv[]) {
  Param p(key, Param::STRING, argc, argv);
  const char* v = p.getValueText();
  if (!p.found() || v == nullptr) return nullptr;
  double number;
  // A word that looks like an option is no value unless it is a number: after the key, "-5" is
  // returned and "-verbose" gives null.
  if (candidateKey(v) != nullptr && !readDoubleText(v, number)) return nullptr;
  return v;
}

std::optional<unsigned> optionalUnsigned(const char* key, unsigned bare, int argc,
                                         const char* const argv[]) {
  // This lookup records the key as BOOL and the one in optionalValueText records it as STRING. The
  // two together tell reportUnread that a value may follow but need not.
  if (!Param(key, Param::BOOL, argc, argv).found()) return std::nullopt;
  const char* v = optionalValueText(key, argc, argv);
  // With the key alone the result is bare, with "7" after it 7, and with "x" after it the value is
  // refused.
  if (v == nullptr) return bare;
  unsigned n = 0;
  requireOptionValue(readUnsignedText(v, n), key, v,
                     "an unsigned number up to 4294967295 (or nothing: the option alone)");
  return n;
}

void requireOptionValue(bool ok, const char* key, const std::string& given,
                        const std::string& expected) {
  zovuserfatal(ok, "Bad value \"" << given << "\" for option -" << key << ": " << expected
                                  << " is expected");
}

void requireOptionRange(const char* key, double value, double least, double most,
                        const char* what) {
  // Both bounds are allowed values. NaN fails both comparisons and is refused.
  requireOptionValue(value >= least && value <= most, key, shortText(value),
                     std::string(what) + " from " + shortText(least) + " to " + shortText(most));
}

// ------------------------------------------------------------ recorder

namespace {

// "1", "true", "on", "yes" (truth) or "0", "false", "off", "no", in any case.
bool boolWord(const char* w, bool truth) {
  static const char* const kTrue[] = {"1", "true", "on", "yes"};
  static const char* const kFalse[] = {"0", "false", "off", "no"};
  for (const char* t : truth ? kTrue : kFalse)
    if (strcasecmp(w, t) == 0) return true;
  return false;
}

}  // namespace

OptionRecorder::OptionRecorder() {
  // The destructor clears the shared pointer, so an inner recorder would end the recording of the
  // outer one.
  zovfatal(recorded == nullptr, "Option recorders do not nest");
  recorded = new std::map<std::string, unsigned>();
}

OptionRecorder::~OptionRecorder() {
  delete recorded;
  recorded = nullptr;
}

// Does nothing while no recorder is alive. Repeated lookups of a key add their type bits to those
// already there.
void OptionRecorder::record(const char* key, Param::Type type) {
  if (recorded == nullptr || key == nullptr) return;
  (*recorded)[lowerCase(key)] |= 1u << type;
}

bool OptionRecorder::known(const char* key) const { return recorded->count(lowerCase(key)) != 0; }

std::vector<std::string> OptionRecorder::keys() const {
  // The keys come in lower case and sorted, as the map holds them.
  std::vector<std::string> out;
  for (const auto& entry : *recorded) out.push_back(entry.first);
  return out;
}

// Walks from left to right and marks each word that an option takes as its value, so that the word
// is not judged again. With "gap" read as INT, "-gap 3 foo" marks "3", warns about "foo" and
// returns 1.
unsigned OptionRecorder::reportUnread(int argc, const char* const argv[]) const {
  constexpr unsigned kFlag = 1u << Param::BOOL;
  constexpr unsigned kText = 1u << Param::STRING;
  unsigned warnings = 0;
  std::vector<bool> isValue(static_cast<std::size_t>(argc > 0 ? argc : 0), false);
  std::set<std::string> seen;
  for (int i = 1; i < argc; ++i) {
    if (isValue[i]) continue;
    const char* arg = argv[i];
    const char* key = candidateKey(arg);
    double number;
    // A negative number standing alone is a word, not an option.
    if (key == nullptr || *key == '\0' || readDoubleText(arg, number)) {
      std::string why;
      // If the word before is a known option that did not take this one, the warning says so.
      if (i > 1 && !isValue[i - 1]) {
        const char* prev = candidateKey(argv[i - 1]);
        if (prev != nullptr && *prev != '\0' && known(prev))
          why = std::string(" (-") + prev + " is a flag and takes no value)";
      }
      zovwarn(false, "Stray word \"" << (arg ? arg : "") << "\" on the command line: no option "
                                     << "takes it, so it is ignored" << why);
      ++warnings;
      continue;
    }
    const std::string lower = lowerCase(key);
    const auto at = recorded->find(lower);
    if (at == recorded->end()) {
      std::string after;
      // The word after an unknown option is probably its value: marking it makes "-foo 7" one
      // warning instead of two.
      if (i + 1 < argc && candidateKey(argv[i + 1]) == nullptr) {
        after = std::string(" (and so is the word \"") + argv[i + 1] + "\" after it)";
        isValue[i + 1] = true;
      }
      zovwarn(false, "Unknown option " << arg << ": nothing reads it, so it is ignored" << after);
      ++warnings;
      continue;
    }
    // The lower-case key makes "-Gap" and "--gap" the same option. The walk goes on after the
    // warning so that the value of the repeat is still marked.
    if (!seen.insert(lower).second) {
      zovwarn(false, "Option " << arg << " is given more than once: only the first is read");
      ++warnings;
    }
    const unsigned types = at->second;
    // Holds when the key was looked up as BOOL and as nothing else.
    if ((types & ~kFlag) == 0) {
      // A flag is on when given. The help shows some as <bool>: a true word
      // after one is its value; a false word would silently turn it on.
      if (i + 1 < argc && !isValue[i + 1]) {
        const char* next = argv[i + 1];
        // After the flag "-debug", the word "yes" is taken as its value and "no" is a user error.
        // Any other word is left for the next round, which treats it as an option or a stray word.
        if (boolWord(next, true)) {
          isValue[i + 1] = true;
        } else {
          zovuserfatal(!boolWord(next, false),
                       "Option " << arg << " is a flag: it is on whenever it is given, so \""
                                 << next << "\" cannot turn it off; leave the option out instead");
        }
      }
      continue;
    }
    if ((types & kFlag) != 0) {
      // A flag with an optional value: a following word that is no option.
      if (i + 1 < argc && candidateKey(argv[i + 1]) == nullptr) isValue[i + 1] = true;
      continue;
    }
    // Numeric keys without a value are refused where they are read.
    zovuserfatal(i + 1 < argc || (types & kText) == 0,
                 "Option -" << key << " is given without a value: nothing follows it");
    // The next word belongs to the option even when it starts with a minus sign, just as Param
    // reads it.
    if (i + 1 < argc) isValue[i + 1] = true;
  }
  return warnings;
}
