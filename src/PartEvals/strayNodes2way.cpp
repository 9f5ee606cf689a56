/*
 * Charges each net the smaller of its two tallies, rebuilding the tallies first, then the cost
 * bound and the costs.
 */
#include "PartEvals/strayNodes2way.h"

#include "HGraph/hgFixed.h"

StrayNodes2way::StrayNodes2way(const PartitioningProblem& problem, const Partitioning& part,
                               unsigned terminalsCountAs)
    : TalliesWCosts2way(problem, part, terminalsCountAs) {
  StrayNodes2way::reinitializeProper();
}

// Tallies and costs wait for resetTo(); until then the cost bound stays at UINT_MAX.
StrayNodes2way::StrayNodes2way(const PartitioningProblem& problem, unsigned terminalsCountAs)
    : TalliesWCosts2way(problem, terminalsCountAs) {}

StrayNodes2way::StrayNodes2way(const HGraphFixed& hgraph, const Partitioning& part,
                               unsigned terminalsCountAs)
    : TalliesWCosts2way(hgraph, part, terminalsCountAs) {
  StrayNodes2way::reinitializeProper();
}

void StrayNodes2way::reinitialize() {
  NetTallies2way::reinitializeProper();
  reinitializeProper();
}

void StrayNodes2way::reinitializeProper() {
  unsigned mx = 0;
  for (const auto& t : _tallies) mx = std::max(mx, t[0] + t[1]);
  // The smaller of two counts is at most half their sum: a net of 7 modules costs at most 3, when
  // split 4 to 3.
  _maxNetCost = mx / 2;
  updateAllCosts();
}
