#include "driver/inputKind.h"

#include <strings.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>

#include "ZovCommon/fileAccess.h"
#include "ZovCommon/zovassert.h"

namespace {

bool contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

}  // namespace

InputKind detectInputKind(const std::string& auxName) {
  const std::string problem = zov_files::cannotRead(auxName);
  zovuserfatal(problem.empty(), "Cannot open " << auxName << ": " << problem);
  const char* packed = zov_files::compressionOf(auxName);
  zovuserfatal(!packed, zov_files::compressedRefusal(auxName, packed));
  std::ifstream in(auxName);
  zovuserfatal(in.is_open(), "Cannot open " << auxName << ": " << std::strerror(errno));
  return detectInputKind(in, auxName);
}

InputKind detectInputKind(std::istream& in, const std::string& auxName) {
  for (unsigned line = 1;; ++line) {
    std::string word;
    in >> word;
    in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    if (!word.empty() && word[0] != '#') {
      if (contains(word, "LEFDEF") || contains(word, "lefdef")) return InputKind::LefDef;
      if (strcasecmp(word.c_str(), "RowBasedPlacement") == 0 ||
          strcasecmp(word.c_str(), "RBPlace") == 0)
        return InputKind::RowBased;
      if (contains(word, "raph") || contains(word, "RAPH")) return InputKind::HGraph;
    }
    // The input's own words are not echoed: only its name.
    if (!in || in.eof())
      zovuserfatalNow(" No recognized format spec in first 10 lines of file\n    "
                      << auxName << "\n Currently supported formats are LEFDEF* and "
                      << "RowBasedPlacement\n");
    if (line == 10)
      zovuserfatalNow(" No recognized format spec in first 10 lines of file\n    "
                      << auxName << "\n Currently supported formats are LEFDEF*, "
                      << "RowBasedPlacement and HGraph*\n");
  }
}
