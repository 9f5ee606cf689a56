/*
 * Chooses mirror flips for placed cells so that the total half-perimeter of the nets falls, or
 * rises when the parameters ask for that. The constructor does the whole job: it builds a box per
 * net, pairs the pins seen from nodes with those seen from nets, and runs one pass per axis. A
 * pass picks the cells that may flip, works out the gain of each and hands over to the greedy
 * loop. Orientations and net boxes carry over between passes, so the horizontal pass starts from
 * the result of the vertical one.
 */
#include "greedyOrientOpt.h"

#include <algorithm>
#include <cfloat>
#include <iostream>

#include "HGraph/hgWDims.h"
#include "RBPlace/rbplace.h"
#include "ZovCommon/zovassert.h"
#include "greedyFlipLoop.h"

// Negates the low two bits modulo 4 and toggles the next bit, keeping the rest: byte 1 becomes 7,
// and 7 becomes 1 again. Being its own inverse matters, since the greedy loop swaps current and
// flipped costs after a flip.
Orient flipHoriz(Orient o) {
  const unsigned b = o.getByte();
  const unsigned r = (4 - (b & 3u)) & 3u;
  return Orient::fromByte(static_cast<unsigned char>((b & ~7u) | ((b ^ 4u) & 4u) | r));
}

// Same scheme with an offset of 2, so byte 0 becomes 6 and 6 becomes 0; this one is its own
// inverse as well.
Orient flipVert(Orient o) {
  const unsigned b = o.getByte();
  const unsigned r = (2 + 4 - (b & 3u)) & 3u;
  return Orient::fromByte(static_cast<unsigned char>((b & ~7u) | ((b ^ 4u) & 4u) | r));
}

namespace {

// An empty box counts as zero, so a net without pins adds nothing to the wirelength.
double halfPerim(const BBox& b) { return b.isEmpty() ? 0.0 : b.getHalfPerim(); }

BBox pinBoxAt(const HGraphWDimensions& hg, unsigned k, unsigned net, Orient o, const Point& p) {
  const BBox b = hg.nodesOnEdgePinOffsetBBox(k, net, o);
  return BBox(p.x + b.xMin, p.y + b.yMin, p.x + b.xMax, p.y + b.yMax);
}

}  // namespace

GreedyOrientOpt::GreedyOrientOpt(const RBPlacement& placement, const OrientOptParameters& params)
    : OrientOptXFace(placement, params) {
  const HGraphWDimensions& hg = placement.getHGraph();
  const PlacementWOrient& pl = placement.getPlacement();
  const unsigned numNodes = hg.getNumNodes(), numNets = hg.getNumEdges();
  // The passes index the placement by node number without further checks, so a short placement has
  // to stop here.
  zovfatal(pl.size() >= numNodes,
           "placement of " << pl.size() << " points for " << numNodes << " nodes");
  std::vector<BBox> netBoxes(numNets);
  BitBoard candidates(numNodes);

  for (unsigned e = 0; e < numNets; ++e) {
    const auto nodes = hg.getEdgeByIdx(e).nodes();
    BBox box;
    for (unsigned k = 0; k < nodes.size(); ++k) {
      const unsigned u = nodes[k]->getIndex();
      zovfatal(u < numNodes, "Index too much");
      box.expandToInclude(pinBoxAt(hg, k, e, _orientations[u], pl[u]));
    }
    netBoxes[e] = box;
    _initialHPWL += halfPerim(box);
  }

  // Pin numbering. A node with several pins on one net pairs each entry of
  // its net list with the entry of the net's node list that holds the same
  // pin, else with the first entry not yet paired.
  OrientPinMap nodeNetPins, netNodePins;
  // Both maps use running totals with one extra slot at the end: degrees 2, 0, 3 give 0, 2, 2, 5.
  // The last value is the number of pins.
  nodeNetPins.first.assign(numNodes + 1, 0);
  netNodePins.first.assign(numNets + 1, 0);
  for (unsigned u = 0; u < numNodes; ++u)
    nodeNetPins.first[u + 1] = nodeNetPins.first[u] + hg.getNodeByIdx(u).getDegree();
  for (unsigned e = 0; e < numNets; ++e)
    netNodePins.first[e + 1] = netNodePins.first[e] + hg.getEdgeByIdx(e).getDegree();
  nodeNetPins.pins.assign(nodeNetPins.first.back(), UINT_MAX);
  netNodePins.pins.assign(netNodePins.first.back(), UINT_MAX);
  // Pins numbered from the node side. When every pin has its own entry in
  // the offset table, the entry names the same pin from the net side.
  const bool tables = hg._noeFirst.size() >= numNets && hg._eonFirst.size() >= numNodes &&
                      hg._noePinIdx.size() >= netNodePins.pins.size() &&
                      hg._eonPinIdx.size() >= nodeNetPins.pins.size();
  std::vector<unsigned> pinOfEntry(tables ? hg._pinOffsets.size() : 0, UINT_MAX);
  bool byEntry = tables;
  unsigned i = 0;
  for (unsigned u = 0; u < numNodes; ++u) {
    const unsigned deg = hg.getNodeByIdx(u).getDegree();
    for (unsigned j = 0; j < deg; ++j, ++i) {
      nodeNetPins.pins[nodeNetPins.first[u] + j] = i;
      if (!byEntry) continue;
      const unsigned entry = hg._eonPinIdx[hg._eonFirst[u] + j];
      // An entry used by two pins cannot tell them apart, so a repeat gives up the table route for
      // the whole graph, not just for this node.
      if (entry >= pinOfEntry.size() || pinOfEntry[entry] != UINT_MAX)
        byEntry = false;  // shared entries: pair by occurrence below
      else
        pinOfEntry[entry] = i;
    }
  }
  for (unsigned e = 0; e < numNets && byEntry; ++e) {
    const auto nodes = hg.getEdgeByIdx(e).nodes();
    for (unsigned q = 0; q < nodes.size(); ++q) {
      const unsigned entry = hg._noePinIdx[hg._noeFirst[e] + q];
      const unsigned pin = entry < pinOfEntry.size() ? pinOfEntry[entry] : UINT_MAX;
      const unsigned u = nodes[q]->getIndex();
      // The entry must belong to this node's pin on this net.
      if (pin == UINT_MAX || pin < nodeNetPins.first[u] || pin >= nodeNetPins.first[u + 1] ||
          hg.getNodeByIdx(u).edges()[pin - nodeNetPins.first[u]]->getIndex() != e) {
        byEntry = false;
        break;
      }
      netNodePins.pins[netNodePins.first[e] + q] = pin;
    }
  }
  if (!byEntry) {
    // The j-th occurrence of a net in a node's list pairs with the j-th
    // occurrence of the node in the net's list.
    std::fill(netNodePins.pins.begin(), netNodePins.pins.end(), UINT_MAX);
    std::vector<unsigned> occ(numNodes, 0);
    for (unsigned e = 0; e < numNets; ++e) {
      const auto nodes = hg.getEdgeByIdx(e).nodes();
      for (unsigned q = 0; q < nodes.size(); ++q) {
        const unsigned u = nodes[q]->getIndex();
        zovfatal(u < numNodes, "Index too much");
        // t says how often u has already come up on this net. For a node whose net list is 5, 7,
        // 5, the first visit from net 5 takes j = 0 and the second takes j = 2.
        const unsigned t = occ[u]++;
        const auto edges = hg.getNodeByIdx(u).edges();
        unsigned j = UINT_MAX;
        for (unsigned k = 0, seenE = 0; k < edges.size(); ++k)
          if (edges[k]->getIndex() == e && seenE++ == t) {
            j = k;
            break;
          }
        zovfatal(j != UINT_MAX, "could not find corresponding node from edge");
        netNodePins.pins[netNodePins.first[e] + q] = nodeNetPins.get(u, j);
      }
      // Resetting just the nodes of this net keeps the work in proportion to the pins, not to
      // nodes times nets.
      for (const HGFNode* nd : nodes) occ[nd->getIndex()] = 0;
    }
  }
  // Every entry of a node's net list must be found from the net side.
  std::vector<char> seen(i, 0);
  for (unsigned p : netNodePins.pins)
    if (p != UINT_MAX) seen[p] = 1;
  for (unsigned p = 0; p < i; ++p) zovfatal(seen[p], "could not find corresponding node from edge");
  zovfatal(i == hg.getNumPins(), "number of pins got messed up somewhere");

  if (placement.getNumMacros() != 0) {
    optimizeVert(placement, netBoxes, candidates, nodeNetPins, netNodePins);
    // optimize sets candidate bits but does not clear old ones. Without this, macros from the
    // vertical pass would stay candidates even where the horizontal symmetry check rules them out.
    candidates.clear();
  }
  optimizeHoriz(placement, netBoxes, candidates, nodeNetPins, netNodePins);

  // The greedy loop keeps netBoxes up to date after each flip, so summing them is enough.
  _finalHPWL = 0.0;
  for (const BBox& b : netBoxes) _finalHPWL += halfPerim(b);
}

void GreedyOrientOpt::optimizeHoriz(const RBPlacement& placement, std::vector<BBox>& netBoxes,
                                    BitBoard& candidates, const OrientPinMap& nodeNetPins,
                                    const OrientPinMap& netNodePins) {
  optimize(true, placement, netBoxes, candidates, nodeNetPins, netNodePins);
}

void GreedyOrientOpt::optimizeVert(const RBPlacement& placement, std::vector<BBox>& netBoxes,
                                   BitBoard& candidates, const OrientPinMap& nodeNetPins,
                                   const OrientPinMap& netNodePins) {
  optimize(false, placement, netBoxes, candidates, nodeNetPins, netNodePins);
}

// Runs one pass along the x axis if horiz is set, else along y. candidates must come in clear, and
// netBoxes must match _orientations.
void GreedyOrientOpt::optimize(bool horiz, const RBPlacement& placement,
                               std::vector<BBox>& netBoxes, BitBoard& candidates,
                               const OrientPinMap& nodeNetPins, const OrientPinMap& netNodePins) {
  const HGraphWDimensions& hg = placement.getHGraph();
  const PlacementWOrient& pl = placement.getPlacement();
  const unsigned numNodes = hg.getNumNodes(), numNets = hg.getNumEdges();
  auto flip = [horiz](Orient o) { return horiz ? flipHoriz(o) : flipVert(o); };
  auto lo = [horiz](const BBox& b) { return horiz ? b.xMin : b.yMin; };
  auto hi = [horiz](const BBox& b) { return horiz ? b.xMax : b.yMax; };
  auto across = [horiz](const BBox& b) { return horiz ? b.yMax - b.yMin : b.xMax - b.xMin; };

  for (unsigned u = 0; u < numNodes; ++u) {
    if (!placement.isCoreCell(u) || placement.isFixed(u)) continue;
    if (!horiz && !hg.isNodeMacro(u)) continue;
    if (_params.checkSymmetry) {
      const Symmetry s = hg._nodeSymmetries.size() > u ? hg._nodeSymmetries[u] : Symmetry();
      // A horizontal flip needs y symmetry and a vertical one x symmetry. Nodes beyond the end of
      // the table are judged by a default Symmetry.
      if (horiz ? !s.y() : !s.x()) continue;
    }
    candidates.setBit(u);
  }
  if (candidates.getIndicesOfSetBits().empty()) {
    if (horiz)
      zovwarn(false, "no horiz orientation change is permitted");
    else
      zovwarn(false, "no vert orientation change is permitted");
    // The greedy loop reads the gain of the heap's top straight away, so it must not start without
    // candidates.
    return;
  }

  // Pin intervals along the axis, current and flipped.
  const unsigned numPins = static_cast<unsigned>(nodeNetPins.pins.size());
  std::vector<double> curLo(numPins, 0.0), curHi(numPins, 0.0), flLo(numPins, 0.0),
      flHi(numPins, 0.0);
  for (unsigned u = 0; u < numNodes; ++u) {
    const unsigned deg = hg.getNodeByIdx(u).getDegree();
    const double base = horiz ? pl[u].x : pl[u].y;
    const bool cand = candidates.isBitSet(u);
    for (unsigned j = 0; j < deg; ++j) {
      const unsigned p = nodeNetPins.get(u, j);
      const BBox b = hg.edgesOnNodePinOffsetBBox(j, u, _orientations[u]);
      curLo[p] = base + lo(b);
      curHi[p] = base + hi(b);
      if (cand) {
        const BBox f = hg.edgesOnNodePinOffsetBBox(j, u, flip(_orientations[u]));
        flLo[p] = base + lo(f);
        flHi[p] = base + hi(f);
      } else {
        // Giving a node that may not flip equal intervals lets the bounds below treat all pins
        // alike.
        flLo[p] = curLo[p];
        flHi[p] = curHi[p];
      }
    }
  }

  // The inner range is what a net spans however its cells are flipped. With pins at 10 or 14 and
  // at 30 or 26, it is 14 to 26. The span of a node covers its pins in both orientations over all
  // its nets.
  std::vector<double> spanLo(numNodes, DBL_MAX), spanHi(numNodes, -DBL_MAX);
  std::vector<double> innerLo(numNets, DBL_MAX), innerHi(numNets, -DBL_MAX);
  for (unsigned e = 0; e < numNets; ++e) {
    const auto nodes = hg.getEdgeByIdx(e).nodes();
    for (unsigned k = 0; k < nodes.size(); ++k) {
      const unsigned u = nodes[k]->getIndex();
      const unsigned p = netNodePins.get(e, k);
      const bool flUpper = flLo[p] > curLo[p];
      const double upLo = flUpper ? flLo[p] : curLo[p], upHi = flUpper ? flHi[p] : curHi[p];
      const double dnLo = flUpper ? curLo[p] : flLo[p], dnHi = flUpper ? curHi[p] : flHi[p];
      innerLo[e] = std::min(innerLo[e], upLo);
      innerHi[e] = std::max(innerHi[e], dnHi);
      spanLo[u] = std::min(spanLo[u], dnLo);
      spanHi[u] = std::max(spanHi[u], upHi);
    }
  }

  std::vector<double> curCost(numNodes, 0.0), flCost(numNodes, 0.0);
  // Nodes that are not candidates keep the lowest gain.
  std::vector<double> gains(numNodes, -DBL_MAX);
  std::vector<std::vector<unsigned>> affected(numNodes);
  for (unsigned e = 0; e < numNets; ++e) {
    const double H = halfPerim(netBoxes[e]);
    for (const HGFNode* nd : hg.getEdgeByIdx(e).nodes()) {
      const unsigned u = nd->getIndex();
      zovfatal(u < numNodes, "Index too much");
      if (!candidates.isBitSet(u)) continue;
      curCost[u] += H;
      // A node whose span lies inside the net's inner range cannot move that net's box, so the net
      // is left out of its updates. A node listed twice on a net adds the cost twice and records
      // the net twice, which keeps both costs in step.
      if (!(innerLo[e] <= spanLo[u] && spanHi[u] <= innerHi[e])) affected[u].push_back(e);
    }
  }

  auto gainOf = [this](double cur, double fl) { return _params.minimize ? cur - fl : fl - cur; };
  // Per net the two smallest lower ends and the two largest upper ends of
  // the current intervals, so that a node's own pin can be left out.
  const double inf = DBL_MAX;
  std::vector<double> lo1(numNets, inf), lo2(numNets, inf), hi1(numNets, -inf), hi2(numNets, -inf);
  std::vector<unsigned> lo1Pin(numNets, UINT_MAX), hi1Pin(numNets, UINT_MAX);
  for (unsigned e = 0; e < numNets; ++e) {
    const unsigned deg = hg.getEdgeByIdx(e).getDegree();
    for (unsigned k = 0; k < deg; ++k) {
      const unsigned p = netNodePins.get(e, k);
      if (curLo[p] < lo1[e]) {
        lo2[e] = lo1[e];
        lo1[e] = curLo[p];
        lo1Pin[e] = p;
      } else if (curLo[p] < lo2[e]) {
        // A value equal to the smallest lands here, so leaving out one of two tied pins still
        // gives the right end. Lower ends 5, 3, 4 finish as 3 and 4.
        lo2[e] = curLo[p];
      }
      if (curHi[p] > hi1[e]) {
        hi2[e] = hi1[e];
        hi1[e] = curHi[p];
        hi1Pin[e] = p;
      } else if (curHi[p] > hi2[e]) {
        hi2[e] = curHi[p];
      }
    }
  }
  std::vector<unsigned> ownPins;
  for (unsigned u : candidates.getIndicesOfSetBits()) {
    flCost[u] = curCost[u];
    const auto uEdges = hg.getNodeByIdx(u).edges();
    for (unsigned e : affected[u]) {
      ownPins.clear();
      for (unsigned j = 0; j < uEdges.size(); ++j)
        if (uEdges[j]->getIndex() == e) ownPins.push_back(nodeNetPins.get(u, j));
      double l, h;
      // With one own pin, the stored extremes give the answer without a scan; if that pin holds
      // the extreme, the runner-up takes its place. Several own pins could hold both stored
      // values, so that case goes through the whole net.
      if (ownPins.size() == 1) {
        const unsigned p = ownPins[0];
        l = std::min(p == lo1Pin[e] ? lo2[e] : lo1[e], flLo[p]);
        h = std::max(p == hi1Pin[e] ? hi2[e] : hi1[e], flHi[p]);
      } else {
        const auto nodes = hg.getEdgeByIdx(e).nodes();
        l = DBL_MAX;
        h = -DBL_MAX;
        for (unsigned k = 0; k < nodes.size(); ++k) {
          const unsigned p = netNodePins.get(e, k);
          const bool mine = nodes[k]->getIndex() == u;
          l = std::min(l, mine ? flLo[p] : curLo[p]);
          h = std::max(h, mine ? flHi[p] : curHi[p]);
        }
      }
      // A flip changes the extent along this axis and leaves the other alone. For a 40 by 10 box
      // whose flipped extent is 34, the cost changes by -50 + 34 + 10 = -6.
      flCost[u] += -halfPerim(netBoxes[e]) + (h - l) + across(netBoxes[e]);
    }
    gains[u] = gainOf(curCost[u], flCost[u]);
  }

  // Reads _orientations at call time, so the greedy loop sees its trial flips in the result.
  auto rebuild = [&](unsigned e) {
    BBox b;
    const auto nodes = hg.getEdgeByIdx(e).nodes();
    for (unsigned k = 0; k < nodes.size(); ++k) {
      const unsigned w = nodes[k]->getIndex();
      const BBox pb = pinBoxAt(hg, k, e, _orientations[w], pl[w]);
      b += Point(pb.xMin, pb.yMin);
      b += Point(pb.xMax, pb.yMax);
    }
    return b;
  };

  flipWhileGaining(flip, netBoxes, candidates, curCost, flCost, gains, affected, numNodes, rebuild,
                   [&hg](unsigned e, auto f) {
                     for (const HGFNode* nd : hg.getEdgeByIdx(e).nodes()) f(nd->getIndex());
                   });
}
