// Conversion of this machine's CPU seconds into seconds of a fixed reference
// machine, measured once per process by a small built-in benchmark.
#ifndef ZOVCOMMON_ZOVCPUNORM_H
#define ZOVCOMMON_ZOVCPUNORM_H

#include <string>

class CPUNormalizer {
 public:
  // Runs the benchmark once and adds its user time.
  static void update();
  // Reference seconds per CPU second of this machine; negative after a failed
  // measurement.
  static double getNormalizingFactor();

  // The factor as a comment line, or the failure line.
  operator char const*() const;

  // Summed benchmark user time (-1: measurement failed) and number of runs.
  static double _totTime;
  static unsigned _numUpdates;

 private:
  mutable std::string _text;
};

#endif
