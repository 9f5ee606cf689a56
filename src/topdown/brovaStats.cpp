// Reports of the placer about its netlist and its partitioning work.
#include <algorithm>
#include <cstdio>
#include <iomanip>
#include <iostream>
#include <numeric>

#include "HGraph/hgWDims.h"
#include "Stats/stats.h"
#include "Stats/trivStats.h"
#include "ZovCommon/zovassert.h"
#include "topdown/brovaBin.h"
#include "topdown/brovaPlacer.h"
#include "topdown/partProbForBrova.h"

// Prints plain counts at every level and adds detail as forMajStats rises: area and degree
// distributions above 5, fixed nodes included in them above 7, and the hypergraph's own weight and
// edge size reports above 9.
void BrovaPlacer::printNetlistStats() const {
  const unsigned level = _params.verb.forMajStats;
  std::ostream& os = std::cout;
  const unsigned numNodes = _hgWDim.getNumNodes();
  os << "--Netlist HGraph Stats--" << '\n'
     << " NumNodes :" << numNodes << '\n'
     << "  Terminals: " << _hgWDim.getNumTerminals() << '\n'
     << "  NonTerms:  " << numNodes - _hgWDim.getNumTerminals() << '\n'
     << " MaxDegree: " << _hgWDim.getMaxNodeDegree() << '\n';
  if (level > 9) _hgWDim.printNodeWtStats(os);
  os << '\n';

  // Fixed nodes count only at the highest levels.
  const bool allNodes = level > 7;
  const char* which = allNodes ? "(for all cells)" : "(for movable cells only)";
  if (level > 5) {
    std::vector<double> areas;
    double sum = 0.0, largest = 0.0;
    for (unsigned i = 0; i < numNodes; ++i) {
      // One index addresses both the netlist and the placement, so the two must number their nodes
      // alike.
      if (!allNodes && _rbplace.isFixed(i)) continue;
      const double a = _hgWDim.getNodeWidth(i) * _hgWDim.getNodeHeight(i);
      areas.push_back(a);
      sum += a;
      largest = std::max(largest, a);
    }
    // std::cout is shared with all other reports, so the old precision is put back after this
    // block.
    const std::streamsize oldPrecision = os.precision(4);
    os << "\n Areas " << which << ":" << TrivialStats(areas);
    // "Max" is the largest node's share of the total: areas 2, 3 and 5 print 50%. The guard covers
    // a zero sum, as when there are no movable nodes.
    os << " Total Area: " << std::setw(8) << sum << " Max:  " << std::setw(7)
       << (sum > 0 ? largest / sum * 100 : 0.0) << "%   " << '\n';
    if (!areas.empty())
      os << CumulativeFrequencyDistribution(areas, 20, CumulativeFrequencyDistribution::ByRank);
    os << '\n';
    os.precision(oldPrecision);
  }
  os << '\n';
  if (level > 5) {
    std::vector<double> degrees;
    KeyCounter counter;
    // Summed in a wider type than the degrees, so that a large netlist's pin total does not wrap.
    unsigned long long total = 0;
    for (unsigned i = 0; i < numNodes; ++i) {
      if (!allNodes && _rbplace.isFixed(i)) continue;
      const unsigned d = _hgWDim.getNodeByIdx(i).getDegree();
      degrees.push_back(d);
      counter.addKey(d);
      total += d;
    }
    os << " Node degrees " << which << ": " << TrivialStats(degrees) << " Total Pins: " << total
       << '\n'
       << counter;
  }
  os << '\n';
  os << " Edges:    " << _hgWDim.getNumEdges() << '\n'
     << "  MaxDegree: " << _hgWDim.getMaxEdgeDegree() << '\n';
  if (level > 9) _hgWDim.printEdgeSizeStats(os);
  os << '\n';
}

// Prints averages per problem size from running sums. For row 4 with 10 problems, 60 edges and 150
// pins it shows 60/10 = 6 edges per problem, 150/60 = 2.5 pins per edge and 150/(4*10) = 3.75 pins
// per node.
void BrovaPlacer::printSmallProblemStats() const {
  std::ostream& os = std::cout;
  os << "Small Partitioning Problem Stats" << '\n'
     << '\n'
     << "#NonTerms       All Edges           Only Essential Edges " << '\n'
     << "       NumEdges/EdgeDeg/NodeDeg  NumEdges/EdgeDeg/NodeDeg" << '\n';
  os.precision(4);
  // The row number is the problem size and indexes the count and all four sums, so each of them
  // needs at least 100 entries.
  for (unsigned i = 0; i < 100; ++i) {
    const double k = _numSmallProbs[i];
    os << " " << std::setw(3) << i << "(" << std::setw(4) << _numSmallProbs[i] << ")  ";
    // Sizes that never occurred get a dashed row, because the averages would divide by a zero
    // count.
    if (_numSmallProbs[i] == 0) {
      os << "  ---- " << '\n';
      continue;
    }
    const double edges = _smallProbEdges[i], pins = _smallProbEdgePins[i];
    const double essEdges = _smallProbEssEdges[i], essPins = _smallProbEssEdgePins[i];
    os << std::setw(7) << edges / k << "/" << std::setw(7) << pins / edges << "/" << std::setw(7)
       << pins / (i * k) << "   " << std::setw(7) << essEdges / k << "/" << std::setw(7)
       << essPins / essEdges << "/" << std::setw(7) << essPins / (i * k) << '\n';
  }
}

// Reports, for each layer and cut direction, how dense the cuts were and how they compare with the
// cuts before them.
void BrovaPlacer::printCutDensityStats() const {
  const std::size_t layers = _vCutRecords.size();
  // The loop runs to the size of one record list but indexes four, so their lengths must agree
  // first.
  zovfatal(_hCutRecords.size() == layers && _vPrevCutRecords.size() == layers &&
               _hPrevCutRecords.size() == layers,
           "size mis-match in cut density stats");
  std::ostream& os = std::cout;
  // Summarises one direction of one layer. A cut of 12 over length 300 adds 0.04 to the first
  // list; a previous cut of 15 against 12 adds 1.25 to the second, where a value above 1 means the
  // cut went down.
  auto side = [&os](const char* title, const std::vector<std::pair<unsigned, double>>& cuts,
                    const std::vector<std::pair<unsigned, unsigned>>& prev) {
    os << title << '\n';
    unsigned long long total = 0;
    std::vector<double> perLength, perPrev;
    for (const auto& [cut, length] : cuts) {
      total += cut;
      perLength.push_back(cut / length);
    }
    // Both counts are unsigned, so without the cast 15/12 would be cut down to 1.
    for (const auto& [before, cut] : prev) perPrev.push_back(static_cast<double>(before) / cut);
    os << "    TotalCut:    " << total << '\n' << "    Cut/Length: (" << cuts.size() << ")";
    // With no samples only the line end is printed, and no statistics are computed over an empty
    // list.
    if (perLength.empty())
      os << '\n';
    else
      os << TrivialStats(perLength);
    os << "    Prev Cut/Cut:(" << prev.size() << ")";
    if (perPrev.empty())
      os << '\n';
    else
      os << TrivialStats(perPrev);
  };
  for (std::size_t i = 0; i < layers; ++i) {
    os << '\n' << "Layer " << std::setw(2) << i << ":" << '\n';
    side("  Horizontal: ", _hCutRecords[i], _hPrevCutRecords[i]);
    side("  Vertical: ", _vCutRecords[i], _vPrevCutRecords[i]);
  }
}

// Builds the file name from the problem's size, such as spp_N12_E20_R3_7. N and R count the bin's
// cells and core rows, while E comes from the problem's hypergraph. The bin number at the end
// separates bins of equal size.
void BrovaPlacer::saveSmallProblem(const PartitioningProblemForBrova& problem,
                                   const BrovaBin& bin) const {
  char name[128];
  std::snprintf(name, sizeof name, "spp_N%u_E%u_R%u_%u", static_cast<unsigned>(bin._cellIds.size()),
                problem.getHGraph().getNumEdges(), static_cast<unsigned>(bin._coreRows.size()),
                bin._binNum);
  problem.saveAsNodesNets(name);
}
