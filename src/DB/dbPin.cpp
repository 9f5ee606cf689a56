/*
 * Orders library and instance pins by direction, name and owning cell, and frees a library pin's
 * port shapes. Each chain of comparisons ends in pointer identity, so two distinct pins never
 * compare equal.
 */
#include "DB/dbPin.h"

#include "DB/dbCell.h"

dbMasterPin::~dbMasterPin() {
  for (dbLayerGeom* g : _ports) delete g;
}

bool compareMPinsByName(const dbMasterPin* a, const dbMasterPin* b) {
  const int c = a->_name.compare(b->_name);
  if (c != 0) return c < 0;
  return std::less<const dbMasterPin*>()(a, b);
}

bool ComparePinsByDirAndName::operator()(const dbMasterPin* a, const dbMasterPin* b) const {
  const unsigned ra = a->_type.dirRank(), rb = b->_type.dirRank();
  if (ra != rb) return ra < rb;
  return compareMPinsByName(a, b);
}

bool ComparePinsByDirAndName::operator()(const dbPin* a, const dbPin* b) const {
  const unsigned ra = a->_master->_type.dirRank(), rb = b->_master->_type.dirRank();
  if (ra != rb) return ra < rb;
  const int c = a->_master->_name.compare(b->_master->_name);
  if (c != 0) return c < 0;
  // Pins of the same master on different cells share the pin name, so the cell's name separates
  // them.
  const int d = a->_cell->_name.compare(b->_cell->_name);
  if (d != 0) return d < 0;
  return std::less<const dbPin*>()(a, b);
}

bool ComparePinsByCellIndexAndDir::operator()(const dbPin* a, const dbPin* b) const {
  if (a->_cell->_index != b->_cell->_index) return a->_cell->_index < b->_cell->_index;
  return ComparePinsByDirAndName()(a, b);
}

bool ComparePinsByCellIndexAndDir::operator()(const dbMasterPin* a, const dbMasterPin* b) const {
  // A master cell's name takes the place of the index that instance pins compare.
  const int c = a->_cell->_name.compare(b->_cell->_name);
  if (c != 0) return c < 0;
  return ComparePinsByDirAndName()(a, b);
}
