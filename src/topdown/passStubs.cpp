// Passes of the placer that this build does not have yet. Each stops the run
// with a report naming the pass; the ones the default flow reaches do nothing.
#include <cstdlib>

#include "topdown/brovaPlacer.h"
#include "ZovCommon/zovassert.h"

namespace {
[[noreturn]] void missingPass(const char* name) {
  zovfatal(false, name << " is not part of this build");
  std::abort();
}
}  // namespace

bool BrovaPlacer::doFPLayer(std::vector<BrovaBin*>&, std::vector<BrovaBin*>&) {
  missingPass("Floorplanning of macro bins");
}
void BrovaPlacer::getFPedBinsIntoNewLayout(std::vector<BrovaBin*>&, std::vector<BrovaBin*>&) {
  missingPass("Floorplanning of macro bins");
}
void BrovaPlacer::processMacrosAfterlayer(std::vector<BrovaBin*>&, LayerType) {
  missingPass("Floorplanning of macro bins");
}
void BrovaPlacer::getBinsWMacrosInFront(std::vector<BrovaBin*>&) {}
bool BrovaPlacer::floorplanBin(BrovaBin&, bool, bool) { missingPass("Floorplanning of a bin"); }
