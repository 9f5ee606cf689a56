// One piece of a routed path: a wire segment or a via.
#ifndef DB_DBROUTINGELEMENT_H
#define DB_DBROUTINGELEMENT_H

#include <iosfwd>

#include "geometry/point.h"

class dbRoutingElement {
 public:
  enum Type { VIA = 1, SEGMENT = 2 };
  enum Direction { NONE = 0, HORIZONTAL = 1, VERTICAL = 2 };

  // A segment on a layer from start to end; fatal when the two points
  // differ in both x and y.
  dbRoutingElement(unsigned layer, const Point& start, const Point& end);
  // A via of the master via `masterVia` at `at`, from one layer to another.
  dbRoutingElement(int masterVia, unsigned fromLayer, unsigned toLayer, const Point& at);

  bool isVia() const { return _type == VIA; }
  // Fatal for a segment.
  int getMasterViaIndex() const;
  // The start point moved by the length along the direction.
  Point getEnd() const;
  void print(std::ostream& os) const;

  int _type;
  int _direction;
  double _length;  // end minus start, signed; 0 for a via
  int _masterVia;  // -1 for a segment
  unsigned _layer;
  unsigned _toLayer;
  Point _origin;
};

#endif
