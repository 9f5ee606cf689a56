// The names of the partition evaluators, read from -partEval.
#ifndef PARTEVALS_EVALREGISTRY_H
#define PARTEVALS_EVALREGISTRY_H

#include <iosfwd>

class PartEvalType {
 public:
  enum Type : unsigned {
    NetCutWBits = 0,
    NetCutWConfigIds = 1,
    NetCutWNetVec = 2,
    BBox1Dim = 3,
    StrayNodes = 4,
    NetCut2way = 5,
    StrayNodes2way = 6,
    NetCut2wayWWeights = 7
  };

  PartEvalType(Type t = NetCutWNetVec) : _type(t) {}  // NOLINT: enum values convert
  PartEvalType(int argc, const char** argv);

  operator Type() const { return _type; }
  // The printed form, in the class-wide buffer (overwritten by the next call).
  operator const char*() const;

  static char strbuf[32];

 private:
  Type _type;
};

std::ostream& operator<<(std::ostream& os, const PartEvalType& t);

#endif
