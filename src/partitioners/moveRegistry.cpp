/*
 * Checks the -part option and prints the move manager type as a padded name. Accepted spellings
 * all leave the type at FM, and an unknown one is reported as a fatal user error.
 */
#include "partitioners/moveRegistry.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <iostream>

#include "ZovCommon/paramproc.h"
#include "ZovCommon/zovassert.h"
#include "partitioners/partRegistry.h"

char MoveManagerType::strbuf[32];

MoveManagerType::MoveManagerType(int argc, const char** argv) : _type(FM) {
  Param part("part", Param::STRING, argc, argv);
  Param helpShort("h", Param::BOOL, argc, argv);
  Param helpLong("help", Param::BOOL, argc, argv);
  if (helpShort.found() || helpLong.found()) {
    // The placer partitions with FM only, whatever this class would take.
    std::cout << " -part " << PartitionerType::namesOfFM() << std::endl;
    return;
  }
  // A missing option or one without a value keeps the FM set in the initialiser.
  if (!part.found() || std::strcmp(part.getString(), Param::_uninitialized) == 0) return;
  const char* v = part.getString();
  // Every accepted name runs the FM move managers.
  static const char* const accepted[] = {"FMwCutLineRef", "FMwCLR", "FMDD",  "FMVESK",
                                         "FMHybrid",      "FM",     "SA",    "RandomGreedy",
                                         "HMetis",        "AGreed", "Greedy"};
  // Case is ignored, so "fmdd" matches "FMDD".
  for (const char* name : accepted)
    if (strcasecmp(v, name) == 0) return;
  zovuserfatal(false, " -part " << v << " (can't assign move manager): FM, FMDD, FMVESK, "
                                << "FMwCutLineRef, FMHybrid, SA, HMetis, RandomGreedy, Greedy or "
                                << "AGreed is expected\n");
}

MoveManagerType::operator const char*() const {
  // Indexed by _type, so the order must follow the enum; nine names allow 0 to 8.
  static const char* const names[] = {"FM",       "FMDD",         "FMVESK", "FMwCutLineRef",
                                      "FMHybrid", "RandomGreedy", "AGreed", "SA",
                                      "HMetis"};
  zovfatal(_type <= 8, " Move manager requested unknown to class MoveManagerType\n");
  // Pads on the right to 14 characters: "FM" gets 12 spaces. The longest name has 13, well within
  // the buffer.
  std::snprintf(strbuf, sizeof strbuf, "%-14s", names[_type]);
  // The buffer is shared by all instances, so the next conversion overwrites this text.
  return strbuf;
}

std::ostream& operator<<(std::ostream& os, const MoveManagerType& t) {
  return os << static_cast<const char*>(t);
}
