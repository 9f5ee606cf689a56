// Row coarsening: runs of low rows become single rows of a height unit.
#include <algorithm>
#include <fstream>
#include <iostream>

#include "RBPlace/rbplTextOut.h"
#include "RBPlace/rbplace.h"

// A low row opens a run that takes in the following rows starting below its y plus the unit; the
// result keeps the first row's y, sites and sub-rows, and the others add nothing. With unit 30 and
// low rows at 0, 10, 20 and 30, the first result row covers 0 to 30 and the next starts at 30.
// Rows at least as high as the unit pass unchanged.
std::vector<RBPCoreRow> RBPlacement::coarsenedRows(double heightUnit) const {
  std::vector<RBPCoreRow> sorted(_coreRows);
  std::stable_sort(sorted.begin(), sorted.end(), RowHeightCmp());
  std::vector<RBPCoreRow> result;
  result.reserve(sorted.size());
  std::size_t i = 0;
  while (i < sorted.size()) {
    const RBPCoreRow& r = sorted[i];
    result.push_back(r);
    if (!(r._height < heightUnit)) {
      ++i;
      continue;
    }
    result.back()._height = heightUnit;
    const double top = r._y + heightUnit;
    std::size_t j = i + 1;
    for (; j < sorted.size() && sorted[j]._y < top; ++j)
      if (j + 1 < sorted.size() && !(sorted[j]._y < sorted[j + 1]._y))
        std::cout << "Values: " << sorted[j]._y << " vs. " << sorted[j + 1]._y << std::endl;
    i = j;
  }
  // The sub-rows point at elements of this vector. Returning it moves or elides it, which keeps
  // the element addresses valid.
  for (RBPCoreRow& row : result)
    for (RBPSubRow& sr : row._subRows) sr._coreRow = &row;
  return result;
}

// The rows come back with empty cell lists, so cells have to be listed again afterwards.
void RBPlacement::coarsenRows(double heightUnit) {
  std::vector<RBPCoreRow> rows = coarsenedRows(heightUnit);
  _coreRows.clear();
  _coreRows.reserve(rows.size());
  for (const RBPCoreRow& r : rows) _coreRows.push_back(r);  // copies point to their new row
  invalidateSiteIndex();
}

void RBPlacement::saveAsSCLcoarsenRows(double heightUnit, const std::string& baseName) const {
  std::ofstream out;
  if (!rbtext::openOrDie(out, baseName + ".scl", "row file")) return;
  const rbtext::CheckedClose closeCheck(out, baseName + ".scl", "row file");
  const std::vector<RBPCoreRow> rows = coarsenedRows(heightUnit);
  writeFileHeader(out, "VESK scl 1.0");
  out << "Numrows : " << rows.size() << "\n\n";
  for (const RBPCoreRow& row : rows) row.save(out);
}
