// Wirelength evaluators of a placed netlist. Point i of the placement is the
// lower-left corner of node i. Pin mode (true) uses pin offsets; centre mode
// uses node centres. A net without pins contributes 0 to every figure.
#ifndef PLACEMENT_PINPLEVAL_H
#define PLACEMENT_PINPLEVAL_H

#include <cstdint>
#include <utility>
#include <vector>

#include "Placement/placement.h"

class HGraphWDimensions;
namespace trinex {
struct point;
}

struct Pointf {
  float x;
  float y;
};

namespace pinPlEval {

// Half-perimeter of one net: pin coordinates rounded to float, extremes
// subtracted in double. Allocates nothing.
double oneNetHPWL(const PlacementWOrient& pl, const HGraphWDimensions& hg, unsigned netIdx,
                  bool pinMode, bool netWeighted);
// The sums of oneNetHPWL over all nets in index order, bit for bit (the
// weighted one of len * net weight, evalWeightedWL of len * netCostFactor).
// They keep a per-thread table of 32 bytes per node (16 in centre mode)
// between calls, so that a call allocates nothing once it is large enough.
double evalTraditionalHPWL(const PlacementWOrient& pl, const HGraphWDimensions& hg, bool pinMode);
double evalTraditionalWeightedHPWL(const PlacementWOrient& pl, const HGraphWDimensions& hg,
                                   bool pinMode);
double evalFSFPPinToPinHPWL(const PlacementWOrient& pl, const HGraphWDimensions& hg, bool pinMode);
double evalFSFPCenterOfGravityHPWL(const PlacementWOrient& pl, const HGraphWDimensions& hg,
                                   bool pinMode);
double evalHPWL(const PlacementWOrient& pl, const HGraphWDimensions& hg, bool pinMode,
                bool centerOfGravity, bool pinToPin);
double evalWeightedWL(const PlacementWOrient& pl, const HGraphWDimensions& hg, bool pinMode);

std::pair<double, double> oneNetXYHPWL(const PlacementWOrient& pl, const HGraphWDimensions& hg,
                                       unsigned netIdx, bool pinMode);
std::pair<double, double> evalXYHPWL(const PlacementWOrient& pl, const HGraphWDimensions& hg,
                                     bool pinMode);

double oneNetHPWL_BI1ST(const PlacementWOrient& pl, const HGraphWDimensions& hg, unsigned netIdx,
                        bool pinMode);
double evalHPWL_BI1ST(const PlacementWOrient& pl, const HGraphWDimensions& hg, bool pinMode);

// Self-contained: own buffers; leaves the trinex package prepared.
double oneNetHPWL_Trinex(const PlacementWOrient& pl, const HGraphWDimensions& hg, unsigned netIdx,
                         bool pinMode);
// Caller-provided buffers (room for 8 points and 8 entries per pin of the
// net) and the package already prepared by the caller for that many points.
double oneNetHPWL_Trinex(const PlacementWOrient& pl, const HGraphWDimensions& hg, unsigned netIdx,
                         bool pinMode, trinex::point* pts, std::int64_t* tree);
double evalHPWL_Trinex(const PlacementWOrient& pl, const HGraphWDimensions& hg, bool pinMode);

double evalNetsHPWL(const PlacementWOrient& pl, const HGraphWDimensions& hg,
                    const std::vector<unsigned>& nets, bool pinMode);
double calcInstHPWL(const PlacementWOrient& pl, const HGraphWDimensions& hg,
                    const std::vector<unsigned>& nodes);
Point calcMeanLoc(const PlacementWOrient& pl, const HGraphWDimensions& hg, unsigned node,
                  bool pinMode);

// Union-find helpers of the centre-of-gravity evaluator.
unsigned set_of_b(unsigned node, const std::vector<int>& parent);
void join_b(unsigned a, unsigned b, std::vector<int>& parent, bool direction);

// Net-degree factor of a net with `pins` pins.
double netCostFactor(unsigned pins);

}  // namespace pinPlEval

#endif
