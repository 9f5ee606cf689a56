// The placer's netlist: a hypergraph whose nodes have a width, a height and a
// symmetry, macro and soft-block marks with aspect-ratio bounds, and whose
// pins have an offset from their node.
//
// Sizes and pin offsets are stored for orientation N, offsets measured from
// the node's lower-left corner. The pin offset table holds one PinPoint per
// pin (or, in the shared-centre form, one per node); two index tables lead to
// it:
//   pin of the k-th node of edge e:  _pinOffsets[_noePinIdx[_noeFirst[e] + k]]
//   pin of node n on its k-th edge:  _pinOffsets[_eonPinIdx[_eonFirst[n] + k]]
// Both slots of one pin hold the same entry index.
//
// Members are public: the placement code reads and writes them by index.
#ifndef HGRAPH_HGWDIMS_H
#define HGRAPH_HGWDIMS_H

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "HGraph/subHGraph.h"
#include "Placement/orient.h"
#include "Placement/symmetry.h"
#include "geometry/bbox.h"
#include "geometry/point.h"

// A pin's offset from its node's lower-left corner in orientation N, and its
// half extents (0 and 0 for a point pin).
struct PinPoint {
  float x = 0.0f;
  float y = 0.0f;
  float halfWidth = 0.0f;
  float halfHeight = 0.0f;
};

// A pin read from a net file, waiting for finalize. edgeIdx UINT_MAX marks a
// pin whose edge was removed.
struct HGWDimsPin {
  unsigned nodeIdx = 0;
  unsigned edgeIdx = 0;
  PinPoint pin;
};

// The nets that finalize leaves out for their size (more than netThreshold
// pins), with their pins as given: no part of placement sees them, but the
// wirelength of the whole netlist counts them.
struct LeftOutNets {
  std::vector<double> weights;     // one per net, in netlist order
  std::vector<unsigned> index;     // each net's index in the netlist as read
  std::vector<std::string> names;  // each net's name as read
  // Sources, source-sinks and sinks; edgeIdx numbers the nets 0, 1, ...
  std::vector<HGWDimsPin> pins[3];
  // Pins given without offsets (nets read by the plain hypergraph readers).
  bool atCentres = false;
  // The nets left the graph; else each stays in it at its index, without
  // pins.
  bool removed = false;
};

class HGraphWDimensions : public SubHGraph {
 public:
  // Default aspect-ratio range (width / height) of soft blocks.
  static const double DEFAULT_MIN_AR;  // 0.5
  static const double DEFAULT_MAX_AR;  // 2.0

  // Deep copy: nets and pins keep their order, so the pin tables are copied
  // as they are. The copy owns everything it holds, edge mapping included.
  HGraphWDimensions(const HGraphWDimensions& other);
  // Open graph for incremental building: add edges with addEdge, push pins
  // into the three queues, then finalize. Empty size vectors give 1 x 1 nodes.
  HGraphWDimensions(unsigned numNodes, unsigned numWeights, const HGraphParameters& params,
                    const std::vector<double>& heights, const std::vector<double>& widths);
  // A copy of `graph` with sizes; every pin at its node's centre.
  HGraphWDimensions(const HGraphFixed& graph, const std::vector<double>& heights,
                    const std::vector<double>& widths);
  // Reads up to three files (.aux, or .nodes/.nets[/.wts], or .netD[/.areM])
  // and finalizes.
  HGraphWDimensions(const char* name1, const char* name2, const char* name3,
                    const HGraphParameters& params = HGraphParameters());
  // The base graph cannot be assigned; make a new copy instead.
  HGraphWDimensions& operator=(const HGraphWDimensions&) = delete;
  ~HGraphWDimensions() override;

  // --- overrides of HGraphFixed ---
  void finalize() override;
  bool isConsistent() const override;
  void sortAsDB() override;
  void sortNodes() override;
  void sortEdges() override;
  void readNodes(const char* fileName) override;
  void readNets(const char* fileName) override;

  // --- writers (hgWDWrite*, hgWDShred) ---
  using HGraphFixed::saveAsNodesNetsWts;
  virtual void saveAsNodesNetsWts(const char* baseName, bool macrosAsTerminals,
                                  bool saveNodeWeights, bool saveNetWeights) const;
  virtual void saveAsNodesNetsWtsWDummy(const char* baseName, double siteWidth, double dummyHeight,
                                        double dummyArea, bool macrosAsTerminals) const;
  virtual void saveAsNodesNetsWtsWTether(const char* baseName, double tetherPercent,
                                         std::vector<unsigned>& tetheredCells,
                                         bool readConstraintNodes, bool readConstraintNets) const;
  virtual void saveAsNodesNetsWtsShred(const char* baseName, double unit) const;
  virtual void saveAsNodesNetsWtsUnShred(const char* baseName, double unit) const;
  virtual void saveAsNodesNetsWtsShredHW(const char* baseName, double widthUnit, double heightUnit,
                                         unsigned numSingleNets) const;
  virtual void saveAsNodesNetsFloorplan(const char* baseName) const;
  virtual void saveMacrosAsNodesNetsFloorplan(const char* baseName) const;
  virtual void saveAsNodesNetsWtsWCongInfo(const char* baseName,
                                           std::vector<double>& horizCongestion,
                                           std::vector<double>& vertCongestion, double dummyArea,
                                           double dummyHeight);

  // Appends to `tetheredCells` one cell per connected group, the cells named
  // in "constraints.nodes", then random cells up to numTetherCells.
  void getCellsToTetherBFS(std::vector<unsigned>& tetheredCells, unsigned numTetherCells,
                           bool readConstraintNodes, bool readConstraintNets) const;

  // Tie nets of the shredded macros (two-dimensional shredding). Note the
  // order of the units: height first.
  void AddNetsToShredsGridTopology(std::ostream& nets, std::ostream& wts, double heightUnit,
                                   double widthUnit, double tieWeight) const;
  void AddNetsToShredsStarTopology(std::ostream& nets, std::ostream& wts, double heightUnit,
                                   double widthUnit, double tieWeight) const;
  void AddNetsToShredsSingleNet(std::ostream& nets, std::ostream& wts, double heightUnit,
                                double widthUnit, double tieWeight, unsigned numSingleNets) const;

  // --- set-up (every constructor but the copy) ---
  void setupUnitDimensions();
  void setupCenterPinOffsets();
  void setupEmptySymmetries();
  void setupDefaultSoftNodes();
  // Every pin to the centre of its node (half extents kept).
  void makeCenterPinOffsets();

  // --- pin offsets ---
  // Offset from the lower-left corner of node `nodeIdx` in orientation N ->
  // offset from the lower-left corner of its bounding box under `orient`.
  void calcRealOffset(unsigned nodeIdx, Point& offset, const Orient& orient) const;
  // The inverse: an offset under `orient` back to orientation N. Exact
  // whenever the forward turn was (always for float offsets on sizes with a
  // float-sized mantissa).
  void calcNOrientOffset(unsigned nodeIdx, Point& offset, const Orient& orient) const;
  void updateNOEPinOffsets(unsigned k, unsigned edgeIdx, Point offset);
  void updateEONPinOffsets(unsigned k, unsigned nodeIdx, Point offset);
  Point nodesOnEdgePinOffset(unsigned k, unsigned edgeIdx, Orient orient) const;
  BBox nodesOnEdgePinOffsetBBox(unsigned k, unsigned edgeIdx, Orient orient) const;
  BBox edgesOnNodePinOffsetBBox(unsigned k, unsigned nodeIdx, Orient orient) const;
  // The table entries themselves.
  const PinPoint& nodesOnEdgePinPoint(unsigned k, unsigned edgeIdx) const {
    return _pinOffsets[_noePinIdx[_noeFirst[edgeIdx] + k]];
  }
  const PinPoint& edgesOnNodePinPoint(unsigned k, unsigned nodeIdx) const {
    return _pinOffsets[_eonPinIdx[_eonFirst[nodeIdx] + k]];
  }

  // --- nets left out for their size ---
  unsigned getNumLeftOutNets() const { return static_cast<unsigned>(_leftOutNets.weights.size()); }
  // The whole netlist: every node as here, and the nets in the order read,
  // the left-out ones in their places with their names, weights and pins
  // (a pin where the read offset puts it, at the node's centre when it was
  // given without one or the node is a soft block, as the placed pins of a
  // reshaped block are); null when no net is left out. The final wirelength
  // and the writers of the design take this one.
  std::unique_ptr<HGraphWDimensions> wholeNetlist() const;

  // --- sizes, marks and areas ---
  double getNodeWidth(unsigned i) const { return _nodeWidths[i]; }
  double getNodeHeight(unsigned i) const { return _nodeHeights[i]; }
  // Width and height of the node under orientation o.
  Point getNodeExtent(unsigned i, const Orient& o) const {
    return o.isRotated90() ? Point(_nodeHeights[i], _nodeWidths[i])
                           : Point(_nodeWidths[i], _nodeHeights[i]);
  }
  // The node's symmetry; none where the netlist gave none.
  Symmetry getNodeSymmetry(unsigned i) const {
    return i < _nodeSymmetries.size() ? _nodeSymmetries[i] : Symmetry();
  }
  bool isNodeMacro(unsigned i) const { return _isMacro[i]; }
  bool isNodeSoft(unsigned i) const { return _isSoft[i]; }
  // Nodes with a positive area (weight 0) get height rowHeight.
  void setNodeDims(double rowHeight);
  // Nodes with a positive area get a one-row or a block shape.
  void setNodeDimsMacros(double rowHeight);
  void markNodesAsMacro(double maxWidth, double maxHeight);
  double getNodesArea() const;
  double getAvgNodeWidth() const;
  double getAvgNodeHeight() const;

  // --- soft blocks (hgWDRead) ---
  void markMacrosAsSoft(double minAR, double maxAR);
  void markSelectedAsSoftFromFile(const std::string& fileName);

  // --- what the readers note for later checks (hgWDRead) ---
  // A pin of a .nets file that lies outside its node's box.
  struct FarPin {
    double outside = 0.0;       // how far beyond the box along its axis; 0: no such pin
    double dx = 0.0, dy = 0.0;  // its offset from the node's centre, as read
    unsigned node = 0;
    int line = 0;
  };
  // The line of the .nodes file read last that gives node `nodeIdx`; 0 when
  // no such file or line is found. Reads the file again.
  int nodesFileLine(unsigned nodeIdx) const;

  // --- members, in declaration order ---
  std::vector<double> _nodeHeights;
  std::vector<double> _nodeWidths;
  std::vector<Symmetry> _nodeSymmetries;
  std::vector<bool> _isMacro;
  std::vector<bool> _isSoft;
  std::vector<double> _maxAspectRatio;
  std::vector<double> _minAspectRatio;
  std::vector<PinPoint> _pinOffsets;
  bool _haveDelayInfo = false;
  double _delayConsts[4] = {0.0, 0.0, 0.0, 0.0};
  std::vector<double> _pinDriverRes;
  std::vector<double> _pinSinkCap;
  std::vector<unsigned> _noePinIdx;
  std::vector<unsigned> _eonPinIdx;
  std::vector<unsigned> _noeFirst;
  std::vector<unsigned> _eonFirst;
  std::vector<HGWDimsPin> _srcPinQueue;
  std::vector<HGWDimsPin> _snkPinQueue;
  std::vector<HGWDimsPin> _srcSnkPinQueue;
  HGraphWDimensions* _self = nullptr;
  // The files readNodes and readNets read last, and the pins of the latter
  // that lie farthest outside their nodes along x ([0]) and y ([1]).
  std::string _nodesFileName;
  std::string _netsFileName;
  FarPin _farthestPin[2];
  LeftOutNets _leftOutNets;

 private:
  // Sets one node's soft mark and bounds, reshapes it into them keeping the
  // area and moves its pins to the new centre.
  void makeNodeSoft(unsigned nodeIdx, double minAR, double maxAR);
  // Every pin of one node to its centre (half extents kept).
  void centerPinsOf(unsigned nodeIdx);
  // The copy's incidence lists take `other`'s order, so copied pin tables
  // stay valid.
  void adoptListOrder(const HGraphWDimensions& other);
  // Keeps aside the nets above the threshold with their pending pins, before
  // finalize drops them.
  void keepLeftOutNets();
  // Where a kept-aside pin sits on its node as the node is now.
  PinPoint leftOutPin(const HGWDimsPin& p) const;
};

#endif
