// LEF macros, pins and obstructions.
#include <algorithm>
#include <cstring>
#include <iostream>

#include "ZovCommon/zovassert.h"
#include "lefdef-loader/ParserLEFDEFq.h"

namespace {

// Each handler gets its parser back through the untyped user-data pointer, and the cast checks
// nothing, so the pointer must be that of the ParserLEFDEFq itself. The handlers share state
// through that object: pins and obstructions pile up in its per-macro lists until HandleLEFMacro
// builds a cell from them.
ParserLEFDEFq& self(void* ud) { return *static_cast<ParserLEFDEFq*>(ud); }

// Reads the items of a PORT or an OBS. `owner` is "PIN name" or "OBS"; box
// is null for an obstruction. 1 stops the read.
int readGeometries(ParserLEFDEFq& p, lefiGeometries* g, const std::string& owner, BBox* box,
                   std::vector<dbLayerGeom*>& out) {
  const bool isPin = box != nullptr;
  // Starts null on each call, so a PORT or OBS must name its own LAYER before a path, rectangle or
  // polygon. It then holds for the following items until another LAYER replaces it.
  const dbLayer* layer = nullptr;
  // Takes raw LEF coordinates and converts them itself. Values that are already converted, such as
  // the via corners below, go straight to box->add, or they would be scaled twice.
  auto grow = [&](double x, double y) {
    if (box) box->add(p.DBconvertUnit(x), p.DBconvertUnit(y));
  };
  // Returns 1 so that a case can report and stop the read in a single statement.
  auto missingLayer = [&](const char* pinText, const char* obsText) {
    if (isPin)
      zov_report::Echo() << "Missing LAYER declaration in PORT for " << owner << "\n"
                         << pinText << std::endl;
    else
      zov_report::Echo() << "Missing LAYER declaration in OBS\n" << obsText << std::endl;
    return 1;
  };
  auto iterWarning = [&](const char* kind, int i) {
    zov_report::Echo() << "Warning: " << kind << " Iterator declare in LAYER " << g->getLayer(i)
                       << " specified in " << owner << ", unsupported by DB at this time...ignoring"
                       << std::endl;
  };
  // Reports an unknown via itself; callers only have to turn the null result into a return of 1.
  auto findVia = [&](const char* name) -> const dbVia* {
    auto it = p._viaByName.find(std::string_view(name));
    if (it != p._viaByName.end()) return it->second;
    zov_report::Echo() << "VIA " << name << " specified in " << owner << (isPin ? " " : " ")
                       << "could not be found" << std::endl;
    return nullptr;
  };
  for (int i = 0; i < g->numItems(); ++i) {
    switch (g->itemType(i)) {
      case lefiGeomLayerE: {
        auto it = p._layerByName.find(std::string_view(g->getLayer(i)));
        if (it == p._layerByName.end()) {
          zov_report::Echo() << "LAYER " << g->getLayer(i) << " specified in " << owner
                             << " could not be found" << std::endl;
          return 1;
        }
        layer = it->second;
        break;
      }
      case lefiGeomPathE: {
        if (!layer)
          return missingLayer("Error occurred while acquiring PATH",
                              "Error occurred while acquiring PATH");
        const lefiGeomPath* path = g->getPath(i);
        // A path only widens the pin's box by its points. No shape is added to `out`, so for an
        // obstruction it leaves nothing behind.
        for (int k = 0; k < path->numPoints; ++k) grow(path->x[k], path->y[k]);
        break;
      }
      case lefiGeomRectE: {
        if (!layer)
          return missingLayer("Error occurred while acquiring RECT",
                              "Occurred while acquiring RECT");
        const lefiGeomRect* r = g->getRect(i);
        const BBox b(p.DBconvertUnit(r->xl), p.DBconvertUnit(r->yl), p.DBconvertUnit(r->xh),
                     p.DBconvertUnit(r->yh));
        // The raw pointer passes to the caller through `out`, also when a later item fails, so the
        // caller must deal with shapes gathered before a return of 1.
        out.push_back(new dbLayerGeom(b, *layer, false));
        grow(r->xl, r->yl);
        grow(r->xh, r->yh);
        break;
      }
      case lefiGeomPolygonE: {
        if (!layer)
          return missingLayer("Occurred while acquiring POLYGON",
                              "Error occurred while acquiring POLYGON");
        const lefiGeomPolygon* poly = g->getPolygon(i);
        std::vector<Point> pts;
        pts.reserve(poly->numPoints);
        for (int k = 0; k < poly->numPoints; ++k) {
          pts.emplace_back(p.DBconvertUnit(poly->x[k]), p.DBconvertUnit(poly->y[k]));
          grow(poly->x[k], poly->y[k]);
        }
        out.push_back(new dbLayerGeom(pts, *layer, false));
        break;
      }
      // A via needs no current LAYER, because each of its shapes brings its own.
      case lefiGeomViaE: {
        const lefiGeomVia* v = g->getVia(i);
        const dbVia* via = findVia(v->name);
        if (!via) return 1;
        // Only the placement point is converted; the via's stored rectangles are added to it as
        // they are. A rectangle spanning -5 to 5 in x, placed at a converted x of 100, becomes 95
        // to 105.
        const double dx = p.DBconvertUnit(v->x), dy = p.DBconvertUnit(v->y);
        for (const dbLayerGeom* r : via->_geoms) {
          const BBox b(r->_rect.xMin + dx, r->_rect.yMin + dy, r->_rect.xMax + dx,
                       r->_rect.yMax + dy);
          // A fresh shape is made instead of sharing the via's own, since HandleLEFMacro later
          // shifts pin and obstacle rectangles in place and would otherwise move the via
          // definition too.
          out.push_back(new dbLayerGeom(b, *r->_layer, false));
          if (box) {
            box->add(b.xMin, b.yMin);
            box->add(b.xMax, b.yMax);
          }
        }
        break;
      }
      case lefiGeomPathIterE: {
        const lefiGeomPathIter* it = g->getPathIter(i);
        for (int a = 0; a < static_cast<int>(it->numX); ++a)
          for (int b = 0; b < static_cast<int>(it->numY); ++b)
            for (int k = 0; k < it->numPoints; ++k)
              grow(it->x[k] + a * it->stepX, it->y[k] + b * it->stepY);
        iterWarning("Path", i);
        break;
      }
      case lefiGeomRectIterE: {
        const lefiGeomRectIter* it = g->getRectIter(i);
        // Steps are applied in raw units, before grow converts. With xl 0, xh 1, numX 3 and stepX
        // 2, the copies span 0 to 1, 2 to 3 and 4 to 5, so the box covers 0 to 5 in x although no
        // rectangle is stored.
        for (int a = 0; a < static_cast<int>(it->numX); ++a)
          for (int b = 0; b < static_cast<int>(it->numY); ++b) {
            grow(it->xl + a * it->stepX, it->yl + b * it->stepY);
            grow(it->xh + a * it->stepX, it->yh + b * it->stepY);
          }
        iterWarning("Rect", i);
        break;
      }
      case lefiGeomPolygonIterE: {
        const lefiGeomPolygonIter* it = g->getPolygonIter(i);
        for (int a = 0; a < static_cast<int>(it->numX); ++a)
          for (int b = 0; b < static_cast<int>(it->numY); ++b)
            for (int k = 0; k < it->numPoints; ++k)
              grow(it->x[k] + a * it->stepX, it->y[k] + b * it->stepY);
        iterWarning("Polygon", i);
        break;
      }
      case lefiGeomViaIterE: {
        const lefiGeomViaIter* it = g->getViaIter(i);
        const dbVia* via = findVia(it->name);
        if (!via) return 1;
        // Without a box there is nothing to widen, so an obstruction skips the loops, but an
        // unknown via has already stopped the read by then.
        if (box)
          for (int a = 0; a < static_cast<int>(it->numX); ++a)
            for (int b = 0; b < static_cast<int>(it->numY); ++b) {
              const double dx = p.DBconvertUnit(it->x + a * it->stepX);
              const double dy = p.DBconvertUnit(it->y + b * it->stepY);
              for (const dbLayerGeom* r : via->_geoms) {
                box->add(r->_rect.xMin + dx, r->_rect.yMin + dy);
                box->add(r->_rect.xMax + dx, r->_rect.yMax + dy);
              }
            }
        iterWarning("Via", i);
        break;
      }
      case lefiGeomUnknown:
        zov_report::Echo() << "Error: Unknown item in port for LAYER  " << g->getLayer(i)
                           << " specified in " << owner << std::endl;
        return 1;
      // Other item types are passed over without a message and do not affect the current layer.
      default:
        break;
    }
  }
  return 0;
}

// Compares names exactly and returns the first match, or null if there is none. Callers pass the
// current macro's list, so a pin can refer only to pins of its own macro that have been read
// already.
dbMasterPin* findPin(const std::vector<dbMasterPin*>& pins, const char* name) {
  for (dbMasterPin* mp : pins)
    if (mp->_name == name) return mp;
  return nullptr;
}

// Adds `added` to the first class holding `known`, or opens a new class.
template <class T>
void joinClass(std::vector<std::vector<T*>>& classes, T* known, T* added) {
  for (auto& c : classes)
    if (std::find(c.begin(), c.end(), known) != c.end()) {
      c.push_back(added);
      return;
    }
  classes.push_back({known, added});
}

}  // namespace

// Builds one pin from all its ports and appends it to _macroPins, where it waits for
// HandleLEFMacro. An unknown must-join partner is only reported, whereas an unknown LEQ pin ends
// the read with 1.
int ParserLEFDEFq::HandleLEFPin(lefrCallbackType_e, lefiPin* pin, void* ud) {
  ParserLEFDEFq& p = self(ud);
  const std::string name = pin->name();
  dbMasterPin* partner = nullptr;
  if (pin->hasMustjoin()) {
    partner = findPin(p._macroPins, pin->mustjoin());
    if (!partner)
      zov_report::Echo() << "Pin " << name << " allegedly must join pin " << pin->mustjoin()
                         << " which is not found in the pin list" << std::endl;
  }
  BBox box;
  std::vector<dbLayerGeom*> ports;
  const std::string owner = "PIN " + name;
  for (int i = 0; i < pin->numPorts(); ++i) {
    if (readGeometries(p, pin->port(i), owner, &box, ports)) {
      // `ports` collects over all ports of the pin, so a failure in a later port must also free
      // the shapes of earlier ones; no pin exists yet to hold them.
      for (dbLayerGeom* g : ports) delete g;
      return 1;
    }
    // Only reports unknown antenna layers and does not stop the read. A null name means no layer
    // was given and is skipped.
    auto check = [&](const char* label, const char* layer) {
      if (layer && p._layerByName.find(std::string_view(layer)) == p._layerByName.end())
        zov_report::Echo() << label << layer << " specified in " << owner << " could not be found"
                           << std::endl;
    };
    for (int k = 0; k < pin->numAntennaSize(); ++k)
      check("ANTENNA LAYER ", pin->antennaSizeLayer(k));
    for (int k = 0; k < pin->numAntennaMetalArea(); ++k)
      check("ANTENNA METAL AREA LAYER ", pin->antennaMetalAreaLayer(k));
    for (int k = 0; k < pin->numAntennaMetalLength(); ++k)
      check("ANTENNA METAL LENGTH LAYER ", pin->antennaMetalLengthLayer(k));
  }
  if (ports.empty()) box.add(0, 0);
  if (box.isEmpty()) {
    zov_report::Echo() << "Pin " << name << " has empty bounding box. Adding point (0,0) "
                       << "to prevent crash" << std::endl;
    box.add(0, 0);
  }
  // The center is the midpoint of the whole box, not of a single port: a box from (0, 20) to (10,
  // 30) gives (5, 25).
  const Point center((box.xMin + box.xMax) / 2, (box.yMin + box.yMax) / 2);
  auto* mp = new dbMasterPin(name, dbMasterPinType(pin->direction(), pin->use(), pin->shape()), box,
                             center, std::move(ports));
  p._macroPins.push_back(mp);
  if (partner) {
    // The first join creates a group holding just the partner; later pins share the same vector by
    // pointer. If B joins A and C then joins B, all three see {A, B, C}.
    if (!partner->_mustJoin)
      partner->_mustJoin = std::make_shared<std::vector<dbMasterPin*>>(1, partner);
    partner->_mustJoin->push_back(mp);
    mp->_mustJoin = partner->_mustJoin;
  }
  if (pin->hasLEQ()) {
    dbMasterPin* eq = findPin(p._macroPins, pin->LEQ());
    if (!eq) {
      zov_report::Echo() << "Pin " << name << " allegedly equivalent to unknown pin " << pin->LEQ()
                         << std::endl;
      return 1;
    }
    joinClass(p._db.design._pinLEQs, eq, mp);
  }
  return 0;
}

int ParserLEFDEFq::HandleLEFObstruction(lefrCallbackType_e, lefiObstruction* o, void* ud) {
  ParserLEFDEFq& p = self(ud);
  // HandleLEFMacro empties this list once a cell has taken the shapes, so whatever is still here
  // belongs to no cell and can be deleted. Dropping that clear would make this loop free a live
  // cell's obstacles.
  for (dbLayerGeom* g : p._macroObstacles) delete g;
  p._macroObstacles.clear();
  return readGeometries(p, o->geometries(), "OBS", nullptr, p._macroObstacles);
}

// Turns the gathered pins and obstacles into a cell, so it has to run after the pin and
// obstruction handlers for the same macro.
int ParserLEFDEFq::HandleLEFMacro(lefrCallbackType_e, lefiMacro* m, void* ud) {
  ParserLEFDEFq& p = self(ud);
  const std::string name = m->name();
  using MT = dbMasterCellType;
  // A macro with no class, or with one not matched below, stays CORE.
  MT::MClass cls = MT::CORE;
  unsigned sub = MT::PadUNKNOWN;
  if (m->hasClass()) {
    const std::string_view c = m->macroClass();
    if (c == "COVER")
      cls = MT::COVER;
    else if (c == "RING")
      cls = MT::RING;
    else if (c == "BLOCK")
      cls = MT::BLOCK;
    else if (c.substr(0, 3) == "PAD") {
      cls = MT::PAD;
      // Skips the four characters of "PAD ", so "PAD INPUT" yields "INPUT". The length test
      // matters for a bare "PAD", where substr(4) would start past the end and throw. An unlisted
      // remainder leaves PadUNKNOWN.
      const std::string_view rest = c.size() > 4 ? c.substr(4) : std::string_view();
      if (rest == "INPUT")
        sub = MT::INPUT;
      else if (rest == "OUTPUT")
        sub = MT::OUTPUT;
      else if (rest == "INOUT")
        sub = MT::INOUT;
      else if (rest == "POWER")
        sub = MT::POWER;
      else if (rest == "SPACER")
        sub = MT::SPACER;
    } else if (c.substr(0, 6) == "ENDCAP")
      cls = MT::ENDCAP;
  }
  Point origin(0, 0);
  if (m->hasOrigin()) origin = Point(p.DBconvertUnit(m->originX()), p.DBconvertUnit(m->originY()));
  // -1 marks a size that was not given; the macro is still built.
  double width = -1, height = -1;
  if (m->hasSize()) {
    width = p.DBconvertUnit(m->sizeX());
    height = p.DBconvertUnit(m->sizeY());
  } else {
    zov_report::Echo() << "Error: Missing a required field, MACRO SIZE\n\tAttempting to continue"
                       << std::endl;
  }
  const Symmetry sym(m->has90Symmetry(), m->hasYSymmetry(), m->hasXSymmetry());
  const dbSite* site = nullptr;
  if (m->hasSiteName()) {
    auto it = p._siteByName.find(std::string_view(m->siteName()));
    if (it == p._siteByName.end()) {
      zov_report::Echo() << "SITE " << m->siteName() << " unrecognized in MACRO " << name
                         << std::endl;
      return 1;
    }
    site = it->second;
  } else {
    for (int i = 0; i < m->numSitePattern(); ++i) {
      const char* sn = m->sitePattern(i)->name();
      auto it = p._siteByName.find(std::string_view(sn));
      if (it == p._siteByName.end()) {
        zov_report::Echo() << "SITE name " << sn << " unrecognized in MACRO " << name << std::endl;
        return 1;
      }
      // Every pattern site must be known, but each pass overwrites the last, so the cell keeps the
      // final one.
      site = it->second;
    }
  }
  if (p._macroByName.find(std::string_view(name)) != p._macroByName.end()) {
    zov_report::Echo() << "Duplicate declaration of MACRO " << name
                       << " in LEF file, ignoring this one" << std::endl;
    // The first definition wins. This macro's pins may already sit in equivalence classes and
    // must-join groups, so they are taken out of both before being deleted, or those lists would
    // keep dangling pointers.
    auto& leqs = p._db.design._pinLEQs;
    for (dbMasterPin* mp : p._macroPins) {
      for (auto& c : leqs) c.erase(std::remove(c.begin(), c.end(), mp), c.end());
      if (mp->_mustJoin) {
        auto& grp = *mp->_mustJoin;
        grp.erase(std::remove(grp.begin(), grp.end(), mp), grp.end());
      }
      delete mp;
    }
    // Classes made up solely of the discarded pins are now empty and are dropped.
    leqs.erase(std::remove_if(leqs.begin(), leqs.end(), [](const auto& c) { return c.empty(); }),
               leqs.end());
    for (dbLayerGeom* g : p._macroObstacles) delete g;
    p._macroPins.clear();
    p._macroObstacles.clear();
    return 0;
  }
  auto* mc = new dbMasterCell(name, cls, static_cast<MT::PadSubClass>(sub), width, height, origin,
                              p._macroPins, p._macroObstacles, sym, site);
  if (m->hasClass()) mc->_lefClass = m->macroClass();
  p._macroByName.emplace(name, mc);
  p._db.design._cellLib.push_back(mc);
  auto equivalence = [&](bool has, const char* other, auto& classes) {
    if (!has) return 0;
    // Finds only macros registered so far, so the other macro must come earlier in the input.
    auto it = p._macroByName.find(std::string_view(other));
    if (it == p._macroByName.end()) {
      zov_report::Echo() << "MACRO " << name
                         << " claimed equivalent to a macro that does not exist: " << other
                         << std::endl;
      return 1;
    }
    joinClass(classes, it->second, mc);
    return 0;
  };
  // The cell now owns the obstacles.
  p._macroObstacles.clear();
  if (equivalence(m->hasLEQ(), m->LEQ(), p._cellLEQs)) return 1;
  if (equivalence(m->hasEEQ(), m->EEQ(), p._cellEEQs)) return 1;
  for (dbMasterPin* mp : p._macroPins) {
    // Pins are created before their cell exists, so the back pointer can only be set here.
    mp->_cell = mc;
    for (dbLayerGeom* g : mp->_ports) {
      // The origin was converted when read, so it adds directly to the rectangles: with origin.x
      // 2, a span of 1 to 3 becomes 3 to 5.
      g->_rect.xMin += origin.x;
      g->_rect.xMax += origin.x;
      g->_rect.yMin += origin.y;
      g->_rect.yMax += origin.y;
    }
  }
  for (dbLayerGeom* g : mc->_obstacles) {
    g->_rect.xMin += origin.x;
    g->_rect.xMax += origin.x;
    g->_rect.yMin += origin.y;
    g->_rect.yMax += origin.y;
  }
  auto& lib = p._db.design._pinLib;
  // The design's library takes over the pin pointers. Clearing the list afterwards keeps the next
  // macro's name lookups from matching these pins.
  lib.insert(lib.end(), p._macroPins.begin(), p._macroPins.end());
  p._macroPins.clear();
  return 0;
}
