// Options of row ironing.
#ifndef DETAIL_PLACEMENT_RIPARAMS_H
#define DETAIL_PLACEMENT_RIPARAMS_H

#include <iosfwd>

#include "ZovCommon/verbosity.h"
#include "small-placement/baseSmallPl.h"

class RowIroningParameters {
 public:
  RowIroningParameters();
  RowIroningParameters(int argc, const char** argv);
  RowIroningParameters(const RowIroningParameters&) = default;
  RowIroningParameters& operator=(const RowIroningParameters&) = default;

  unsigned passes;
  unsigned windowSize;
  unsigned overlap;
  bool twoDim;
  bool mixed;
  bool cluster;
  bool useDP;
  bool leftToRightFirst;
  // Ironing selects the algorithm here even through a read-only reference;
  // the choice stays in the caller's set.
  mutable BaseSmallPlacer::Parameters smPlParams;
  Verbosity verb;
};

std::ostream& operator<<(std::ostream& os, const RowIroningParameters& p);

#endif
