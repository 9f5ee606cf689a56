#include "DB/dbCell.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <ostream>

#include "ZovCommon/zovassert.h"

dbMasterCell::dbMasterCell(std::string name, dbMasterCellType::MClass mClass,
                           dbMasterCellType::PadSubClass subClass, double width, double height,
                           Point origin, const std::vector<dbMasterPin*>& pins,
                           const std::vector<dbLayerGeom*>& obstacles, Symmetry symmetry,
                           const dbSite* site)
    : _name(std::move(name)),
      _type(mClass, subClass),
      _width(width),
      _height(height),
      _origin(origin),
      _pins(pins),
      _obstacles(obstacles),
      _symmetry(symmetry),
      _site(site) {
  countDegrees();
}

dbMasterCell::dbMasterCell(std::string name, const char* classWord, const char* subClassWord,
                           double width, double height, Point origin,
                           const std::vector<dbMasterPin*>& pins, Symmetry symmetry,
                           const dbSite* site)
    : _name(std::move(name)),
      _type(classWord, subClassWord),
      _width(width),
      _height(height),
      _origin(origin),
      _pins(pins),
      _symmetry(symmetry),
      _site(site) {
  countDegrees();
}

// A pin that is both input- and output-capable counts in both degrees, so their sum can exceed the
// number of pins.
void dbMasterCell::countDegrees() {
  _inDegree = _outDegree = 0;
  for (const dbMasterPin* p : _pins) {
    if (p->_type.isInputCapable()) ++_inDegree;
    if (p->_type.isOutputCapable()) ++_outDegree;
  }
}

dbMasterCell::~dbMasterCell() {
  for (dbLayerGeom* g : _obstacles) delete g;
}

// The flip mirrors x within the width first, and the rotation then acts on the flipped box; y is
// untouched by the flip, so the cases take it from rect. With W=10 and H=4, the unflipped box
// (1,0)-(3,1) becomes (3,1)-(4,3) for W and (0,7)-(1,9) for E. The quarter turns swap the axes, so
// the result lies in an H by W outline.
BBox dbMasterCell::reOrientRec(const BBox& rect, const Orient& orient) const {
  const double W = _width, H = _height;
  BBox r = rect;
  if (orient.isFlipped()) {
    r.xMin = W - rect.xMax;
    r.xMax = W - rect.xMin;
  }
  BBox out = r;
  switch (orient.getRotation()) {
    case 2:  // S
      out.xMin = W - r.xMax;
      out.xMax = W - r.xMin;
      out.yMin = H - rect.yMax;
      out.yMax = H - rect.yMin;
      break;
    case 3:  // W
      out = BBox(H - rect.yMax, r.xMin, H - rect.yMin, r.xMax);
      break;
    case 1:  // E
      out = BBox(rect.yMin, W - r.xMax, rect.yMax, W - r.xMin);
      break;
    default:
      break;
  }
  zovfatal(!(out.xMax < out.xMin || out.yMax < out.yMin), "Reversed coordinates");
  return out;
}

// Needs the master, and for a pad without a telling subclass also _nets: with an empty net list
// such a pad ends as IOUNKNOWN.
void dbCell::setTypeFromMaster() {
  const dbMasterCellType mt = _master->_type;
  const unsigned sub = mt.getSubClass();
  switch (mt.getClass()) {
    case dbMasterCellType::COVER:
    case dbMasterCellType::RING:
    case dbMasterCellType::ENDCAP:
      _type.setClass(dbCellType::OTHER);
      _type.setSubClass(4);
      break;
    case dbMasterCellType::BLOCK:
      _type.setClass(dbCellType::BLOCK);
      _type.setSubClass(4);
      break;
    case dbMasterCellType::CORE:
      // Flip-flops and latches become SC; other core cells become CC.
      _type.setClass(dbCellType::CORE);
      _type.setSubClass(sub == dbMasterCellType::FLIPFLOP || sub == dbMasterCellType::LATCH
                            ? dbCellType::SC
                            : dbCellType::CC);
      break;
    case dbMasterCellType::PAD: {
      _type.setClass(dbCellType::IO);
      unsigned s;
      switch (sub) {
        case dbMasterCellType::INPUT:
          s = dbCellType::PI;
          break;
        case dbMasterCellType::OUTPUT:
          s = dbCellType::PO;
          break;
        case dbMasterCellType::INOUT:
          s = dbCellType::PIO;
          break;
        case dbMasterCellType::POWER:
        case dbMasterCellType::SPACER:
          s = dbCellType::IOOTHER;
          break;
        default: {
          // From the directions of the cell's pins on its nets.
          unsigned outs = 0, ins = 0;
          // Takes one common pin per net, so several pins of the cell on the same net add only one
          // to a count. An INOUT pin adds to both and makes the pad PIO. The sense is that of the
          // chip: a pad whose pins only drive nets brings a signal in, hence PI.
          for (const dbNet* n : _nets) {
            const dbPin* p = n->commonPin(this);
            if (!p) continue;
            if (p->_master->_type.isOutputCapable()) ++outs;
            if (p->_master->_type.isInputCapable()) ++ins;
          }
          if (outs && ins)
            s = dbCellType::PIO;
          else if (outs)
            s = dbCellType::PI;
          else if (ins)
            s = dbCellType::PO;
          else
            s = dbCellType::IOUNKNOWN;
          break;
        }
      }
      _type.setSubClass(s);
      break;
    }
    case dbMasterCellType::EXTPIN: {
      zovfatal(_master->_pins.size() == 1, "ExtPin with wrong number of pins");
      _type.setClass(dbCellType::IO);
      unsigned s;
      // The same reversal as for pads: the pin's direction is seen from the net, so an OUTPUT pin
      // drives the design and is a primary input.
      switch (_master->_pins[0]->_type.getDir()) {
        case dbMasterPinType::OUTPUT:
        case dbMasterPinType::OUTPUT_TRISTATE:
          s = dbCellType::PI;
          break;
        case dbMasterPinType::INPUT:
          s = dbCellType::PO;
          break;
        case dbMasterPinType::INOUT:
          s = dbCellType::PIO;
          break;
        case dbMasterPinType::FEEDTHROUGH:
          s = dbCellType::IOOTHER;
          break;
        default:
          s = dbCellType::IOUNKNOWN;
          break;
      }
      _type.setSubClass(s);
      break;
    }
    default:
      _type.setClass(dbCellType::UNKNOWN);
      _type.setSubClass(4);
      break;
  }
}

// Appends to _nets without clearing it, so a second call merges with what is there and the final
// step removes the repeats.
void dbCell::induceNetsFromPins(const std::vector<dbNet*>* exclude) {
  for (const dbPin* p : _pins) {
    if (!p->_net) continue;
    // The binary search is valid only if exclude is sorted by the same std::less on pointers.
    if (exclude &&
        std::binary_search(exclude->begin(), exclude->end(), p->_net, std::less<dbNet*>()))
      continue;
    _nets.push_back(p->_net);
  }
  // Sorting brings equal pointers together, which std::unique needs to drop a net reached through
  // several pins. The order follows addresses and so can differ between runs.
  std::sort(_nets.begin(), _nets.end(), std::less<dbNet*>());
  _nets.erase(std::unique(_nets.begin(), _nets.end()), _nets.end());
}

void dbCell::sortNets() { std::sort(_nets.begin(), _nets.end(), CompareNetsByDirection(this)); }

std::ostream& operator<<(std::ostream& os, const dbCell& cell) {
  os << " DBCell #" << cell._index;
  if (!cell._name.empty()) os << " (" << cell._name << ")";
  os << "\n";
  os << "Type: " << static_cast<const char*>(cell._type) << "\n";
  os << "height: " << cell._master->_height << "  width: " << cell._master->_width << "\n";
  // Counts nets, not pins.
  os << "degree: " << cell._nets.size() << "\n";
  return os;
}

bool CompareCellsByDir::operator()(const dbCell* a, const dbCell* b) const {
  const dbPin* pa = _net->commonPin(a);
  const dbPin* pb = _net->commonPin(b);
  if (pa && pb) {
    auto rank = [](const dbPin* p) {
      const dbMasterPinType t = p->_master->_type;
      if (t.isDriving()) return 0;
      if (t.getDir() == dbMasterPinType::INOUT) return 1;
      return 2;
    };
    const int ra = rank(pa), rb = rank(pb);
    if (ra != rb) return ra < rb;
  }
  // The address settles a tie between cells with equal index, so two distinct cells do not compare
  // as equivalent.
  if (a->_index != b->_index) return a->_index < b->_index;
  return std::less<const dbCell*>()(a, b);
}

bool CompareObstaclesByXmin::operator()(const dbLayerGeom* a, const dbLayerGeom* b) const {
  const BBox &ra = a->_rect, &rb = b->_rect;
  if (ra.xMin != rb.xMin) return ra.xMin < rb.xMin;
  if (ra.yMin != rb.yMin) return ra.yMin < rb.yMin;
  if (ra.xMax != rb.xMax) return ra.xMax < rb.xMax;
  if (ra.yMax != rb.yMax) return ra.yMax < rb.yMax;
  // Layers are compared by name, so shapes with the same rectangle on differently named layers get
  // an order that does not depend on addresses.
  const int c = a->_layer->_name.compare(b->_layer->_name);
  if (c != 0) return c < 0;
  return std::less<const dbLayerGeom*>()(a, b);
}

std::string_view ioPinNameOf(const dbCell& c) {
  // The stand-in's name may carry a suffix (another cell has its plain
  // name); its one pin, named in its own master, never does.
  const dbMasterCell& m = *c._master;
  // The view returned below points into the master pin's name, so it must not outlive that pin.
  // "FakedMasterPinForCLK" yields "CLK"; a name without the prefix yields an empty view.
  if (!m._type.isExtPin() || m._pins.size() != 1) return {};
  const std::string_view name = m._pins.front()->_name;
  if (name.substr(0, kIOPinMasterPinPrefix.size()) != kIOPinMasterPinPrefix) return {};
  return name.substr(kIOPinMasterPinPrefix.size());
}

bool isPlacementBlockage(const dbCell& c) {
  // A master may have no site, so the pointer is tested before the name.
  return c._master->_site && c._master->_site->_name == kBlockageSiteName;
}

std::string dbCellLabel(const dbCell& c) {
  if (const std::string_view pin = ioPinNameOf(c); !pin.empty())
    return "IO pin " + std::string(pin);
  if (isPlacementBlockage(c))
    return c._defLine != 0 ? "placement blockage of DEF line " + std::to_string(c._defLine)
                           : std::string("placement blockage");
  return "cell " + c._name;
}
