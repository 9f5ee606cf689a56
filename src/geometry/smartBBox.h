// A box with a reference point inside it, measured by angles of rays from
// the reference point.
#ifndef GEOMETRY_SMARTBBOX_H
#define GEOMETRY_SMARTBBOX_H

#include "geometry/bbox.h"

class SmartBBox : public BBox {
 public:
  SmartBBox(const BBox& box, const Point& ref) : BBox(box), _ref(ref) { computeAux(); }

  // Must run whenever the box or the reference point changes.
  void computeAux();

  // Area swept by a ray turning from -pi up to angle t (t = atan2(dx, dy)).
  double area(double t) const;
  // Angle at which the swept area reaches s.
  double invArea(double s) const;
  // Distance from the reference point to the boundary along angle t.
  double segLength(double t) const;
  // Moves p onto the boundary along the ray toward it unless p is inside.
  void coerce(Point& p) const;

  const Point& getRef() const { return _ref; }
  void setRef(const Point& p) { _ref = p; }

  double getTotalArea() const { return _total; }

 private:
  Point _ref;
  double _up = 0, _down = 0, _left = 0, _right = 0;
  double _aLL = 0, _aUL = 0, _aUR = 0, _aLR = 0;
  double _B1 = 0, _A1 = 0, _B2 = 0, _A2 = 0, _B3 = 0, _A3 = 0, _B4 = 0, _total = 0;
};

#endif
