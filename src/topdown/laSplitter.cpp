// Look-ahead splitting: branches of trial splits, each judged by the
// wirelength of the bin's nets; the best branch's first split is kept.
#include "topdown/laSplitter.h"

#include <algorithm>
#include <iostream>
#include <memory>

#include "HGraph/hgWDims.h"
#include "Placement/placement.h"
#include "ZovCommon/zovassert.h"
#include "ZovCommon/zovtimer.h"
#include "topdown/brovaBin.h"
#include "topdown/brovaPlacer.h"
#include "topdown/splitLargeH.h"
#include "topdown/splitLargeV.h"

// Runs the whole look-ahead inside the constructor: each branch splits the real bin anew, then its
// trial bins level by level, and is scored by evalBinsWL from the positions the cells end up with.
// The bin's neighbour lists are set aside before the first branch and given to the winning
// children by attachNeighbors. The marks in _netIsInBin are static, hence shared by all splitters:
// they are set before the first branch and cleared at the end, so one constructor must finish
// before the next begins.
BitBoard LookAheadSplitter::_netIsInBin;

namespace {

// The options' defaults, the given verbosity and branching factor.
BrovaSplitterParams lookAheadParams(unsigned branchingFactor, const Verbosity& verb) {
  // Runs in the constructor's initializer list, before any branch exists: with zero branches the
  // later lookup of the best one would index an empty vector.
  zovfatal(branchingFactor >= 1,
           "branching factor 0: the look-ahead splitter has no branch to choose from");
  BrovaSplitterParams p;
  p.verb = verb;
  p.branchingFactor = branchingFactor;
  return p;
}

// Compares pointers, not contents. It tells first-level children, which must survive their branch,
// from deeper trial bins, which are deleted.
bool contains(const std::vector<BrovaBin*>& list, const BrovaBin* b) {
  return std::find(list.begin(), list.end(), b) != list.end();
}

}  // namespace

// Fewer than 15 cells per row on average forces a cut between rows; otherwise the longer side
// decides. With 10 rows, 149 cells give true, while 150 cells in a box 100 wide and 80 high give
// false. The constructor and attachNeighbors both ask this about the same bin and must get the
// same answer.
bool splitHorizontally(const BrovaBin& bin) {
  const std::size_t rows = bin._coreRows.size();
  if (rows <= 1) return false;
  if (bin._cellIds.size() < 15 * rows) return true;
  return bin._bbox.getHeight() > bin._bbox.getWidth();
}

LookAheadSplitter::LookAheadSplitter(BrovaBin& bin, BrovaPlacer& placer, unsigned branchingFactor,
                                     unsigned lookAheadDepth, const Verbosity& verb)
    : BaseBinSplitter(bin, placer, lookAheadParams(branchingFactor, verb)),
      _branchingFactor(branchingFactor),
      _lookAheadLevels(lookAheadDepth),
      _branchWL(branchingFactor, 0.0) {
  // The trial bins take numbers; the children get the first ones back.
  const unsigned firstNum = BrovaBin::_nextBinNum;
  const Verbosity& v = _params.verb;
  if (v.forActions > 1)
    std::cout << " Using LookAhead Splitter:  BF == " << _branchingFactor
              << "  LA == " << _lookAheadLevels << "\n";
  setNetsBitBoard();

  // Trial splits neither see nor change the real neighbours.
  bin.unLinkNeighbors();
  // The saved lists are still empty, so swapping leaves the bin without neighbours and moves the
  // real ones out of reach of the trials.
  _savedLeft.swap(bin._left);
  _savedRight.swap(bin._right);
  _savedAbove.swap(bin._above);
  _savedBelow.swap(bin._below);

  for (unsigned b = 0; b < _branchingFactor; ++b) {
    if (v.forActions > 2) std::cout << "  Branch  " << b << "\n";
    std::vector<BrovaBin*> cur{&bin}, next, first;
    // The previous branch left the cells recorded in its own trial bins, so every branch first
    // puts them back into the real bin.
    placer.updateInfoAboutBin(&bin);
    updatePointSets(bin);
    // A trial bin of fewer than two cells, or without area, has nothing to
    // split and is kept as it is; the levels end when no bin is left to
    // split, so any depth costs at most as many levels as the bin has cells.
    auto splittable = [&bin](const BrovaBin* M) {
      return M == &bin ||
             (M->_cellIds.size() >= 2 && M->_bbox.getWidth() > 0 && M->_bbox.getHeight() > 0);
    };
    // Level 0 is the first split itself, so a depth of 2 gives three rounds of splitting: up to 2,
    // 4 and then 8 bins when each split yields two.
    const std::size_t levels = std::min<std::size_t>(_lookAheadLevels, bin._cellIds.size());
    for (std::size_t j = 0; j <= levels; ++j) {
      if (std::none_of(cur.begin(), cur.end(), splittable)) break;
      if (v.forActions > 3) std::cout << "    LookAhead level " << j << "\n";
      next.clear();
      for (BrovaBin* M : cur) {
        if (!splittable(M)) {
          // Passing the unsplit bin on keeps its cells represented in the next level and leaves
          // its deletion to the end of the branch.
          next.push_back(M);
          continue;
        }
        std::vector<BrovaBin*> kids;
        {
          std::unique_ptr<BaseBinSplitter> s;
          if (splitHorizontally(*M))
            s = std::make_unique<SplitLargeBinHorizontally>(*M, placer, _params, nullptr, false,
                                                            0.0);
          else
            s = std::make_unique<SplitLargeBinVertically>(*M, placer, _params, nullptr, false, 0.0);
          kids = s->getNewBins();
        }
        // The cells move to the children, and the point sets are refreshed, while M still exists;
        // it may be deleted just below.
        for (BrovaBin* k : kids) placer.updateInfoAboutBin(k);
        updatePointSets(*M);
        if (M == &bin)
          first = kids;
        else if (!contains(first, M))
          delete M;
        next.insert(next.end(), kids.begin(), kids.end());
      }
      cur.swap(next);
    }
    // The score needs the placement alone, so the deepest bins can go before evalBinsWL runs.
    for (BrovaBin* M : cur)
      if (!contains(first, M)) delete M;
    _branchChildren.push_back(first);
    _branchWL[b] = evalBinsWL(placer.getPlacement());
    if (v.forMajStats > 2) std::cout << "  Measured HPWL:  " << _branchWL[b] << "\n\n";
  }

  unsigned best = 0;
  // The strict comparison keeps the earliest branch on a tie: lengths 120, 110, 110 choose branch
  // 1.
  for (unsigned b = 1; b < _branchingFactor; ++b)
    if (_branchWL[b] < _branchWL[best]) best = b;
  if (v.forMajStats > 2) std::cout << "Best solution was " << best << "\n";
  _newBins = _branchChildren[best];
  // Emptying the winner's list keeps the destructor from deleting the children now held in
  // _newBins.
  _branchChildren[best].clear();
  attachNeighbors();

  // If the counter stood at 40 on entry, two children become 40 and 41 and the next bin gets 42,
  // however many trial bins were made.
  for (unsigned i = 0; i < _newBins.size(); ++i) _newBins[i]->_binNum = firstNum + i;
  BrovaBin::_nextBinNum = firstNum + static_cast<unsigned>(_newBins.size());
  // The trial bins the cells last belonged to are gone.
  for (BrovaBin* k : _newBins) placer.updateMapInfoAboutBin(k);
  _netIsInBin.clear();
}

void LookAheadSplitter::updatePointSets(const BrovaBin& bin) {
  if (!_placer->usesPointSets()) return;
  Timer t;
  _placer->updatePointSetsForPartitionedOrFPedBin(bin);
  t.stop();
  BrovaPlacer::brovaTimer::PointSetTime += t.getUserTime();
}

// The chosen branch's list was emptied in the constructor, so its children outlive the splitter.
LookAheadSplitter::~LookAheadSplitter() {
  for (std::vector<BrovaBin*>& kids : _branchChildren)
    for (BrovaBin* k : kids) delete k;
}

// The board grows when it is too small and is otherwise reused, relying on the clear at the end of
// the constructor. A net reached through several cells sets the same bit and is counted once.
void LookAheadSplitter::setNetsBitBoard() {
  const HGraphWDimensions& hg = _placer->getHGraph();
  if (_netIsInBin.getSize() < hg.getNumEdges()) _netIsInBin.reset(hg.getNumEdges());
  for (unsigned c : _bin->_cellIds)
    for (const HGFEdge* e : hg.getNodeByIdx(c).edges()) _netIsInBin.setBit(e->getIndex());
}

// Nets are measured over all their nodes, including those outside the bin, from node positions
// without pin offsets. Nodes at (0,0), (4,3) and (2,7) give 4 + 7 = 11.
double LookAheadSplitter::evalBinsWL(const Placement& placement) const {
  const HGraphWDimensions& hg = _placer->getHGraph();
  double wl = 0.0;
  for (unsigned e : _netIsInBin.getIndicesOfSetBits()) {
    BBox box;
    for (const HGFNode* n : hg.getEdgeByIdx(e).nodes()) box += placement[n->getIndex()];
    wl += (box.xMax - box.xMin) + (box.yMax - box.yMin);
  }
  return wl;
}

void LookAheadSplitter::attachNeighbors() {
  // Lists left from the trial splits may name deleted trial bins.
  for (BrovaBin* k : _newBins) {
    k->_above.clear();
    k->_below.clear();
    k->_left.clear();
    k->_right.clear();
  }
  if (_newBins.empty()) return;
  // A split that produced a single child leaves it the whole outline's neighbours, so nothing has
  // to be divided.
  if (_newBins.size() == 1) {
    BrovaBin& k = *_newBins[0];
    k._above = _savedAbove;
    k._below = _savedBelow;
    k._left = _savedLeft;
    k._right = _savedRight;
    k.linkNeighbors();
    return;
  }
  BrovaBin& k0 = *_newBins[0];
  BrovaBin& k1 = *_newBins[1];
  // Every branch cut the bin the same way; the large splitters give the
  // upper or the left child first.
  const bool horizontal = splitHorizontally(*_bin);
  if (!horizontal) {
    zovfatal(lessOrEqualDouble(k0._bbox.xMax, k1._bbox.xMin), "bins are off center-y");
    // A neighbour spanning the cut goes to both children. With x = 50, one from 30 to 70 is listed
    // twice, while one from 50 to 80 goes to k1 alone because touching the cut does not count.
    const double x = (k0._bbox.xMax + k1._bbox.xMin) / 2;
    for (auto [saved, list] :
         {std::pair{&_savedAbove, &BrovaBin::_above}, std::pair{&_savedBelow, &BrovaBin::_below}})
      for (BrovaBin* n : *saved) {
        if (n->_bbox.xMin < x) (k0.*list).push_back(n);
        if (n->_bbox.xMax > x) (k1.*list).push_back(n);
      }
    k0._left = _savedLeft;
    k1._right = _savedRight;
  } else {
    zovfatal(lessOrEqualDouble(k1._bbox.yMax, k0._bbox.yMin), "bins are off center-x");
    // Here k0 is the upper child: with y = 20, a side neighbour from 0 to 20 goes to k1 alone.
    const double y = (k0._bbox.yMin + k1._bbox.yMax) / 2;
    for (auto [saved, list] :
         {std::pair{&_savedLeft, &BrovaBin::_left}, std::pair{&_savedRight, &BrovaBin::_right}})
      for (BrovaBin* n : *saved) {
        if (n->_bbox.yMax > y) (k0.*list).push_back(n);
        if (n->_bbox.yMin < y) (k1.*list).push_back(n);
      }
    k0._above = _savedAbove;
    k1._below = _savedBelow;
  }
  // At this point the lists hold outside neighbours only; the two children are entered in each
  // other's lists by hand afterwards.
  k0.linkNeighbors();
  k1.linkNeighbors();
  if (!horizontal) {
    k0._right.push_back(&k1);
    k1._left.push_back(&k0);
  } else {
    k0._below.push_back(&k1);
    k1._above.push_back(&k0);
  }
}
