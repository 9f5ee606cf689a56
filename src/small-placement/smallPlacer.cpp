/*
 * Picks a placer from params.algorithm and builds it as a local object on the caller's problem, so
 * the whole run happens inside the constructor.
 */
#include "small-placement/smallPlacer.h"

#include "ZovCommon/zovassert.h"
#include "small-placement/branchSmallPl.h"
#include "small-placement/dpSmallPl.h"
#include "small-placement/twoRowDPSmallPl.h"

SmallPlacer::SmallPlacer(SmallPlacementProblem& problem, BaseSmallPlacer::Parameters params)
    : _problem(problem) {
  using Algorithm = BaseSmallPlacer::Parameters::Algorithm;
  switch (params.algorithm) {
    case Algorithm::Branch: {
      BranchSmallPlacer placer(problem, params);
      break;
    }
    case Algorithm::DynamicP: {
      // Dynamic programming has one variant for one row and another for two; any other count, zero
      // included, is fatal.
      const std::size_t rows = problem._rows.size();
      if (rows == 1) {
        DPSmallPlacer placer(problem, params);
      } else if (rows == 2) {
        twoRowDPSmallPlacer placer(problem, params);
      } else {
        zovfatalNow("DP SmallPlacer can't deal with > 2 rows");
      }
      break;
    }
    default:
      zovfatalNow("invalid optimization algorithm");
  }
}
