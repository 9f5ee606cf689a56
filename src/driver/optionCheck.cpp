#include "driver/optionCheck.h"

#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include "RBPlace/RBPlacePlot.h"
#include "RBPlace/rbplace.h"
#include "ZovCommon/fileAccess.h"
#include "ZovCommon/paramproc.h"
#include "ZovCommon/zovassert.h"
#include "detail-placement/riParams.h"
#include "driver/vantorParams.h"
#include "floorplanner/CommandLine.h"
#include "topdown/brovaParams.h"

namespace {

struct DriverOption {
  const char* key;
  Param::Type type;
};

// Options the driver reads itself while a run goes on.
const DriverOption kDriverOptions[] = {
    {"f", Param::STRING},
    {"log", Param::STRING},
    {"seed", Param::UNSIGNED},
    {"h", Param::BOOL},
    {"help", Param::BOOL},
    {"keepDB", Param::BOOL},
    {"selectSoft", Param::BOOL},
    {"skipLegal", Param::BOOL},
    {"snapToSites", Param::BOOL},
    {"printOverlaps", Param::BOOL},
    {"saveBeforeLegal", Param::BOOL},
    {"saveBeforeRI", Param::BOOL},
    {"freeshapeFloorplan", Param::BOOL},
    // Flags that may be followed by the base name of their plot.
    {"plotFPOutlines", Param::BOOL},
    {"plotFPOutlines", Param::STRING},
    {"plotCutLines", Param::BOOL},
    {"plotCutLines", Param::STRING},
    // Plots and maps, each with its base name.
    {"plotNets", Param::STRING},
    {"plotNodes", Param::STRING},
    {"plotNodesWNoFiller", Param::STRING},
    {"plot", Param::STRING},
    {"plotNodesWNames", Param::STRING},
    {"plotWNames", Param::STRING},
    {"plotSites", Param::STRING},
    {"plotNodesWSites", Param::STRING},
    {"plotRows", Param::STRING},
    {"plotCongMap", Param::STRING},
    {"plotCongMapGP", Param::STRING},
    {"plotCongMapXPM", Param::STRING},
    {"plotFSFP", Param::STRING},
};

// Options of the multilevel partitioner's help text that are read and
// checked but that nothing uses.
const DriverOption kNoEffect[] = {
    {"mlTimeLimit", Param::DOUBLE},
    {"mlNetThreshold", Param::UNSIGNED},
    {"mlClusterToTerminals", Param::UNSIGNED},
    {"vcNumFailures", Param::UNSIGNED},
    {"vcImproveRatio", Param::DOUBLE},
    {"vc1ClusterRatio", Param::DOUBLE},
    {"vc1FirstLevel", Param::UNSIGNED},
    {"vc1LevelGrowth", Param::DOUBLE},
    {"vc2ClusterRatio", Param::DOUBLE},
    {"vc2FirstLevel", Param::UNSIGNED},
    {"vc2LevelGrowth", Param::DOUBLE},
};

bool isFloorplanningInstance(int argc, const char** argv) {
  StringParam f("f", argc, argv);
  if (!f.found()) return false;
  return !zov_files::hasExtension(f.getString(), ".aux");
}

}  // namespace

dovrelfp::Command_Line floorplanningOptions(int argc, const char** argv) {
  dovrelfp::Command_Line options(argc, argv);
  if (options.getSeed) std::srand(1);
  return options;
}

unsigned checkCommandLine(int argc, const char** argv) {
  // Whatever an option set refuses here is the user's doing.
  zov_report::UserErrorScope userErrors;
  OptionRecorder recorder;
  // Before the partitioners' registries, whose refusals list names the
  // placer refuses in turn.
  refuseNonFMPartitioner(argc, argv);
  {
    {
      // The driver has read its own options already and printed their notes.
      std::ostringstream notes;
      std::streambuf* out = std::cout.rdbuf(notes.rdbuf());
      VantorParams driver(argc, argv);
      std::cout.rdbuf(out);
    }
    BrovaParameters placer(argc, argv);
    RowIroningParameters ironing(argc, argv);
    RBPlacement::Parameters placement(argc, argv);
    Plotters::RBPlacePlotter::Parameters plots(argc, argv, true);
    // The floorplanner's own options count only for a floorplanning instance.
    if (isFloorplanningInstance(argc, argv)) floorplanningOptions(argc, argv);
  }
  for (const DriverOption& o : kDriverOptions) Param(o.key, o.type, argc, argv);
  unsigned warnings = 0;
  for (const DriverOption& o : kNoEffect) {
    if (!Param(o.key, o.type, argc, argv).found()) continue;
    zovwarn(false, "Option -" << o.key
                              << " has no effect: the multilevel partitioner does not "
                                 "use it");
    ++warnings;
  }
  return warnings + recorder.reportUnread(argc, argv);
}
