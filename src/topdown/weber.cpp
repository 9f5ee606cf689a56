// Weber regions: where a cell, or a bin taken as one point, would best lie
// with respect to its nets.
#include <algorithm>

#include "HGraph/hgWDims.h"
#include "topdown/brovaBin.h"
#include "topdown/brovaPlacer.h"
#include "topdown/medianBox.h"

namespace {

// Each axis is clamped on its own, which gives the point of r nearest to p; a p already inside
// comes back unchanged.
Point clampInto(Point p, const BBox& r) {
  if (r.xMin > p.x)
    p.x = r.xMin;
  else if (p.x > r.xMax)
    p.x = r.xMax;
  if (r.yMin > p.y)
    p.y = r.yMin;
  else if (p.y > r.yMax)
    p.y = r.yMax;
  return p;
}

}  // namespace

// Each net adds both ends of the box around its other pins. With nets spanning x 0..4 and 2..10,
// their total x length is least for the cell anywhere in 2..4.
BBox BrovaPlacer::getWeberRegion(unsigned cell) const {
  std::vector<double> xs, ys;
  xs.reserve(50);
  ys.reserve(50);
  std::vector<unsigned> seen;  // a node's nets are few: a list beats a mark per net
  for (const HGFEdge* e : _hgWDim.getNodeByIdx(cell).edges()) {
    const unsigned net = e->getIndex();
    // A cell with several pins on one net must not count that net's box twice.
    if (std::find(seen.begin(), seen.end(), net) != seen.end()) continue;
    seen.push_back(net);
    BBox box;
    bool any = false;
    for (const HGFNode* n : e->nodes()) {
      if (n->getIndex() == cell) continue;
      box += _placement[n->getIndex()];
      any = true;
    }
    if (!any) continue;
    xs.push_back(box.xMin);
    xs.push_back(box.xMax);
    ys.push_back(box.yMin);
    ys.push_back(box.yMax);
  }
  // With no other pins to pull it, the cell's region is its own position, so getWeberLocation
  // leaves it in place.
  if (xs.empty()) return BBox(_placement[cell]);
  return medianBox(xs, ys);
}

// The marks are members reused between calls, so calls on one placer must not overlap.
BBox BrovaPlacer::getWeberRegion(const BrovaBin& bin) const {
  BitBoard& inside = _weberNodeMarks;
  BitBoard& listed = _weberNetMarks;
  inside.reset(_hgWDim.getNumNodes());
  listed.reset(_hgWDim.getNumEdges());
  std::vector<unsigned> nets;
  for (unsigned c : bin._cellIds) {
    inside.setBit(c);
    for (const HGFEdge* e : _hgWDim.getNodeByIdx(c).edges())
      if (!listed.isBitSet(e->getIndex())) {
        listed.setBit(e->getIndex());
        nets.push_back(e->getIndex());
      }
  }
  std::vector<double> xs, ys;
  xs.reserve(2 * bin._cellIds.size());
  ys.reserve(2 * bin._cellIds.size());
  for (unsigned net : nets) {
    BBox box;
    bool any = false;
    for (const HGFNode* n : _hgWDim.getEdgeByIdx(net).nodes()) {
      // Cells of the bin move with it, so a net wholly inside adds no box.
      if (inside.isBitSet(n->getIndex())) continue;
      box += _placement[n->getIndex()];
      any = true;
    }
    if (!any) continue;
    xs.push_back(box.xMin);
    xs.push_back(box.xMax);
    ys.push_back(box.yMin);
    ys.push_back(box.yMax);
  }
  inside.clear();
  listed.clear();
  // The bin's centre lies in this box, so clamping keeps it.
  if (xs.empty()) return bin._bbox;
  return medianBox(xs, ys);
}

Point BrovaPlacer::getWeberLocation(const BrovaBin& bin) const {
  return clampInto(bin.getCenter(), getWeberRegion(bin));
}

Point BrovaPlacer::getWeberLocation(unsigned cell) const {
  return clampInto(_placement[cell], getWeberRegion(cell));
}

unsigned BrovaPlacer::nodesToMove(const BrovaBin& bin) const {
  unsigned n = 0;
  const BBox& b = bin._bbox;
  for (unsigned c : bin._cellIds) {
    const BBox r = getWeberRegion(c);
    if (lessThanDouble(r.xMin, b.xMin) || lessThanDouble(b.xMax, r.xMax) ||
        lessThanDouble(r.yMin, b.yMin) || lessThanDouble(b.yMax, r.yMax))
      ++n;
  }
  return n;
}
