/*
 * Writes the two texts about the placer's settings: the fixed help and a report of the current
 * values. The help does not depend on the object, while the report walks through a BrovaParameters
 * and hands each sub-set to that sub-set's own output operator. Details that matter only under a
 * main switch are printed only when that switch is on, and a few special values are shown as words
 * or left out. Nothing here changes a setting, so the report shows what the constructor or a later
 * caller left in the members.
 */
#include <iostream>

#include "ZovCommon/zovassert.h"
#include "topdown/brovaParams.h"

namespace {

// Gives words whatever the stream's boolalpha state is; a plain bool would print as 1 or 0 by
// default.
const char* tf(bool b) { return b ? "true" : "false"; }

// The help text, line by line.
const char kHelp[] =
    " ******* BROVA PARAMETERS HELP *********\n"
    "== Top-down parameters ==\n"
    "  -verb  Verbosity\n"
    "  -stopAtBins #\n"
    "  -saveAtBins #\n"
    "  -smallPartThreshold  <unsigned>\n"
    "  -smallPlaceThreshold <unsigned>\n"
    "  -smallSplitThreshold <unsigned>\n"
    "  -replaceSmallBins <Never|AtTheEnd|AtEveryLayer>\n"
    "  -useActualPinLocs\n"
    "  -tdCongestionCtl\n"
    "  -noWtCut\n"
    "  -wtCutThresh <unsigned>\n"
    "  -cogLocation\n"
    "  -brovaNE\n"
    "  -noCOG\n"
    "  -useQuad\n"
    "  -useHPWL\n"
    "  -useBI1ST\n"
    "  -useTrnx\n"
    "  -doFastPlaceMoves\n"
    "  -prePartFix (fix cells before partitioning using intermediate placements)\n"
    "  -noPrePartFix    (the default: no such fixing)\n"
    "  -prePartFixMargin <double fraction 0..1> [0.2]\n"
    "  -prePartFixLimit <double fraction 0..1> [0.1]\n"
    "  -prePartSavePl\n"
    "  -useACG\n"
    "  -tightenACG\n"
    "  -noBrisel (no global placement refinement)\n"
    "  -brisel   (global placement refinement after the layers)\n"
    "  -briselMoveMultiplier <unsigned>\n"
    "  -plotCongEstimation\n"
    "  -useBloating\n"
    "  -noWSadjustment\n"
    "  -termWeightModifier <double> [2.0]\n"
    "  -setLayerSeeds (e.g. 0:1:1)\n"
    "  -quadSkipNetsLargerThan <unsigned>\n"
    "  -selectiveFloorplanning <bool>\n"
    "  -clusterMacros <bool>\n"
    "  -FPEvadeObstacles <bool>\n"
    "  -noFPEvadeObstacles (floorplanning does not evade obstacles)\n"
    "  -lookAheadFP <bool> \n"
    "  -noMS   (no Mixed Size)\n"
    "  -noBrovaRemoveMacroOverlap (no removal of macro overlaps after a layer floorplans "
    "macros)\n"
    "  -fastPlaceHPWL | -fastPlaceBI1ST | -fastPlaceTrnx (-doFastPlaceMoves with that "
    "wirelength; HPWL by default)\n"
    "  -logNetStats <filename> (net statistics of the layers)\n"
    "  -cutLineLayerCap <unsigned> (cut lines of the layers below it only, with "
    "-plotCutLines)\n"
    "\n"
    "== Bin Splitting Parameters ==\n"
    "  -repart          <bool>\n"
    "  -defaultTol      <double %> [20] (from -minTol to 100)\n"
    "  -minTol          <double %> [5] (from 0 to the default tolerance)\n"
    "  -defaultRepartTol <double %> [10] (from -minRepartTol to 100)\n"
    "  -minRepartTol    <double %> [2] (from 0 to -defaultRepartTol)\n"
    "  -tolCap          <double %> [100] (from 0 to 100)\n"
    "  -constTol        <double %> [10] (constant tolerance, from -minTol to 100)\n"
    "  -uniformWS       <bool>\n"
    "  -safeWS          <double %> [5]\n"
    "  -minLocalWS      <double %> [2.5]\n"
    "  -smallWS         <double %> [2]\n"
    "  -congestionWS    <bool>\n"
    "  -fastCongestionWS <bool>\n"
    "  -branchingFactor <unsigned> [2]\n"
    "   -branchingFactorAdjustCutoff <double> [0] (from 1: bins of more cells get a larger "
    "branching factor)\n"
    "   -extraBranchCutoff <double %> [4] (one more partitioning when the best two differ "
    "by more)\n"
    "  -useNameHier     <delimiting char> [none]\n"
    "  -lookAhead       <unsigned [0]\n"
    "  -propFromPl      <bool> [false]\n"
    "  -useQvn          <bool> [false]\n"
    "  -noRowSplits     <bool>\n"
    "  -allowRowSplits  <bool>\n"
    "  -noRepartSmallWS <bool>\n"
    "  -noRepartShiftCL <bool>\n"
    "  -useQuadCluster  <bool>\n"
    "  -useCutOracle    <bool>\n"
    "  -useOracleDirection <bool>\n"
    "  -WSOracle        <bool> (whitespace from an initial placement)\n"
    "   -WSOracleTol    <double %> [2]\n"
    "  -ECO             [<double %>] (ECO mode, with its whitespace; not with -WSOracle)\n"
    "  -adjustWSByDensity <bool>\n"
    "  -newFuzzy        <bool> (cut bands from the minimum capacities)\n"
    "  -newFuzzyOnlyRepart <bool> (the same for repartitioning only)\n"
    "  -boost           <bool> [false]\n"
    "   -boostLayer     <unsigned> [6]\n"
    "   -boostFactor    <unsigned> [2]\n"
    "  -noFeedback      <bool> [false]\n"
    "  -feedback        <bool> [false]\n"
    "   -termIter       <int> [3]\n"
    "   -contMode       <int> [1]\n"
    "   -acc            <bool>\n"
    "  -useOA           <string> [Lib/Cell/View]\n"
    "  -staticTimingAnalysis\t<double> [ClockPeriod 0.0]\n"
    "  -useSeqPair      <bool> [true]  (use Sequence Pair representaion for floorplanning)\n"
    "  -useBstarTree    <bool> [false] (use B*-Tree representation for floorplanning)\n"
    "  -allMacroSoft    <bool> [false]\n"
    "   -minAR          <double> [0.5] (sets minimum allowed aspect ratio for -allMacroSoft)\n"
    "   -maxAR          <double> [2.0] (sets maximum allowed aspect ratio for -allMacroSoft)\n"
    "  -selectSoft      <string> (the .blocks file determine which blocks are soft)\n"
    "  -vertFactor      <double> [7.0]\n"
    "     (aspect ratio threshold for switching a vertical cut to horizontal before partitioning)\n"
    "  -annealToCutLines <bool> [false] tell the annealer to pack towards cut lines\n"
    "  -termMergeThreshold <double %> [0]\n"
    "     (if the percentage of terminals at the top level is greater than this, make a new "
    "subgraph before partitioning)\n"
    "\n"
    "== Optional info-tracking parameters ==\n"
    "  -plotBins       <bool> [false]\n"
    "  -saveLayerBBoxes  <bool> [false]\n"
    "  -saveBins       <bool> [false]\n"
    "  -saveSmallPlProb  <bool> [false]\n"
    "  -saveBinsFloorplan <bool> [false]\n"
    "\n"
    "== Overlapping parameters ==\n"
    "  -doOverlapping\n"
    "  -startOverlappingLayer <unsigned>\n"
    "  -endOverlappingLayer <unsigned>\n"
    "\n"
    "== Constraints parameters ==\n"
    "  -noRgnConstr\n"
    "  -noGrpConstr\n"
    "  -noPredeterminedCutlines\n"
    "  -fillerCellsPartCaps\n"
    "\n"
    "== Meta-Option parameters ==\n"
    "  -tryHarder  <unsigned>\n"
    "  -competition  <bool>  [false]\n"
    "  -faster    <unsigned>\n"
    "\n";

}  // namespace

// Reads no member, so the text is the same for every object and its bracketed defaults do not
// follow changes made in setOwnDefaults; keep the two in step by hand. The output goes to
// std::cout, which is also returned so that a caller can go on writing to it.
std::ostream& BrovaParameters::printHelp() const {
  std::cout << kHelp;
  return std::cout;
}

// Without this overload the unscoped enumeration would convert to its number, and the report would
// show 1 instead of AtTheEnd. A new enumerator needs its own case here, or printing it becomes
// fatal.
std::ostream& operator<<(std::ostream& os, SmallBinReplacement r) {
  switch (r) {
    case Never:
      return os << "Never";
    case AtTheEnd:
      return os << "AtTheEnd";
    case AtEveryLayer:
      return os << "AtEveryLayer";
  }
  // Reached only by a value outside the three enumerators, such as a 3 that was cast to the type.
  // No return follows, so the function relies on this call not coming back.
  zovfatalNow("invalid value for replaceSmallBins");
}

// Doubles are printed with whatever precision and format the stream already has, as no formatting
// is set here. Lines end in '\n' and not std::endl, so the report does not force a flush.
std::ostream& operator<<(std::ostream& os, const BrovaParameters& p) {
  os << "---- Brova Parameters     " << '\n' << '\n';
  os << " StopAtBins:  ";
  // Zero means that no stopping point is set, so words replace the number; saveAtBins below treats
  // zero in the same manner.
  if (p.stopAtBins == 0)
    os << " complete placement";
  else
    os << p.stopAtBins;
  os << '\n' << " SaveAtBins:  ";
  if (p.saveAtBins == 0)
    os << " no bin save";
  else
    os << p.saveAtBins;
  os << '\n'
     << " SmallPartThreshold:  " << p.smallPartThreshold << '\n'
     << " SmallPlaceThreshold: " << p.smallPlaceThreshold << '\n'
     << " SmallSplitThreshold: " << p.smallSplitThreshold << '\n'
     << " ReplaceSmallBins:  " << p.replaceSmallBins << '\n'
     << " Use actual pin locations: " << tf(p.useActualPinLocs) << '\n'
     << " Propagate terminals from globally placed locs: " << tf(p.propFromPl) << '\n'
     << " Allow RowSplits :  " << tf(p.allowRowSplits) << '\n'
     << " Top-down congestion control :  " << tf(p.tdCongestionCtl) << '\n'
     << " Mixed-size placement : " << tf(p.mixedSize) << '\n'
     << " Selective floorplanning : " << tf(p.selectiveFloorplanning) << '\n'
     << " Use macro clustering : " << tf(p.clusterMacros) << '\n'
     << " Use obstacle evasion in floorplanning : " << tf(p.FPEvadeObstacles) << '\n'
     << " Use look-ahead floorplanning : " << tf(p.lookAheadFP) << '\n'
     << " Plot Floorplan Outlines : " << tf(p.plotFPOutlines) << '\n';
  // No option in readOptions sets this name, so it is the default from setOwnDefaults unless other
  // code assigns the member.
  if (p.plotFPOutlines) os << "   Floorplan Outlines data filename : " << p.fpOutlinesFile << '\n';
  os << " Plot Cut Lines : " << tf(p.plotCutLines) << '\n';
  // The cap is printed as a plain number: with no -cutLineLayerCap given, the line shows
  // 4294967295, which is UINT_MAX.
  if (p.plotCutLines)
    os << "   Layer cap for cut line plotting : " << p.cutLineLayerCap << '\n'
       << "   Cut Lines data filename : " << p.cutLinesFile << '\n';
  // An empty name stands for no logging, so the line is left out by default.
  if (!p.logNetStats.empty())
    os << " Will log net statistics to file: \"" << p.logNetStats << "\"" << '\n';
  // The boosting and feedback details are printed even when their switch is off, so a boosting
  // factor of 2 in the report does not mean that boosting is used. The two fix values are stored
  // as fractions and multiplied by 100 here: the default margin 0.2 appears as 20%. The Steiner
  // line is an "or" of the two evaluators, true if either flag is set.
  os << " Use boosting :         " << tf(p.boost) << '\n'
     << "     Boosting layer :         " << p.boostLayer << '\n'
     << "     Boosting factor :        " << p.boostFactor << '\n'
     << " Use feedback :         " << tf(p.useFeedback) << '\n'
     << "     termIter: " << p.termIter << '\n'
     << "     contMode: " << p.contMode << '\n'
     << "     accelerated FB: " << tf(p.acceleratedFeedback) << '\n'
     << " Use BriselPart :      " << tf(p.useBrisel) << '\n'
     << "     moveMultiplier : " << p.briselMoveMultiplier << '\n'
     << " Use intermediate placements to fix cells before partitioning : " << tf(p.prePartFix)
     << '\n'
     << "     fixMargin : " << p.prePartFixMargin * 100 << "%" << '\n'
     << "     fixLimit  : " << p.prePartFixLimit * 100 << "%" << '\n'
     << " Steiner Tree Evaluator Used: " << (p.useBI1ST ? "true" : tf(p.useTrnx)) << '\n';
  // Tells which evaluator made the line above true. Both can be true at once, because -useBI1ST
  // and -useTrnx do not clear each other.
  if (p.useBI1ST || p.useTrnx)
    os << "     Batch Iterated 1 Steiner: " << tf(p.useBI1ST) << '\n'
       << "     Trinex            : " << tf(p.useTrnx) << '\n';
  os << " Do Fast Place Movement after regular Brova layers : " << tf(p.doFastPlaceMoves) << '\n';
  // The three choices have values even when the moves are off, with HPWL true by default, so they
  // are hidden then to avoid suggesting that they take effect.
  if (p.doFastPlaceMoves)
    os << "     Use HPWL                    : " << tf(p.fastPlaceHPWL) << '\n'
       << "     Use Batch Iterated 1 Steiner: " << tf(p.fastPlaceBI1ST) << '\n'
       << "     Use Trinex            : " << tf(p.fastPlaceTrnx) << '\n';
  if (!p.layerSeeds.empty()) {
    os << " Set layer seeds : ";
    // Puts a colon before each seed but the first, which gives the format that -setLayerSeeds
    // reads: seeds 0, 1, 1 print as 0:1:1. Empty pieces come back as zeros, so an option text of
    // "0::2" is shown as 0:0:2.
    for (std::size_t i = 0; i < p.layerSeeds.size(); ++i) os << (i ? ":" : "") << p.layerSeeds[i];
    os << '\n';
  }
  os << " Use (Quorvin) BoxPlacer for splitting : " << tf(p.useQvn) << '\n'
     << " Plotting Congestion Estimation : " << tf(p.plotCongEstimation) << '\n'
     << " Using Cell Bloating : " << tf(p.useBloating) << '\n'
     << " Weighted Terminal Propagation :  " << tf(p.useWtCut) << '\n';
  // Two levels of detail depend on each other: the exponent appears only with both the weighted
  // cut and terminal net weighting on. After -noWSadjustment the weighting line says false and the
  // exponent is dropped, though termWeightModifier keeps its value.
  if (p.useWtCut) {
    os << "   Node Threshold for wtCut : " << p.wtCutThresh << '\n'
       << "   Terminal Net Weighting:    " << tf(p.termNetWeighting) << '\n';
    if (p.termNetWeighting)
      os << "     Terminal Net Weighting Exponent:    " << p.termWeightModifier << '\n';
  }
  // noCOG is stored in the negative and inverted for printing. With -useACG, which sets noCOG and
  // useQuad, this part therefore reports false for the center of gravity and true for the
  // quadratic solution.
  os << " Center-of-Gravity default cell location :  " << tf(p.cogLocation) << '\n'
     << " Brova Net Effect :  " << tf(p.brovaNE) << '\n'
     << " Use Center of Gravity (COG) in SOR :  " << tf(!p.noCOG) << '\n'
     << " Use quadratic ini solution :  " << tf(p.useQuad) << '\n'
     << " In SOR SkipNetsLargerThan : " << p.quadSkipNetsLargerThan << '\n'
     << '\n'
     << " Floorplanning Representation : " << p.fpRepresentation << '\n'
     << " Treat macros as soft nodes : " << tf(p.allMacroSoft) << '\n';
  // The ratios are read and checked against each other whether or not this switch is on, so an
  // invalid pair is refused even in runs where these lines are not printed.
  if (p.allMacroSoft)
    os << "  Maximum Aspect Ratio : " << p.maxAR << '\n'
       << "  Minimum Aspect Ratio : " << p.minAR << '\n';
  // lookAhead is a member of this class and not of splitterParams, so it is printed separately
  // under the splitting heading before the sub-set writes its own lines.
  os << " Anneal to cut lines : " << tf(p.annealToCutLines) << '\n'
     << '\n'
     << " Vertical AR factor : " << p.vertFactor << '\n'
     << '\n'
     << "----Bin Splitting Parameters----" << '\n'
     << " LookAhead       :  " << p.lookAhead << '\n'
     << p.splitterParams << '\n'
     << '\n'
     << "----Overlapping Parameters----" << '\n'
     << " Do overlapping:      " << tf(p.doOverlapping) << '\n';
  if (p.doOverlapping) {
    // Zero is the first possible layer and thus no real lower limit, so it is not printed.
    if (p.startOverlappingLayer != 0)
      os << " StartOverlappingLayer:    " << p.startOverlappingLayer << '\n';
    // UINT_MAX is the default and stands for no upper limit. With "-doOverlapping
    // -endOverlappingLayer 5" the end line shows 5 and the start line is missing.
    if (p.endOverlappingLayer != UINT_MAX)
      os << " EndOverlappingLayer:      " << p.endOverlappingLayer << '\n';
  }
  // Two switches here are derived from values, not stored as flags. useOA is true when its text is
  // not empty, and a text without slashes, such as "Lib", shows up as all three names. Timing
  // analysis is true when the clock period is not zero: a period of 2.5 prints true and 2.5, while
  // an explicit 0 looks the same as an option that was not given. The multilevel sub-set comes
  // last, with no newline added after it here.
  os << " Honor Group Constraints:    " << tf(p.honorGrpConstr) << '\n'
     << " Use Predetermined Cutlines: " << tf(p.usePredeterminedCutlines) << '\n'
     << '\n'
     << "----Small Placer Parameters----" << '\n'
     << p.smallPlacerParams << '\n'
     << '\n'
     << "----Open Database Parameters----" << '\n'
     << "useOA: " << tf(!p.useOA.empty()) << '\n'
     << "Lib name: " << p.oaLibName << '\n'
     << "Cell name: " << p.oaCellName << '\n'
     << "View name: " << p.oaViewName << '\n'
     << "Static Timing Analysis: " << tf(p.staticTimingAnalysis != 0) << '\n'
     << "Target Clock Period: " << p.staticTimingAnalysis << '\n'
     << '\n'
     << "----Data Tracking Parameters----" << '\n'
     << '\n'
     << " Plot bins:           " << tf(p.plotBins) << '\n'
     << " Save layer BBoxes:   " << tf(p.saveLayerBBoxes) << '\n'
     << " Save bins:           " << tf(p.saveBins) << '\n'
     << " Save small pl. prob  " << tf(p.saveSmallPlProb) << '\n'
     << " Save bins in floorplan format:         " << tf(p.saveBinsFloorplan) << '\n'
     << " Save intermediate placements before partitioning  " << tf(p.prePartSavePl) << '\n'
     << '\n'
     << p.tivermParams;
  return os;
}
