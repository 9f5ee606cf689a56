// The floorplanner's own float point and box, the eight block orientations,
// and the small character helpers of its text readers.
#ifndef FLOORPLANNER_FPTYPES_H
#define FLOORPLANNER_FPTYPES_H

#include <cfloat>
#include <iosfwd>
#include <limits>

namespace dovrelfp {

struct Point {
  float x = 0.f;
  float y = 0.f;
};

class BBox {
 public:
  // An empty box: infinite minima, negative infinite maxima.
  BBox() = default;
  // Empty again, with the largest finite floats.
  void clear();
  void put(const Point& p);
  float getXSize() const { return _maxX - _minX; }
  float getYSize() const { return _maxY - _minY; }
  float getHPWL() const { return getXSize() + getYSize(); }
  bool isValid() const { return _valid; }

  float _minX = std::numeric_limits<float>::infinity();
  float _maxX = -std::numeric_limits<float>::infinity();
  float _minY = std::numeric_limits<float>::infinity();
  float _maxY = -std::numeric_limits<float>::infinity();
  bool _valid = false;
};

// Odd values are quarter turns: width and height exchanged against N.
enum ORIENT : int { N = 0, E = 1, S = 2, W = 3, FN = 4, FE = 5, FS = 6, FW = 7 };

inline bool isQuarterTurn(int o) { return (o & 1) != 0; }

// "N" ... "FW"; other text prints a message and gives N.
ORIENT toOrient(const char* text);
// The text form; a value above 7 prints a message and gives "N".
const char* toChar(ORIENT o);
std::ostream& operator<<(std::ostream& os, const ORIENT& o);

// Consumes blanks and tabs.
void eatblank(std::istream& in);
// Consumes up to the next line end, then the line end itself, which it
// returns (EOF at the end of the file).
int skiptoeol(std::istream& in);
int eathash(std::istream& in);
// Consumes characters until `c` is next (left unread); false at end of file.
bool needCaseChar(std::istream& in, char c);

}  // namespace dovrelfp

#endif
