// The floorplanner's options, read by every floorplanner component.
#ifndef FLOORPLANNER_COMMANDLINE_H
#define FLOORPLANNER_COMMANDLINE_H

#include <string>

#include "ZovCommon/verbosity.h"

namespace dovrelfp {

// The fixed outline that -AR and -maxWS give an instance on the command line:
// the aspect ratios of the placer's generated layouts, and a whitespace (in
// percent of the blocks' area) that leaves the outline some area and makes it
// at most 11 times the blocks' area, so that its rows (which grow with the
// square root of the area) stay within about three times those of the
// default.
constexpr double kLeastOutlineAR = 0.1;
constexpr double kMostOutlineAR = 10.0;
constexpr double kLeastOutlineWS = -100.0;  // excluded
constexpr double kMostOutlineWS = 1000.0;
// The two ranges in words ("an aspect ratio from 0.1 to 10").
std::string outlineARRange();
std::string outlineWSRange();

class Command_Line {
 public:
  // Defaults only; seeds both process generators with 0.
  Command_Line();
  // Refuses (exit status 1) an -AR or -maxWS outside the outline's ranges.
  Command_Line(int argc, const char** argv);
  Command_Line(const Command_Line&) = default;
  Command_Line& operator=(const Command_Line&) = default;

  // Seeds rand and the 48-bit generators: the time of day with getSeed,
  // else seed.
  void setSeed();
  void printHelp(int argc, const char** argv) const;
  void printAnnealerParams() const;
  void printAnnealerParamsClassic() const;
  // The fixed settings of a placer bin's floorplanning run (hierarchical,
  // soft blocks, initial compaction, area/wire weights 0.35/0.4, the seed
  // as given); outline, whitespace and representation stay the caller's.
  void setBinFloorplanning();

  bool getSeed = false;
  bool timeLimitGiven = false;
  bool soft = false;
  bool initQP = false;
  std::string inFileName;
  std::string outPlFile;
  std::string brovaPlFile;
  std::string brovaBaseFile;
  std::string baseFile;
  std::string FPrep = "Best";
  int seed = 0;
  int iterations = 1;
  int maxIterHier = 10;
  float timeLimit = 0.f;
  bool plot = false;
  bool plotNoNets = false;
  bool plotNoSlacks = false;
  bool plotNoNames = false;
  bool savePlGiven = false;
  bool saveBrovaPlGiven = false;
  bool saveBrovaGiven = false;
  bool saveGiven = false;
  bool takePl = false;
  bool solveMulti = false;
  bool clusterPhysical = false;
  bool solveTop = false;
  float maxWSHier = 15.f;
  bool usePhyLocHier = false;
  bool dontClusterMacros = false;
  int maxTopLevelNodes = -9999;
  float timeInit = 30000.f;
  float timeCool = 0.01f;
  float startTime = 30000.f;
  float reqdAR = -9999.f;
  float maxWS = 15.f;
  bool minWL = false;
  float areaWeight = 0.4f;
  float wireWeight = 0.4f;
  bool fastSP = false;
  bool lookAheadFP = false;
  bool initCompact = false;
  bool compact = false;
  Verbosity verb;
  bool packLeft = true;
  bool packBelow = true;
  bool scaleTerms = true;
};

}  // namespace dovrelfp

#endif
