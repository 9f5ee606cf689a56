// Augmented netlist writers: the dimensioned netlist with dummy cells that
// fill whitespace, with tethers to dummy terminals, or with dummy cells beside
// the most congested cells. What they add exists only in the written files.
#include <algorithm>
#include <climits>
#include <cmath>
#include <fstream>
#include <iostream>
#include <string>

#include "HGraph/hgWDWriteUtil.h"
#include "HGraph/hgWDims.h"
#include "ZovCommon/numFormat.h"
#include "ZovCommon/r250.h"
#include "ZovCommon/zovassert.h"

using namespace hgWDWrite;

namespace {

// Calls fn(name, lineNo) for the first word of every line of a constraint
// list ("#" lines and blank lines skipped); fatal when it cannot be opened.
template <class Fn>
void forEachListedName(const char* fileName, Fn fn) {
  std::ifstream in(fileName);
  zovfatal(in.is_open(), " Could not open " << fileName);
  std::cout << " Reading " << fileName << " ... " << std::endl;
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    // The carriage return counts as blank, so lists with Windows line ends work. lineNo also
    // counts skipped lines, so messages give the true position in the file.
    const std::size_t b = line.find_first_not_of(" \t\r\v\f");
    if (b == std::string::npos || line[b] == '#') continue;
    const std::size_t e = line.find_first_of(" \t\r\v\f", b);
    // A word that runs to the end of the line has no blank after it, and npos then takes all that
    // is left.
    const std::string name = line.substr(b, e == std::string::npos ? e : e - b);
    fn(name, lineNo);
  }
}

}  // namespace

// ---------------------------------------------------------------- dummies

void HGraphWDimensions::saveAsNodesNetsWtsWDummy(const char* baseName, double siteWidth,
                                                 double dummyHeight, double dummyArea,
                                                 bool macrosAsTerminals) const {
  NetlistFiles f(baseName);
  const unsigned n = getNumNodes();
  auto isMacro = [&](unsigned i) { return i < _isMacro.size() && _isMacro[i]; };

  double widthSum = 0.0;
  unsigned numStd = 0;
  for (unsigned i = _numTerminals; i < n; ++i)
    if (!isMacro(i)) {
      widthSum += _nodeWidths[i];
      ++numStd;
    }
  // Without standard cells this is 0 / 0, a NaN that passes through the next two lines and is
  // stopped by the isfinite test.
  const double avg = widthSum / numStd;
  // Four times the average width of a standard cell rounded down to whole sites: an average of 2.7
  // with sites of 1 gives 2 * 4 = 8. An average below one site gives 0.
  const double dummyWidth = std::floor(avg / siteWidth) * 4 * siteWidth;
  // Rounds down, so the dummies never exceed the area asked for: area 100 with cells of 8 by 10
  // gives 1.
  const double quotient = std::floor(dummyArea / (dummyWidth * dummyHeight));
  // No dummies for a width of 0, no standard cells or nothing to fill.
  std::size_t numDummies = 0;
  if (std::isfinite(quotient) && quotient > 0) {
    // Checked before the conversion, which is undefined for values that do not fit, and before a
    // huge file is begun.
    zovfatal(quotient <= UINT_MAX,
             "saveAsNodesNetsWtsWDummy: " << quotient << " dummy cells asked for");
    numDummies = static_cast<std::size_t>(quotient);
  }

  auto asTerminal = [&](unsigned i) {
    return i < _numTerminals || (macrosAsTerminals && isMacro(i));
  };
  std::size_t numTerms = 0;
  for (unsigned i = 0; i < n; ++i) numTerms += asTerminal(i) ? 1 : 0;

  std::ostream& no = f.nodes.os();
  writeInfoHeader(no, "VESK nodes 1.0");
  writeNodeCounts(no, n + numDummies, numTerms);
  for (unsigned i = 0; i < n; ++i) writeNodeLine(no, *this, i, asTerminal(i));
  // The dummies carry no terminal mark and follow the real nodes, whose indices therefore stay the
  // same. They appear in no net, so the net counts need no extra.
  for (std::size_t j = 0; j < numDummies; ++j)
    no << padded{"dummy", 10} << j << ' ' << exactNum(dummyWidth) << "  " << exactNum(dummyHeight)
       << '\n';
  f.nodes.close();

  std::ostream& ne = f.nets.os();
  writeNetsHeader(ne, *this, 0);
  writeNetsWithPins(ne, *this);
  f.nets.close();

  writePlainWeights(f.wts.os(), *this);
  f.wts.close();
  writeAuxLine(f.aux.os(), baseName, true);
  f.aux.close();
}

// ---------------------------------------------------------------- tethers

void HGraphWDimensions::getCellsToTetherBFS(std::vector<unsigned>& tetheredCells,
                                            unsigned numTetherCells, bool readConstraintNodes,
                                            bool readConstraintNets) const {
  // Cells are chosen in three steps: one from each connected group, then the listed nodes, then
  // random ones up to the number wanted. The list should be empty on entry, because cells already
  // in it count towards its size but are not marked as chosen.
  const unsigned n = getNumNodes(), t = _numTerminals;
  std::vector<unsigned char> visited(n, 0), chosen(n, 0), excluded(n, 0);
  // A net is searched once: all its nodes are visited then.
  std::vector<unsigned char> netDone(getNumEdges(), 0);
  std::vector<unsigned> group, queue;
  const Verbosity silent("silent");

  // Searches start only at non-terminals, so a group made up of terminals alone is never visited.
  // Terminals reached through a net do join the group and carry the search further.
  for (unsigned s = t; s < n; ++s) {
    if (visited[s]) continue;
    group.assign(1, s);
    queue.assign(1, s);
    visited[s] = 1;
    // The vector grows while it is walked, and the index replaces removal from the front. An
    // iterator would not survive the push_back below.
    for (std::size_t head = 0; head < queue.size(); ++head) {
      for (const HGFEdge* e : _nodes[queue[head]]->edges()) {
        if (netDone[e->getIndex()]) continue;
        netDone[e->getIndex()] = 1;
        for (const HGFNode* v : e->nodes()) {
          const unsigned vi = v->getIndex();
          if (visited[vi]) continue;
          visited[vi] = 1;
          queue.push_back(vi);
          group.push_back(vi);
        }
      }
    }
    const unsigned size = static_cast<unsigned>(group.size());
    // At most one cell is taken per group. A draw that hits a terminal is repeated, but only as
    // many times as the group has members, so a group with many terminals may end up with none.
    for (unsigned tries = 0; tries < size; ++tries) {
      RandomNumberGeneratorT<RandomKernel250> rng(0, size, UINT_MAX, silent);
      const unsigned member = group[rng.draw() % size];
      if (member < t || chosen[member]) continue;
      tetheredCells.push_back(member);
      chosen[member] = 1;
      break;
    }
    std::cout << "Group Size " << size << std::endl;
  }
  const std::size_t numBFSTethered = tetheredCells.size();

  std::size_t numFileTethered = 0;
  if (readConstraintNodes) {
    forEachListedName("constraints.nodes", [&](const std::string& name, int lineNo) {
      const unsigned i = findNodeIndex(name);
      // An index of n or more means that the name was not found. The line is reported and skipped,
      // and reading goes on.
      if (i >= n) {
        zovwarn(false, "constraints.nodes line " << lineNo << ": no node named " << name);
        return;
      }
      if (i < t || chosen[i]) return;
      // Listed nodes are added even when the number wanted has been reached, so the list can grow
      // past numTetherCells.
      tetheredCells.push_back(i);
      chosen[i] = 1;
      ++numFileTethered;
    });
  }

  std::size_t numNotTethered = 0;
  if (readConstraintNets) {
    forEachListedName("constraints.nets", [&](const std::string& name, int lineNo) {
      const unsigned j = findNetIndex(name);
      if (j >= getNumEdges()) {
        zovwarn(false, "constraints.nets line " << lineNo << ": no net named " << name);
        return;
      }
      // Exclusion affects only the random step below. Cells picked by the search or from the node
      // list stay chosen.
      for (const HGFNode* v : _edges[j]->nodes()) excluded[v->getIndex()] = 1;
      // Adds up pins, so a node on two listed nets is counted twice in the printed figure.
      numNotTethered += _edges[j]->getDegree();
    });
  }

  // Random cells; stops early when no cell is left to choose.
  std::size_t available = 0;
  for (unsigned i = t; i < n; ++i) available += !chosen[i] && !excluded[i];
  std::size_t numRandomTethered = 0;
  // Counting the cells still available is what ends the loop, because a draw of an unsuitable cell
  // is merely repeated. It also ensures n > t, so the remainder below never divides by zero.
  while (tetheredCells.size() < numTetherCells && available > 0) {
    RandomNumberGeneratorT<RandomKernel250> rng(t, n, UINT_MAX, silent);
    const unsigned i = t + rng.draw() % (n - t);
    if (chosen[i] || excluded[i]) continue;
    tetheredCells.push_back(i);
    chosen[i] = 1;
    --available;
    ++numRandomTethered;
  }

  std::cout << "numBFSTethered " << numBFSTethered << " numFileTethered " << numFileTethered
            << " numRandomTethered " << numRandomTethered << " numNotTethered " << numNotTethered
            << std::endl;
}

void HGraphWDimensions::saveAsNodesNetsWtsWTether(const char* baseName, double tetherPercent,
                                                  std::vector<unsigned>& tetheredCells,
                                                  bool readConstraintNodes,
                                                  bool readConstraintNets) const {
  NetlistFiles f(baseName);
  const unsigned n = getNumNodes();
  // Rounds down: 2.5 percent of 90 movable cells is 2.25 and gives 2.
  const double wanted = std::floor((n - _numTerminals) * tetherPercent / 100);
  const unsigned numTetherCells =
      wanted > 0 ? static_cast<unsigned>(std::min<double>(wanted, n - _numTerminals)) : 0;
  getCellsToTetherBFS(tetheredCells, numTetherCells, readConstraintNodes, readConstraintNets);
  // A mismatch only draws a warning. From here on the counts use the actual size of the list, so
  // the files stay consistent.
  if (tetheredCells.size() != numTetherCells) {
    std::cout << "numTetherCells " << numTetherCells << " vs. tetheredCells.size() "
              << tetheredCells.size() << std::endl;
    zovwarn(false, "numTetherCells != tetheredCells.size() \n");
  }
  const std::size_t numTetherTerms = 4 * tetheredCells.size();

  std::ostream& no = f.nodes.os();
  writeInfoHeader(no, "VESK nodes 1.0");
  writeNodeCounts(no, n + numTetherTerms, _numTerminals + numTetherTerms);
  // The dummy terminals come before the real nodes, whose own terminals come first, so terminals
  // stay in front of all other nodes in the file.
  for (std::size_t j = 0; j < numTetherTerms; ++j)
    no << padded{"dummyTerm", 10} << j << " 1 1 terminal \n";
  for (unsigned i = 0; i < n; ++i) writeNodeLine(no, *this, i, i < _numTerminals);
  f.nodes.close();

  std::ostream& ne = f.nets.os();
  writeNetsHeader(ne, *this, numTetherTerms);
  for (std::size_t l = 0; l < tetheredCells.size(); ++l) {
    const std::string cell = _nodes[tetheredCells[l]]->getName();
    // Cell l owns four terminals in a row: for l = 2 these are numbers 8 to 11. Each is tied to
    // the cell by a net of its own, which is why numTetherTerms also serves as the number of extra
    // nets.
    for (std::size_t j = 4 * l; j < 4 * l + 4; ++j) {
      ne << "NetDegree : 2 \n";
      ne << padded{cell, 10} << " B \n";
      ne << padded{"dummyTerm", 10} << j << " B \n";
    }
  }
  writeNetsWithPins(ne, *this);
  f.nets.close();

  std::ostream& wo = f.wts.os();
  writeInfoHeader(wo, "VESK wts 1.0");
  if (getNumWeights() > 0) writeNodeWeightLines(wo, *this);
  // The list is read a second time here, now to double the weights of its nets. Names that were
  // not found give an index past the end and are passed over, having been reported during the
  // choice of cells.
  std::vector<unsigned char> marked(getNumEdges(), 0);
  if (readConstraintNets)
    forEachListedName("constraints.nets", [&](const std::string& name, int) {
      const unsigned j = findNetIndex(name);
      if (j < marked.size()) marked[j] = 1;
    });
  for (unsigned j = 0; j < getNumEdges(); ++j) {
    // A marked net needs a line even at weight 1, because its doubled weight of 2 is no longer the
    // default.
    if (!marked[j] && !hasOwnWeight(*this, j)) continue;
    const double w = _edges[j]->getWeight();
    writeNetWeightLine(wo, *this, j, marked[j] ? 2 * w : w);
  }
  f.wts.close();

  writeAuxLine(f.aux.os(), baseName, true);
  f.aux.close();
}

// ---------------------------------------------------------------- congestion

void HGraphWDimensions::saveAsNodesNetsWtsWCongInfo(const char* baseName,
                                                    std::vector<double>& horizCongestion,
                                                    std::vector<double>& vertCongestion,
                                                    double dummyArea, double dummyHeight) {
  const unsigned n = getNumNodes();
  // Both vectors are indexed by node. The check comes before the files are opened, so a failure
  // leaves existing ones untouched.
  zovfatal(horizCongestion.size() >= n && vertCongestion.size() >= n,
           "saveAsNodesNetsWtsWCongInfo: congestion for " << horizCongestion.size() << " and "
                                                          << vertCongestion.size()
                                                          << " nodes, the netlist has " << n);
  NetlistFiles f(baseName);

  std::vector<double> value(n);
  std::vector<unsigned> order(n);
  for (unsigned i = 0; i < n; ++i) {
    value[i] = horizCongestion[i] + vertCongestion[i];
    order[i] = i;
  }
  // Sorted upwards and walked from the end below, so the most congested nodes come first. The
  // stable sort makes the result repeatable: among equal values the higher index is taken first.
  std::stable_sort(order.begin(), order.end(),
                   [&](unsigned a, unsigned b) { return value[a] < value[b]; });

  double dummyWidth = std::floor(2 * getAvgNodeWidth());
  // Twice an average width below 0.5 rounds down to 0, which would give dummies without area, and
  // the budget below would never shrink.
  if (dummyWidth == 0.0) dummyWidth = 1.0;
  const double dummyCellArea = dummyWidth * dummyHeight;
  std::vector<unsigned> chosen;
  double budget = dummyArea;
  if (n > 0 && budget > 0)
    for (std::size_t r = n; r-- > 0 && budget > 0;) {
      const unsigned i = order[r];
      // Terminals get no dummy and use up none of the budget.
      if (i < _numTerminals) continue;
      chosen.push_back(i);
      budget -= dummyCellArea;
    }

  // Names of a chosen node, its dummy cell and the tie net; one blank after
  // a name made for a node without one, two otherwise.
  struct Added {
    std::string node, dummy, net;
    bool unnamed;
  };
  std::vector<Added> added;
  added.reserve(chosen.size());
  for (unsigned i : chosen) {
    Added a;
    a.node = _nodes[i]->getName();
    a.unnamed = a.node.empty();
    // A node named "u1" gives "dummy_0_u1" and "dummy_net_0_u1". Without a name, the index counted
    // from the first non-terminal is used, as in "dummy_a0_7".
    const std::string tail = a.unnamed ? "a0_" + std::to_string(i - _numTerminals) : "0_" + a.node;
    a.dummy = "dummy_" + tail;
    a.net = "dummy_net_" + tail;
    added.push_back(std::move(a));
  }

  std::ostream& no = f.nodes.os();
  writeInfoHeader(no, "VESK nodes 1.0");
  writeNodeCounts(no, std::size_t(n) + added.size(), _numTerminals);
  for (unsigned i = 0; i < n; ++i) writeNodeLine(no, *this, i, i < _numTerminals);
  for (const Added& a : added)
    no << a.dummy << (a.unnamed ? " " : "  ") << paddedNum{dummyWidth, 10} << ' '
       << paddedNum{dummyHeight, 10} << " \n";
  f.nodes.close();

  std::ostream& ne = f.nets.os();
  // Each added net joins a node and its dummy, which fits the two pins per extra net that
  // writeNetsHeader assumes.
  writeNetsHeader(ne, *this, added.size());
  writeNetsWithPins(ne, *this);
  for (std::size_t c = 0; c < added.size(); ++c) {
    // added and chosen run in parallel, so entry c of both describes the same node.
    const Added& a = added[c];
    ne << "NetDegree : 2 " << a.net << (a.unnamed ? " " : "  ") << '\n';
    if (a.unnamed)
      ne << " a" << chosen[c] - _numTerminals << ' ';
    else
      ne << padded{a.node, 10} << "  ";
    ne << "B \n";
    ne << "    " << a.dummy << (a.unnamed ? " " : "  ") << "B \n";
  }
  f.nets.close();

  writePlainWeights(f.wts.os(), *this);
  f.wts.close();
  writeAuxLine(f.aux.os(), baseName, true);
  f.aux.close();
}
