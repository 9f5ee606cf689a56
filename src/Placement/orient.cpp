/*
 * Converts orientations from text to the one-byte code and back; the code itself indexes the name
 * tables, so their order must follow its bits.
 */
#include "Placement/orient.h"

#include <ostream>

#include "Placement/noCase.h"

namespace {
// Indexed by the byte value: FN FE FS FW N E S W.
const char* const kOrientText[8] = {"FN ", "FE ", "FS ", "FW ", " N ", " E ", " S ", " W "};
}  // namespace

Orient::Orient(const char* text) {
  if (!text) text = "";
  unsigned rot = 0;
  if (hasNoCase(text, 'N'))
    rot = 0;
  else if (hasNoCase(text, 'E'))
    rot = 1;
  else if (hasNoCase(text, 'S'))
    rot = 2;
  else if (hasNoCase(text, 'W'))
    rot = 3;
  // Bit 2 is set when no F is found: "FE" gives 1 | 0 = 1, "E" gives 1 | 4 = 5.
  _ori = static_cast<unsigned char>(rot | (hasNoCase(text, 'F') ? 0u : 4u));
}

Orient::operator const char*() const { return kOrientText[_ori & 7u]; }

const char* defOrientText(const Orient& o) {
  static const char* const kDefText[8] = {"FN ", "FW ", "FS ", "FE ", " N ", " E ", " S ", " W "};
  return kDefText[o.getByte() & 7u];
}

std::ostream& operator<<(std::ostream& os, const Orient& o) {
  return os << static_cast<const char*>(o);
}
