// Command-line parameters: one key of one type, looked up in argc/argv when
// the object is built. Every component builds its own parameter objects from
// the full argument vector; an OptionRecorder collects the keys they ask for,
// so that the arguments nobody reads can be reported.
#ifndef ZOVCOMMON_PARAMPROC_H
#define ZOVCOMMON_PARAMPROC_H

#include <optional>
#include <string>
#include <vector>

class Param {
 public:
  enum Type { NOPARAM = 0, BOOL = 1, INT = 2, UNSIGNED = 3, DOUBLE = 4, STRING = 5 };

  // Keyed form. Matches -key, --key or +key without regard to case; the
  // argument after the first match is the value (it is not consumed).
  // A numeric key without a value, or with a value that is not a number of
  // its type, is refused (exit status 1) naming the option.
  // The key text and argv must outlive the object (nothing is copied).
  Param(const char* key, Type type, int argc, const char* const argv[]);
  // Key-less form: only NOPARAM; found when the program was run bare.
  Param(Type type, int argc, const char* const argv[]);

  bool found() const { return _found; }
  // True when the matching argument began with '+'.
  bool on() const;
  int getInt() const;
  unsigned getUnsigned() const;
  double getDouble() const;
  const char* getString() const;
  // The argument after the key as given, or null when there is none.
  const char* getValueText() const { return _valueText; }

  Type getType() const { return _type; }
  const char* getKey() const { return _key; }

  // Value of a string parameter that was not given.
  static const char _uninitialized[];

 private:
  void _reset(Type type, const char* key);

  bool _found;
  bool _on;
  int _intValue;
  unsigned _unsignedValue;
  double _doubleValue;
  const char* _stringValue;
  const char* _valueText;
  Type _type;
  const char* _key;
};

// A STRING parameter that counts as found only when it has a value.
class StringParam : public Param {
 public:
  StringParam(const char* key, int argc, const char* const argv[])
      : Param(key, Param::STRING, argc, argv) {}
  bool found() const;
};

// Whole-text readers of option values: the entire text must be the number
// (no blanks, no trailing characters). An unsigned number is decimal digits up
// to 4294967295; an int may have a leading '-'; a real number is a finite
// decimal number.
bool readUnsignedText(const char* text, unsigned& value);
bool readIntText(const char* text, int& value);
bool readDoubleText(const char* text, double& value);

// The value of an unsigned option, or UINT_MAX when it is not given; a value
// that is not an unsigned number is refused.
unsigned unsignedOption(const char* key, int argc, const char** argv);
// The value of a real-number option, or nothing when it is not given; a value
// that is not a number is refused.
std::optional<double> doubleOption(const char* key, int argc, const char** argv);

// For a flag that may be followed by a value: the argument after the first
// -key when it is no option (a negative number counts as a value), else null.
const char* optionalValueText(const char* key, int argc, const char* const argv[]);
// Such a flag's unsigned value: `bare` when it stands alone, nothing when it
// is not given; any other word after it is refused.
std::optional<unsigned> optionalUnsigned(const char* key, unsigned bare, int argc,
                                         const char* const argv[]);

// Refuses (exit status 1) the value `given` of option -key unless `ok`;
// `expected` says what the option takes ("a number from 0 to 100").
void requireOptionValue(bool ok, const char* key, const std::string& given,
                        const std::string& expected);
// Refuses a real value outside [least, most]; `what` describes it ("a
// percentage").
void requireOptionRange(const char* key, double value, double least, double most,
                        const char* what = "a number");

// While one is alive, every keyed Param records its key and type: the options
// the program reads. Recorders do not nest.
class OptionRecorder {
 public:
  OptionRecorder();
  ~OptionRecorder();
  OptionRecorder(const OptionRecorder&) = delete;
  OptionRecorder& operator=(const OptionRecorder&) = delete;

  // Records a key as Param does (for options read without a Param).
  static void record(const char* key, Param::Type type);
  // True when some recorded Param asked for the key (case is ignored).
  bool known(const char* key) const;
  // The recorded keys, in lower case.
  std::vector<std::string> keys() const;

  // Walks the command line with the recorded keys: warns about every option
  // that no key matches, every word that is no option's value and every key
  // given twice; refuses an option that takes a text value but stands last.
  // Returns the number of warnings.
  unsigned reportUnread(int argc, const char* const argv[]) const;
};

#endif
