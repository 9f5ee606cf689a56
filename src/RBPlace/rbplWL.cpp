// Wirelength shortcuts: the evaluators of pinPlEval on any placement and
// netlist, with this placement's free-shape options.
#include "HGraph/hgWDims.h"
#include "Placement/pinPlEval.h"
#include "RBPlace/rbplace.h"

// The one evaluator here that reads _params: its two free-shape flags go along, so the same
// arguments can give different results on placements with different parameters.
double RBPlacement::evalHPWL(const PlacementWOrient& pl, const HGraphWDimensions& hg,
                             bool usePinOffsets) const {
  return pinPlEval::evalHPWL(pl, hg, usePinOffsets, _params.centerOfGravityFSFP,
                             _params.pinToPinFSFP);
}

// Depends on the arguments alone; the free-shape flags of this placement play no part.
double RBPlacement::evalTraditionalHPWL(const PlacementWOrient& pl, const HGraphWDimensions& hg,
                                        bool usePinOffsets) const {
  return pinPlEval::evalTraditionalHPWL(pl, hg, usePinOffsets);
}

double RBPlacement::evalTraditionalWeightedHPWL(const PlacementWOrient& pl,
                                                const HGraphWDimensions& hg,
                                                bool usePinOffsets) const {
  return pinPlEval::evalTraditionalWeightedHPWL(pl, hg, usePinOffsets);
}

// Chosen by the call itself, whatever _params says; evalHPWL is the entry that follows the flags.
double RBPlacement::evalFSFPPinToPinHPWL(const PlacementWOrient& pl, const HGraphWDimensions& hg,
                                         bool usePinOffsets) const {
  return pinPlEval::evalFSFPPinToPinHPWL(pl, hg, usePinOffsets);
}

double RBPlacement::evalFSFPCenterOfGravityHPWL(const PlacementWOrient& pl,
                                                const HGraphWDimensions& hg,
                                                bool usePinOffsets) const {
  return pinPlEval::evalFSFPCenterOfGravityHPWL(pl, hg, usePinOffsets);
}

// The pair comes back as the evaluator made it, without being summed.
std::pair<double, double> RBPlacement::evalXYHPWL(const PlacementWOrient& pl,
                                                  const HGraphWDimensions& hg,
                                                  bool usePinOffsets) const {
  return pinPlEval::evalXYHPWL(pl, hg, usePinOffsets);
}

double RBPlacement::evalWeightedWL(const PlacementWOrient& pl, const HGraphWDimensions& hg,
                                   bool usePinOffsets) const {
  return pinPlEval::evalWeightedWL(pl, hg, usePinOffsets);
}

// The list of nets is passed by reference, so a long list is not copied here.
double RBPlacement::evalNetsHPWL(const PlacementWOrient& pl, const HGraphWDimensions& hg,
                                 const std::vector<unsigned>& nets, bool usePinOffsets) const {
  return pinPlEval::evalNetsHPWL(pl, hg, nets, usePinOffsets);
}

// The evaluator's last argument is fixed to false, so callers of this shortcut cannot switch it
// on.
double RBPlacement::oneNetHPWL(const PlacementWOrient& pl, const HGraphWDimensions& hg,
                               unsigned net, bool usePinOffsets) const {
  return pinPlEval::oneNetHPWL(pl, hg, net, usePinOffsets, false);
}

// Touches no member, yet it is not const and so cannot be called through a const placement.
std::pair<double, double> RBPlacement::oneNetXYHPWL(const PlacementWOrient& pl,
                                                    const HGraphWDimensions& hg, unsigned net,
                                                    bool usePinOffsets) {
  return pinPlEval::oneNetXYHPWL(pl, hg, net, usePinOffsets);
}

// The cells arrive by value, so the caller's list stays unchanged whatever the evaluator does with
// its argument. There is no choice about pin offsets here.
double RBPlacement::calcInstHPWL(const PlacementWOrient& pl, const HGraphWDimensions& hg,
                                 std::vector<unsigned> cells) {
  return pinPlEval::calcInstHPWL(pl, hg, cells);
}

// Like the two above, this needs a non-const placement although it changes nothing in it directly.
Point RBPlacement::calcMeanLoc(const PlacementWOrient& pl, const HGraphWDimensions& hg,
                               unsigned cell, bool usePinOffsets) {
  return pinPlEval::calcMeanLoc(pl, hg, cell, usePinOffsets);
}
