// Repeated runs, their summary, and the files saved at the end of a run.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <numeric>
#include <string>
#include <vector>

#include "HGraph/hgWDims.h"
#include "RBPlace/RBPlacePlot.h"
#include "RBPlace/rbplace.h"
#include "Stats/stats.h"
#include "Stats/trivStats.h"
#include "ZovCommon/paramproc.h"
#include "ZovCommon/zovassert.h"
#include "congestion/congestionMaps.h"
#include "driver/runReport.h"
#include "driver/vantor.h"
#include "topdown/brovaParams.h"

namespace {

// base for one run, base-i otherwise.
std::string runName(const std::string& base, unsigned run, unsigned numRuns) {
  return numRuns == 1 ? base : base + "-" + std::to_string(run);
}

// Writes the node names in order of x, one per line. Node indices are sorted rather than the
// placement itself, which stays unchanged. A file that cannot be opened or written ends in
// zovuserfatal, which acts when its condition is false.
void saveXorder(const RBPlacement& placement, const std::string& name) {
  const HGraphWDimensions& hg = placement.getHGraph();
  const PlacementWOrient& pl = placement.getPlacement();
  std::vector<unsigned> order(pl.size());
  std::iota(order.begin(), order.end(), 0u);
  // The stable sort keeps nodes of equal x in index order, so equal placements give equal files.
  // For x values 5, 2, 5 the order becomes 1, 0, 2.
  std::stable_sort(order.begin(), order.end(),
                   [&pl](unsigned a, unsigned b) { return pl[a].x < pl[b].x; });
  std::ofstream out(name);
  zovuserfatal(out.is_open(), "Cannot open " << name << " for writing: " << std::strerror(errno));
  const unsigned numTerms = hg.getNumTerminals();
  // Node 0 decides for the whole design whether real names are written; the size test keeps an
  // empty design from reading it. Without names, indices below numTerms are taken as terminals and
  // count from p1, the others from a0: with 3 terminals, index 2 becomes p3 and index 3 becomes
  // a0.
  const bool named = hg.getNumNodes() > 0 && !hg.getNodeByIdx(0).getName().empty();
  for (unsigned i : order) {
    std::string n;
    if (named)
      n = hg.getNodeByIdx(i).getName();
    else if (i < numTerms)
      n = "p" + std::to_string(i + 1);
    else
      n = "a" + std::to_string(i - numTerms);
    out << std::setw(12) << n << "\n";
  }
  // Closing flushes the buffered text, so a write error that shows up at that point is still
  // caught by the check below.
  out.close();
  zovuserfatal(!out.fail(), "Cannot write " << name);
}

// Run 2 of 5 gives left2right-2.ord. _planOutputs and _saveRunResults both build the name here, so
// planned and written names agree.
std::string xorderName(unsigned run, unsigned numRuns) {
  return numRuns == 1 ? "left2right.ord" : "left2right-" + std::to_string(run) + ".ord";
}

// Nodes that are neither terminals nor fixed nor movable macros. Fixed cells
// may be terminals too (LEF/DEF input), so each node is counted once.
unsigned movableCoreCells(const RBPlacement& placement) {
  const HGraphWDimensions& hg = placement.getHGraph();
  unsigned n = 0;
  // Testing node by node passes over a fixed terminal once; subtracting the separate counts of
  // terminals and fixed nodes from the total would take it away twice.
  for (unsigned i = 0; i < placement.getNumNodes(); ++i)
    if (!hg.isTerminal(i) && !placement.isFixed(i) &&
        !(placement.isCoreCell(i) && hg.isNodeMacro(i)))
      ++n;
  return n;
}

// Nets above the threshold take no part in placement: the placer sees
// neither them nor their pins.
void warnOfLeftOutNets(const HGraphWDimensions& hg, int argc, const char** argv) {
  const unsigned left = hg.getNumLeftOutNets();
  if (left == 0) return;
  const HGraphParameters& p = hg.getParameters();
  // UINT_MAX stands for an option that was not given; the warning then names -hgNetThreshold as
  // the source of the limit.
  const unsigned skip = unsignedOption("skipNetsLargerThan", argc, argv);
  const char* option = skip != UINT_MAX ? "-skipNetsLargerThan" : "-hgNetThreshold";
  // With removeBigNets the left-out nets are no longer among the edges, so they are added back for
  // the total: 990 edges and 10 left out make 10 of 1000. Otherwise the edge count already holds
  // them.
  const unsigned all = p.removeBigNets ? hg.getNumEdges() + left : hg.getNumEdges();
  zovwarn(false, option << " " << p.netThreshold << " leaves " << left << " of " << all
                        << " nets out of placement (those of more than " << p.netThreshold
                        << " pins): the placer does not see them; the final wirelength lines "
                           "count every net");
}

}  // namespace

// Prints the design statistics, settles the output names, then calls _workWithRBPlace once per
// run. Several runs are followed by a summary of the lengths in _pinToPinWLs and the times in
// _runTimes; a single run gets none. The notes come last, and zero runs return before them.
void Vantor::_workWithRBPlaceNtimes(RBPlacement& placement, int argc, const char** argv) {
  const HGraphWDimensions& hg = placement.getHGraph();
  if (_params.verb.forMajStats != 0) {
    const double sites = placement.getSitesArea();
    const double movable = placement.getMovableArea();
    // The test avoids dividing by an empty site area. The fraction is printed below as a
    // percentage rounded to three decimals: 0.123456 becomes floor(12346.1) / 1000 = 12.346. It is
    // negative when the movable objects need more area than the sites offer.
    const double ws = sites == 0 ? 0.0 : (sites - movable) / sites;
    std::cout << "Design statistics:"
              << "\n"
              << "Number of nets:               " << hg.getNumEdges() << "\n"
              << "Number of movable core cells: " << movableCoreCells(placement) << "\n"
              << "Number of fixed core cells:   " << placement.getNumFixedCore() << "\n"
              << "Number of movable macros:     " << placement.getNumMacros() << "\n"
              << "Number of fixed macros:       " << placement.getNumFixedMacros() << "\n"
              << "Number of terminals:          " << hg.getNumTerminals() << "\n"
              << "Total Site Area:              " << sites << "\n"
              << "Total Movable Object Area:    " << movable << "\n"
              << "% Whitespace:                 " << std::floor(ws * 100000 + 0.5) / 1000 << "\n"
              << "\n";
  }

  warnOfLeftOutNets(hg, argc, argv);
  // Names are chosen and checked before the first run, not after placement time has been spent.
  _planOutputs(argc, argv);
  const unsigned numRuns = _params.numRuns;
  if (numRuns == 0) {
    zovwarn(false, " Zero runs specified by -num 0");
    return;
  }
  if (numRuns == 1) {
    _workWithRBPlace(placement, argc, argv, 0);
  } else {
    for (unsigned i = 0; i < numRuns; ++i) {
      std::cout << " =========== Vantor run " << i << " (" << numRuns << ") =============="
                << "\n";
      _workWithRBPlace(placement, argc, argv, i);
      // The runs share one placement object, so its core rows are put back before the next run
      // starts from them.
      placement.reinstateCoreRows();
    }
    // The summary needs at least one recorded length. The table below reads _runTimes with the
    // same index, so the two vectors must grow together.
    zovfatal(!_pinToPinWLs.empty(), " Not enough data to produce overall results ");
    const std::size_t n = _pinToPinWLs.size();
    std::cout << "________ Overall Results for " << n << " experiment" << (n == 1 ? "" : "s")
              << " ___________ \n"
              << "\n"
              << "** WLs **:" << TrivialStatsWithStdDev(_pinToPinWLs) << "\n"
              << "  -------------------------------------------------------------------------"
              << "\n";
    for (std::size_t k = 0; k < n; ++k)
      std::cout << "         " << std::setw(12) << _pinToPinWLs[k] << " " << std::setw(10)
                << _runTimes[k] << "\n";
    if (numRuns >= 10) {
      const ExpectedMins mins(_pinToPinWLs, UINT_MAX);
      const double aveTime = std::accumulate(_runTimes.begin(), _runTimes.end(), 0.0) / numRuns;
      // The largest N stays well below the number of runs: 10 to 19 runs show N up to 2, 20 to 29
      // up to 4, 30 to 39 up to 6, 40 to 59 up to 8, and 60 or more up to 10.
      unsigned maxK = 2;
      if (numRuns > 19) maxK = 4;
      if (numRuns > 29) maxK = 6;
      if (numRuns > 39) maxK = 8;
      if (numRuns > 59) maxK = 10;
      std::cout << "___(Sampled)Average Best Of N / Average Runtime___\n";
      // Beside the expected best of k runs stands the average time that k runs take: at 2.5 per
      // run, k = 4 shows 10.
      for (unsigned k = 1; k <= maxK; ++k)
        std::cout << " Ave Best Of " << k << ": " << mins[k] << "(" << k * aveTime << ")"
                  << "\n";
    }
  }
  std::cout << _params.notes.str();
}

// Passes the names that the options call for to _outputs.choose, then lets _checkOutputs run over
// the result. The saving methods build the same strings and call choose again, so a name changed
// there has to change here too.
void Vantor::_planOutputs(int argc, const char** argv) {
  const unsigned numRuns = _params.numRuns;
  // Beyond this many runs the names are settled when first written.
  const unsigned planned = std::min(numRuns, 100u);
  std::vector<const char*> exts;
  // Input kind 0 saves DEF, with .pl as an extra under savePl; other kinds save .pl.
  // _saveIntermediate and _savePlacements make the same choice, and the three must stay in step.
  if (_inputKind == 0) exts.push_back(".def");
  if (_inputKind != 0 || _params.savePl) exts.push_back(".pl");
  for (const char* ext : exts) {
    if (_params.save) {
      // The plain name is for the best run. Repeated runs add numbered files, so three runs with
      // DEF output plan out.def, out-0.def, out-1.def and out-2.def.
      _outputs.choose(std::string("out") + ext);
      if (numRuns != 1)
        for (unsigned i = 0; i < planned; ++i) _outputs.choose("out-" + std::to_string(i) + ext);
    }
    // Each pair holds an option and the file base it leads to. With one run the base gets no
    // number, as in outBeforeLegal.def.
    const char* const intermediates[][2] = {{"saveBeforeLegal", "outBeforeLegal"},
                                            {"saveBeforeRI", "outBeforeRI"}};
    for (const auto& [option, base] : intermediates)
      if (Param(option, Param::BOOL, argc, argv).found())
        for (unsigned i = 0; i < planned; ++i) _outputs.choose(runName(base, i, numRuns) + ext);
  }
  if (_params.saveXorder)
    for (unsigned i = 0; i < planned; ++i) _outputs.choose(xorderName(i, numRuns));
  _checkOutputs(argc, argv);
}

// Saves the placement under base, numbered when there are several runs. As in _savePlacements,
// _setDBPlacement comes ahead of _writeDEF, so the database has this placement when the DEF file
// is written.
void Vantor::_saveIntermediate(RBPlacement& placement, const char* base, unsigned run) {
  const std::string name = runName(base, run, _params.numRuns);
  if (_inputKind == 0) {
    _setDBPlacement(placement);
    const std::string def = _outputs.choose(name + ".def");
    Saving s(def);
    s.ok = _writeDEF(placement, def);
  }
  if (_inputKind != 0 || _params.savePl) {
    const std::string pl = _outputs.choose(name + ".pl");
    Saving s(pl);
    s.ok = _savePl(placement, pl);
  }
}

// With repeated runs each run gets a numbered file, and a run marked best is written a second time
// as out: run 3 of 5, if best, gives out-3.def and out.def. A single run has no numbered file, so
// it is written here only when best is set.
void Vantor::_savePlacements(RBPlacement& placement, unsigned run, bool best) {
  const unsigned numRuns = _params.numRuns;
  if (_params.save && _inputKind == 0) {
    _setDBPlacement(placement);
    if (numRuns != 1) {
      const std::string name = _outputs.choose("out-" + std::to_string(run) + ".def");
      Saving s(name);
      s.ok = _writeDEF(placement, name);
    }
    // Each best run asks for the same name, so a later best takes the place of an earlier one.
    if (best) {
      const std::string name = _outputs.choose("out.def");
      Saving s(name);
      s.ok = _writeDEF(placement, name);
    }
  }
  if (_params.save && (_inputKind != 0 || _params.savePl)) {
    if (numRuns != 1) {
      const std::string name = _outputs.choose("out-" + std::to_string(run) + ".pl");
      Saving s(name);
      s.ok = _savePl(placement, name);
    }
    if (best) {
      const std::string name = _outputs.choose("out.pl");
      Saving s(name);
      s.ok = _savePl(placement, name);
    }
  }
}

// Writes what the options ask for once a run is done. The two base names serve twice: as the names
// of the outline and cut line plots and, with .dat added, as the data files given to the plotter.
// A null maps skips the congestion steps.
void Vantor::_saveRunResults(RBPlacement& placement, int argc, const char** argv, unsigned run,
                             bool best, const std::string& fpOutlinesBase,
                             const std::string& cutLinesBase, bool fpOutlinesOn,
                             CongestionMaps* maps) {
  const unsigned numRuns = _params.numRuns;
  // 1. The placement.
  _savePlacements(placement, run, best);
  // Soft nodes have the shapes the run gave them, which neither a .pl nor a
  // DEF file holds: the design as placed goes beside the placement as a
  // complete Bookshelf design (its .pl is the same placement, with the fixed
  // nodes marked).
  if (_params.save && placement.getNumSoft() > 0) {
    // Called for the numbered stem and again for out when this run is best. The extensions are
    // passed together because all files of the design must share one base.
    auto saveAsPlaced = [&](const std::string& stem) {
      const std::string base =
          _outputs.chooseBase(stem, {".aux", ".nodes", ".nets", ".wts", ".scl", ".pl", ".lgt"});
      zovwarn(base == stem, "The design as placed would overwrite inputs of this run as "
                                << stem << ".*; it is saved as " << base << ".* instead.");
      // zovwarn speaks when its condition is false, so this message belongs to input kind 0, where
      // a DEF file is saved as well.
      zovwarn(_inputKind != 0, _outputs.choose(stem + ".def")
                                   << " places soft macros in their LEF shapes, not in the "
                                   << "shapes they were placed with; those are in " << base
                                   << ".nodes.");
      std::cout << "The run chose the shapes of soft nodes: the design as placed, with those "
                << "shapes, is saved as " << base << ".aux"
                << "\n";
      Saving s(base + ".aux");
      placement.saveAsNodesNetsWts(base.c_str(), false, true, true);
    };
    if (numRuns != 1) saveAsPlaced("out-" + std::to_string(run));
    if (best) saveAsPlaced("out");
  }
  // 2.
  if (!_params.saveAsBookshelf.empty())
    placement.saveAsNodesNetsWts(_params.saveAsBookshelf.c_str(), false, true, true);
  // 4.
  if (_params.saveXorder) {
    const std::string name = _outputs.choose(xorderName(run, numRuns));
    Saving s(name);
    saveXorder(placement, name);
  }
  // 5.
  if (_params.saveAsFloorplan) {
    const std::string usual = runName("floorplan", run, numRuns);
    const std::string base = _outputs.chooseBase(usual, {".nets", ".blocks", ".pl"});
    zovwarn(base == usual, "The floorplan files " << usual << ".* would overwrite inputs of this "
                                                  << "run; they are saved as " << base
                                                  << ".* instead.");
    Saving s(base);
    placement.saveAsNodesNetsPlFloorplan(base.c_str());
  }
  // 6. Plots.
  Plotters::RBPlacePlotter::Parameters plotParams(argc, argv, false);
  plotParams.plotFPOutlines =
      fpOutlinesOn && Param("plotFPOutlines", Param::BOOL, argc, argv).found();
  plotParams.plotCutLines = Param("plotCutLines", Param::BOOL, argc, argv).found();
  plotParams.fpOutlinesFile = fpOutlinesBase + ".dat";
  plotParams.cutLinesFile = cutLinesBase + ".dat";
  plotParams.plotFillers = false;
  struct PlotKind {
    const char* option;
    bool nodes, names, nets, sites, rows;
  };
  // The columns follow PlotKind: nodes, names, nets, sites, rows. plotWNames, for instance, draws
  // nodes, names and nets.
  static const PlotKind kinds[] = {
      {"plotNets", false, false, true, false, false},
      {"plotNodes", true, false, false, false, false},
      {"plotNodesWNoFiller", true, false, false, false, false},
      {"plot", true, false, true, false, false},
      {"plotNodesWNames", true, true, false, false, false},
      {"plotWNames", true, true, true, false, false},
      {"plotSites", false, false, false, true, false},
      {"plotNodesWSites", true, false, false, true, false},
      {"plotRows", false, false, false, false, true},
  };
  for (const PlotKind& k : kinds) {
    // The value of the option is the base name of the plot, so several kinds can be asked for in
    // one run. The value chip in run 1 of 3 gives chip-1.
    const StringParam opt(k.option, argc, argv);
    if (!opt.found()) continue;
    Plotters::RBPlacePlotter::Parameters copy = plotParams;
    copy.plotNodes = k.nodes;
    copy.plotNodesNames = k.names;
    copy.plotNets = k.nets;
    copy.plotSiteMap = k.sites;
    copy.plotRows = k.rows;
    placement.saveAsPlot(copy, runName(opt.getString(), run, numRuns).c_str());
  }
  if (plotParams.plotFPOutlines) {
    Plotters::RBPlacePlotter::Parameters copy = plotParams;
    // Outlines and cut lines may both be on. This plot and the next each switch the other kind
    // off, while the plots from the table may carry both.
    copy.plotCutLines = false;
    placement.saveAsPlot(copy, fpOutlinesBase.c_str());
  }
  if (plotParams.plotCutLines) {
    Plotters::RBPlacePlotter::Parameters copy = plotParams;
    copy.plotFPOutlines = false;
    placement.saveAsPlot(copy, cutLinesBase.c_str());
  }
  // 7. Congestion maps.
  const StringParam congMat("plotCongMap", argc, argv);
  const StringParam congGP("plotCongMapGP", argc, argv);
  const StringParam congXPM("plotCongMapXPM", argc, argv);
  const bool anyMap = congMat.found() || congGP.found() || congXPM.found();
  if (anyMap && maps) {
    // The map is computed once, ahead of the plots that draw it. Step 9 prints its statistics
    // under the same condition, so it relies on this call.
    maps->createCongestionMapProb();
    if (congMat.found()) maps->plotMatCongMap(runName(congMat.getString(), run, numRuns).c_str());
    if (congGP.found()) maps->plotCongMap(runName(congGP.getString(), run, numRuns).c_str());
    if (congXPM.found()) maps->plotXPMCongMap(runName(congXPM.getString(), run, numRuns).c_str());
  }
  // 8. A free-shape floorplan was plotted when it was made.
  const StringParam fsfp("plotFSFP", argc, argv);
  if (fsfp.found() && !Param("freeshapeFloorplan", Param::BOOL, argc, argv).found()) {
    // No further arguments are passed on, hence the count of 0; the null entry is there because a
    // C++ array cannot have zero length.
    const char* none[] = {nullptr};
    Plotters::RBPlacePlotter::plotFreeshapeFloorplan(fsfp.getString(), placement, 0, none);
  }
  // 9.
  if (anyMap && maps) maps->printCongestionStats();
}
