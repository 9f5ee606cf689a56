// The owning list of the placement constraints of one design.
#ifndef CONSTRAINTS_CONSTRAINTS_H
#define CONSTRAINTS_CONSTRAINTS_H

#include <iosfwd>
#include <vector>

#include "Constraints/constraint.h"
#include "Constraints/fxTypeConstr.h"
#include "Constraints/regionConstr.h"

class Mapping;
class Permutation;

// A fixed point with its cell index; orders by index, then x, then y.
struct NumberedPt : public Point {
  unsigned idx = 0;
  NumberedPt() = default;
  NumberedPt(const Point& p, unsigned i) : Point(p), idx(i) {}
  bool operator<(const NumberedPt& o) const {
    if (idx != o.idx) return idx < o.idx;
    if (x != o.x) return x < o.x;
    return y < o.y;
  }
};

// Greater kind first; equal kinds with fewer cells first.
struct CompareByTypeSize {
  bool operator()(const Constraint* a, const Constraint* b) const {
    if (a->getType() != b->getType()) return a->getType() > b->getType();
    return a->size() < b->size();
  }
};

class Constraints {
 public:
  enum Filter { NoFilter = 0, FixedTypesOnly = 1, FixedGroupsOnly = 2 };

  Constraints() = default;
  Constraints(const Constraints& src);
  // Restriction to the cells that m hits (full indices kept).
  Constraints(const Constraints& src, const Mapping& m);
  // Pull-back onto the placement of a sub-problem whose element i is cell m[i].
  Constraints(const Constraints& src, const Mapping& m, const Placement& pl);
  // Selected constraints re-associated with pl.
  Constraints(const Constraints& src, const Placement& pl, Filter f);
  Constraints& operator=(const Constraints&) = delete;
  ~Constraints();

  // Appends a copy; ends the compactified form.
  void add(const Constraint& con);
  unsigned size() const { return static_cast<unsigned>(_constraints.size()); }
  const Constraint& operator[](unsigned i) const { return *_constraints[i]; }
  Constraint& operator[](unsigned i) { return *_constraints[i]; }
  const Placement& getPlacement() const;
  bool isCompactified() const { return _compactified; }
  const FixedGroupConstraint* getFGC() const;
  const FixedXGroupConstraint* getFXGC() const;
  const FixedYGroupConstraint* getFYGC() const;

  // Merges the fixed constraints into at most one per fixed kind, at the end.
  void compactify();
  void sortByType();
  void enforceAll() const;
  bool allSatisfied() const;
  bool inBBox(const BBox& box) const;
  bool inBBoxIgnoringSoft(const BBox& box) const;
  void reorderSubPlWith(const Permutation& perm);
  // Old index -> new position putting fixed cells first.
  Permutation& getPermutation(Permutation& perm) const;
  std::vector<bool>& getFGCbitVec(std::vector<bool>& bits) const;
  std::vector<bool>& getFXGCbitVec(std::vector<bool>& bits) const;
  std::vector<bool>& getFYGCbitVec(std::vector<bool>& bits) const;
  BBox getFixedBBox() const;

 private:
  bool _compactified = false;
  std::vector<Constraint*> _constraints;
  FixedGroupConstraint* _fgc = nullptr;
  FixedXGroupConstraint* _fxgc = nullptr;
  FixedYGroupConstraint* _fygc = nullptr;

  friend std::ostream& operator<<(std::ostream& os, const Constraints& c);
};

std::ostream& operator<<(std::ostream& os, const Constraints& c);

#endif
