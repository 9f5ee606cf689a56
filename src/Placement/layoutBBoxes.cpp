/*
 * Keeps a list of boxes that can be read from and written to a text format, searched by point and
 * drawn as rectangles. Both constructors go through readBlocks, which treats malformed input as
 * fatal, and saveBlocks writes the header that readBlocks expects.
 */
#include "Placement/layoutBBoxes.h"

#include <climits>
#include <fstream>
#include <istream>
#include <ostream>
#include <string>

#include "Placement/noCase.h"
#include "Placement/xyDraw.h"
#include "ZovCommon/zovassert.h"
#include "ZovCommon/zovio.h"

LayoutBBoxes::LayoutBBoxes(std::istream& is) { readBlocks(is); }

LayoutBBoxes::LayoutBBoxes(const char* fileName) {
  zovfatal(fileName != nullptr, "file name is empty");
  std::ifstream is(fileName);
  zovfatal(is.good(), "error opening block file");
  readBlocks(is);
}

void LayoutBBoxes::readBlocks(std::istream& is) {
  // Passed along so that error messages can name the approximate line.
  int line = 1;
  is >> eathash(line);
  std::string w1, w2, w3;
  is >> w1 >> w2 >> w3;
  // Letter case is ignored, but the colon must stand apart as its own word.
  zovfatal(sameNoCase(w1, "Total") && sameNoCase(w2, "blocks") && w3 == ":",
           "Blocks files should start with 'Total blocks :'\n");
  // Signed and wider than unsigned, so negative and oversized counts are caught instead of
  // wrapping.
  long long n = -1;
  is >> my_isnumber(line) >> n >> skiptoeol;
  zovfatal(is && n >= 0 && n <= static_cast<long long>(UINT_MAX),
           "Bad number of blocks near line " << line);
  zovfatal(n != 0, "Empty box list");
  for (long long i = 0; i < n; ++i) {
    BBox b;
    is >> eathash(line) >> b;
    zovfatal(!is.fail(), "Block " << i << " expected near line " << line);
    is >> skiptoeol;
    push_back(b);
  }
}

void LayoutBBoxes::saveBlocks(std::ostream& os) const {
  os << "Total blocks : " << size() << "\n";
  for (const BBox& b : *this) os << b << "\n";
}

void LayoutBBoxes::save(const char* fileName) const {
  zovfatal(fileName != nullptr, "file name is empty");
  std::ofstream os(fileName);
  zovfatal(os.good(), "error opening block file");
  saveBlocks(os);
  // Closing flushes buffered output, so late write errors show up in the check below.
  os.close();
  zovfatal(!os.fail(), "Error writing block file '" << fileName << "'");
}

bool LayoutBBoxes::contains(const Point& p) const { return locate(p) < size(); }

// Where boxes overlap the lowest index wins; size() means no box holds the point, which contains
// relies on.
unsigned LayoutBBoxes::locate(const Point& p) const {
  for (unsigned i = 0; i < size(); ++i)
    if ((*this)[i].contains(p)) return i;
  return static_cast<unsigned>(size());
}

void LayoutBBoxes::xyDraw(std::ostream& os) const {
  for (const BBox& b : *this) xyDrawRectangle(os, b, 1);
}
