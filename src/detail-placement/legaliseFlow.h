// The legalisation and detailed placement steps of a run, in the order a
// run takes them: macro overlap removal when there are movable macros,
// snapping and overlap removal, greedy swapping, flipping, row ironing, then
// snapping, overlap removal and flipping again.
#ifndef DETAIL_PLACEMENT_LEGALISEFLOW_H
#define DETAIL_PLACEMENT_LEGALISEFLOW_H

#include <functional>
#include <string>
#include <utility>
#include <vector>

class RBPlacement;

struct LegaliseFlowOptions {
  bool macros = true;
  bool swapping = true;
  bool flipping = true;
  bool rowIroning = true;
  bool checkSymmetry = false;
  bool faster = false;  // only the first two ironing calls
  // The command line the row-ironing options are read from.
  int argc = 0;
  const char** argv = nullptr;
  // Called after every phase with its name (checks, measurements).
  std::function<void(const char*)> afterPhase;
};

struct LegaliseFlowResult {
  double hpwlLegal = 0.0;  // after the first overlap removal
  std::vector<std::pair<std::string, double>> phaseSeconds;
};

LegaliseFlowResult runLegaliseFlow(RBPlacement& rbp, const LegaliseFlowOptions& opts);

#endif
