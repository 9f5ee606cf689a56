#include "Placement/symmetry.h"

#include <cstring>
#include <ostream>

#include "Placement/noCase.h"
#include "ZovCommon/zovassert.h"

namespace {
// Indexed by the byte value.
const char* const kSymText[8] = {" ",   " R90 ",   " Y ",   " R90 Y ",
                                 " X ", " R90 X ", " Y X ", " R90 Y X "};

// Bit order N, FN, E, FE, S, FS, W, FW.
enum : unsigned char {
  bN = 1u << 0,
  bFN = 1u << 1,
  bE = 1u << 2,
  bFE = 1u << 3,
  bS = 1u << 4,
  bFS = 1u << 5,
  bW = 1u << 6,
  bFW = 1u << 7
};
}  // namespace

Symmetry::Symmetry(const char* text) {
  if (!text) text = "";
  bool r90 = std::strstr(text, "R90") || std::strstr(text, "r90");
  _sym = static_cast<unsigned char>((r90 ? 1u : 0u) | (hasNoCase(text, 'Y') ? 2u : 0u) |
                                    (hasNoCase(text, 'X') ? 4u : 0u));
}

Symmetry::operator const char*() const { return kSymText[_sym & 7u]; }

std::ostream& operator<<(std::ostream& os, const Symmetry& s) {
  return os << static_cast<const char*>(s);
}

unsigned OrientationSet::bitOf(const Orient& o) {
  return 2u * o.getRotation() + (o.isFaceUp() ? 0u : 1u);
}

Orient OrientationSet::orientOfBit(unsigned bit) { return Orient(90u * (bit / 2), bit % 2 == 0); }

OrientationSet::OrientationSet(const Symmetry& sym, const Orient& row) : _mask(0) {
  const unsigned rb = bitOf(row);  // N 0, FN 1, E 2, FE 3, S 4, FS 5, W 6, FW 7
  if (sym.rot90()) {
    if (sym.x() || sym.y())
      _mask = 0xFF;
    else
      _mask = row.isFaceUp() ? (bN | bE | bS | bW) : (bFN | bFE | bFS | bFW);
    return;
  }
  if (sym.x() && sym.y()) {
    // Rows of orientation E, FE, W and FW get the rotated counterpart.
    _mask = row.isRotated90() ? (bE | bFE | bW | bFW) : (bN | bFN | bS | bFS);
    return;
  }
  if (sym.y()) {
    // Mirror about the y axis: pairs N/FN, S/FS, E/FW, FE/W.
    static const unsigned char ySets[8] = {bN | bFN, bN | bFN, bE | bFW, bFE | bW,
                                           bS | bFS, bS | bFS, bFE | bW, bE | bFW};
    _mask = ySets[rb];
    return;
  }
  // No symmetry, or X only: pairs N/FS, FN/S, E/FE, W/FW.
  static const unsigned char xSets[8] = {bN | bFS, bFN | bS, bE | bFE, bE | bFE,
                                         bFN | bS, bN | bFS, bW | bFW, bW | bFW};
  _mask = xSets[rb];
}

unsigned OrientationSet::size() const {
  unsigned n = 0;
  for (unsigned b = 0; b < 8; ++b) n += (_mask >> b) & 1u;
  return n;
}

bool OrientationSet::contains(const Orient& o) const { return (_mask >> bitOf(o)) & 1u; }

Orient OrientationSet::getNth(unsigned n) const {
  unsigned seen = 0;
  for (unsigned b = 0; b < 8; ++b) {
    if (!((_mask >> b) & 1u)) continue;
    if (seen == n) return orientOfBit(b);
    ++seen;
  }
  zovfatalNow("Requested non-existent member of orientation set.");
  return Orient();
}

std::ostream& operator<<(std::ostream& os, const OrientationSet& s) {
  os << "OrientationSet{";
  static const char* const names[8] = {"N ", "FN ", "E ", "FE ", "S ", "FS ", "W ", "FW "};
  for (unsigned b = 0; b < 8; ++b)
    if ((s.getMask() >> b) & 1u) os << names[b];
  return os << "}";
}
