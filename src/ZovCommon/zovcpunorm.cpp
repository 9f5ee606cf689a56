#include "ZovCommon/zovcpunorm.h"

#include <cstdio>
#include <memory>

#include "ZovCommon/r250.h"
#include "ZovCommon/verbosity.h"
#include "ZovCommon/zovtimer.h"

double CPUNormalizer::_totTime = 0;
unsigned CPUNormalizer::_numUpdates = 0;

namespace {
// The benchmark's user seconds on the reference machine.
constexpr double kReferenceSeconds = 0.41;
constexpr unsigned kArraySize = 500000;
constexpr unsigned kSteps = 166666;
}  // namespace

void CPUNormalizer::update() {
  Timer tm(0);
  if (_numUpdates > 10000) {
    _numUpdates = 0;
    _totTime = 0;
  }
  {
    std::unique_ptr<int[]> a1(new int[kArraySize]);
    std::unique_ptr<int[]> a2(new int[kArraySize]);
    std::unique_ptr<int[]> a3(new int[kArraySize]);
    RandomRawUnsigned ru("CPUNormalizer::update(),ru", 999, Verbosity("silent"));
    for (unsigned i = 0; i < kSteps; ++i) {
      unsigned k = static_cast<unsigned>(ru) % kArraySize;
      a3[k] = 0;
      a1[k] = static_cast<int>(i / 3);
      a2[k] = static_cast<int>(i * i);
    }
    // Keep the stores: the arrays are freed unread.
    asm volatile("" : : "r"(a1.get()), "r"(a2.get()), "r"(a3.get()) : "memory");
  }
  tm.stop();
  double u = tm.getUserTime();
  // The kernel splits CPU time into user and system time by clock-tick
  // samples: a run shorter than a tick (page faults on the arrays are system
  // time) can show none as user time. Its whole CPU time is then the measure.
  if (u <= 0) u += tm.getSysTime();
  // A failed measurement stays failed: adding to -1 would give a wrong factor.
  if (u > 0 && _totTime >= 0)
    _totTime += u;
  else
    _totTime = -1;
  ++_numUpdates;
}

double CPUNormalizer::getNormalizingFactor() {
  // Asked before any measurement: measure now rather than divide 0 by 0.
  if (_numUpdates == 0) update();
  return static_cast<double>(_numUpdates) * kReferenceSeconds / _totTime;
}

CPUNormalizer::operator char const*() const {
  if (_totTime < 0) {
    _text = " CPU time normalizer failed \n";
  } else {
    char buf[160];
    std::snprintf(buf, sizeof buf,
                  "# Run-time conversion to Ultra-1 @143.5/71.5MHz, SunProCC4.2/-O5 : %f \n",
                  getNormalizingFactor());
    _text = buf;
  }
  return _text.c_str();
}
