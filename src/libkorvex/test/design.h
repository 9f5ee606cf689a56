// A small hand-built design: a library with routing layers and a top view.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "norb/cellView.h"
#include "norb/techFile.h"

struct Design {
  norb::library lib{"lib"};
  norb::cellView top{&lib, "top"};

  explicit Design(norb::Rect boundary = {0, 0, 1000, 1000}) { top.setBoundary(boundary); }

  void layer(int32_t n, const std::string& name, int32_t dir, int32_t pitch, int32_t width = 0,
             int32_t spacing = 0, int32_t offset = 0, const std::string& purpose = "net",
             int32_t type = norb::routingLayerType) {
    norb::layerRec r;
    r.name = name;
    r.purpose = purpose;
    r.type = type;
    r.dir = dir;
    r.pitch = pitch;
    r.width = width;
    r.spacing = spacing;
    r.offset = offset;
    lib.getTechFile()->addLayer(n, r);
  }
};

// Output of a block of calls, standard output and standard error apart.
struct Captured {
  std::string out;
  std::string err;
};

template <class F>
Captured capture(F&& f) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  f();
  Captured c;
  c.out = testing::internal::GetCapturedStdout();
  c.err = testing::internal::GetCapturedStderr();
  return c;
}
