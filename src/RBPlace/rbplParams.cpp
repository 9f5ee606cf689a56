/*
 * Turns command-line options into placement parameters and prints them back. The constructor lets
 * the base class and the verbosity member read the same arguments, then declares its own options
 * and overwrites a field only when its option was given. Text values pass through small parsers
 * that either accept the whole string or refuse it, and a refused value is reported as the user's
 * error. The printing operator shows many of these settings, with some lines depending on others.
 */
#include <strings.h>

#include <cctype>
#include <cstring>
#include <iostream>
#include <string>

#include "RBPlace/rbplace.h"
#include "ZovCommon/paramproc.h"
#include "ZovCommon/zovassert.h"

namespace {

// An option may be present without a value, in which case its string still equals the marker. Both
// tests are needed before the string is used.
bool notUninitialized(const Param& p) {
  return p.found() && std::strcmp(p.getString(), Param::_uninitialized) != 0;
}

// A non-zero decimal number at s; advances s past its digits.
bool readPositive(const char*& s, unsigned& out) {
  if (!std::isdigit(static_cast<unsigned char>(*s))) return false;
  unsigned long long v = 0;
  while (std::isdigit(static_cast<unsigned char>(*s))) {
    v = v * 10 + unsigned(*s - '0');
    // Checked after each digit, so v is at most UINT_MAX before the next multiplication and cannot
    // overflow. 4294967296 is refused where unsigned has 32 bits.
    if (v > UINT_MAX) return false;
    ++s;
  }
  out = static_cast<unsigned>(v);
  return v != 0;
}

// "X<separator>Y", both non-zero, nothing after Y.
bool parseResolution(const char* text, unsigned& x, unsigned& y) {
  const char* s = text;
  unsigned xv = 0, yv = 0;
  if (!readPositive(s, xv)) return false;
  // Without this test a text such as "1600" would make the next step move past the terminating
  // null.
  if (*s == '\0') return false;
  ++s;  // any one separator
  if (!readPositive(s, yv)) return false;
  if (*s != '\0') return false;
  // The results are stored only once the whole text has been accepted, so a refused one leaves x
  // and y unchanged. "1600x1200" gives 1600 and 1200, while "1600xx1200" fails at the second x.
  x = xv;
  y = yv;
  return true;
}

}  // namespace

RBPlacement::Parameters::Parameters() = default;

RBPlacement::Parameters::Parameters(int argc, const char** argv)
    : HGraphParameters(argc, argv), verb(argc, argv) {
  Param remCong("remCongestion", Param::BOOL, argc, argv);
  Param numRows("numRowsToRemove", Param::UNSIGNED, argc, argv);
  Param spaceAlg("spaceCellsAlg", Param::STRING, argc, argv);
  Param noAdaptive("noAdaptivePlotting", Param::BOOL, argc, argv);
  Param adaptive("adaptivePlotting", Param::STRING, argc, argv);
  Param noCompressed("noCompressedPlotting", Param::BOOL, argc, argv);
  Param cog("centerOfGravityFSFP", Param::BOOL, argc, argv);
  Param p2p("pinToPinFSFP", Param::BOOL, argc, argv);
  Param cutoff("overlapRemCutoff", Param::UNSIGNED, argc, argv);
  Param obstacles("obstacleFile", Param::STRING, argc, argv);
  Param macroInc("macroOverlapIncreasing", Param::BOOL, argc, argv);

  if (remCong.found()) remCongestion = true;
  // The value UINT_MAX counts as not given and leaves the field as it was. overlapRemCutoff below
  // follows the same rule.
  if (numRows.found() && numRows.getUnsigned() != UINT_MAX) numRowsToRemove = numRows.getUnsigned();

  if (notUninitialized(spaceAlg)) {
    const char* v = spaceAlg.getString();
    // Case does not matter, so "pin1" selects PIN1. A value outside the three names is a fatal
    // user error, not a fallback to the default.
    if (strcasecmp(v, "EQUAL") == 0) {
      spaceCellsAlg = EQUAL;
    } else if (strcasecmp(v, "PIN1") == 0) {
      spaceCellsAlg = PIN1;
    } else if (strcasecmp(v, "PIN2") == 0) {
      spaceCellsAlg = PIN2;
    } else {
      zovuserfatalNow("Unrecognize spaceCellsAlg: \"" << v
                                                      << "\" (EQUAL, PIN1 or PIN2 is expected)");
    }
  }

  // noAdaptivePlotting wins over adaptivePlotting, whose value is then not even parsed, and it
  // turns compressed plotting off as well.
  if (noAdaptive.found()) {
    adaptivePlotting = false;
    compressedPlotting = false;
  } else if (notUninitialized(adaptive)) {
    requireOptionValue(parseResolution(adaptive.getString(), xPixels, yPixels), "adaptivePlotting",
                       adaptive.getString(),
                       "a resolution <X-pixels>x<Y-pixels> such as 1600x1200");
  }
  if (noCompressed.found()) compressedPlotting = false;
  if (cog.found()) centerOfGravityFSFP = true;
  if (p2p.found()) pinToPinFSFP = true;
  if (cutoff.found() && cutoff.getUnsigned() != UINT_MAX) overlapRemCutoff = cutoff.getUnsigned();
  if (notUninitialized(obstacles)) obstacleFile = obstacles.getString();
  // The option and the field have opposite senses, so finding the option clears the field.
  if (macroInc.found()) macroOverlapDecreasing = false;
}

std::ostream& operator<<(std::ostream& os, const RBPlacement::Parameters& p) {
  os << " RBPlacement Parameters" << std::endl;
  os << "  Verbosity:         " << p.verb << std::endl;
  os << "  NumRowsToRemove:   " << p.numRowsToRemove << std::endl;
  os << "  SpaceCellsAlg:     ";
  switch (p.spaceCellsAlg) {
    case RBPlacement::Parameters::EQUAL:
      os << "Equal Spacing";
      break;
    case RBPlacement::Parameters::PIN1:
      os << "With Pin 1st algorithm";
      break;
    case RBPlacement::Parameters::PIN2:
      os << "With Pin 2nd algorithm";
      break;
    default:
      os << "Unknown Spacing Alg";
  }
  os << std::endl;
  os << "  Remove Congestion: " << (p.remCongestion ? 1 : 0) << std::endl;
  // The cast selects the printing operator of the base class. Passing p itself would call this
  // function again without end.
  os << static_cast<const HGraphParameters&>(p) << std::endl;
  os << "  adaptivePlotting: " << (p.adaptivePlotting ? "true" : "false") << std::endl;
  if (p.adaptivePlotting) {
    os << "    X pixels: " << p.xPixels << std::endl;
    os << "    Y pixels: " << p.yPixels << std::endl;
  }
  os << "  compressedPlotting: " << (p.compressedPlotting ? "true" : "false") << std::endl;
  // If both options are set, only Center of Gravity is printed.
  if (p.centerOfGravityFSFP || p.pinToPinFSFP)
    os << "  FSFP HPWL Evaluation: " << (p.centerOfGravityFSFP ? "Center of Gravity" : "Pin to Pin")
       << std::endl;
  os << "  Obstacle File: " << p.obstacleFile << std::endl;
  return os;
}
