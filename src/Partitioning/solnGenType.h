// The choice of initial-solution generator, read from -solnGen.
#ifndef PARTITIONING_SOLNGENTYPE_H
#define PARTITIONING_SOLNGENTYPE_H

#include <iosfwd>

class SolnGenType {
 public:
  enum Type : unsigned { AllToOne = 0, RandomizedEngineers = 1, Bfs = 2 };

  SolnGenType(Type t = RandomizedEngineers) : _type(t) {}  // NOLINT: enum values convert
  SolnGenType(int argc, const char** argv);

  operator Type() const { return _type; }
  // The printed name, in the class-wide buffer (overwritten by the next call).
  operator const char*() const;
  const char* getName() const { return static_cast<const char*>(*this); }

  static char strbuf[32];

 private:
  Type _type;
};

std::ostream& operator<<(std::ostream& os, const SolnGenType& t);

#endif
