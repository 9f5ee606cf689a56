// Constraints that confine groups of cells to areas of the layout.
#ifndef CONSTRAINTS_REGIONCONSTR_H
#define CONSTRAINTS_REGIONCONSTR_H

#include <vector>

#include "Constraints/constraint.h"

// The cells' bounding box should stay within a width, height and
// half-perimeter. Measured, never enforced.
class SoftGroupConstraint : public Constraint {
 public:
  SoftGroupConstraint(const SubPlacement& sub, double maxWidth, double maxHeight,
                      double maxHalfPerimeter);
  SoftGroupConstraint(const SoftGroupConstraint&) = default;

  Constraint* clone() const override { return new SoftGroupConstraint(*this); }
  Constraint* clone(const Placement& other) const override;
  void enforce() override;
  bool isSatisfied() const override;
  double getPenalty() const override;
  bool inBBox(const BBox& box) const override;
  bool isSoft() const override { return true; }

  double getMaxWidth() const { return _maxWidth; }
  double getMaxHeight() const { return _maxHeight; }
  double getMaxHalfPerimeter() const { return _maxHalfPerimeter; }

 protected:
  Constraint* _virtPullBack(const std::vector<unsigned>& positions,
                            const SubPlacement& sub) const override;

 private:
  // Width and height of the cells' bounding box.
  void extents(double& w, double& h) const;

  double _maxWidth;
  double _maxHeight;
  double _maxHalfPerimeter;
};

// Every cell in one rectangle.
class RectRegionConstraint : public Constraint {
 public:
  RectRegionConstraint(const SubPlacement& sub, const BBox& region)
      : Constraint(RectRegion, sub), _region(region) {}
  RectRegionConstraint(const RectRegionConstraint&) = default;

  Constraint* clone() const override { return new RectRegionConstraint(*this); }
  Constraint* clone(const Placement& other) const override;
  void enforce() override;
  bool isSatisfied() const override;
  double getPenalty() const override;
  bool inBBox(const BBox& box) const override;

  const BBox& getRegion() const { return _region; }

 protected:
  Constraint* _virtPullBack(const std::vector<unsigned>& positions,
                            const SubPlacement& sub) const override;

 private:
  BBox _region;
};

// Every cell in at least one of several rectangles.
class MultRectRegionConstraint : public Constraint {
 public:
  MultRectRegionConstraint(const SubPlacement& sub, const std::vector<BBox>& regions)
      : Constraint(MultRectRegion, sub), _regions(regions) {}
  MultRectRegionConstraint(const MultRectRegionConstraint&) = default;

  Constraint* clone() const override { return new MultRectRegionConstraint(*this); }
  Constraint* clone(const Placement& other) const override;
  // Clamps every cell into the first rectangle; fatal without rectangles.
  void enforce() override;
  bool isSatisfied() const override;
  double getPenalty() const override;
  bool inBBox(const BBox& box) const override;

  const std::vector<BBox>& getRegions() const { return _regions; }

 protected:
  Constraint* _virtPullBack(const std::vector<unsigned>& positions,
                            const SubPlacement& sub) const override;

 private:
  std::vector<BBox> _regions;
};

// A rectangle with a utilization value; its checks are not supported.
class UtilRectRegionConstraint : public Constraint {
 public:
  UtilRectRegionConstraint(const SubPlacement& sub, const BBox& region, double util)
      : Constraint(UtilRectRegion, sub), _region(region), _util(util) {}
  UtilRectRegionConstraint(const UtilRectRegionConstraint&) = default;

  Constraint* clone() const override { return new UtilRectRegionConstraint(*this); }
  Constraint* clone(const Placement& other) const override;
  void enforce() override;
  bool isSatisfied() const override;
  double getPenalty() const override;
  bool inBBox(const BBox& box) const override;

  const BBox& getRegion() const { return _region; }
  double getUtilization() const { return _util; }

 protected:
  Constraint* _virtPullBack(const std::vector<unsigned>& positions,
                            const SubPlacement& sub) const override;

 private:
  BBox _region;
  double _util;
};

// Tolerant clamp of a point into a box, and the Manhattan distance to it.
Point clampIntoBox(const Point& p, const BBox& box);
double distToBox(const Point& p, const BBox& box);

#endif
