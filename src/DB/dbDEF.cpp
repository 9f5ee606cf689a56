// DEF output: header, units, COMPONENTS with locations and orientations;
// NETS with their pins and routed wiring.
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "DB/DB.h"
#include "Placement/xyDraw.h"
#include "ZovCommon/fileAccess.h"
#include "ZovCommon/infolines.h"
#include "ZovCommon/numFormat.h"
#include "ZovCommon/zovassert.h"

namespace {

// The loader's IO-pin and placement-blockage instances: their masters are
// in no LEF, so they are not written.
bool skippedInDEF(const dbCell& c) { return c._master->_type.isExtPin() || isPlacementBlockage(c); }

// DEF integer of a coordinate: within 1e-6 of an integer, that integer;
// otherwise truncated toward zero.
std::string defCoord(double v) {
  // Dividing by the unit scale can leave a value just off a whole number: 99.9999999 becomes 100,
  // where truncation alone would give 99. A real fraction is cut, so 12.7 becomes 12.
  const double r = std::round(v);
  double out = std::fabs(v - r) <= 1e-6 ? r : std::trunc(v);
  out += 0.0;  // no "-0"
  // The largest double has 309 digits before the point, so the buffer holds any finite value with
  // its sign and terminator.
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.0f", out);
  return buf;
}

}  // namespace

std::ostream& DB::saveDEFpreamble(std::ofstream& out) const {
  out << "\n";
  out << TimeStamp(false) << Platform() << User() << MemUsage();
  out << "DESIGN " << (designName.empty() ? "NO_DESIGN_NAME" : designName) << " ;\n\n";
  // Coordinates are written in the input DEF's units.
  const unsigned units =
      context._defUnitsPerMicron != 0 ? context._defUnitsPerMicron : context._unitsPerMicron;
  out << "UNITS DISTANCE MICRONS " << units << " ;\n\n";
  return out;
}

void DB::saveDEFcomponents(std::ofstream& out, bool writeUnplaced) const {
  // The section header states the number of entries before they are written, so the skipped cells
  // are counted first. The same test must be used here and in the writing loop, or the number
  // would be wrong.
  unsigned skipped = 0;
  for (const dbCell* c : design._cells)
    if (skippedInDEF(*c)) ++skipped;
  // Without constraints the vector stays false throughout, and placed cells are written as PLACED.
  std::vector<bool> fixed(spatial.locations.size(), false);
  if (spatial.constraints.size() != 0) spatial.constraints.getFGCbitVec(fixed);

  // With 2000 database units and 1000 DEF units per micron the scale is 2, and a stored x of 5000
  // is written as 2500.
  const double scale = context.defScale();
  out << "COMPONENTS " << design._cells.size() - skipped << " ;\n";
  for (const dbCell* c : design._cells) {
    if (skippedInDEF(*c)) continue;
    const unsigned i = c->_index;
    // The cell index addresses three parallel arrays of the placement, so it is checked against
    // the size of each before use.
    zovfatal(i < spatial.locations.size() && i < spatial.locationValid.size() &&
                 i < spatial.orientations.size(),
             "Cell " << c->_name << " has no location entry");
    out << "  - " << std::setw(10) << c->_name << " " << std::setw(10) << c->_master->_name << " ";
    // A cell without a valid location is listed by name and master alone, unless writeUnplaced
    // asks for its stored coordinates under UNPLACED. Validity is tested before the fixed bit, so
    // a fixed cell without a location is not written as FIXED.
    const bool valid = spatial.locationValid[i];
    if (valid || writeUnplaced) {
      const char* kw = !valid                           ? "UNPLACED ( "
                       : (i < fixed.size() && fixed[i]) ? "FIXED ( "
                                                        : "PLACED ( ";
      const Point& p = spatial.locations[i];
      out << " + " << std::setw(11) << kw << std::setw(11) << defCoord(p.x / scale) << "  "
          << std::setw(11) << defCoord(p.y / scale) << " ) "
          << defOrientText(spatial.orientations[i]) << " ";
    }
    out << ";\n";
  }
  out << "END COMPONENTS \n\n";
}

std::ostream& DB::saveDEFclose(std::ofstream& out) const {
  out << "\n\nEND DESIGN \n";
  return out;
}

// Shared body of saveDEF and saveDEFsurrogate. It writes the preamble, the components and the
// closing line, but no nets; those come from saveDEFnets on a stream its caller supplies.
void DB::saveDEFfile(const char* fileName, bool surrogate, bool writeUnplaced) const {
  std::cout << " Opening " << fileName << " ... ";
  std::ofstream out(fileName);
  zovuserfatal(out.is_open(), " Unable to open DEF file for writing"
                                  << " (" << fileName << "): " << std::strerror(errno));
  // Drops any value left by earlier calls, so that an error number seen after the writes does not
  // stem from the opening.
  errno = 0;
  if (surrogate) out << "NOT A REAL DEF FILE!\n";
  saveDEFpreamble(out);
  // The surrogate's reader converts placements from database units.
  if (surrogate && context._defUnitsPerMicron != 0)
    out << "DATABASE MICRONS " << context._unitsPerMicron << " ;\n\n";
  saveDEFcomponents(out, writeUnplaced);
  saveDEFclose(out);
  // Output is buffered, so a failure such as a full disk may show only when the stream is closed.
  // The check therefore follows the last write, and "Ok" is printed only after it.
  const std::string why = zov_files::closeAndCheck(out);
  zovuserfatal(why.empty(), "Error writing DEF file " << fileName << ": " << why);
  std::cout << " Ok " << std::endl;
}

void DB::saveDEF(const char* fileName, bool writeUnplaced, bool) const {
  saveDEFfile(fileName, false, writeUnplaced);
}

void DB::saveDEFsurrogate(const char* fileName) const { saveDEFfile(fileName, true, true); }

namespace {

// A wiring number as text that reads back as the same value; whole numbers
// in plain digits, as DEF coordinates are written.
void putWiringNum(std::ostream& out, double v) {
  if (v == 0.0) v = 0.0;  // no "-0"
  // Below 1e15 a double holds whole numbers exactly and the digits fit the buffer. Fractions and
  // larger values go to exactNum.
  if (v == std::trunc(v) && std::fabs(v) < 1e15) {
    char buf[40];
    // The fixed format keeps out exponents: 100000 could otherwise come out as "1e+05". to_chars
    // writes no terminator, so the length is taken from the returned pointer.
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    out.write(buf, res.ptr - buf);
  } else {
    out << exactNum(v);
  }
}

// One NETS entry of the routed form: the net's pins, then the wiring as it
// was read.
template <class Pins>
void saveRoutedNet(std::ostream& out, const std::string& name, const Pins& pins,
                   const dbRoutedNet* routed, const dbContext& context,
                   const dbRoutingInfo& routing) {
  out << "  - " << name << " ";
  for (const dbPin* p : pins) {
    if (!p->_cell->_master->_type.isExtPin())
      out << "\n    ( " << p->_cell->_name << " " << p->_master->_name << " )";
    else if (const std::string_view pin = ioPinNameOf(*p->_cell); !pin.empty())
      out << "\n    ( PIN " << pin << " )";
  }
  if (routed) {
    static const char* const kKeyword[] = {"ROUTED", "ROUTED", "FIXED", "COVER", "NOSHIELD"};
    const std::vector<dbRoutedNet::Wire> wires = routed->wires();
    const std::vector<dbRoutingElement>& elems = routed->_elements;
    const std::vector<dbRoutedNet::Extension>& exts = routed->_extensions;
    // pointNo numbers the points over the whole net and is not reset between wires. nextExt only
    // moves forward, so the extensions must be sorted by point.
    std::size_t pointNo = 0, nextExt = 0;
    // Points are held in database units and written in the DEF's.
    const double scale = context.defScale();
    // " ( x y [ext] )", with "*" for a coordinate equal to `prev`'s.
    auto putPoint = [&](const Point& p, const Point* prev) {
      out << " ( ";
      // Equality is tested on the stored values, before scaling. A step from (100,200) to
      // (100,500) at scale 1 is written as ( * 500 ).
      if (prev && p.x == prev->x)
        out << "*";
      else
        putWiringNum(out, p.x / scale);
      out << " ";
      if (prev && p.y == prev->y)
        out << "*";
      else
        putWiringNum(out, p.y / scale);
      while (nextExt < exts.size() && exts[nextExt].point < pointNo) ++nextExt;
      // At most one extension is written per point; a second one for the same point is passed over
      // when the next point is reached.
      if (nextExt < exts.size() && exts[nextExt].point == pointNo) {
        out << " ";
        putWiringNum(out, exts[nextExt].value);
      }
      // Advances only after the extension lookup, which needs this point's own number.
      ++pointNo;
      out << " )";
    };
    for (std::size_t w = 0; w < wires.size(); ++w) {
      const dbRoutedNet::Wire& wire = wires[w];
      // Types outside 1 to 4 are written as ROUTED, which also keeps the index within the keyword
      // table.
      const int type = wire.type >= 1 && wire.type <= 4 ? wire.type : 1;
      if (w == 0 || type != wires[w - 1].type)
        out << "\n    + " << kKeyword[type];
      else
        out << "\n      NEW";
      zovfatal(wire.layer < context._layers.size(),
               "Layer " << wire.layer << " of net " << name << " is not in the layer list");
      out << " " << context._layers[wire.layer]->_name;
      if (wire.taper) out << " TAPER";
      // A wire's first point has no predecessor on that wire, so both coordinates are written in
      // full.
      putPoint(wire.start, nullptr);
      Point at = wire.start;
      // A wire owns the elements from its firstElement up to that of the next wire, and the last
      // wire runs to the end of the list. With first elements 0 and 3 and 5 elements, the wires
      // take 0 to 2 and 3 to 4.
      const std::size_t end = w + 1 < wires.size() ? wires[w + 1].firstElement : elems.size();
      for (std::size_t k = wire.firstElement; k < end && k < elems.size(); ++k) {
        const dbRoutingElement& e = elems[k];
        if (e.isVia()) {
          // A via sits at the current point: it neither moves `at` nor takes a point number.
          const int v = e.getMasterViaIndex();
          zovfatal(v >= 0 && static_cast<std::size_t>(v) < routing._vias.size(),
                   "Via " << v << " of net " << name << " is not in the via list");
          out << " " << routing._vias[v]->_name;
        } else {
          const Point to = e.getEnd();
          putPoint(to, &at);
          at = to;
        }
      }
    }
  }
  out << " ;\n";
}

}  // namespace

// Writes one of two forms. If routing is wanted and at least one routed net exists, nets carry
// their wiring and IO pins; otherwise a plain pin list is written, without the IO pins.
std::ostream& DB::saveDEFnets(std::ofstream& out, bool useRouting) const {
  bool routed = false;
  if (useRouting)
    for (const auto& r : routingInfo._routedNets) routed = routed || r != nullptr;
  if (routed) {
    // Routed nets by netlist net, checked before anything is written; those
    // the netlist lacks come last.
    std::vector<const dbRoutedNet*> byNet(design._nets.size(), nullptr);
    std::vector<const dbRoutedNet*> others;
    for (const auto& r : routingInfo._routedNets) {
      if (!r) continue;
      // UINT_MAX marks a routed net that has no netlist net.
      if (r->_netIndex == UINT_MAX) {
        others.push_back(r.get());
        continue;
      }
      // The range is tested before the name is looked up, both in the condition and in the
      // message, so a bad index is reported rather than used.
      zovfatal(r->_netIndex < design._nets.size() && design._nets[r->_netIndex]->_name == r->_name,
               "net name does not match: routed net "
                   << r->_name << ", netlist net "
                   << (r->_netIndex < design._nets.size() ? design._nets[r->_netIndex]->_name
                                                          : std::string("(none)"))
                   << " at index " << r->_netIndex);
      byNet[r->_netIndex] = r.get();
    }
    out << "NETS " << design._nets.size() + others.size() << " ;\n";
    // A net without routing has a null entry in byNet and is written with its pins only.
    for (std::size_t i = 0; i < design._nets.size(); ++i)
      saveRoutedNet(out, design._nets[i]->_name, design._nets[i]->_pins, byNet[i], context,
                    routingInfo);
    // A routed net the netlist lacks keeps its pin when the netlist dropped
    // it for having one.
    std::unordered_map<std::string_view, const std::vector<const dbPin*>*> dropped;
    // The keys are views of names held in design._droppedNets, so no strings are copied; the map
    // is used only while that list stands unchanged.
    for (const dbNetlist::DroppedNet& d : design._droppedNets) dropped.emplace(d.name, &d.pins);
    // A named empty list of the same type lets the conditional below yield a reference in both
    // cases, without copying the pins.
    const std::vector<const dbPin*> none;
    for (const dbRoutedNet* r : others) {
      const auto it = dropped.find(r->_name);
      saveRoutedNet(out, r->_name, it == dropped.end() ? none : *it->second, r, context,
                    routingInfo);
    }
    out << "END NETS \n";
    return out;
  }
  out << "NETS " << design._nets.size() << " ;\n";
  for (const dbNet* n : design._nets) {
    std::string line = "- " + n->_name + " ";
    out << line;
    std::size_t len = line.size();
    for (const dbPin* p : n->_pins) {
      if (p->_cell->_master->_type.isExtPin()) continue;
      const std::string item = "( " + p->_cell->_name + " " + p->_master->_name + " ) ";
      // Keeps lines to about 75 characters: at length 60 an item of 20 would reach 80, so it
      // starts a new line, whose length is then 4 + 20 = 24. An item is not split, even if it is
      // longer than a line.
      if (len + item.size() > 75) {
        out << "\n    ";
        len = 4;
      }
      out << item;
      len += item.size();
    }
    out << ";\n";
  }
  out << "END NETS \n";
  return out;
}

void DB::saveXYLineDrawing(const char* fileName) const {
  // Checked before the file is opened, so an incomplete placement leaves an existing drawing
  // untouched.
  zovfatal(spatial.allCellsPlaced(),
           "Can't save XY line drawing because some cells are not placed");
  std::cout << " Opening " << fileName << " ... ";
  std::ofstream out(fileName);
  zovfatal(out.is_open(), " Unable to open DEF file for writing");
  std::cout << " Ok " << std::endl;
  for (const dbCell* c : design._cells) {
    const double w = c->_master->_width, h = c->_master->_height;
    // Only negative sizes are skipped, with a warning; a cell of zero width or height is still
    // drawn.
    if (w < 0 || h < 0) {
      zovwarn(false, "Drawing a cell with empty outline");
      continue;
    }
    const Point& p = spatial.locations[c->_index];
    xyDrawRectangle(out, BBox(p.x, p.y, p.x + w, p.y + h), 1);
    out << "\n";
  }
  const BBox& b = context.getBBox();
  // Half of 5% goes on each side: a die 1000 wide gets points 25 beyond its left and right edges.
  // These four lone points extend the drawing past the die even where no cell reaches its border.
  const double dx = 0.05 * b.getWidth() / 2, dy = 0.05 * b.getHeight() / 2;
  const Point corners[4] = {Point(b.xMax + dx, b.yMax + dy), Point(b.xMin - dx, b.yMax + dy),
                            Point(b.xMin - dx, b.yMin - dy), Point(b.xMax + dx, b.yMin - dy)};
  for (const Point& p : corners) out << p << "\n\n";
}
