/*
 * Reads the layout text format one record at a time. dravRead opens the file on its first call,
 * takes keywords through get_token and returns the code of each record meant for the caller; a
 * getter then reads that record's fields from the same stream position. All of this shares one
 * file pointer and one line counter, so a getter has to run right after the dravRead call that
 * returned its code. Fields left unread are scanned for keywords by the next call. At the end of
 * input the file is closed and the state reset, so a further call opens a file afresh.
 */
#include "libdrav/dravApi.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "libdrav/dravLexer.h"

namespace dravLex {

std::FILE* fp = nullptr;
int line_count = 0;
bool unknownWord = false;
std::string unknownText;

namespace {

// Without an open file there is nothing to read: the end of input.
int next() { return fp != nullptr ? std::getc(fp) : EOF; }
// Callers put back one byte at a time, which is all that ungetc guarantees. The end of input is
// not a byte and is dropped here.
void back(int c) {
  if (fp != nullptr && c != EOF) std::ungetc(c, fp);
}

// What happens to the stream once a row's letters are matched. Skip discards the rest of the word
// and the blank or line end behind it; Nothing leaves the stream right after the last letter;
// PutBack needs one more byte to decide.
enum class After { Skip, Nothing, PutBack };

// The letters are just the beginning that identifies a word, so "REC" accepts RECT, and "OB"
// accepts OBJ. A row that is the beginning of a longer row, as NAME is of NAMES, must use PutBack;
// with another action it would match first and hide the longer one.
struct Keyword {
  const char* letters;
  int code;
  After after;
};

// Rows whose action is PutBack complete only when the next byte continues no
// longer row; that byte is then put back.
const Keyword kKeywords[] = {
    {"REC", 1, After::Skip},       {"AR", 2, After::Skip},        {"CL", 3, After::Skip},
    {"PAT", 4, After::Skip},       {"CPD", 5, After::Nothing},    {"CPR", 6, After::Nothing},
    {"CI", 7, After::Skip},        {"SN", 8, After::Skip},        {"T", 9, After::Skip},
    {"AT", 10, After::Skip},       {"X", 11, After::Skip},        {"DET", 12, After::Skip},
    {"DI", 13, After::Skip},       {"ST", 14, After::Skip},       {"OB", 15, After::Skip},
    {"NAMES", 16, After::Nothing}, {"BO", 17, After::Skip},       {"LI", 18, After::Skip},
    {"SY", 19, After::Skip},       {"PORTS", 20, After::Nothing}, {"CO", 21, After::Skip},
    {"DT", 22, After::Skip},       {"NAME", 23, After::PutBack},  {"PORT", 24, After::PutBack},
    {"POR", 24, After::PutBack},   {"PR", 25, After::Skip},       {"DES", 26, After::Skip},
    {"EP", 27, After::Skip},       {"EV", 28, After::Skip},       {"GR", 29, After::Skip},
    {"INO", 31, After::Skip},      {"INP", 33, After::Skip},      {"INT", 35, After::Skip},
    {"OUT", 36, After::PutBack},   {"OUTP", 37, After::Skip},     {"UD", 38, After::Skip},
    {"UK", 39, After::Skip},       {"LO", 42, After::Skip},       {"PW", 43, After::Skip},
    {"FE", 44, After::Skip},       {"PAD", 45, After::Nothing},   {"FI", 47, After::Skip},
    {"Q", 49, After::Skip},        {"REN", 51, After::Skip},      {"IN", 53, After::PutBack},
    {"GN", 54, After::Skip},       {"BI", 55, After::Skip},       {"IO", 56, After::Nothing},
};

const Keyword* exactRow(const std::string& s) {
  for (const Keyword& k : kKeywords)
    if (s == k.letters) return &k;
  return nullptr;
}

// Whether some row begins with the letters of s.
bool rowStartsWith(const std::string& s) {
  for (const Keyword& k : kKeywords)
    if (std::strncmp(k.letters, s.c_str(), s.size()) == 0) return true;
  return false;
}

bool isUpper(int c) { return c >= 'A' && c <= 'Z'; }
bool isLetter(int c) { return isUpper(c) || (c >= 'a' && c <= 'z'); }

// Matches a keyword whose first letter has been read.
int matchKeyword(int first) {
  std::string s(1, static_cast<char>(first));
  if (!rowStartsWith(s)) {
    // An upper-case letter that begins no keyword starts an unknown word.
    unknownWord = true;
    unknownText = s;
    return 0;
  }
  // Grows the word while some row still begins with it. For "PORTS" the row PORT is met first, but
  // the next byte S leads to a longer row, so matching goes on to code 20. For "PORT 'p1'" the
  // blank leads nowhere, goes back, and code 24 is returned.
  for (;;) {
    const Keyword* row = exactRow(s);
    if (row != nullptr && row->after != After::PutBack) {
      if (row->after == After::Skip) skipWord();
      return row->code;
    }
    const int c = next();
    // The NUL test is needed because strncmp stops at a terminator: "NAME" plus a NUL would
    // compare equal to the row NAME and the loop would take the NUL into the word.
    if (c != EOF && c != 0 && rowStartsWith(s + static_cast<char>(c))) {
      s += static_cast<char>(c);
      continue;
    }
    back(c);
    if (row != nullptr) return row->code;
    unknownWord = true;
    unknownText = s;
    return 0;
  }
}

// Indexed by record code, so the position of each entry matters and gaps are held by empty
// strings. The size must agree with the upper bound in codeName.
const char* const kNames[57] = {
    "",
    "",
    "",
    "",
    "dravPATH",
    "dravCPD",
    "dravCPR",
    "dravCIRCLE",
    "dravSNAM",
    "dravTEXT",
    "dravATTR",
    "dravXCALL",
    "dravDETAIL",
    "dravDIAGNOSTIC",
    "dravSTRUCT",
    "dravCELL",
    "dravNAMES",
    "dravBOUNDARY",
    "dravLIB",
    "dravSYMBOLIC",
    "dravPORTS",
    "dravCONNECT",
    "dravDTEXT",
    "dravNAME",
    "dravPORT",
    "dravPREL",
    "dravDESIGNATED",
    "dravEQUIPOT",
    "dravEQUIV",
    "dravGROUND",
    "",
    "dravINOUT",
    "",
    "dravINPUT",
    "dravALL",
    "dravINTERNAL",
    "dravOUT",
    "dravOUTPUT",
    "dravUNDEF",
    "dravUNKNOWN",
    "(",
    ")",
    "dravLOGIC_EQUIV",
    "dravPOWER",
    "dravFEEDTHRU",
    "dravPAD",
    "",
    "dravFIXED",
    "",
    "dravQUALIFIED",
    "",
    "dravRENAMED",
    "dravPULLUPDN",
    "dravIN",
    "dravGND",
    "dravBIDIRECTIONAL",
    "",
};

}  // namespace

const char* codeName(int code) { return code >= 0 && code <= 56 ? kNames[code] : ""; }

// Parentheses, semicolons and quotes do not end the word; they are discarded with it. The ending
// byte is consumed too, so a line end has to be counted here or it would be lost.
void skipWord() {
  for (;;) {
    const int c = next();
    if (c == EOF || c == ' ' || c == 0) return;
    if (c == '\n') {
      ++line_count;
      return;
    }
  }
}

void skipSpace() {
  for (;;) {
    const int c = next();
    if (c == EOF || c == 0) return;
    if (c == '\n') {
      ++line_count;
      continue;
    }
    if (c == ' ' || c == '\r') continue;
    back(c);
    return;
  }
}

// Returns 0 both at the end of input and at an unknown word; unknownWord, cleared on entry, tells
// the two apart. Digits, lower-case letters, quotes and other bytes not tested below are passed
// over, which is how the unread numbers of an unhandled record disappear.
int get_token() {
  unknownWord = false;
  for (;;) {
    const int c = next();
    if (c == EOF || c == 255 || c == 0) return 0;
    if (c == '\n') {
      ++line_count;
      continue;
    }
    // A semicolon drops the rest of its line. This serves comment lines and also the semicolon
    // that closes a record, which getInt leaves in the stream.
    if (c == ';') {
      for (int d = next(); d != EOF && d != 0; d = next())
        if (d == '\n') {
          ++line_count;
          break;
        }
      continue;
    }
    if (c == '(') return 40;
    if (c == ')') return 41;
    if (isUpper(c)) return matchKeyword(c);
  }
}

// Reads one decimal field and returns 1, or 0 with the target untouched. Line ends are counted but
// do not end a number, so digits on both sides of one are joined: 12, a line end and 34 give 1234.
int getInt(int* value) {
  // Longest number text; a longer one fails the field.
  constexpr std::size_t kMaxDigits = 255;
  std::string buf;
  bool tooLong = false;
  for (;;) {
    const int c = next();
    if (c == 0 || isLetter(c)) {
      std::fprintf(stderr, "Non displayable character on line# %d", line_count);
      return 0;
    }
    if (c == '\r') continue;
    if (c == '\n') {
      ++line_count;
      continue;
    }
    if (c == ' ' && buf.empty() && !tooLong) continue;
    // The end of input and bytes above 127 end the field like a blank.
    if (c == EOF || c >= 128 || c == ' ' || c == '(' || c == ')' || c == ';') {
      // The ending byte stays in the stream for the next reader: skipBlock looks for the
      // parenthesis and get_token for the semicolon.
      back(c);
      break;
    }
    if (buf.size() < kMaxDigits)
      buf += static_cast<char>(c);
    else
      tooLong = true;
  }
  if (tooLong) {
    std::fprintf(stderr, "Number longer than %zu characters on line# %d\n", kMaxDigits, line_count);
    return 0;
  }
  // No digits before the ending byte means there is no further number. This fails without a
  // message because it is the normal way for readList to find the end of a list.
  if (buf.empty()) return 0;
  // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would reject
  // a good number.
  errno = 0;
  const long v = std::strtol(buf.c_str(), nullptr, 10);
  if (errno == ERANGE || v < INT_MIN || v > INT_MAX) {
    std::fprintf(stderr, "Number %s out of range on line# %d\n", buf.c_str(), line_count);
    return 0;
  }
  *value = static_cast<int>(v);
  return 1;
}

// Reads a quoted name. The buffer is emptied first, so every failure below leaves an empty string;
// a null buffer is accepted and the name is just consumed.
int Qstring(char* name) {
  if (name != nullptr) name[0] = '\0';
  skipSpace();
  int c = next();
  if (c != '\'') {
    std::fprintf(stderr, "Something wrong with Qstring. Looking at char '%c', line #%d\n", c,
                 line_count);
    return 0;
  }
  std::string s;
  for (;;) {
    c = next();
    if (c == EOF || c == 0) {
      std::fprintf(stderr, "failed on line# %d", line_count);
      return 0;
    }
    if (c == '\n') {
      // A line end inside the quotes is counted but not stored, so a wrapped name is joined.
      ++line_count;
      continue;
    }
    if (c == '\'') {
      // One byte of lookahead separates a closing quote from a doubled one, which stands for a
      // single quote: 'cell''a' gives cell'a.
      const int d = next();
      if (d == '\'') {
        s += '\'';
        continue;
      }
      back(d);
      break;
    }
    s += static_cast<char>(c);
  }
  // The terminator needs a byte, so 1023 characters fit and 1024 do not. The test comes after the
  // closing quote, which leaves the stream behind the name even when it is refused.
  if (s.size() >= DRAV_NAME_CAPACITY) {
    std::fprintf(stderr, "Name of %zu characters on line %d exceeds the limit of %d, skipped\n",
                 s.size(), line_count, DRAV_NAME_CAPACITY - 1);
    return 0;
  }
  if (name != nullptr) std::memcpy(name, s.c_str(), s.size() + 1);
  return 1;
}

}  // namespace dravLex

using namespace dravLex;

namespace {

// The path of the open file, to report calls that name another.
std::string openPath;

void closeFile() {
  if (fp != nullptr) std::fclose(fp);
  fp = nullptr;
  openPath.clear();
}

// Opens the file and passes its magic line, comment lines and header block.
bool openFile(const char* path) {
  const char* shown = path != nullptr ? path : "(null)";
  fp = path != nullptr ? std::fopen(path, "r") : nullptr;
  if (fp == nullptr) {
    std::fprintf(stderr, "Failed to open file '%s' for reading!\n", shown);
    return false;
  }
  line_count = 0;
  static const char kMagic[] = ";DRAV";
  // The message shows the magic up to the first byte that differs. A file starting ";DX" fails at
  // index 2 and is reported with ";DR".
  for (int i = 0; i < 5; ++i) {
    if (std::getc(fp) != kMagic[i]) {
      closeFile();
      std::fprintf(stderr, "File '%s' is not a drav file.  It does not begin with %.*s\n", shown,
                   i + 1, kMagic);
      return false;
    }
  }
  openPath = path;
  // The rest of the magic line.
  for (int c = std::getc(fp); c != EOF && c != 0; c = std::getc(fp))
    if (c == '\n') {
      ++line_count;
      break;
    }
  // Comment lines.
  for (;;) {
    const int c = std::getc(fp);
    if (c != ';') {
      if (c != EOF) std::ungetc(c, fp);
      break;
    }
    for (int d = std::getc(fp); d != EOF && d != 0; d = std::getc(fp))
      if (d == '\n') {
        ++line_count;
        break;
      }
  }
  // The header block: a balanced parenthesised block, after blanks and line ends.
  skipSpace();
  int c = std::getc(fp);
  // A file of magic and comments alone still counts as opened; the next get_token meets the end
  // and dravRead closes it.
  if (c == EOF) return true;
  if (c != '(') {
    // The byte may be the first letter of a record, so it goes back before reading continues
    // without a header.
    std::ungetc(c, fp);
    std::fprintf(stderr, "File '%s' has no header block on line %d\n", shown, line_count);
    return true;
  }
  int depth = 1;
  while (depth > 0) {
    c = std::getc(fp);
    if (c == EOF || c == 0) break;
    if (c == '\n') ++line_count;
    if (c == '(') ++depth;
    if (c == ')') --depth;
  }
  return true;
}

// Codes handed to the caller. Each has a getter except 22, which is returned without fields to
// read.
bool isReturned(int code) {
  switch (code) {
    case 1:
    case 2:
    case 3:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 15:
    case 18:
    case 22:
    case 23:
      return true;
    default:
      return false;
  }
}

// Codes passed over silently. A code in neither list, such as 4, is reported by dravRead and then
// passed over.
bool isSkipped(int code) {
  switch (code) {
    case 12:
    case 13:
    case 14:
    case 16:
    case 17:
    case 19:
    case 20:
    case 40:
    case 41:
      return true;
    default:
      return false;
  }
}

// Blanks, byte 13 and line ends, then a balanced block if one starts there.
void skipBlock() {
  skipSpace();
  int c = next();
  if (c != '(') {
    back(c);
    return;
  }
  int depth = 1;
  while (depth > 0) {
    c = next();
    if (c == EOF || c == 0) return;
    if (c == '\n') ++line_count;
    if (c == '(') ++depth;
    if (c == ')') --depth;
  }
}

// Reads integers until getInt fails, whatever the cause, and counts values rather than points.
// Values beyond the capacity are still read and counted, so the message gives the true length and
// the stream ends up behind the list. An empty list succeeds with count 0.
int readList(int* count, int* coords, int capacity, const char* what) {
  int n = 0;
  int v;
  while (getInt(&v)) {
    if (n < capacity) coords[n] = v;
    ++n;
  }
  if (n > capacity) {
    std::fprintf(stderr, "%s with %d coordinates on line %d exceeds the limit of %d, skipped\n",
                 what, n, line_count, capacity);
    *count = 0;
    return 0;
  }
  *count = n;
  return 1;
}

// Stops at the first missing number: fields before it keep their new values and later ones are not
// written.
bool readInts(std::initializer_list<int*> fields) {
  for (int* f : fields)
    if (!getInt(f)) return false;
  return true;
}

}  // namespace

extern "C" {

int dravRead(const char* path) {
  if (fp == nullptr) {
    if (!openFile(path)) return 0;
  } else if (path != nullptr && openPath != path) {
    std::fprintf(stderr, "File '%s' is still being read; '%s' waits for its end\n",
                 openPath.c_str(), path);
  }
  for (;;) {
    const int code = get_token();
    if (code == 0) {
      if (unknownWord) {
        // The rest of the word must go first, or its remaining upper-case letters would be taken
        // for new keywords. If the word ends its line, that line end is already counted in the
        // number printed.
        skipWord();
        std::fprintf(stderr, "Unknown word beginning with %s on line %d skipped\n",
                     unknownText.c_str(), line_count);
        continue;
      }
      closeFile();
      // closeFile leaves the counter alone, so it is reset here, after the last message that could
      // use it.
      line_count = 0;
      return 0;
    }
    if (isReturned(code)) return code;
    if (isSkipped(code)) continue;
    std::fprintf(stderr, "not handling %s on line %d yet!\n", codeName(code), line_count);
  }
}

int dravReadRectangle(int* a, int* b, int* c, int* d, int* e) {
  if (!readInts({a, b, c, d, e})) return 0;
  // An optional block may follow the five numbers. Left in the stream, upper-case words inside it
  // would be read as records.
  skipBlock();
  return 1;
}

int dravReadPoly(int* lead, int* count, int* coords, int capacity) {
  if (!getInt(lead)) return 0;
  return readList(count, coords, capacity, "Polygon");
}

int dravReadClf(int* lead1, int* lead2, int* count, int* coords, int capacity) {
  if (!readInts({lead1, lead2})) return 0;
  return readList(count, coords, capacity, "Path");
}

int dravReadCircle(int* a, int* b, int* c, int* d) { return readInts({a, b, c, d}) ? 1 : 0; }

int dravReadSignalName(int* a, int* b, int* c, int* d, int* e, char* name) {
  if (!readInts({a, b, c, d, e})) return 0;
  return Qstring(name);
}

int dravReadInstance(int* a, int* b, int* c, int* d, int* e, int* f, int* g, char* name) {
  if (!readInts({a, b, c, d, e, f, g})) return 0;
  return Qstring(name);
}

int dravReadName(int* code, char* name) {
  // Passes over one word, then takes a keyword as the code and a quoted name: "NAME word PORT
  // 'p1'" gives code 24 and p1.
  skipSpace();
  skipWord();
  *code = get_token();
  return Qstring(name);
}

int dravReadLibName(char* name) { return Qstring(name); }
int dravReadCellName(char* name) { return Qstring(name); }
int dravReadAttrName(char* name) { return Qstring(name); }
int dravReadTextName(char* name) { return Qstring(name); }
}
