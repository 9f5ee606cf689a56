/*
 * Builds the contents of a view and searches them through the instance hierarchy. Each create
 * function gives the new object to an owning container of the view and returns a bare pointer,
 * which lasts as long as the view and must not be deleted by the caller. The search enters at
 * dbGetHierOverlaps with the identity transform and recurses through collect, which adds one
 * instance transform per level.
 */
#include "norb/cellView.h"

namespace norb {

// The point is in the master's coordinates: the instance's origin and orientation are not applied.
Point instPin::getPortLoc() const {
  if (!masterTerm || masterTerm->getPorts().empty()) return Point{};
  const Rect& b = masterTerm->getPorts().front().box;
  return Point{b.xlo + (b.xhi - b.xlo) / 2, b.ylo + (b.yhi - b.ylo) / 2};
}

shape* cellView::createShape(int32_t type, int32_t layerNum, Rect box) {
  auto* s = new shape(type, layerNum, box);
  objs.emplace_back(s);
  return s;
}

path* cellView::createPath(int32_t layerNum, int32_t width, std::vector<Point> points) {
  auto* p = new path(layerNum, width, std::move(points));
  objs.emplace_back(p);
  return p;
}

viaInst* cellView::createViaInst(via* master, Point origin) {
  auto* v = new viaInst(master, origin);
  objs.emplace_back(v);
  return v;
}

inst* cellView::createInst(const std::string& instName, cellView* master, Point origin,
                           int32_t orientation) {
  auto* i = new inst(instName, master, origin, orientation);
  objs.emplace_back(i);
  instList.push_back(i);
  return i;
}

term* cellView::createTerm(const std::string& termName, int32_t sig, int32_t kind) {
  terms.emplace_back(new term(termName, sig, kind));
  return terms.back().get();
}

net* cellView::createNet(const std::string& netName, int32_t sig, bool special) {
  nets.emplace_back(new net(netName, sig, special));
  netList.push_back(nets.back().get());
  return nets.back().get();
}

instPin* cellView::createInstPin(net* n, inst* i, term* masterTerm, uint32_t status) {
  instPins.emplace_back(new instPin(i, masterTerm, status));
  // With a null net the pin is still created and owned by the view, but no net lists it.
  if (n) n->addInstPin(instPins.back().get());
  return instPins.back().get();
}

// Linear scan in creation order, so the first of several equal names wins.
term* cellView::findTerm(const std::string& termName) const {
  for (const auto& t : terms) {
    if (t->getName() == termName) return t.get();
  }
  return nullptr;
}

void cellView::dbGetHierOverlaps(dbObjList<dbHierObj>& list, Rect r, int32_t layerNum, bool,
                                 int32_t depth, int32_t) const {
  collect(list, r, layerNum, depth, Transform{});
}

void cellView::collect(dbObjList<dbHierObj>& list, Rect r, int32_t layerNum, int32_t depth,
                       const Transform& xf) const {
  // A view can be placed inside itself only through a faulty hierarchy; the
  // depth bound ends such a walk.
  for (const auto& o : objs) {
    // Instances are handled before the layer filter because they report layer -1 and would be
    // dropped by it.
    if (o->objType() == instType) {
      if (depth <= 0) continue;
      const inst* i = static_cast<const inst*>(o.get());
      if (i->getMaster()) {
        // The instance transform is the inner one, as it acts first; r stays in the queried view's
        // coordinates at every level.
        i->getMaster()->collect(list, r, layerNum, depth - 1, xf.compose(i->transform()));
      }
      continue;
    }
    if (o->layer() != layerNum) continue;
    if (overlaps(xf.apply(o->bBox()), r)) list.append(new dbHierObj(o.get(), xf));
  }
}

}  // namespace norb
