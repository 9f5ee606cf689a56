// One placement run: global placement, then legalisation and detailed
// placement in a fixed order, with run times and wirelength reports.
#include <cfloat>
#include <cmath>
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "HGraph/hgWDims.h"
#include "Placement/pinPlEval.h"
#include "RBPlace/RBPlacePlot.h"
#include "RBPlace/rbplace.h"
#include "ZovCommon/infolines.h"
#include "ZovCommon/paramproc.h"
#include "ZovCommon/zovassert.h"
#include "ZovCommon/zovtimer.h"
#include "congestion/congestionMaps.h"
#include "detail-placement/greedyOrientOpt.h"
#include "detail-placement/legality.h"
#include "detail-placement/riParams.h"
#include "driver/freeshape.h"
#include "driver/runReport.h"
#include "driver/vantor.h"
#include "driver/vantorRowIroning.h"
#include "topdown/brovaParams.h"
#include "topdown/brovaPlacer.h"

namespace {

// Wall-clock split "(h hours, m mins, s secs)" of user seconds.
struct HMS {
  double h, m, s;
  // Whole hours come off first, then whole minutes, and the seconds keep the fraction. For t =
  // 3725.5 this gives h = 1, m = floor(125.5 / 60) = 2 and s = 5.5.
  explicit HMS(double t) {
    h = std::floor(t / 3600);
    m = std::floor((t - 3600 * h) / 60);
    s = t - 3600 * h - 60 * m;
  }
};

// The last argument of the evaluators selects pin positions (true) or cell centres (false). The
// pin-to-pin HPWL is passed in because the row-ironing caller has already computed it for its
// change line.
void printEstimates(const RBPlacement& pl, const char* hpwl, const char* wtwl, const char* pinHpwl,
                    const char* pinWtwl, double pinHpwlValue) {
  const HGraphWDimensions& hg = pl.getHGraph();
  const PlacementWOrient& p = pl.getPlacement();
  std::cout << hpwl << pl.evalHPWL(p, hg, false) << "\n"
            << wtwl << pl.evalTraditionalWeightedHPWL(p, hg, false) << "\n"
            << pinHpwl << pinHpwlValue << "\n"
            << pinWtwl << pl.evalTraditionalWeightedHPWL(p, hg, true) << "\n";
}

// Runs its action when an exception passes through its scope (never one
// that the action throws itself).
template <class Action>
class SaveOnUnwind {
 public:
  // Remembers how many exceptions are in flight now, so that the destructor can tell a new one
  // from one already being handled. Built during another unwinding, the count is 1: a normal exit
  // still sees 1 and does nothing, while a new exception makes it 2.
  explicit SaveOnUnwind(Action action)
      : _action(std::move(action)), _exceptions(std::uncaught_exceptions()) {}
  // A copy would run the action a second time for the same exception.
  SaveOnUnwind(const SaveOnUnwind&) = delete;
  SaveOnUnwind& operator=(const SaveOnUnwind&) = delete;
  ~SaveOnUnwind() {
    if (!_armed || std::uncaught_exceptions() <= _exceptions) return;
    // An exception leaving a destructor during unwinding would call std::terminate, so a failure
    // of the action is swallowed and the original exception goes on.
    try {
      _action();
    } catch (...) {
      // The exception that ends the run is already on its way.
    }
  }
  // After this call a later exception no longer triggers the action.
  void dismiss() { _armed = false; }

 private:
  Action _action;
  int _exceptions;
  bool _armed = true;
};

}  // namespace

// Carries out one whole run on the caller's placement, changing it in place. The order is fixed:
// global placement, first legalisation with swapping and flipping, row ironing with a second
// legalisation, then reports, checks and saves.
void Vantor::_workWithRBPlace(RBPlacement& placement, int argc, const char** argv, unsigned run) {
  // Static, so it outlives the call and lets repeated runs compare with each other. It is shared
  // by every Vantor object in the process. Starting from DBL_MAX makes the first finite wirelength
  // the best so far.
  static double bestWL = DBL_MAX;

  // 1. Parameter sets.
  BrovaParameters placerParams(argc, argv);
  // These sets are read afresh for each run, so changes made to them below do not carry over to
  // the next one.
  RowIroningParameters riParams(argc, argv);
  const bool skipLegal = Param("skipLegal", Param::BOOL, argc, argv).found();
  const bool snapToSites = Param("snapToSites", Param::BOOL, argc, argv).found();
  const bool printOverlaps = Param("printOverlaps", Param::BOOL, argc, argv).found();
  const bool saveBeforeLegal = Param("saveBeforeLegal", Param::BOOL, argc, argv).found();
  const bool saveBeforeRI = Param("saveBeforeRI", Param::BOOL, argc, argv).found();
  const bool hgraphInput = _inputKind == 2;

  // 2. Outline file names.
  std::string fpOutlinesBase = optionalBase("plotFPOutlines", "floorplannedBins", argc, argv);
  std::string cutLinesBase = optionalBase("plotCutLines", "cutLines", argc, argv);
  // The run number keeps repeated runs from overwriting each other's outlines: with base cutLines,
  // run 2 writes to cutLines-2.dat. It must be added before the extension, and the numbered bases
  // are also passed to the final saves.
  if (_params.numRuns != 1) {
    fpOutlinesBase += "-" + std::to_string(run);
    cutLinesBase += "-" + std::to_string(run);
  }
  placerParams.fpOutlinesFile = fpOutlinesBase + ".dat";
  placerParams.cutLinesFile = cutLinesBase + ".dat";

  // 3. Free-shape floorplanning: global placement places a copy of the
  // design with its macros shredded; the design takes the places found.
  std::unique_ptr<RBPlacement> shredded;
  if (Param("freeshapeFloorplan", Param::BOOL, argc, argv).found()) {
    std::cout << "Saving shredded benchmark for Freeshape Floorplanning..."
              << "\n";
    shredded = shredForFreeshape(placement);
  }
  // Global placement works on whichever object this names. When it is the shredded copy, the
  // reference is dead after shredded.reset() below, so later steps must use placement.
  RBPlacement& placed = shredded ? *shredded : placement;

  // 4. Linear placement of a hypergraph.
  if (hgraphInput) {
    zovwarn(false,
            " Adding parameters for linear placement:\n -noRowIroning   -replaceSmallBins  "
            "Never  -constTol 20  -noRepart\n");
    // This changes the object's own settings, not a local copy, so it also holds for later runs.
    // It switches off row ironing and every step below that depends on it.
    _params.noRowIroning = true;
    placerParams.replaceSmallBins = Never;
    placerParams.splitterParams.wsTolMethod = false;
    placerParams.splitterParams.defaultTol = 0.2;
    placerParams.splitterParams.repart = false;
  }

  // 5.
  std::cout << placerParams << "\n";
  if (!_params.noRowIroning)
    std::cout << " Will do row ironing after global placement"
              << "\n";

  // 6. Congestion maps.
  const StringParam congMat("plotCongMap", argc, argv);
  const StringParam congGP("plotCongMapGP", argc, argv);
  const StringParam congXPM("plotCongMapXPM", argc, argv);
  std::unique_ptr<CongestionMaps> maps;
  // The maps are given the address of the placement they are built on, so that object must live as
  // long as they are used. Calling this again replaces the earlier maps.
  auto makeMaps = [&maps](RBPlacement& on) {
    maps = std::make_unique<CongestionMaps>(&on, CongestionMaps::kAutoGridSize);
    maps->initializeFMatrix();
    maps->createCongestionMapProb();
  };
  // The maps are needed either to steer the placer or for plots. The placer gets them only under
  // tdCongestionCtl; for a plot option alone it receives a null pointer.
  if (placerParams.tdCongestionCtl || congMat.found() || congGP.found() || congXPM.found())
    makeMaps(placed);

  // 7.-9. Global placement.
  Timer runTimer;
  // Started together with runTimer but stopped after global placement, including any free-shape
  // work. runTimer goes on through the detailed steps.
  Timer placeTimer;
  { BrovaPlacer placer(placed, placerParams, placerParams.tdCongestionCtl ? maps.get() : nullptr); }
  if (shredded) {
    const StringParam fsfp("plotFSFP", argc, argv);
    if (fsfp.found())
      Plotters::RBPlacePlotter::plotFreeshapeFloorplan(fsfp.getString(), *shredded, 0, nullptr);
    // The places must be copied back before the shredded design is released on the next line.
    takeFreeshapePlacement(placement, *shredded);
    shredded.reset();
    // The earlier maps were built on the shredded copy, which is now gone, so they are rebuilt on
    // the real design before the placer below can use them.
    if (maps) makeMaps(placement);
    // The macros stay where the floorplan put them, made legal there; the
    // cells are placed again around them.
    if (placement.getNumMacros() > 0) {
      std::cout << " ====== Placing the cells around the macros of the free-shape floorplan ..."
                << "\n";
      // Macro overlaps are removed before the macros are held, since the cells are then placed
      // around these positions.
      placement.removeMacroOverlaps(_params.ispd05, true, true, 1);
      // Named and declared ahead of the placer so that it lives until the placer is finished; an
      // unnamed temporary would be destroyed at the end of this line.
      const HeldMacros held(placement);
      BrovaPlacer placer(placement, placerParams,
                         placerParams.tdCongestionCtl ? maps.get() : nullptr);
    }
  }
  placeTimer.stop();
  const double tPlace = placeTimer.getUserTime();
  const double P = r2(tPlace);
  {
    const HMS hms(tPlace);
    std::cout << "After Brova"
              << "\n"
              << "  Brova Runtime: " << r2(tPlace) << " seconds (" << r2(tPlace / 60)
              << " minutes == " << hms.h << " hours, " << hms.m << " mins, " << r2(hms.s)
              << " secs)"
              << "\n";
    printEstimates(placement,
                   "  RBPl Est HPWL                 : ", "  RBPl Est WtWL                 : ",
                   "  RBPl Est Pin-to-Pin HPWL      : ", "  RBPl Est Pin-to-Pin WtWL      : ",
                   placement.evalHPWL(placement.getPlacement(), placement.getHGraph(), true));
  }

  // 10.
  if (saveBeforeLegal) _saveIntermediate(placement, "outBeforeLegal", run);

  // True when the design has macros, whether or not a step really moves one. It also decides on
  // the macro line of the time report and on one of the overlap checks.
  const bool macrosMoved = placement.getNumMacros() > 0;
  double M = 0, O = 0, S = 0, F = 0, R = 0;
  // Adds to the total instead of setting it, because overlap removal can run twice. If the first
  // takes 3 seconds and the second 2, O ends at 5.
  auto timed = [](double& acc, auto&& step) {
    Timer t;
    step();
    t.stop();
    acc += t.getUserTime();
  };
  // Has its own timer because it prints the time of this pass alone, while F collects the time of
  // both passes.
  auto flipStep = [&]() {
    Timer t;
    OrientOptParameters oParams;
    oParams.checkSymmetry = _inputKind == 0;
    GreedyOrientOpt opt(placement, oParams);
    // The optimiser's orientations are written back to the placement here; without this the flips
    // would be reported but not kept.
    placement << opt.getOrientations();
    t.stop();
    F += t.getUserTime();
    std::cout << "After Greedy Flipping"
              << "\n"
              << "  Flip Runtime: " << t.getUserTime() << "\n"
              << "  Total Cells flipped: " << opt.getNumFlips() << "\n"
              << "  RBPl Est Pin-to-Pin HPWL: " << opt.getFinalHPWL() << "\n"
              << changeLine(opt.getInitialHPWL(), opt.getFinalHPWL());
  };

  // 11. First legalisation.
  if (_params.completePlacement) {
    // Both -skipLegal and hypergraph input bypass overlap removal only; swapping and flipping
    // below still follow their own options.
    if (!skipLegal && !hgraphInput) {
      std::cout << " ====== Removing overlaps after Brova ..."
                << "\n";
      // Macros go first, so that the sites under them are gone before cells are snapped and spread
      // over the remaining ones.
      if (macrosMoved)
        timed(M, [&] {
          placement.removeMacroOverlaps(_params.ispd05, true, true, 1);
          // Cells are never legalised onto a macro the remover left in place.
          placement.removeSitesBelowMacros();
        });
      timed(O, [&] {
        placement.snapCellsInSites();
        placement.vaskRemOverlaps();
      });
    }
    // Outside the legalisation test, so -snapToSites works even with -skipLegal. Its time is not
    // added to any component.
    if (snapToSites) placement.snapCellsInSites();
    if (_params.greedySwapping) {
      std::cout << " ====== Launching greedy swapping ... "
                << "\n";
      timed(S, [&] { placement.greedySwapping(); });
    }
    // Flipping follows swapping because the best orientation depends on where the cells have ended
    // up.
    if (_params.fixOr) {
      std::cout << " ====== Optimizing cell orientations ... "
                << "\n";
      flipStep();
    }
  }

  // 12.
  if (saveBeforeRI) _saveIntermediate(placement, "outBeforeRI", run);

  // 13. Row ironing and the second legalisation.
  if (_params.completePlacement) {
    if (!_params.noRowIroning) {
      std::cout << " ====== Launching row ironing ..."
                << "\n";
      // Measured here and not taken from an earlier report, since legalisation, swapping and
      // flipping have changed the length since then. The change line thus shows the effect of row
      // ironing alone.
      const double before =
          placement.evalHPWL(placement.getPlacement(), placement.getHGraph(), true);
      timed(R, [&] { doVantorRowIroning(placement, riParams, _params.faster); });
      const double after =
          placement.evalHPWL(placement.getPlacement(), placement.getHGraph(), true);
      std::cout << "After RowIroning"
                << "\n"
                << "  RowIroning Runtime: " << R << "\n";
      printEstimates(placement, "  RBPl Est HPWL: ", "  RBPl Est WtWL: ",
                     "  RBPl Est Pin-to-Pin HPWL: ", "  RBPl Est Pin-to-Pin WtWL: ", after);
      std::cout << changeLine(before, after);
    }
    // Repeated only when row ironing ran, since without it no cell has moved after the earlier
    // snap.
    if (snapToSites && !_params.noRowIroning) placement.snapCellsInSites();
    // Row ironing may have disturbed the cells, so they are legalised again. Macro overlap removal
    // is not repeated.
    if (!skipLegal && !hgraphInput && !_params.noRowIroning) {
      std::cout << " ====== Removing overlaps after row ironing ..."
                << "\n";
      timed(O, [&] {
        placement.snapCellsInSites();
        placement.vaskRemOverlaps();
      });
    }
    // A second flipping pass, because the first chose orientations for cell positions that row
    // ironing has since changed.
    if (_params.fixOr && !_params.noRowIroning) {
      std::cout << " ====== Optimizing cell orientations after row ironing ..."
                << "\n";
      flipStep();
    }
  }

  // The placement is finished: should the reports and checks below run out
  // of memory, it is saved while the run ends.
  SaveOnUnwind saveFinished([&] {
    // The guard saves only what -save asked for.
    if (!_params.save) return;
    std::cout << "\n"
              << " The reports of the run were cut short; its finished placement is saved first"
              << "\n";
    // Computed again here because the exception may come before pinWL exists. bestWL is only
    // compared, not updated.
    const double wl = placement.evalHPWL(placement.getPlacement(), placement.getHGraph(), true);
    _savePlacements(placement, run, wl < bestWL);
  });
  // 14.-16.
  runTimer.stop();
  // T covers the whole run, including intermediate saves and untimed snaps, so the measured
  // components below can add up to less than 100%.
  const double T = runTimer.getUserTime();
  if (_params.verb.forMajStats != 0) {
    std::cout << "\n"
              << "Vantor took : " << runTimer << "\n"
              << "  Breakdown by component -"
              << "\n";
    auto line = [T](const char* label, double x) {
      std::cout << label << r2(x) << "sec (" << percentOf(x, T) << "%)"
                << "\n";
    };
    line("    Brova took:                  ", P);
    if (macrosMoved) line("    Macro overlap removal took: ", M);
    line("    Overlap removal took:       ", O);
    line("    Greedy swapping took:       ", S);
    line("    FixOr took:                 ", F);
    line("    RowIroning took:            ", R);
    line("    Total runtime of measured components: ", P + M + O + R + F + S);
    std::cout << "\n";
  }
  {
    const HMS hms(T);
    std::cout << "After Vantor"
              << "\n"
              << "  Vantor runtime: " << r2(T) << " secs (" << r2(T / 60) << " mins == " << hms.h
              << " hours, " << hms.m << " mins, " << r2(hms.s) << " secs)"
              << "\n";
  }
  MaxMem::update("End of Vantor run");
  std::cout << "  " << MaxMem(true);

  // 18. Final wirelength, of the whole netlist: nets that the threshold left
  // out of placement count too.
  const std::unique_ptr<HGraphWDimensions> whole = placement.getHGraph().wholeNetlist();
  // A null result means there is no separate full netlist, and the placement's own is used. whole
  // must stay alive as long as hg, which may refer to it.
  const HGraphWDimensions& hg = whole ? *whole : placement.getHGraph();
  const PlacementWOrient& pl = placement.getPlacement();
  const auto [cx, cy] = placement.evalXYHPWL(pl, hg, false);
  const auto [px, py] = placement.evalXYHPWL(pl, hg, true);
  // This pin-to-pin length is the one recorded for the run and used to choose the best run.
  const double pinWL = placement.evalHPWL(pl, hg, true);
  std::cout << "  Final Center-to-center HPWL      : " << cx + cy << " (" << cx << " x , " << cy
            << " y)"
            << "\n"
            << "  Final Center-to-center WtWL      : "
            << placement.evalTraditionalWeightedHPWL(pl, hg, false) << "\n"
            << "  Final Pin-to-pin HPWL            : " << px + py << " (" << px << " x , " << py
            << " y)"
            << "\n"
            << "  Final Pin-to-Pin WtWL            : "
            << placement.evalTraditionalWeightedHPWL(pl, hg, true) << "\n"
            << "\n"
            << "  Routed WL estimate (Cheng WWL)   : " << placement.evalWeightedWL(pl, hg, true)
            << "\n"
            << "  Routed WL estimate (Trinex) : " << pinPlEval::evalHPWL_Trinex(pl, hg, true)
            << "\n"
            << "  Routed WL estimate (BI1ST)       : " << pinPlEval::evalHPWL_BI1ST(pl, hg, true)
            << "\n";
  if (const unsigned n = placement.getHGraph().getNumLeftOutNets(); n > 0)
    std::cout << "  (every net counted: the " << n
              << " left out of placement by the net threshold too)\n";
  // The lengths above are in the LEF's database units.
  if (_unitsPerMicron > 0)
    std::cout << "  Lengths in database units, " << _unitsPerMicron << " per micron\n"
              << "  Final Pin-to-pin HPWL in microns : " << (px + py) / _unitsPerMicron << "\n";

  // 19. Checks.
  placement.checkOutOfCoreCells();
  std::cout << " RBPlacement: Generic Overlap\n";
  if (macrosMoved) placement.calcOverlapGeneric(2, false);
  // Kept from this check because the legality verdict below needs it.
  const double movableOverlap = placement.calcOverlapGeneric(1, printOverlaps);
  placement.calcOverlapGeneric(3, printOverlaps);
  placement.calcOverlapGeneric(0, printOverlaps);
  // A legalised result that is still not legal is said so plainly.
  if (_params.completePlacement && !skipLegal && !hgraphInput) {
    // An empty verdict means nothing to report. With -skipLegal or hypergraph input on a complete
    // placement, neither this branch nor the next prints anything.
    const std::string verdict = illegalResultLine(placement, movableOverlap);
    if (!verdict.empty()) {
      std::cout << " " << verdict << "\n";
      zovwarn(false, verdict << "\n");
      // Not cleared at the start of a run, so one illegal result in a series is still reported
      // after later legal ones.
      _notLegal = true;
    }
  } else if (!_params.completePlacement) {
    std::cout << " Legalisation was skipped (-stopAtBins): the placement is global only and may "
                 "overlap\n";
  }
  std::cout << "\n";

  // 20.-21.
  saveFinished.dismiss();
  // Both lists grow by one entry per run that gets this far, so equal indices belong to the same
  // run.
  _pinToPinWLs.push_back(pinWL);
  _runTimes.push_back(T);
  // Strictly smaller, so a tie keeps the earlier run: lengths 100, 90, 90 make the first two runs
  // best in turn, but not the third.
  const bool best = pinWL < bestWL;
  _saveRunResults(placement, argc, argv, run, best, fpOutlinesBase, cutLinesBase,
                  placerParams.mixedSize && placement.getNumMacros() > 0, maps.get());
  // Updated only after the saves, so if they throw, this run does not become the mark for later
  // ones.
  if (best) bestWL = pinWL;
}
