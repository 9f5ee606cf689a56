/*
 * Cuts a small placement problem out of a hypergraph placement and offers wirelength, overlap
 * removal and text output on the result. Each constructor that takes a hypergraph checks its
 * inputs, marks the problem's nodes, records cell widths, selects the nets whose length can still
 * change, and then sizes and fills a table of pin boxes. Net selection pushes one outside box per
 * kept net, and the table uses the same net numbering, so the order in which nets are kept ties
 * the two together. The marks live in class-wide bit sets that are read until the pin table is
 * full and cleared as the last step. Wirelength then needs just the table, the outside boxes and
 * one corner point per cell.
 */
#include "small-placement/smallPlProb.h"

#include <algorithm>
#include <iomanip>
#include <ostream>

#include "HGraph/hgWDims.h"
#include "ZovCommon/zovassert.h"

// The sizes here are starting values; the constructors call reset with the hypergraph's node or
// net count before they set bits.
BitBoard SmallPlacementProblem::_seenNets(200);
BitBoard SmallPlacementProblem::_essentialNets(200);
BitBoard SmallPlacementProblem::_mobileCells(50);
BitBoard SmallPlacementProblem::_clusteredCells(50);

// ---------------------------------------------------------------- netlist

void SmallPlacementNetlist::setup(unsigned numCells, unsigned numNets) {
  // An allocated table marks setup as done. Even a table of zero entries has a non-null pointer,
  // so a problem without essential nets also counts as set up.
  zovfatal(!_pinOffsets, "can not call setup for a SmallPlacmentNetlist more than once");
  // Widened before multiplying, so that a large cells-times-nets product does not wrap in 32-bit
  // unsigned arithmetic where size_t is wider.
  const std::size_t size = std::size_t(numCells) * std::size_t(numNets);
  _numCells = numCells;
  _numNets = numNets;
  _pinOffsets = std::make_unique<BBox[]>(size);
}

std::ostream& operator<<(std::ostream& os, const SmallPlacementNetlist& nl) {
  // Before setup both counts are UINT_MAX and the table is null, so the loops below must not run.
  if (!nl.isSetUp()) return os;
  for (unsigned i = 0; i < nl._numCells; ++i) {
    os << "[ ";
    for (unsigned n = 0; n < nl._numNets; ++n) {
      const BBox& b = nl.getPinOffset(i, n);
      os << "(" << b.xMin << "," << b.yMin << ")"
         << "->"
         << "(" << b.xMax << "," << b.yMax << ")";
    }
    os << "]" << std::endl;
  }
  return os;
}

std::ostream& operator<<(std::ostream& os, const SmallPlacementRow& row) {
  return os << "[" << row.xMin << "," << row.yMin << " " << row.xMax << "," << row.yMax << "]"
            << " - " << row.siteSpacing << std::endl;
}

// ---------------------------------------------------------------- base problem

BaseSmallPlacementProblem::BaseSmallPlacementProblem(unsigned numCells, Verbosity verb)
    : _verb(verb) {
  // One solution exists from the start, so _currSoln = 0 is a valid index.
  _solutions.emplace_back(numCells);
}

BaseSmallPlacementProblem::~BaseSmallPlacementProblem() = default;

// Grows a copy of each net's outside box by the cells' pin boxes at their locations and sums the
// half perimeters. Example: an outside box of x 0..2, y 0..0 and a cell at (5, 0) with its pin at
// offset (1, 0) give x 0..6, which adds 6.
double BaseSmallPlacementProblem::calculateWL(const Placement& pl) const {
  if (!_netlist.isSetUp()) return 0.0;
  const unsigned numNets = _netlist._numNets, numCells = _netlist._numCells;
  // Surplus points in pl are allowed and ignored; too few would be read past the end.
  zovfatal(pl.size() >= numCells,
           "calculateWL: placement of " << pl.size() << " points for " << numCells << " cells");
  double wl = 0.0;
  for (unsigned n = numNets; n-- > 0;) {
    BBox box = _netBBoxes[n];
    for (unsigned i = 0; i < numCells; ++i) {
      const BBox& p = _netlist.getPinOffset(i, n);
      // An empty box has its bounds inverted, so adding its corners would stretch the net to
      // meaningless coordinates.
      if (p.isEmpty()) continue;
      box.add(pl[i].x + p.xMin, pl[i].y + p.yMin);
      box.add(pl[i].x + p.xMax, pl[i].y + p.yMax);
    }
    // A net with neither cell pins nor outside pins has no extent.
    if (box.isEmpty()) continue;
    wl += (box.xMax - box.xMin) + (box.yMax - box.yMin);
  }
  return wl;
}

// Sweeps the cells in x order and, at each overlap, moves the whole remaining tail right by the
// overlap. Example: widths 4, 4, 4 at x 0, 2, 5 become 0, 4, 7 after the first step and 0, 4, 8
// after the second.
void BaseSmallPlacementProblem::remOverlaps() {
  Placement& pl = _solutions[_currSoln]._placement;
  // Limits the sweep to cells that have both a location and a width.
  const unsigned n = std::min<unsigned>(pl.size(), unsigned(_cellWidths.size()));
  if (n < 2) return;
  std::vector<unsigned> sorted(n);
  for (unsigned i = 0; i < n; ++i) sorted[i] = i;
  // less_mag: by x alone.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [&pl](unsigned a, unsigned b) { return pl[a].x < pl[b].x; });
  // Cells up to sorted[i] are final here. Equal x values were left in index order by the stable
  // sort, so cells stacked on one spot are laid out by index.
  for (unsigned i = 0; i + 1 < n; ++i) {
    const unsigned c = sorted[i], next = sorted[i + 1];
    const double end = pl[c].x + _cellWidths[c];
    if (pl[next].x < end) {
      const double shift = end - pl[next].x;
      // Shifting the tail as a block keeps its x order and inner gaps, so the sorted order stays
      // valid without sorting again.
      for (unsigned j = i + 1; j < n; ++j) pl[sorted[j]].x += shift;
    }
  }
}

std::ostream& operator<<(std::ostream& os, const BaseSmallPlacementProblem& prob) {
  os << "Small Placement Problem" << std::endl << std::endl;
  os << "Netlist/Pin Offsets" << std::endl;
  os << prob._netlist;
  os << std::endl;
  os << "Cell Widths" << std::endl;
  for (unsigned i = 0; i < prob._cellWidths.size(); ++i) {
    // Ten widths to a line; the i != 0 test avoids a blank line before the first group.
    if (i % 10 == 0) {
      if (i != 0) os << std::endl;
      os << "     ";
    }
    os << std::setw(6) << prob._cellWidths[i] << " ";
  }
  os << "\n" << std::endl;
  os << "Rows " << std::endl;
  for (unsigned r = 0; r < prob._rows.size(); ++r) os << r << "  " << prob._rows[r];
  os << "Net Bounding Boxes" << std::endl;
  for (unsigned n = 0; n < prob._netBBoxes.size(); ++n) {
    os << n;
    if (prob._netBBoxes[n].isEmpty())
      os << " none";
    else
      os << "  " << prob._netBBoxes[n];
    os << std::endl;
  }
  return os;
}

// ---------------------------------------------------------------- construction

namespace {

// The smallest box holding all rows.
BBox rowsBox(const std::vector<SmallPlacementRow>& rows) {
  // The union also covers what lies between rows: rows with x 0..10 and 4..20 give 0..20, and a
  // net must span that full range to be dropped.
  BBox r;
  for (const SmallPlacementRow& row : rows) {
    r.xMin = std::min(r.xMin, row.xMin);
    r.yMin = std::min(r.yMin, row.yMin);
    r.xMax = std::max(r.xMax, row.xMax);
    r.yMax = std::max(r.yMax, row.yMax);
  }
  return r;
}

// Needs nodeToCell sorted. The pair (v, 0) is the smallest one possible for node v, so lower_bound
// lands on its first entry; a node listed under several cells resolves to the lowest cell index.
unsigned cellOfNode(const std::vector<std::pair<unsigned, unsigned>>& nodeToCell, unsigned v) {
  auto it = std::lower_bound(nodeToCell.begin(), nodeToCell.end(), std::make_pair(v, 0u));
  zovfatal(it != nodeToCell.end() && it->first == v, "node " << v << " is not a problem cell");
  return it->second;
}

// Must run before a node id is used as an index or a bit number. Callers skip UINT_MAX dummies
// first, since those would fail the test.
void checkNode(const HGraphWDimensions& hg, unsigned v) {
  zovfatal(v < hg.getNumNodes(), "small placement cell: node " << v << " out of range ("
                                                               << hg.getNumNodes() << " nodes)");
}

// The placement and the pin-offset flags are indexed by node and may be longer than the node
// count. The fixed flags are indexed by cell and must match exactly. Surplus dummy widths go
// unused.
void checkInputs(const HGraphWDimensions& hg, const PlacementWOrient& pl,
                 const std::vector<bool>& pinOffsetFlags, const std::vector<bool>& fixed,
                 unsigned numCells, unsigned numDummies, unsigned numDummyWidths) {
  zovfatal(pl.size() >= hg.getNumNodes() && pl.getOrients().size() >= hg.getNumNodes(),
           "small placement problem: placement of " << pl.size() << " points for "
                                                    << hg.getNumNodes() << " nodes");
  zovfatal(pinOffsetFlags.size() >= hg.getNumNodes(),
           "small placement problem: " << pinOffsetFlags.size() << " pin-offset flags for "
                                       << hg.getNumNodes() << " nodes");
  zovfatal(fixed.size() == numCells, "small placement problem: " << fixed.size()
                                                                 << " fixed flags for " << numCells
                                                                 << " cells");
  zovfatal(numDummyWidths >= numDummies,
           "small placement problem: " << numDummyWidths << " dummy widths for " << numDummies
                                       << " dummy cells");
}

}  // namespace

// Judges each net of v once and keeps it unless its outside pins already cover the rows. Such a
// net has the same length wherever the cells sit inside the rows, so it cannot influence the
// choice. Example in one row with x 0..10: outside pins at -1 and 12 drop the net, while pins at
// -1 and 7 keep it with the box -1..7.
void SmallPlacementProblem::selectNetsOfNode(const HGraphWDimensions& hg,
                                             const PlacementWOrient& pl,
                                             const std::vector<bool>& pinOffsetFlags, unsigned v,
                                             const BBox& rowsBox, bool xOnly) {
  for (const HGFEdge* edge : hg.getNodeByIdx(v).edges()) {
    const unsigned e = edge->getIndex();
    // A net shared by several cells is met again through each of them; without this test its box
    // would be pushed more than once.
    if (_seenNets[e]) continue;
    _seenNets.setBit(e);
    BBox outside;
    // The outside pins only grow the box: once it covers the rows the net is
    // left out, whatever the remaining pins (large nets end early).
    auto covers = [&]() {
      // Touching the row ends exactly counts as covering. With xOnly the y range is ignored,
      // because in a single row moving a cell changes x alone.
      return outside.xMin <= rowsBox.xMin && outside.xMax >= rowsBox.xMax &&
             (xOnly || (outside.yMin <= rowsBox.yMin && outside.yMax >= rowsBox.yMax));
    };
    bool covered = false;
    auto nodes = edge->nodes();
    for (unsigned k = 0; k < nodes.size(); ++k) {
      const unsigned w = nodes[k]->getIndex();
      // Fixed problem cells are marked too, so their pins are left out of the outside box and
      // enter through the pin table instead.
      if (_mobileCells[w]) continue;
      const Point& loc = pl[w];
      // Without the flag the node is treated as a single pin at its location.
      if (pinOffsetFlags[w]) {
        const BBox p = hg.nodesOnEdgePinOffsetBBox(k, e, pl.getOrient(w));
        outside.add(loc.x + p.xMin, loc.y + p.yMin);
        outside.add(loc.x + p.xMax, loc.y + p.yMax);
      } else {
        outside.add(loc.x, loc.y);
      }
      if (covers()) {
        covered = true;
        break;
      }
    }
    if (covered) continue;
    // The box is pushed in step with the essential bit, so entry n here must be the n-th net in
    // the set-bit list that later numbers the table's columns. A net with no outside pins gets an
    // empty box and is still kept.
    _netBBoxes.push_back(outside);
    _essentialNets.setBit(e);
  }
}

// Writes one entry per problem cell on each essential net; pairs not reached stay empty, which
// means no pin. Needs the mobile and essential sets still filled.
void SmallPlacementProblem::fillPinTable(
    const HGraphWDimensions& hg, const PlacementWOrient& pl,
    const std::vector<std::pair<unsigned, unsigned>>& nodeToCell) {
  const std::vector<unsigned>& essential = _essentialNets.getIndicesOfSetBits();
  for (unsigned n = 0; n < essential.size(); ++n) {
    const unsigned e = essential[n];
    auto nodes = hg.getEdgeByIdx(e).nodes();
    for (unsigned k = 0; k < nodes.size(); ++k) {
      const unsigned v = nodes[k]->getIndex();
      if (!_mobileCells[v]) continue;
      _netlist.getPinOffset(cellOfNode(nodeToCell, v), n) =
          hg.nodesOnEdgePinOffsetBBox(k, e, pl.getOrient(v));
    }
  }
}

// Expects _fixed and _mobileCells to be filled already. Nets are selected first because their
// number sizes the table.
void SmallPlacementProblem::finishFromCellIds(const HGraphWDimensions& hg,
                                              const PlacementWOrient& pl,
                                              const std::vector<bool>& pinOffsetFlags,
                                              const std::vector<unsigned>& cellIds,
                                              const BBox& rowsBox, bool xOnly) {
  const unsigned numCells = unsigned(cellIds.size());
  _seenNets.reset(hg.getNumEdges());
  _essentialNets.reset(hg.getNumEdges());
  for (unsigned i = 0; i < numCells; ++i) {
    // A net is chosen only through a cell that can move; fixed cells still get table entries on
    // the nets chosen that way.
    if (cellIds[i] == UINT_MAX || _fixed[i]) continue;
    selectNetsOfNode(hg, pl, pinOffsetFlags, cellIds[i], rowsBox, xOnly);
  }
  _netlist.setup(numCells, unsigned(_essentialNets.getIndicesOfSetBits().size()));

  std::vector<std::pair<unsigned, unsigned>> nodeToCell;
  for (unsigned i = 0; i < numCells; ++i)
    if (cellIds[i] != UINT_MAX) nodeToCell.emplace_back(cellIds[i], i);
  std::sort(nodeToCell.begin(), nodeToCell.end());
  fillPinTable(hg, pl, nodeToCell);
  // Comes last because fillPinTable reads the scratch sets.
  clearScratch();
}

void SmallPlacementProblem::clearScratch() {
  _seenNets.clear();
  _essentialNets.clear();
  _mobileCells.clear();
  _clusteredCells.clear();
}

SmallPlacementProblem::SmallPlacementProblem(const HGraphWDimensions& hg,
                                             const PlacementWOrient& pl,
                                             const std::vector<bool>& pinOffsetFlags,
                                             const std::vector<unsigned>& cellIds,
                                             const SmallPlacementRow& row, Verbosity verb)
    : BaseSmallPlacementProblem(unsigned(cellIds.size()), verb) {
  const unsigned numCells = unsigned(cellIds.size());
  // This form has neither dummies nor fixed cells, so it passes all-false flags and zero dummy
  // counts.
  checkInputs(hg, pl, pinOffsetFlags, std::vector<bool>(numCells, false), numCells, 0, 0);
  _fixed.assign(numCells, false);
  _rows.push_back(row);

  _mobileCells.reset(hg.getNumNodes());
  for (unsigned v : cellIds) {
    checkNode(hg, v);
    _mobileCells.setBit(v);
  }
  _cellWidths.reserve(numCells);
  for (unsigned v : cellIds) _cellWidths.push_back(hg.getNodeWidth(v));
  finishFromCellIds(hg, pl, pinOffsetFlags, cellIds, rowsBox(_rows), true);
}

SmallPlacementProblem::SmallPlacementProblem(const HGraphWDimensions& hg,
                                             const PlacementWOrient& pl,
                                             const std::vector<bool>& pinOffsetFlags,
                                             const std::vector<bool>& fixed,
                                             const std::vector<unsigned>& cellIds,
                                             const std::vector<SmallPlacementRow>& rows,
                                             const std::vector<double>& dummyWidths, Verbosity verb)
    : BaseSmallPlacementProblem(unsigned(cellIds.size()), verb) {
  const unsigned numCells = unsigned(cellIds.size());
  const unsigned numDummies = unsigned(std::count(cellIds.begin(), cellIds.end(), UINT_MAX));
  checkInputs(hg, pl, pinOffsetFlags, fixed, numCells, numDummies, unsigned(dummyWidths.size()));
  _fixed = fixed;
  _rows.insert(_rows.end(), rows.begin(), rows.end());

  _mobileCells.reset(hg.getNumNodes());
  for (unsigned v : cellIds) {
    if (v == UINT_MAX) continue;
    checkNode(hg, v);
    _mobileCells.setBit(v);
  }
  _cellWidths.reserve(numCells);
  // Dummies take widths in order of appearance: for cells 7, UINT_MAX, 9, UINT_MAX and dummy
  // widths 2, 3, cell 1 gets 2 and cell 3 gets 3.
  unsigned dummy = 0;
  for (unsigned v : cellIds)
    _cellWidths.push_back(v == UINT_MAX ? dummyWidths[dummy++] : hg.getNodeWidth(v));
  finishFromCellIds(hg, pl, pinOffsetFlags, cellIds, rowsBox(_rows), false);
}

SmallPlacementProblem::SmallPlacementProblem(const HGraphWDimensions& hg,
                                             const PlacementWOrient& pl,
                                             const std::vector<bool>& pinOffsetFlags,
                                             const std::vector<bool>& fixed,
                                             const std::vector<std::vector<unsigned>>& clusters,
                                             const std::vector<SmallPlacementRow>& rows,
                                             const std::vector<double>& dummyWidths, Verbosity verb)
    : BaseSmallPlacementProblem(unsigned(clusters.size()), verb) {
  const unsigned numCells = unsigned(clusters.size());
  // Reads the first entry, so a cluster must be known to be non-empty before this is called; the
  // check in the loop below runs first for that reason.
  auto isDummy = [&clusters](unsigned c) { return clusters[c].front() == UINT_MAX; };
  unsigned numDummies = 0;
  for (unsigned c = 0; c < numCells; ++c) {
    zovfatal(!clusters[c].empty(), "small placement problem: cluster " << c << " is empty");
    if (isDummy(c)) ++numDummies;
  }
  checkInputs(hg, pl, pinOffsetFlags, fixed, numCells, numDummies, unsigned(dummyWidths.size()));
  _fixed = fixed;
  _rows.insert(_rows.end(), rows.begin(), rows.end());

  _mobileCells.reset(hg.getNumNodes());
  _clusteredCells.reset(hg.getNumNodes());
  for (unsigned c = 0; c < numCells; ++c) {
    if (isDummy(c)) continue;
    for (unsigned v : clusters[c]) {
      checkNode(hg, v);
      _mobileCells.setBit(v);
      // Single-node clusters stay unmarked and take their pin box straight from the node further
      // down.
      if (clusters[c].size() >= 2) _clusteredCells.setBit(v);
    }
  }
  const BBox box = rowsBox(_rows);
  _cellWidths.reserve(numCells);
  unsigned dummy = 0;
  for (unsigned c = 0; c < numCells; ++c) {
    if (isDummy(c)) {
      _cellWidths.push_back(dummyWidths[dummy++]);
      continue;
    }
    // The members abut, so the cluster is as wide as the sum of their widths.
    double w = 0.0;
    for (unsigned v : clusters[c]) w += hg.getNodeWidth(v);
    _cellWidths.push_back(w);
  }

  _seenNets.reset(hg.getNumEdges());
  _essentialNets.reset(hg.getNumEdges());
  for (unsigned c = 0; c < numCells; ++c) {
    if (isDummy(c) || _fixed[c]) continue;
    for (unsigned v : clusters[c]) selectNetsOfNode(hg, pl, pinOffsetFlags, v, box, false);
  }
  // A reference into the scratch set, so clearScratch must wait until the table is filled.
  const std::vector<unsigned>& essential = _essentialNets.getIndicesOfSetBits();
  _netlist.setup(numCells, unsigned(essential.size()));

  std::vector<std::pair<unsigned, unsigned>> nodeToCell;
  for (unsigned c = 0; c < numCells; ++c)
    if (!isDummy(c))
      for (unsigned v : clusters[c]) nodeToCell.emplace_back(v, c);
  std::sort(nodeToCell.begin(), nodeToCell.end());

  for (unsigned n = 0; n < essential.size(); ++n) {
    const unsigned e = essential[n];
    auto nodes = hg.getEdgeByIdx(e).nodes();
    for (unsigned k = 0; k < nodes.size(); ++k) {
      const unsigned v = nodes[k]->getIndex();
      if (!_mobileCells[v]) continue;
      BBox entry;
      // A cluster's entry is the union of its members' pins on this net, relative to the cluster's
      // left edge. The whole cluster is scanned for any member found on the net, so several
      // members on one net compute the same box and the later assignment repeats it.
      if (_clusteredCells[v]) {
        const std::vector<unsigned>* cluster = nullptr;
        for (const std::vector<unsigned>& cl : clusters) {
          if (cl.size() < 2 || cl.front() == UINT_MAX) continue;
          if (std::find(cl.begin(), cl.end(), v) != cl.end()) {
            cluster = &cl;
            break;
          }
        }
        zovfatal(cluster != nullptr, "clustered cell not found in list of cells"
                                         << "\n");
        // Sum of the widths to the left of u. Example: with member widths 3 and 5, a pin at x 1 of
        // the second member lies at 4 in the cluster. The y values need no shift.
        double offset = 0.0;
        for (unsigned u : *cluster) {
          auto nets = hg.getNodeByIdx(u).edges();
          for (unsigned j = 0; j < nets.size(); ++j) {
            if (nets[j]->getIndex() != e) continue;
            // Here the pin is looked up by the net's position j on the node, while the other
            // lookups use the node's position k on the net.
            const BBox p = hg.edgesOnNodePinOffsetBBox(j, u, pl.getOrient(u));
            entry.add(offset + p.xMin, p.yMin);
            entry.add(offset + p.xMax, p.yMax);
          }
          offset += hg.getNodeWidth(u);
        }
        zovfatal(!entry.isEmpty(), "essential net not found in list of clustered cells"
                                       << "\n");
      } else {
        const BBox p = hg.nodesOnEdgePinOffsetBBox(k, e, pl.getOrient(v));
        entry.add(p.xMin, p.yMin);
        entry.add(p.xMax, p.yMax);
      }
      _netlist.getPinOffset(cellOfNode(nodeToCell, v), n) = entry;
    }
  }
  clearScratch();
}

SmallPlacementProblem::~SmallPlacementProblem() = default;
