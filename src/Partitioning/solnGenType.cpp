/*
 * Turns the word after -solnGen into an enum value and the value back into a printable name. The
 * command-line constructor starts from RandomizedEngineers, keeps it when help is asked for or the
 * option is absent, and compares words without regard to case. Both getName and the stream
 * operator go through the const char* conversion, so they share its one static buffer.
 */
#include "Partitioning/solnGenType.h"

#include <strings.h>

#include <cstring>
#include <iostream>

#include "ZovCommon/paramproc.h"
#include "ZovCommon/zovassert.h"

char SolnGenType::strbuf[32];

SolnGenType::SolnGenType(int argc, const char** argv) : _type(RandomizedEngineers) {
  Param gen("solnGen", Param::STRING, argc, argv);
  Param helpShort("h", Param::BOOL, argc, argv);
  Param helpLong("help", Param::BOOL, argc, argv);
  if (helpShort.found() || helpLong.found()) {
    std::cout << " -solnGen RandomizedEngineers | AllToOne | Bfs" << std::endl;
    return;
  }
  if (!gen.found() || std::strcmp(gen.getString(), Param::_uninitialized) == 0) return;
  const char* v = gen.getString();
  if (strcasecmp(v, "RandomizedEngineers") == 0)
    _type = RandomizedEngineers;
  else if (strcasecmp(v, "AllToOne") == 0)
    _type = AllToOne;
  else if (strcasecmp(v, "Bfs") == 0)
    _type = Bfs;
  else
    zovuserfatal(false, " -solnGen " << v << " (unknown solution generator): RandomizedEngineers, "
                                     << "AllToOne or Bfs is expected" << std::endl);
}

SolnGenType::operator const char*() const {
  switch (_type) {
    case RandomizedEngineers:
      std::strcpy(strbuf, "RandomizedEngineers");
      break;
    case AllToOne:
      // The trailing blanks bring this name and Bfs to 15 characters, so neither equals the plain
      // word that the constructor accepts.
      std::strcpy(strbuf, "AllToOne       ");
      break;
    case Bfs:
      std::strcpy(strbuf, "Bfs            ");
      break;
    default:
      zovfatal(false, " Unknown solution generator " << std::endl);
  }
  return strbuf;
}

// The cast picks the name; streaming t itself would call this operator again without end.
std::ostream& operator<<(std::ostream& os, const SolnGenType& t) {
  return os << static_cast<const char*>(t);
}
