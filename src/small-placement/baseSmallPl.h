// Options and root class of the small placers. Every placer does its whole
// work in its constructor and leaves the result in the problem's first
// solution (one lower-left corner per cell, _populated set).
#ifndef SMALL_PLACEMENT_BASESMALLPL_H
#define SMALL_PLACEMENT_BASESMALLPL_H

#include <cstdint>
#include <iosfwd>

#include "ZovCommon/verbosity.h"
#include "geometry/bbox.h"
#include "small-placement/smallPlProb.h"

// One pin of one cell: its net and its pin box relative to the cell's
// lower-left corner.
struct EdgeAndOffset {
  unsigned net = 0;
  BBox offset;
};

// Net sets of the placers are 64-bit masks.
constexpr unsigned kSmallPlMaxNets = 63;

class BaseSmallPlacer {
 public:
  struct Parameters {
    enum class Algorithm : std::int32_t { Branch = 0, DynamicP = 1 };
    enum class Assignment : std::int32_t { LeftOnly = 0, LeftRight = 1 };
    enum class MinWL : std::int32_t {
      None = 0,
      HalfRowHeight = 1,
      RowHeight = 2,
      TwiceRowHeight = 3
    };
    enum class InitSolnMethod : std::int32_t { Random = 0, Analytic = 1 };
    enum class SplitMethod : std::int32_t { Even = 0, Random = 1, All = 2 };

    Parameters() = default;
    Parameters(int argc, const char** argv);

    Verbosity verb;
    bool useInitSoln = true;
    Algorithm algorithm = Algorithm::Branch;
    Assignment assignment = Assignment::LeftRight;
    MinWL minWL = MinWL::None;
    bool useSubsetBound = false;
    InitSolnMethod initSolnMethod = InitSolnMethod::Analytic;
    SplitMethod splitMethod = SplitMethod::All;
  };

  BaseSmallPlacer(SmallPlacementProblem& problem, Parameters params)
      : _problem(problem), _params(params) {}
  BaseSmallPlacer(const BaseSmallPlacer&) = delete;
  BaseSmallPlacer& operator=(const BaseSmallPlacer&) = delete;
  virtual ~BaseSmallPlacer() = default;

  double calculateWL(const Placement& pl) const { return _problem.calculateWL(pl); }

  SmallPlacementProblem& _problem;
  Parameters _params;
};

std::ostream& operator<<(std::ostream& os, const BaseSmallPlacer::Parameters& params);

#endif
