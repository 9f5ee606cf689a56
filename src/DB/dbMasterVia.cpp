/*
 * Finds the layer a path reaches through a via and prints the via as text, both from its three
 * layer slots, of which some may be null.
 */
#include "DB/dbMasterVia.h"

#include <ostream>

#include "DB/dbContext.h"

bool dbMasterVia::otherLayer(unsigned fromLayer, unsigned& toLayer) const {
  const dbLayer* routing[2] = {nullptr, nullptr};
  unsigned n = 0;
  for (const dbLayer* l : _layers)
    if (l && l->_type == dbLayer::ROUTING && n < 2) routing[n++] = l;
  if (n < 2) return false;
  const unsigned a = static_cast<unsigned>(routing[0]->_index);
  const unsigned b = static_cast<unsigned>(routing[1]->_index);
  // With routing layers 2 and 4, coming from 2 gives 4, while 4 or an unrelated 7 gives 2.
  toLayer = fromLayer == a ? b : a;
  return true;
}

void dbMasterVia::print(std::ostream& os) const {
  os << "VIA " << _name << (_isDefault ? " DEFAULT" : "") << "\n";
  if (_resistance > -1) os << "  RESISTANCE " << _resistance << " ;\n";
  for (unsigned k = 0; k < 3; ++k) {
    os << "  LAYER " << (_layers[k] ? _layers[k]->_name : std::string()) << " ;\n";
    const BBox& r = _rects[k];
    os << "    RECT " << r.xMin << " " << r.yMin << " " << r.xMax << " " << r.yMax << " ;\n";
  }
  os << "END " << _name << "\n";
}
