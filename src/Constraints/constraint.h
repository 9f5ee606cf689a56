// Base of the placement constraints: a kind and the cells it names, as a view
// into one full placement that it does not own.
#ifndef CONSTRAINTS_CONSTRAINT_H
#define CONSTRAINTS_CONSTRAINT_H

#include <vector>

#include "Placement/subPlacement.h"
#include "geometry/bbox.h"

class Permutation;

class Constraint {
 public:
  enum _Type {
    FixedGroup = 0,
    FixedXGroup = 1,
    FixedYGroup = 2,
    EqualX = 3,
    EqualY = 4,
    CtrOfGravity = 5,
    SoftGroup = 6,
    RectRegion = 7,
    MultRectRegion = 8,
    TetheredGroup = 9,
    StayTogether = 10,
    UtilRectRegion = 11
  };

  // Printable kind; converting a value above 11 is fatal.
  class Type {
   public:
    Type(_Type t) : _t(t) {}
    operator const char*() const;
    _Type value() const { return _t; }
    // Last text converted.
    static const char* _text;

   private:
    _Type _t;
  };

 protected:
  // positions[i]: position in this constraint's cell list of the cell that
  // becomes sub's i-th cell.
  virtual Constraint* _virtPullBack(const std::vector<unsigned>& positions,
                                    const SubPlacement& sub) const = 0;

 public:
  virtual ~Constraint() = default;
  virtual Constraint* clone() const = 0;
  virtual Constraint* clone(const Placement& other) const = 0;
  virtual void enforce() = 0;
  virtual bool isSatisfied() const = 0;
  virtual double getPenalty() const = 0;
  virtual bool inBBox(const BBox& box) const = 0;
  // Renumbers the cells after the full placement was permuted by perm.
  virtual void reorder(const Permutation& perm);
  virtual bool isSoft() const { return false; }

  // Onto a sub-problem on `newPl`: keeps the cells with inverse[j] != UINT_MAX,
  // renumbered to inverse[j]. Null when nothing is kept.
  Constraint* _pullBack(const std::vector<unsigned>& inverse, const Placement& newPl) const;
  // Keeps the selected cells with their full indices. Null when none.
  Constraint* _restriction(const std::vector<unsigned>& inverse) const;

  _Type getType() const { return _type; }
  const SubPlacement& getSubPlacement() const { return _subPl; }
  unsigned size() const { return _subPl.size(); }

 protected:
  Constraint(_Type type, const SubPlacement& sub) : _type(type), _subPl(sub) {}
  Constraint(const Constraint&) = default;
  Constraint& operator=(const Constraint&) = delete;

  // Location of the i-th cell in the full placement, for writing.
  Point& cellLoc(unsigned i) {
    return const_cast<Placement&>(_subPl.getPlacement())[_subPl.cell(i)];
  }

  _Type _type;
  SubPlacement _subPl;
};

#endif
