/*
 * Builds a piece from its end points or from a via's layers, and keeps only the start, a direction
 * and a signed length. getEnd works the end point out again from those three, so they must be
 * changed together.
 */
#include "DB/dbRoutingElement.h"

#include <ostream>

#include "ZovCommon/zovassert.h"

dbRoutingElement::dbRoutingElement(unsigned layer, const Point& start, const Point& end)
    : _type(SEGMENT), _masterVia(-1), _layer(layer), _toLayer(layer), _origin(start) {
  const double dx = end.x - start.x, dy = end.y - start.y;
  zovfatal(dx == 0 || dy == 0, "Segment must be in rectilinear plane: ("
                                   << start.x << ", " << start.y << ") to (" << end.x << ", "
                                   << end.y << ")");
  // Equal points pass the check above and give NONE with length 0; getEnd then returns the start.
  _direction = dx != 0 ? HORIZONTAL : dy != 0 ? VERTICAL : NONE;
  // One of the two is zero, so the sum is the signed length: (5, 2) to (1, 2) gives -4 + 0 = -4,
  // and getEnd returns (1, 2).
  _length = dx + dy;
}

dbRoutingElement::dbRoutingElement(int masterVia, unsigned fromLayer, unsigned toLayer,
                                   const Point& at)
    : _type(VIA),
      _direction(NONE),
      _length(0),
      _masterVia(masterVia),
      _layer(fromLayer),
      _toLayer(toLayer),
      _origin(at) {}

int dbRoutingElement::getMasterViaIndex() const {
  zovfatal(_type == VIA, "Cannot get Master Via Index from Segment");
  return _masterVia;
}

Point dbRoutingElement::getEnd() const {
  if (_direction == HORIZONTAL) return Point(_origin.x + _length, _origin.y);
  if (_direction == VERTICAL) return Point(_origin.x, _origin.y + _length);
  return _origin;
}

void dbRoutingElement::print(std::ostream& os) const {
  if (_type == VIA) {
    os << "Via ( " << _origin.x << "," << _origin.y << " ), L" << _layer << " - L" << _toLayer;
    return;
  }
  const Point e = getEnd();
  os << "Seg ( " << _origin.x << "," << _origin.y << " ) - ( " << e.x << "," << e.y << " ), L"
     << _layer << " " << (_direction == HORIZONTAL ? "Horizontal" : "Vertical");
}
