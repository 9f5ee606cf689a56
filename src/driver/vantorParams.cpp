/*
 * Turns the command line into the driver's settings, all inside the constructor. Fields start from
 * the defaults in the class, and options found by name in argv then change them. Orientation
 * options are read in a set order so that a later one can undo an earlier one, and a help request
 * ends the reading early. A small stream operator prints a summary of the main choices. The
 * placement run later takes its phases and saves from these fields.
 */
#include "driver/vantorParams.h"

#include <climits>
#include <cstdlib>
#include <iostream>
#include <string>

#include "ZovCommon/paramproc.h"
#include "ZovCommon/zovassert.h"
#include "driver/outputNames.h"

namespace {

void printOptionList(std::ostream& os) {
  os << " Available Vantor parameters: "
     << "\n"
     << " -verb <1_1_1,1_2_3 etc>     - verbosity\n"
     << " -seed <unsigned> - set the random seed to this\n"
     << " -save            - output will be saved into files with base out\n"
     << " -saveXorder      - output will be saved into left2right.ord\n"
     << " -saveBeforeLegal - output before legalization will be saved into files with base "
        "outBeforeLegal\n"
     << " -saveBeforeRI    - output before Row Ironing will be saved into files with base "
        "outBeforeRI\n"
     << " -savePl          - if LEF/DEF input, then save placement files as well\n"
     << " -saveAsBookshelf <filename>  - save a copy of the benchmark in bookshelf format\n"
     << " -saveAsFloorplan - save the placed design as a floorplanning instance "
        "(.nets, .blocks, .pl)\n"
     << " -noFixOr         - request cell flipping be skipped after placement\n"
     << " -fixOr           - request cell flipping after placement\n"
     << " -noSwapping      - request no greedy swapping after placement\n"
     << " -skipLegal       - do not remove any overlaps in existing placement\n"
     << " -printOverlaps   - print the bounding boxes of any overlaps detected\n"
     << " -noRowIroning    - skip row ironing\n"
     << " -snapToSites     - snap cells to sites once more after legalization\n"
     << " -ispd05          - meta-option: cell orientations are not changed\n"
     << " -keepDB          - keep the DB around during Brova for LEF/DEF input\n"
     << " -num <unsigned>  - repeat everything this many times\n"
     << " -log <filename>  - print all output to a file instead of the screen\n"
     << "\n";
}

void metaOption(const char* name, const char* effect) {
  std::cout << "Meta-Option \"" << name << "\" detected:\n" << effect << "\n";
}

}  // namespace

VantorParams::VantorParams(int argc, const char** argv) : verb(argc, argv) {
  Param noArgs(Param::NOPARAM, argc, argv);
  Param help("help", Param::BOOL, argc, argv);
  Param h("h", Param::BOOL, argc, argv);
  // Here the constructor only returns and does not end the program. The fields keep their in-class
  // defaults, except verb, which the initialiser list has already built from the arguments.
  if (noArgs.found() || help.found() || h.found()) {
    printOptionList(std::cout);
    return;
  }

  // This must come before the -noFixOr and -fixOr checks, because it clears fixOr as a default
  // that an explicit option may still override.
  if (Param("ispd05", Param::BOOL, argc, argv).found()) {
    fixOr = false;
    ispd05 = true;
    metaOption("ispd05", "  - cell orientations will not be changed");
  }
  if (Param("faster", Param::BOOL, argc, argv).found()) {
    faster = true;
    metaOption("faster", "  - extra Row Ironing passes disabled");
  }
  if (Param("noFixOr", Param::BOOL, argc, argv).found()) fixOr = false;
  // Read last, so it wins: -ispd05 -fixOr and -noFixOr -fixOr both end with fixOr true, whatever
  // their order on the command line.
  if (Param("fixOr", Param::BOOL, argc, argv).found()) fixOr = true;

  const unsigned stopAtBins = unsignedOption("stopAtBins", argc, argv);
  // Zero and UINT_MAX both count as no early stop. A value such as 50 makes this false, and the
  // run then skips legalisation, swapping, flipping and row ironing.
  completePlacement = stopAtBins == 0 || stopAtBins == UINT_MAX;

  save = Param("save", Param::BOOL, argc, argv).found();
  noRowIroning = Param("noRowIroning", Param::BOOL, argc, argv).found();
  saveXorder = Param("saveXorder", Param::BOOL, argc, argv).found();

  const unsigned num = unsignedOption("num", argc, argv);
  // UINT_MAX stands for no usable -num and gives one run, while an explicit 0 is kept and checked
  // below.
  numRuns = num == UINT_MAX ? 1 : num;
  // No run writes nothing: -num 0 only reads the design.
  if (numRuns == 0) {
    // Names an option that asks for a run's files, or is empty. With zero runs such files would
    // never be produced, so the requirement below holds only for an empty name.
    const std::string asked = runOutputOption(argc, argv);
    requireOptionValue(asked.empty(), "num", "0",
                       "a number of runs from 1 up (-num 0 only reads the design, and " + asked +
                           " asks for the files of a run)");
  }

  saveAsFloorplan = Param("saveAsFloorplan", Param::BOOL, argc, argv).found();
  StringParam bookshelf("saveAsBookshelf", argc, argv);
  if (bookshelf.found()) saveAsBookshelf = bookshelf.getString();

  savePl = Param("savePl", Param::BOOL, argc, argv).found();
  greedySwapping = !Param("noSwapping", Param::BOOL, argc, argv).found();
}

std::ostream& operator<<(std::ostream& os, const VantorParams& p) {
  auto tf = [](bool b) { return b ? "true" : "false"; };
  // Row ironing is stored as a negative, so it is inverted here to read like the other lines.
  os << "VantorParams:"
     << "\n  Verbosity:     " << p.verb << "\n  Save:          " << tf(p.save)
     << "\n  Cell Flipping: " << tf(p.fixOr) << "\n  Greedy Cell Swapping: " << tf(p.greedySwapping)
     << "\n  Row Ironing:   " << tf(!p.noRowIroning) << "\n";
  return os;
}
