// The driver's own options: which phases run after global placement, what is
// saved, how often the whole flow repeats, and the notes printed after the
// runs.
#ifndef DRIVER_VANTORPARAMS_H
#define DRIVER_VANTORPARAMS_H

#include <cstdint>
#include <iosfwd>
#include <sstream>
#include <string>

#include "ZovCommon/paramproc.h"
#include "ZovCommon/verbosity.h"

class VantorParams {
 public:
  VantorParams(int argc, const char** argv);
  ~VantorParams() = default;

  Verbosity verb;
  bool save = false;
  bool savePl = false;
  std::string saveAsBookshelf;
  bool fixOr = true;
  bool greedySwapping = true;
  bool noRowIroning = false;
  bool saveXorder = false;
  bool completePlacement = true;
  bool ispd05 = false;
  std::uint32_t numRuns = 1;
  bool saveAsFloorplan = false;
  bool faster = false;
  std::ostringstream notes;
};

std::ostream& operator<<(std::ostream& os, const VantorParams& p);

#endif
