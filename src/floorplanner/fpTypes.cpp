/*
 * Tracks a bounding box, converts orientations to and from text, and skips characters for text
 * readers. Both conversions index one name table by the enum's value, so table and enum must keep
 * the same order. Failed conversions report on std::cout and carry on.
 */
#include "floorplanner/fpTypes.h"

#include <cstring>
#include <iostream>

namespace dovrelfp {

namespace {
const char* const kOrientNames[8] = {"N", "E", "S", "W", "FN", "FE", "FS", "FW"};
}

void BBox::clear() {
  _minX = FLT_MAX;
  _maxX = -FLT_MAX;
  _minY = FLT_MAX;
  _maxY = -FLT_MAX;
  _valid = false;
}

void BBox::put(const Point& p) {
  // Separate tests, not else-if: the first point has to set both the minimum and the maximum of
  // each axis.
  if (p.x < _minX) _minX = p.x;
  if (p.x > _maxX) _maxX = p.x;
  if (p.y < _minY) _minY = p.y;
  if (p.y > _maxY) _maxY = p.y;
  _valid = true;
}

ORIENT toOrient(const char* text) {
  for (int i = 0; i < 8; ++i)
    if (std::strcmp(text, kOrientNames[i]) == 0) return static_cast<ORIENT>(i);
  std::cout << "ERROR: in converting char* to ORIENT" << std::endl;
  return N;
}

const char* toChar(ORIENT o) {
  if (o >= 0 && o <= 7) return kOrientNames[o];
  std::cout << "ERROR: in converting ORIENT to char* " << std::endl;
  return "N";
}

std::ostream& operator<<(std::ostream& os, const ORIENT& o) {
  if (o < 0 || o > 7) {
    std::cout << "ERROR in outputting orientations" << std::endl;
    return os;
  }
  return os << kOrientNames[o];
}

void eatblank(std::istream& in) {
  while (in.peek() == ' ' || in.peek() == '\t') in.get();
}

// On "\r\n" it consumes only the '\r' and returns it, leaving the '\n' next.
int skiptoeol(std::istream& in) {
  int c = in.peek();
  while (c != EOF && c != '\n' && c != '\r') {
    in.get();
    c = in.peek();
  }
  return in.get();
}

int eathash(std::istream& in) { return skiptoeol(in); }

bool needCaseChar(std::istream& in, char c) {
  for (int p = in.peek(); p != EOF; p = in.peek()) {
    if (p == static_cast<unsigned char>(c)) return true;
    in.get();
  }
  return false;
}

}  // namespace dovrelfp
