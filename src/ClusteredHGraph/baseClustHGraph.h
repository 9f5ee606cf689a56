// The level stack of a coarsened hypergraph and the options of coarsening.
//
// Level 0 is the caller's graph; every coarser level is owned by the stack.
// Cluster map k takes each node of level k to the node of level k+1 that
// holds it; every level has its fixed partition constraints.
#ifndef CLUSTEREDHGRAPH_BASECLUSTHGRAPH_H
#define CLUSTEREDHGRAPH_BASECLUSTHGRAPH_H

#include <iosfwd>
#include <vector>

#include "Partitioning/partitionData.h"
#include "ZovCommon/verbosity.h"

class HGraphFixed;

// The rule that builds a cluster tree, read from -clust.
class ClHG_ClusteringType {
 public:
  enum Type : unsigned { HEM = 0, PHEM = 1, BHEM = 2, GRHEM = 3, CutOpt = 4, Random = 5 };

  ClHG_ClusteringType(Type t = HEM) : _type(t) {}  // NOLINT: enum values convert
  ClHG_ClusteringType(int argc, const char** argv);

  operator Type() const { return _type; }
  // The name padded to six characters, in the class-wide buffer (overwritten
  // by the next conversion).
  operator const char*() const;

  static char strbuf[32];

 private:
  Type _type;
};

std::ostream& operator<<(std::ostream& os, const ClHG_ClusteringType& t);

class BaseClusteredHGraph {
 public:
  class Parameters {
   public:
    Parameters();
    explicit Parameters(ClHG_ClusteringType type);
    Parameters(int argc, const char** argv);
    Parameters(const Parameters& other) = default;
    // Copies every field; the verbosity takes all the levels of the source.
    Parameters& operator=(const Parameters& other);
    // Takes all the levels of v, whatever this one had.
    void setVerb(const Verbosity& v);

    ClHG_ClusteringType clType;
    double clusterRatio = 1.3;
    double maxNewClRatio = 9.0;
    double maxChildClRatio = 4.5;
    double maxClArea = 0.0;  // percent of the total area; 0: no cap
    unsigned sizeOfTop = 200;
    double levelGrowth = 2.5;
    unsigned removeDup = 0;
    unsigned weightOption = 3;
    bool dontClusterTerms = false;
    Verbosity verb;
  };

  // `fixed` (may be null) becomes level 0's fixed partitioning; without it
  // every node may take partitions 0 to 30. `initial` is read by the tree.
  BaseClusteredHGraph(const HGraphFixed& graph, const Parameters& params, const Partitioning* fixed,
                      const Partitioning* initial);
  BaseClusteredHGraph(const BaseClusteredHGraph&) = delete;
  BaseClusteredHGraph& operator=(const BaseClusteredHGraph&) = delete;
  virtual ~BaseClusteredHGraph();

  unsigned getNumLevels() const { return static_cast<unsigned>(_levels.size()); }
  const HGraphFixed& getGraph(unsigned level) const;
  Partitioning& getFixedPartitioning(unsigned level);
  const Partitioning& getFixedPartitioning(unsigned level) const;
  Partitioning& getTopLevelPartitioning() { return _topLevelPartitioning; }
  const Partitioning& getTopLevelPartitioning() const { return _topLevelPartitioning; }
  // Map from the nodes of `level` to those of level + 1.
  const std::vector<unsigned>& getClusterMap(unsigned level) const;
  const Parameters& getParameters() const { return _params; }

  // `coarse` belongs to level + 1; the first entries of `fine` (one per
  // node of `level`) are overwritten.
  void mapPartitionings(const Partitioning& coarse, Partitioning& fine, unsigned level) const;
  // The top-level node that holds `node` of `level`.
  int determineTopLevelPartition(int node, int level) const;
  // Sum of the rounded-up weights of the nets with nodes on both sides of
  // partition 0.
  unsigned computeCut(const HGraphFixed& graph, const Partitioning& part) const;
  // The top-level clustering as a partitioning of the input nodes (.sol).
  void saveAsPartitioning(const char* fileName) const;

 protected:
  // An empty stack, for the virtual base of the matching rules.
  BaseClusteredHGraph() = default;

  std::vector<const HGraphFixed*> _levels;
  std::vector<bool> _ownsHGraph;
  std::vector<std::vector<unsigned>> _clMaps;
  std::vector<Partitioning> _fixedPartitionings;
  Partitioning _topLevelPartitioning;
  Parameters _params;
};

std::ostream& operator<<(std::ostream& os, const BaseClusteredHGraph::Parameters& p);

#endif
