/*
 * Sets up the hypergraph of a bin partitioning problem and, on request, names its nodes and nets.
 * The constructor leaves the graph nameless. nameAfterParent reads the node mapping as it stands
 * when called, so a cell not mapped by then gets a made-up name.
 */
#include "topdown/subHGForBrova.h"

#include <climits>
#include <string>
#include <vector>

#include "HGraph/hgParam.h"

SubHGraphForBrova::SubHGraphForBrova(unsigned numTerminals, unsigned numNonTerminals,
                                     unsigned numEdges)
    : SubHGraph(numTerminals + numNonTerminals, 1, HGraphParameters()) {
  if (numEdges != UINT_MAX) {
    _edgeMapping = std::make_shared<Mapping>(numEdges, 2147483647u);
    for (unsigned j = 0; j < numEdges; ++j) (*_edgeMapping)[j] = 0;
  }
  _numTerminals = numTerminals;
  clearNameMaps();
  clearNames();
  // The two part anchors weigh nothing.
  if (getNumNodes() > 0) setWeight(0, 0.0);
  if (getNumNodes() > 1) setWeight(1, 0.0);
}

SubHGraphForBrova::~SubHGraphForBrova() = default;

void SubHGraphForBrova::nameAfterParent(const HGraphFixed& parent) {
  const unsigned n = getNumNodes();
  const unsigned m = getNumEdges();
  _nodeNameMap.clear();
  _netNameMap.clear();
  _nodeNames.assign(n, std::string());
  _netNames.assign(m, std::string());
  _nodeNameMap.reserve(n);
  _netNameMap.reserve(m);
  // A taken name grows until it is free: a second "x" becomes "x+", a third "x++".
  auto give = [this](unsigned i, std::string name) {
    while (_nodeNameMap.contains(name)) name += "+";
    _nodeNameMap.assign(name, i);
    _nodeNames[i] = std::move(name);
  };
  // Cells first, so that they keep their names whatever the terminals take.
  std::vector<unsigned> unnamed;
  for (unsigned i = 0; i < n; ++i) {
    const unsigned p = i < _nodeMapping.getSourceSize() ? _nodeMapping[i] : UINT_MAX;
    // Nodes without a valid parent index wait with the terminals for the second pass.
    if (i < _numTerminals || p >= parent.getNumNodes()) {
      unnamed.push_back(i);
      continue;
    }
    std::string name = parent.getNodeByIdx(p).getName();
    give(i, name.empty() ? parent.makeUpNodeName(p) : std::move(name));
  }
  // Terminal 0 becomes "PART0", or "PART0+" if a cell already has that name.
  for (unsigned i : unnamed) give(i, "PART" + std::to_string(i));
  for (unsigned j = 0; j < m; ++j) {
    _netNames[j] = makeUpNetName(j);
    _netNameMap.assign(_netNames[j], j);
  }
  _namesExist = _mapsExist = true;
}
