// Predetermined cut lines of named bins: key = bin name + direction
// character ("V" vertical, anything else horizontal), then the position.
#include <fstream>
#include <iostream>

#include "ZovCommon/zovassert.h"
#include "topdown/brovaPlacer.h"

void BrovaPlacer::readCutlineFile(const std::string& fileName) {
  std::ifstream in(fileName);
  if (!in) return;
  const std::size_t before = _predeterminedCutlines.size();
  while (true) {
    int c = in.peek();
    while (c == ' ' || c == '\t') {
      in.get();
      c = in.peek();
    }
    if (c == std::char_traits<char>::eof()) break;
    if (c == '\n' || c == '\r') {
      in.get();
      continue;
    }
    std::string key;
    double position = 0.0;
    in >> key;
    if (!(in >> position)) {
      // Stop here: a garbage file must not loop; what was read stays.
      zovwarn(false, "Predetermined cut lines in " << fileName << ": key " << key
                                                   << " has no readable number; reading stops");
      break;
    }
    _predeterminedCutlines.emplace_back(key, position);
  }
  std::cout << "Read " << _predeterminedCutlines.size() - before << " predetermined cut lines from "
            << fileName << '\n';
}

bool BrovaPlacer::isCutlinePredetermined(const std::string& name, double& position,
                                         bool& horizontal) const {
  for (const auto& [key, pos] : _predeterminedCutlines) {
    if (key.size() != name.size() + 1 || key.compare(0, name.size(), name) != 0) continue;
    position = pos;
    horizontal = key.back() != 'V';
    return true;
  }
  return false;
}
