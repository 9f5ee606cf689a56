// The move manager of the flat partitioners, read from -part.
#ifndef PARTITIONERS_MOVEREGISTRY_H
#define PARTITIONERS_MOVEREGISTRY_H

#include <iosfwd>

class MoveManagerType {
 public:
  enum Type : unsigned {
    FM = 0,
    FMDD = 1,
    FMVESK = 2,
    FMwCutLineRef = 3,
    FMHybrid = 4,
    RandomGreedy = 5,
    AGreed = 6,
    SA = 7,
    HMetis = 8
  };

  MoveManagerType(Type t = FM) : _type(t) {}  // NOLINT: enum values convert
  MoveManagerType(int argc, const char** argv);

  operator Type() const { return _type; }
  // The name padded to 14 characters, in the class-wide buffer.
  operator const char*() const;

  static char strbuf[32];

 private:
  Type _type;
};

std::ostream& operator<<(std::ostream& os, const MoveManagerType& t);

#endif
