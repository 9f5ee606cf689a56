#include "topdown/brovaSplitterParams.h"

#include <algorithm>
#include <climits>
#include <iostream>

#include "ZovCommon/paramproc.h"
#include "ZovCommon/zovassert.h"

namespace {

constexpr double kMissingDouble = -1.23456;

// A double option that was given with a value.
bool haveDouble(const Param& p) { return p.found() && p.getDouble() != kMissingDouble; }
bool haveUnsigned(const Param& p) { return p.found() && p.getUnsigned() != UINT_MAX; }

// Reads a percent option into `member` as a fraction; true when it was given.
bool readPercent(const char* key, double& member, int argc, const char** argv) {
  Param p(key, Param::DOUBLE, argc, argv);
  if (!haveDouble(p)) return false;
  member = p.getDouble() / 100.0;
  return true;
}

bool flag(const char* key, int argc, const char** argv) {
  return Param(key, Param::BOOL, argc, argv).found();
}

const char* tf(bool b) { return b ? "true" : "false"; }

}  // namespace

BrovaSplitterParams::BrovaSplitterParams() = default;

BrovaSplitterParams::BrovaSplitterParams(int argc, const char** argv) : verb(argc, argv) {
  Param tryHarder("tryHarder", Param::UNSIGNED, argc, argv);
  if (haveUnsigned(tryHarder) && tryHarder.getUnsigned() > 1) {
    branchingFactor = std::max(10u, tryHarder.getUnsigned() + 1);
    std::cout << "Meta-Option \"tryHarder " << tryHarder.getUnsigned() << "\" detected:\n"
              << "  - branching factor set to " << branchingFactor << '\n';
  }
  Param faster("faster", Param::UNSIGNED, argc, argv);
  if (haveUnsigned(faster) && faster.getUnsigned() > 1) {
    branchingFactor = 1;
    std::cout << "Meta-Option \"faster " << faster.getUnsigned() << "\" detected:\n"
              << "  - branching factor set to 1\n";
  }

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

  if (readPercent("constTol", defaultTol, argc, argv)) wsTolMethod = false;
  readPercent("defaultTol", defaultTol, argc, argv);

  zovfatal(defaultTol >= 0, "The default tolerance must be non-negative");
  readPercent("minTol", minTol, argc, argv);
  zovfatal(minTol >= 0, "The minimum tolerance must be non-negative");
  zovfatal(minTol <= defaultTol, "Default tolerance must be at least as much as minimum tolerance");
  readPercent("defaultRepartTol", defaultRepartTol, argc, argv);
  zovfatal(defaultRepartTol >= 0, "The default repartitioning tolerance must be non-negative");
  readPercent("minRepartTol", minRepartTol, argc, argv);
  zovfatal(minRepartTol >= 0, "The minimum repartitioning tolerance must be non-negative");
  zovfatal(minRepartTol <= defaultRepartTol,
           "Default repartitining tolerance must be at least as much as minimum repartitioning "
           "tolerance");
  readPercent("tolCap", tolCap, argc, argv);
  zovfatal(tolCap >= 0, "Tolerance cap must be non-negative");

  const bool safeGiven = readPercent("safeWS", safeWS, argc, argv);
  zovwarn(safeWS >= 0, "Negative safe white space disables non uniform white space");
  const bool minLocalGiven = readPercent("minLocalWS", minLocalWS, argc, argv);
  zovwarn(minLocalWS >= 0, "Negative min local white space disables minimum whitespace checking");
  zovfatal(!(safeWS >= 0 && safeWS < minLocalWS),
           "Safe white space must be larger than min local white space");

  if (flag("uniformWS", argc, argv)) {
    zovwarn(!((safeWS >= 0 && safeGiven) || (minLocalWS >= 0 && minLocalGiven)),
            "Conflicting options found. uniformWS will override safeWS and minLocalWS");
    safeWS = minLocalWS = -1;
  }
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
  zovfatal(smallWS >= 0, "Small white space must be non-negative");
  if (safeWS >= 0) smallWS = std::min(smallWS, safeWS);
  if (minLocalWS >= 0) smallWS = std::min(smallWS, minLocalWS);

  Param bf("branchingFactor", Param::UNSIGNED, argc, argv);
  if (haveUnsigned(bf)) {
    branchingFactor = bf.getUnsigned();
    zovfatal(branchingFactor > 0, "-branchingFactor must be at least 1");
  }
  Param bfCutoff("branchingFactorAdjustCutoff", Param::DOUBLE, argc, argv);
  if (haveDouble(bfCutoff)) branchingFactorAdjustCutoff = bfCutoff.getDouble();
  Param extraCutoff("extraBranchCutoff", Param::DOUBLE, argc, argv);
  if (haveDouble(extraCutoff)) extraBranchCutoff = extraCutoff.getDouble();
  readPercent("termMergeThreshold", termMergeThreshold, argc, argv);

  if (flag("newFuzzy", argc, argv)) newFuzzy = true;
  if (flag("newFuzzyOnlyRepart", argc, argv)) newFuzzy = newFuzzyOnlyRepart = true;

  if (flag("useCutOracle", argc, argv)) useCutOracle = true;
  if (flag("useOracleDirection", argc, argv)) useOracleDirection = true;
  if (flag("useACG", argc, argv)) useACG = true;
  if (flag("tightenACG", argc, argv)) tightenACG = true;
  if (flag("WSOracle", argc, argv)) WSOracle = true;
  if (readPercent("WSOracleTol", WSOracleTol, argc, argv)) WSOracle = true;

  Param eco("ECO", Param::DOUBLE, argc, argv);
  if (eco.found()) {
    ECO = true;
    ecoWS = (haveDouble(eco) && eco.getDouble() >= 0) ? eco.getDouble() / 100.0 : 0.0;
  }
  zovfatal(!(WSOracle && ECO), "WSOracle and ECO mode are currently incompatible together");

  if (flag("adjustWSByDensity", argc, argv)) adjustWSByDensity = true;
}

std::ostream& operator<<(std::ostream& os, const BrovaSplitterParams& p) {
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
