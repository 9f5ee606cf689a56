/*
 * Turns the -part argument into a partitioner type and a type back into printable text. Parsing
 * and the two FM name queries share the table kNames, while the conversion to text has its own
 * array indexed by the enum value.
 */
#include "partitioners/partRegistry.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <iostream>

#include "ZovCommon/paramproc.h"
#include "ZovCommon/zovassert.h"

char PartitionerType::strbuf[32];

namespace {

// Several spellings select FM, and which one was given is not kept. The order here is also the
// order of the names in namesOfFM().
const struct {
  const char* name;
  PartitionerType::Type type;
} kNames[] = {{"FM", PartitionerType::FM},
              {"FMwCLR", PartitionerType::FM},
              {"FMwCutLineRef", PartitionerType::FM},
              {"FMDD", PartitionerType::FM},
              {"FMHybrid", PartitionerType::FM},
              {"SA", PartitionerType::SA},
              {"RandomGreedy", PartitionerType::RandomGreedy},
              {"HMetis", PartitionerType::HMetis},
              {"Greedy", PartitionerType::Greedy},
              {"AGreed", PartitionerType::AGreed}};

}  // namespace

bool PartitionerType::namesFM(const char* name) {
  for (const auto& entry : kNames)
    if (strcasecmp(name, entry.name) == 0) return entry.type == FM;
  return false;
}

std::string PartitionerType::namesOfFM() {
  std::string text;
  for (const auto& entry : kNames)
    if (entry.type == FM) text += (text.empty() ? "" : " | ") + std::string(entry.name);
  return text;
}

// FM stands when -part is missing or has no value. A help request returns before the name is
// looked at, so a bad name raises no error then.
PartitionerType::PartitionerType(int argc, const char** argv) : _type(FM) {
  Param part("part", Param::STRING, argc, argv);
  Param helpShort("h", Param::BOOL, argc, argv);
  Param helpLong("help", Param::BOOL, argc, argv);
  if (helpShort.found() || helpLong.found()) return;
  if (!part.found() || std::strcmp(part.getString(), Param::_uninitialized) == 0) return;
  const char* v = part.getString();
  for (const auto& entry : kNames)
    if (strcasecmp(v, entry.name) == 0) {
      _type = entry.type;
      return;
    }
  // FMVESK names a move manager only; no partitioner runs it.
  zovuserfatal(false, " -part followed by an unkown partitioner name \""
                          << v << "\" in command line (FM, FMwCLR, FMwCutLineRef, FMDD, FMHybrid, "
                          << "SA, RandomGreedy, HMetis, Greedy or AGreed is expected)"
                          << std::endl);
}

PartitionerType::operator const char*() const {
  // Indexed by _type, so the order must follow the enum values and not kNames: HMetis is 5 and
  // comes last.
  static const char* const names[] = {"FM", "SA", "RandomGreedy", "Greedy", "AGreed", "HMetis"};
  zovfatal(_type <= 5, " Partitioner requested unknown to class PartitionerType\n");
  // FM gets ten spaces, while RandomGreedy fills the 12 characters exactly. A later conversion
  // overwrites the text behind a pointer kept from an earlier one.
  std::snprintf(strbuf, sizeof strbuf, "%-12s", names[_type]);
  return strbuf;
}

std::ostream& operator<<(std::ostream& os, const PartitionerType& t) {
  return os << static_cast<const char*>(t);
}
