// The row-based placement of a design read from LEF and DEF: the netlist
// from the database, core rows from the DEF rows, cells classified as core,
// fixed or storage elements, rows cut under special-net wiring and fixed
// cells, and optionally cells widened by their routing detour.
//
// Everything happens in the constructor; the database is not used after it
// returns and may be released.
#ifndef DB_RBPLACEFROMDB_H
#define DB_RBPLACEFROMDB_H

#include "RBPlace/rbplace.h"

class DB;
class dbNetlist;
class dbRow;

class RBPlaceFromDB : public RBPlacement {
 public:
  RBPlaceFromDB(const DB& db, RBPlacement::Parameters params);

  // The steps of the constructor, in its order.
  void constructRows();
  void constructCellStats();
  void splitRowsOnNets();
  void splitRowsOnFixedCells();
  void RBPlBudget();

  struct Budget {
    unsigned node;
    double value;
  };
  struct sort_budgets {
    bool operator()(const Budget& a, const Budget& b) const { return a.value < b.value; }
  };
  struct dbRowXlt {
    bool operator()(const dbRow* a, const dbRow* b) const;
  };
  struct dbRowYlt {
    bool operator()(const dbRow* a, const dbRow* b) const;
  };

 private:
  // Which rows a box cuts: those whose whole height lies in its y-range, or
  // every row it covers in part.
  enum class RowReach { WholeHeight, AnyPart };
  void cutRows(const BBox& box, RowReach reach);

  const DB* _db;
  const dbNetlist* _netlist;
};

#endif
