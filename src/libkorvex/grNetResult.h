// The routed result of one net: its segments' gcell paths and layers.
#pragma once

#include <cstdint>
#include <vector>

#include "libkorvex/grPoint.h"

namespace norb {
class net;
}

class grNetResult {
 public:
  struct Segment {
    std::vector<grPoint> points;
    std::vector<int32_t> layers;
    int32_t fromLayer = -1;
    int32_t toLayer = -1;
  };

  grNetResult();
  grNetResult(const grNetResult& other);
  grNetResult& operator=(const grNetResult& other);
  ~grNetResult();

  norb::net* net = nullptr;
  std::vector<Segment> segments;
  std::vector<grPoint> localGcells;
};
