// A list of rectangular blocks with the "Total blocks :" text format.
#ifndef PLACEMENT_LAYOUTBBOXES_H
#define PLACEMENT_LAYOUTBBOXES_H

#include <iosfwd>
#include <vector>

#include "geometry/bbox.h"

class LayoutBBoxes : public std::vector<BBox> {
 public:
  LayoutBBoxes() = default;
  explicit LayoutBBoxes(std::istream& is);
  explicit LayoutBBoxes(const char* fileName);

  void readBlocks(std::istream& is);
  void saveBlocks(std::ostream& os) const;
  void save(std::ostream& os) const { saveBlocks(os); }
  void save(const char* fileName) const;

  // Tolerant containment in some block.
  bool contains(const Point& p) const;
  // Index of the first block containing p; size() when none does.
  unsigned locate(const Point& p) const;
  // Outline of every block, one dot per side.
  void xyDraw(std::ostream& os) const;
};

#endif
