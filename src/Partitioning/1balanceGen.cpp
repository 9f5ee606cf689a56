/*
 * Builds starting assignments with four generators that differ in how they treat capacity.
 * AllToOneGen takes its constraints from the problem and ignores what the slot held; the others
 * read the slot's allowed partitions on entry and narrow each node to one. SBGWeightRand follows
 * the remaining room closely, SBGRandDutt applies a simple room test, and SBGRandVeryIllegal
 * ignores capacities. The call counter and the random generators are static, so successive calls
 * continue the same sequences even through different objects.
 */
#include "Partitioning/1balanceGen.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "HGraph/hgFixed.h"
#include "Stats/stats.h"
#include "ZovCommon/zovassert.h"

// Advances once per completed call and is shared by all instances, so repeated starts rotate
// through the partitions.
unsigned AllToOneGen::counter = 0;
RandomRawUnsignedT<RandomKernel250> SBGWeightRand::_ru(UINT_MAX, Verbosity("silent"));
RandomRawUnsignedT<RandomKernel250> SBGRandDutt::_ru(UINT_MAX, Verbosity("silent"));
RandomRawUnsignedT<RandomKernel250> SBGRandVeryIllegal::_ru(UINT_MAX, Verbosity("silent"));

namespace {
// Uses a relative tolerance of one millionth, or an absolute one when either value is 0, where a
// relative test could not pass for unequal values. 1000000 and 1000000.5 count as equal, 1 and
// 1.00001 do not.
bool nearlyEqual(double a, double b) {
  const double d = std::fabs(a - b);
  if (a == 0 || b == 0) return d < 1e-6;
  return d < 1e-6 * std::fabs(a) && d < 1e-6 * std::fabs(b);
}
}  // namespace

std::vector<double> AllToOneGen::generateSoln(Partitioning& soln) {
  const unsigned k = _problem.getNumPartitions();
  zovfatal(k >= 1, " AllToOneGen needs at least one partition");
  const HGraphFixed& hg = _problem.getHGraph();
  const Partitioning& fixed = _problem.getFixedConstr();
  std::vector<double> areas(k, 0.0);
  // With three partitions and a counter of 4 the start is 1, so each node tries partitions 1, 2, 0
  // in that order.
  const unsigned s = counter % k;
  for (unsigned i = 0; i < hg.getNumNodes(); ++i) {
    unsigned p = s;
    bool found = false;
    for (unsigned step = 0; step < k; ++step, p = (p + 1) % k)
      if (fixed[i].isInPart(p)) {
        found = true;
        break;
      }
    zovfatal(found, " Node " << i << " can not go into any partition" << std::endl);
    soln[i].setToPart(p);
    areas[p] += hg.getWeight(i, 0);
  }
  ++counter;
  return areas;
}

// Keeps three remaining rooms per partition, against the minimum, the target and the maximum, and
// picks each node's partition at random by the tightest room that still accepts it. The slot must
// hold allowed sets on entry, not an earlier solution, or those choices would act as constraints.
std::vector<double> SBGWeightRand::generateSoln(Partitioning& soln) {
  const unsigned k = _problem.getNumPartitions();
  const HGraphFixed& hg = _problem.getHGraph();
  const unsigned n = hg.getNumNodes();
  zovfatal(n >= k, "not enough nodes / partition");
  zovfatal(soln.size() >= n, "Size mismatch in SBGWeightRand: HGraph.nodes == "
                                 << n << ", Partitioning.size() == " << soln.size() << "\n");

  std::vector<double> minRoom(k), targetRoom(k), maxRoom(k), caps(k), chances(k);
  std::vector<char> isCand(k);
  for (unsigned p = 0; p < k; ++p) {
    minRoom[p] = _problem.getMinCapacities()[p][0];
    targetRoom[p] = caps[p] = _problem.getCapacities()[p][0];
    maxRoom[p] = _problem.getMaxCapacities()[p][0];
  }
  const Partitioning& fixed = _problem.getFixedConstr();
  for (unsigned i = 0; i < n; ++i) {
    // The slot's own restrictions and the problem's fixed constraints must both hold; an empty
    // intersection is fatal.
    soln[i] &= fixed[i];
    zovfatal(!soln[i].isEmpty(), "no legal partitions for node");
  }

  // A fresh shuffle of near-equal weights for every start, in a copy: the
  // graph's cached weight order is shared with deterministic users.
  const std::vector<unsigned> order = hg.nodesSortedByWeightsWShuffle();

  double total = 0;
  // Walking the weight order from its end places heavy nodes while the rooms are still large and
  // leaves light ones to fill the gaps.
  for (std::size_t idx = order.size(); idx-- > 0;) {
    const unsigned node = order[idx];
    const double w = hg.getWeight(node, 0);
    total += w;
    zovfatal(w >= 0, "Negative nodeweight!");
    const PartitionIds allowed = soln[node];
    // A weightless node uses no room, so it goes to any allowed partition with equal chance.
    if (w == 0) {
      unsigned count = 0;
      for (unsigned p = 0; p < k; ++p) count += allowed.isInPart(p);
      if (count == 0) {
        std::cerr << " Node " << node << " is constrainted to " << allowed;
        zovfatal(false, " Node can't go to any partition ");
      }
      unsigned pick = _ru.draw() % count;
      bool placed = false;
      for (unsigned p = 0; p < k && !placed; ++p) {
        if (!allowed.isInPart(p)) continue;
        // Counts down over allowed partitions only. With {0,2,3} allowed and a pick of 1,
        // partition 0 is passed over and partition 2 is taken.
        if (pick-- == 0) {
          soln[node].setToPart(p);
          placed = true;
        }
      }
      zovfatal(placed, " Internal error: control should not reach here");
      continue;
    }

    // Each attempt loosens the limit: minimum, target, maximum, then no limit at all. The 0.0001
    // slack keeps rounding in the running subtractions from rejecting an exact fit.
    for (unsigned attempt = 0; attempt < 4; ++attempt) {
      unsigned numCand = 0;
      double least = 0;
      for (unsigned p = 0; p < k; ++p) {
        chances[p] = 0;
        isCand[p] = 0;
        if (!allowed.isInPart(p)) continue;
        double c;
        bool cand;
        switch (attempt) {
          case 0:
            cand = w <= minRoom[p] + 0.0001;
            c = minRoom[p];
            break;
          case 1:
            cand = w <= targetRoom[p] + 0.0001;
            c = targetRoom[p];
            break;
          case 2:
            cand = w <= maxRoom[p] + 0.0001;
            c = maxRoom[p];
            break;
          default:
            cand = true;
            // Reached when the node exceeds the maximum room everywhere it may go, so the smallest
            // overflow gets the best chance. A node of weight 10 with rooms 8 and 5 gets chances
            // 1/2 and 1/5.
            c = 1.0 / std::fabs(w - maxRoom[p]);
        }
        if (!cand) continue;
        isCand[p] = 1;
        chances[p] = c;
        if (numCand == 0 || c < least) least = c;
        ++numCand;
      }
      if (numCand == 0) {
        // The last attempt accepts each allowed partition, so finding none there means the node
        // has nowhere to go.
        zovfatal(attempt < 3, " Node " << node << " can't go into any partition ");
        continue;
      }
      // A room of 0 or less (a node lighter than the 0.0001 slack) leaves
      // the relative chances undefined: such candidates then share equally.
      if (!(least > 0) || !std::isfinite(least)) {
        for (unsigned p = 0; p < k; ++p) chances[p] = isCand[p] ? 1.0 : 0.0;
        // Matches the equal chances just set, so that the scaling in assignNodeToPartition divides
        // by a positive value.
        least = 1.0;
      }
      zovfatal(
          assignNodeToPartition(soln, node, numCand, least, minRoom, targetRoom, maxRoom, chances),
          "failed to assign to partition");
      break;
    }
  }

  double minTotal = 0, maxTotal = 0;
  for (unsigned p = 0; p < k; ++p) {
    minTotal += _problem.getMinCapacities()[p][0];
    maxTotal += _problem.getMaxCapacities()[p][0];
  }
  // The total can only fit if it lies between the sums of the minimums and of the maximums. Near
  // equality is accepted because both sides are rounded sums. Individual partitions may still
  // break their own limits when this passes.
  const bool aboveMin = total >= minTotal || nearlyEqual(total, minTotal);
  const bool belowMax = total <= maxTotal || nearlyEqual(total, maxTotal);
  if (!aboveMin || !belowMax) {
    std::cout << "total weight: " << total << std::endl
              << "maxArea: " << maxTotal << std::endl
              << "minArea: " << minTotal << std::endl;
    for (unsigned j = 0; j < k; ++j)
      std::cout << "mincap for p" << j << ": " << _problem.getMinCapacities()[j][0] << std::endl
                << "maxcap for p" << j << ": " << _problem.getMaxCapacities()[j][0] << std::endl;
    zovfatal(aboveMin, "legal solution is trivially impossible, total area is below minimum");
    zovfatal(false, "legal solution is trivially impossible, total area is above maximum");
  }

  std::vector<double> result(k);
  // Each placement subtracted its weight from the target room, so the difference is the weight
  // placed. A target of 50 with -3 left means 53.
  for (unsigned p = 0; p < k; ++p) result[p] = caps[p] - targetRoom[p];
  return result;
}

// Picks the partition, narrows the node to it and charges its weight to all three rooms, which may
// become negative. Partitions that are not candidates must have chance 0 and leastChance must be
// positive. The chances are rescaled in place, so the caller has to refill them for the next node.
bool SBGWeightRand::assignNodeToPartition(Partitioning& soln, unsigned node, unsigned numCandidates,
                                          double leastChance, std::vector<double>& minRoom,
                                          std::vector<double>& targetRoom,
                                          std::vector<double>& maxRoom,
                                          std::vector<double>& chances) {
  const unsigned k = static_cast<unsigned>(chances.size());
  unsigned chosen = k;
  // A sole candidate is found by its positive chance, without using a random number.
  if (numCandidates == 1) {
    for (unsigned p = 0; p < k; ++p)
      if (chances[p] > 0) {
        chosen = p;
        break;
      }
    if (chosen == k) return false;
  } else {
    // The least candidate weighs 1000; capped so the running sums of the
    // selection stay within 32 bits.
    const double scale = leastChance * 0.001;
    // Rooms of 2 and 5 give a scale of 0.002 and become 1000 and 2500.
    for (double& c : chances) c = std::min(1e8, c / scale);
    chosen = BiasedRandomSelection(chances, _ru);
  }
  soln[node].setToPart(chosen);
  const double w = _problem.getHGraph().getWeight(node, 0);
  minRoom[chosen] -= w;
  targetRoom[chosen] -= w;
  maxRoom[chosen] -= w;
  return true;
}

// Places nodes from the heavy end of the weight order, tossing a coin for each node allowed on
// both sides. Room starts at the maximum capacities.
std::vector<double> SBGRandDutt::generateSoln(Partitioning& soln) {
  zovfatal(_problem.getNumPartitions() == 2, " This ini soln generator is only good for 2 parts");
  const HGraphFixed& hg = _problem.getHGraph();
  const unsigned n = hg.getNumNodes();
  zovfatal(n >= 2, "not enough nodes / partition");
  double room[2] = {_problem.getMaxCapacities()[0][0], _problem.getMaxCapacities()[1][0]};
  const std::vector<unsigned>& order = hg.getNodesSortedByWeights();
  const double u = hg.getWeight(0, 0);
  for (std::size_t idx = order.size(); idx-- > 0;) {
    const unsigned node = order[idx];
    const double w = hg.getWeight(node, 0);
    PartitionIds& ids = soln[node];
    zovfatal(ids.isInPart(0) || ids.isInPart(1),
             "Node " << node << " cannot be assigned to a partition" << std::endl);
    // A node allowed on one side only skips the draw and the room test, but still uses up room
    // there.
    if (!ids.isInPart(0)) {
      ids.setToPart(1);
      room[1] -= w;
    } else if (!ids.isInPart(1)) {
      ids.setToPart(0);
      room[0] -= w;
    } else {
      unsigned e = _ru.draw() & 1u;
      // The drawn side is kept only if its room exceeds u + w; the other side is then taken
      // without a test. With u = 2, w = 5 and a room of 7 the node switches sides, because 7 is
      // not greater than 7.
      if (!(room[e] > u + w)) e = 1 - e;
      ids.setToPart(e);
      room[e] -= w;
    }
  }
  return {_problem.getMaxCapacities()[0][0] - room[0], _problem.getMaxCapacities()[1][0] - room[1]};
}

// Sends the high-degree end of the order to one randomly chosen side and scatters the rest,
// without consulting capacities, so the result can be far out of balance.
std::vector<double> SBGRandVeryIllegal::generateSoln(Partitioning& soln) {
  zovfatal(_problem.getNumPartitions() == 2, " This ini soln generator is only good for 2 parts");
  const HGraphFixed& hg = _problem.getHGraph();
  const unsigned n = hg.getNumNodes();
  zovfatal(n >= 2, "not enough nodes / partition");
  const std::vector<unsigned>& order = hg.getNodesSortedByDegrees();
  const unsigned side = _ru.draw() & 1u;
  // With 30 nodes u is 10, so the first 19 visited go to the chosen side and the last 11 draw. The
  // guard below keeps the unsigned subtraction from wrapping for small n.
  const unsigned u = n > 14 ? n / 3 : 5;
  // With fewer than 6 nodes every node draws its side.
  const unsigned numToSide = n > u + 1 ? n - 1 - u : 0;
  std::vector<double> areas(2, 0.0);
  unsigned visited = 0;
  // Nodes tied to one side also advance visited, so they use up places in the leading group.
  for (std::size_t idx = order.size(); idx-- > 0; ++visited) {
    const unsigned node = order[idx];
    PartitionIds& ids = soln[node];
    zovfatal(ids.isInPart(0) || ids.isInPart(1),
             "Node " << node << " cannot be assigned to a partition" << std::endl);
    unsigned p;
    if (!ids.isInPart(0)) {
      p = 1;
    } else if (!ids.isInPart(1)) {
      p = 0;
    } else if (visited < numToSide) {
      p = side;
    } else {
      p = _ru.draw() & 1u;
    }
    ids.setToPart(p);
    areas[p] += hg.getWeight(node, 0);
  }
  return areas;
}
