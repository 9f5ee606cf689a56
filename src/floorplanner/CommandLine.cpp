/*
 * Turns the command line into the floorplanner's settings and prints them back as help or as
 * annealer summaries. Small helpers read one option each and leave the member's default in place
 * when the option is absent. The constructor reads options in an order that matters, since some
 * values serve as fallbacks for others or switch them off, and it seeds the random generators
 * last. Out-of-range weights end the process with status 1.
 */
#include "floorplanner/CommandLine.h"

#include <cstdlib>
#include <ctime>
#include <iostream>
#include <sstream>

#include "ZovCommon/paramproc.h"
#include "ZovCommon/zovassert.h"

namespace dovrelfp {

namespace {

// The no-value marker of the system's parameter classes.
constexpr double kNoValue = -1.29384756657;

// A double option that counts: given, with a value, not the no-value marker.
bool doubleOpt(const char* key, int argc, const char** argv, float& out) {
  Param p(key, Param::DOUBLE, argc, argv);
  // The value is tested before out is written, so a caller can pass a member that already holds
  // its default and ignore the result.
  if (!p.found() || p.getDouble() == kNoValue) return false;
  out = static_cast<float>(p.getDouble());
  return true;
}

bool stringOpt(const char* key, int argc, const char** argv, std::string& out) {
  Param p(key, Param::STRING, argc, argv);
  // An option given without a value counts as absent, and out keeps its content.
  if (!p.found() || std::string(p.getString()) == Param::_uninitialized) return false;
  out = p.getString();
  return true;
}

std::string valueText(const Param& p) {
  return p.getValueText() != nullptr ? p.getValueText() : "";
}

bool flag(const char* key, int argc, const char** argv) {
  return Param(key, Param::BOOL, argc, argv).found();
}

}  // namespace

std::string outlineARRange() {
  std::ostringstream os;
  os << "an aspect ratio from " << kLeastOutlineAR << " to " << kMostOutlineAR;
  return os.str();
}

std::string outlineWSRange() {
  std::ostringstream os;
  os << "a percentage above " << kLeastOutlineWS << " up to " << kMostOutlineWS;
  return os.str();
}

Command_Line::Command_Line() { setSeed(); }

Command_Line::Command_Line(int argc, const char** argv) : verb(argc, argv) {
  Param noArgs(Param::NOPARAM, argc, argv);
  (void)noArgs;
  if (!stringOpt("f", argc, argv, inFileName)) inFileName = "TESTS/ami49";
  savePlGiven = stringOpt("savePl", argc, argv, outPlFile);
  saveBrovaPlGiven = stringOpt("saveBrovaPl", argc, argv, brovaPlFile);
  saveBrovaGiven = stringOpt("saveBrova", argc, argv, brovaBaseFile);
  saveGiven = stringOpt("save", argc, argv, baseFile);
  stringOpt("FPrep", argc, argv, FPrep);

  // -s -1 asks for a seed from the time of day.
  Param s("s", Param::STRING, argc, argv);
  // The largest unsigned value doubles as the mark for no fixed seed. It stays when -s is missing,
  // has no text or is -1, so a run without -s is seeded from the clock, unlike a
  // default-constructed object, which uses seed 0.
  unsigned given = 4294967295u;
  if (s.found() && s.getValueText() != nullptr && std::string(s.getValueText()) != "-1")
    requireOptionValue(readUnsignedText(s.getValueText(), given), "s", s.getValueText(),
                       "an unsigned number (or -1: a seed from the time of day)");
  if (given != 4294967295u) {
    getSeed = false;
    // Seeds above 2147483647 become negative here, and setSeed converts them back for srand:
    // 4000000000 is stored as -294967296 and reaches srand as 4000000000 again.
    seed = static_cast<int>(given);
  } else {
    getSeed = true;
  }
  Param n("n", Param::INT, argc, argv);
  iterations = n.found() ? n.getInt() : 1;
  Param mih("maxIterHier", Param::INT, argc, argv);
  if (mih.found()) maxIterHier = mih.getInt();

  timeLimitGiven = doubleOpt("t", argc, argv, timeLimit);
  doubleOpt("timeInit", argc, argv, timeInit);
  // Needs timeInit to be read already: -timeInit 500 without -startTime also starts the annealing
  // at 500.
  if (!doubleOpt("startTime", argc, argv, startTime)) startTime = timeInit;
  doubleOpt("timeCool", argc, argv, timeCool);
  if (doubleOpt("AR", argc, argv, reqdAR)) {
    const Param ar("AR", Param::DOUBLE, argc, argv);
    // The range is tested on the double, not on the float already stored in reqdAR: 10.0000001
    // rounds to 10 as a float and would pass.
    requireOptionValue(ar.getDouble() >= kLeastOutlineAR && ar.getDouble() <= kMostOutlineAR, "AR",
                       valueText(ar), outlineARRange());
    // A fixed outline turns terminal scaling off, and nothing later in this constructor turns it
    // on again.
    scaleTerms = false;
  }
  if (doubleOpt("maxWS", argc, argv, maxWS)) {
    const Param ws("maxWS", Param::DOUBLE, argc, argv);
    // Tested on the double for the same reason: 1000.00001 would round to 1000 as a float. The
    // lower bound itself is refused.
    requireOptionValue(ws.getDouble() > kLeastOutlineWS && ws.getDouble() <= kMostOutlineWS,
                       "maxWS", valueText(ws), outlineWSRange());
  }
  doubleOpt("maxWSHier", argc, argv, maxWSHier);
  usePhyLocHier = flag("usePhyLocHier", argc, argv);
  Param mtl("maxTopLevelNodes", Param::INT, argc, argv);
  if (mtl.found()) maxTopLevelNodes = mtl.getInt();
  minWL = flag("minWL", argc, argv);

  // An absent option short-circuits the range test, so the default weight is not checked.
  if (doubleOpt("areaWeight", argc, argv, areaWeight) && (areaWeight > 1.f || areaWeight < 0.f)) {
    std::cout << "areaWeight should be : 0 <= areaWeight <= 1" << std::endl;
    std::exit(1);
  }
  if (doubleOpt("wireWeight", argc, argv, wireWeight)) {
    if (wireWeight > 1.f || wireWeight < 0.f) {
      std::cout << "wireWeight should be : 0 <= wireWeight <= 1" << std::endl;
      std::exit(1);
    }
    // A wire weight of zero leaves no wirelength to minimize, so it overrides -minWL. This has to
    // come after minWL is read.
    if (wireWeight == 0.f) minWL = false;
  }

  takePl = flag("takePl", argc, argv);
  solveMulti = flag("solveMulti", argc, argv);
  clusterPhysical = flag("clusterPhysical", argc, argv);
  solveTop = flag("solveTop", argc, argv);
  dontClusterMacros = flag("dontClusterMacros", argc, argv);
  soft = flag("soft", argc, argv);
  initQP = flag("initQP", argc, argv);
  fastSP = flag("fastSP", argc, argv);
  compact = flag("compact", argc, argv);
  initCompact = flag("initCompact", argc, argv);

  plotNoNets = flag("plotNoNets", argc, argv);
  plotNoSlacks = flag("plotNoSlacks", argc, argv);
  plotNoNames = flag("plotNoNames", argc, argv);
  // Each of the plotNo options asks for a plot by itself, so -plotNoNets works without -plot.
  plot = flag("plot", argc, argv) || plotNoNets || plotNoSlacks || plotNoNames;
  if (flag("noScaleTerms", argc, argv)) scaleTerms = false;
  // Comes last so that the seed reflects the parsed getSeed and seed.
  setSeed();
}

void Command_Line::setSeed() {
  // With getSeed two calls within the same second give the same sequences, as time counts in whole
  // seconds.
  const long s = getSeed ? static_cast<long>(std::time(nullptr)) : static_cast<long>(seed);
  std::srand(static_cast<unsigned>(s));
  // Both generators start from the same seed; the value is narrowed to int first, so that a time
  // and a stored seed are treated alike.
  srand48(static_cast<long>(static_cast<int>(s)));
}

void Command_Line::printHelp(int, const char** argv) const {
  static const char* const kLines[] = {
      "-f filename",
      "-s int        (give a fixed seed)",
      "-n int        (determine number of runs. default 1)",
      "-t float     (set a time limit on the annealing run)",
      "-FPrep {SeqPair | BTree | Best} (floorplan representation default: Best)",
      "-save basefilename       (save design in bookshelf format)",
      "-savePl baseFilename     (save .pl file of solution)",
      "-saveBrovaPl basefilename (save .pl in Brova format)",
      "-saveBrova basefilename   (save design in Brova format)",
      "-plot         (plot the output solution to out.plt file)",
      "-plotNoNets   (plot without the nets)",
      "-plotNoSlacks (plot without slacks info)",
      "-plotNoNames  (plot without name of blocks)",
      "-timeInit float  (initial normalizing time: default 30000)",
      "-startTime float (annealing initial time: default timeInit)",
      "-timeCool float  (annealing cool time: default 0.01",
      "-AR float  (required Aspect Ratio of fixed outline: default no Fixed Outline)",
      "-maxWS float (maxWS(%) allowed if fixed outline constraints)",
      "-maxWSHier float (maxWS(%) for each hierarchical block)",
      "-usePhyLocHier (use physical locs which updating locs of sub-blocks of clustered blocks)",
      "-maxTopLevelNodes int (max # top level nodes during clustering)",
      "-maxIterHier int (max # of iterations in hierarchical mode to satisfy fixed-outline)",
      "-minWL        (minimize WL default turned off)",
      "-wireWeight float  (default 0.4)",
      "-areaWeight float  (default 0.4)",
      "-soft         (soft Blocks present in input default no)",
      "-initQP       (start the annealing with a QP solution)",
      "-fastSP       (use O(nlog n) algo for sequence pair evaluation)",
      "-takePl       (take a placement and convert to sequence pair for use as initial solution)",
      "-solveMulti   (solve as multiLevel heirarchy)",
      "-clusterPhysical (use Physical Heirarchy)",
      "-dontClusterMacros (keep Macros out of Clustering)",
      "-solveTop     (solve only top level of heirarchy)",
      "-compact      (compact the final solution)",
      "-initCompact  (construct initial SP by compaction)",
      "-snapToGrid   (snap to row and site grid)"};
  // Accepts a null argv or a null program name and prints an empty first line instead.
  std::cerr << (argv && argv[0] ? argv[0] : "") << "\n";
  for (const char* l : kLines) std::cerr << l << "\n";
  std::cerr << std::endl;
}

namespace {
const char* yesNo(bool b) { return b ? "Yes" : "No"; }
}  // namespace

void Command_Line::printAnnealerParams() const {
  std::cout << "Annealer Parameters: \n";
  std::cout << "   normalizing Time:  " << timeInit << "\n";
  std::cout << "   start Time:        " << startTime << "\n";
  std::cout << "   cooling Time:      " << timeCool << "\n";
  std::cout << "   fixed-outline?     " << yesNo(reqdAR != -9999.f) << "\n";
  // -9999 in reqdAR means that no outline is fixed. Ratio and whitespace are printed just for a
  // fixed outline, where they apply.
  if (reqdAR != -9999.f) {
    std::cout << "    -reqd Aspect Ratio:  " << reqdAR << "\n";
    std::cout << "    -maximum WS:         " << maxWS << "%\n";
  }
  std::cout << "   minimize WL?       " << yesNo(minWL) << "\n";
  if (minWL) {
    std::cout << "    -wireWeight =  " << wireWeight << "\n";
    std::cout << "    -areaWeight =  " << areaWeight << "\n";
  }
  std::cout << "   scale terminals?        " << yesNo(scaleTerms) << "\n";
  std::cout << "   soft blks exist?        " << yesNo(soft) << "\n";
  std::cout << "   use initial placement?  " << yesNo(takePl) << "\n";
  std::cout << "   compact init plmt?      " << yesNo(initCompact) << "\n";
  std::cout << "   compact final plmt?     " << yesNo(compact) << "\n";
  std::cout << "   use quad-pl as initial? " << yesNo(initQP) << "\n";
  std::cout << std::endl;
}

// The compact variant prints the ratio even when it is -9999, explains that value in the text, and
// leaves out the area weight.
void Command_Line::printAnnealerParamsClassic() const {
  std::cout << "Annealer Params: \n";
  std::cout << "\tnormalizing Time  " << timeInit << "\n";
  std::cout << "\tstart Time        " << startTime << "\n";
  std::cout << "\tcooling Time      " << timeCool << "\n";
  std::cout << "\treqd Aspect Ratio " << reqdAR << " (-9999 means no fixed shape)\n";
  std::cout << "\tminimize WL       " << (minWL ? 1 : 0);
  if (minWL) std::cout << "   :  wireWeight = " << wireWeight;
  std::cout << "\n";
  std::cout << "\tmaximum WS        " << maxWS << "% (only for fixed-outline)\n";
  std::cout << std::endl;
}

// Changes the fields alone: the generators keep their state until setSeed is called, which then
// uses the stored seed instead of the clock. minWL is left as it is, so the caller decides whether
// wirelength counts.
void Command_Line::setBinFloorplanning() {
  getSeed = false;
  scaleTerms = false;
  soft = true;
  solveMulti = true;
  solveTop = true;
  areaWeight = 0.35f;
  wireWeight = 0.4f;
  initCompact = true;
  compact = false;
  maxIterHier = 5;
}

}  // namespace dovrelfp
