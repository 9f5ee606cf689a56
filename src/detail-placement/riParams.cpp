/*
 * Sets up, checks and prints the options that steer row ironing. The constructor with arguments
 * starts from its own defaults, lets the small placer's parameters and the verbosity read the same
 * command line, and then overrides whatever was given. The limits are tested after the numbers are
 * read and before the switches are applied. The small placer's verbosity is derived last, from the
 * verbosity of ironing itself.
 */
#include "riParams.h"

#include <climits>
#include <cstdlib>
#include <iostream>
#include <string>

#include "ZovCommon/paramproc.h"
#include "ZovCommon/zovassert.h"

namespace {

// The value of an unsigned option; 4294967295 counts as not given.
void readIronOption(const char* key, unsigned& member, int argc, const char** argv) {
  const unsigned n = unsignedOption(key, argc, argv);
  if (n != UINT_MAX) member = n;
}

}  // namespace

RowIroningParameters::RowIroningParameters()
    : passes(1),
      windowSize(7),
      overlap(2),
      twoDim(false),
      mixed(false),
      cluster(false),
      useDP(false),
      leftToRightFirst(true),
      verb("1_1_1") {
  smPlParams.verb = Verbosity("0_0_0");
}

// These defaults differ from those of the constructor without arguments: window 12, overlap 4 and
// dynamic programming on, against window 7, overlap 2 and dynamic programming off.
RowIroningParameters::RowIroningParameters(int argc, const char** argv)
    : passes(1),
      windowSize(12),
      overlap(4),
      twoDim(false),
      mixed(false),
      cluster(false),
      useDP(true),
      leftToRightFirst(true),
      smPlParams(argc, argv),
      verb(argc, argv) {
  Param noParam(Param::NOPARAM, argc, argv);
  Param help("help", Param::BOOL, argc, argv);
  Param h("h", Param::BOOL, argc, argv);
  Param twoDimP("ironTwoDim", Param::BOOL, argc, argv);
  Param mixedP("ironMixed", Param::BOOL, argc, argv);
  Param clusterP("ironCluster", Param::BOOL, argc, argv);
  Param noDPP("ironNoDP", Param::BOOL, argc, argv);
  // The help names the option -ironRightToLeftFirst; the older key is kept.
  Param rtlP("ironRightToLeftFirst", Param::BOOL, argc, argv);
  Param ltrP("ironLeftToRightFirst", Param::BOOL, argc, argv);
  if (noParam.found() || help.found() || h.found()) {
    std::cout << " Row Ironing Parameters: "
              << "\n\t -ironPasses <unsigned> "
              << "\n\t -ironWindow <unsigned> "
              << "\n\t -ironOverlap <unsigned> "
              << "\n\t -ironTwoDim "
              << "\n\t -ironMixed    (1D and 2D) "
              << "\n\t -ironCluster "
              << "\n\t -ironNoDP "
              << "\n\t -ironRightToLeftFirst "
              << "\n\t -ironLeftToRightFirst (the default) " << std::endl;
    // A call for help, or one without parameters, ends here with the defaults in place and
    // smPlParams.verb as its own constructor left it.
    return;
  }
  readIronOption("ironPasses", passes, argc, argv);
  readIronOption("ironWindow", windowSize, argc, argv);
  readIronOption("ironOverlap", overlap, argc, argv);
  // The limits of ironRows, checked before any placement is made.
  zovuserfatal(windowSize >= 2 && windowSize <= 19,
               "-ironWindow " << windowSize << ": Row ironing window size must be >1 and <20");
  // The test also covers defaults: -ironWindow 4 alone fails, since the overlap is still 4, and
  // needs a smaller -ironOverlap beside it. An overlap of 0 is allowed.
  zovuserfatal(overlap < windowSize, "-ironOverlap " << overlap << ", -ironWindow " << windowSize
                                                     << ": Row ironing overlap must be smaller "
                                                        "than window size");
  zovuserfatal(passes <= 19, "-ironPasses " << passes << ": Row ironing cannot have 20+ passes");
  if (twoDimP.found()) twoDim = true;
  if (mixedP.found()) mixed = true;
  if (clusterP.found()) cluster = true;
  if (noDPP.found()) useDP = false;
  if (rtlP.found() || ltrP.found()) leftToRightFirst = false;
  smPlParams.verb = verb;
  // The small placer runs once per window, so it gets a tenth of each level: 30 here reaches it as
  // 3.
  smPlParams.verb.forActions /= 10;
  smPlParams.verb.forSysRes /= 10;
  smPlParams.verb.forMajStats /= 10;
}

std::ostream& operator<<(std::ostream& os, const RowIroningParameters& p) {
  os << " Row ironing parameters : "
     << "\n   Num. passes    : " << p.passes << "\n   Window size    : " << p.windowSize
     << "\n   Overlap        : " << p.overlap << "\n   Two Dimensional: " << p.twoDim
     << "\n   Mixed(1D&2D)   : " << p.mixed << "\n   Cluster        : " << p.cluster
     << "\n   Use DP         : " << p.useDP << "\n   Verbosity      : " << p.verb << std::endl;
  return os;
}
