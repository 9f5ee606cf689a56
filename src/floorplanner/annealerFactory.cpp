#include "ZovCommon/zovassert.h"
#include "floorplanner/Annealer.h"
#include "floorplanner/SolveMulti.h"

namespace dovrelfp {

std::unique_ptr<BaseAnnealer> makeAnnealer(FPRepresentation rep, const Command_Line* params,
                                           DB* db) {
  if (rep == FPRepresentation::SeqPair) return std::make_unique<Annealer>(params, db);
  zovfatalNow("the B*-tree annealer is not part of this build\n");
}

}  // namespace dovrelfp
