/*
 * Turns the -partEval option into an evaluator type and a type back into a printable name. The
 * choice stays at NetCutWNetVec unless a known name is given.
 */
#include "PartEvals/evalRegistry.h"

#include <strings.h>

#include <cstring>
#include <iostream>

#include "ZovCommon/paramproc.h"
#include "ZovCommon/zovassert.h"

char PartEvalType::strbuf[32];

PartEvalType::PartEvalType(int argc, const char** argv) : _type(NetCutWNetVec) {
  Param eval("partEval", Param::STRING, argc, argv);
  Param helpShort("h", Param::BOOL, argc, argv);
  Param helpLong("help", Param::BOOL, argc, argv);
  // A help request wins over -partEval: the list is printed and the default type stays.
  if (helpShort.found() || helpLong.found()) {
    std::cout << " -partEval  NetCutWBits  | NetCutWConfigIds   | NetCutWNetVec\n"
              << "             | BBox1Dim                          | StrayNodes \n"
              << "             | NetCut2way   | NetCut2wayWWeights | StrayNodes2way" << std::endl;
    return;
  }
  if (!eval.found() || std::strcmp(eval.getString(), Param::_uninitialized) == 0) return;
  // The two arrays run in parallel, so a new name needs its value at the same position. Their
  // order differs from the enum's in the last two entries.
  static const char* const names[] = {"NetCutWBits",        "NetCutWConfigIds", "NetCutWNetVec",
                                      "BBox1Dim",           "StrayNodes",       "NetCut2way",
                                      "NetCut2wayWWeights", "StrayNodes2way"};
  static const Type values[] = {NetCutWBits, NetCutWConfigIds, NetCutWNetVec,      BBox1Dim,
                                StrayNodes,  NetCut2way,       NetCut2wayWWeights, StrayNodes2way};
  const char* v = eval.getString();
  for (unsigned i = 0; i < 8; ++i)
    if (strcasecmp(v, names[i]) == 0) {
      _type = values[i];
      return;
    }
  zovuserfatal(false, std::endl
                          << " -partEval followed by an unkown evaluator name \"" << v
                          << "\" in command line (NetCutWBits, NetCutWConfigIds, NetCutWNetVec, "
                          << "BBox1Dim, StrayNodes, NetCut2way, NetCut2wayWWeights or "
                          << "StrayNodes2way is expected)" << std::endl);
}

PartEvalType::operator const char*() const {
  // Indexed by the enum value, so the order must follow the enum and not the option list above.
  static const char* const forms[] = {"NetCutWBits     ", "NetCutWConfigIds",  "NetCutWNetVec   ",
                                      "BBox1Dim        ", "StrayNodes      ",  "NetCut2way      ",
                                      "StrayNodes2way  ", "NetCut2wayWWeights"};
  // Keeps the index inside the eight forms. The longest form has 18 characters and fits the
  // 32-byte buffer with its terminator.
  zovfatal(_type <= 7, " Evaluator requested unknown to PartEvalType class\n");
  std::strcpy(strbuf, forms[_type]);
  return strbuf;
}

std::ostream& operator<<(std::ostream& os, const PartEvalType& t) {
  // The cast picks the text conversion; without it this operator would call itself.
  return os << static_cast<const char*>(t);
}
