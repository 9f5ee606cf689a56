// Netlist shredding: large cells written as strips (one-dimensional) or as a
// grid of pieces (macros, two-dimensional), tied by nets named "temp@<k>";
// and the inverse of the one-dimensional writer.
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <map>
#include <string>
#include <utility>

#include "HGraph/hgWDWriteUtil.h"
#include "HGraph/hgWDims.h"
#include "ZovCommon/zovassert.h"

using namespace hgWDWrite;

namespace {

// Zero, negative and NaN input all give 0, since none of them passes the test v > 0. Other values
// round up: a height of 25 with a unit of 10 gives 2.5 and so 3 pieces. The quotient has to fit an
// unsigned, because the cast is undefined beyond that.
unsigned ceilCount(double v) { return v > 0 ? static_cast<unsigned>(std::ceil(v)) : 0u; }

// The units are divisors in the piece counts, so a zero unit would give an infinite quotient that
// ceilCount cannot convert. Both shredding writers call this before they open their files, so a
// bad unit leaves existing files untouched.
void checkUnit(double unit, const char* what) {
  zovfatal(std::isfinite(unit) && unit > 0,
           "shredding needs a positive " << what << ", got " << unit);
}

// Writes no "terminal" mark, so it suits only movable cells: the strips, the grid pieces and the
// cells that the unshredder puts together again.
void writeShredNodeLine(std::ostream& os, const std::string& name, double w, double h,
                        const Symmetry& sym) {
  os << padded{name, 10} << "  " << paddedNum{w, 10} << ' ' << paddedNum{h, 10} << ' ';
  if (!sym.isNone()) os << " : " << sym;
  os << '\n';
}

// "NetDegree : d " and the name; an unnamed net with a weight of its own is
// named by its index so its weight line can find it.
void writeShredNetLine(std::ostream& os, const HGraphWDimensions& hg, unsigned j) {
  const HGFEdge& e = hg.getEdgeByIdx(j);
  const std::string name = hg.getNetNameByIndex(j);
  os << "NetDegree : " << e.getDegree() << ' ';
  if (!name.empty())
    os << padded{name, 10};
  else if (std::fabs(e.getWeight() - 1.0) > 1e-10)
    os << " net" << j;
  os << '\n';
}

// The net line of net j and its pin lines. cutPin(node, offset, section)
// writes the line of a pin on a node that is cut and returns true; it
// returns false for a node written whole, whose pin is written here.
template <class CutPin>
void writeShredNet(std::ostream& os, const HGraphWDimensions& hg, unsigned j, CutPin cutPin) {
  const HGFEdge& e = hg.getEdgeByIdx(j);
  writeShredNetLine(os, hg, j);
  auto list = e.nodes();
  // p is the position of the pin within the net, not a node index. Both the offset lookup and
  // sectionText depend on it, so the list must be walked in its own order.
  for (unsigned p = 0; p < list.size(); ++p) {
    const unsigned v = list[p]->getIndex();
    const Point off = hg.nodesOnEdgePinOffset(p, j, Orient());
    const char* section = sectionText(e, p);
    // Offsets come in measured from the node's corner and go out measured from its centre: x = 3
    // on a node 10 wide is written as -2. A callback that returns true has already written its own
    // line, so exactly one line is written per pin.
    if (!cutPin(v, off, section))
      writePinLine(os, list[p]->getName(), section, off.x - hg._nodeWidths[v] / 2,
                   off.y - hg._nodeHeights[v] / 2, hg._nodeWidths[v] / 2, hg._nodeHeights[v] / 2);
  }
}

// The counter is taken by reference so that names run on across all cut cells of one file pair.
// The net and its weight line are written together under the same name, which is what links them.
void writeTieNet(std::ostream& nets, std::ostream& wts, unsigned& counter, const std::string& a,
                 const std::string& b, double tieWeight) {
  const std::string name = "temp@" + std::to_string(counter++);
  nets << "NetDegree : 2 " << padded{name, 10} << '\n';
  nets << padded{a, 10} << " B \n";
  nets << padded{b, 10} << " B \n";
  wts << padded{name, 10} << ' ' << paddedNum{tieWeight, 10} << '\n';
}

// Node lines, pin lines and ties all build piece names here, with the row before the column: row
// 1, column 2 of "m" is "m@1#2". A change of format therefore reaches all three at once.
std::string pieceName(const std::string& node, unsigned row, unsigned col) {
  return node + "@" + std::to_string(row) + "#" + std::to_string(col);
}

// Nets with exactly one pin.
unsigned countOnePinNets(const HGraphWDimensions& hg) {
  unsigned d1 = 0;
  // The comparison adds 0 or 1 per net. The writers skip such nets, so they subtract this count
  // from the total they announce.
  for (const HGFEdge* e : hg.edges()) d1 += e->getDegree() == 1;
  return d1;
}

// A macro cut into pieces: not a terminal and of positive size.
bool isShreddedMacro(const HGraphWDimensions& hg, unsigned i) {
  // _isMacro may be shorter than the node list, hence the bound before the lookup. The positive
  // sizes guarantee at least one row and one column, which keeps rows * cols - 1 from wrapping
  // below zero.
  return i >= hg.getNumTerminals() && i < hg._isMacro.size() && hg._isMacro[i] &&
         hg._nodeWidths[i] > 0 && hg._nodeHeights[i] > 0;
}

// fn(name, rows, cols) for every macro cut into a grid of pieces.
template <class Fn>
void forEachGrid(const HGraphWDimensions& hg, double heightUnit, double widthUnit, Fn fn) {
  // Visits nodes in index order and computes rows and columns with the same expressions as the
  // node loop of saveAsNodesNetsWtsShredHW. If the two differed, ties would name pieces that have
  // no node line.
  for (unsigned i = 0; i < hg.getNumNodes(); ++i) {
    if (!isShreddedMacro(hg, i)) continue;
    fn(hg.getNodeByIdx(i).getName(), ceilCount(hg._nodeHeights[i] / heightUnit),
       ceilCount(hg._nodeWidths[i] / widthUnit));
  }
}

}  // namespace

// ---------------------------------------------------------------- strips

void HGraphWDimensions::saveAsNodesNetsWtsShred(const char* baseName, double unit) const {
  // Cuts each non-terminal node taller than the unit into full-width strips, numbered from the
  // bottom. The tie nets go to the end of both the nets and the weights file, so these two stay
  // open after the nodes file is closed.
  checkUnit(unit, "unit");
  NetlistFiles f(baseName);
  const unsigned n = getNumNodes(), m = getNumEdges();

  // Strip count per node; 0 for a node written whole.
  std::vector<unsigned> strips(n, 0);
  // Counts the nodes added by cutting, which is also the number of ties, since k strips form a
  // chain of k - 1 links. A cell of height 25 with unit 10 gives 3 strips, hence 2 more nodes, 2
  // ties and 4 tie pins.
  std::size_t extra = 0;
  for (unsigned i = _numTerminals; i < n; ++i)
    if (_nodeHeights[i] > unit) {
      // A node exactly as tall as the unit fails the test above and is written whole.
      strips[i] = ceilCount(_nodeHeights[i] / unit);
      extra += strips[i] - 1;
    }

  std::ostream& no = f.nodes.os();
  writeInfoHeader(no, "VESK nodes 1.0");
  writeNodeCounts(no, n + extra, _numTerminals);
  for (unsigned i = 0; i < n; ++i) {
    if (!strips[i]) {
      writeNodeLine(no, *this, i, i < _numTerminals);
      continue;
    }
    const std::string name = _nodes[i]->getName();
    double rest = _nodeHeights[i];
    for (unsigned s = 0; s < strips[i]; ++s) {
      // Every strip takes a full unit while enough height remains, and the top one takes the rest:
      // 25 with unit 10 gives 10, 10 and 5. The pin code below relies on this layout.
      const double h = std::min(rest, unit);
      rest -= h;
      writeShredNodeLine(no, name + "@" + std::to_string(s), _nodeWidths[i], h, _nodeSymmetries[i]);
    }
  }
  f.nodes.close();

  std::ostream& ne = f.nets.os();
  writeInfoHeader(ne, "VESK nets 1.0");
  unsigned numNets, numPins;
  countWrittenNets(*this, numNets, numPins);
  // The counts stand before the net lines, so they must foresee the ties that are written only at
  // the end. One-pin nets are taken off because the loop below skips them.
  writeNetCounts(ne, m + extra - countOnePinNets(*this), numPins + 2 * extra);
  for (unsigned j = 0; j < m; ++j) {
    if (_edges[j]->getDegree() < 2) continue;
    writeShredNet(ne, *this, j, [&](unsigned v, const Point& off, const char* section) {
      if (!strips[v]) return false;
      const unsigned k = strips[v];
      // A pin on the border of two strips belongs to the lower one: with unit 10, y = 20 gives
      // ceil(2) - 1 = 1. The first test also catches zero and negative offsets, for which
      // ceilCount - 1 would wrap around. The cap at k - 1 keeps a pin above the top edge on the
      // last strip.
      const unsigned s = off.y <= unit ? 0u : std::min(ceilCount(off.y / unit) - 1, k - 1);
      // The last strip is only as high as what the others leave. For height 25, unit 10 and y =
      // 22, s is 2 and stripH is 5, so the pin is written at (22 - 20) - 2.5 = -0.5 from the
      // strip's centre.
      const double stripH = s == k - 1 ? _nodeHeights[v] - s * unit : unit;
      writePinLine(ne, _nodes[v]->getName() + "@" + std::to_string(s), section,
                   off.x - _nodeWidths[v] / 2, (off.y - s * unit) - stripH / 2, _nodeWidths[v] / 2,
                   stripH / 2);
      return true;
    });
  }

  std::ostream& wo = f.wts.os();
  // This also writes the header of the weights file, so it has to come before the tie weights.
  writePlainWeights(wo, *this);
  double lowest = 0.0;
  for (unsigned j = 0; j < m; ++j)
    if (hasOwnWeight(*this, j)) lowest = std::min(lowest, _edges[j]->getWeight());
  const double tieWeight = lowest == 0.0 ? 1.0 : lowest;

  unsigned counter = 0;
  for (unsigned i = 0; i < n; ++i) {
    if (strips[i] < 2) continue;
    const std::string name = _nodes[i]->getName();
    // Ties link neighbouring strips only: 0 with 1, then 1 with 2. The form s + 1 < strips[i]
    // stops before the last strip, which has no neighbour above.
    for (unsigned s = 0; s + 1 < strips[i]; ++s)
      writeTieNet(ne, wo, counter, name + "@" + std::to_string(s),
                  name + "@" + std::to_string(s + 1), tieWeight);
  }
  f.nets.close();
  f.wts.close();
  writeAuxLine(f.aux.os(), baseName, true);
  f.aux.close();
}

// ---------------------------------------------------------------- grids

void HGraphWDimensions::saveAsNodesNetsWtsShredHW(const char* baseName, double widthUnit,
                                                  double heightUnit, unsigned numSingleNets) const {
  checkUnit(widthUnit, "width unit");
  checkUnit(heightUnit, "height unit");
  // Zero selects 20 nets per macro. The resolved value feeds both the counts and
  // AddNetsToShredsSingleNet, so the header agrees with the nets that follow.
  const unsigned numSingle = numSingleNets ? numSingleNets : 20;
  NetlistFiles f(baseName);
  const unsigned n = getNumNodes(), m = getNumEdges();
  const unsigned topology = _param.shredTopology;

  // The headers come first in their files, so nodes, nets and pins added by cutting are worked out
  // before anything is written. Each topology branch here must match the AddNetsToShreds method
  // that the switch at the end calls for it.
  std::size_t extraNodes = 0, extraNets = 0, extraPins = 0;
  for (unsigned i = 0; i < n; ++i) {
    if (!isShreddedMacro(*this, i)) continue;
    const std::size_t rows = ceilCount(_nodeHeights[i] / heightUnit);
    const std::size_t cols = ceilCount(_nodeWidths[i] / widthUnit);
    const std::size_t t = rows * cols;
    extraNodes += t - 1;
    if (topology == HGraphParameters::SingleNet) {
      extraNets += numSingle;
      // Each of the parallel nets has a pin on every piece, so a macro of 6 pieces with 20 nets
      // adds 120 pins.
      extraPins += t * numSingle;
    } else if (topology == HGraphParameters::Grid) {
      // Rows times (cols - 1) horizontal links plus cols times (rows - 1) vertical ones. A grid of
      // 2 by 3 has 4 + 3 = 7, the same as 2 * 6 - 2 - 3, and a single piece has none.
      extraNets += 2 * t - rows - cols;
      extraPins += 2 * (2 * t - rows - cols);
    } else if (topology == HGraphParameters::Star) {
      // One two-pin net per piece, piece 0#0 included, because the loop in
      // AddNetsToShredsStarTopology runs over the whole grid.
      extraNets += t;
      extraPins += 2 * t;
    }
  }

  // The weights file is filled alongside the nodes file, because the weight of a piece is its area
  // and is known only while the piece is being sized.
  std::ostream& wo = f.wts.os();
  writeInfoHeader(wo, "VESK wts 1.0");
  std::ostream& no = f.nodes.os();
  writeInfoHeader(no, "VESK nodes 1.0");
  writeNodeCounts(no, n + extraNodes, _numTerminals);
  const unsigned numWeights = getNumWeights();
  for (unsigned i = 0; i < n; ++i) {
    const std::string name = _nodes[i]->getName();
    if (!isShreddedMacro(*this, i)) {
      writeNodeLine(no, *this, i, i < _numTerminals);
      if (name.empty())
        wo << ' ' << makeUpNodeName(i) << ' ';
      else
        wo << padded{name, 10} << "  ";
      // Whole nodes keep all their weights, whereas a piece gets the single area weight written
      // further down.
      for (unsigned k = 0; k < numWeights; ++k) wo << ' ' << paddedNum{getWeight(i, k), 6};
      wo << '\n';
      continue;
    }
    const unsigned rows = ceilCount(_nodeHeights[i] / heightUnit);
    const unsigned cols = ceilCount(_nodeWidths[i] / widthUnit);
    double restH = _nodeHeights[i];
    for (unsigned r = 0; r < rows; ++r) {
      const double rowH = std::min(restH, heightUnit);
      restH -= rowH;
      double restW = _nodeWidths[i];
      for (unsigned c = 0; c < cols; ++c) {
        double colW = std::min(restW, widthUnit);
        // Rounding in the division can leave a last column of almost no width. It is given a
        // hundredth of the unit instead, so that no piece is written with a width near zero.
        if (colW < 1e-5) colW = widthUnit / 100;
        restW -= colW;
        const std::string piece = pieceName(name, r, c);
        writeShredNodeLine(no, piece, colW, rowH, _nodeSymmetries[i]);
        wo << padded{piece, 10} << "  " << paddedNum{colW * rowH, 10} << " \n";
      }
    }
  }
  f.nodes.close();

  std::ostream& ne = f.nets.os();
  writeInfoHeader(ne, "VESK nets 1.0");
  unsigned numNets, numPins;
  countWrittenNets(*this, numNets, numPins);
  writeNetCounts(ne, m + extraNets - countOnePinNets(*this), numPins + extraPins);
  for (unsigned j = 0; j < m; ++j) {
    if (_edges[j]->getDegree() < 2) continue;
    writeShredNet(ne, *this, j, [&](unsigned v, const Point& off, const char* section) {
      if (!isShreddedMacro(*this, v)) return false;
      const double w = _nodeWidths[v], h = _nodeHeights[v];
      const unsigned rows = ceilCount(h / heightUnit), cols = ceilCount(w / widthUnit);
      // Negative coordinates are moved to the lower or left edge, so such a pin lands on the first
      // row or column.
      const double x = off.x >= 0 ? off.x : 0.0, y = off.y >= 0 ? off.y : 0.0;
      const unsigned row = (off.y < 0 || std::fabs(off.y) < 1e-4)
                               ? 0u
                               : std::min(ceilCount(off.y / heightUnit) - 1, rows - 1);
      // Values near zero are handled apart because ceilCount(0) - 1 would wrap around. For width
      // 25 and unit 10, x = 13 gives ceil(1.3) - 1 = 1, so the pin is written at (13 - 10) - 5 =
      // -2 from the centre of column 1.
      const unsigned col =
          std::fabs(x) < 1e-4 ? 0u : std::min(ceilCount(x / widthUnit) - 1, cols - 1);
      const double rowH = row == rows - 1 ? h - row * heightUnit : heightUnit;
      const double colW = col == cols - 1 ? w - col * widthUnit : widthUnit;
      writePinLine(ne, pieceName(_nodes[v]->getName(), row, col), section,
                   (x - col * widthUnit) - colW / 2, (y - row * heightUnit) - rowH / 2, colW / 2,
                   rowH / 2);
      return true;
    });
  }

  double heaviest = 0.0;
  for (unsigned j = 0; j < m; ++j) {
    const double w = _edges[j]->getWeight();
    if (hasOwnWeight(*this, j)) writeNetWeightLine(wo, *this, j, w);
    // Includes nets of weight 1, which get no weight line but still count for the maximum.
    heaviest = std::max(heaviest, w);
  }
  // Ties outweigh the heaviest net of the design a hundredfold: 3 gives 300. A maximum of 0 means
  // there are no nets or no positive weights, and then ties weigh 1.
  const double tieWeight = heaviest == 0.0 ? 1.0 : heaviest * 100;

  switch (topology) {
    case HGraphParameters::Grid:
      AddNetsToShredsGridTopology(ne, wo, heightUnit, widthUnit, tieWeight);
      break;
    case HGraphParameters::Star:
      AddNetsToShredsStarTopology(ne, wo, heightUnit, widthUnit, tieWeight);
      break;
    case HGraphParameters::SingleNet:
      AddNetsToShredsSingleNet(ne, wo, heightUnit, widthUnit, tieWeight, numSingle);
      break;
    default:
      // Both streams are flushed before the fatal call, so the text produced so far reaches the
      // files.
      ne.flush();
      wo.flush();
      zovfatalNow("Unknown Shred Net Topology.\n");
  }
  f.nets.close();
  f.wts.close();
  writeAuxLine(f.aux.os(), baseName, true);
  f.aux.close();
}

void HGraphWDimensions::AddNetsToShredsGridTopology(std::ostream& nets, std::ostream& wts,
                                                    double heightUnit, double widthUnit,
                                                    double tieWeight) const {
  unsigned counter = 0;
  // Each piece is tied only to the next column and the next row, so a pair of neighbours gets one
  // net and not two.
  forEachGrid(*this, heightUnit, widthUnit,
              [&](const std::string& name, unsigned rows, unsigned cols) {
                for (unsigned r = 0; r < rows; ++r)
                  for (unsigned c = 0; c < cols; ++c) {
                    if (c + 1 < cols)
                      writeTieNet(nets, wts, counter, pieceName(name, r, c),
                                  pieceName(name, r, c + 1), tieWeight);
                    if (r + 1 < rows)
                      writeTieNet(nets, wts, counter, pieceName(name, r, c),
                                  pieceName(name, r + 1, c), tieWeight);
                  }
              });
}

void HGraphWDimensions::AddNetsToShredsStarTopology(std::ostream& nets, std::ostream& wts,
                                                    double heightUnit, double widthUnit,
                                                    double tieWeight) const {
  unsigned counter = 0;
  forEachGrid(*this, heightUnit, widthUnit,
              [&](const std::string& name, unsigned rows, unsigned cols) {
                // Piece 0#0, at the lower left corner, serves as the hub of the star.
                const std::string centre = pieceName(name, 0, 0);
                for (unsigned r = 0; r < rows; ++r)
                  for (unsigned c = 0; c < cols; ++c)
                    writeTieNet(nets, wts, counter, centre, pieceName(name, r, c), tieWeight);
              });
}

void HGraphWDimensions::AddNetsToShredsSingleNet(std::ostream& nets, std::ostream& wts,
                                                 double heightUnit, double widthUnit,
                                                 double tieWeight, unsigned numSingleNets) const {
  if (numSingleNets == 0) return;
  unsigned counter = 0;
  forEachGrid(*this, heightUnit, widthUnit,
              [&](const std::string& name, unsigned rows, unsigned cols) {
                // The nets are identical apart from their names, each joining all pieces of the
                // macro with the same weight.
                for (unsigned s = 0; s < numSingleNets; ++s) {
                  const std::string tie = "temp@" + std::to_string(counter++);
                  nets << "NetDegree :  " << rows * cols << ' ' << padded{tie, 10} << '\n';
                  for (unsigned r = 0; r < rows; ++r)
                    for (unsigned c = 0; c < cols; ++c)
                      nets << padded{pieceName(name, r, c), 10} << " B \n";
                  wts << padded{tie, 10} << ' ' << paddedNum{tieWeight, 10} << '\n';
                }
              });
}

// ---------------------------------------------------------------- unshred

void HGraphWDimensions::saveAsNodesNetsWtsUnShred(const char* baseName, double unit) const {
  // The unit must be the one the netlist was shredded with, since pin heights are rebuilt from
  // strip number times unit. The strips of a cell must also have consecutive node indices, or they
  // form separate runs.
  NetlistFiles f(baseName);
  const unsigned n = getNumNodes(), m = getNumEdges();

  // Runs of consecutive strips of one cell: the first node of every run and
  // the run's base name. Terminals are never strips.
  std::vector<std::string> names(n);
  for (unsigned i = 0; i < n; ++i) names[i] = _nodes[i]->getName();
  // UINT_MAX marks a node that belongs to no run and is written as it stands.
  std::vector<unsigned> runOf(n, UINT_MAX);
  std::vector<std::string> bases;
  std::vector<std::pair<unsigned, unsigned>> runs;  // first node, size
  for (unsigned i = _numTerminals; i < n;) {
    const std::size_t at = names[i].find('@');
    if (at == std::string::npos) {
      ++i;
      continue;
    }
    const std::string base = names[i].substr(0, at);
    unsigned end = i + 1;
    // The next node joins when it has the same base and an "@" at the same place. After "a@0", the
    // node "a@1" joins, but "ab@0" does not, as its second character is "b".
    while (end < n && names[end].size() > at && names[end][at] == '@' &&
           names[end].compare(0, at, base) == 0)
      ++end;
    for (unsigned k = i; k < end; ++k) runOf[k] = static_cast<unsigned>(runs.size());
    runs.emplace_back(i, end - i);
    bases.push_back(base);
    i = end;
  }
  // A run of k strips becomes one node, so k - 1 nodes vanish.
  std::size_t merged = 0;
  for (const auto& r : runs) merged += r.second - 1;

  std::ostream& no = f.nodes.os();
  writeInfoHeader(no, "VESK nodes 1.0");
  writeNodeCounts(no, n - merged, _numTerminals);
  std::map<std::string, std::pair<double, double>> sizeOfBase;
  for (unsigned i = 0; i < n;) {
    if (runOf[i] == UINT_MAX) {
      writeNodeLine(no, *this, i, i < _numTerminals);
      ++i;
      continue;
    }
    // i is the first node of its run here, because the loop moves on by whole runs. Heights add
    // up, while width and symmetry come from the first strip.
    const auto [first, size] = runs[runOf[i]];
    double height = 0.0;
    for (unsigned k = first; k < first + size; ++k) height += _nodeHeights[k];
    const std::string& base = bases[runOf[i]];
    writeShredNodeLine(no, base, _nodeWidths[first], height, _nodeSymmetries[first]);
    sizeOfBase[base] = {_nodeWidths[first], height};
    i = first + size;
  }
  f.nodes.close();

  // Any "@" in a net's name marks it as a tie, not just the prefix "temp@", so design nets with
  // that character are left out as well.
  auto isTieName = [](const std::string& s) { return s.find('@') != std::string::npos; };
  std::size_t pinsWritten = 0;
  for (unsigned j = 0; j < m; ++j)
    if (_edges[j]->getDegree() >= 2 && !isTieName(getNetNameByIndex(j)))
      pinsWritten += _edges[j]->getDegree();

  std::ostream& ne = f.nets.os();
  writeInfoHeader(ne, "VESK nets 1.0");
  // Subtracting merged relies on one tie net per strip beyond the first, the chain that
  // saveAsNodesNetsWtsShred writes.
  writeNetCounts(ne, m - merged - countOnePinNets(*this), pinsWritten);
  for (unsigned j = 0; j < m; ++j) {
    if (_edges[j]->getDegree() < 2 || isTieName(getNetNameByIndex(j))) continue;
    writeShredNet(ne, *this, j, [&](unsigned v, const Point& off, const char* section) {
      if (runOf[v] == UINT_MAX) return false;
      const std::string& base = bases[runOf[v]];
      // Skips the base and its "@" to reach the strip number. Text that does not start with a
      // digit counts as strip 0.
      const char* after = names[v].c_str() + base.size() + 1;
      const unsigned piece = std::isdigit(static_cast<unsigned char>(*after))
                                 ? static_cast<unsigned>(std::strtoul(after, nullptr, 10))
                                 : 0u;
      const auto [W, H] = sizeOfBase[base];
      // Undoes the strip offset: for strip 2, unit 10, y = 2 within the strip and total height 25,
      // the pin lies at 22 from the bottom and is written as 22 - 12.5 = 9.5.
      writePinLine(ne, base, section, off.x - W / 2, (piece * unit + off.y) - H / 2, W / 2, H / 2);
      return true;
    });
  }
  f.nets.close();

  std::ostream& wo = f.wts.os();
  writeInfoHeader(wo, "VESK wts 1.0");
  if (getNumWeights() != 0) writeNodeWeightLines(wo, *this);
  // Tie nets are missing from the nets file, so their weights must not appear here.
  for (unsigned j = 0; j < m; ++j)
    if (!isTieName(getNetNameByIndex(j)) && hasOwnWeight(*this, j))
      writeNetWeightLine(wo, *this, j, _edges[j]->getWeight());
  f.wts.close();

  writeAuxLine(f.aux.os(), baseName, true);
  f.aux.close();
}
