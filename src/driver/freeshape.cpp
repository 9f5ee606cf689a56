#include "driver/freeshape.h"

#include <climits>
#include <string>
#include <utility>

#include "HGraph/hgWDims.h"
#include "Placement/placement.h"
#include "RBPlace/rbplace.h"
#include "ZovCommon/zovassert.h"
#include "driver/scratchFile.h"

namespace {

// Width and height of node i as placed.
std::pair<double, double> extentOf(const RBPlacement& rbp, unsigned i) {
  const HGraphWDimensions& hg = rbp.getHGraph();
  double w = hg.getNodeWidth(i), h = hg.getNodeHeight(i);
  if (rbp.getOrient(i).isRotated90()) std::swap(w, h);
  return {w, h};
}

}  // namespace

std::unique_ptr<RBPlacement> shredForFreeshape(const RBPlacement& design) {
  const ScratchDir dir(".", "vantor-shred");
  const std::string base = dir.name() + "/temp_shred";
  // Units of 0: shreds as high as the tallest row and a fiftieth of the
  // widest cell wide (the narrowest cell's width at least), so that cells of
  // a row's height stay whole and every shred fits a row.
  design.saveAsNodesNetsWtsShredHW(base.c_str(), 0.0, 0.0, 0);
  return std::make_unique<RBPlacement>((base + ".aux").c_str(), design.getParams());
}

void takeFreeshapePlacement(RBPlacement& design, const RBPlacement& shredded) {
  const HGraphWDimensions& hg = design.getHGraph();
  const HGraphWDimensions& shg = shredded.getHGraph();
  PlacementWOrient pl = design.getPlacement();
  for (unsigned i = 0; i < design.getNumNodes(); ++i) {
    if (!design.isCoreCell(i) || design.isFixed(i)) continue;
    const std::string name = hg.getNodeByIdx(i).getName();
    const unsigned copy = shg.findNodeIndex(name);
    if (copy != UINT_MAX) {
      pl[i] = shredded.getLocation(copy);
      pl.setOrient(i, shredded.getOrient(copy));
      continue;
    }
    // Shreds are named name@row#column, rows and columns from 0.
    double sumX = 0, sumY = 0;
    unsigned count = 0;
    for (unsigned r = 0;; ++r) {
      unsigned c = 0;
      for (;; ++c) {
        const unsigned s =
            shg.findNodeIndex(name + "@" + std::to_string(r) + "#" + std::to_string(c));
        if (s == UINT_MAX) break;
        const auto [w, h] = extentOf(shredded, s);
        sumX += shredded.getLocation(s).x + w / 2;
        sumY += shredded.getLocation(s).y + h / 2;
        ++count;
      }
      if (c == 0) break;
    }
    zovfatal(count > 0, "The shredded design has no node or shred of " << name);
    const auto [w, h] = extentOf(design, i);
    pl[i] = Point(sumX / count - w / 2, sumY / count - h / 2);
  }
  design.resetPlacementWOri(pl);
}

HeldMacros::HeldMacros(RBPlacement& design) : _design(design) {
  const HGraphWDimensions& hg = design.getHGraph();
  for (unsigned i = 0; i < design.getNumNodes(); ++i)
    if (design.isCoreCell(i) && !design.isFixed(i) && hg.isNodeMacro(i)) {
      design.setFixed(i, true);
      _held.push_back(i);
    }
}

HeldMacros::~HeldMacros() {
  for (unsigned i : _held) _design.setFixed(i, false);
}
