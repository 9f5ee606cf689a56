// Every option of the help text, alone and in the combinations that once
// failed, on a small standard-cell design, a small design with macros and a
// design without whitespace: each run ends, puts every cell inside the core
// and leaves a legal placement, or is refused before placement starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "HGraph/hgWDims.h"
#include "RBPlace/rbplace.h"
#include "detail-placement/legality.h"
#include "driver/optionCheck.h"
#include "partitioners/partRegistry.h"
#include "runVantor.h"

namespace fs = std::filesystem;

namespace {

// What a row expects of a run.
enum class Outcome {
  // Checked in full: exit status 0, an out.pl in the run's directory, no movable node outside the
  // core and no fault counted by checkLegality.
  Legal,   // ends with a legal placement inside the core
  // Goes through the same checks as Legal except the last one: checkLegality is not called, so
  // overlaps and cells off their sites are accepted.
  InCore,  // ends with every cell inside the core; not legalised on request
  // Needs exit status 1 and `message` somewhere in the output. No placement is read back, since
  // the test returns before it looks for out.pl.
  Refused  // refused before placement with `message`
};

// An aggregate filled in member order, so a short row leaves the rest at the defaults: {"useQuad",
// {"-useQuad"}} expects a legal placement. A row that needs `file` must also spell out the outcome
// and the message before it, as obstacleFile does.
struct Row {
  // Becomes part of a gtest parameter name and of a directory name, so it may hold only letters,
  // digits and underscores: the value 0.5 is written 0_5. It must also be unique over both row
  // lists, because the std design runs both in one suite and gtest rejects duplicate names.
  const char* name;  // test name suffix
  // One element per command line word, an option and its value being two elements. The test also
  // scans these for "-seed" and "-saveAsBookshelf", so both must stand as words of their own.
  std::vector<std::string> args;
  Outcome outcome = Outcome::Legal;
  // Searched for as a substring, so a row may give only the start of a long message. The match is
  // exact in case, quotes and blanks.
  const char* message = "";
  // A file the run reads, written beside the design: name and text.
  std::pair<const char*, const char*> file = {nullptr, nullptr};
};

// Rows run on every design: the placer, the flow after it and the values
// refused when the options are read.
const std::vector<Row>& placementRows() {
  // A function-local static, since each Run keeps the address of its row until the last test has
  // ended. It is built on the first call and never changed, so those addresses stay valid.
  static const std::vector<Row> r = {
      {"defaults", {}},
      // The driver's own options.
      {"noFixOr", {"-noFixOr"}},
      {"fixOr", {"-fixOr"}},
      {"noSwapping", {"-noSwapping"}},
      {"skipLegal", {"-skipLegal"}, Outcome::InCore},
      {"noRowIroning", {"-noRowIroning"}},
      // Top-down placer.
      {"stopAtBins", {"-stopAtBins", "4"}, Outcome::InCore},
      {"saveAtBins", {"-saveAtBins", "4"}},
      {"smallPartThreshold", {"-smallPartThreshold", "20"}},
      {"smallPlaceThreshold", {"-smallPlaceThreshold", "5"}},
      {"smallSplitThreshold", {"-smallSplitThreshold", "100"}},
      {"replaceSmallBins_Never", {"-replaceSmallBins", "Never"}},
      {"replaceSmallBins_AtEveryLayer", {"-replaceSmallBins", "AtEveryLayer"}},
      {"useActualPinLocs", {"-useActualPinLocs"}},
      {"tdCongestionCtl", {"-tdCongestionCtl"}},
      {"noWtCut", {"-noWtCut"}},
      {"wtCutThresh", {"-wtCutThresh", "100"}},
      {"cogLocation", {"-cogLocation"}},
      {"brovaNE", {"-brovaNE"}},
      {"noCOG", {"-noCOG"}},
      {"useQuad", {"-useQuad"}},
      {"useHPWL", {"-useHPWL"}},
      {"useBI1ST", {"-useBI1ST"}},
      {"useTrnx", {"-useTrnx"}},
      {"doFastPlaceMoves", {"-doFastPlaceMoves"}},
      {"doFastPlaceMoves_noWtCut", {"-doFastPlaceMoves", "-noWtCut"}},
      {"doFastPlaceMoves_faster", {"-doFastPlaceMoves", "-faster"}},
      {"fastPlaceHPWL", {"-fastPlaceHPWL"}},
      {"fastPlaceBI1ST", {"-fastPlaceBI1ST"}},
      {"fastPlaceTrnx", {"-fastPlaceTrnx"}},
      {"prePartFix", {"-prePartFix"}},
      {"prePartFixMargins", {"-prePartFix", "-prePartFixMargin", "0.3", "-prePartFixLimit", "0.2"}},
      {"noPrePartFix", {"-prePartFix", "-noPrePartFix"}},
      {"prePartFixLimit_10",
       {"-prePartFixLimit", "10"},
       Outcome::Refused,
       "Bad value \"10\" for option -prePartFixLimit: a fraction from 0 to 1 is expected"},
      {"prePartSavePl", {"-prePartSavePl"}},
      {"useACG", {"-useACG"}},
      {"tightenACG", {"-useACG", "-tightenACG"}},
      {"noBrisel", {"-noBrisel"}},
      {"brisel", {"-brisel", "-briselMoveMultiplier", "2"}},
      {"plotCongEstimation", {"-plotCongEstimation"}},
      {"useBloating", {"-useBloating"}},
      {"noWSadjustment", {"-noWSadjustment"}},
      {"termWeightModifier", {"-termWeightModifier", "1.5"}},
      {"setLayerSeeds", {"-setLayerSeeds", "0:1:1"}},
      {"quadSkipNetsLargerThan", {"-useQuad", "-quadSkipNetsLargerThan", "20"}},
      {"selectiveFloorplanning", {"-selectiveFloorplanning"}},
      {"clusterMacros", {"-clusterMacros"}},
      {"FPEvadeObstacles", {"-FPEvadeObstacles"}},
      {"noFPEvadeObstacles", {"-noFPEvadeObstacles"}},
      {"lookAheadFP", {"-lookAheadFP"}},
      {"noMS", {"-noMS"}},
      {"noMS_skipLegal", {"-noMS", "-skipLegal"}, Outcome::InCore},
      {"noBrovaRemoveMacroOverlap", {"-noBrovaRemoveMacroOverlap"}},
      {"macroOverlapIncreasing", {"-macroOverlapIncreasing"}},
      // Bin splitting.
      {"repart", {"-repart"}},
      {"tolerances",
       {"-defaultTol", "20", "-minTol", "5", "-defaultRepartTol", "20", "-minRepartTol", "5"}},
      {"tolCap", {"-tolCap", "30"}},
      {"constTol", {"-constTol", "10"}},
      {"constTol_0", {"-constTol", "0", "-minTol", "0"}},
      {"constTol_0_minTol",
       {"-constTol", "0"},
       Outcome::Refused,
       "-minTol 5 (its default) is larger than -constTol 0: -minTol must be at most the default "
       "tolerance (-defaultTol or -constTol)"},
      {"uniformWS", {"-uniformWS"}},
      {"safeWS", {"-safeWS", "6", "-minLocalWS", "3"}},
      {"smallWS", {"-smallWS", "3"}},
      {"congestionWS", {"-congestionWS"}},
      {"fastCongestionWS", {"-fastCongestionWS"}},
      {"branchingFactor", {"-branchingFactor", "3"}},
      {"branchingFactorAdjustCutoff", {"-branchingFactorAdjustCutoff", "50"}},
      {"extraBranchCutoff", {"-extraBranchCutoff", "1"}},
      {"useNameHier", {"-useNameHier", "/"}},
      // The cells' names (a0, a1, ...) hold these delimiters.
      {"useNameHier_0_5", {"-useNameHier", "0.5"}},
      {"useNameHier_1e_300", {"-useNameHier", "1e-300"}},
      {"lookAhead", {"-lookAhead", "1"}},
      {"propFromPl", {"-propFromPl"}},
      {"useQvn", {"-useQvn"}},
      {"noRowSplits", {"-noRowSplits"}},
      {"allowRowSplits", {"-allowRowSplits"}},
      {"noRepartSmallWS", {"-repart", "-noRepartSmallWS"}},
      {"noRepartShiftCL", {"-repart", "-noRepartShiftCL"}},
      {"useQuadCluster", {"-useQuadCluster"}},
      {"useCutOracle", {"-useCutOracle"}},
      {"useOracleDirection", {"-useOracleDirection"}},
      {"ECO", {"-ECO", "0"}},
      {"WSOracle", {"-WSOracle"}},
      {"WSOracleTol", {"-WSOracleTol", "5"}},
      {"adjustWSByDensity", {"-adjustWSByDensity"}},
      {"newFuzzy", {"-newFuzzy"}},
      {"newFuzzyOnlyRepart", {"-repart", "-newFuzzyOnlyRepart"}},
      {"boost", {"-boost"}},
      {"boostLayerFactor", {"-boost", "-boostLayer", "3", "-boostFactor", "3"}},
      {"noFeedback", {"-noFeedback"}},
      {"feedback", {"-feedback", "-termIter", "2"}},
      {"contMode_2", {"-contMode", "2"}},
      {"contMode_3", {"-contMode", "3"}},
      {"acc", {"-acc"}},
      {"useOA", {"-useOA", "Lib/Cell/View"}},
      {"staticTimingAnalysis", {"-boost", "-staticTimingAnalysis", "2.0"}},
      {"useSeqPair", {"-useSeqPair"}},
      {"useBstarTree", {"-useBstarTree"}},
      // The reshaped macros' shapes are in the design -saveAsBookshelf writes.
      {"allMacroSoft",
       {"-allMacroSoft", "-minAR", "0.5", "-maxAR", "2.0", "-saveAsBookshelf", "shapes"}},
      {"vertFactor", {"-vertFactor", "4"}},
      {"annealToCutLines", {"-annealToCutLines"}},
      {"termMergeThreshold", {"-termMergeThreshold", "10"}},
      // Overlapping.
      {"doOverlapping", {"-doOverlapping"}},
      {"overlappingLayers",
       {"-doOverlapping", "-startOverlappingLayer", "2", "-endOverlappingLayer", "5"}},
      // Constraints.
      {"noRgnConstr", {"-noRgnConstr"}},
      {"noGrpConstr", {"-noGrpConstr"}},
      {"noPredeterminedCutlines", {"-noPredeterminedCutlines"}},
      {"fillerCellsPartCaps", {"-fillerCellsPartCaps"}},
      // Meta-options.
      {"tryHarder", {"-tryHarder"}},
      {"competition", {"-competition"}},
      {"faster", {"-faster"}},
      {"ispd05", {"-ispd05"}},
      // Row ironing.
      {"ironPasses", {"-ironPasses", "3"}},
      {"ironWindow", {"-ironWindow", "8", "-ironOverlap", "3"}},
      {"ironTwoDim", {"-ironTwoDim"}},
      {"ironMixed", {"-ironMixed"}},
      {"ironCluster", {"-ironCluster"}},
      // Branch and bound on windows of the default 12 cells takes seconds.
      {"ironNoDP", {"-ironNoDP", "-ironWindow", "8", "-ironOverlap", "3"}},
      {"ironLeftToRightFirst", {"-ironLeftToRightFirst"}},
      // The help's name of the option above.
      {"ironRightToLeftFirst", {"-ironRightToLeftFirst"}},
      // Other options and plots.
      {"freeshapeFloorplan", {"-freeshapeFloorplan"}},
      {"shredTopology", {"-freeshapeFloorplan", "-shredTopology", "star"}},
      {"freeshapeFloorplanWL", {"-freeshapeFloorplan", "-centerOfGravityFSFP", "-pinToPinFSFP"}},
      // Values refused when the options are read.
      {"selectSoft",
       {"-selectSoft", "soft.blocks"},
       Outcome::Refused,
       "The -selectSoft commandline switch is redunant here."},
      {"boostFactor_0",
       {"-boost", "-boostFactor", "0"},
       Outcome::Refused,
       "Bad value \"0\" for option -boostFactor"},
      {"ironWindow_1",
       {"-ironWindow", "1"},
       Outcome::Refused,
       "Row ironing window size must be >1 and <20"},
      {"ironWindow_20",
       {"-ironWindow", "20"},
       Outcome::Refused,
       "Row ironing window size must be >1 and <20"},
      {"ironOverlap_window",
       {"-ironWindow", "6", "-ironOverlap", "6"},
       Outcome::Refused,
       "Row ironing overlap must be smaller than window size"},
      {"ironPasses_20",
       {"-ironPasses", "20"},
       Outcome::Refused,
       "Row ironing cannot have 20+ passes"},
      {"ironPasses_negative",
       {"-ironPasses", "-2"},
       Outcome::Refused,
       "Bad value \"-2\" for option -ironPasses"},
      {"ironWindow_word",
       {"-ironWindow", "wide"},
       Outcome::Refused,
       "Bad value \"wide\" for option -ironWindow"},
      {"ironWindow_25",
       {"-ironWindow", "25"},
       Outcome::Refused,
       "-ironWindow 25: Row ironing window size must be >1 and <20"},
      // Words where numbers go, values outside the ranges the help states and
      // options without their value.
      {"termWeightModifier_word",
       {"-termWeightModifier", "abc"},
       Outcome::Refused,
       "Bad value \"abc\" for option -termWeightModifier: a number is expected"},
      {"smallPlaceThreshold_word",
       {"-smallPlaceThreshold", "many"},
       Outcome::Refused,
       "Bad value \"many\" for option -smallPlaceThreshold: an unsigned number"},
      {"branchingFactor_negative",
       {"-branchingFactor", "-2"},
       Outcome::Refused,
       "Bad value \"-2\" for option -branchingFactor: an unsigned number"},
      {"safeWS_150",
       {"-safeWS", "150"},
       Outcome::Refused,
       "Bad value \"150\" for option -safeWS: a percentage up to 100"},
      {"minAR_above_maxAR",
       {"-allMacroSoft", "-minAR", "3", "-maxAR", "2"},
       Outcome::Refused,
       "-minAR 3 is larger than -maxAR 2"},
      {"replaceSmallBins_word",
       {"-replaceSmallBins", "Sometimes"},
       Outcome::Refused,
       "invalid string follows '-replaceSmallBins': \"Sometimes\""},
      {"num_last", {"-num"}, Outcome::Refused, "Option -num is given without a value"},
      {"verb_word", {"-verb", "abc"}, Outcome::Refused, "Bad value \"abc\" for option -verb"},
      {"plot_last", {"-plot"}, Outcome::Refused, "Option -plot is given without a value"},
  };
  // Handed out by reference; a copy returned here would leave the pointers that allRuns takes
  // dangling.
  return r;
}

// Rows run on the standard-cell design only: partitioner, small-placer,
// report and plot options, which do not depend on macros or whitespace. Run
// driver_tests with ZOV_OPTION_TABLE_ALL_DESIGNS set to run them on every
// design.
const std::vector<Row>& stdOnlyRows() {
  // Kept in a static for the same reason as the rows above. A row moved between the two lists
  // changes how many designs it runs on, but not its name on the std design.
  static const std::vector<Row> r = {
      // The driver's own options.
      {"verb_silent", {"-verb", "0_0_0"}},
      {"verb_2_2_2", {"-verb", "2_2_2"}},
      {"seed", {"-seed", "5"}},
      {"saveXorder", {"-saveXorder"}},
      {"saveBeforeLegal", {"-saveBeforeLegal"}},
      {"saveBeforeRI", {"-saveBeforeRI"}},
      {"savePl", {"-savePl"}},
      {"saveAsBookshelf", {"-saveAsBookshelf", "copy"}},
      {"printOverlaps", {"-printOverlaps"}},
      {"keepDB", {"-keepDB"}},
      {"num", {"-num", "2"}},
      {"log", {"-log", "log.txt"}},
      {"saveAsFloorplan", {"-saveAsFloorplan"}},
      // Boxes whose sites are removed: one in the core, one beside it (the
      // design without whitespace has no room to give).
      {"obstacleFile",
       {"-obstacleFile", "obstacles.txt"},
       Outcome::Legal,
       "",
       {"obstacles.txt", "20 20 40 30\n-50 -50 -40 -40\n"}},
      {"obstacleFile_word",
       {"-obstacleFile", "obstacles.txt"},
       Outcome::Refused,
       "obstacle coordinate expected, got 'x' (in obstacles.txt, line 1)",
       {"obstacles.txt", "x 0 10 10\n"}},
      {"snapToSites", {"-snapToSites"}},
      // The netlist as it is read.
      {"hgRmBigNets", {"-hgRmBigNets", "-hgNetThreshold", "10"}},
      {"hgMakeAllSrcSnk", {"-hgMakeAllSrcSnk"}},
      {"hgSort_index", {"-hgNodeSort", "index", "-hgEdgeSort", "index"}},
      {"hgNodeSort_ascdeg",
       {"-hgNodeSort", "ascdeg"},
       Outcome::Refused,
       "Bad value \"ascdeg\" for option -hgNodeSort: index or none is expected"},
      {"hgEdgeSort_descdeg",
       {"-hgEdgeSort", "descdeg"},
       Outcome::Refused,
       "Bad value \"descdeg\" for option -hgEdgeSort: index or none is expected"},
      {"numRowsToRemove", {"-numRowsToRemove", "1"}},
      {"remCongestion", {"-remCongestion"}},
      {"spaceCellsAlg_PIN1", {"-spaceCellsAlg", "PIN1"}},
      {"spaceCellsAlg_PIN2", {"-spaceCellsAlg", "PIN2"}},
      {"overlapRemCutoff", {"-overlapRemCutoff", "10"}},
      // Partitioner options.
      {"part_FM", {"-part", "FM"}},
      {"part_FMDD", {"-part", "FMDD"}},
      {"part_FMHybrid", {"-part", "FMHybrid"}},
      {"part_SA", {"-part", "SA"}, Outcome::Refused, "-part SA: the placer partitions with FM"},
      // Whatever the name, the refusal lists the names the placer takes.
      {"part_FMVESK",
       {"-part", "FMVESK"},
       Outcome::Refused,
       "-part FMVESK: the placer partitions with FM (-part FM, FMwCLR, FMwCutLineRef, FMDD or "
       "FMHybrid)"},
      {"part_word",
       {"-part", "Quick"},
       Outcome::Refused,
       "-part Quick: the placer partitions with FM (-part FM, FMwCLR, FMwCutLineRef, FMDD or "
       "FMHybrid)"},
      {"part_FMwCLR", {"-part", "FMwCLR"}},
      {"part_AGreed",
       {"-part", "AGreed"},
       Outcome::Refused,
       "-part AGreed: the placer partitions with FM"},
      {"part_Greedy",
       {"-part", "Greedy"},
       Outcome::Refused,
       "-part Greedy: the placer partitions with FM"},
      {"partEval_NetCut2way", {"-partEval", "NetCut2way"}},
      {"solnGen_AllToOne", {"-solnGen", "AllToOne"}},
      {"solnGen_Bfs", {"-solnGen", "Bfs"}},
      {"useClip_1", {"-useClip", "1"}},
      {"useClip_2", {"-useClip", "2"}},
      {"maxHillHeightFactor", {"-maxHillHeightFactor", "2"}},
      {"maxHillWidth", {"-maxHillWidth", "50"}},
      {"maxHillWidth_150",
       {"-maxHillWidth", "150"},
       Outcome::Refused,
       "Bad value \"150\" for option -maxHillWidth: a percentage from 0 to 100"},
      {"useClip_3", {"-useClip", "3"}, Outcome::Refused, "Bad value \"3\" for option -useClip"},
      {"mapBasedGC", {"-mapBasedGC"}},
      {"ignoreWts", {"-ignoreWts"}},
      {"wiggleTerms", {"-wiggleTerms"}},
      {"legOnly", {"-legOnly"}},
      {"printHillStats", {"-printHillStats"}},
      {"saveMoveLog", {"-saveMoveLog"}},
      {"maxNumMoves", {"-maxNumMoves", "1000"}},
      {"minPassImprovement", {"-minPassImprovement", "1"}},
      {"maxNumPasses", {"-maxNumPasses", "3"}},
      {"relaxedTolerancePasses", {"-relaxedTolerancePasses", "1"}},
      {"randomizedPart", {"-randomizedPart"}},
      {"noWiggleTerms", {"-noWiggleTerms"}},
      {"unCork", {"-unCork", "1"}},
      {"skipNetsLargerThan", {"-skipNetsLargerThan", "20"}},
      {"skipLargestNets", {"-skipLargestNets", "5"}},
      {"doFirstLIFOPass", {"-doFirstLIFOPass"}},
      {"allowCorkingNodes", {"-allowCorkingNodes"}},
      {"allowIllegalMoves", {"-allowIllegalMoves"}},
      {"tieBreakOnPins", {"-tieBreakOnPins"}},
      {"clust_PHEM", {"-clust", "PHEM"}},
      {"clust_BHEM", {"-clust", "BHEM"}},
      {"clust_GRHEM", {"-clust", "GRHEM"}},
      {"clust_CutOpt", {"-clust", "CutOpt"}},
      {"clust_Random", {"-clust", "Random"}},
      {"clClusterRatio", {"-clClusterRatio", "1.5"}},
      {"levelGrowth", {"-levelGrowth", "3"}},
      {"levelGrowth_minus_1",
       {"-levelGrowth", "-1"},
       Outcome::Refused,
       "Bad value \"-1\" for option -levelGrowth: a number above 1.0 is expected"},
      {"clMaxNewClRatio", {"-clMaxNewClRatio", "5"}},
      {"clMaxChildClRatio", {"-clMaxChildClRatio", "3"}},
      {"clMaxClArea", {"-clMaxClArea", "10"}},
      {"clSizeOfTop", {"-clSizeOfTop", "100"}},
      {"clRemoveDup", {"-clRemoveDup", "2"}},
      {"weightOption", {"-weightOption", "5"}},
      {"weightOption_9",
       {"-weightOption", "9"},
       Outcome::Refused,
       "Bad value \"9\" for option -weightOption: a number from 0 to 7"},
      {"clRemoveDup_1",
       {"-clRemoveDup", "1"},
       Outcome::Refused,
       "Bad value \"1\" for option -clRemoveDup: 0, 2 or 3"},
      {"clust_word", {"-clust", "Fast"}, Outcome::Refused, "unknown clustering algorithm \"Fast\""},
      {"dontClusterTerms", {"-dontClusterTerms"}},
      {"savePartProb", {"-savePartProb", "NeverSave"}},
      {"useBBonTop", {"-useBBonTop"}},
      {"partFuzziness", {"-partFuzziness", "5"}},
      {"mlRunsPerClustering", {"-mlRunsPerClustering", "2"}},
      {"solnPoolOnTopLevel", {"-solnPoolOnTopLevel", "2"}},
      {"toleranceMultiple", {"-toleranceMultiple", "1.5"}},
      {"toleranceAlpha", {"-toleranceAlpha", "0.5"}},
      {"toleranceAlpha_2_5",
       {"-toleranceAlpha", "2.5"},
       Outcome::Refused,
       "Bad value \"2.5\" for option -toleranceAlpha: a number from 0 to 1"},
      {"useTwoPartCalls_ALL", {"-useTwoPartCalls", "ALL"}},
      {"useTwoPartCalls_NEVER", {"-useTwoPartCalls", "NEVER"}},
      {"useTwoPartCalls_1",
       {"-useTwoPartCalls", "1"},
       Outcome::Refused,
       "Bad value \"1\" for option -useTwoPartCalls: ALL, TOPONLY, ALLBUTLAST or NEVER is "
       "expected"},
      {"mlNetThreshold", {"-mlNetThreshold", "50"}},
      {"mlClusterToTerminals", {"-mlClusterToTerminals", "1"}},
      {"seedTopLvlSoln", {"-seedTopLvlSoln"}},
      {"doFlat", {"-doFlat"}},
      {"maxPassesAfterTopLevels", {"-maxPassesAfterTopLevels", "1"}},
      {"mlVcycling_Exclusive", {"-mlVcycling", "Exclusive"}},
      {"mlVcycling_Relaxed", {"-mlVcycling", "Relaxed"}},
      {"mlVcycling_Comprehensive", {"-mlVcycling", "Comprehensive"}},
      {"vcNumFailures", {"-vcNumFailures", "2"}},
      {"vcImproveRatio", {"-vcImproveRatio", "1.5"}},
      {"vc1ClusterRatio", {"-vc1ClusterRatio", "2"}},
      {"vc1FirstLevel", {"-vc1FirstLevel", "1"}},
      {"vc1LevelGrowth", {"-vc1LevelGrowth", "2"}},
      {"vc2ClusterRatio", {"-vc2ClusterRatio", "2"}},
      {"vc2FirstLevel", {"-vc2FirstLevel", "1"}},
      {"vc2LevelGrowth", {"-vc2LevelGrowth", "2"}},
      {"vcNumFailures_3",
       {"-vcNumFailures", "3"},
       Outcome::Refused,
       "Bad value \"3\" for option -vcNumFailures: 1 or 2 is expected"},
      {"vcImproveRatio_0_5",
       {"-vcImproveRatio", "0.5"},
       Outcome::Refused,
       "Bad value \"0.5\" for option -vcImproveRatio: a number of at least 1.0 is expected"},
      {"vc1ClusterRatio_1",
       {"-vc1ClusterRatio", "1"},
       Outcome::Refused,
       "Bad value \"1\" for option -vc1ClusterRatio: a number above 1.0 is expected"},
      {"lastVCycleImproveThreshold", {"-lastVCycleImproveThreshold", "1"}},
      {"mlPruningPercent", {"-mlPruningPercent", "10"}},
      {"mlPruningPoint", {"-mlPruningPoint", "30"}},
      {"mlTimeLimit", {"-mlTimeLimit", "10"}},
      // Small placers.
      {"smPlSkipInitSoln", {"-smPlSkipInitSoln"}},
      {"smPlAlgo_Branch", {"-smPlAlgo", "Branch"}},
      {"smPlAlgo_DynamicP", {"-smPlAlgo", "DynamicP"}},
      {"smPlMinWL_RowHeight", {"-smPlMinWL", "RowHeight"}},
      {"subsetBound", {"-subsetBound"}},
      {"smPlLeftOnly", {"-smPlLeftOnly"}},
      {"smPlStart_Random", {"-smPlStart", "Random"}},
      {"smPlSplit_Even", {"-smPlSplit", "Even"}},
      {"smPlAlgo_word",
       {"-smPlAlgo", "Fast"},
       Outcome::Refused,
       "-smPlAlgo \"Fast\" (Branch or DynamicP is expected)"},
      {"plot", {"-plot", "p"}},
      // Reports and saved files of the placer.
      {"plotBins", {"-plotBins"}},
      {"saveLayerBBoxes", {"-saveLayerBBoxes"}},
      {"saveBins", {"-saveBins"}},
      {"saveSmallPlProb", {"-saveSmallPlProb"}},
      {"saveBinsFloorplan", {"-saveBinsFloorplan", "-saveAtBins", "8"}},
      {"logNetStats", {"-logNetStats", "nets.log"}},
      // Other options and plots.
      {"plotNets", {"-plotNets", "p"}},
      {"plotNodes",
       {"-plotNodes", "p", "-minx", "0", "-maxx", "100", "-miny", "0", "-maxy", "100"}},
      {"plotNodesWNoFiller", {"-plotNodesWNoFiller", "p"}},
      {"plotNodesWNames", {"-plotNodesWNames", "p"}},
      {"plotWNames", {"-plotWNames", "p"}},
      {"plotSites", {"-plotSites", "p"}},
      {"plotRows", {"-plotRows", "p"}},
      {"plotNodesWSites", {"-plotNodesWSites", "p"}},
      {"plotCongMap", {"-plotCongMap", "p"}},
      {"plotCongMapGP", {"-plotCongMapGP", "p"}},
      {"plotCongMapXPM", {"-plotCongMapXPM", "p"}},
      {"plotFSFP", {"-plotFSFP", "p"}},
      {"plotFPOutlines", {"-plotFPOutlines", "-plot", "p"}},
      {"plotCutLines", {"-plotCutLines", "-plot", "p"}},
      {"cutLineLayerCap", {"-plotCutLines", "-plot", "p", "-cutLineLayerCap", "3"}},
      {"plotWindow", {"-plot", "p", "-xmin", "0", "-xmax", "100", "-ymin", "0", "-ymax", "50"}},
      {"adaptivePlotting", {"-adaptivePlotting", "640x480", "-plot", "p"}},
      {"noAdaptivePlotting", {"-noAdaptivePlotting", "-plot", "p"}},
      {"noCompressedPlotting", {"-noCompressedPlotting", "-plot", "p"}},
  };
  // The cover test takes begin() and end() from two separate calls. That is a valid range only
  // because both calls return the same vector.
  return r;
}

// Runs not made yet, named by row ("ECO": on every design) or by design and
// row ("macros_noMS"). Delete a name to run it.
const std::set<std::string> kOpenFaults = {};

// Options of the help text that are no placer run of their own: help, the
// input and -save, which every run has, and the outline of a floorplanning
// instance, which these designs are not.
const std::set<std::string> kNotRows = {"-help", "-h", "-f", "-save", "-AR", "-maxWS"};

// One generated netlist. The tests keep pointers to these, so the objects must outlive the test
// run.
struct Design {
  // Passed to the generator as its first argument, used as the stem of the design's files, and put
  // before the row name in test and directory names.
  const char* name;
  // Joined into the shell command with blanks and without quoting, so no word here may hold a
  // blank or a character special to the shell.
  std::vector<std::string> genArgs;
};

// The order matters: allRuns gives the std-only rows to the first element, which it recognises by
// address. The -seed values here go to the generator and are separate from the -seed given to the
// placer.
const Design kDesigns[] = {
    {"std", {"-cells", "300", "-seed", "3"}},
    {"macros", {"-cells", "200", "-macros", "2", "-seed", "5"}},
    {"full", {"-cells", "1000", "-whitespace", "0", "-seed", "6"}},
};

// Wraps a word in single quotes, inside which the shell leaves every character as it is except the
// quote itself. A quote is therefore written as close, escaped quote, reopen: a'b becomes
// 'a'\''b'. Both branches of the conditional build a std::string because they need a common type.
std::string shellQuoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// The design's files in dir; returns the .aux name.
std::string makeDesign(const Design& d, const fs::path& dir) {
  // Creates missing parents too and accepts a directory that is already there, so a test can be
  // repeated in the same place.
  fs::create_directories(dir);
#ifdef ZOV_GEN_DESIGN
  // The generator is started from inside dir. With && a failed cd stops the command, so the
  // generator cannot write into the wrong directory and the status is not 0. For std the command
  // ends in: std -cells 300 -seed 3 > /dev/null.
  std::string cmd =
      "cd " + shellQuoted(dir.string()) + " && " + shellQuoted(ZOV_GEN_DESIGN) + " " + d.name;
  for (const std::string& a : d.genArgs) cmd += " " + a;
  // Only standard output is dropped; what the generator writes to standard error still reaches the
  // test log.
  cmd += " > /dev/null";
  // EXPECT rather than ASSERT, because the ASSERT macros return without a value and this function
  // returns a string. A failure is recorded and the caller goes on.
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
#endif
  // A bare file name without dir; the caller passes the directory to runVantor separately.
  return std::string(d.name) + ".aux";
}

// The design with the placement of `pl` read back, with the node shapes of
// `nodes`.
std::unique_ptr<RBPlacement> placedDesign(const fs::path& dir, const std::string& base,
                                          const std::string& nodes, const std::string& pl) {
  // Writes an .aux file that mixes sources: nets, weights and rows of the generated design, the
  // placement of the run, and nodes from either. For row saveAsBookshelf on std it lists
  // copy.nodes, std.nets, std.wts, out.pl and std.scl. The stream is a temporary that closes at
  // the end of this statement, so the file is complete before it is read below.
  std::ofstream(dir / "check.aux") << "RowBasedPlacement : " << nodes << ".nodes " << base
                                   << ".nets " << base << ".wts " << pl << " " << base << ".scl\n";
  RBPlacement::Parameters p;
  p.verb = Verbosity("0_0_0");
  // The caller owns the placement. The path string is a temporary that lives until the constructor
  // has returned.
  return std::make_unique<RBPlacement>((dir / "check.aux").c_str(), p);
}

// Movable nodes (cells and macros) not wholly inside the core.
unsigned outsideCore(const RBPlacement& rbp) {
  // The limits against which each node's rectangle is compared below.
  const BBox core = rbp.getBBox(false);
  const HGraphWDimensions& hg = rbp.getHGraph();
  unsigned n = 0;
  for (unsigned i = 0; i < rbp.getNumNodes(); ++i) {
    // Nodes that are fixed or are not core cells are skipped: they are not the placer's to move,
    // so their position says nothing about the run.
    if (!rbp.isCoreCell(i) || rbp.isFixed(i)) continue;
    // The netlist holds the size of the unrotated node. Turned by 90 degrees, a node 10 wide and 4
    // high covers 4 by 10, so the two are swapped before the comparison.
    double w = hg.getNodeWidth(i), h = hg.getNodeHeight(i);
    if (rbp.getOrient(i).isRotated90()) std::swap(w, h);
    // Treated as the lower left corner of the node as it lies: the rectangle runs from p to p plus
    // its width and height.
    const Point& p = rbp.getLocation(i);
    // The tolerance grows with the coordinates, as rounding does. With xMax and yMax both 1000 it
    // is 1e-6 * 2000 = 0.002; for small cores it does not fall below 1e-6.
    const double eps = 1e-6 * std::max(1.0, std::fabs(core.xMax) + std::fabs(core.yMax));
    // A node touching the core's edge is inside. The four tests are joined into one condition, so
    // a node across a corner is counted once.
    if (p.x < core.xMin - eps || p.y < core.yMin - eps || p.x + w > core.xMax + eps ||
        p.y + h > core.yMax + eps)
      ++n;
  }
  return n;
}

// The test parameter: two pointers that own nothing, into kDesigns and into the static row lists.
// gtest can copy it freely.
struct Run {
  const Design* design;
  const Row* row;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of Run.
// Without it, a failure would show the parameter as raw bytes, which are just two pointers.
void PrintTo(const Run& run, std::ostream* os) {
  *os << run.design->name << " design, row " << run.row->name;
}

// Holds no state; it only gives TEST_P its parameter type. What a run shares with its checks lies
// in the run's directory.
class OptionTable : public ::testing::TestWithParam<Run> {};

// Generates the design, writes the row's own file, runs the program, then takes one of two ways: a
// refusal is judged by status and text alone, any other run by reading its placement back.
TEST_P(OptionTable, RunEndsInsideTheCoreAndLegalOrIsRefusedUpFront) {
  const Design& d = *GetParam().design;
  const Row& row = *GetParam().row;
  // Spelled like the parameter name of the test, such as std_seed, so a failed test's name leads
  // to its directory. As names are unique, no two runs share files, even when tests run in
  // parallel.
  const std::string run = std::string(d.name) + "_" + row.name;
  if (kOpenFaults.count(row.name) != 0 || kOpenFaults.count(run) != 0)
    GTEST_SKIP() << "not run yet";
#ifndef ZOV_GEN_DESIGN
  // Skipping returns from the test body. The rest is compiled only when the generator's path is
  // defined, as there would be no design to place.
  GTEST_SKIP() << "the design generator is built with the measurement programs";
#else
  // Made absolute from the test's working directory, so that it stays right when a command changes
  // directory.
  const fs::path dir = fs::absolute(run);
  const std::string aux = makeDesign(d, dir);
  // Has to follow makeDesign, which creates the directory. The temporary stream closes here, so
  // the text is on disk before the program starts.
  if (row.file.first != nullptr) std::ofstream(dir / row.file.first) << row.file.second;
  std::vector<std::string> args = {"-f", aux, "-save"};
  // The run's seed is 1 unless the row gives its own.
  if (std::find(row.args.begin(), row.args.end(), "-seed") == row.args.end())
    args.insert(args.end(), {"-seed", "1"});
  // The row's words go last. For num_last and plot_last this makes the option the final word of
  // the command line, with nothing behind it that could be taken for its value.
  args.insert(args.end(), row.args.begin(), row.args.end());
  // A run that does not end is stopped by its CPU time limit.
  const VantorResult r = runVantor(dir, args, "ulimit -t 120;");
  // Both streams are searched as one text, so a row need not say on which of them its message
  // appears.
  std::string text = r.out + r.err;
  // With -log the report goes to a file, so its text is added for the searches below. The name is
  // turned into a std::string because comparing two const char* would compare addresses.
  if (row.outcome != Outcome::Refused && row.name == std::string("log"))
    text += readFile(dir / "log.txt");
  // Handled before the checks for unknown options and status 0, which do not apply to a refused
  // run.
  if (row.outcome == Outcome::Refused) {
    // The user's error: exit status 1, no abort.
    EXPECT_EQ(r.status, 1);
    // The output is cut to its first 4000 characters to keep a failure readable.
    EXPECT_NE(text.find(row.message), std::string::npos) << text.substr(0, 4000);
    // Looks for the progress line of the first placement layer. The text has to match the
    // program's output blank for blank: if that format changes, this string must change with it,
    // since a string that never occurs always passes.
    EXPECT_EQ(text.find("Layer:    0.0"), std::string::npos) << "placement had started";
    return;
  }
  // Every option of the help is read: none is reported as unknown or stray.
  for (const char* report : {"Unknown option", "Stray word", "given more than once"})
    EXPECT_EQ(text.find(report), std::string::npos) << text.substr(0, 4000);
  // An ASSERT, because the steps after it need the run's result. It shows the end of standard
  // error, where the cause of a stop is likely to be: of 5000 characters, the last 4000. The
  // length test keeps the unsigned subtraction from wrapping on shorter text.
  ASSERT_EQ(r.status, 0) << r.err.substr(r.err.size() > 4000 ? r.err.size() - 4000 : 0);
  // Ends the test here if no placement was written, before the reader is given an .aux file that
  // names it.
  ASSERT_TRUE(fs::exists(dir / "out.pl"));
  // A run that saves the design it placed is read back with its node shapes.
  std::string nodes = d.name;
  // Written as i + 1 < size so that an empty list, as in row defaults, runs no iteration, and so
  // that a value always follows the option found. For allMacroSoft this sets nodes to "shapes",
  // without which the reshaped macros would be measured with their old sizes.
  for (std::size_t i = 0; i + 1 < row.args.size(); ++i)
    if (row.args[i] == "-saveAsBookshelf") nodes = row.args[i + 1];
  // From here on the checks use the files on disk, not what the program reported about itself.
  auto rbp = placedDesign(dir, d.name, nodes, "out.pl");
  EXPECT_EQ(outsideCore(*rbp), 0u);
  // Rows marked InCore, such as skipLegal and stopAtBins, end with the core check above.
  if (row.outcome == Outcome::Legal) {
    const LegalityCounts c = checkLegality(*rbp);
    // The counts go into the message, so a failure tells overlaps, site faults and row faults
    // apart.
    EXPECT_TRUE(c.legal()) << c.overlaps << " overlaps, " << c.offSite << " off site, "
                           << c.outsideRows << " outside rows";
  }
#endif
}

// Pairs each design with its rows. With P placement rows, S std-only rows and three designs this
// gives 3P + S runs, or 3(P + S) when the environment variable is set. Only its presence counts,
// so setting it to 0 also selects all designs.
std::vector<Run> allRuns() {
  std::vector<Run> v;
  const bool all = std::getenv("ZOV_OPTION_TABLE_ALL_DESIGNS") != nullptr;
  for (const Design& d : kDesigns) {
    // Both loops go by reference, so the addresses are those of the lasting objects. A loop by
    // value would store pointers to a copy that is gone after the iteration.
    for (const Row& r : placementRows()) v.push_back({&d, &r});
    if (all || &d == &kDesigns[0])
      for (const Row& r : stdOnlyRows()) v.push_back({&d, &r});
  }
  return v;
}

// The last argument builds the name of each run. It replaces gtest's default numbering, which
// would shift whenever a row is added.
INSTANTIATE_TEST_SUITE_P(Runs, OptionTable, ::testing::ValuesIn(allRuns()),
                         [](const ::testing::TestParamInfo<Run>& info) {
                           // Keep this the same as the string built at the top of the test:
                           // kOpenFaults and the run directories use that spelling.
                           return std::string(info.param.design->name) + "_" + info.param.row->name;
                         });

// The table keeps up with the help text: every option it lists has a row.
TEST(OptionTableCover, EveryHelpOptionHasARow) {
  // Runs in a directory of its own, as the other two cover tests do, so the three can run side by
  // side.
  const VantorResult r = runVantor("help", {"-help"});
  ASSERT_EQ(r.status, 0);
  // Collects the option names from the rows' words. A dash followed by a digit marks a value, so
  // the -2 of ironPasses_negative and the -1 of levelGrowth_minus_1 stay out. An option used only
  // as a companion in another row counts as covered.
  std::set<std::string> inRows;
  std::vector<Row> all = placementRows();
  all.insert(all.end(), stdOnlyRows().begin(), stdOnlyRows().end());
  for (const Row& row : all)
    for (const std::string& a : row.args)
      if (a.size() > 1 && a[0] == '-' && !std::isdigit(static_cast<unsigned char>(a[1])))
        inRows.insert(a);
  std::istringstream in(r.out);
  // Counts occurrences in the help, repeats and the names in kNotRows included.
  unsigned listed = 0;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    for (std::string w; words >> w;) {
      // Option names stand first on a line, or after a comma or a blank.
      while (!w.empty() && (w.back() == ',' || w.back() == ':' || w.back() == ')')) w.pop_back();
      // Keeps words made of a dash and a letter. Plain text, a lone dash and negative numbers are
      // passed over.
      if (w.size() < 2 || w[0] != '-' || !std::isalpha(static_cast<unsigned char>(w[1]))) continue;
      // Words holding these characters are syntax notation, not plain names, and are neither
      // counted nor checked.
      if (w.find_first_of("<>|=[(") != std::string::npos) continue;
      // "-minx,-maxx,-miny,-maxy"
      std::istringstream parts(w);
      // A word without a comma comes out as one piece, so single names and lists take the same
      // path. The list above gives four names.
      for (std::string o; std::getline(parts, o, ',');) {
        // Drops the pieces of a list that are not options, such as an empty piece between two
        // commas.
        if (o.size() < 2 || o[0] != '-') continue;
        // Counted before the exemption below, so the total reflects what the scan found and not
        // what the rows cover.
        ++listed;
        if (kNotRows.count(o) != 0) continue;
        // An EXPECT, so one run names all the options that lack a row.
        EXPECT_EQ(inRows.count(o), 1u) << o << " has no row";
      }
    }
  }
  // Guards the scan itself: if the help's layout changed so that few names were recognised, the
  // loop would pass with almost nothing checked.
  EXPECT_GT(listed, 150u);
}

// The help keeps up with the program: every option a run reads, and that
// has an effect, is listed.
TEST(OptionTableCover, EveryOptionARunReadsIsInTheHelp) {
  // The opposite direction to the test above: that one goes from the help to the rows, this one
  // from the program's options to the help.
  const VantorResult r = runVantor("helpRead", {"-help"});
  ASSERT_EQ(r.status, 0);
  std::set<std::string> listed;
  std::string word;
  // Files the collected word as an option name if one or more signs and then a letter begin it:
  // -useHPWL gives "usehpwl". A plain word has its first other character at 0, and an empty word
  // or one made of signs gives npos, so both are passed over.
  auto take = [&listed, &word] {
    std::size_t at = word.find_first_not_of("-+");
    if (at != 0 && at != std::string::npos && std::isalpha(static_cast<unsigned char>(word[at]))) {
      std::string key = word.substr(at);
      // Lower case, because the names are compared exactly with the keys from optionsRead. The
      // cast to unsigned char is needed, as tolower is undefined for negative values other than
      // EOF.
      for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      listed.insert(key);
    }
    // Cleared whether or not the word was kept, or the next word would be glued to it.
    word.clear();
  };
  // Splits at blanks and at the punctuation of the syntax notation, so names inside brackets or
  // alternatives are found too, unlike in the test above. strchr also matches the terminating
  // zero, so a zero byte would end a word as well.
  for (char c : r.out) {
    if (std::isspace(static_cast<unsigned char>(c)) || std::strchr(",|()[]{}<>", c) != nullptr)
      take();
    else
      word += c;
  }
  // Files the last word if the output does not end in a separator. Otherwise the word is empty and
  // the call does nothing.
  take();
  // The program name comes first, as in main. The count passed below has to match the number of
  // entries.
  const char* argv[] = {"vantor", "-f", "design.aux"};
  // Keeps what the call prints out of the test's output; the text is thrown away. The capture is
  // ended before the checks, so that their failure messages are not swallowed.
  testing::internal::CaptureStdout();
  const std::vector<std::string> read = optionsRead(3, argv);
  testing::internal::GetCapturedStdout();
  // A short or empty list would let the loop below pass without checking much.
  EXPECT_GT(read.size(), 200u);
  // The keys carry no dash, so the message puts one back.
  for (const std::string& key : read) EXPECT_EQ(listed.count(key), 1u) << "-" << key;
}

// The help offers for -part the names a run takes, and only those.
TEST(OptionTableCover, TheHelpOffersThePartNamesARunTakes) {
  const VantorResult r = runVantor("helpPart", {"-help"});
  ASSERT_EQ(r.status, 0);
  // The blank after -part keeps out the lines of longer names such as -partEval and
  // -partFuzziness.
  const std::vector<std::string> lines = linesStartingWith(r.out, " -part ");
  // An ASSERT, since lines[0] is read next and does not exist if the help has no such line.
  ASSERT_EQ(lines.size(), 1u) << r.out;
  std::set<std::string> offered;
  // Skips the prefix just matched: a blank, the five characters of -part and a blank make 7.
  std::istringstream words(lines[0].substr(7));
  for (std::string w; words >> w;) {
    // The bar must stand between blanks to be dropped here; names joined by a bar would be read as
    // one word and fail the next check.
    if (w == "|") continue;
    // Asks the program's own test for partitioner names, so a name that the help offers but a run
    // would refuse is reported.
    EXPECT_TRUE(PartitionerType::namesFM(w.c_str())) << w;
    offered.insert(w);
  }
  // Compares sets, so the order in the help does not matter, while a missing or an extra name
  // fails. A new name has to be added here and in the refusal text expected by part_FMVESK and
  // part_word. The outer parentheses keep the macro from splitting the list at its commas.
  EXPECT_EQ(offered, (std::set<std::string>{"FM", "FMwCLR", "FMwCutLineRef", "FMDD", "FMHybrid"}));
}

}  // namespace
