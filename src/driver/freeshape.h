// Free-shape floorplanning: the design's macros are cut into grids of
// row-high shreds tied by nets, the shredded copy is placed globally like a
// standard-cell design, and each macro of the design then goes where its
// shreds went; the macros are made legal there and held while the cells are
// placed again around them.
#ifndef DRIVER_FREESHAPE_H
#define DRIVER_FREESHAPE_H

#include <memory>
#include <vector>

class RBPlacement;

// The design with every macro (taller than the tallest row or wider than a
// hundred average cells) cut into shreds of one row's height; written to
// scratch files and read back.
std::unique_ptr<RBPlacement> shredForFreeshape(const RBPlacement& design);

// Each movable node of the design takes the place its copy has in the
// shredded design: a node that was not cut its copy's location and
// orientation, a macro the centre of its shreds in its own orientation.
void takeFreeshapePlacement(RBPlacement& design, const RBPlacement& shredded);

// Holds the design's movable macros fixed while it lives.
class HeldMacros {
 public:
  explicit HeldMacros(RBPlacement& design);
  HeldMacros(const HeldMacros&) = delete;
  HeldMacros& operator=(const HeldMacros&) = delete;
  ~HeldMacros();

 private:
  RBPlacement& _design;
  std::vector<unsigned> _held;
};

#endif
