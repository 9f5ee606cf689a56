// DEF output: header, units, COMPONENTS with locations and orientations.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <string>

#include "DB/DB.h"
#include "Placement/xyDraw.h"
#include "ZovCommon/infolines.h"
#include "ZovCommon/zovassert.h"

namespace {

// Site of the loader's placement-blockage instances: their masters are in
// no LEF, so they are not written.
const char* const kBlockageSite = "FakedSiteForBlockages";

bool skippedInDEF(const dbCell& c) {
  if (c._master->_type.isExtPin()) return true;
  return c._master->_site && c._master->_site->_name == kBlockageSite;
}

// DEF integer of a coordinate: within 1e-6 of an integer, that integer;
// otherwise truncated toward zero.
std::string defCoord(double v) {
  const double r = std::round(v);
  double out = std::fabs(v - r) <= 1e-6 ? r : std::trunc(v);
  out += 0.0;  // no "-0"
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
  unsigned skipped = 0;
  for (const dbCell* c : design._cells)
    if (skippedInDEF(*c)) ++skipped;
  std::vector<bool> fixed(spatial.locations.size(), false);
  if (spatial.constraints.size() != 0) spatial.constraints.getFGCbitVec(fixed);

  const double scale = context.defScale();
  out << "COMPONENTS " << design._cells.size() - skipped << " ;\n";
  for (const dbCell* c : design._cells) {
    if (skippedInDEF(*c)) continue;
    const unsigned i = c->_index;
    zovfatal(i < spatial.locations.size() && i < spatial.locationValid.size() &&
                 i < spatial.orientations.size(),
             "Cell " << c->_name << " has no location entry");
    out << "  - " << std::setw(10) << c->_name << " " << std::setw(10) << c->_master->_name << " ";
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

void DB::saveDEFfile(const char* fileName, bool surrogate, bool writeUnplaced) const {
  std::cout << " Opening " << fileName << " ... ";
  std::ofstream out(fileName);
  zovfatal(out.is_open(), " Unable to open DEF file for writing"
                              << " (" << fileName << ")");
  if (surrogate) out << "NOT A REAL DEF FILE!\n";
  saveDEFpreamble(out);
  // The surrogate's reader converts placements from database units.
  if (surrogate && context._defUnitsPerMicron != 0)
    out << "DATABASE MICRONS " << context._unitsPerMicron << " ;\n\n";
  saveDEFcomponents(out, writeUnplaced);
  saveDEFclose(out);
  out.close();
  zovfatal(!out.fail(), "Error writing DEF file " << fileName);
  std::cout << " Ok " << std::endl;
}

void DB::saveDEF(const char* fileName, bool writeUnplaced, bool) const {
  saveDEFfile(fileName, false, writeUnplaced);
}

void DB::saveDEFsurrogate(const char* fileName) const { saveDEFfile(fileName, true, true); }

std::ostream& DB::saveDEFnets(std::ofstream& out, bool) const {
  // Routed wiring is written once the routing section has a reader.
  out << "NETS " << design._nets.size() << " ;\n";
  for (const dbNet* n : design._nets) {
    std::string line = "- " + n->_name + " ";
    out << line;
    std::size_t len = line.size();
    for (const dbPin* p : n->_pins) {
      if (p->_cell->_master->_type.isExtPin()) continue;
      const std::string item = "( " + p->_cell->_name + " " + p->_master->_name + " ) ";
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
  zovfatal(spatial.allCellsPlaced(),
           "Can't save XY line drawing because some cells are not placed");
  std::cout << " Opening " << fileName << " ... ";
  std::ofstream out(fileName);
  zovfatal(out.is_open(), " Unable to open DEF file for writing");
  std::cout << " Ok " << std::endl;
  for (const dbCell* c : design._cells) {
    const double w = c->_master->_width, h = c->_master->_height;
    if (w < 0 || h < 0) {
      zovwarn(false, "Drawing a cell with empty outline");
      continue;
    }
    const Point& p = spatial.locations[c->_index];
    xyDrawRectangle(out, BBox(p.x, p.y, p.x + w, p.y + h), 1);
    out << "\n";
  }
  const BBox& b = context.getBBox();
  const double dx = 0.05 * b.getWidth() / 2, dy = 0.05 * b.getHeight() / 2;
  const Point corners[4] = {Point(b.xMax + dx, b.yMax + dy), Point(b.xMin - dx, b.yMax + dy),
                            Point(b.xMin - dx, b.yMin - dy), Point(b.xMax + dx, b.yMin - dy)};
  for (const Point& p : corners) out << p << "\n\n";
}
