// Adds the user CPU seconds of a scope to one of the placer's run-time
// accumulators.
#ifndef TOPDOWN_TIMEDSCOPE_H
#define TOPDOWN_TIMEDSCOPE_H

#include "ZovCommon/zovtimer.h"

struct TimedScope {
  explicit TimedScope(double& accumulator) : acc(accumulator) {}
  TimedScope(const TimedScope&) = delete;
  TimedScope& operator=(const TimedScope&) = delete;
  ~TimedScope() {
    t.stop();
    acc += t.getUserTime();
  }
  double& acc;
  Timer t;
};

#endif
