// One floorplanning instance: blocks, terminals, nets and obstacles, with the
// measures the annealers and the driver use.
#ifndef FLOORPLANNER_DB_H
#define FLOORPLANNER_DB_H

#include <memory>
#include <string>
#include <vector>

#include "ZovCommon/verbosity.h"
#include "floorplanner/Net.h"
#include "floorplanner/Node.h"
#include "floorplanner/fpTypes.h"

namespace dovrelfp {

class DB {
 public:
  // Directions in which every block slides on its own, for packToCorner.
  enum Corner {
    BOTTOM,
    TOP,
    LEFT,
    RIGHT,
    BOTTOM_LEFT,
    BOTTOM_RIGHT,
    TOP_LEFT,
    TOP_RIGHT,
    LEFT_BOTTOM,
    RIGHT_BOTTOM,
    LEFT_TOP,
    RIGHT_TOP
  };
  static const char* toString(int corner);

  // Reads <base>.blocks, <base>.pl, <base>.nets and <base>.wts.
  explicit DB(const char* baseName);
  DB();
  // The listed blocks of db; every other connection becomes a terminal
  // clamped into the frame of the given aspect ratio at origin.
  DB(DB* db, std::vector<int>& subBlocks, Point& origin, float aspectRatio);
  // A copy; with compress the nets are rebuilt and simple two-pin nets merged.
  DB(DB& db, bool compress);
  DB(const DB&) = delete;
  DB& operator=(const DB& other);
  virtual ~DB();

  Nodes* getNodes() { return _nodes.get(); }
  const Nodes* getNodes() const { return _nodes.get(); }
  Nets* getNets() { return _nets.get(); }
  const Nets* getNets() const { return _nets.get(); }
  Nodes* getObstacles() { return _obstacles.get(); }
  const Nodes* getObstacles() const { return _obstacles.get(); }
  Nodes* getNodesBestCopy() { return _nodesBestCopy.get(); }

  unsigned getNumNodes() const { return _nodes->getNumNodes(); }
  unsigned getNumObstacles() const { return _obstacles->getNumNodes(); }
  std::vector<float> getNodeWidths() const { return _nodes->getNodeWidths(); }
  std::vector<float> getNodeHeights() const { return _nodes->getNodeHeights(); }
  std::vector<float> getXLocs() const { return _nodes->getXLocs(); }
  std::vector<float> getYLocs() const { return _nodes->getYLocs(); }

  float getNodesArea() const;
  float getAvgHeight() const;
  float evalArea() const;
  float getXSize() const;
  float getYSize() const;
  Point getBottomLeftCorner() const;
  Point getTopRightCorner() const;
  float getXMaxWMacroOnly() const;
  float getYMaxWMacroOnly() const;
  float getXSizeWMacroOnly() const;
  float getYSizeWMacroOnly() const;
  // Total half-perimeter wirelength, O(pins), no allocation.
  float evalHPWL(bool useWts = true, bool scaleTerms = false);
  float getOptimalRangeStart(bool horizontal);

  void updatePlacement(const std::vector<float>& xs, const std::vector<float>& ys);
  void initPlacement(const Point& p);
  void updateSlacks(const std::vector<float>& xSlacks, const std::vector<float>& ySlacks);
  void shiftDesign(const Point& offset);
  void markTallNodesAsMacros(float height);
  void addObstacles(const Nodes* obstacles, const float* frame);
  void scaleTerminals();
  void buildTermBBox();
  void shiftOptimizeDesign(const Point& outlineBottomLeft, const Point& outlineTopRight,
                           bool scaleTerms, Verbosity verb);
  void shiftOptimizeDesign(float outlineWidth, float outlineHeight, bool scaleTerms,
                           Verbosity verb);

  void clean();
  float getRowHeight() const { return _rowHeight; }
  float getSiteSpacing() const { return _siteSpacing; }
  void setRowHeight(float h) { _rowHeight = h; }
  void setSiteSpacing(float s) { _siteSpacing = s; }
  void expandDesign(float maxX, float maxY);
  float reduceCoreCellsArea(float layoutArea, float maxWS);
  // Block locations after every block slides towards the corner.
  void packToCorner(int corner, std::vector<float>& xs, std::vector<float>& ys) const;
  // Repeatedly moves the design to the best of the twelve slides.
  void cornerOptimizeDesign(bool scaleTerms, bool minWL);
  void saveInBestCopy();
  void saveBestCopyPl(const char* baseName) const;

  // Export into the placer's files; never overwrites this instance's inputs.
  void saveBrova(const char* baseName, float AR, float maxWS) const;
  void saveBrovaNets(const char* baseName) const;
  void save(const char* baseName) const;
  void saveNets(const char* baseName) const;
  void saveWts(const char* baseName) const;
  // A gnuplot script of the blocks, optionally with slacks, nets and names.
  void plot(const char* fileName, float area, float whitespace, float aspectRatio, float time,
            float HPWL, bool plotSlacks, bool plotNets, bool plotNames) const;

  const BBox& getTermBBox() const { return _termBBox; }
  const std::vector<Point>& getScaledTermLocs() const { return _scaledTermLocs; }
  // The input files the instance was read from (empty when built in memory).
  const std::vector<std::string>& getInputFiles() const { return _inputFiles; }

 protected:
  std::unique_ptr<Nodes> _nodes;
  std::unique_ptr<Nets> _nets;
  std::unique_ptr<Nodes> _nodesBestCopy;
  std::unique_ptr<Nodes> _obstacles;

 public:
  float _obstacleFrame[2] = {0.f, 0.f};

 protected:
  mutable float _area = 0.f;
  mutable bool _initArea = false;
  float _rowHeight = 0.f;
  float _siteSpacing = 0.f;
  BBox _termBBox;
  std::vector<Point> _scaledTermLocs;
  std::vector<std::string> _inputFiles;
  // Work list of getOptimalRangeStart, kept to avoid reallocation.
  std::vector<float> _rangeEnds;
};

}  // namespace dovrelfp

#endif
