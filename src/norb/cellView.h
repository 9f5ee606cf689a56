// A cell view: boundary, layout objects, instances of other views, terminals
// and nets. The view owns everything created through it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "norb/dbObj.h"
#include "norb/techFile.h"

namespace norb {

class cellView;
class term;

// Signal types.
enum sigType : int32_t { signalSig = 0, clockSig = 1, analogSig = 2, powerSig = 3, groundSig = 4 };

// Status flags of an instance pin: left out of a special net's routing, and
// connected to its instance's terminal.
inline constexpr uint32_t instPinUnroutedFlag = 1;
inline constexpr uint32_t instPinConnectedFlag = 16;

struct port {
  Rect box;
  int32_t layer = 0;
};

class term : public qelObjectAlloc {
 public:
  term(std::string name, int32_t sig, int32_t kind) : name(std::move(name)), sig(sig), kind(kind) {}
  const std::string& getName() const { return name; }
  int32_t getSigType() const { return sig; }
  int32_t getKind() const { return kind; }
  void addPort(Rect box, int32_t layerNum) { ports.push_back({box, layerNum}); }
  const std::vector<port>& getPorts() const { return ports; }

 private:
  std::string name;
  int32_t sig;
  int32_t kind;
  std::vector<port> ports;
};

class inst : public dbObj {
 public:
  inst(std::string name, cellView* master, Point origin, int32_t orientation)
      : name(std::move(name)), master(master), origin(origin), orientation(orientation) {}
  int32_t objType() const override { return instType; }
  const std::string& getName() const { return name; }
  cellView* getMaster() const { return master; }
  Point getOrigin() const { return origin; }
  int32_t getOrient() const { return orientation; }
  Transform transform() const { return Transform::of(origin, orientation); }

 private:
  std::string name;
  cellView* master;
  Point origin;
  int32_t orientation;
};

class instPin : public qelObjectAlloc {
 public:
  instPin(inst* owner, term* masterTerm, uint32_t status)
      : owner(owner), masterTerm(masterTerm), status(status) {}
  inst* getInst() const { return owner; }
  term* getTerm() const { return masterTerm; }
  uint32_t getStatus() const { return status; }
  // Centre of the first port of the master terminal; the origin without one.
  Point getPortLoc() const;

 private:
  inst* owner;
  term* masterTerm;
  uint32_t status;
};

class net : public qelObjectAlloc {
 public:
  net(std::string name, int32_t sig, bool special)
      : name(std::move(name)), sig(sig), special(special) {}
  const std::string& getName() const { return name; }
  int32_t getSigType() const { return sig; }
  bool isSpecial() const { return special; }
  void addTerm(term* t) { terms.push_back(t); }
  void addInstPin(instPin* p) { instPins.push_back(p); }
  const std::vector<term*>& getTerms() const { return terms; }
  const std::vector<instPin*>& getInstPins() const { return instPins; }

 private:
  std::string name;
  int32_t sig;
  bool special;
  std::vector<term*> terms;
  std::vector<instPin*> instPins;
};

class cellView : public dbObj {
 public:
  cellView(library* lib, std::string name) : owner(lib), name(std::move(name)) {}
  cellView(const cellView&) = delete;
  cellView& operator=(const cellView&) = delete;

  int32_t objType() const override { return cellViewType; }
  Rect bBox() const override { return boundary; }
  library* lib() const { return owner; }
  const std::string& getName() const { return name; }
  Rect getBoundary() const { return boundary; }
  void setBoundary(Rect r) { boundary = r; }
  int32_t getDBUPerMicron() const { return dbuPerMicron; }
  void setDBUPerMicron(int32_t d) { dbuPerMicron = d; }

  shape* createShape(int32_t type, int32_t layerNum, Rect box);
  path* createPath(int32_t layerNum, int32_t width, std::vector<Point> points);
  viaInst* createViaInst(via* master, Point origin);
  inst* createInst(const std::string& instName, cellView* master, Point origin,
                   int32_t orientation);
  term* createTerm(const std::string& termName, int32_t sig, int32_t kind);
  net* createNet(const std::string& netName, int32_t sig, bool special);
  // An instance pin of inst's master terminal, added to the net.
  instPin* createInstPin(net* n, inst* i, term* masterTerm, uint32_t status = instPinConnectedFlag);

  term* findTerm(const std::string& termName) const;
  const std::vector<net*>& getNets() const { return netList; }
  const std::vector<inst*>& getInsts() const { return instList; }

  // Appends every object on layerNum whose box overlaps r, in this view and
  // in the views below it down to depth levels of instances, each with its
  // transform into this view. The caller deletes the elements.
  void dbGetHierOverlaps(dbObjList<dbHierObj>& list, Rect r, int32_t layerNum, bool, int32_t depth,
                         int32_t) const;

 private:
  void collect(dbObjList<dbHierObj>& list, Rect r, int32_t layerNum, int32_t depth,
               const Transform& xf) const;

  library* owner;
  std::string name;
  Rect boundary;
  int32_t dbuPerMicron = 1000;
  std::vector<std::unique_ptr<dbObj>> objs;
  std::vector<inst*> instList;
  std::vector<std::unique_ptr<term>> terms;
  std::vector<std::unique_ptr<net>> nets;
  std::vector<net*> netList;
  std::vector<std::unique_ptr<instPin>> instPins;
};

}  // namespace norb
