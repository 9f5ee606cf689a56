/*
 * Keeps pins consistent with the nodes they sit on. Offsets are recomputed when a node turns, and
 * node names are resolved to indices that separate blocks from terminals.
 */
#include "floorplanner/Net.h"

#include <iostream>
#include <map>

#include "ZovCommon/zovassert.h"
#include "floorplanner/Node.h"

namespace dovrelfp {

// Starts from the N offsets rather than the current ones, so repeated turns do not accumulate. For
// E, (0.3, -0.1) becomes (-0.1, -0.3).
void pin::changeOrient(ORIENT o) {
  _orient = o;
  const float ox = _origOffsetX, oy = _origOffsetY;
  switch (o) {
    case N:
      _offsetX = ox;
      _offsetY = oy;
      break;
    case E:
      _offsetX = oy;
      _offsetY = -ox;
      break;
    case S:
      _offsetX = -ox;
      _offsetY = -oy;
      break;
    case W:
      _offsetX = -oy;
      _offsetY = ox;
      break;
    // The F cases negate x first and then turn like their plain counterparts.
    case FN:
      _offsetX = -ox;
      _offsetY = oy;
      break;
    case FE:
      _offsetX = oy;
      _offsetY = ox;
      break;
    case FS:
      _offsetX = ox;
      _offsetY = -oy;
      break;
    case FW:
      _offsetX = -oy;
      _offsetY = -ox;
      break;
    default:
      std::cout << "ERROR in changeOrient " << std::endl;
      break;
  }
}

int Nets::getNumPins() const {
  std::size_t n = 0;
  for (const Net& net : _nets) n += net._pins.size();
  return static_cast<int>(n);
}

// Terminals are entered last, so a name shared with a block resolves to the terminal.
void Nets::updateNodeInfo(Nodes& nodes) {
  struct Entry {
    int index;
    bool isTerminal;
  };
  std::map<std::string, Entry> byName;
  for (const Node& n : nodes._nodes) byName[n._name] = Entry{n._index, false};
  for (const Node& n : nodes._terminals) byName[n._name] = Entry{n._index, true};

  // Line numbers are quoted only when there is exactly one per pin; k then walks them in net
  // order.
  const bool haveLines = _srcLines.size() == static_cast<std::size_t>(getNumPins());
  std::size_t k = 0;
  for (Net& net : _nets)
    for (pin& p : net._pins) {
      auto it = byName.find(p._nodeName);
      if (it == byName.end()) {
        if (haveLines)
          zovfatalNow("pin of net " << net._name << " on unknown node " << p._nodeName << " (in "
                                    << _srcFile << ", line " << _srcLines[k] << ")\n");
        zovfatalNow("pin of net " << net._name << " on unknown node " << p._nodeName << "\n");
      }
      p._isTerminal = it->second.isTerminal;
      p._nodeIndex = it->second.index;
      ++k;
    }
}

void Nets::initName2IdxMap() {
  // Existing entries stay, and of nets sharing a name the last one wins.
  for (std::size_t i = 0; i < _nets.size(); ++i) _name2IdxMap[_nets[i]._name] = static_cast<int>(i);
}

}  // namespace dovrelfp
