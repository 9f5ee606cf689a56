#include "ZovCommon/paramproc.h"

#include <strings.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ZovCommon/zovassert.h"

const char Param::_uninitialized[] = "Uninitialized";

void Param::_reset(Type type, const char* key) {
  _found = false;
  _on = false;
  _intValue = -1;
  _unsignedValue = UINT_MAX;
  _doubleValue = -1.23456;
  _stringValue = _uninitialized;
  _type = type;
  _key = key;
}

Param::Param(const char* key, Type type, int argc, const char* const argv[]) {
  _reset(type, key ? key : "");
  zovfatal(key != nullptr && key[0] != '\0', " Zero length key for command line parameter");
  if (type == NOPARAM) {
    _found = argc < 2;
    return;
  }
  if (argc < 2) return;

  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (arg == nullptr) continue;
    const char* candidate;
    if (arg[0] == '-')
      candidate = arg[1] == '-' ? arg + 2 : arg + 1;
    else if (arg[0] == '+')
      candidate = arg + 1;
    else
      continue;
    if (strcasecmp(candidate, key) != 0) continue;

    _found = true;
    _on = arg[0] == '+';
    const char* value = (i + 1 < argc) ? argv[i + 1] : nullptr;
    switch (type) {
      case BOOL:
        break;
      case INT:
        if (value) _intValue = static_cast<int>(std::strtol(value, nullptr, 10));
        break;
      case UNSIGNED:
        if (value) _unsignedValue = static_cast<unsigned>(std::strtoul(value, nullptr, 10));
        break;
      case DOUBLE:
        if (value) _doubleValue = std::strtod(value, nullptr);
        break;
      case STRING:
        if (value) _stringValue = value;
        break;
      default:
        zovfatal(false, " Unknown command line parameter");
    }
    break;
  }
}

Param::Param(Type type, int argc, const char* const[]) {
  _reset(type, "");
  zovfatal(type == NOPARAM, " This constructor can only work with Param:NOPARAM\n");
  _found = argc < 2;
}

bool Param::on() const {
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
  return Param::found() && std::strcmp(getString(), _uninitialized) != 0;
}

unsigned unsignedOption(const char* key, int argc, const char** argv) {
  Param p(key, Param::STRING, argc, argv);
  if (!p.found() || p.getString() == Param::_uninitialized) return UINT_MAX;
  const char* value = p.getString();
  const std::string v = value;
  bool ok = !v.empty() && v.size() <= 10;
  for (char c : v) ok = ok && c >= '0' && c <= '9';
  unsigned long n = ok ? std::strtoul(value, nullptr, 10) : 0;
  ok = ok && n <= UINT_MAX;
  zovfatal(ok, "Bad value \"" << v << "\" for option -" << key
                              << ": an unsigned number up to 4294967295 is expected");
  return static_cast<unsigned>(n);
}
