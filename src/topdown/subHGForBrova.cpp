#include "topdown/subHGForBrova.h"

#include <climits>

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
