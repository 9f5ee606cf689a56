// The 2-way partitioning problem of one bin (or of two neighbouring bins):
// the bin's cells plus fixed terminals for the rest of the netlist; part 0
// lies above a horizontal cut or left of a vertical one, part 1 below or
// right. Node masks: 1 part 0, 2 part 1, 3 free.
#ifndef TOPDOWN_PARTPROBFORBROVA_H
#define TOPDOWN_PARTPROBFORBROVA_H

#include <array>
#include <climits>
#include <memory>
#include <vector>

#include "Combi/bitBoard.h"
#include "Partitioning/partProb.h"
#include "ZovCommon/verbosity.h"
#include "topdown/topdownFwd.h"

class HGraphFixed;

class PartitioningProblemForBrova : public PartitioningProblem {
 public:
  // One bin, cut horizontally (at splitRow, y splitPoint) or vertically (at
  // x splitPoint); the splitter is not consulted.
  PartitioningProblemForBrova(const BrovaBin& bin, const BrovaPlacer& placer,
                              BaseBinSplitter& splitter, bool horizontal, PartProbSizeType sizeType,
                              bool repartition, double splitPoint, bool fixedTolerance,
                              unsigned splitRow, double part0Capacity, Verbosity verb,
                              bool honorGroups);
  // Two bins, upper or left first.
  PartitioningProblemForBrova(const std::vector<const BrovaBin*>& bins, const HGraphFixed& hgraph,
                              const BrovaPlacer& placer, const std::vector<BrovaBin*>& cellToBin,
                              Verbosity verb);
  PartitioningProblemForBrova(const std::vector<const BrovaBin*>& bins, const HGraphFixed& hgraph,
                              const BrovaPlacer& placer, const std::vector<BrovaBin*>& cellToBin,
                              const std::vector<double>& partDims, Verbosity verb);
  // Over the source's first bin, with a shredded copy of its hypergraph and
  // its capacities; no solution buffer. The flag is not used.
  PartitioningProblemForBrova(PartitioningProblemForBrova& source, bool unused);
  PartitioningProblemForBrova(const PartitioningProblemForBrova&) = delete;
  PartitioningProblemForBrova& operator=(const PartitioningProblemForBrova&) = delete;
  ~PartitioningProblemForBrova() override;

  bool isHorizontal() const { return _numPartRows == 2; }

  // --- tolerances and capacities (weight 0, both parts) ---
  // Windows of width x times the cell area around the targets.
  void setTolerance(double x);
  void multiplyTolerance(double x);
  void increaseTolerance(double x);
  // Smaller relative window of the two parts; 0 without cell area.
  double getTolerance(unsigned dim) const;
  void setSafeWSToleranceH(unsigned cutRow, double ws);
  void setMinLocalWSToleranceH(unsigned cutRow, double ws);
  void setPaperMethodToleranceH(unsigned cutRow);
  void setSafeWSToleranceV(double cutX, double ws);
  void setMinLocalWSToleranceV(double cutX, double ws);
  void setPaperMethodToleranceV(double cutX);
  void calculateCapacities_LargeH();
  void calculateCapacities_LargeV();
  void calculateCapacities_LargeH_repart();
  void calculateCapacities_LargeV_repart();
  void calculateCapacities_SmallH();
  void calculateCapacities_SmallV();
  void calculateTolerance_LargeH();
  void calculateTolerance_LargeV();
  void calculateTolerance_LargeH_repart();
  void calculateTolerance_LargeV_repart();
  void calculateTolerance_SmallH(bool medium);
  void calculateTolerance_SmallV(bool medium);
  void calculateTolerance_SmallH_repart(bool medium);
  void calculateTolerance_SmallV_repart(bool medium);
  // Capacity fractions of the two parts from utilization regions; whether
  // any region area lies in the bin.
  bool hPartCapsFrmRgnConstr(unsigned cutRow, std::vector<double>& fractions) const;
  bool vPartCapsFrmRgnConstr(double cutX, std::vector<double>& fractions) const;
  void cellBloating();

  // --- hypergraph with propagated terminals ---
  void buildHGraphForPartitioning(bool honorGroups);
  void computeUnifiedTheto();
  void constructHG(bool honorGroups);
  void buildUnweightedHGraph(bool honorGroups);
  // Adds one net (netlist net `net`) and returns its weight; 0 when nothing
  // was added.
  double addEdgePropagateTerminalsReweight(SubHGraphForBrova* graph, unsigned net,
                                           const std::vector<unsigned>& binNodes, bool toPart0,
                                           bool toPart1, double factor);

  // Large cells become square grids of shreds; the nets of `from`'s
  // sub-hypergraph join the nodes of their cells.
  void buildShredHGraph(PartitioningProblemForBrova& from);

  // --- two-bin dimensions, solution buffer, pre-fixing ---
  void setPartDims();
  void setPartDims(const std::vector<double>& portions);
  void setBuffer();
  void fixCellsUsingIntermediatePlacement();

  // When the cut lies elsewhere than the cut the capacity bounds were made
  // for, makes them anew, as construction does, for the cut where it lies.
  void boundsFollowCut();

  // Target, maximum and minimum cell area of part p.
  double& target(unsigned p) { return _capacityTable[p][0]; }
  double& maxCap(unsigned p) { return (*_maxCapacities)[p][0]; }
  double& minCap(unsigned p) { return (*_minCapacities)[p][0]; }
  // Values within 1 % of each other become their mean (W0, W1 first).
  static void mergeNearThetas(double& W0, double& W1, double& Wc);

  // The problem node of a netlist cell (UINT_MAX when it has none).
  unsigned localNodeOf(unsigned cell) const;
  // Gives an own sub-hypergraph the netlist names of its cells, findable by
  // name (a name hierarchy looks cells up so); the whole netlist has them.
  void nameHGraphNodes();

  // --- members, in declaration order ---
  std::vector<const BrovaBin*> _bins;
  const HGraphFixed& _placerHGraph;
  // The placer's cell-to-bin map (read only).
  const std::vector<BrovaBin*>& _cellToBin;
  const BrovaPlacer& _placer;
  int _numPartRows = 1;
  int _numPartCols = 1;
  bool _lowWhitespace = false;
  bool _fixedTolerance = false;
  bool _toleranceRaised = false;
  unsigned _splitRow = UINT_MAX;
  double _splitPoint = 0.0;
  double _part0Capacity = 0.0;
  // The cut the capacity bounds were made for, with what they were made from.
  unsigned _boundsSplitRow = UINT_MAX;
  double _boundsSplitPoint = 0.0;
  PartProbSizeType _sizeType = Large;
  double _boundsCellArea = 0.0;
  HGraphFixed* _subHGraph = nullptr;
  Verbosity _verbosity;
  bool _ownsSubHGraph = false;
  bool _isRepartition = false;
  // Nets and pins added (twice: all and essential).
  unsigned _numNets = 0;
  unsigned _numEssNets = 0;
  unsigned _numPins = 0;
  unsigned _numEssPins = 0;

  // Work areas of the hypergraph builders, sized by the placer.
  static std::vector<std::array<double, 3>> _weights;
  static BitBoard _edgesVisited;

 private:
  // Steps shared by the two-bin constructors.
  void constructTwoBins(const std::vector<double>* partDims);
  // Part boxes, grid and centres of a one-bin cut.
  void setOneBinPartitions(bool horizontal);
  // Empty capacity tables of two parts, one weight.
  void makeCapacityTables();
  // Targets, tolerances and bounds of a one-bin problem for its cut.
  void setBounds();
  double binCellArea() const;
  double binWhitespace() const;
  bool smallWhitespace() const;
  // (C0, C1): site areas of the two parts of a horizontal or vertical cut.
  void partAreasH(unsigned cutRow, double& c0, double& c1) const;
  void partAreasV(double cutX, double& c0, double& c1) const;
  void applySafeWS(double c0, double c1, double s);
  void applyMinLocalWS(double c0, double c1, double m);
  void applyPaperMethod(double c0, double c1);
  void targetsFromPart0Capacity();
  // Whitespace chains; return whether the paper method was used.
  bool chainH();
  void chainV(double constant);
  bool wsMethodsEnabled() const;
  void raiseToMinimum(bool setFlag);
  void acgStep();
  void oracleStep();
  void printCapacityReport() const;
  // Common start of the builders: counters, visited nets, boundaries.
  struct Boundaries {
    double p0Bottom = 0, p1Top = 0, p0Right = 0, p1Left = 0;
    double p0Boundry = 0, p1Boundry = 0;
  };
  Boundaries computeBoundaries() const;
  std::vector<unsigned> problemCells() const;
  bool wholeNetlistMode(unsigned numCells) const;
  void useWholeNetlist(const Boundaries& b);
  SubHGraphForBrova* startSubHGraph(const std::vector<unsigned>& cells);
  void finishSubHGraph(SubHGraphForBrova* graph, const std::vector<unsigned>& cells);
  // Part terminals of an own sub-hypergraph: blocks, pads, fixed masks.
  void setPartTerminals(unsigned numNodes);
  void groupRegionPass(bool honorGroups, const std::vector<unsigned>& cells);
  bool inProblemBins(unsigned node) const;
  void printCapacityTable(bool portions, const std::vector<double>& dims) const;

  // Storage the problem owns; the base refers to it.
  std::vector<BBox> _partitionBoxes;
  CapacityTable _capacityTable;
  std::unique_ptr<Partitioning> _fixed;
  std::unique_ptr<PartitioningBuffer> _buffer;
  std::vector<unsigned> _termToBlock;
  std::vector<BBox> _pads;

  // Problem node per netlist cell during a build; reset through the cell list.
  static std::vector<unsigned> _localOfCell;
};

#endif
