/*
 * Reads the LEF file into plain micron records, then the DEF file through callbacks that write
 * straight into the database. Lengths from the LEF stay in microns until the DEF scale is known,
 * so layers and masters are created at the first DEF component or pin. LefData and DefState travel
 * through the readers as the user-data pointer and hold what one callback leaves for the next. The
 * order of the input matters: LEF layers come before the macros that use them, and DEF components
 * and pins come before the nets that look them up by name.
 */
#include "norbFromLefDef.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "lefdef/defReader.h"
#include "lefdef/lefReader.h"

namespace {

// Corners are in microns with the low one first, as addRect stores them. The layer is always a
// routing layer, because addRect drops the others.
struct RectUm {
  double xl, yl, xh, yh;
  int layer;  // index into LefData::layers
};

// Lengths are in microns, and zero means the LEF gave none. The direction is 0 for horizontal, 1
// for vertical and -1 for anything else.
struct LayerUm {
  std::string name;
  bool routing = false;
  int dir = -1;
  double pitch = 0, width = 0, spacing = 0;
};

struct PinUm {
  std::string name;
  int sig = norb::signalSig;
  std::vector<RectUm> rects;
};

struct MacroUm {
  std::string name;
  double w = 0, h = 0;
  std::vector<PinUm> pins;
  std::vector<RectUm> obs;
};

// The pending macro gathers pins and obstructions as their callbacks arrive. The macro callback,
// which comes after them, adds name and size and moves it into the list.
struct LefData {
  double dbu = 0;
  std::vector<LayerUm> layers;
  std::unordered_map<std::string, int> layerByName;
  std::vector<MacroUm> macros;
  MacroUm pending;
};

// A use that is not listed here, including plain signal, counts as a signal.
int sigOfUse(const char* use) {
  const std::string u = use;
  if (u == "POWER") return norb::powerSig;
  if (u == "GROUND") return norb::groundSig;
  if (u == "CLOCK") return norb::clockSig;
  if (u == "ANALOG") return norb::analogSig;
  return norb::signalSig;
}

// Shapes on cut or other non-routing layers, and on layers not read yet, are dropped silently.
// Corners may come in either order: (3,1) and (2,5) are stored as 2,1 to 3,5.
void addRect(LefData& d, std::vector<RectUm>& out, const char* layer, double xl, double yl,
             double xh, double yh) {
  auto it = d.layerByName.find(layer);
  if (it == d.layerByName.end() || !d.layers[it->second].routing) return;
  out.push_back(
      {std::min(xl, xh), std::min(yl, yh), std::max(xl, xh), std::max(yl, yh), it->second});
}

// Rectangles of a port or an obstruction; polygons count by their box and
// path segments by their box widened by half the wire width.
void collectGeometry(LefData& d, lefiGeometries* g, std::vector<RectUm>& out) {
  double width = 0;
  for (int i = 0; i < g->numItems(); ++i) {
    const char* layer = g->getLayer(i);
    switch (g->itemType(i)) {
      case lefiGeomWidthE:
        width = g->getWidth(i);
        break;
      case lefiGeomLayerE:
        // A width holds only within its layer, so a path that follows a new layer without its own
        // width gets no widening.
        width = 0;
        break;
      case lefiGeomRectE: {
        const lefiGeomRect* r = g->getRect(i);
        addRect(d, out, layer, r->xl, r->yl, r->xh, r->yh);
        break;
      }
      // The step pattern is expanded into single rectangles. With numX 2, numY 1 and stepX 0.5, a
      // box from x 0 to 0.1 gives a second one from 0.5 to 0.6.
      case lefiGeomRectIterE: {
        const lefiGeomRectIter* r = g->getRectIter(i);
        for (int a = 0; a < static_cast<int>(r->numX); ++a)
          for (int b = 0; b < static_cast<int>(r->numY); ++b)
            addRect(d, out, layer, r->xl + a * r->stepX, r->yl + b * r->stepY, r->xh + a * r->stepX,
                    r->yh + b * r->stepY);
        break;
      }
      // The box covers the whole outline, so an L-shaped polygon also blocks its empty corner.
      case lefiGeomPolygonE: {
        const lefiGeomPolygon* p = g->getPolygon(i);
        if (p->numPoints < 1) break;
        double xl = p->x[0], xh = p->x[0], yl = p->y[0], yh = p->y[0];
        for (int k = 1; k < p->numPoints; ++k) {
          xl = std::min(xl, p->x[k]);
          xh = std::max(xh, p->x[k]);
          yl = std::min(yl, p->y[k]);
          yh = std::max(yh, p->y[k]);
        }
        addRect(d, out, layer, xl, yl, xh, yh);
        break;
      }
      // Each pair of neighbouring points gives one box, widened at the ends too. With width 0.2,
      // the segment (0,0) to (1,0) becomes -0.1,-0.1 to 1.1,0.1. A path of one point adds nothing.
      case lefiGeomPathE: {
        const lefiGeomPath* p = g->getPath(i);
        const double h = width / 2;
        for (int k = 0; k + 1 < p->numPoints; ++k)
          addRect(d, out, layer, std::min(p->x[k], p->x[k + 1]) - h,
                  std::min(p->y[k], p->y[k + 1]) - h, std::max(p->x[k], p->x[k + 1]) + h,
                  std::max(p->y[k], p->y[k + 1]) + h);
        break;
      }
      default:
        break;
    }
  }
}

// The LEF scale is only a fallback for a DEF that states no units.
int lefUnits(lefrCallbackType_e, lefiUnits* u, lefiUserData ud) {
  if (u && u->hasDatabase()) static_cast<LefData*>(ud)->dbu = u->databaseNumber();
  return 0;
}

int lefLayer(lefrCallbackType_e, lefiLayer* l, lefiUserData ud) {
  LefData& d = *static_cast<LefData*>(ud);
  LayerUm rec;
  rec.name = l->name();
  rec.routing = std::string(l->type()) == "ROUTING";
  const std::string dir = l->direction();
  rec.dir = dir == "HORIZONTAL" ? 0 : dir == "VERTICAL" ? 1 : -1;
  rec.pitch = l->hasPitch() ? l->pitch() : 0;
  rec.width = l->hasWidth() ? l->width() : 0;
  rec.spacing = l->hasSpacingNumber() ? l->spacing(0) : 0;
  // The size before the push is the index of the new layer. If a name occurs twice, the lookup
  // finds the later record.
  d.layerByName[rec.name] = static_cast<int>(d.layers.size());
  d.layers.push_back(rec);
  return 0;
}

int lefPin(lefrCallbackType_e, lefiPin* p, lefiUserData ud) {
  LefData& d = *static_cast<LefData*>(ud);
  PinUm pin;
  pin.name = p->name();
  pin.sig = sigOfUse(p->use());
  // The rectangles of all ports of the pin end up in one list, so the division into ports is lost.
  for (int i = 0; i < p->numPorts(); ++i) collectGeometry(d, p->port(i), pin.rects);
  d.pending.pins.push_back(std::move(pin));
  return 0;
}

int lefObs(lefrCallbackType_e, lefiObstruction* o, lefiUserData ud) {
  LefData& d = *static_cast<LefData*>(ud);
  collectGeometry(d, o->geometries(), d.pending.obs);
  return 0;
}

int lefMacro(lefrCallbackType_e, lefiMacro* m, lefiUserData ud) {
  LefData& d = *static_cast<LefData*>(ud);
  d.pending.name = m->name();
  d.pending.w = m->hasSize() ? m->sizeX() : 0;
  d.pending.h = m->hasSize() ? m->sizeY() : 0;
  d.macros.push_back(std::move(d.pending));
  // A moved-from record has no dependable content, so a fresh one is needed before the next
  // macro's pins arrive.
  d.pending = MacroUm();
  return 0;
}

// DEF orientation number (N W S E FN FW FS FE) to the database's code.
int32_t orientOf(int defOrient) {
  // The index is the DEF number, so FS, number 6, gives MX.
  static const int32_t map[8] = {norb::R0, norb::R90,   norb::R180, norb::R270,
                                 norb::MY, norb::MXR90, norb::MX,   norb::MYR90};
  return defOrient >= 0 && defOrient < 8 ? map[defOrient] : norb::R0;
}

// The maps hold plain pointers that own nothing. Masters belong to the output design, and
// instances and terms are those its top cell returned on creation.
struct DefState {
  LefData* lef = nullptr;
  NorbDesign* out = nullptr;
  std::string err;
  double dbu = 0;
  std::vector<int32_t> layerNum;  // LEF layer index -> database layer number
  std::unordered_map<std::string, norb::cellView*> masterByName;
  std::unordered_map<std::string, norb::inst*> instByName;
  std::unordered_map<std::string, norb::term*> ioByName;
  unsigned tracks = 0;
  unsigned unplaced = 0;
  std::string firstUnplaced;
};

int32_t toDbu(const DefState& s, double um) {
  return static_cast<int32_t>(std::lround(um * s.dbu));
}

norb::Rect dbuRect(const DefState& s, const RectUm& r) {
  return {toDbu(s, r.xl), toDbu(s, r.yl), toDbu(s, r.xh), toDbu(s, r.yh)};
}

// Layers and masters, once the DEF's units are known.
void buildLibrary(DefState& s) {
  // Every component and pin calls this, but once a master exists the call returns at once. A scale
  // that changes later therefore no longer affects the library.
  if (!s.masterByName.empty() || s.dbu <= 0) return;
  NorbDesign& o = *s.out;
  norb::techFile* tf = o.lib->getTechFile();
  s.layerNum.assign(s.lef->layers.size(), -1);
  for (size_t i = 0; i < s.lef->layers.size(); ++i) {
    const LayerUm& l = s.lef->layers[i];
    norb::layerRec r;
    r.name = l.name;
    r.purpose = "net";
    r.type = l.routing ? norb::routingLayerType : 1;
    r.dir = l.dir;
    r.pitch = toDbu(s, l.pitch);
    r.width = toDbu(s, l.width);
    r.spacing = toDbu(s, l.spacing);
    // Numbers follow the LEF order from 1 and count non-routing layers too, so the third LEF layer
    // is number 3 whatever its type. The macros below depend on this table being filled.
    s.layerNum[i] = static_cast<int32_t>(i + 1);
    tf->addLayer(s.layerNum[i], r);
  }
  for (const MacroUm& m : s.lef->macros) {
    auto cv = std::make_unique<norb::cellView>(o.lib.get(), m.name);
    cv->setBoundary({0, 0, toDbu(s, m.w), toDbu(s, m.h)});
    cv->setDBUPerMicron(static_cast<int32_t>(s.dbu));
    for (const PinUm& p : m.pins) {
      norb::term* t = cv->createTerm(p.name, p.sig, 0);
      for (const RectUm& r : p.rects) t->addPort(dbuRect(s, r), s.layerNum[r.layer]);
    }
    for (const RectUm& r : m.obs)
      cv->createShape(norb::rectType, s.layerNum[r.layer], dbuRect(s, r));
    // The pointer stays valid when the vector grows, since only the owning pointers move and not
    // the cell itself.
    s.masterByName[m.name] = cv.get();
    o.masters.push_back(std::move(cv));
  }
}

// Gives -1 for a name the LEF does not define. It indexes the table made by buildLibrary, so that
// must have run first.
int32_t layerOf(const DefState& s, const char* name) {
  auto it = s.lef->layerByName.find(name);
  return it == s.lef->layerByName.end() ? -1 : s.layerNum[it->second];
}

// Keeps the first message only. The true it returns becomes a nonzero callback result, which tells
// the reader to stop.
bool fail(DefState& s, const std::string& msg) {
  if (s.err.empty()) s.err = msg;
  return true;
}

int defUnits(defrCallbackType_e, double units, defiUserData ud) {
  DefState& s = *static_cast<DefState*>(ud);
  s.dbu = units;
  s.out->top->setDBUPerMicron(static_cast<int32_t>(units));
  return 0;
}

// DEF coordinates are already in database units, so nothing is scaled here or in the other DEF
// callbacks.
int defDieArea(defrCallbackType_e, defiBox* b, defiUserData ud) {
  static_cast<DefState*>(ud)->out->top->setBoundary({b->xl(), b->yl(), b->xh(), b->yh()});
  return 0;
}

// Writes one text property for each layer of the statement, such as "X 100 DO 50 STEP 200 LAYER
// M1". The counter runs across all statements, which keeps the names TRACK0, TRACK1 and so on
// distinct.
int defTrack(defrCallbackType_e, defiTrack* t, defiUserData ud) {
  DefState& s = *static_cast<DefState*>(ud);
  char value[512];
  for (int i = 0; i < t->numLayers(); ++i) {
    std::snprintf(value, sizeof value, "%s %.0f DO %.0f STEP %.0f LAYER %s", t->macro(), t->x(),
                  t->xNum(), t->xStep(), t->layer(i));
    s.out->top->dbAddProp("TRACK" + std::to_string(s.tracks++), value);
  }
  return 0;
}

int defComponent(defrCallbackType_e, defiComponent* c, defiUserData ud) {
  DefState& s = *static_cast<DefState*>(ud);
  if (s.dbu <= 0) s.dbu = s.lef->dbu;
  buildLibrary(s);
  auto m = s.masterByName.find(c->name());
  if (m == s.masterByName.end())
    return fail(s, std::string("component ") + c->id() + " names unknown cell " + c->name());
  // Unplaced components do not stop the read, so that the final message can give their total and
  // the first name.
  if (!c->isPlaced() && !c->isFixed() && !c->isCover()) {
    if (s.unplaced++ == 0) s.firstUnplaced = c->id();
    return 0;
  }
  const int32_t o = orientOf(c->placementOrient());
  const norb::Rect box = m->second->getBoundary();
  // DEF places the lower left corner of the turned cell, while the database wants the cell's
  // origin. A 10 by 4 cell under R180 covers -10,-4 to 0,0, so placing it at (100,50) puts its
  // origin at (110,54).
  const norb::Rect moved = norb::Transform::of({0, 0}, o).apply(box);
  norb::Point origin{c->placementX() - moved.xlo, c->placementY() - moved.ylo};
  s.instByName[c->id()] = s.out->top->createInst(c->id(), m->second, origin, o);
  return 0;
}

int defPin(defrCallbackType_e, defiPin* p, defiUserData ud) {
  DefState& s = *static_cast<DefState*>(ud);
  if (s.dbu <= 0) s.dbu = s.lef->dbu;
  buildLibrary(s);
  norb::term* t = s.out->top->createTerm(p->pinName(), sigOfUse(p->use()), 0);
  const norb::Transform xf =
      norb::Transform::of({p->placementX(), p->placementY()}, orientOf(p->orient()));
  for (int i = 0; i < p->numLayer(); ++i) {
    const int32_t layer = layerOf(s, p->layer(i));
    if (layer < 0)
      return fail(s, std::string("pin ") + p->pinName() + " names unknown layer " + p->layer(i));
    norb::Rect r;
    p->bounds(i, &r.xlo, &r.ylo, &r.xhi, &r.yhi);
    // Port shapes are relative to the pin's own origin. They are moved and turned into the
    // coordinates of the top cell only when the pin has a placement.
    t->addPort(p->hasPlacement() ? xf.apply(r) : r, layer);
  }
  s.ioByName[p->pinName()] = t;
  return 0;
}

int defBlockage(defrCallbackType_e, defiBlockage* b, defiUserData ud) {
  DefState& s = *static_cast<DefState*>(ud);
  // Blockages without a layer concern placement, not routing, and are left out, as are those on
  // layers the LEF does not define.
  if (!b->hasLayer()) return 0;
  const int32_t layer = layerOf(s, b->layerName());
  if (layer < 0) return 0;
  for (int i = 0; i < b->numRectangles(); ++i)
    s.out->top->createShape(norb::rectType, layer, {b->xl(i), b->yl(i), b->xh(i), b->yh(i)});
  return 0;
}

int defNet(defrCallbackType_e type, defiNet* n, defiUserData ud) {
  DefState& s = *static_cast<DefState*>(ud);
  const bool special = type == defrSNetCbkType;
  norb::net* net = s.out->top->createNet(n->name(), sigOfUse(n->use()), special);
  for (int k = 0; k < n->numConnections(); ++k) {
    const std::string inst = n->instance(k);
    // An asterisk stands for all components, as in power nets, and names no single instance to
    // connect.
    if (inst == "*") continue;
    if (inst == "PIN") {
      auto t = s.ioByName.find(n->pin(k));
      if (t == s.ioByName.end())
        return fail(s, std::string("net ") + n->name() + " names unknown pin " + n->pin(k));
      net->addTerm(t->second);
      continue;
    }
    auto i = s.instByName.find(inst);
    if (i == s.instByName.end()) {
      // The load is bound to fail at the end, so a missing name is passed over here to let the
      // message about placement come through.
      if (s.unplaced) continue;  // reported as unplaced
      return fail(s, std::string("net ") + n->name() + " names unknown component " + inst);
    }
    norb::term* t = i->second->getMaster()->findTerm(n->pin(k));
    if (!t)
      return fail(s,
                  std::string("net ") + n->name() + " names unknown pin " + inst + " " + n->pin(k));
    s.out->top->createInstPin(net, i->second, t);
  }
  if (!special) return 0;
  // Special wiring blocks tracks.
  for (int p = 0; p < n->numPaths(); ++p) {
    defiPath* path = n->path(p);
    path->initTraverse();
    int32_t layer = -1, width = 0;
    std::vector<norb::Point> pts;
    // Turns the points gathered so far into one wire with the current layer and width. Runs with
    // fewer than two points, or on an unknown layer, are discarded.
    auto flush = [&] {
      if (layer >= 0 && pts.size() >= 2) s.out->top->createPath(layer, width, pts);
      pts.clear();
    };
    for (int e = path->next(); e != DEFIPATH_DONE; e = path->next()) {
      if (e == DEFIPATH_LAYER) {
        // The old points must be written before the layer changes, or they would land on the new
        // one.
        flush();
        layer = layerOf(s, path->getLayer());
      } else if (e == DEFIPATH_WIDTH) {
        width = path->getWidth();
      } else if (e == DEFIPATH_POINT) {
        int x, y;
        path->getPoint(&x, &y);
        pts.push_back({x, y});
      } else if (e == DEFIPATH_VIA) {
        flush();
      }
    }
    // No element follows the last run of points, so it has to be written here.
    flush();
  }
  return 0;
}

}  // namespace

// Expects a fresh design, since masters are appended to whatever is there. A failure in the LEF
// leaves the design untouched, while a later one can leave it partly filled.
bool loadNorbFromLefDef(const std::string& lefFile, const std::string& defFile, NorbDesign& out,
                        std::string& err) {
  LefData lef;
  FILE* f = std::fopen(lefFile.c_str(), "r");
  if (!f) {
    err = "cannot open " + lefFile + ": " + std::strerror(errno);
    return false;
  }
  lefrInit();
  lefrSetUnitsCbk(lefUnits);
  lefrSetLayerCbk(lefLayer);
  lefrSetPinCbk(lefPin);
  lefrSetObstructionCbk(lefObs);
  lefrSetMacroCbk(lefMacro);
  const int lefErr = lefrRead(f, lefFile.c_str(), &lef);
  std::fclose(f);
  if (lefErr) {
    err = "cannot read " + lefFile;
    return false;
  }

  out.lib = std::make_unique<norb::library>("lef");
  out.top = std::make_unique<norb::cellView>(out.lib.get(), "top");
  DefState s;
  s.lef = &lef;
  s.out = &out;
  f = std::fopen(defFile.c_str(), "r");
  if (!f) {
    err = "cannot open " + defFile + ": " + std::strerror(errno);
    return false;
  }
  defrInit();
  defrSetUnitsCbk(defUnits);
  defrSetDieAreaCbk(defDieArea);
  defrSetTrackCbk(defTrack);
  defrSetComponentCbk(defComponent);
  defrSetPinCbk(defPin);
  defrSetBlockageCbk(defBlockage);
  defrSetNetCbk(defNet);
  defrSetSNetCbk(defNet);
  const int defErr = defrRead(f, defFile.c_str(), &s, 1);
  std::fclose(f);
  // A callback's own message is tested before the reader's result, because a stopped read also
  // reports an error and would hide the cause.
  if (!s.err.empty()) {
    err = defFile + ": " + s.err;
    return false;
  }
  if (defErr) {
    err = "cannot read " + defFile;
    return false;
  }
  if (s.unplaced) {
    err = defFile + ": " + std::to_string(s.unplaced) +
          " components are not placed (first: " + s.firstUnplaced + ")";
    return false;
  }
  return true;
}
