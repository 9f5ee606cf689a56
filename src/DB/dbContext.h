// Technology and floor plan of the design database: units, die area, sites,
// layers, rows, routing tracks and gcell grids; and the shapes on layers.
// All lengths are in database units.
#ifndef DB_DBCONTEXT_H
#define DB_DBCONTEXT_H

#include <cfloat>
#include <string>
#include <vector>

#include "Placement/orient.h"
#include "Placement/symmetry.h"
#include "geometry/bbox.h"
#include "geometry/point.h"

// LEF SITE.
class dbSite {
 public:
  enum Class { PAD = 0, CORE = 1, NONE = -1 };
  dbSite(std::string name, int siteClass, Symmetry symmetry, double height, double width)
      : _name(std::move(name)),
        _class(siteClass),
        _symmetry(symmetry),
        _height(height),
        _width(width) {}
  const std::string& getName() const { return _name; }

  std::string _name;
  int _class;  // PAD 0, CORE 1, -1 none or other
  Symmetry _symmetry;
  double _height;
  double _width;
};

// LEF LAYER.
class dbLayer {
 public:
  enum Type { MASTERSLICE = 0, CUT = 1, OVERLAP = 2, ROUTING = 3, NOTYPE = -1 };
  enum Dir { HORIZONTAL = 0, VERTICAL = 1, NODIR = 2 };
  dbLayer(std::string name, int index, int type, int direction)
      : _name(std::move(name)), _index(index), _type(type), _direction(direction) {}
  const std::string& getName() const { return _name; }
  bool isVerticalRouting() const { return _type == ROUTING && _direction == VERTICAL; }

  std::string _name;
  int _index;
  int _type;
  int _direction;
  // -1 when the LEF gives none.
  int _pitch = -1, _height = -1, _width = -1, _thickness = -1, _spacing = -1, _shrinkage = -1;
  // DBL_MAX when the LEF gives none.
  double _capMult = DBL_MAX, _edgeCap = DBL_MAX, _unitRes = DBL_MAX, _unitCap = DBL_MAX;
};

// DEF ROW.
class dbRow {
 public:
  dbRow(const dbSite* site, double x, double y, int direction, int spacing, Orient orient,
        int numSites, std::string name)
      : _site(site),
        _x(x),
        _y(y),
        _direction(direction),
        _spacing(spacing),
        _orientation(orient),
        _numSites(numSites),
        _name(std::move(name)) {}

  // The distance between neighbouring sites: a one-site row has no step, its
  // sites lie a site width apart.
  double step() const { return _spacing > 0 ? _spacing : _site->_width; }

  const dbSite* _site;  // not owned
  double _x, _y;        // origin
  int _direction;       // 0 horizontal, 1 vertical
  int _spacing;         // site step; 0 for a one-site row
  Orient _orientation;
  int _numSites;
  std::string _name;
  unsigned _defLine = 0;  // where its DEF statement is (0: unknown)
};

// DEF TRACKS, one per layer of the statement.
struct dbTrack {
  const class dbLayer* _layer = nullptr;  // not owned
  bool _isX = false;                      // positions are x coordinates (vertical tracks)
  double _start = 0;
  unsigned _count = 0;
  double _step = 0;
};

// DEF GCELLGRID.
struct dbGCellGrid {
  bool _isX = false;
  double _start = 0;
  unsigned _count = 0;
  double _step = 0;
};

// A rectangle or polygon on one layer.
class dbLayerGeom {
 public:
  // The polygon is the four corners (xMin,yMin) (xMax,yMin) (xMin,yMax)
  // (xMax,yMax).
  dbLayerGeom(const BBox& rect, const dbLayer& layer, bool isVia = false);
  // rect grows tolerantly over the points in order.
  dbLayerGeom(const std::vector<Point>& polygon, const dbLayer& layer, bool isVia = false);

  const dbLayer& getLayer() const { return *_layer; }

  const dbLayer* _layer;  // not owned
  BBox _rect;
  std::vector<Point> _polygon;
  bool _isVia;
};

class dbContext {
 public:
  dbContext() = default;
  ~dbContext();
  dbContext(const dbContext&) = delete;
  dbContext& operator=(const dbContext&) = delete;

  const BBox& getBBox() const { return _bbox; }
  bool isConsistent() const { return true; }
  void addGCellGrid(bool isX, double start, unsigned count, double step);

  // Tracks whose positions lie in the box's y range (horizontal tracks) or
  // x range (vertical tracks); one on the upper edge does not count.
  unsigned getNumHorizTracks(const BBox& box) const;
  unsigned getNumVertTracks(const BBox& box) const;

  // Database units per DEF unit: the DEF's coordinates were multiplied by
  // it on reading, and DEF output divides by it.
  double defScale() const {
    return _defUnitsPerMicron == 0 ? 1.0 : double(_unitsPerMicron) / _defUnitsPerMicron;
  }

  unsigned _unitsPerMicron = 100;
  // The DEF's own UNITS DISTANCE MICRONS when they differ from the database
  // units (they divide them); 0 otherwise.
  unsigned _defUnitsPerMicron = 0;
  // The LEF MANUFACTURINGGRID in microns; 0 when the LEF gives none.
  double _manufacturingGrid = 0;
  BBox _bbox;  // die area
  // The die's corners in order where the DIEAREA is a polygon other than
  // its box; empty for a rectangle.
  std::vector<Point> _dieOutline;
  // The context owns every record of these lists.
  std::vector<dbSite*> _sites;
  std::vector<dbLayer*> _layers;
  std::vector<dbRow*> _rows;
  std::vector<dbTrack*> _tracks;
  std::vector<dbGCellGrid*> _gcellGrids;
  double _minFeatureX = 0, _minFeatureY = 0;
};

#endif
