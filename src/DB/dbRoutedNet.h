// The routed wiring of one DEF net with its segment and via counts and its
// horizontal, vertical and wrong-way lengths.
#ifndef DB_DBROUTEDNET_H
#define DB_DBROUTEDNET_H

#include <climits>
#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

#include "DB/dbRoutingElement.h"

class dbLayer;

class dbRoutedNet {
 public:
  dbRoutedNet(const char* name, unsigned netIndex) : _name(name), _netIndex(netIndex) {}

  // 1 "ROUTED", 2 "FIXED", 3 "COVER", 4 "NOSHIELD" (exact case), 0 otherwise.
  void setType(const char* word);
  // Appends a piece and updates the counts and sums; `layer` is the layer
  // the piece is on (for a via, the one before it).
  void addElement(const dbRoutingElement& e, const dbLayer& layer);
  void print(std::ostream& os) const;

  std::string _name;
  unsigned _netIndex;  // UINT_MAX: the netlist has no net of this name
  int _type = 0;
  std::vector<dbRoutingElement> _elements;
  std::vector<dbRoutingElement> _segments;
  std::vector<dbRoutingElement> _vias;
  unsigned _numVias = 0;
  unsigned _numHorizSegments = 0;
  unsigned _numVertSegments = 0;
  unsigned _numWrongWay = 0;
  double _horizLength = 0;
  double _vertLength = 0;
  double _horizWWLength = 0;
  double _vertWWLength = 0;

  // How the wiring was written, so that it can be written back as read:
  // one entry per wire (a layer part and what follows it up to NEW, "+" or
  // ";"), and the extension values written inside points.
  struct Wire {
    int type;  // keyword of its statement, numbered as _type
    unsigned layer;
    Point start;
    bool taper;
    std::size_t firstElement;  // its first piece in _elements
  };
  struct Extension {
    std::size_t point;  // points of the net counted in file order from 0
    double value;
  };
  std::vector<Wire> _wires;
  std::vector<Extension> _extensions;
  // _wires, or, for pieces added without them, one wire per run of pieces
  // that join end to start on one layer.
  std::vector<Wire> wires() const;
};

#endif
