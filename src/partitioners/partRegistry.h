// The flat partitioner a multilevel run uses, read from -part.
#ifndef PARTITIONERS_PARTREGISTRY_H
#define PARTITIONERS_PARTREGISTRY_H

#include <iosfwd>
#include <string>

class PartitionerType {
 public:
  enum Type : unsigned { FM = 0, SA = 1, RandomGreedy = 2, Greedy = 3, AGreed = 4, HMetis = 5 };

  PartitionerType(Type t = FM) : _type(t) {}  // NOLINT: enum values convert
  PartitionerType(int argc, const char** argv);

  operator Type() const { return _type; }
  // The name padded to 12 characters, in the class-wide buffer.
  operator const char*() const;
  // True when `name` (any case) is one of the names -part takes for FM.
  static bool namesFM(const char* name);
  // Those names, as "FM | FMwCLR | ...".
  static std::string namesOfFM();

  static char strbuf[32];

 private:
  Type _type;
};

std::ostream& operator<<(std::ostream& os, const PartitionerType& t);

#endif
