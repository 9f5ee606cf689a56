// Splits a large bin with look-ahead, choosing the cut direction itself:
// several independent first splits (branches), each split further for a few
// levels, judged by the wirelength of the bin's nets with every cell at the
// centre of its deepest bin.
#ifndef TOPDOWN_LASPLITTER_H
#define TOPDOWN_LASPLITTER_H

#include <vector>

#include "Combi/bitBoard.h"
#include "topdown/baseBinSplitter.h"

class Placement;
class Verbosity;

class LookAheadSplitter : public BaseBinSplitter {
 public:
  LookAheadSplitter(BrovaBin& bin, BrovaPlacer& placer, unsigned branchingFactor,
                    unsigned lookAheadDepth, const Verbosity& verb);
  // Deletes the first-level children of the branches not chosen.
  ~LookAheadSplitter() override;

  // Gives the chosen children the bin's saved neighbours and links them.
  void attachNeighbors();
  // Marks every net of every cell of the bin in _netIsInBin.
  void setNetsBitBoard();
  // Half-perimeter wirelength of the marked nets, net weights not used.
  double evalBinsWL(const Placement& placement) const;
  // Movable point sets of the bin's nets from the cells' current locations,
  // so that trial splits propagate terminals from the trial bins.
  void updatePointSets(const BrovaBin& bin);

  unsigned _branchingFactor;
  unsigned _lookAheadLevels;
  std::vector<BrovaBin*> _savedLeft;
  std::vector<BrovaBin*> _savedRight;
  std::vector<BrovaBin*> _savedAbove;
  std::vector<BrovaBin*> _savedBelow;
  std::vector<std::vector<BrovaBin*>> _branchChildren;
  std::vector<double> _branchWL;

  static BitBoard _netIsInBin;
};

// True when the bin is to be cut horizontally (a single row never is).
bool splitHorizontally(const BrovaBin& bin);

#endif
