// Options of the bin splitters: tolerances of the bin partitioning problems,
// whitespace allocation, repartitioning, branching factor, the cut oracles.
// Percent options are given in percent and stored as fractions.
#ifndef TOPDOWN_BROVASPLITTERPARAMS_H
#define TOPDOWN_BROVASPLITTERPARAMS_H

#include <iosfwd>
#include <string>

#include "ZovCommon/verbosity.h"

class BrovaSplitterParams {
 public:
  // Every member at its default; verbosity 1 1 1.
  BrovaSplitterParams();
  // Defaults, then the options; fatal reports for inconsistent values.
  BrovaSplitterParams(int argc, const char** argv);
  BrovaSplitterParams(const BrovaSplitterParams&) = default;
  BrovaSplitterParams& operator=(const BrovaSplitterParams&) = default;

  bool repart = false;
  bool repartSmallWS = true;
  bool repartShiftCL = true;
  bool useQuadCluster = false;
  bool wsTolMethod = true;
  double defaultTol = 0.2;
  double defaultRepartTol = 0.1;
  double minTol = 0.05;
  double minRepartTol = 0.02;
  double tolCap = 1.0;
  double safeWS = 0.05;
  double minLocalWS = 0.025;
  double smallWS = 0.02;
  bool congestionWS = false;
  bool fastCongestionWS = false;
  bool WSOracle = false;
  double WSOracleTol = 0.02;
  bool ECO = false;
  double ecoWS = 0.0;
  unsigned branchingFactor = 2;
  bool useNameHier = false;
  std::string nameHierDelimiter = "/";
  bool honorRgnConstr = false;
  bool adjustWSByDensity = false;
  bool fillerCellsPartCaps = false;
  Verbosity verb;
  double branchingFactorAdjustCutoff = 0.0;
  double extraBranchCutoff = 4.0;
  double termMergeThreshold = 0.0;
  bool newFuzzy = false;
  bool newFuzzyOnlyRepart = false;
  bool useCutOracle = false;
  bool useOracleDirection = false;
  bool useACG = false;
  bool tightenACG = false;

  // Uniform whitespace: both whitespace bounds off and no congestion mode.
  bool uniformWS() const {
    return safeWS < 0 && minLocalWS < 0 && !congestionWS && !fastCongestionWS;
  }
};

std::ostream& operator<<(std::ostream& os, const BrovaSplitterParams& p);

#endif
