/*
 * Turns the command line into the settings of the top-down placer. The option constructor lets the
 * three sub-sets read the arguments first, then writes defaults over the other members, and then
 * lets options replace them one by one. The numeric readers share a rule: an option that is
 * absent, or holds the marker for a missing value, leaves its member as it was, so the defaults
 * must be in place before they run. When two different options touch the same member, the later
 * statement in readOptions decides, not their order on the command line.
 */
#include "topdown/brovaParams.h"

#include <strings.h>

#include <cfloat>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <new>
#include <optional>
#include <sstream>
#include <string>

#include "ZovCommon/paramproc.h"
#include "ZovCommon/zovassert.h"

namespace {

// Compared exactly, so a real option given this very number counts as absent and its member keeps
// the value it had.
constexpr double kMissingDouble = -1.23456;

// Reports presence alone; a word that follows the option is not looked at here.
bool flag(const char* key, int argc, const char** argv) {
  return Param(key, Param::BOOL, argc, argv).found();
}

// UINT_MAX counts as no value, so 4294967295 on the command line leaves the member unchanged.
// Other values are taken without a range check.
void readUnsigned(const char* key, unsigned& member, int argc, const char** argv) {
  Param p(key, Param::UNSIGNED, argc, argv);
  if (p.found() && p.getUnsigned() != UINT_MAX) member = p.getUnsigned();
}

// Has no range check, unlike readDoubleIn, so zero and negative numbers reach the member.
void readDouble(const char* key, double& member, int argc, const char** argv) {
  Param p(key, Param::DOUBLE, argc, argv);
  if (p.found() && p.getDouble() != kMissingDouble) member = p.getDouble();
}

// True when the option was given with a value; the value goes into `text`.
bool readString(const char* key, std::string& text, int argc, const char** argv) {
  // When the option is absent, `text` keeps its old content, so a caller that reuses one string
  // must test the result first.
  StringParam p(key, argc, argv);
  if (!p.found()) return false;
  text = p.getString();
  return true;
}

// The value of an unsigned option that must be at least `least`; the value
// 4294967295 counts as not given. Anything else is fatal.
void readCheckedUnsigned(const char* key, unsigned least, unsigned& member, int argc,
                         const char** argv) {
  // With `least` 1, a given 0 fails the check below, 1 passes, and an absent option returns before
  // the check.
  const unsigned n = unsignedOption(key, argc, argv);
  if (n == UINT_MAX) return;
  requireOptionValue(n >= least, key, std::to_string(n),
                     "an unsigned number from " + std::to_string(least) + " up to 4294967294");
  member = n;
}

// Reads a real option that must lie in [least, most].
void readDoubleIn(const char* key, double least, double most, const char* what, double& member,
                  int argc, const char** argv) {
  // The marker is tested before the range. Otherwise a missing value, being negative, would be
  // refused by an option such as one limited to 0..1.
  const std::optional<double> v = doubleOption(key, argc, argv);
  if (!v || *v == kMissingDouble) return;
  requireOptionRange(key, *v, least, most, what);
  member = *v;
}

// A piece of -setLayerSeeds: an unsigned number (an empty piece is 0), else
// refused.
unsigned layerSeed(const std::string& piece, const std::string& text) {
  // Starts at 0 because an empty piece skips readUnsignedText, and this value is then the result.
  unsigned v = 0;
  requireOptionValue(piece.empty() || readUnsignedText(piece.c_str(), v), "setLayerSeeds", text,
                     "a list of unsigned numbers separated by colons (such as 0:1:1)");
  return v;
}

// The text before the first slash; the text loses it and the slash. A text
// without a slash is returned whole and kept.
std::string cutAtSlash(std::string& text) {
  // "Lib/Cell/View" returns "Lib" and leaves "Cell/View". Keeping a text without a slash means
  // that repeated calls on "Lib" return "Lib" each time.
  const std::size_t slash = text.find('/');
  if (slash == std::string::npos) return text;
  std::string head = text.substr(0, slash);
  text.erase(0, slash + 1);
  return head;
}

// Assignment keeps the target's number of levels; this takes the source's.
void replaceVerbosity(Verbosity& target, const Verbosity& source) {
  // Without this test, a call with the same object twice would destroy the source before copying
  // from it.
  if (&target == &source) return;
  target.~Verbosity();
  new (&target) Verbosity(source);
}

}  // namespace

BrovaParameters::BrovaParameters() { setDefaults(); }

// The sub-sets are built in the initializer list, so they have read the command line before the
// help flags are tested. setDefaults must come before readOptions, or it would wipe out the
// options.
BrovaParameters::BrovaParameters(int argc, const char** argv)
    : tivermParams(argc, argv), smallPlacerParams(argc, argv), splitterParams(argc, argv) {
  setDefaults();
  if (flag("help", argc, argv) || flag("h", argc, argv)) {
    printHelp();
    return;
  }
  readOptions(argc, argv);
}

// Verbosity is rebuilt instead of assigned, so a level count left by an earlier -verb text does
// not survive the reset.
void BrovaParameters::setDefaults() {
  replaceVerbosity(verb, Verbosity());
  setOwnDefaults();
}

// Repeats the initial values in the class definition. Both constructors run it, so a default
// changed only in the header has no effect on a new object; change both places.
void BrovaParameters::setOwnDefaults() {
  stopAtBins = 0;
  saveAtBins = 0;
  replaceSmallBins = AtTheEnd;
  useActualPinLocs = true;
  smallPartThreshold = 35;
  smallPlaceThreshold = 7;
  smallSplitThreshold = 200;
  doOverlapping = false;
  startOverlappingLayer = 0;
  // Stands for no upper limit given; the report leaves the line out while this value is in place.
  endOverlappingLayer = UINT_MAX;
  boostLayer = 6;
  boostFactor = 2;
  boost = false;
  useFeedback = true;
  acceleratedFeedback = true;
  termIter = 3;
  contMode = 1;
  propFromPl = false;
  useQvn = false;
  useWtCut = true;
  wtCutThresh = 0;
  cogLocation = false;
  useBrisel = false;
  briselMoveMultiplier = 1.0;
  plotCongEstimation = false;
  useBloating = false;
  termNetWeighting = true;
  termWeightModifier = 2.0;
  useHPWL = true;
  useBI1ST = false;
  useTrnx = false;
  doFastPlaceMoves = false;
  fastPlaceHPWL = true;
  fastPlaceBI1ST = false;
  fastPlaceTrnx = false;
  layerSeeds.clear();
  prePartFix = false;
  prePartFixMargin = 0.2;
  prePartFixLimit = 0.1;
  prePartSavePl = false;
  selectiveFloorplanning = false;
  clusterMacros = false;
  FPEvadeObstacles = true;
  lookAheadFP = false;
  honorGrpConstr = true;
  usePredeterminedCutlines = true;
  tdCongestionCtl = false;
  brovaNE = false;
  noCOG = false;
  useQuad = false;
  quadSkipNetsLargerThan = 150;
  mixedSize = true;
  plotFPOutlines = false;
  plotCutLines = false;
  cutLineLayerCap = UINT_MAX;
  fpOutlinesFile = "floorplannedBins.dat";
  cutLinesFile = "cutLines.dat";
  logNetStats.clear();
  lookAhead = 0;
  allowRowSplits = false;
  useOA.clear();
  oaLibName.clear();
  oaCellName.clear();
  oaViewName.clear();
  staticTimingAnalysis = 0.0;
  plotBins = false;
  saveLayerBBoxes = false;
  saveBins = false;
  saveSmallPlProb = false;
  saveBinsFloorplan = false;
  fpRepresentation = "SeqPair";
  fixedMacroOrient = false;
  snapMacrosToSites = false;
  removeMacroOverlap = true;
  allMacroSoft = false;
  maxAR = 2.0;
  minAR = 0.5;
  selectSoft.clear();
  vertFactor = 7.0;
  annealToCutLines = false;
  // Belongs to a sub-set, yet is cleared here, which overrides what that sub-set's constructor
  // stored. With -help, readOptions does not run and this is the reset that takes effect.
  tivermParams.mlNetThreshold = 0;
}

// Meta-options come first so that single options can refine them: -faster with -useHPWL ends with
// the weighted cut on again and feedback still off. Moving a block changes which option wins.
void BrovaParameters::readOptions(int argc, const char** argv) {
  // 1-3: meta-options.
  if (flag("ispd05", argc, argv)) {
    fixedMacroOrient = snapMacrosToSites = true;
    std::cout << "Meta-Option \"ispd05\" detected:\n"
              << "  - macros will not be rotated, flipped, or mirrored\n"
              << "  - macros will be snapped to row and site lines\n";
  }
  if (flag("tryHarder", argc, argv)) {
    useFeedback = true;
    acceleratedFeedback = false;
    std::cout << "Meta-Option \"tryHarder\" detected:\n"
              << "  - full feedback enabled\n";
  }
  if (flag("faster", argc, argv)) {
    // Read after -tryHarder, so giving both leaves both feedback flags false.
    useWtCut = useHPWL = useBI1ST = useTrnx = false;
    useFeedback = acceleratedFeedback = false;
    std::cout << "Meta-Option \"faster\" detected:\n"
              << "  - weighted cut disabled\n"
              << "  - feedback disabled\n";
  }
  // 4: net cost of the weighted cut.
  if (flag("useBI1ST", argc, argv)) {
    // Leaves useTrnx alone: -useBI1ST with -useTrnx sets both flags and clears useHPWL.
    useWtCut = useBI1ST = true;
    useHPWL = false;
  }
  if (flag("useTrnx", argc, argv)) {
    useWtCut = useTrnx = true;
    useHPWL = false;
  }
  if (flag("useHPWL", argc, argv)) {
    // Clears the other two costs, so -useHPWL wins over -useBI1ST and -useTrnx when they are given
    // together.
    useWtCut = useHPWL = true;
    useBI1ST = useTrnx = false;
  }
  if (flag("noWtCut", argc, argv)) useWtCut = useHPWL = useBI1ST = useTrnx = false;
  // 5.
  readUnsigned("smallPartThreshold", smallPartThreshold, argc, argv);
  readUnsigned("smallPlaceThreshold", smallPlaceThreshold, argc, argv);
  readUnsigned("smallSplitThreshold", smallSplitThreshold, argc, argv);
  readUnsigned("boostLayer", boostLayer, argc, argv);
  readCheckedUnsigned("boostFactor", 1, boostFactor, argc, argv);  // boosted nets' weight
  readUnsigned("termIter", termIter, argc, argv);
  readUnsigned("contMode", contMode, argc, argv);
  {
    Param p("wtCutThresh", Param::UNSIGNED, argc, argv);
    // A threshold switches the weighted cut on by itself. It is read after -noWtCut, so "-noWtCut
    // -wtCutThresh 10" ends with useWtCut true.
    if (p.found() && p.getUnsigned() != UINT_MAX) {
      wtCutThresh = p.getUnsigned();
      useWtCut = true;
    }
  }
  // 6-9.
  if (flag("cogLocation", argc, argv)) cogLocation = true;
  std::string text;
  if (readString("replaceSmallBins", text, argc, argv)) {
    // Case is ignored, so "attheend" is accepted; a text that matches none of the three names ends
    // in the fatal message.
    if (strcasecmp(text.c_str(), "Never") == 0)
      replaceSmallBins = Never;
    else if (strcasecmp(text.c_str(), "AtTheEnd") == 0)
      replaceSmallBins = AtTheEnd;
    else if (strcasecmp(text.c_str(), "AtEveryLayer") == 0)
      replaceSmallBins = AtEveryLayer;
    else
      zovuserfatalNow("invalid string follows '-replaceSmallBins': \""
                      << text << "\" (Never, AtTheEnd or AtEveryLayer is expected)");
  }
  if (flag("useActualPinLocs", argc, argv)) useActualPinLocs = true;
  if (readString("verb", text, argc, argv)) {
    replaceVerbosity(verb, Verbosity(text.c_str()));
  }
  // 10-15.
  readUnsigned("stopAtBins", stopAtBins, argc, argv);
  readUnsigned("saveAtBins", saveAtBins, argc, argv);
  if (flag("propFromPl", argc, argv)) propFromPl = true;
  if (flag("useQvn", argc, argv)) useQvn = true;
  if (flag("noGrpConstr", argc, argv)) honorGrpConstr = false;
  if (flag("noPredeterminedCutlines", argc, argv)) usePredeterminedCutlines = false;
  if (flag("plotBins", argc, argv)) plotBins = true;
  if (flag("boost", argc, argv)) boost = true;
  if (flag("feedback", argc, argv)) acceleratedFeedback = false;
  // Follows -feedback, so -noFeedback wins when both are given.
  if (flag("noFeedback", argc, argv)) useFeedback = acceleratedFeedback = false;
  if (flag("saveLayerBBoxes", argc, argv)) saveLayerBBoxes = true;
  if (flag("saveBins", argc, argv)) saveBins = true;
  if (flag("saveSmallPlProb", argc, argv)) saveSmallPlProb = true;
  if (flag("saveBinsFloorplan", argc, argv)) saveBinsFloorplan = true;
  if (flag("doOverlapping", argc, argv)) doOverlapping = true;
  readUnsigned("startOverlappingLayer", startOverlappingLayer, argc, argv);
  readUnsigned("endOverlappingLayer", endOverlappingLayer, argc, argv);
  if (flag("tdCongestionCtl", argc, argv)) tdCongestionCtl = true;
  if (flag("brovaNE", argc, argv)) brovaNE = true;
  if (flag("noCOG", argc, argv)) noCOG = true;
  if (flag("useQuad", argc, argv)) useQuad = true;
  readUnsigned("quadSkipNetsLargerThan", quadSkipNetsLargerThan, argc, argv);
  if (flag("noMS", argc, argv)) mixedSize = false;
  if (flag("plotFPOutlines", argc, argv)) plotFPOutlines = true;
  if (flag("plotCutLines", argc, argv)) plotCutLines = true;
  readUnsigned("cutLineLayerCap", cutLineLayerCap, argc, argv);
  readString("logNetStats", logNetStats, argc, argv);
  readUnsigned("lookAhead", lookAhead, argc, argv);
  if (flag("allowRowSplits", argc, argv)) allowRowSplits = true;
  // 16.
  if (readString("useOA", useOA, argc, argv)) {
    // Cuts a copy, because useOA must keep the whole text: the report takes a non-empty useOA as
    // the sign that the option was given. "Lib/Cell/View" yields the three names in order.
    std::string rest = useOA;
    oaLibName = cutAtSlash(rest);
    oaCellName = cutAtSlash(rest);
    oaViewName = rest;
  }
  // 17-19.
  readDoubleIn("staticTimingAnalysis", 0, DBL_MAX, "a clock period", staticTimingAnalysis, argc,
               argv);
  // The else-branch makes the sequence pair win when both representations are requested; with
  // neither, the default stays.
  if (flag("useSeqPair", argc, argv))
    fpRepresentation = "SeqPair";
  else if (flag("useBstarTree", argc, argv))
    fpRepresentation = "BTree";
  if (flag("allMacroSoft", argc, argv)) allMacroSoft = true;
  // DBL_MIN is the smallest positive normal double, so as a lower bound it keeps out zero and
  // negative ratios.
  readDoubleIn("maxAR", DBL_MIN, DBL_MAX, "an aspect ratio", maxAR, argc, argv);
  readDoubleIn("minAR", DBL_MIN, DBL_MAX, "an aspect ratio", minAR, argc, argv);
  // Waits until both ratios are read, since one given alone is checked against the other's
  // default: -minAR 3 fails against the default maximum of 2.0. Equal ratios pass.
  zovuserfatal(minAR <= maxAR, "-minAR "
                                   << minAR << " is larger than -maxAR " << maxAR
                                   << ": the smallest aspect ratio cannot exceed the largest");
  readString("selectSoft", selectSoft, argc, argv);
  readDouble("vertFactor", vertFactor, argc, argv);
  if (flag("annealToCutLines", argc, argv)) annealToCutLines = true;
  // 20-21.
  if (flag("brisel", argc, argv)) useBrisel = true;
  // The negative form is read second and wins over -brisel; -noPrePartFix below works the same
  // way.
  if (flag("noBrisel", argc, argv)) useBrisel = false;
  readDoubleIn("briselMoveMultiplier", 0, DBL_MAX, "a number", briselMoveMultiplier, argc, argv);
  if (flag("selectiveFloorplanning", argc, argv)) selectiveFloorplanning = true;
  if (flag("clusterMacros", argc, argv)) clusterMacros = true;
  if (flag("noFPEvadeObstacles", argc, argv)) FPEvadeObstacles = false;
  if (flag("lookAheadFP", argc, argv)) lookAheadFP = true;
  if (flag("plotCongEstimation", argc, argv)) plotCongEstimation = true;
  if (flag("useBloating", argc, argv)) useBloating = true;
  if (flag("noWSadjustment", argc, argv)) termNetWeighting = false;
  readDouble("termWeightModifier", termWeightModifier, argc, argv);
  // 22.
  if (readString("setLayerSeeds", text, argc, argv)) {
    // Splits at colons: "0:1:1" gives 0, 1, 1 and "0::2" gives 0, 0, 2. A trailing colon adds no
    // seed, as "3:" stops with `start` at the end of the text, and an empty text adds none.
    std::size_t start = 0;
    while (start < text.size()) {
      const std::size_t colon = text.find(':', start);
      const std::size_t end = colon == std::string::npos ? text.size() : colon;
      layerSeeds.push_back(layerSeed(text.substr(start, end - start), text));
      if (colon == std::string::npos) break;
      start = colon + 1;
    }
  }
  // 23-25.
  if (flag("prePartFix", argc, argv)) prePartFix = true;
  if (flag("noPrePartFix", argc, argv)) prePartFix = false;
  // Fractions: 0.2 is 20%.
  readDoubleIn("prePartFixMargin", 0, 1, "a fraction", prePartFixMargin, argc, argv);
  readDoubleIn("prePartFixLimit", 0, 1, "a fraction", prePartFixLimit, argc, argv);
  if (flag("prePartSavePl", argc, argv)) prePartSavePl = true;
  if (flag("useACG", argc, argv)) {
    noCOG = useQuad = true;
    std::cout << "Meta-Option \"useACG\" detected:\n"
              << "  - SOR turned on\n"
              << "  - SOR COG turned off\n";
  }
  if (flag("noBrovaRemoveMacroOverlap", argc, argv)) removeMacroOverlap = false;
  // 26.
  if (flag("doFastPlaceMoves", argc, argv)) doFastPlaceMoves = true;
  if (flag("fastPlaceHPWL", argc, argv)) {
    doFastPlaceMoves = fastPlaceHPWL = true;
    fastPlaceBI1ST = fastPlaceTrnx = false;
  }
  if (flag("fastPlaceBI1ST", argc, argv)) {
    doFastPlaceMoves = fastPlaceBI1ST = true;
    // Here the Steiner choices are read after -fastPlaceHPWL and clear it, so they win, the
    // reverse of the -useHPWL order above.
    fastPlaceHPWL = false;
  }
  if (flag("fastPlaceTrnx", argc, argv)) {
    doFastPlaceMoves = fastPlaceTrnx = true;
    fastPlaceHPWL = false;
  }
  // Options of the help text that nothing reads.
  for (const char* key : {"FPEvadeObstacles", "noRowSplits", "acc", "competition"})
    zovwarn(!flag(key, argc, argv), "-" << key << " is ignored");
  refuseNonFMPartitioner(argc, argv);
  tivermParams.mlNetThreshold = 0;
}

void refuseNonFMPartitioner(int argc, const char** argv) {
  StringParam part("part", argc, argv);
  // A -part without a value still counts as found and holds the placeholder text, hence the second
  // test; both cases pass without a message.
  if (!part.found() || std::strcmp(part.getString(), Param::_uninitialized) == 0) return;
  const char* given = part.getString();
  // The bins' problems, small ones included, are partitioned with FM.
  if (PartitionerType::namesFM(given)) return;
  zovuserfatalNow("-part " << zov_report::printable(given)
                           << ": the placer partitions with FM (-part FM, FMwCLR, FMwCutLineRef, "
                              "FMDD or FMHybrid)");
}
