// Constraints that fix cells at points (both coordinates, x only, y only).
#ifndef CONSTRAINTS_FXTYPECONSTR_H
#define CONSTRAINTS_FXTYPECONSTR_H

#include "Constraints/constraint.h"

// The kinds enforce, check and measure only the coordinates they fix. Their
// box tests differ: only the one on both coordinates is tolerant.
class FixedTypeConstraint : public Constraint {
 public:
  // Point i belongs to cell i of the subplacement, so this order has to match the order of the
  // cells.
  const Placement& getLocs() const { return _locs; }

  void enforce() override;
  // Compares exactly: a fixed coordinate that is off by 1e-9 already makes this false.
  bool isSatisfied() const override;
  // Gives -1 for a group without cells and 0 when the fixed coordinates match.
  double getPenalty() const override;

 protected:
  // Fatal unless locs has one point per cell.
  FixedTypeConstraint(const SubPlacement& sub, const Placement& locs, Constraint::_Type type);
  FixedTypeConstraint(const FixedTypeConstraint&) = default;

  // Fixed points picked by positions.
  Placement pickLocs(const std::vector<unsigned>& positions) const;

  // Defined by exclusion: FixedGroup answers true to both questions, and so would a new kind
  // derived from this class until it is named here.
  bool fixesX() const { return _type != FixedYGroup; }
  bool fixesY() const { return _type != FixedXGroup; }

  // Parallel to the cells of the subplacement. When cells are dropped, the same positions have to
  // be dropped here, which is the job of pickLocs.
  Placement _locs;
};

class FixedGroupConstraint : public FixedTypeConstraint {
 public:
  FixedGroupConstraint(const SubPlacement& sub, const Placement& locs)
      : FixedTypeConstraint(sub, locs, FixedGroup) {}
  FixedGroupConstraint(const FixedGroupConstraint&) = default;

  Constraint* clone() const override { return new FixedGroupConstraint(*this); }
  // Binds the same cells and points to another placement, which must be large enough for the cell
  // mapping. The caller owns the result.
  Constraint* clone(const Placement& other) const override;
  bool inBBox(const BBox& box) const override;

 protected:
  // The positions select which points survive, while sub already holds the surviving cells in the
  // new numbering; both must list them in the same order.
  Constraint* _virtPullBack(const std::vector<unsigned>& positions,
                            const SubPlacement& sub) const override;
};

class FixedXGroupConstraint : public FixedTypeConstraint {
 public:
  FixedXGroupConstraint(const SubPlacement& sub, const Placement& locs)
      : FixedTypeConstraint(sub, locs, FixedXGroup) {}
  FixedXGroupConstraint(const FixedXGroupConstraint&) = default;

  Constraint* clone() const override { return new FixedXGroupConstraint(*this); }
  Constraint* clone(const Placement& other) const override;
  bool inBBox(const BBox& box) const override;

 protected:
  Constraint* _virtPullBack(const std::vector<unsigned>& positions,
                            const SubPlacement& sub) const override;
};

class FixedYGroupConstraint : public FixedTypeConstraint {
 public:
  FixedYGroupConstraint(const SubPlacement& sub, const Placement& locs)
      : FixedTypeConstraint(sub, locs, FixedYGroup) {}
  FixedYGroupConstraint(const FixedYGroupConstraint&) = default;

  Constraint* clone() const override { return new FixedYGroupConstraint(*this); }
  Constraint* clone(const Placement& other) const override;
  bool inBBox(const BBox& box) const override;

 protected:
  Constraint* _virtPullBack(const std::vector<unsigned>& positions,
                            const SubPlacement& sub) const override;
};

#endif
