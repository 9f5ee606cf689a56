// Options under which a netlist hypergraph is built: net-size threshold,
// big-net removal, pin directions of the dimensioned reader, incidence-list
// sorting and the net topology of shredded cells.
#ifndef HGRAPH_HGPARAM_H
#define HGRAPH_HGPARAM_H

#include <climits>
#include <iosfwd>

#include "ZovCommon/verbosity.h"

class HGraphParameters {
 public:
  // Values of nodeSortMethod and edgeSortMethod.
  enum SortMethod : unsigned { NoSort = 0, ByIndex = 1, AscendingDegree = 2, DescendingDegree = 3 };
  // Values of shredTopology.
  enum ShredTopology : unsigned { SingleNet = 0, Grid = 1, Star = 2 };

  // A net with more pins than this is removed or stripped by finalize.
  unsigned netThreshold = UINT_MAX;
  bool removeBigNets = false;
  // The dimensioned net reader records I and O pins as B.
  bool makeAllSrcSnk = true;
  unsigned nodeSortMethod = NoSort;
  unsigned edgeSortMethod = NoSort;
  unsigned shredTopology = Grid;
  Verbosity verbosity;

  HGraphParameters() = default;
  // Options -hgRmBigNets, -hgNetThreshold, -skipNetsLargerThan,
  // -hgMakeAllSrcSnk, -hgNodeSort, -hgEdgeSort, -shredTopology; -h/-help print
  // the option list and keep the defaults.
  HGraphParameters(int argc, const char* const argv[]);
  HGraphParameters(const HGraphParameters&) = default;
  HGraphParameters& operator=(const HGraphParameters&) = default;

  // "no sort", "by index", ...; "Single Net", "Grid", "Star".
  static const char* sortMethodName(unsigned method);
  static const char* shredTopologyName(unsigned topology);
};

std::ostream& operator<<(std::ostream& os, const HGraphParameters& p);

#endif
