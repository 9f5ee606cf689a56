// End of global placement: small bins placed once more, the run-time report,
// final net lengths and overfill, and the write-back into the row-based
// placement.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <vector>

#include "HGraph/hgWDims.h"
#include "Placement/pinPlEval.h"
#include "ZovCommon/infolines.h"
#include "ZovCommon/zovassert.h"
#include "ZovCommon/zovtimer.h"
#include "topdown/brovaBin.h"
#include "topdown/brovaPlacer.h"

namespace {

// Two decimals, halves upward: 1.236 becomes floor(124.1) / 100 = 1.24.
double rounded(double v) { return std::floor(100 * v + 0.5) / 100; }
// Percentage with two decimals: 1 of 3 gives floor(3333.83) / 100 = 33.33. A total of 0 gives 0
// instead of a division by zero.
double share(double v, double total) {
  return total > 0 ? std::floor(10000 * v / total + 0.5) / 100 : 0.0;
}

// setw holds for the next output only, so the width pads the seconds and not the percentage;
// callers choose it to suit the label's length.
void componentLine(std::ostream& os, const char* label, double value, int width, double total) {
  os << label << std::setw(width) << rounded(value) << "sec (" << share(value, total) << "%)"
     << '\n';
}

// Middle order statistic (mean of the two middle ones for an even count);
// reorders the vector. 0 for no entry.
double median(std::vector<unsigned>& v) {
  if (v.empty()) return 0.0;
  const std::size_t n = v.size();
  std::nth_element(v.begin(), v.begin() + n / 2, v.end());
  // Kept before the second nth_element, which may put another value at n / 2. For {5, 1, 4, 2} hi
  // is 4, the lower middle is 2 and the result 3.
  const double hi = v[n / 2];
  if (n % 2 == 1) return hi;
  std::nth_element(v.begin(), v.begin() + (n / 2 - 1), v.end());
  return (v[n / 2 - 1] + hi) / 2.0;
}

// The cast comes before the division, which would otherwise drop the fraction.
double average(unsigned sum, unsigned count) {
  return count > 0 ? static_cast<double>(sum) / count : 0.0;
}

}  // namespace

// The order matters: re-placing small bins changes _placement, so it comes before the timer stops,
// before net lengths and overfill are reported and before the write-back. The bin membership files
// are written ahead of it and show the bins as the main loop left them.
void BrovaPlacer::brovaPostMainLoop(Timer& runTimer, RBPlacement& rbplace, bool& binsNotSaved) {
  const Verbosity& verb = _params.verb;
  if (_params.saveBins) {
    std::cout << "Saving bin membership in bin_mem.dat" << '\n';
    printBinMembership("bin_mem.dat");
    std::cout << "Saving hierarchical cell names cell_names.dat" << '\n';
    printHierCellNames("cell_names.dat");
  }

  if (_params.replaceSmallBins == AtTheEnd) {
    Timer t;
    // The count has to be printed first, because replaceSmallBins empties _placedBins at its
    // start.
    std::cout << " Replacing " << _placedBins.size() << " Small Bins" << '\n';
    replaceSmallBins();
    t.stop();
    std::cout << " Replacing Small Bins took: " << t.getUserTime() << '\n';
  }

  // The condition states the good case; the warning appears when the count is not 0.
  zovwarn(_unmetPartBounds == 0, "part areas outside the bounds after repair in "
                                     << _unmetPartBounds << " splits (worst excess "
                                     << _worstPartBoundExcess << ")");

  if (_params.boost) {
    char line[64];
    // Formatting into a buffer gives two decimals without changing the precision set on std::cout.
    std::snprintf(line, sizeof line, "SQUARE COST %.2f\n", squareCost());
    std::cout << line;
  }

  // Stopped before the report, which uses this timer's user time as the total for its percentages.
  runTimer.stop();
  if (verb.forMajStats) printTimingReport(runTimer);

  if (!_params.logNetStats.empty()) {
    std::ofstream os(_params.logNetStats, std::ios::app);
    // A file that does not open costs only this log; the run goes on to the write-back.
    zovwarn(static_cast<bool>(os), "Could not open the net statistics file "
                                       << _params.logNetStats
                                       << ": the final net lengths are not logged");
    if (os) {
      os << "Final wirelength of all nets: " << '\n';
      for (unsigned e = 0; e < _hgWDim.getNumEdges(); ++e)
        os << "\t\tName: \"" << _hgWDim.getNetNameByIndex(e) << "\"\tIndex: " << e
           << "\tHPWL: " << pinPlEval::oneNetHPWL(_placement, _hgWDim, e, true, true) << '\n';
      os << '\n' << '\n';
    }
  }

  if (verb.forMajStats) {
    std::cout << "  Final Average Relative Overfill: " << getAveRelativeOverfill() * 100 << "%"
              << '\n'
              << "  Max 1bin Overfill: " << 100 * _layerMaxRelOverfill << "%" << '\n';
  }

  // Row alignment works on the row-based placement, so the write-back must come first or it would
  // overwrite the aligned locations. The net lengths and overfill above therefore describe the
  // placement before alignment.
  rbplace.resetPlacementWOri(_placement);
  if (_params.mixedSize) rbplace.alignCellsToRows();

  if (_params.saveBinsFloorplan) {
    if (binsNotSaved) {
      std::cout << " Could not save bins because brova run ended earlier" << '\n';
    } else {
      std::cout << "Saving Bins as Floorplanning instance with base FP" << '\n';
      saveBinsAsFloorplan("FP", _savedBins);
    }
  }
}

// Each component is shown in seconds and as a share of the run's user time. Lines for optional
// steps appear only when their option is on.
void BrovaPlacer::printTimingReport(const Timer& runTimer) const {
  std::ostream& os = std::cout;
  os << "  BrovaPlacer took : " << runTimer << '\n';
  const double total = runTimer.getUserTime();
  os << "  Breakdown by component - \n";
  const BrovaSplitterParams& sp = _params.splitterParams;
  const bool fp = _params.mixedSize && _rbplace.getNumMacros() > 0;
  using T = brovaTimer;
  componentLine(os, "    Tiverm took:        ", T::MLTime, 11, total);
  componentLine(os, "    FMPart took:        ", T::FMTime, 11, total);
  componentLine(os, "    BBPart took:        ", T::BBTime, 11, total);
  if (sp.ECO) componentLine(os, "    ECO partitioning took: ", T::ECOTime, 8, total);
  if (_params.useQuad) componentLine(os, "    SOR took:   ", T::SORTime, 19, total);
  if (_params.useBrisel) componentLine(os, "    BriselPart took:   ", T::BriselTime, 11, total);
  componentLine(os, "    SmPlace took:       ", T::SmTime, 11, total);
  componentLine(os, "    ProblemSetup took:  ", T::SetupTime, 11, total);
  componentLine(os, "    SmPlProbSetup took: ", T::SmPlaceProb, 11, total);
  componentLine(os, "    Level Stats took:   ", T::WLCalcTime, 11, total);
  if (_params.useWtCut) componentLine(os, "    PointSet Maintenance:", T::PointSetTime, 10, total);
  if (_params.doFastPlaceMoves)
    componentLine(os, "    Fast Place Moves:   ", T::FastPlaceMoveTime, 11, total);
  if (_params.useBloating) componentLine(os, "    Bloating took:      ", T::BloatTime, 11, total);
  if (sp.congestionWS || sp.fastCongestionWS)
    componentLine(os, "    Congestion Maps took:", T::CongMapTime, 10, total);
  if (_params.tdCongestionCtl)
    componentLine(os, "    Congestion Ctl took:", T::CongCtlTime, 11, total);
  if (_params.useFeedback)
    componentLine(os, "    Feedback Processing took: ", T::FeedbackProcessing, 5, total);
  if (fp) {
    componentLine(os, "    Floorplanning took: ", T::FloorplanTime, 11, total);
    componentLine(os, "      Floorplanning Clustering took: ", T::FloorClusterTime, 7, total);
    componentLine(os, "      Floorplanning Annealing took:  ", T::FloorAnnealTime, 7, total);
    if (_params.removeMacroOverlap)
      componentLine(os, "      Macro overlap removal took:    ", T::MacroOverlapTime, 7, total);
    using S = FloorplanStats;
    const unsigned n = S::numInstances;
    // The medians reorder the statistics vectors, so afterwards their entries no longer stand in
    // the order they were recorded.
    os << "      No. Floorplanning Instances: " << n
       << " (successful: " << S::numSuccessfulInstances << ", failed: " << S::numFailedInstances
       << ")" << '\n'
       << "      The largest floorplanning instance has " << S::instancesMaxMacroNum << " macros."
       << '\n'
       << "      The largest failed instance has " << S::failedInstancesMaxMacroNum << " macros."
       << '\n'
       << "      Average cells per instance: " << average(S::totalFPcells, n) << '\n'
       << "      Median cells per instance: " << median(S::cellsInInstance) << '\n'
       << "      Average macros per instance: " << average(S::totalFPmacros, n) << '\n'
       << "      Median macros per instance: " << median(S::macrosInInstance) << '\n';
    if (_params.FPEvadeObstacles)
      os << "      Average obstacles per instance: " << average(S::totalFPobstacles, n) << '\n'
         << "      Median obstacles per instance: " << median(S::obstaclesInInstance) << '\n';
  }
  // Clustering, annealing and overlap removal are listed as parts of floorplanning and left out
  // here, so that they do not count twice. Components whose line was not printed are still added.
  const double measured = T::MLTime + T::FMTime + T::BBTime + T::ECOTime + T::SmTime +
                          T::SetupTime + T::SmPlaceProb + T::WLCalcTime + T::FeedbackProcessing +
                          T::FloorplanTime + T::SORTime + T::BriselTime + T::PointSetTime +
                          T::FastPlaceMoveTime + T::BloatTime + T::CongMapTime + T::CongCtlTime;
  componentLine(os, "    Total runtime of measured components: ", measured, 0, total);
  os << '\n' << "  " << MaxMem(true) << '\n';
}

// Refines the placed bins again with fast place moves, weighted cuts and congestionWS switched
// off. The switches live in the shared _params, so each way out of this method has to pass the
// restoring lines at its end.
void BrovaPlacer::replaceSmallBins() {
  BrovaSplitterParams& sp = _params.splitterParams;
  const bool savedFastPlace = _params.doFastPlaceMoves;
  const bool savedWtCut = _params.useWtCut;
  const bool savedCongWS = sp.congestionWS;
  const bool savedFastCongWS = sp.fastCongestionWS;
  _params.doFastPlaceMoves = false;
  _params.useWtCut = false;
  sp.congestionWS = false;

  const bool stats = _params.verb.forMajStats != 0;
  if (stats) std::cout << "\nEst WL before re-placing small bins " << estimateWL() << '\n';

  // A bin that is split here has its children refined to the end, so no
  // cell is left in a bin that no later pass refines.
  std::vector<BrovaBin*> pending;
  // The swap leaves _placedBins empty, so bins added to it during refinement cannot disturb the
  // walk over pending.
  pending.swap(_placedBins);
  while (!pending.empty()) {
    std::vector<BrovaBin*> next;
    bool split = false;
    for (BrovaBin* b : pending)
      if (refineBin(*b, next, HAndV, 0, false)) {
        // The bin is gone after this call. Its pointer stays in pending but is not read again,
        // since the list is replaced by next after the pass.
        deleteSplitBin(b);
        split = true;
      }
    // One split is enough to send all of next through another pass. If bin A splits into A1 and
    // A2, both are refined next, and if neither splits, whatever they put into next joins the
    // current layer and the loop ends.
    if (!split) {
      // Bins handed on without a split stay with the current layer.
      _curLayerBins->insert(_curLayerBins->end(), next.begin(), next.end());
      break;
    }
    pending.swap(next);
  }

  if (stats) std::cout << "\nEst WL after re-placing small bins " << estimateWL() << '\n';

  _params.doFastPlaceMoves = savedFastPlace;
  _params.useWtCut = savedWtCut;
  sp.congestionWS = savedCongWS;
  sp.fastCongestionWS = savedFastCongWS;
}
