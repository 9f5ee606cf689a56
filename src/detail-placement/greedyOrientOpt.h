// Greedy flipping: cells are mirrored in place, largest wirelength saving
// first, while the saving exceeds the cut-off. Movable macros are first
// mirrored about the horizontal axis, then every movable core node about
// the vertical axis.
#ifndef DETAIL_PLACEMENT_GREEDYORIENTOPT_H
#define DETAIL_PLACEMENT_GREEDYORIENTOPT_H

#include <vector>

#include "Combi/bitBoard.h"
#include "geometry/bbox.h"
#include "orientOptXFace.h"

// Pin ids, pins numbered node by node in net-list order; looked up from the
// node side (first[node] + position in its net list) and from the net side
// (first[net] + position in its node list).
struct OrientPinMap {
  std::vector<unsigned> first;
  std::vector<unsigned> pins;
  unsigned get(unsigned owner, unsigned pos) const { return pins[first[owner] + pos]; }
};

// The horizontal flip (mirror about the vertical axis) and the vertical one.
Orient flipHoriz(Orient o);
Orient flipVert(Orient o);

class GreedyOrientOpt : public OrientOptXFace {
 public:
  GreedyOrientOpt(const RBPlacement& placement, const OrientOptParameters& params);
  // One horizontal pass over the database's core cells whose masters may be
  // mirrored about the vertical axis; pins are points.
  GreedyOrientOpt(const DB& db, const OrientOptParameters& params);

  void optimizeHoriz(const RBPlacement& placement, std::vector<BBox>& netBoxes,
                     BitBoard& candidates, const OrientPinMap& nodeNetPins,
                     const OrientPinMap& netNodePins);
  void optimizeVert(const RBPlacement& placement, std::vector<BBox>& netBoxes, BitBoard& candidates,
                    const OrientPinMap& nodeNetPins, const OrientPinMap& netNodePins);

 private:
  // Flips the top candidate while its gain exceeds the cut-off and brings the
  // costs and gains its flip can change up to date. netBox(e) rebuilds net
  // e's box under the current orientations; forNodes(e, f) calls f for every
  // node (cell) on net e, repeats included.
  template <class Flip, class NetBox, class ForNodes>
  void flipWhileGaining(Flip flip, std::vector<BBox>& netBoxes, const BitBoard& candidates,
                        std::vector<double>& curCost, std::vector<double>& flCost,
                        std::vector<double>& gains,
                        const std::vector<std::vector<unsigned>>& affected, unsigned numNodes,
                        NetBox netBox, ForNodes forNodes);

  void optimize(bool horiz, const RBPlacement& placement, std::vector<BBox>& netBoxes,
                BitBoard& candidates, const OrientPinMap& nodeNetPins,
                const OrientPinMap& netNodePins);
};

#endif
