#include "ZovCommon/zovassert.h"
#include "floorplanner/SolveMulti.h"

namespace dovrelfp {

std::unique_ptr<BaseAnnealer> makeAnnealer(FPRepresentation rep, const Command_Line*, DB*) {
  zovfatalNow("the " << (rep == FPRepresentation::SeqPair ? "sequence-pair" : "B*-tree")
                     << " annealer is not part of this build\n");
}

}  // namespace dovrelfp
