// Small placement problems: a window of a placement cut down to what an exact
// placer needs. A handful of problem cells (single nodes, clusters of abutting
// nodes, or whitespace dummies), one or two rows, the essential nets (those
// whose outside pins do not already span the rows), each cell's pin box on
// each essential net, and per net one box standing for its pins outside the
// window.
//
// A cell's location is its lower-left corner; pin boxes are relative to it
// and already turned for the cell's orientation. A box with xMin > xMax or
// yMin > yMax is empty: the cell has no pin on that net.
#ifndef SMALL_PLACEMENT_SMALLPLPROB_H
#define SMALL_PLACEMENT_SMALLPLPROB_H

#include <climits>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "Combi/bitBoard.h"
#include "Placement/orient.h"
#include "Placement/placement.h"
#include "ZovCommon/verbosity.h"
#include "geometry/bbox.h"

class HGraphWDimensions;

// The pin table and its two counts.
class SmallPlacementNetlist {
 public:
  SmallPlacementNetlist() = default;
  SmallPlacementNetlist(const SmallPlacementNetlist&) = delete;
  SmallPlacementNetlist& operator=(const SmallPlacementNetlist&) = delete;

  // Creates the table of numCells x numNets empty boxes; once per netlist.
  void setup(unsigned numCells, unsigned numNets);
  bool isSetUp() const { return _pinOffsets != nullptr; }

  const BBox& getPinOffset(unsigned cell, unsigned net) const {
    return _pinOffsets[std::size_t(cell) * _numNets + net];
  }
  BBox& getPinOffset(unsigned cell, unsigned net) {
    return _pinOffsets[std::size_t(cell) * _numNets + net];
  }

  // Entry cell * _numNets + net.
  std::unique_ptr<BBox[]> _pinOffsets;
  // Filled by the two-row placer: per net the smallest pin xMin.
  std::unique_ptr<double[]> minPinOffset;
  unsigned _numCells = UINT_MAX;
  unsigned _numNets = UINT_MAX;
};

std::ostream& operator<<(std::ostream& os, const SmallPlacementNetlist& nl);

struct SmallPlacementRow {
  double xMin = 0.0;
  double yMin = 0.0;
  double xMax = 0.0;
  double yMax = 0.0;
  double siteSpacing = 0.0;
};

std::ostream& operator<<(std::ostream& os, const SmallPlacementRow& row);

struct SmallPlacementSolution {
  SmallPlacementSolution() = default;
  // numCells points to be set, orientations N, not populated.
  explicit SmallPlacementSolution(unsigned numCells)
      : _placement(numCells), _orients(numCells), _populated(false) {}

  Placement _placement;
  std::vector<Orient> _orients;
  bool _populated = false;
};

class BaseSmallPlacementProblem {
 public:
  // Empty problem of numCells cells: netlist not set up, no rows, one
  // unpopulated solution.
  BaseSmallPlacementProblem(unsigned numCells, Verbosity verb);
  BaseSmallPlacementProblem(const BaseSmallPlacementProblem&) = delete;
  BaseSmallPlacementProblem& operator=(const BaseSmallPlacementProblem&) = delete;
  virtual ~BaseSmallPlacementProblem();

  unsigned getNumCells() const { return _netlist._numCells; }
  unsigned getNumNets() const { return _netlist._numNets; }
  const BBox& getPinOffset(unsigned cell, unsigned net) const {
    return _netlist.getPinOffset(cell, net);
  }
  SmallPlacementSolution& getCurrSoln() { return _solutions[_currSoln]; }
  const SmallPlacementSolution& getCurrSoln() const { return _solutions[_currSoln]; }

  // Half-perimeter wirelength of `pl` (one lower-left corner per cell) over
  // the essential nets, outside pins included.
  double calculateWL(const Placement& pl) const;
  // Pushes cells of the current solution right until no two overlap in x.
  void remOverlaps();

  // Problem files: base.pln, base.plc, base.pla and base.aux.
  void save(const std::string& baseName) const;
  bool savePLN(std::ofstream& os) const;
  bool savePLC(std::ofstream& os) const;
  bool savePLA(std::ofstream& os) const;
  // Reads a fresh problem (netlist not set up) from an .aux file and the
  // files it names.
  void readAUX(const std::string& auxFileName);
  bool readPLN(std::ifstream& is);
  bool readPLC(std::ifstream& is);
  bool readPLA(std::ifstream& is);

  // gnuplot script base.plt of the current solution.
  void plot(const std::string& baseName) const;

  SmallPlacementNetlist _netlist;
  std::vector<SmallPlacementRow> _rows;
  std::vector<bool> _fixed;
  std::vector<double> _cellWidths;
  // Per essential net: the box of its pins outside the window (may be empty).
  std::vector<BBox> _netBBoxes;
  std::vector<SmallPlacementSolution> _solutions;
  unsigned _currSoln = 0;
  Verbosity _verb;
};

std::ostream& operator<<(std::ostream& os, const BaseSmallPlacementProblem& prob);

// A problem cut out of a placement. Construction is not reentrant: it uses
// class-wide scratch sets, empty between constructions.
class SmallPlacementProblem : public BaseSmallPlacementProblem {
 public:
  // Empty problem, to be read from files.
  explicit SmallPlacementProblem(unsigned numCells = 0, Verbosity verb = Verbosity("1 1 1"))
      : BaseSmallPlacementProblem(numCells, verb) {}

  // One row, every cell a node; a net is dropped when its outside pins span
  // the row in x.
  SmallPlacementProblem(const HGraphWDimensions& hg, const PlacementWOrient& pl,
                        const std::vector<bool>& pinOffsetFlags,
                        const std::vector<unsigned>& cellIds, const SmallPlacementRow& row,
                        Verbosity verb);
  // Cells: node ids, UINT_MAX for a whitespace dummy taking the next dummy
  // width.
  SmallPlacementProblem(const HGraphWDimensions& hg, const PlacementWOrient& pl,
                        const std::vector<bool>& pinOffsetFlags, const std::vector<bool>& fixed,
                        const std::vector<unsigned>& cellIds,
                        const std::vector<SmallPlacementRow>& rows,
                        const std::vector<double>& dummyWidths, Verbosity verb);
  // Clusters: lists of nodes abutting left to right; a cluster whose first
  // entry is UINT_MAX is a dummy.
  SmallPlacementProblem(const HGraphWDimensions& hg, const PlacementWOrient& pl,
                        const std::vector<bool>& pinOffsetFlags, const std::vector<bool>& fixed,
                        const std::vector<std::vector<unsigned>>& clusters,
                        const std::vector<SmallPlacementRow>& rows,
                        const std::vector<double>& dummyWidths, Verbosity verb);
  ~SmallPlacementProblem() override;

  static BitBoard _seenNets;
  static BitBoard _essentialNets;
  static BitBoard _mobileCells;
  static BitBoard _clusteredCells;

 private:
  // Net selection over the nets of node v (xOnly: the one-row drop test).
  void selectNetsOfNode(const HGraphWDimensions& hg, const PlacementWOrient& pl,
                        const std::vector<bool>& pinOffsetFlags, unsigned v, const BBox& rowsBox,
                        bool xOnly);
  // Pin table of problems whose cells are single nodes.
  void fillPinTable(const HGraphWDimensions& hg, const PlacementWOrient& pl,
                    const std::vector<std::pair<unsigned, unsigned>>& nodeToCell);
  // Net selection over the cells that are neither dummies nor fixed, the
  // netlist and its pin table, for cells given as node ids.
  void finishFromCellIds(const HGraphWDimensions& hg, const PlacementWOrient& pl,
                         const std::vector<bool>& pinOffsetFlags,
                         const std::vector<unsigned>& cellIds, const BBox& rowsBox, bool xOnly);
  void clearScratch();
};

#endif
