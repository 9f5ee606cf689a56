/*
 * Turns library and design words into the small packed type codes, and the codes back into text.
 * The constructors look for known keywords inside each word, take the first match in the order of
 * the tests, and store it through the bit-field setters. The conversions to text use the stored
 * fields as table indices, so each table must follow the order of its enum. Their result lies in
 * one static buffer per class: a second conversion of the same class overwrites the first, and
 * threads share it.
 */
#include "DB/dbTypes.h"

#include <cstring>

#include "ZovCommon/zovassert.h"

char dbMasterCellType::text[32];
char dbCellType::text[32];
char dbNetType::text[32];
// Holds the longest text, 16 + 11 + 13 = 40 characters, plus the terminating zero.
char dbMasterPinType::text[41];

namespace {

// Case-sensitive substring search, so a keyword may be surrounded by other words. Neither argument
// may be null, which is why callers test empty first or replace null by "".
bool has(const char* word, const char* part) { return std::strstr(word, part) != nullptr; }
bool empty(const char* word) { return word == nullptr || *word == '\0'; }

// Copies the concatenated words into `buf` (sized for the longest text).
template <std::size_t N>
const char* fill(char (&buf)[N], const char* a, const char* b = "", const char* c = "") {
  // strncat appends at the current end and adds a terminating zero, so the buffer must start as an
  // empty string. Each limit is the room still left, so a text that is too long would be cut and
  // not overflow.
  buf[0] = '\0';
  std::strncat(buf, a, N - 1);
  std::strncat(buf, b, N - 1 - std::strlen(buf));
  std::strncat(buf, c, N - 1 - std::strlen(buf));
  return buf;
}

}  // namespace

dbMasterCellType::dbMasterCellType(const char* classWord, const char* subClassWord) {
  MClass c;
  if (empty(classWord))
    c = MCUNKNOWN;
  else if (has(classWord, "COVER"))
    c = COVER;
  else if (has(classWord, "RING"))
    c = RING;
  else if (has(classWord, "BLOCK"))
    c = BLOCK;
  else if (has(classWord, "PAD"))
    c = PAD;
  else if (has(classWord, "ENDCAP"))
    c = PAD;
  else if (has(classWord, "EXTPIN"))
    c = EXTPIN;
  else if (has(classWord, "CORE"))
    c = CORE;
  else
    zovfatalNow("Invalid string for MasterCellType");
  // Class and subclass occupy separate bits, so setting one leaves the other alone.
  setClass(c);

  // Null becomes an empty string, so a missing subclass is handled like an empty one.
  const char* sub = subClassWord ? subClassWord : "";
  // Core is strict and pad lenient: an unknown word is fatal for a core cell but gives PadUNKNOWN
  // for a pad. ENDCAP was already turned into PAD above, so its subclass word follows the pad
  // rules.
  if (c == CORE) {
    unsigned s;
    if (empty(sub))
      s = CoreUNKNOWN;
    else if (has(sub, "FLIPFLOP"))
      s = FLIPFLOP;
    else if (has(sub, "LATCH"))
      s = LATCH;
    else if (has(sub, "INVERTER"))
      s = INVERTER;
    else if (has(sub, "BUFFER"))
      s = BUFFER;
    else if (has(sub, "NAND"))
      s = NAND;
    else if (has(sub, "NOR"))
      s = NOR;
    else
      zovfatalNow("Invalid string for MasterCellType");
    setSubClass(s);
  } else if (c == PAD) {
    // An unmatched word gives UNKNOWN.
    unsigned s = PadUNKNOWN;
    if (empty(sub))
      s = PadUNKNOWN;
    else if (has(sub, "INPUT"))
      s = INPUT;
    else if (has(sub, "OUTPUT"))
      s = OUTPUT;
    else if (has(sub, "INOUT"))
      s = INOUT;
    else if (has(sub, "POWER"))
      s = POWER;
    else if (has(sub, "SPACER"))
      s = SPACER;
    setSubClass(s);
  } else {
    // The same value as PadUNKNOWN, which the default byte also holds. With no class word the
    // result is 7 + 5 * 8 = 47, equal to a default-constructed object.
    setSubClass(5);
  }
}

// The class is checked before the word, so a cell of another class returns false even for an
// unknown word. For a core cell, a null, empty or unknown word is fatal.
bool dbMasterCellType::setCoreClass(const char* word) {
  if (getClass() != CORE) return false;
  const char* w = word ? word : "";
  unsigned s;
  if (has(w, "LOGIC_FLIPFLOP"))
    s = FLIPFLOP;
  else if (has(w, "LOGIC_LATCH"))
    s = LATCH;
  else if (has(w, "LOGIC_INVERTER"))
    s = INVERTER;
  else if (has(w, "LOGIC_BUFFER"))
    s = BUFFER;
  else if (has(w, "LOGIC_NAND"))
    s = NAND;
  else if (has(w, "LOGIC_NOR"))
    s = NOR;
  else if (has(w, "LOGIC_OTHERLOGIC"))
    s = CoreUNKNOWN;
  else
    zovfatalNow("Invalid string for MasterCellType");
  setSubClass(s);
  return true;
}

// The tables have eight entries because a three-bit field can hold 0 to 7; the empty strings cover
// codes without a name. A subclass is printed only for CORE and PAD, as its meaning depends on the
// class.
dbMasterCellType::operator const char*() const {
  static const char* const kClass[8] = {"COVER ", "RING ",   "BLOCK ",  "CORE ",
                                        "PAD ",   "ENDCAP ", "EXTPIN ", "UNKNOWN "};
  static const char* const kCore[8] = {"FLIPFLOP ", "LATCH ", "INVERTER ", "BUFFER ",
                                       "NAND ",     "NOR ",   "UNKNOWN ",  ""};
  static const char* const kPad[8] = {"INPUT ",  "OUTPUT ",  "INOUT ", "POWER ",
                                      "SPACER ", "UNKNOWN ", "",       ""};
  const unsigned c = getClass(), s = getSubClass();
  if (c == CORE) return fill(text, kClass[c], kCore[s]);
  if (c == PAD) return fill(text, kClass[c], kPad[s]);
  return fill(text, kClass[c]);
}

// A fresh object has class 0, which has no name, and converts to an empty string. Class IO with
// subclass PIO gives "IO PIO ".
dbCellType::operator const char*() const {
  static const char* const kClass[8] = {"", "IO ", "BLOCK ", "CORE ", "OTHER ", "UNKNOWN ", "", ""};
  static const char* const kIO[8] = {"PI ", "PO ", "PIO ", "OTHER ", "UNKNOWN ", "", "", ""};
  static const char* const kCore[8] = {"SC ", "CC ", "OTHER ", "", "", "", "", ""};
  const unsigned c = getClass(), s = getSubClass();
  if (c == IO) return fill(text, kClass[c], kIO[s]);
  if (c == CORE) return fill(text, kClass[c], kCore[s]);
  return fill(text, kClass[c]);
}

// A missing word is accepted as UNKNOWN, but a word without any known keyword is fatal.
dbNetType::dbNetType(const char* word) {
  Use u;
  if (empty(word))
    u = UNKNOWN;
  else if (has(word, "SIGNAL"))
    u = SIGNAL;
  else if (has(word, "POWER"))
    u = POWER;
  else if (has(word, "GROUND"))
    u = GROUND;
  else if (has(word, "CLOCK"))
    u = CLOCK;
  else if (has(word, "TIEOFF"))
    u = TIEOFF;
  else if (has(word, "ANALOG"))
    u = ANALOG;
  else if (has(word, "SCAN") || has(word, "RESET"))
    u = SIGNAL;  // scan and reset nets carry signals
  else
    zovfatalNow("Unrecognised netType");
  setUse(u);
}

// Follows the Use order of dbNetType, which differs from that of dbMasterPinType: code 1 is POWER
// here and ANALOG there, so the two tables can't be shared.
dbNetType::operator const char*() const {
  static const char* const kUse[8] = {"SIGNAL ", "POWER ",  "GROUND ",  "CLOCK ",
                                      "TIEOFF ", "ANALOG ", "UNKNOWN ", ""};
  return fill(text, kUse[getUse()]);
}

// Fills the three fields independently. An absent word gives that field its own unknown value,
// while an unrecognised one is fatal. For direction, "OUTPUT TRISTATE" matches the OUTPUT test
// first, and the second search then separates it from plain OUTPUT.
dbMasterPinType::dbMasterPinType(const char* direction, const char* use, const char* shape) {
  Dir d;
  if (empty(direction))
    d = DirUNKNOWN;
  else if (has(direction, "INPUT"))
    d = INPUT;
  else if (has(direction, "OUTPUT"))
    d = has(direction, "TRISTATE") ? OUTPUT_TRISTATE : OUTPUT;
  else if (has(direction, "INOUT"))
    d = INOUT;
  else if (has(direction, "FEEDTHRU"))
    d = FEEDTHROUGH;
  else
    zovfatalNow("Invalid DIRECTION for dbMasterPinType");
  setDir(d);

  Use u;
  if (empty(use))
    u = UseUNKNOWN;
  else if (has(use, "SIGNAL"))
    u = SIGNAL;
  else if (has(use, "ANALOG"))
    u = ANALOG;
  else if (has(use, "POWER"))
    u = POWER;
  else if (has(use, "GROUND"))
    u = GROUND;
  else if (has(use, "CLOCK"))
    u = CLOCK;
  else if (has(use, "TIEOFF"))
    u = TIEOFF;
  else if (has(use, "SCAN") || has(use, "RESET"))
    u = SIGNAL;  // scan and reset pins carry signals
  else
    zovfatalNow("Invalid USE for dbMasterPinType");
  setUse(u);

  Shape s;
  if (empty(shape))
    s = ShapeUNKNOWN;
  else if (has(shape, "ABUTMENT"))
    s = ABUTMENT;
  else if (has(shape, "RING"))
    s = RING;
  else if (has(shape, "FEEDTHRU"))
    s = FEEDTHRU;
  else
    zovfatalNow("Invalid SHAPE for dbMasterPinType");
  setShape(s);
}

// Joins direction, use and shape in that order, unknown ones included. The shape table needs only
// four entries because that field has two bits.
dbMasterPinType::operator const char*() const {
  static const char* const kDir[8] = {"OUT ",         "IN ",         "INOUT ", "OUTPUT TRISTATE ",
                                      "FEEDTHROUGH ", "DirUNKNOWN ", "",       ""};
  static const char* const kUse[8] = {"SIGNAL ", "ANALOG ", "POWER ",      "GROUND ",
                                      "CLOCK ",  "TIEOFF ", "UseUNKNOWN ", ""};
  static const char* const kShape[4] = {"ABUTMENT ", "FEEDTHRU ", "RING ", "ShapeUNKNOWN "};
  return fill(text, kDir[getDir()], kUse[getUse()], kShape[getShape()]);
}
