/*
 * Builds the move managers and the switch box of an FM partitioner from its parameters. Setup runs
 * in a fixed order because the CLIP manager is built on the netlist of the LIFO manager. With type
 * 1 one object plays both roles, and either way the LIFO manager is the current one at the end.
 */
#include "ZovCommon/zovassert.h"
#include "partitioners/fmMoveManagerNC2w.h"
#include "partitioners/fmNetCut2WayMM.h"
#include "partitioners/fmPart.h"
#include "partitioners/mmSwitchBox.h"

void FMPartitioner::setMoveManagerAndSwitchBox() {
  const unsigned k = _problem.getNumPartitions();
  zovfatal(k > 1, " Too few partitions : " << k);
  const unsigned type = _params.moveManager;
  if (_params.useClip == 0 && type == 1)
    _switchBox = std::make_unique<mmSwitchBoxNoSwaps>();
  else if (_params.doFirstLIFOPass)
    _switchBox = std::make_unique<mmSwitchBoxConservative>();
  else
    _switchBox = std::make_unique<mmSwitchBoxSwapOnce>();

  FMNetCut2WayMoveManager* lifo = nullptr;
  if (type == 0 || type == 1) {
    auto owned =
        std::make_unique<FMNetCut2WayMoveManager>(_problem, _params, _params.allowCorkingNodes);
    lifo = owned.get();
    _lifoMoveManager = std::move(owned);
  }
  // A type other than 0 or 1 leaves lifo null and stops here, before the first dereference.
  zovfatal(lifo != nullptr, " Internal error: LIFO move manager not initialized");
  lifo->setRandomized(_params.randomizedPart);
  lifo->setUnCork(_params.unCork);
  lifo->setAllowIllegalMoves(_params.allowIllegalMoves);
  if (type == 0) {
    auto clip = std::make_unique<FMMoveManagerNC2w>(_problem, _params, _params.allowCorkingNodes,
                                                    lifo->getNetlist());
    clip->setRandomized(_params.randomizedPart);
    clip->setUnCork(_params.unCork);
    clip->setAllowIllegalMoves(_params.allowIllegalMoves);
    clip->setWiggleTerms(_params.wiggleTerms);
    // This raw pointer owns nothing: its target belongs to _clipMoveManagerOwned here and to
    // _lifoMoveManager in the other branch.
    _clipMoveManager = clip.get();
    _clipMoveManagerOwned = std::move(clip);
  } else {
    lifo->setWiggleTerms(_params.wiggleTerms);
    _clipMoveManager = lifo;
  }
  _curMoveManager = _lifoMoveManager.get();
}
