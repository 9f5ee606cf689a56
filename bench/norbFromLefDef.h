// Fills the stand-in cell database from a LEF library and a placed DEF:
// routing layers, cells with their pin ports and obstructions, tracks, the
// die area, components, IO pins, nets, special-net wiring and blockages.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "norb/cellView.h"

struct NorbDesign {
  std::unique_ptr<norb::library> lib;
  std::vector<std::unique_ptr<norb::cellView>> masters;
  std::unique_ptr<norb::cellView> top;
};

// False with a message in err when a file cannot be read or names something
// that does not exist, or when a component is not placed.
bool loadNorbFromLefDef(const std::string& lefFile, const std::string& defFile, NorbDesign& out,
                        std::string& err);
