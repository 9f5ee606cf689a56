// Passes of the placer that this build does not have yet. Each stops the run
// with a report naming the pass; the ones the default flow reaches do nothing.
#include <cstdlib>

#include "topdown/brovaPlacer.h"
#include "ZovCommon/zovassert.h"

namespace {
// The name is streamed into the report, so "-boost" gives "-boost is not part of this build".
// Because the function is marked as never returning, callers with a result, such as doFPLayer and
// squareCost, need no return statement.
[[noreturn]] void missingPass(const char* name) {
  zovfatal(false, name << " is not part of this build");
  // Keeps the noreturn promise even if control comes back from zovfatal; returning from here would
  // be undefined behaviour.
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
// The one pass here with an empty body: the bins keep the order they came in, and the run goes on.
// A call to missingPass would end every run that gets this far.
void BrovaPlacer::getBinsWMacrosInFront(std::vector<BrovaBin*>&) {}
bool BrovaPlacer::floorplanBin(BrovaBin&, bool, bool) { missingPass("Floorplanning of a bin"); }

// From here on, a name with a leading dash is reported as it stands, while the others describe the
// pass in words.
bool BrovaPlacer::doFastPlaceMoves() { missingPass("-doFastPlaceMoves"); }
void BrovaPlacer::boost(std::vector<BBox>&) { missingPass("-boost"); }
void BrovaPlacer::boostNets(BrovaBin&, std::vector<BBox>&) { missingPass("-boost"); }
double BrovaPlacer::squareCost() const { missingPass("-boost"); }
double BrovaPlacer::orlo_boostNets_v2(double) { missingPass("-boost"); }
void BrovaPlacer::solveQuadraticMinSoln() { missingPass("-useQuad"); }
void BrovaPlacer::runBriselPart(bool) { missingPass("-brisel"); }

// Both overloads give the same report, so it does not tell which of them was called.
void BrovaPlacer::getBinMembership(std::vector<int>&) const { missingPass("Bin membership"); }
void BrovaPlacer::getBinMembership(std::vector<int>&, std::vector<BrovaBin*>) const {
  missingPass("Bin membership");
}
unsigned BrovaPlacer::getTotalNetCut() const { missingPass("Net-cut statistics"); }
void BrovaPlacer::getNetCutInfo(std::vector<unsigned>&, std::vector<unsigned>&) const {
  missingPass("Net-cut statistics");
}
void BrovaPlacer::collectNetStats(std::vector<HGFEdge*>&, std::vector<HGFEdge*>&) {
  missingPass("-logNetStats");
}
void BrovaPlacer::printBinMembership(std::ostream&) const { missingPass("-saveBins"); }
void BrovaPlacer::printBinMembership(const char*) const { missingPass("-saveBins"); }
void BrovaPlacer::getHierCellNames(std::vector<std::string>&) const { missingPass("-saveBins"); }
void BrovaPlacer::printHierCellNames(std::ostream&) const { missingPass("-saveBins"); }
void BrovaPlacer::printHierCellNames(const char*) const { missingPass("-saveBins"); }
void BrovaPlacer::saveBinsAsFloorplan(const char*, std::vector<BrovaBin*>) {
  missingPass("-saveBinsFloorplan");
}

// Stops at the first recorded layer or line, before plotCutLines output could be gathered.
void BrovaPlacer::recordCutLayer(unsigned) { missingPass("-plotCutLines"); }
void BrovaPlacer::recordCutLine(const Point&, const Point&, unsigned, unsigned) {
  missingPass("-plotCutLines");
}
void BrovaPlacer::plotBins(std::vector<BrovaBin*>&) { missingPass("-plotBins"); }
