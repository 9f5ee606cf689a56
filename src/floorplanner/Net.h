// Nets of a floorplanning instance: pins with offsets from their node's
// centre (fractions of its size), turned with the node's orientation.
#ifndef FLOORPLANNER_NET_H
#define FLOORPLANNER_NET_H

#include <string>
#include <unordered_map>
#include <vector>

#include "floorplanner/fpTypes.h"

namespace dovrelfp {

class Nodes;

class pin {
 public:
  pin() = default;
  // Offsets are fractions for orientation N; the current ones start equal.
  pin(const std::string& nodeName, bool isTerminal, float offsetX, float offsetY, int netIndex,
      int nodeIndex = 0)
      : _origOffsetX(offsetX),
        _origOffsetY(offsetY),
        _offsetX(offsetX),
        _offsetY(offsetY),
        _nodeName(nodeName),
        _isTerminal(isTerminal),
        _nodeIndex(nodeIndex),
        _netIndex(netIndex) {}

  // Current offsets from those of orientation N.
  void changeOrient(ORIENT o);

  float _origOffsetX = 0.f;
  float _origOffsetY = 0.f;
  float _offsetX = 0.f;
  float _offsetY = 0.f;
  ORIENT _orient = N;
  std::string _nodeName;
  bool _isTerminal = false;
  int _nodeIndex = 0;
  int _netIndex = 0;
};

class Net {
 public:
  Net() = default;
  Net(const std::string& name, int index, float weight = 1.f)
      : _index(index), _name(name), _weight(weight) {}

  std::vector<pin> _pins;
  int _index = 0;
  std::string _name;
  float _weight = 1.f;
};

class Nets {
 public:
  Nets() = default;
  // Reads <base>.nets, then <base>.wts.
  explicit Nets(const char* baseName);

  int getNumPins() const;
  // Resolves every pin's node index and terminal flag from its node name; a
  // name that is no node is a fatal report.
  void updateNodeInfo(Nodes& nodes);
  void putName2IdxEntry(const std::string& name, int idx) { _name2IdxMap[name] = idx; }
  void initName2IdxMap();
  // 0, and an entry, for a name not in the map.
  int getIdxFrmName(const std::string& name) { return _name2IdxMap[name]; }
  bool hasName(const std::string& name) const { return _name2IdxMap.count(name) != 0; }

  void parseNets(const char* fileName);
  void parseWts(const char* fileName);

  unsigned size() const { return static_cast<unsigned>(_nets.size()); }

  std::vector<Net> _nets;
  std::unordered_map<std::string, int> _name2IdxMap;

  // Where the pins were read (file, line per pin in net order), for reports.
  std::string _srcFile;
  std::vector<int> _srcLines;
};

}  // namespace dovrelfp

#endif
