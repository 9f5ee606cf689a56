// Refinement of a layer of bins: randomized greedy moves of single cells
// into other bins of the layer that shorten the weighted nets and keep the
// destination within its allotted area. Works on its own copy of the
// locations and hands back one new cell list per bin.
#ifndef TOPDOWN_BRISELPART_H
#define TOPDOWN_BRISELPART_H

#include <climits>
#include <vector>

#include "Combi/bitBoard.h"
#include "Placement/placement.h"
#include "ZovCommon/r250.h"
#include "ZovCommon/verbosity.h"
#include "geometry/bbox.h"
#include "topdown/topdownFwd.h"

class HGraphWDimensions;
class HGFEdge;
class RBPlacement;

struct BriselPartParams {
  Verbosity verb;
};

class BriselPart {
 public:
  BriselPart(std::vector<BrovaBin*>& bins, const HGraphWDimensions& netlist,
             const PlacementWOrient& placement, const RBPlacement& rbplace,
             BriselPartParams params);
  BriselPart(const BriselPart&) = delete;
  BriselPart& operator=(const BriselPart&) = delete;

  // n move attempts, then the new cell lists; once per object.
  void partitionize(unsigned n);
  double getHPWL() const { return _totalHPWL; }

  void initialize();
  void recomputeExposedNets();
  void updateExposedNet(unsigned net);
  double updateHPWL(unsigned net);
  bool netIsCut(unsigned net) const;
  bool noVisibleEdges() const;
  const HGFEdge& selectVisibleEdge();
  bool isMovable(unsigned node) const;
  bool isOutOfCore(const Point& p) const;
  bool willOverfillBin(unsigned cell, unsigned bin) const;
  Point findBestCaseDest(unsigned cell, unsigned bin) const;
  unsigned getWeberBin(unsigned cell);
  void moveCell(unsigned cell, unsigned bin, const Point& p);
  bool coinFlip();
  bool coinFlip(double p);
  void announceHPWL(char ch, double hpwl) const;
  void simpleGreedy(unsigned n);

  // --- members, in declaration order ---
  std::vector<BrovaBin*>& _bins;
  const RBPlacement& _rbplace;
  const HGraphWDimensions& _hgWDim;
  std::vector<std::vector<unsigned>> _newCellLists;
  PlacementWOrient _placement;
  std::vector<unsigned> _cellBin;
  std::vector<double> _netHPWL;
  std::vector<double> _binArea;
  double _totalHPWL = 0.0;
  Verbosity _verb;
  std::vector<std::vector<unsigned>> _exposedNets;
  std::vector<unsigned> _exposedNetPos;
  RandomRawUnsignedT<RandomKernel250> _rng;

 private:
  double cellArea(unsigned cell) const;
  // Nets already used by the current getWeberBin call.
  BitBoard _weberNets;
};

#endif
