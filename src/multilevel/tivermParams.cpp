/*
 * Reads the multilevel partitioner's options from a command line into BaseTiverm::Parameters,
 * checks their ranges and prints them back. The base class and the partitioner type and clustering
 * members each parse the same arguments first, and the constructor body then adds the options of
 * its own. An option that is absent, or has no value where it needs one, leaves its member at the
 * default. Options with named modes are matched against tables whose positions are the enum
 * values, so tables and enums must change together.
 */
#include <strings.h>

#include <iostream>

#include "ZovCommon/paramproc.h"
#include "ZovCommon/zovassert.h"
#include "multilevel/baseTiverm.h"

namespace {

// Param's readings for a key that stands last, with no value after it.
constexpr double kNoDouble = -1.23456;
// The marker is an ordinary number, so a key followed by exactly this value also counts as having
// none.
bool hasDouble(const Param& p) { return p.found() && p.getDouble() != kNoDouble; }
// Likewise, an explicit 4294967295 cannot be told from a missing value where unsigned has 32 bits,
// and the default stays.
bool hasUnsigned(const Param& p) { return p.found() && p.getUnsigned() != UINT_MAX; }
// Converting to std::string makes this compare the characters; comparing the two pointers would
// say nothing about the text.
bool hasString(const Param& p) {
  return p.found() && std::string(p.getString()) != "Uninitialized";
}

// An argument list with a program name and no options, ended by a null pointer as the argv of main
// is.
const char* const kNoArgs[] = {"", nullptr};

// Finds name in the table, ignoring case, and turns its position into the enum value: "relaxed2"
// is entry 3 of kVcNames. The table's size is deduced, so an added entry is searched without
// further change. On failure out is left untouched.
template <class E, std::size_t N>
bool lookUp(const char* name, const char* const (&names)[N], E& out) {
  for (std::size_t i = 0; i < N; ++i)
    if (strcasecmp(name, names[i]) == 0) {
      out = static_cast<E>(i);
      return true;
    }
  return false;
}

// The order must follow the enum, since lookUp casts the position. An entry inserted in the middle
// without the same change to the enum would shift the meaning of those after it.
const char* const kSaveNames[] = {"NeverSave",          "AtAllLastLevels",
                                  "AtAllLevels",        "AtFirstLevelOfFirst",
                                  "AtLastLevelOfFirst", "AtAllLevelsOfFirst"};
// Also indexed by mlVcycling when the parameters are printed, so it needs an entry for each value
// of the enum.
const char* const kVcNames[] = {"NoVcycles", "Exclusive",     "Relaxed",
                                "Relaxed2",  "Comprehensive", "Initial"};
// Used for parsing only; the output operator has its own spellings, which must keep the same
// order.
const char* const kTwoCallNames[] = {"ALL", "TOPONLY", "ALLBUTLAST", "NEVER"};

}  // namespace

// The defaults come from the same constructor as a real command line, run on an empty option list.
// The const_cast is valid only as long as the parsing never writes to the array.
BaseTiverm::Parameters::Parameters() : Parameters(1, const_cast<const char**>(kNoArgs)) {}

// Sets the members in three steps: the initialisers parse their own options, a few defaults are
// adjusted, and then each option found overrides its member. A request for help ends the work
// after the second step.
BaseTiverm::Parameters::Parameters(int argc, const char** argv)
    : MultiStartPartitioner::Parameters(argc, argv),
      savePartProb(NeverSave),
      partitionerType(argc, argv),
      clParams(argc, argv) {
  Param hillHeight("maxHillHeightFactor", Param::DOUBLE, argc, argv);
  // Without a usable value, early stopping is switched on with a factor of 2.0. With one, both
  // members stay as the initialisers left them.
  if (!hasDouble(hillHeight)) {
    earlyStop = true;
    maxHillHeightFactor = 2.0;
  }
  // A bare -useClip means 0 here.
  if (optionalValueText("useClip", argc, argv) == nullptr) useClip = 0;

  Param helpShort("h", Param::BOOL, argc, argv);
  Param helpLong("help", Param::BOOL, argc, argv);
  if (helpShort.found() || helpLong.found()) {
    std::cout
        << "== Multilevel partitioner parameters == \n"
        << " -savePartProb   NeverSave   | AtAllLastLevels | AtAllLevels\n"
        << "         AtFirstLevelOfFirst | AtLastLevelOfFirst "
        << " | AtAllLevelsOfFirst \n"
        << " -useBBonTop                          \n"
        << " -partFuzziness       <double 0-100%> \n"
        << " -mlRunsPerClustering <unsigned> [1]\n"
        << " -solnPoolOnTopLevel  <unsigned> [3] (to init. each soln. thread)\n"
        << " -toleranceMultiple   <double >= 1.00> [2] \n"
        << " -toleranceAlpha      <double 0.0 <= A <= 1.00> [0] \n"
        << " -useTwoPartCalls {ALL | TOPONLY | ALLBUTLAST | NEVER } \n"
        << " -mlNetThreshold       <unsigned>  (0 for \"none\")\n"
        << " -mlClusterToTerminals <bool> \n"
        << " -seedTopLvlSoln     <bool> [false] \n"
        << " -doFlat              <bool> (no clustering: the flat partitioner alone)\n"
        << " -maxPassesAfterTopLevels <unsigned> [2] (flat passes on the lower levels)\n"
        << "\n"
        << "   Vcycling Parameters: \n"
        << " -mlVcycling          <NoVcycles|Exclusive|Relaxed|Relaxed2|Comprehensive|Initial>\n"
        << " -vcNumFailures       <unsigned [1/2]> \n"
        << " -vcImproveRatio      <double   >= 1.0> \n"
        << " -vc1ClusterRatio     <double   >1.0> \n"
        << " -vc1FirstLevel       <unsigned>   \n"
        << " -vc1LevelGrowth      <double   >1.0>  \n"
        << " -vc2ClusterRatio     <double   >1.0> \n"
        << " -vc2FirstLevel       <unsigned> \n"
        << " -vc2LevelGrowth      <double   >1.0> \n"
        << " -lastVCycleImproveThreshold  <double 0-100%> \n"
        << "\n"
        << " -mlPruningPercent    <unsigned %>     [0]  \n"
        << " -mlPruningPoint      <double %>       [30%]\n"
        << " -mlTimeLimit         <double sec> \n";
    // The options below are not read after printing the help, so their members keep their defaults
    // whatever else the command line holds.
    return;
  }

  // Each Param searches the arguments for one key. Nothing is stored until the checks below, so
  // the order of these lines does not matter.
  Param bbOnTop("useBBonTop", Param::BOOL, argc, argv);
  Param fuzz("partFuzziness", Param::DOUBLE, argc, argv);
  Param runs("mlRunsPerClustering", Param::UNSIGNED, argc, argv);
  Param pool("solnPoolOnTopLevel", Param::UNSIGNED, argc, argv);
  Param tolMult("toleranceMultiple", Param::DOUBLE, argc, argv);
  Param tolAlpha("toleranceAlpha", Param::DOUBLE, argc, argv);
  Param netThreshold("mlNetThreshold", Param::UNSIGNED, argc, argv);
  Param timeLimit("mlTimeLimit", Param::BOOL, argc, argv);
  Param toTerms("mlClusterToTerminals", Param::UNSIGNED, argc, argv);
  Param seedTop("seedTopLvlSoln", Param::BOOL, argc, argv);
  Param prunePct("mlPruningPercent", Param::UNSIGNED, argc, argv);
  Param prunePoint("mlPruningPoint", Param::DOUBLE, argc, argv);
  Param passesBottom("maxNumPassesAtBottom", Param::UNSIGNED, argc, argv);
  Param passesAfter("maxPassesAfterTopLevels", Param::UNSIGNED, argc, argv);
  Param vcFailures("vcNumFailures", Param::UNSIGNED, argc, argv);
  Param vcImprove("vcImproveRatio", Param::DOUBLE, argc, argv);
  Param vc1Ratio("vc1ClusterRatio", Param::DOUBLE, argc, argv);
  Param vc1First("vc1FirstLevel", Param::UNSIGNED, argc, argv);
  Param vc1Growth("vc1LevelGrowth", Param::DOUBLE, argc, argv);
  Param vc2Ratio("vc2ClusterRatio", Param::DOUBLE, argc, argv);
  Param vc2First("vc2FirstLevel", Param::UNSIGNED, argc, argv);
  Param vc2Growth("vc2LevelGrowth", Param::DOUBLE, argc, argv);
  Param lastVc("lastVCycleImproveThreshold", Param::DOUBLE, argc, argv);
  Param doFlat("doFlat", Param::BOOL, argc, argv);
  Param save("savePartProb", Param::STRING, argc, argv);
  Param vcycling("mlVcycling", Param::STRING, argc, argv);
  Param twoCalls("useTwoPartCalls", Param::STRING, argc, argv);

  if (bbOnTop.found()) useBBonTop = true;
  // Kept as a percentage, unlike lastVCycleImproveThreshold, which is stored as a fraction.
  if (hasDouble(fuzz)) {
    partFuzziness = fuzz.getDouble();
    requireOptionRange("partFuzziness", partFuzziness, 0, 100, "a percentage");
  }
  if (hasUnsigned(runs)) {
    mlRunsPerClustering = runs.getUnsigned();
    // The run divides the solutions among the cluster trees by it.
    requireOptionValue(mlRunsPerClustering >= 1, "mlRunsPerClustering", runs.getValueText(),
                       "an unsigned number of at least 1");
  }
  if (hasUnsigned(pool)) solnPoolOnTopLevel = pool.getUnsigned();
  if (hasDouble(tolMult)) {
    toleranceMultiple = tolMult.getDouble();
    requireOptionValue(toleranceMultiple >= 1.0, "toleranceMultiple", tolMult.getValueText(),
                       "a number of at least 1.0");
  }
  if (hasDouble(tolAlpha)) {
    toleranceAlpha = tolAlpha.getDouble();
    requireOptionRange("toleranceAlpha", toleranceAlpha, 0, 1);
  }
  if (hasUnsigned(netThreshold)) mlNetThreshold = netThreshold.getUnsigned();
  if (timeLimit.found()) mlTimeLimit = 1;
  // Takes a number, not a bare flag: 0 switches it off, any other value switches it on, and the
  // key alone leaves the default.
  if (hasUnsigned(toTerms)) mlClusterToTerminals = toTerms.getUnsigned() != 0;
  if (seedTop.found()) seedTopLvlSoln = true;
  if (hasUnsigned(prunePct)) mlPruningPercent = prunePct.getUnsigned();
  if (hasDouble(prunePoint)) {
    mlPruningPoint = prunePoint.getDouble();
    // The partitioner takes it strictly between 1 and 100.
    requireOptionValue(mlPruningPoint > 1 && mlPruningPoint < 100, "mlPruningPoint",
                       prunePoint.getValueText(), "a percentage above 1 and below 100");
  }
  if (hasUnsigned(passesBottom)) maxNumPassesAtBottom = passesBottom.getUnsigned();
  if (hasUnsigned(passesAfter)) maxPassesAfterTopLevels = passesAfter.getUnsigned();
  // The help text gives these same two values.
  if (hasUnsigned(vcFailures)) {
    vcNumFailures = vcFailures.getUnsigned();
    requireOptionValue(vcNumFailures == 1 || vcNumFailures == 2, "vcNumFailures",
                       vcFailures.getValueText(), "1 or 2");
  }
  // Each V-cycle option is refused by its own name.
  auto readAbove1 = [](Param& p, const char* key, double& member, bool orEqual) {
    // A missing key or value leaves the member at its default, and no range check is made on it.
    if (!hasDouble(p)) return;
    member = p.getDouble();
    // orEqual decides whether exactly 1.0 passes: it does for vcImproveRatio but is refused for
    // the cluster ratios and level growths.
    requireOptionValue(orEqual ? member >= 1.0 : member > 1.0, key, p.getValueText(),
                       orEqual ? "a number of at least 1.0" : "a number above 1.0");
  };
  readAbove1(vcImprove, "vcImproveRatio", vcImproveRatio, true);
  readAbove1(vc1Ratio, "vc1ClusterRatio", vc1ClusterRatio, false);
  if (hasUnsigned(vc1First)) vc1FirstLevel = vc1First.getUnsigned();
  readAbove1(vc1Growth, "vc1LevelGrowth", vc1LevelGrowth, false);
  readAbove1(vc2Ratio, "vc2ClusterRatio", vc2ClusterRatio, false);
  if (hasUnsigned(vc2First)) vc2FirstLevel = vc2First.getUnsigned();
  readAbove1(vc2Growth, "vc2LevelGrowth", vc2LevelGrowth, false);
  if (hasDouble(lastVc)) {
    // The range is checked on the percentage as typed, before the division.
    requireOptionRange("lastVCycleImproveThreshold", lastVc.getDouble(), 0, 100, "a percentage");
    // Stored as a fraction because the V-cycle loop compares it with a relative gain: 1 on the
    // command line becomes 0.01, so another cycle needs a gain above one percent.
    lastVCycleImproveThreshold = lastVc.getDouble() / 100;
  }
  // A top size of 0 is what makes Tiverm::run take the flat route. It is set after clParams has
  // parsed its options, so it overrides a size given on the same command line.
  if (doFlat.found()) clParams.sizeOfTop = 0;

  // The lookup inside the condition also stores the mode, so removing the check would leave the
  // option without effect.
  if (hasString(save))
    zovuserfatal(lookUp(save.getString(), kSaveNames, savePartProb),
                 " -savePartProb followed by an unkown mode \""
                     << save.getString() << "\" in command line (NeverSave, AtAllLastLevels, "
                     << "AtAllLevels, AtFirstLevelOfFirst, AtLastLevelOfFirst or "
                     << "AtAllLevelsOfFirst is expected)" << std::endl);
  // A bare key skips the lookup and keeps the default mode, while an unknown name is refused with
  // the list of accepted ones.
  if (hasString(vcycling))
    zovuserfatal(lookUp(vcycling.getString(), kVcNames, mlVcycling),
                 " -mlVcycling followed by an unkown mode \""
                     << vcycling.getString() << "\" in command line (NoVcycles, Exclusive, "
                     << "Relaxed, Relaxed2, Comprehensive or Initial is expected)" << std::endl);
  if (hasString(twoCalls))
    requireOptionValue(lookUp(twoCalls.getString(), kTwoCallNames, useTwoPartCalls),
                       "useTwoPartCalls", twoCalls.getString(),
                       "ALL, TOPONLY, ALLBUTLAST or NEVER");
}

// Prints the base class part first, then the members of this class, with enum values shown by
// name.
std::ostream& operator<<(std::ostream& os, const BaseTiverm::Parameters& p) {
  auto b = [](bool v) { return v ? "true" : "false"; };
  // Indexed by the value of useTwoPartCalls, so the order must match kTwoCallNames.
  static const char* const twoCalls[] = {"All", "TopOnly", "AllButLast", "Never"};
  os << " Multi-Level Partitioner Parameters : " << std::endl;
  // The cast selects the base class's operator. Without it, this operator would call itself
  // without end.
  os << static_cast<const MultiStartPartitioner::Parameters&>(p);
  os << " Flat partitioner              " << p.partitionerType << std::endl
     << " Use B&B at top level          " << b(p.useBBonTop) << std::endl
     << " Partition fuzziness:          " << p.partFuzziness << std::endl
     << " Runs per clustering:          " << p.mlRunsPerClustering << std::endl
     << " Solution pool on top level    " << p.solnPoolOnTopLevel << std::endl
     << " Tolerance Multiple:           " << p.toleranceMultiple << std::endl
     << " Tolerance Alpha:              " << p.toleranceAlpha << std::endl
     << " Use Two Partitioner Calls     " << twoCalls[p.useTwoPartCalls] << std::endl
     << " Max num passes at bottom:     " << p.maxNumPassesAtBottom << std::endl
     << " Max passes after top levels:  " << p.maxPassesAfterTopLevels << std::endl
     << " Cluster to terminals:         " << b(p.mlClusterToTerminals) << std::endl
     << " Seed Top Level Solution:      " << b(p.seedTopLvlSoln) << std::endl
     << " V-cycling type:               " << kVcNames[p.mlVcycling] << std::endl
     << " vcNumFailures:                " << p.vcNumFailures << std::endl
     << " vcImproveRatio:               " << p.vcImproveRatio << std::endl
     << " vc1ClusterRatio:              " << p.vc1ClusterRatio << std::endl
     << " vc1FirstLevel:                " << p.vc1FirstLevel << std::endl
     << " vc1LevelGrowth:               " << p.vc1LevelGrowth << std::endl
     << " vc2ClusterRatio:              " << p.vc2ClusterRatio << std::endl
     << " vc2FirstLevel:                " << p.vc2FirstLevel << std::endl
     << " vc2LevelGrowth:               " << p.vc2LevelGrowth << std::endl;
  os << " Pruning Percentage:           ";
  // From 1000 percent upwards pruning is reported as off; _doLastVCycle sets exactly 1000, and
  // _doMultiLevel hides its pruning messages from the same value.
  if (p.mlPruningPercent < 1000)
    os << p.mlPruningPercent << std::endl;
  else
    os << "No Pruning " << std::endl;
  os << " Pruning Point:               " << p.mlPruningPoint << "%" << std::endl
     << " Net threshold (max net size): " << p.mlNetThreshold << std::endl
     << " Time limit (sec):             " << p.mlTimeLimit << std::endl
     << " Clustering Parameters " << std::endl
     << p.clParams << std::endl
     << "solnGen " << p.solnGen << std::endl;
  return os;
}
