/*
 * Collects one net's wiring piece by piece and keeps its counts and length sums current, so that
 * print can give totals without walking the pieces. addElement stores each piece in _elements, in
 * the order added, and again in _vias or _segments. The wires are either those recorded in _wires
 * or, failing that, worked out from how the pieces join.
 */
#include "DB/dbRoutedNet.h"

#include <cmath>
#include <cstring>
#include <ostream>

#include "DB/dbContext.h"
#include "ZovCommon/zovassert.h"

void dbRoutedNet::setType(const char* word) {
  _type = std::strcmp(word, "ROUTED") == 0     ? 1
          : std::strcmp(word, "FIXED") == 0    ? 2
          : std::strcmp(word, "COVER") == 0    ? 3
          : std::strcmp(word, "NOSHIELD") == 0 ? 4
                                               : 0;
}

void dbRoutedNet::addElement(const dbRoutingElement& e, const dbLayer& layer) {
  if (_type == 0) _type = 1;
  _elements.push_back(e);
  if (e._type == dbRoutingElement::VIA) {
    _vias.push_back(e);
    ++_numVias;
    return;
  }
  _segments.push_back(e);
  // Lengths are signed: a segment from x = 10 to x = 4 has length -6 and adds 6 here.
  const double len = std::fabs(e._length);
  switch (e._direction) {
    case dbRoutingElement::HORIZONTAL:
      ++_numHorizSegments;
      _horizLength += len;
      if (layer._direction == dbLayer::VERTICAL) {
        ++_numWrongWay;
        _horizWWLength += len;
      }
      break;
    case dbRoutingElement::VERTICAL:
      ++_numVertSegments;
      _vertLength += len;
      if (layer._direction == dbLayer::HORIZONTAL) {
        ++_numWrongWay;
        _vertWWLength += len;
      }
      break;
    // A segment between two equal points has direction NONE and ends up here.
    default:
      zovfatalNow("Segment must be in rectilinear space (net " << _name << ")");
  }
}

void dbRoutedNet::print(std::ostream& os) const {
  os << "Net: " << _name << "\n";
  os << "  Via = " << _numVias << "\n";
  os << "  Segment = " << _numHorizSegments << " H, " << _numVertSegments << " V\n";
  os << "  Length   = " << _horizLength << " H, " << _vertLength << " V\n";
  os << "  WWLength = " << _horizWWLength << " H, " << _vertWWLength << "\n";
  if (_type == 0) return;
  os << "  Route:\n";
  for (const dbRoutingElement& e : _elements) {
    os << "    ";
    e.print(os);
    os << " \n";
  }
}

std::vector<dbRoutedNet::Wire> dbRoutedNet::wires() const {
  if (!_wires.empty() || _elements.empty()) return _wires;
  std::vector<Wire> out;
  const int type = _type == 0 ? 1 : _type;
  unsigned layer = 0;
  Point at;
  for (std::size_t k = 0; k < _elements.size(); ++k) {
    const dbRoutingElement& e = _elements[k];
    // The previous piece's _toLayer is compared, so a via does not break a wire: a segment on
    // layer 1, a via from 1 to 2 at its end and a layer 2 segment from that point make one wire.
    if (out.empty() || e._layer != layer || e._origin != at)
      out.push_back({type, e._layer, e._origin, false, k});
    layer = e._toLayer;
    at = e.getEnd();
  }
  return out;
}
