// Cell symmetry flags and sets of orientations allowed by them.
#ifndef PLACEMENT_SYMMETRY_H
#define PLACEMENT_SYMMETRY_H

#include <iosfwd>

#include "Placement/orient.h"

// Bit 0 R90, bit 1 Y (mirror about the y axis), bit 2 X (about the x axis).
class Symmetry {
 public:
  Symmetry() = default;
  explicit Symmetry(const char* text);
  Symmetry(bool r90, bool y, bool x)
      : _sym(static_cast<unsigned char>((r90 ? 1u : 0u) | (y ? 2u : 0u) | (x ? 4u : 0u))) {}

  static Symmetry fromByte(unsigned char b) {
    Symmetry s;
    s._sym = static_cast<unsigned char>(b & 7u);
    return s;
  }
  unsigned char getByte() const { return _sym; }

  bool rot90() const { return (_sym & 1u) != 0; }
  bool y() const { return (_sym & 2u) != 0; }
  bool x() const { return (_sym & 4u) != 0; }
  bool isNone() const { return _sym == 0; }

  // " R90", " Y", " X" as set, then one final blank.
  operator const char*() const;

  bool operator==(const Symmetry& o) const { return _sym == o._sym; }
  bool operator!=(const Symmetry& o) const { return _sym != o._sym; }

 private:
  unsigned char _sym = 0;
};

std::ostream& operator<<(std::ostream& os, const Symmetry& s);

// Whether a node of symmetry `s` may be turned by 90 degrees: where symmetries
// are stated (a library gave them) only with R90; elsewhere an empty
// symmetry says nothing and allows it.
inline bool quarterTurnAllowed(const Symmetry& s, bool symmetriesStated) {
  return s.rot90() || (!symmetriesStated && s.isNone());
}

// One bit per orientation in the order N, FN, E, FE, S, FS, W, FW.
class OrientationSet {
 public:
  explicit OrientationSet(unsigned char mask = 0) : _mask(mask) {}
  // The orientations a cell of symmetry `sym` may take in a row of
  // orientation `rowOrient`.
  OrientationSet(const Symmetry& sym, const Orient& rowOrient);

  unsigned char getMask() const { return _mask; }
  unsigned size() const;
  bool contains(const Orient& o) const;
  // n-th member counting from 0 in bit order; fatal past the last.
  Orient getNth(unsigned n) const;
  // First member; the set must not be empty.
  Orient getOrient() const { return getNth(0); }

  // Bit position of an orientation.
  static unsigned bitOf(const Orient& o);
  static Orient orientOfBit(unsigned bit);

 private:
  unsigned char _mask;
};

std::ostream& operator<<(std::ostream& os, const OrientationSet& s);

#endif
