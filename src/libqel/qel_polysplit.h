// Cuts a simple integer polygon along a straight line into the polygons on
// either side, also when the line crosses it several times; Break chooses a
// cut across the longer side of the bounding box, Divide breaks until every
// piece has few enough vertices. One thread per instance.
#pragma once

#include <QLine>
#include <QLineF>
#include <QPolygon>
#include <list>
#include <vector>

#include "libqel/qel_api.h"

class QEL_API PolySplitter {
 public:
  enum class LineSide { On = 0, Left = 1, Right = 2 };

  struct PolyEdge {
    int x = 0, y = 0;
    LineSide startSide = LineSide::On;
    PolyEdge* next = nullptr;
    PolyEdge* prev = nullptr;
    float distOnLine = 0;
    bool isSrcEdge = false;
    bool isDstEdge = false;
    bool visited = false;
  };

  std::vector<QPolygon> Split(const QPolygon& poly, const QLine& line);
  // Throws when the index gives no cut strictly inside the coordinates.
  std::vector<QPolygon> Break(const QPolygon& poly, int index);
  std::vector<QPolygon> Divide(const QPolygon& poly, int maxVertices);

  void SplitEdges(const QPolygon& poly, const QLineF& line);
  void SortEdges(const QLineF& line);
  void SplitPolygon();
  std::vector<QPolygon> CollectPolys();
  void CreateBridge(PolyEdge* src, PolyEdge* dst);
  void VerifyCycles() const;

 private:
  std::list<PolyEdge> SplitPoly;
  std::vector<PolyEdge*> EdgesOnLine;
};
