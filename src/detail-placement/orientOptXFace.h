// Options of orientation optimisation and the base of every orientation
// optimiser: the working orientations (the result) and three run measures.
#ifndef DETAIL_PLACEMENT_ORIENTOPTXFACE_H
#define DETAIL_PLACEMENT_ORIENTOPTXFACE_H

#include <iosfwd>
#include <vector>

#include "Placement/orient.h"
#include "ZovCommon/verbosity.h"

class DB;
class RBPlacement;

class OrientOptParameters {
 public:
  OrientOptParameters();
  OrientOptParameters(int argc, const char** argv);
  OrientOptParameters(const OrientOptParameters& other) = default;
  OrientOptParameters& operator=(const OrientOptParameters& other) = default;

  // Sets every option but verbosity, which each constructor initialises itself. Calling it again
  // discards parsed options and keeps the verbosity.
  void setDefaults();

  Verbosity verbosity;
  unsigned nPass;
  unsigned cutOff;
  bool minimize;
  bool checkSymmetry;
};

std::ostream& operator<<(std::ostream& os, const OrientOptParameters& p);

// Both constructors copy the starting orientations and the parameters, so work on _orientations
// leaves the placement or database as it was, and the result has to be read through
// getOrientations().
class OrientOptXFace {
 public:
  OrientOptXFace(const RBPlacement& placement, const OrientOptParameters& params);
  // One orientation per database cell.
  OrientOptXFace(const DB& db, const OrientOptParameters& params);

  const std::vector<Orient>& getOrientations() const { return _orientations; }
  unsigned getNumFlips() const { return _numFlips; }
  double getInitialHPWL() const { return _initialHPWL; }
  double getFinalHPWL() const { return _finalHPWL; }

  std::vector<Orient> _orientations;
  OrientOptParameters _params;
  // The three measures stay zero until an optimiser fills them; the constructors measure nothing.
  unsigned _numFlips = 0;
  double _initialHPWL = 0.0;
  double _finalHPWL = 0.0;
};

#endif
