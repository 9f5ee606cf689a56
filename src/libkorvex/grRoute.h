// The global router. A host constructs it on a cell view, sets the tracks per
// gcell and the mode flags, calls route() and reads the results.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "libkorvex/grGraph.h"
#include "libkorvex/grLayer.h"
#include "libkorvex/grNetResult.h"
#include "libkorvex/grPoint.h"

namespace norb {
class cellView;
class net;
}  // namespace norb

// Nets with more distinct pin gcells than this are decomposed by the spanning
// tree: the Steiner passes grow with the cube of the pin count.
inline constexpr size_t grSteinerPinLimit = 300;

class grRoute {
 public:
  struct LayerInfo {
    std::string name;
    int16_t pinLayer = -1;
    int16_t boundaryLayer = -1;
    int32_t width = 0;
    int32_t spacing = 0;
    double reserve = 0.0;
    std::vector<int32_t> tracks;  // ascending: y for horizontal, x for vertical layers
  };

  explicit grRoute(norb::cellView* view);
  ~grRoute();
  grRoute(const grRoute&) = delete;
  grRoute& operator=(const grRoute&) = delete;

  bool route();
  void results(std::vector<grNetResult>& out) const;
  bool netRoute(const char* name, std::vector<grPoint>& from, std::vector<grPoint>& to) const;

  int32_t getHorizontalCong(int32_t x, int32_t y) const;
  int32_t getVerticalCong(int32_t x, int32_t y) const;
  double getHorizontalUtil(int32_t x, int32_t y) const;
  double getVerticalUtil(int32_t x, int32_t y) const;
  void setLayerReserve(uint32_t layer, double fraction);
  void measure(int32_t& edges, int32_t& total, int32_t& peak) const;
  // The same three figures after layer assignment: an edge's overflow is the
  // sum over its layers of the use above that layer's capacity.
  void measureLayers(int32_t& edges, int32_t& total, int32_t& peak) const;

  // Steps of a run.
  bool getLayerInfo();
  void setCellSize();
  bool createGraph();
  uint64_t getNetStats();
  grPoint gcellOf(int32_t x, int32_t y, const char* name);
  bool isSupplyNet(norb::net* n) const;
  int32_t layerIndex(int16_t techLayer) const;
  int32_t pinLayerIndex(const grPin* pin) const;
  void computeCapacity();
  void buildData();
  void createSegments();
  // Gcells the maze search box reaches beyond a segment's pins in rip-up
  // iteration i (from 1).
  static int32_t mazeMargin(int32_t iteration) { return iteration / 2 + 2; }
  void spanningTree(const std::vector<grPoint>& points,
                    std::vector<std::pair<grPoint, grPoint>>& out);
  bool connectsAll(const std::vector<grPoint>& points,
                   const std::vector<std::pair<grPoint, grPoint>>& pairs);
  void addTreeSegments(const std::vector<std::pair<grPoint, grPoint>>& pairs, grNet* net);
  void initialRoute();
  void reroute();
  void assignLayers();
  void reportStatus();

  uint32_t numLayers = 0;
  grLayer* layers = nullptr;
  std::vector<LayerInfo> layerInfo;
  int32_t tracksPerGcellX = 0;
  int32_t tracksPerGcellY = 0;
  int32_t gcellsX = 0;
  int32_t gcellsY = 0;
  int32_t offsetX = 0;
  int32_t offsetY = 0;
  int32_t pitchX = 0;
  int32_t pitchY = 0;
  int32_t gcellWidth = 0;
  int32_t gcellHeight = 0;
  bool useDefGcellGrid = false;
  bool defGcellGridUsed = false;
  int32_t maxRerouteIterations = 30;
  int32_t maxStallIterations = 5;
  double bendCost = 0.5;
  double historyIncrement = 1.0;
  double penaltyGrowth = 1.5;
  double viaCost = 2.0;
  double overflowCost = 100.0;
  double layerPreferenceCost = 0.1;
  int32_t shortRunLength = 8;
  bool useLengthClasses = true;
  double congestionCost = 2.0;
  double capacityScale = 1.0;
  std::vector<double> defaultReserves{0.9, 0.8};
  bool routeSpecialNets = false;
  std::vector<double> layerReserves;
  int32_t patternOverflow = 0;
  int32_t overflowEdges = 0;
  int32_t totalOverflow = 0;
  int32_t peakOverflow = 0;
  int32_t layerOverflow = 0;
  int32_t rerouteIterations = 0;
  int64_t wirelength = 0;
  int32_t vias = 0;
  int32_t segments = 0;
  int32_t nets = 0;
  double routeTime = 0.0;
  int32_t spanningTreeNets = 0;
  norb::cellView* cellView = nullptr;
  grGraph* graph = nullptr;

 private:
  const grEdge* westEdge(int32_t x, int32_t y) const;
  const grEdge* southEdge(int32_t x, int32_t y) const;
};
