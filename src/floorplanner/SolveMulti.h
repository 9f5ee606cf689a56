// The multilevel floorplanning driver: clusters an instance, anneals the
// clusters into the fixed outline and writes the result back to the blocks.
#ifndef FLOORPLANNER_SOLVEMULTI_H
#define FLOORPLANNER_SOLVEMULTI_H

#include <functional>
#include <memory>

#include "floorplanner/BaseAnnealer.h"
#include "floorplanner/CommandLine.h"
#include "floorplanner/DB.h"

namespace dovrelfp {

enum class FPRepresentation { SeqPair, BTree };

// Builds an annealer of one representation on an instance.
using AnnealerFactory =
    std::function<std::unique_ptr<BaseAnnealer>(FPRepresentation, const Command_Line*, DB*)>;

// The system's annealers: the sequence-pair and the B*-tree engines.
std::unique_ptr<BaseAnnealer> makeAnnealer(FPRepresentation rep, const Command_Line* params,
                                           DB* db);

// a <= b, or equal within a relative 1e-6 (absolute against 0).
bool fpAtMost(float a, float b);

class SolveMulti {
 public:
  SolveMulti(DB* db, Command_Line* params, AnnealerFactory factory = makeAnnealer);
  ~SolveMulti();
  SolveMulti(const SolveMulti&) = delete;
  SolveMulti& operator=(const SolveMulti&) = delete;

  // The whole job; results end in the blocks of the input instance.
  void go();
  // Clusters as go does; the caller owns the result.
  DB* clusterOnly();
  void updatePlaceUnCluster(DB* clusteredDB);
  void placeSubBlocks();

  DB* getClusteredDB() { return _clusteredDB; }

  float _clusterTime = 0.f;
  float _annealTime = 0.f;

 private:
  DB* _db;
  Command_Line* _params;
  DB* _clusteredDB = nullptr;
  AnnealerFactory _factory;
};

}  // namespace dovrelfp

#endif
