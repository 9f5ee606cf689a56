// A via of the LEF file: up to three layers with a rectangle each.
#ifndef DB_DBMASTERVIA_H
#define DB_DBMASTERVIA_H

#include <iosfwd>
#include <string>

#include "geometry/bbox.h"

class dbLayer;

class dbMasterVia {
 public:
  dbMasterVia(std::string name, unsigned index) : _name(std::move(name)), _index(index) {}

  // The layer a path through this via is on after it, coming from
  // `fromLayer`: the other of its two routing layers, or the first of them
  // from any other layer. False when the via has not two routing layers.
  bool otherLayer(unsigned fromLayer, unsigned& toLayer) const;
  void print(std::ostream& os) const;

  std::string _name;
  unsigned _index;
  const dbLayer* _layers[3] = {nullptr, nullptr, nullptr};  // in LAYER order
  BBox _rects[3];                                           // as written
  double _resistance = -1.0;
  bool _isDefault = false;
};

#endif
