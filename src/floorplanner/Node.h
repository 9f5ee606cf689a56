// Blocks and terminals of a floorplanning instance.
#ifndef FLOORPLANNER_NODE_H
#define FLOORPLANNER_NODE_H

#include <string>
#include <vector>

#include "floorplanner/Net.h"
#include "floorplanner/fpTypes.h"

namespace dovrelfp {

struct NodePin {
  unsigned netIndex = 0;
  unsigned pinOffset = 0;
};

class Node {
 public:
  // Starts at the least aspect ratio: width = sqrt(area * minAR).
  Node(const std::string& name, float area, float minAR, float maxAR, int index, bool isTerminal);

  // Turns the node and its pins; width and height swap on a change of parity.
  void changeOrient(ORIENT o, Nets& nets);
  // After reading: sizes given for N swap for a quarter turn, once; pins
  // follow from their offsets for N.
  void syncOrient(Nets& nets);
  bool calcAllPinsAtCenter(Nets& nets) const;

  float _area;
  float _minAR;
  float _maxAR;
  float _width;
  float _height;
  ORIENT _orient = N;
  bool _isOrientFixed = false;
  float _slackX = 0.f;
  float _slackY = 0.f;
  int _index;
  bool _isTerminal;
  bool _isMacro = false;
  bool _needsFP = false;
  Point _placement;
  std::vector<NodePin> _pins;
  std::vector<int> _subBlocks;
  std::string _name;
  bool _allPinsAtCenter = false;
  // Width and height still belong to N; cleared once they follow _orient.
  bool _swapDimsOnSync = true;
};

// The rows that the export gives an outline, on a grid of unit 10^-unitDigits
// (unitDigits below 0 for units of 10 and more): numRows rows one unit high,
// at y = 0, 1, 2, ... units, each of numSites sites one unit wide from x = 0.
struct BrovaRowSet {
  long numRows = 0;
  long numSites = 0;
  int unitDigits = 0;
  // n units as the nearest double.
  double length(long n) const;
  // n units as text: a decimal number without exponent or trailing zeros.
  std::string text(long n) const;
};
// The longer side of the outline spans at least this many units of the grid,
// and fewer than ten times as many.
inline constexpr double kMinGridSteps = 300;

class Nodes {
 public:
  Nodes() = default;
  // Reads <base>.blocks, then <base>.pl.
  explicit Nodes(const char* baseName);
  Nodes(const Nodes& other) = default;
  Nodes& operator=(const Nodes& other) = default;

  void updatePlacement(int i, bool isTerminal, float x, float y);
  // Stores the orientation only (readers); above 7 is fatal.
  void updateOrient(int i, bool isTerminal, ORIENT o);
  void updateHW(int i, bool isTerminal, float w, float h);

  float getNodeWidth(unsigned i) const { return _nodes[i]._width; }
  float getNodeHeight(unsigned i) const { return _nodes[i]._height; }
  void putNodeWidth(unsigned i, float w) { _nodes[i]._width = w; }
  void putNodeHeight(unsigned i, float h) { _nodes[i]._height = h; }
  float getNodesArea() const;
  void changeOrient(unsigned i, ORIENT o, Nets& nets) { _nodes[i].changeOrient(o, nets); }
  float getMinHeight() const;
  float getMinWidth() const;
  void initNodesFastPOAccess(Nets& nets, bool clearAll);
  void updatePinsInfo(Nets& nets);

  std::vector<float> getXLocs() const;
  std::vector<float> getYLocs() const;
  std::vector<float> getNodeWidths() const;
  std::vector<float> getNodeHeights() const;

  unsigned getNumNodes() const { return static_cast<unsigned>(_nodes.size()); }
  unsigned getNumTerminals() const { return static_cast<unsigned>(_terminals.size()); }
  Node& getNode(bool isTerminal, int i) { return isTerminal ? _terminals[i] : _nodes[i]; }
  const Node& getNode(bool isTerminal, int i) const {
    return isTerminal ? _terminals[i] : _nodes[i];
  }

  void parseNodes(const char* fileName);
  void parsePl(const char* fileName);

  // Writers: base names, the suffix is appended.
  void saveNodes(const char* baseName) const;
  void saveBrovaNodes(const char* baseName) const;
  void saveBrovaPl(const char* baseName) const;
  void saveBrovaScl(const char* baseName, float AR, float maxWS) const;
  // The rows that saveBrovaScl writes for the outline.
  BrovaRowSet brovaRowSet(float AR, float maxWS) const;
  void savePl(const char* baseName) const;

  std::vector<Node> _nodes;
  std::vector<Node> _terminals;
};

}  // namespace dovrelfp

#endif
