// Command-line parameters: one key of one type, looked up in argc/argv when
// the object is built. Every component builds its own parameter objects from
// the full argument vector; arguments nobody asks for are ignored.
#ifndef ZOVCOMMON_PARAMPROC_H
#define ZOVCOMMON_PARAMPROC_H

class Param {
 public:
  enum Type { NOPARAM = 0, BOOL = 1, INT = 2, UNSIGNED = 3, DOUBLE = 4, STRING = 5 };

  // Keyed form. Matches -key, --key or +key without regard to case; the
  // argument after the first match is the value (it is not consumed).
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

// The value of an unsigned option, or UINT_MAX when it is not given or is the
// last argument; a value that is not an unsigned number is fatal.
unsigned unsignedOption(const char* key, int argc, const char** argv);

#endif
