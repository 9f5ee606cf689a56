/*
 * Maps a representation to its engine: SeqPair yields an Annealer, any other value a
 * BTreeAreaWireAnnealer, and the caller owns the result.
 */
#include "floorplanner/Annealer.h"
#include "floorplanner/SolveMulti.h"
#include "floorplanner/btreeanneal.h"

namespace dovrelfp {

std::unique_ptr<BaseAnnealer> makeAnnealer(FPRepresentation rep, const Command_Line* params,
                                           DB* db) {
  if (rep == FPRepresentation::SeqPair) return std::make_unique<Annealer>(params, db);
  return std::make_unique<BTreeAreaWireAnnealer>(params, db);
}

}  // namespace dovrelfp
