// DEF TRACKS and GCELLGRID statements kept as properties of a cell view.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace norb {
class cellView;
}

struct grTrackPattern {
  bool isX = false;  // x positions: vertical tracks
  int32_t start = 0;
  int32_t count = 0;
  int32_t step = 0;
  std::string layer;
};

struct grGcellGrid {
  bool isX = false;  // lines at x positions
  int32_t start = 0;
  int32_t count = 0;
  int32_t step = 0;
};

std::vector<grGcellGrid> grReadGcellGrid(norb::cellView* view);
std::vector<grTrackPattern> grReadTracks(norb::cellView* view);
