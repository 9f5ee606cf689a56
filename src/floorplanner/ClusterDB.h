// Clustering of a floorplanning instance: blocks merge pairwise, layer after
// layer, with the partner they share most nets with, down to a target count.
#ifndef FLOORPLANNER_CLUSTERDB_H
#define FLOORPLANNER_CLUSTERDB_H

#include <vector>

#include "floorplanner/CommandLine.h"
#include "floorplanner/DB.h"

namespace dovrelfp {

// Orders candidates (x: block index, y: connection weight) by weight.
bool sortNumConnections(const Point& a, const Point& b);

class ClusterDB {
 public:
  ClusterDB(DB* db, Command_Line* params);
  ~ClusterDB();
  ClusterDB(const ClusterDB&) = delete;
  ClusterDB& operator=(const ClusterDB&) = delete;

  // Stores a new clustered instance, owned by the caller, into newDB.
  void clusterMulti(DB*& newDB);
  // Grid clustering by the current placement.
  void clusterMultiPhysical(DB*& newDB);

  void cluster1Layer(unsigned level, unsigned k);
  unsigned getClosestNode(unsigned b, const std::vector<char>& seen, unsigned k, bool forward);
  void addNetsToNewDB(const Nets& oldNets, Nets& newNets, const Nodes& oldNodes, Nodes& newNodes,
                      const std::vector<int>& oldToNew);
  void addWSPerNode();

  // The block count clustering stops at.
  static unsigned getTarget(unsigned numBlocks, const Command_Line& params);

  // The traversal direction of the next layer (process-wide, alternating).
  static bool getDirection();
  static void setDirection(bool forward);

 private:
  bool isExcluded(const Node& n) const;
  unsigned copyAlone(const Node& b, std::vector<int>& oldToNew, unsigned& counter);

  Command_Line* _params;
  DB* _db;
  DB* _newDB = nullptr;
  DB* _oldDB = nullptr;
  std::vector<unsigned> _nodesTouched;
  std::vector<bool> _isTouched;
  std::vector<float> _numConnections;
  std::vector<Point> _candidates;
};

}  // namespace dovrelfp

#endif
