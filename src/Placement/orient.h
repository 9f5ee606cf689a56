// Cell orientation: one byte, bits 0-1 the rotation (N, E, S, W = 0..3,
// 90 degrees each), bit 2 set when the cell is face up (not flipped).
#ifndef PLACEMENT_ORIENT_H
#define PLACEMENT_ORIENT_H

#include <iosfwd>

class Orient {
 public:
  // N, face up.
  Orient() = default;
  // Searches the text: F anywhere means flipped; the rotation is the first
  // of N, E, S, W found in that order of preference; none gives N.
  explicit Orient(const char* text);
  // angle in degrees (0, 90, 180, 270; taken modulo 360 in steps of 90).
  Orient(unsigned angle, bool faceUp)
      : _ori(static_cast<unsigned char>(((angle / 90) & 3u) | (faceUp ? 4u : 0u))) {}

  static Orient fromByte(unsigned char b) {
    Orient o;
    o._ori = static_cast<unsigned char>(b & 7u);
    return o;
  }
  unsigned char getByte() const { return _ori; }

  unsigned getRotation() const { return _ori & 3u; }
  unsigned getAngle() const { return 90u * (_ori & 3u); }
  bool isFaceUp() const { return (_ori & 4u) != 0; }
  bool isFlipped() const { return !isFaceUp(); }
  // E and W (flipped or not) swap a cell's width and height.
  bool isRotated90() const { return (_ori & 1u) != 0; }

  // Three characters: ' ' or 'F', the rotation letter, one blank.
  operator const char*() const;

  bool operator==(const Orient& o) const { return _ori == o._ori; }
  bool operator!=(const Orient& o) const { return _ori != o._ori; }

 private:
  unsigned char _ori = 4;
};

std::ostream& operator<<(std::ostream& os, const Orient& o);

// The DEF name of an orientation in the same three-character form. DEF's
// flipped east and west are the reverse of Orient's: Orient FE is DEF "FW"
// and Orient FW is DEF "FE"; the others keep their names.
const char* defOrientText(const Orient& o);

#endif
