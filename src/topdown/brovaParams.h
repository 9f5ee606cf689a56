// Options of the top-down placer, with the option sets of the multilevel
// partitioner, the small placers and the bin splitters read from the same
// command line.
#ifndef TOPDOWN_BROVAPARAMS_H
#define TOPDOWN_BROVAPARAMS_H

#include <climits>
#include <iosfwd>
#include <string>
#include <vector>

#include "ZovCommon/verbosity.h"
#include "multilevel/baseTiverm.h"
#include "small-placement/baseSmallPl.h"
#include "topdown/brovaSplitterParams.h"

// When small bins are refined again.
enum SmallBinReplacement : unsigned { Never = 0, AtTheEnd = 1, AtEveryLayer = 2 };

class BrovaParameters {
 public:
  // Every member at its default; the sub-sets at their own defaults.
  BrovaParameters();
  // Sub-sets from the command line, defaults, then the options; with -help
  // or -h only the help is printed.
  BrovaParameters(int argc, const char** argv);
  BrovaParameters(const BrovaParameters&) = default;
  BrovaParameters& operator=(const BrovaParameters&) = default;

  // Defaults of every member except the three sub-sets; empties layerSeeds
  // and clears the multilevel net threshold.
  void setDefaults();
  std::ostream& printHelp() const;

  Verbosity verb;
  unsigned stopAtBins = 0;
  unsigned saveAtBins = 0;
  SmallBinReplacement replaceSmallBins = AtTheEnd;
  bool useActualPinLocs = true;
  unsigned smallPartThreshold = 35;
  unsigned smallPlaceThreshold = 7;
  unsigned smallSplitThreshold = 200;
  bool doOverlapping = false;
  unsigned startOverlappingLayer = 0;
  unsigned endOverlappingLayer = UINT_MAX;
  unsigned boostLayer = 6;
  unsigned boostFactor = 2;
  bool boost = false;
  bool useFeedback = true;
  bool acceleratedFeedback = true;
  unsigned termIter = 3;
  unsigned contMode = 1;
  bool propFromPl = false;
  bool useQvn = false;
  bool useWtCut = true;
  unsigned wtCutThresh = 0;
  bool cogLocation = false;
  bool useBrisel = false;
  double briselMoveMultiplier = 1.0;
  bool plotCongEstimation = false;
  bool useBloating = false;
  bool termNetWeighting = true;
  double termWeightModifier = 2.0;
  bool useHPWL = true;
  bool useBI1ST = false;
  bool useTrnx = false;
  bool doFastPlaceMoves = false;
  bool fastPlaceHPWL = true;
  bool fastPlaceBI1ST = false;
  bool fastPlaceTrnx = false;
  std::vector<unsigned> layerSeeds;
  bool prePartFix = false;
  double prePartFixMargin = 0.2;
  double prePartFixLimit = 0.1;
  bool prePartSavePl = false;
  bool selectiveFloorplanning = false;
  bool clusterMacros = false;
  bool FPEvadeObstacles = true;
  bool lookAheadFP = false;
  bool honorGrpConstr = true;
  bool usePredeterminedCutlines = true;
  BaseTiverm::Parameters tivermParams;
  BaseSmallPlacer::Parameters smallPlacerParams;
  bool tdCongestionCtl = false;
  bool brovaNE = false;
  bool noCOG = false;
  bool useQuad = false;
  unsigned quadSkipNetsLargerThan = 150;
  bool mixedSize = true;
  bool plotFPOutlines = false;
  bool plotCutLines = false;
  unsigned cutLineLayerCap = UINT_MAX;
  std::string fpOutlinesFile = "floorplannedBins.dat";
  std::string cutLinesFile = "cutLines.dat";
  std::string logNetStats;
  unsigned lookAhead = 0;
  bool allowRowSplits = false;
  BrovaSplitterParams splitterParams;
  // The -useOA text (empty when not given) and its three parts.
  std::string useOA;
  std::string oaLibName;
  std::string oaCellName;
  std::string oaViewName;
  double staticTimingAnalysis = 0.0;
  bool plotBins = false;
  bool saveLayerBBoxes = false;
  bool saveBins = false;
  bool saveSmallPlProb = false;
  bool saveBinsFloorplan = false;
  std::string fpRepresentation = "SeqPair";
  bool fixedMacroOrient = false;
  bool snapMacrosToSites = false;
  bool removeMacroOverlap = true;
  bool allMacroSoft = false;
  double maxAR = 2.0;
  double minAR = 0.5;
  std::string selectSoft;
  double vertFactor = 7.0;
  bool annealToCutLines = false;

 private:
  void setOwnDefaults();
  void readOptions(int argc, const char** argv);
};

// Refuses (exit status 1) a -part that names no FM partitioner, listing the
// names the placer takes; an absent -part, or one without a value, passes.
void refuseNonFMPartitioner(int argc, const char** argv);

// The report of every setting; fatal for a replaceSmallBins value outside
// the enumeration.
std::ostream& operator<<(std::ostream& os, const BrovaParameters& p);
std::ostream& operator<<(std::ostream& os, SmallBinReplacement r);

#endif
