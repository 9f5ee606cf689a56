/*
 * Writes a hypergraph as readable text, in full or as summary statistics. The graph operator
 * prints the counts and then each node and net through their own operators, and a net prints its
 * pins section by section through printRange. The statistics methods instead copy sizes, degrees
 * or weights into a vector, hand that to the Stats classes, and tally alongside whatever those
 * summaries are not used for, such as total pins or zero weights.
 */
#include <cfloat>
#include <climits>
#include <iomanip>
#include <iostream>
#include <vector>

#include "HGraph/hgFixed.h"
#include "Stats/stats.h"
#include "Stats/trivStats.h"
#include "ZovCommon/zovassert.h"

std::ostream& operator<<(std::ostream& os, const HGFNode& node) {
  const HGraphFixed& g = node.getGraph();
  os << "Node: " << node.getName() << " (# " << node.getIndex() << ")" << std::endl;
  os << " degree=" << node.getDegree() << " weight(s)=";
  // The node's sparse weights are numbered straight after the graph-wide ones: with 2 graph
  // weights and 1 sparse weight, k runs over 0, 1 and 2.
  const unsigned numWeights = g.getNumWeights() + node.getNumSparseWeights();
  for (unsigned k = 0; k < numWeights; ++k) os << g.getWeight(node.getIndex(), k) << " ";
  return os;
}

void printRange(std::ostream& os, itHGFNodeLocal first, itHGFNodeLocal last) {
  unsigned i = 0;
  for (itHGFNodeLocal it = first; it != last; ++it, ++i) {
    // Entries 10, 20 and so on get an extra line break before the indent; the first gets the
    // indent only. An empty range prints just the final line end.
    if (i % 10 == 0) {
      if (i != 0) os << std::endl;
      os << "     ";
    }
    os << **it << std::endl << " ";
  }
  os << std::endl;
}

std::ostream& operator<<(std::ostream& os, const HGFEdge& edge) {
  os << "hyperedge id=" << edge.getIndex() << " degree=" << edge.getDegree()
     << " weight=" << edge.getWeight();
  os << "  srcs:" << std::endl;
  printRange(os, edge.srcsBegin(), edge.srcsEnd());
  os << "  snks:" << std::endl;
  printRange(os, edge.snksBegin(), edge.snksEnd());
  os << "  srcsnks:" << std::endl;
  printRange(os, edge.srcSnksBegin(), edge.srcSnksEnd());
  return os;
}

std::ostream& operator<<(std::ostream& os, const HGraphFixed& g) {
  os << "format HG" << std::endl;
  os << std::setw(8) << g.getNumNodes() << " nodes" << std::endl;
  os << std::setw(8) << g.getNumEdges() << " hyperedges" << std::endl;
  os << std::setw(8) << g.getNumWeights() << " weights on each node" << std::endl;
  os << std::setw(8) << g.getMaxNodeDegree() << " is max node degree" << std::endl;
  os << std::setw(8) << g.getMaxEdgeDegree() << " is max edge degree" << std::endl;
  for (const HGFNode* v : g.nodes()) os << *v << std::endl;
  for (const HGFEdge* e : g.edges()) os << *e << std::endl;
  // Stream errors stick, so one test at the end covers all the output above, including that of the
  // node and net operators.
  zovfatal(!os.fail(), "could not write to stream");
  return os;
}

void HGraphFixed::printEdgeSizeStats(std::ostream& os) const {
  std::vector<unsigned> sizes;
  sizes.reserve(_edges.size());
  KeyCounter counts(UINT_MAX);
  for (const HGFEdge* e : _edges) {
    sizes.push_back(e->getDegree());
    counts.addKey(e->getDegree());
  }
  os << std::endl << " Edge sizes : " << TrivialStats(sizes) << counts;
}

void HGraphFixed::printNodeDegreeStats(std::ostream& os) const {
  std::vector<unsigned> degrees;
  degrees.reserve(_nodes.size());
  KeyCounter counts(UINT_MAX);
  // Wider than a single degree, because the sum over all nodes can exceed 32 bits.
  unsigned long long total = 0;
  for (const HGFNode* v : _nodes) {
    degrees.push_back(v->getDegree());
    counts.addKey(v->getDegree());
    total += v->getDegree();
  }
  os << " Node degrees: " << TrivialStats(degrees) << " Total Pins: " << total << std::endl
     << counts;
}

namespace {
// Zeros, the smallest nonzero value with its count, the largest and the total.
struct WeightSummary {
  unsigned zeros = 0;
  // Starts at the largest double so that the first ordinary nonzero weight replaces it. If every
  // weight is zero it stays there and is printed as such.
  double min = DBL_MAX;
  unsigned minCount = 0;
  double max = 0.0;
  double total = 0.0;

  void add(double w) {
    if (w == 0.0) {
      ++zeros;
    } else if (w == min) {
      ++minCount;
    } else if (w < min) {
      min = w;
      minCount = 1;
    }
    if (w > max) max = w;
    total += w;
  }
  // Here items must equal the number of add() calls, or the unsigned difference is wrong. For the
  // five weights 0, 3, 2, 2, 5 it is 5 - 1 - 2 = 2, namely 3 and 5.
  unsigned others(std::size_t items) const {
    return static_cast<unsigned>(items - zeros - minCount);
  }
  void print(std::ostream& os, std::size_t items) const {
    // The maximum is shown as a percentage of the total, not as a weight: 5 out of 12 prints as
    // 41.67 at the precision of 4 that the callers set.
    os << " Total Wt: " << std::setw(8) << total << " Max:  " << std::setw(7) << 100.0 * max / total
       << "%   "
       << " Min nonzero: " << min << std::endl;
    os << " Num zeros: " << std::setw(5) << zeros << "  "
       << " Num minNZ: " << std::setw(5) << minCount << " "
       << " Num others:  " << others(items) << std::endl;
  }
};
}  // namespace

void HGraphFixed::printEdgeWtStats(std::ostream& os) const {
  os.precision(4);
  if (_numWeights > 1) os << " ----- Statistics for edge weight" << std::endl;
  WeightSummary sum;
  std::vector<double> weights;
  weights.reserve(_edges.size());
  for (const HGFEdge* e : _edges) {
    weights.push_back(e->getWeight());
    sum.add(e->getWeight());
  }
  os << TrivialStats(weights);
  sum.print(os, weights.size());
}

void HGraphFixed::printNodeWtStats(std::ostream& os) const {
  const std::streamsize saved = os.precision(4);
  const unsigned n = getNumNodes();
  // Each weight's values are kept beyond its own pass because the correlation table at the end
  // needs them in pairs.
  std::vector<std::vector<double>> all(_numWeights);
  for (unsigned k = 0; k < _numWeights; ++k) {
    if (_numWeights > 1) os << " ----- Statistics for weight " << k << " ----- " << std::endl;
    WeightSummary sum;
    std::vector<double>& weights = all[k];
    weights.reserve(n);
    for (unsigned i = 0; i < n; ++i) {
      weights.push_back(getWeight(i, k));
      sum.add(weights.back());
    }
    if (_numWeights == 1) os << "\n Weights :";
    os << TrivialStats(weights);
    sum.print(os, weights.size());
    // The distribution is printed only when more than a tenth of the nodes have a weight that is
    // neither zero nor the minimum: with 100 nodes, 11 are enough and 10 are not. The double
    // factor keeps the product from wrapping.
    if (10.0 * sum.others(weights.size()) > n) {
      os << CumulativeFrequencyDistribution(weights, 20, CumulativeFrequencyDistribution::ByRank);
      os << std::endl;
    }
  }
  if (_numWeights > 1) {
    os << " --- Correlations between weights --- " << std::endl;
    for (unsigned i = 0; i < _numWeights; ++i) {
      for (unsigned j = 0; j < _numWeights; ++j) {
        // Correlation is symmetric, so only the upper triangle is computed; the lower one is
        // filled with blanks to keep the columns in place, and the diagonal is 1 by definition.
        if (j < i)
          os << "          ";
        else if (j == i)
          os << std::setw(7) << 1 << " ";
        else
          os << std::setw(9) << Correlation(all[i], all[j]).getCoefficient() << " ";
      }
      os << std::endl;
    }
  }
  // Gives the caller's stream back the precision it had on entry.
  os.precision(saved);
}
