/*
 * Turns the command line into one set of splitter options and prints that set. The constructor
 * starts from the in-class defaults and lets the options overwrite members in a fixed sequence, so
 * a later option wins over an earlier one that writes the same member. Small readers convert
 * percentages to fractions and tell whether the option was given. Limits that relate two members
 * are tested once both are read, and the whitespace modes come after the bounds they switch off.
 */
#include "topdown/brovaSplitterParams.h"

#include <algorithm>
#include <climits>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "ZovCommon/paramproc.h"
#include "ZovCommon/zovassert.h"

namespace {

// Compared exactly with what the parser returns: an option whose value equals this number counts
// as given without a value.
constexpr double kMissingDouble = -1.23456;

// A double option that was given with a value.
bool haveDouble(const Param& p) { return p.found() && p.getDouble() != kMissingDouble; }
// UINT_MAX plays the same role for unsigned options, so that number cannot be passed as a real
// value.
bool haveUnsigned(const Param& p) { return p.found() && p.getUnsigned() != UINT_MAX; }

// Reads a percent option into `member` as a fraction; true when it was given.
// Values above 100% are refused (negative ones are checked by the caller).
bool readPercent(const char* key, double& member, int argc, const char** argv) {
  Param p(key, Param::DOUBLE, argc, argv);
  if (!haveDouble(p)) return false;
  requireOptionValue(p.getDouble() <= 100, key, p.getValueText(), "a percentage up to 100");
  // Stores 0.075 for 7.5. When the option is absent the function has already returned, so the
  // member keeps its default.
  member = p.getDouble() / 100.0;
  return true;
}

// The option that set a tolerance, as a report names it: "-minTol 30", or
// "-minTol 5 (its default)" when it was not given.
struct ToleranceSetter {
  // Kept without the leading dash, which text() adds.
  std::string key;
  std::string value;
  bool given = false;
  std::string text() const { return "-" + key + " " + value + (given ? "" : " (its default)"); }
};

// Turns the stored fraction back into the percentage a user would type: 0.05 becomes "5".
ToleranceSetter defaultSetter(const char* key, double fraction) {
  std::ostringstream os;
  os << fraction * 100;
  return {key, os.str(), false};
}

// Reads a tolerance, a percentage from 0 to 100, into `member` as a fraction;
// when it is given, `setter` (if any) names it.
bool readTolerance(const char* key, double& member, int argc, const char** argv,
                   ToleranceSetter* setter = nullptr) {
  Param p(key, Param::DOUBLE, argc, argv);
  if (!haveDouble(p)) return false;
  // Unlike readPercent, this also refuses negative values, because no tolerance uses a negative
  // number as an off switch.
  requireOptionValue(p.getDouble() >= 0 && p.getDouble() <= 100, key, p.getValueText(),
                     "a percentage from 0 to 100");
  member = p.getDouble() / 100.0;
  // Overwrites the default's description, so a later report names the option that really supplied
  // the value.
  if (setter) *setter = {key, p.getValueText(), true};
  return true;
}

// Refuses a least tolerance above the tolerance it bounds, naming both
// options and their values.
void requireAtMost(const ToleranceSetter& least, double leastValue, const ToleranceSetter& bound,
                   double boundValue, const char* rule) {
  // The first argument is the condition that must hold. Equal values pass, for example 20 against
  // 20.
  zovuserfatal(leastValue <= boundValue, least.text()
                                             << " is larger than " << bound.text() << ": " << rule);
}

// The level after a meta-option, if any.
std::optional<unsigned> metaLevel(const char* key, int argc, const char** argv) {
  // UINT_MAX marks the option standing alone, which is why the constructor tests for it before
  // using the number as a level.
  return optionalUnsigned(key, UINT_MAX, argc, argv);
}

bool flag(const char* key, int argc, const char** argv) {
  return Param(key, Param::BOOL, argc, argv).found();
}

const char* tf(bool b) { return b ? "true" : "false"; }

}  // namespace

BrovaSplitterParams::BrovaSplitterParams() = default;

BrovaSplitterParams::BrovaSplitterParams(int argc, const char** argv) : verb(argc, argv) {
  // The meta-options are flags that may carry a level.
  const std::optional<unsigned> tryHarder = metaLevel("tryHarder", argc, argv);
  // Levels 0 and 1 and the bare option change nothing. Level 2 gives max(10, 3) = 10 and level 12
  // gives 13. Having excluded UINT_MAX, the +1 cannot wrap to 0.
  if (tryHarder && *tryHarder != UINT_MAX && *tryHarder > 1) {
    branchingFactor = std::max(10u, *tryHarder + 1);
    std::cout << "Meta-Option \"tryHarder " << *tryHarder << "\" detected:\n"
              << "  - branching factor set to " << branchingFactor << '\n';
  }
  const std::optional<unsigned> faster = metaLevel("faster", argc, argv);
  // Read after tryHarder, so when both carry a level above 1 the factor ends at 1. An explicit
  // -branchingFactor further down still replaces either result.
  if (faster && *faster != UINT_MAX && *faster > 1) {
    branchingFactor = 1;
    std::cout << "Meta-Option \"faster " << *faster << "\" detected:\n"
              << "  - branching factor set to 1\n";
  }

  // Each flag can only move its member away from the default; leaving it out never resets
  // anything.
  if (flag("repart", argc, argv)) repart = true;
  if (flag("noRepartSmallWS", argc, argv)) repartSmallWS = false;
  if (flag("noRepartShiftCL", argc, argv)) repartShiftCL = false;
  if (flag("useQuadCluster", argc, argv)) useQuadCluster = true;
  if (flag("noRgnConstr", argc, argv)) honorRgnConstr = false;
  if (flag("fillerCellsPartCaps", argc, argv)) fillerCellsPartCaps = true;

  StringParam nameHier("useNameHier", argc, argv);
  if (nameHier.found()) {
    useNameHier = true;
    nameHierDelimiter = nameHier.getString();
  }

  // Must be built before the reads below, while defaultTol still holds its default.
  ToleranceSetter defaultSet = defaultSetter("defaultTol", defaultTol);
  // Both options write defaultTol and -defaultTol is read second. With -constTol 10 -defaultTol 15
  // the tolerance is 0.15, yet wsTolMethod stays false because -constTol was given.
  if (readTolerance("constTol", defaultTol, argc, argv, &defaultSet)) wsTolMethod = false;
  readTolerance("defaultTol", defaultTol, argc, argv, &defaultSet);
  ToleranceSetter minSet = defaultSetter("minTol", minTol);
  readTolerance("minTol", minTol, argc, argv, &minSet);
  // Runs after all three reads, since lowering only the upper value can break the order. -constTol
  // 3 alone is refused, reported as "-minTol 5 (its default)" being larger than "-constTol 3".
  requireAtMost(minSet, minTol, defaultSet, defaultTol,
                "-minTol must be at most the default tolerance (-defaultTol or -constTol)");
  ToleranceSetter repartSet = defaultSetter("defaultRepartTol", defaultRepartTol);
  readTolerance("defaultRepartTol", defaultRepartTol, argc, argv, &repartSet);
  ToleranceSetter minRepartSet = defaultSetter("minRepartTol", minRepartTol);
  readTolerance("minRepartTol", minRepartTol, argc, argv, &minRepartSet);
  // The same rule for repartitioning, with defaults of 2 and 10 percent, so -defaultRepartTol 1
  // alone is refused.
  requireAtMost(minRepartSet, minRepartTol, repartSet, defaultRepartTol,
                "-minRepartTol must be at most -defaultRepartTol");
  readTolerance("tolCap", tolCap, argc, argv);

  // A negative value is accepted here and acts as "off"; later code looks only at the sign.
  const bool safeGiven = readPercent("safeWS", safeWS, argc, argv);
  zovwarn(safeWS >= 0, "Negative safe white space disables non uniform white space");
  const bool minLocalGiven = readPercent("minLocalWS", minLocalWS, argc, argv);
  zovwarn(minLocalWS >= 0, "Negative min local white space disables minimum whitespace checking");
  // Applies only while safeWS is on. -safeWS 2 alone fails, because 0.02 is below the default
  // minLocalWS of 0.025.
  zovuserfatal(!(safeWS >= 0 && safeWS < minLocalWS),
               "Safe white space must be larger than min local white space");

  if (flag("uniformWS", argc, argv)) {
    // The "given" flags are needed because both defaults are non-negative; without them a plain
    // -uniformWS would warn every time.
    zovwarn(!((safeWS >= 0 && safeGiven) || (minLocalWS >= 0 && minLocalGiven)),
            "Conflicting options found. uniformWS will override safeWS and minLocalWS");
    safeWS = minLocalWS = -1;
  }
  // The two congestion modes exclude each other and both switch off the bounds. The fast one is
  // read later, so it wins when both are given.
  if (flag("congestionWS", argc, argv)) {
    congestionWS = true;
    fastCongestionWS = false;
    safeWS = minLocalWS = -1;
  }
  if (flag("fastCongestionWS", argc, argv)) {
    fastCongestionWS = true;
    congestionWS = false;
    safeWS = minLocalWS = -1;
  }

  readPercent("smallWS", smallWS, argc, argv);
  // Tested before the clamping below, which skips negative bounds and so cannot make smallWS
  // negative itself.
  zovuserfatal(smallWS >= 0, "Small white space must be non-negative");
  // Small white space may not exceed a bound that is in force. With -minLocalWS 1 the default 0.02
  // drops to 0.01.
  if (safeWS >= 0) smallWS = std::min(smallWS, safeWS);
  if (minLocalWS >= 0) smallWS = std::min(smallWS, minLocalWS);

  Param bf("branchingFactor", Param::UNSIGNED, argc, argv);
  if (haveUnsigned(bf)) {
    branchingFactor = bf.getUnsigned();
    zovuserfatal(branchingFactor > 0, "-branchingFactor must be at least 1");
  }
  Param bfCutoff("branchingFactorAdjustCutoff", Param::DOUBLE, argc, argv);
  // Both cutoffs are stored as typed, not divided by 100.
  if (haveDouble(bfCutoff)) branchingFactorAdjustCutoff = bfCutoff.getDouble();
  Param extraCutoff("extraBranchCutoff", Param::DOUBLE, argc, argv);
  if (haveDouble(extraCutoff)) extraBranchCutoff = extraCutoff.getDouble();
  // readPercent has already enforced the upper limit; the range check adds the lower one, working
  // in percent so that it speaks in the user's units.
  if (readPercent("termMergeThreshold", termMergeThreshold, argc, argv))
    requireOptionRange("termMergeThreshold", termMergeThreshold * 100, 0, 100, "a percentage");

  if (flag("newFuzzy", argc, argv)) newFuzzy = true;
  // Implies newFuzzy, so it works without the other flag.
  if (flag("newFuzzyOnlyRepart", argc, argv)) newFuzzy = newFuzzyOnlyRepart = true;

  if (flag("useCutOracle", argc, argv)) useCutOracle = true;
  if (flag("useOracleDirection", argc, argv)) useOracleDirection = true;
  if (flag("useACG", argc, argv)) useACG = true;
  if (flag("tightenACG", argc, argv)) tightenACG = true;
  if (flag("WSOracle", argc, argv)) WSOracle = true;
  // Giving the tolerance is enough to switch the oracle on.
  if (readPercent("WSOracleTol", WSOracleTol, argc, argv)) WSOracle = true;

  // -ECO may carry its whitespace in percent; a negative one means 0.
  if (flag("ECO", argc, argv)) {
    ECO = true;
    ecoWS = 0.0;
    // The value is optional, so its text is fetched separately. -ECO 5 stores 0.05, while -ECO
    // alone and -ECO -3 both leave 0.
    if (const char* v = optionalValueText("ECO", argc, argv)) {
      double ws = 0;
      requireOptionValue(readDoubleText(v, ws) && ws <= 100, "ECO", v,
                         "a percentage up to 100 (or nothing: the option alone)");
      if (ws >= 0) ecoWS = ws / 100.0;
    }
  }
  // Placed after both ways of enabling WSOracle, so -WSOracleTol together with -ECO is refused
  // too.
  zovuserfatal(!(WSOracle && ECO), "WSOracle and ECO mode are currently incompatible together");

  if (flag("adjustWSByDensity", argc, argv)) adjustWSByDensity = true;
}

std::ostream& operator<<(std::ostream& os, const BrovaSplitterParams& p) {
  // The uniform whitespace line spells out the same condition as uniformWS(): both bounds negative
  // and neither congestion mode on. Keep the two in step.
  os << "---Brova Splitter Parameters---\n"
     << "  doRepartitioning   " << tf(p.repart) << '\n'
     << "  noRepartSmallWS    " << tf(!p.repartSmallWS) << '\n'
     << "  noRepartShiftCL    " << tf(!p.repartShiftCL) << '\n'
     << "  Whitespace allocation: \n"
     << "    congestion whitespace: " << tf(p.congestionWS) << '\n'
     << "    fast congestion whitespace: " << tf(p.fastCongestionWS) << '\n'
     << "    uniform whitespace: "
     << ((p.safeWS < 0 && p.minLocalWS < 0 && !p.congestionWS) ? tf(!p.fastCongestionWS) : "false")
     << '\n';
  if (p.safeWS >= 0) os << "    safeWS     " << p.safeWS * 100 << "%\n";
  if (p.minLocalWS >= 0) os << "    minLocalWS " << p.minLocalWS * 100 << "%\n";
  os << "  adjustWSByDensity    " << tf(p.adjustWSByDensity) << '\n';
  // In constant mode the value comes from defaultTol, since -constTol has no member of its own.
  if (p.wsTolMethod) {
    os << "  h-cuts use WS Tolerance Method     \n"
       << "  v-cuts use WS Tolerance Method     \n";
  } else {
    os << "  h-cuts use constant tolerance " << p.defaultTol * 100 << "%\n"
       << "  v-cuts use constant tolerance " << p.defaultTol * 100 << "%\n";
  }
  os << "  Default Tolerance " << p.defaultTol * 100 << "%\n"
     << "  Min Tolerance     " << p.minTol * 100 << "%\n"
     << "  Default Repart Tolerance " << p.defaultRepartTol * 100 << "%\n"
     << "  Min Repart Tolerance " << p.minRepartTol * 100 << "%\n"
     << "  Tolerance Cap " << p.tolCap * 100 << "%\n"
     << "  WSOracle " << tf(p.WSOracle) << '\n';
  if (p.WSOracle) os << "    WSOracle Tolerance " << p.WSOracleTol * 100 << "%\n";
  os << "  ECO mode " << tf(p.ECO) << '\n';
  if (p.ECO) os << "    ECO WS " << p.ecoWS * 100 << "%\n";
  os << "  use name hierarchy    " << tf(p.useNameHier) << '\n';
  if (p.useNameHier) os << "   delimiter          " << p.nameHierDelimiter << '\n';
  os << "  Respect Region Utilization Constraints : " << tf(p.honorRgnConstr) << '\n'
     << "  With Filler Cells Put Std-Cells In Center : " << tf(p.fillerCellsPartCaps) << '\n'
     << "  Use Cut Position Oracle :  " << tf(p.useCutOracle) << '\n'
     << "  Use Cut Direction Oracle : " << tf(p.useOracleDirection) << '\n'
     << "  Use Analytical-Constraint-Generation : " << tf(p.useACG) << '\n'
     << "  Tighten Analytical-Constraint-Generation : " << tf(p.tightenACG) << '\n'
     << "  termMergeThreshold " << p.termMergeThreshold << '\n';
  return os;
}
