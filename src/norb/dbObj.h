// Layout objects of the cell database: shapes, paths, vias and their
// instances, with the geometry types they share.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "libqel/qel_objectalloc.h"

namespace norb {

struct Point {
  int32_t x = 0;
  int32_t y = 0;
};

struct Rect {
  int32_t xlo = 0;
  int32_t ylo = 0;
  int32_t xhi = 0;
  int32_t yhi = 0;
};

// Closed rectangles: touching counts as overlapping.
inline bool overlaps(const Rect& a, const Rect& b) {
  return a.xlo <= b.xhi && b.xlo <= a.xhi && a.ylo <= b.yhi && b.ylo <= a.yhi;
}

// Orientation codes of an instance.
enum orient : int32_t { R0 = 0, R90, R180, R270, MX, MXR90, MY, MYR90 };

// x' = t[0]x + t[2]y + t[4], y' = t[1]x + t[3]y + t[5].
struct Transform {
  double t[6] = {1, 0, 0, 1, 0, 0};

  static Transform of(Point origin, int32_t orientation);
  bool isIdentity() const;
  // this after inner: maps inner's input space through both.
  Transform compose(const Transform& inner) const;
  Rect apply(const Rect& r) const;
};

// Object type codes.
enum objType : int32_t {
  rectType = 5,
  pathType = 8,
  polygonType = 9,
  viaInstType = 10,
  instType = 11,
  cellViewType = 12,
  ellipseType = 16,
  donutType = 17,
  dotType = 20,
};

// Layer number under which via instances are found.
inline constexpr int32_t viaLayer = 4093;

struct prop {
  std::string name;
  std::string value;
};

class dbObj : public qelObjectAlloc {
 public:
  virtual ~dbObj() = default;
  virtual int32_t objType() const { return 0; }
  virtual Rect bBox() const { return Rect{}; }
  virtual int32_t layer() const { return -1; }
  virtual int32_t nPoints() const { return 0; }

  const std::vector<prop>& dbGetPropList() const { return props; }
  void dbAddProp(const std::string& name, const std::string& value) {
    props.push_back({name, value});
  }

 private:
  std::vector<prop> props;
};

// A shape known only by its bounding box (rectangles, polygons, ellipses...).
class shape : public dbObj {
 public:
  shape(int32_t type, int32_t layerNum, Rect box) : type(type), layerNum(layerNum), box(box) {}
  int32_t objType() const override { return type; }
  Rect bBox() const override { return box; }
  int32_t layer() const override { return layerNum; }
  int32_t nPoints() const override { return type == rectType ? 4 : 0; }

 private:
  int32_t type;
  int32_t layerNum;
  Rect box;
};

// A wire of rectilinear segments, each covering half the width on either side.
class path : public dbObj {
 public:
  path(int32_t layerNum, int32_t width, std::vector<Point> points)
      : layerNum(layerNum), width(width), points(std::move(points)) {}
  int32_t objType() const override { return pathType; }
  Rect bBox() const override;
  int32_t layer() const override { return layerNum; }
  int32_t nPoints() const override { return static_cast<int32_t>(points.size()); }

  // Rectangle of segment k, between points k and k + 1 (0 when k is out of range).
  int32_t rectXLo(int32_t k) const { return segRect(k).xlo; }
  int32_t rectYLo(int32_t k) const { return segRect(k).ylo; }
  int32_t rectXHi(int32_t k) const { return segRect(k).xhi; }
  int32_t rectYHi(int32_t k) const { return segRect(k).yhi; }
  Rect segRect(int32_t k) const;

 private:
  int32_t layerNum;
  int32_t width;
  std::vector<Point> points;
};

struct viaShape {
  int32_t layer = 0;
  Rect box;
};

// A via master: its shapes around its own origin.
class via : public qelObjectAlloc {
 public:
  explicit via(std::string name) : name(std::move(name)) {}
  void addShape(int32_t layerNum, Rect box) { shapes.push_back({layerNum, box}); }
  const std::vector<viaShape>& getShapes() const { return shapes; }
  const std::string& getName() const { return name; }

 private:
  std::string name;
  std::vector<viaShape> shapes;
};

class viaInst : public dbObj {
 public:
  viaInst(via* master, Point origin) : master(master), origin(origin) {}
  int32_t objType() const override { return viaInstType; }
  Rect bBox() const override;
  int32_t layer() const override { return viaLayer; }
  via* getVia() const { return master; }
  Point getOrigin() const { return origin; }

 private:
  via* master;
  Point origin;
};

// One result of a hierarchical query: an object and its transform into the
// queried view. The object stays with its view.
class dbHierObj : public qelObjectAlloc {
 public:
  dbHierObj(dbObj* obj, const Transform& xf) : obj(obj), xf(xf), identity(xf.isIdentity()) {}
  dbObj* getObj() const { return obj; }
  const Transform& getTransform() const { return xf; }
  bool isIdentity() const { return identity; }

 private:
  dbObj* obj;
  Transform xf;
  bool identity;
};

// A singly linked list of pointers. Its nodes are freed with the list; the
// elements are not: their owner deletes them.
template <class T>
class dbObjList : public qelObjectAlloc {
  struct node : public qelObjectAlloc {
    T* item;
    node* next;
  };

 public:
  class iterator {
   public:
    explicit iterator(node* n) : n(n) {}
    T* operator*() const { return n->item; }
    iterator& operator++() {
      n = n->next;
      return *this;
    }
    bool operator!=(const iterator& o) const { return n != o.n; }

   private:
    node* n;
  };

  dbObjList() = default;
  dbObjList(const dbObjList&) = delete;
  dbObjList& operator=(const dbObjList&) = delete;
  ~dbObjList() { clear(); }

  void append(T* item) {
    node* n = new node{{}, item, nullptr};
    if (tail) {
      tail->next = n;
    } else {
      head = n;
    }
    tail = n;
    ++count;
  }
  // Frees the nodes, not the elements.
  void clear() {
    while (head) {
      node* next = head->next;
      delete head;
      head = next;
    }
    tail = nullptr;
    count = 0;
  }
  uint64_t size() const { return count; }
  iterator begin() const { return iterator(head); }
  iterator end() const { return iterator(nullptr); }

 private:
  node* head = nullptr;
  node* tail = nullptr;
  uint64_t count = 0;
};

}  // namespace norb
