/*
 * Turns command-line arguments into the options of the small placers and prints them back. The
 * constructor looks up its options first, then either prints the help text and stops, or settles
 * each choice as a default that a recognised word replaces. Unknown words are reported as user
 * errors. The subset bound overrides the assignment direction, so it is handled after that option.
 * The stream operator lists a different group of options for each algorithm.
 */
#include "small-placement/baseSmallPl.h"

#include <strings.h>

#include <cstring>
#include <iostream>

#include "ZovCommon/paramproc.h"
#include "ZovCommon/zovassert.h"

namespace {

// Indexed by a bool, which converts to 0 or 1, so "false" has to come first.
const char* const tfStr[2] = {"false", "true"};

// The value of a string option, or null when it was not given or has none.
const char* stringValue(const Param& p) {
  if (!p.found()) return nullptr;
  const char* v = p.getString();
  // The placeholder is compared by content, so an option given without a word keeps its default,
  // like one that was not given.
  if (v == nullptr || std::strcmp(v, Param::_uninitialized) == 0) return nullptr;
  return v;
}

// Case is ignored, so "dynamicp" selects DynamicP.
bool same(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

}  // namespace

BaseSmallPlacer::Parameters::Parameters(int argc, const char** argv) : verb(argc, argv) {
  useInitSoln = true;
  minWL = MinWL::None;

  Param helpShort("h", Param::BOOL, argc, argv);
  Param helpLong("help", Param::BOOL, argc, argv);
  Param skipInit("smPlSkipInitSoln", Param::BOOL, argc, argv);
  Param algo("smPlAlgo", Param::STRING, argc, argv);
  Param minWLOpt("smPlMinWL", Param::STRING, argc, argv);
  Param leftOnly("smPlLeftOnly", Param::BOOL, argc, argv);
  Param subset("subsetBound", Param::BOOL, argc, argv);
  Param start("smPlStart", Param::STRING, argc, argv);
  Param split("smPlSplit", Param::STRING, argc, argv);

  // Help ends parsing before any value is checked, so the members set further down keep their
  // defaults from the class, and even -smPlSkipInitSoln has no effect.
  if (helpShort.found() || helpLong.found()) {
    std::cout << "SmallPlacer Parameters" << std::endl;
    std::cout << "  -smPlSkipInitSoln" << std::endl;
    std::cout << "  -smPlAlgo {Branch | DynamicP}" << std::endl;
    std::cout << "  -smPlMinWL {None | HalfRowHeight | RowHeight | TwiceRowHeight}" << std::endl;
    std::cout << "  -smPlLeftOnly (the branch search fills rows from the left end only)"
              << std::endl;
    std::cout << "  -subsetBound <bool> " << std::endl;
    std::cout << "  -smPlStart {Random | Analytic}" << std::endl;
    std::cout << "  -smPlSplit {Random | Even | All}" << std::endl;
    std::cout << "  -plot <filename> " << std::endl;
    std::cout << std::endl;
    return;
  }

  if (skipInit.found()) useInitSoln = false;

  algorithm = Algorithm::Branch;
  if (const char* v = stringValue(algo)) {
    if (same(v, "Branch"))
      algorithm = Algorithm::Branch;
    else if (same(v, "DynamicP"))
      algorithm = Algorithm::DynamicP;
    else
      zovuserfatalNow("invalid opt algorithm specified: -smPlAlgo \""
                      << v << "\" (Branch or DynamicP is expected)");
  }

  assignment = leftOnly.found() ? Assignment::LeftOnly : Assignment::LeftRight;

  useSubsetBound = false;
  // The branch search files costs under the set of placed cells. With both ends filled, one set
  // could be split between them in several ways, and its costs would not be comparable.
  if (subset.found()) {
    useSubsetBound = true;
    // The warning fires when its condition is false, that is when -smPlLeftOnly was not given and
    // the assignment really changes.
    zovwarn(assignment != Assignment::LeftRight,
            " cannot use subset bound with bidirectional assignment\n"
            " will use unidirectional assignment now\n");
    assignment = Assignment::LeftOnly;
  }

  // The branch placer turns this into a floor of 0, 0.5, 1 or 2 row heights; for a row 12 high,
  // HalfRowHeight gives 6.
  if (const char* v = stringValue(minWLOpt)) {
    if (same(v, "None"))
      minWL = MinWL::None;
    else if (same(v, "HalfRowHeight"))
      minWL = MinWL::HalfRowHeight;
    else if (same(v, "RowHeight"))
      minWL = MinWL::RowHeight;
    else if (same(v, "TwiceRowHeight"))
      minWL = MinWL::TwiceRowHeight;
    else
      zovuserfatalNow("invalid spMinWL value: -smPlMinWL \""
                      << v << "\" (None, HalfRowHeight, RowHeight or TwiceRowHeight is expected)");
  }

  splitMethod = SplitMethod::All;
  if (const char* v = stringValue(split)) {
    if (same(v, "Random"))
      splitMethod = SplitMethod::Random;
    else if (same(v, "Even"))
      splitMethod = SplitMethod::Even;
    else if (same(v, "All"))
      splitMethod = SplitMethod::All;
    else
      zovuserfatalNow("invalid splitType value: -smPlSplit \""
                      << v << "\" (Random, Even or All is expected)");
  }

  initSolnMethod = InitSolnMethod::Analytic;
  if (const char* v = stringValue(start)) {
    if (same(v, "Random"))
      initSolnMethod = InitSolnMethod::Random;
    else if (same(v, "Analytic"))
      initSolnMethod = InitSolnMethod::Analytic;
    else
      zovuserfatalNow("invalid startSoln value: -smPlStart \""
                      << v << "\" (Random or Analytic is expected)");
  }
}

// Options of the other algorithm are left out: with Branch, the start and split methods do not
// appear even if they were given. The verbosity is not printed in either case.
std::ostream& operator<<(std::ostream& os, const BaseSmallPlacer::Parameters& p) {
  using P = BaseSmallPlacer::Parameters;
  os << "  useInitSoln       : " << tfStr[p.useInitSoln] << std::endl;
  if (p.algorithm == P::Algorithm::DynamicP) {
    os << "  initSolnMethod    : ";
    switch (p.initSolnMethod) {
      case P::InitSolnMethod::Random:
        os << "Random";
        break;
      case P::InitSolnMethod::Analytic:
        os << "Analytic";
        break;
      // Reached just for a value outside the enumeration, such as one cast from an integer. The
      // same holds for the other default labels and the final else.
      default:
        os << "Error - invalid startSoln value";
    }
    os << std::endl;
    os << "  splitMethod       : ";
    switch (p.splitMethod) {
      case P::SplitMethod::Random:
        os << "Random";
        break;
      case P::SplitMethod::Even:
        os << "Even";
        break;
      case P::SplitMethod::All:
        os << "All";
        break;
      default:
        os << "Error - invalid splitType value";
    }
    os << std::endl;
  } else if (p.algorithm == P::Algorithm::Branch) {
    os << "  assignment method : "
       << (p.assignment == P::Assignment::LeftOnly ? "LeftOnly" : "LeftRight") << std::endl;
    os << "  use subset bound  : " << tfStr[p.useSubsetBound] << std::endl;
    os << "  minWirelength     : ";
    switch (p.minWL) {
      case P::MinWL::None:
        os << "None";
        break;
      case P::MinWL::HalfRowHeight:
        os << "HalfRowHeight";
        break;
      case P::MinWL::RowHeight:
        os << "RowHeight";
        break;
      case P::MinWL::TwiceRowHeight:
        os << "TwiceRowHeight";
        break;
      default:
        os << "Error - invalid min WL value";
    }
    os << std::endl;
  } else {
    os << "Error - invalid opt algorithm value" << std::endl;
  }
  return os;
}
