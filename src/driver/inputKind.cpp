#include "driver/inputKind.h"

#include <strings.h>

#include <fstream>
#include <limits>

#include "ZovCommon/zovassert.h"

namespace {

bool contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

}  // namespace

InputKind detectInputKind(const std::string& auxName) {
  std::ifstream in(auxName);
  zovfatal(in.is_open(), "Cannot open " << auxName << "\n");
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
    if (!in || in.eof()) {
      std::cerr << "\n No recognized format spec in first 10 lines of file\n    " << auxName
                << "\n Currently supported formats are LEFDEF* and RowBasedPlacement\n";
      zovfatalNow(" ");
    }
    if (line == 10) {
      std::cerr << "\n No recognized format spec in first 10 lines of file\n    " << auxName
                << "\n Currently supported formats are LEFDEF*, RowBasedPlacement and HGraph*\n";
      zovfatalNow(" ");
    }
  }
}
