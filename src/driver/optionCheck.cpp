#include "driver/optionCheck.h"

#include <strings.h>

#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "RBPlace/RBPlacePlot.h"
#include "RBPlace/rbplace.h"
#include "ZovCommon/fileAccess.h"
#include "ZovCommon/paramproc.h"
#include "ZovCommon/zovassert.h"
#include "detail-placement/riParams.h"
#include "driver/inputKind.h"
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

struct NoEffectOption {
  const char* key;
  Param::Type type;
  const char* why;
};

const char kMultilevelUnused[] = "the multilevel partitioner does not use it";
const char kNoDetailPlot[] = "no plot of a run reads it";

// Options that are read and checked but that nothing uses: those of the
// multilevel partitioner's help text, and the detailed plots' flags.
const NoEffectOption kNoEffect[] = {
    {"mlTimeLimit", Param::DOUBLE, kMultilevelUnused},
    {"mlNetThreshold", Param::UNSIGNED, kMultilevelUnused},
    {"mlClusterToTerminals", Param::UNSIGNED, kMultilevelUnused},
    {"maxNumPassesAtBottom", Param::UNSIGNED, kMultilevelUnused},
    {"vcNumFailures", Param::UNSIGNED, kMultilevelUnused},
    {"vcImproveRatio", Param::DOUBLE, kMultilevelUnused},
    {"vc1ClusterRatio", Param::DOUBLE, kMultilevelUnused},
    {"vc1FirstLevel", Param::UNSIGNED, kMultilevelUnused},
    {"vc1LevelGrowth", Param::DOUBLE, kMultilevelUnused},
    {"vc2ClusterRatio", Param::DOUBLE, kMultilevelUnused},
    {"vc2FirstLevel", Param::UNSIGNED, kMultilevelUnused},
    {"vc2LevelGrowth", Param::DOUBLE, kMultilevelUnused},
    {"dpPlotNodes", Param::BOOL, kNoDetailPlot},
    {"dpPlotNodesNames", Param::BOOL, kNoDetailPlot},
    {"dpPlotNets", Param::BOOL, kNoDetailPlot},
    {"dpPlotSiteMap", Param::BOOL, kNoDetailPlot},
    {"dpPlotRows", Param::BOOL, kNoDetailPlot},
};

const char kLefDefNetlist[] = "the netlist of a LEF/DEF design is built without a net threshold";

// Options of the Bookshelf netlist that the netlist of a LEF/DEF design,
// built from its database, does not read.
const NoEffectOption kNoEffectOnLefDef[] = {
    {"hgNetThreshold", Param::UNSIGNED, kLefDefNetlist},
    {"skipNetsLargerThan", Param::UNSIGNED, kLefDefNetlist},
    {"hgRmBigNets", Param::BOOL, kLefDefNetlist},
};

bool isFloorplanningInstance(int argc, const char** argv) {
  StringParam f("f", argc, argv);
  if (!f.found()) return false;
  return !zov_files::hasExtension(f.getString(), ".aux");
}

// An .aux file that names a LEF/DEF design (one that cannot be read is
// reported when the run reads it).
bool isLefDefInput(int argc, const char** argv) {
  StringParam f("f", argc, argv);
  if (!f.found() || !zov_files::hasExtension(f.getString(), ".aux")) return false;
  return peekInputKind(f.getString()) == InputKind::LefDef;
}

// The options without effect for this command line's input.
std::vector<const NoEffectOption*> noEffectOptions(int argc, const char** argv) {
  std::vector<const NoEffectOption*> options;
  for (const NoEffectOption& o : kNoEffect) options.push_back(&o);
  if (isLefDefInput(argc, argv))
    for (const NoEffectOption& o : kNoEffectOnLefDef) options.push_back(&o);
  return options;
}

}  // namespace

dovrelfp::Command_Line floorplanningOptions(int argc, const char** argv) {
  dovrelfp::Command_Line options(argc, argv);
  if (options.getSeed) std::srand(1);
  return options;
}

namespace {

// The option sets of a run, built from the command line, and the options the
// driver reads itself: under a recorder, every option the program reads.
// Returns the number of options given that have no effect.
unsigned readEveryOption(int argc, const char** argv) {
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
    // The placer's netlist keeps its lists in index order or as read.
    const std::pair<const char*, unsigned> sorts[] = {{"hgNodeSort", placement.nodeSortMethod},
                                                      {"hgEdgeSort", placement.edgeSortMethod}};
    for (const auto& [key, method] : sorts)
      if (method != HGraphParameters::NoSort && method != HGraphParameters::ByIndex)
        requireOptionValue(false, key, StringParam(key, argc, argv).getString(), "index or none");
    Plotters::RBPlacePlotter::Parameters plots(argc, argv, false);
    // The floorplanner's own options count only for a floorplanning instance.
    if (isFloorplanningInstance(argc, argv)) floorplanningOptions(argc, argv);
  }
  for (const DriverOption& o : kDriverOptions) Param(o.key, o.type, argc, argv);
  unsigned noEffect = 0;
  for (const NoEffectOption* o : noEffectOptions(argc, argv)) {
    if (!Param(o->key, o->type, argc, argv).found()) continue;
    zovwarn(false, "Option -" << o->key << " has no effect: " << o->why);
    ++noEffect;
  }
  return noEffect;
}

}  // namespace

unsigned checkCommandLine(int argc, const char** argv) {
  // Whatever an option set refuses here is the user's doing.
  zov_report::UserErrorScope userErrors;
  OptionRecorder recorder;
  const unsigned warnings = readEveryOption(argc, argv);
  return warnings + recorder.reportUnread(argc, argv);
}

std::vector<std::string> optionsRead(int argc, const char** argv) {
  zov_report::UserErrorScope userErrors;
  OptionRecorder recorder;
  readEveryOption(argc, argv);
  const std::vector<const NoEffectOption*> noEffect = noEffectOptions(argc, argv);
  std::vector<std::string> keys;
  for (const std::string& key : recorder.keys()) {
    bool used = true;
    for (const NoEffectOption* o : noEffect) used = used && strcasecmp(o->key, key.c_str()) != 0;
    if (used) keys.push_back(key);
  }
  return keys;
}
