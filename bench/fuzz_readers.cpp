// fuzz_readers: runs one of the text readers on a file, for the mutation
// runs of scripts/fuzz-readers.
//
//   fuzz_readers KIND FILE [MORE...]
//
// KIND is one of
//   hgraph   FILE [FILE2 [FILE3]]  netlist (.aux, .nodes .nets [.wts], .netD [.areM])
//   hgwd     FILE [FILE2 [FILE3]]  the same with node sizes and pin offsets
//   rbplace  AUX [OBSTACLES]       Bookshelf design (.aux .nodes .nets .wts .pl .scl .lgt),
//                                  optionally with an obstacle file
//   partprob AUX                   partitioning problem (.aux naming a netlist, .blk .fix .sol)
//   smallpl  AUX                   small placement problem (.aux naming .pln .plc .pla)
//   points   FILE                  point list ("Total points : n")
//   plorient FILE [NTERMS NCORE]   named-node .pl file (default 246 terminals, 12506 cells)
//   floorplan BASE                 floorplanning instance (BASE.blocks .pl .nets .wts),
//                                  then its export into the placer's files
//   db       AUX                   design database .aux (LEF/DEF pair, GCELLGRID lines of the
//                                  DEF, LGC and simple-timing files); the LEF and DEF
//                                  themselves are not parsed: a small built-in design
//                                  stands in for what they would give
//   routing  AUX                   the design database's routing scanner: the LEF vias and
//                                  the DEF wiring of the pair the .aux names, on the layers
//                                  of the open 45 nm library and nets n1 to n3, then the
//                                  wirelength maps
//   lef      FILE                  LEF library, every record accessor read
//   def      FILE                  DEF design, every record accessor read
//   qelstream FILE                 libqel's stream reader: lines, strings and raw reads
//   qelgzip  FILE                  the same through its gzip decoder
//   drav     FILE                  libdrav's record reader with every getter
//
// Reader messages on standard output are dropped. A file that reads ends in
// exit 0 after a few checks of what was read: a value no file should give
// (a NaN or infinite size, weight or coordinate, an inconsistent netlist) is
// reported as "fuzz_readers: bad result: ..." with exit 3. Bad input must end
// in the reader's own fatal report (abort) or a clean exit it documents; the
// LEF and DEF readers refuse bad input with "file:line: message" and exit 1;
// for libqel that is its exception, which ends the run in exit 0, and libdrav
// reports on standard error and reads on.
//
//   fuzz_readers -batch SECONDS KIND FILE [MORE...] < DIRECTORIES
//
// reads the same files in each directory named on standard input, one child
// process per directory (its standard error in DIR/stderr, killed by SIGALRM
// after SECONDS), and writes "DIR STATUS" per directory, STATUS as a shell
// gives it (the exit code, or 128 + the signal).
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <streambuf>
#include <string>

#include "DB/DB.h"
#include "HGraph/hgFixed.h"
#include "HGraph/hgWDims.h"
#include "Partitioning/partProb.h"
#include "Placement/placement.h"
#include "RBPlace/rbplace.h"
#include "floorplanner/DB.h"
#include "lefdef/defReader.h"
#include "lefdef/lefReader.h"
#include "libdrav/dravApi.h"
#include "libqel/qel_exception.h"
#include "libqel/qel_stream.h"
#include "nullBuf.h"
#include "small-placement/smallPlProb.h"

namespace {

[[noreturn]] void bad(const std::string& what) {
  std::cerr << "fuzz_readers: bad result: " << what << std::endl;
  std::exit(3);
}

void checkFinite(double v, const char* what, unsigned i) {
  if (!std::isfinite(v)) bad(std::string(what) + " " + std::to_string(i) + " is not finite");
}

void checkGraph(const HGraphFixed& g) {
  if (!g.isConsistent()) bad("netlist is not consistent");
  for (unsigned i = 0; i < g.getNumNodes(); ++i)
    for (unsigned w = 0; w < g.getNumWeights(); ++w)
      checkFinite(g.getWeight(i, w), "node weight", i);
  for (unsigned e = 0; e < g.getNumEdges(); ++e) checkFinite(g.getEdgeWeight(e), "net weight", e);
}

void checkWDims(const HGraphWDimensions& g) {
  checkGraph(g);
  for (unsigned i = 0; i < g.getNumNodes(); ++i) {
    checkFinite(g.getNodeWidth(i), "node width", i);
    checkFinite(g.getNodeHeight(i), "node height", i);
    if (g.getNodeWidth(i) < 0 || g.getNodeHeight(i) < 0) bad("negative node size");
  }
  for (std::size_t k = 0; k < g._pinOffsets.size(); ++k) {
    const PinPoint& p = g._pinOffsets[k];
    for (float v : {p.x, p.y, p.halfWidth, p.halfHeight})
      checkFinite(v, "pin offset", static_cast<unsigned>(k));
  }
}

// ---- LEF and DEF: every accessor of every record, values checked finite.

void fin(double v, const char* what) {
  if (!std::isfinite(v)) bad(std::string("LEF value ") + what + " is not finite");
}

void walkGeometries(lefiGeometries* g) {
  for (int i = 0; i < g->numItems(); ++i) {
    if (!g->getLayer(i)) bad("null layer of a geometry item");
    switch (g->itemType(i)) {
      case lefiGeomLayerMinSpacingE:
      case lefiGeomLayerRuleWidthE:
      case lefiGeomWidthE:
        fin(g->getWidth(i), "width");
        break;
      case lefiGeomClassE:
        if (!g->getClass(i)) bad("null CLASS");
        break;
      case lefiGeomPathE: {
        lefiGeomPath* p = g->getPath(i);
        for (int k = 0; k < p->numPoints; ++k) fin(p->x[k] + p->y[k], "path point");
        break;
      }
      case lefiGeomPolygonE: {
        lefiGeomPolygon* p = g->getPolygon(i);
        for (int k = 0; k < p->numPoints; ++k) fin(p->x[k] + p->y[k], "polygon point");
        break;
      }
      case lefiGeomPathIterE: {
        lefiGeomPathIter* p = g->getPathIter(i);
        for (int k = 0; k < p->numPoints; ++k) fin(p->x[k] + p->y[k], "path point");
        fin(p->numX + p->numY + p->stepX + p->stepY, "path iterate");
        break;
      }
      case lefiGeomPolygonIterE: {
        lefiGeomPolygonIter* p = g->getPolygonIter(i);
        for (int k = 0; k < p->numPoints; ++k) fin(p->x[k] + p->y[k], "polygon point");
        fin(p->numX + p->numY + p->stepX + p->stepY, "polygon iterate");
        break;
      }
      case lefiGeomRectE: {
        lefiGeomRect* r = g->getRect(i);
        fin(r->xl + r->yl + r->xh + r->yh, "rect");
        break;
      }
      case lefiGeomRectIterE: {
        lefiGeomRectIter* r = g->getRectIter(i);
        fin(r->xl + r->yl + r->xh + r->yh + r->numX + r->numY + r->stepX + r->stepY, "rect");
        break;
      }
      case lefiGeomViaE: {
        lefiGeomVia* v = g->getVia(i);
        fin(v->x + v->y + std::strlen(v->name), "via");
        break;
      }
      case lefiGeomViaIterE: {
        lefiGeomViaIter* v = g->getViaIter(i);
        fin(v->x + v->y + std::strlen(v->name) + v->numX + v->numY + v->stepX + v->stepY, "via");
        break;
      }
      default:
        break;
    }
  }
}

int lefUnits(lefrCallbackType_e, lefiUnits* u, lefiUserData) {
  fin(u->databaseNumber(), "units");
  return 0;
}
int lefLayer(lefrCallbackType_e, lefiLayer* l, lefiUserData) {
  fin(std::strlen(l->name()) + std::strlen(l->type()) + std::strlen(l->direction()) + l->pitch() +
          l->width() + l->height() + l->thickness() + l->shrinkage() + l->capMultiplier() +
          l->edgeCap() + l->resistance() + l->capacitance(),
      "layer");
  for (int i = 0; i < l->numSpacing(); ++i) fin(l->spacing(i), "spacing");
  return 0;
}
int lefVia(lefrCallbackType_e, lefiVia* v, lefiUserData) {
  fin(v->resistance() + std::strlen(v->name()), "via");
  for (int i = 0; i < v->numLayers(); ++i)
    for (int j = 0; j < v->numRects(i); ++j)
      fin(std::strlen(v->layerName(i)) + v->xl(i, j) + v->yl(i, j) + v->xh(i, j) + v->yh(i, j),
          "via rect");
  return 0;
}
int lefSite(lefrCallbackType_e, lefiSite* s, lefiUserData) {
  fin(std::strlen(s->name()) + std::strlen(s->siteClass()) + s->sizeX() + s->sizeY(), "site");
  return 0;
}
void lefPattern(lefiSitePattern* p) {
  fin(std::strlen(p->name()) + p->x() + p->y() + p->orient() + p->numX() + p->numY() + p->stepX() +
          p->stepY(),
      "site pattern");
  if (p->orient() < 0 || p->orient() > 7) bad("orientation out of range");
}
int lefArray(lefrCallbackType_e, lefiArray* a, lefiUserData) {
  for (int i = 0; i < a->numSitePattern(); ++i) lefPattern(a->sitePattern(i));
  return 0;
}
int lefMinFeature(lefrCallbackType_e, lefiMinFeature* m, lefiUserData) {
  fin(m->one() + m->two(), "minfeature");
  return 0;
}
int lefPin(lefrCallbackType_e, lefiPin* p, lefiUserData) {
  fin(std::strlen(p->name()) + std::strlen(p->direction()) + std::strlen(p->use()) +
          std::strlen(p->shape()) + std::strlen(p->mustjoin()) + std::strlen(p->LEQ()),
      "pin");
  for (int i = 0; i < p->numPorts(); ++i) walkGeometries(p->port(i));
  for (int k = 0; k < p->numAntennaSize(); ++k) fin(p->antennaSize(k), "antenna");
  for (int k = 0; k < p->numAntennaMetalArea(); ++k) fin(p->antennaMetalArea(k), "antenna");
  for (int k = 0; k < p->numAntennaMetalLength(); ++k) fin(p->antennaMetalLength(k), "antenna");
  return 0;
}
int lefObs(lefrCallbackType_e, lefiObstruction* o, lefiUserData) {
  walkGeometries(o->geometries());
  return 0;
}
int lefMacro(lefrCallbackType_e, lefiMacro* m, lefiUserData) {
  fin(std::strlen(m->name()) + std::strlen(m->macroClass()) + m->originX() + m->originY() +
          m->sizeX() + m->sizeY() + std::strlen(m->siteName()) + std::strlen(m->LEQ()) +
          std::strlen(m->EEQ()),
      "macro");
  for (int i = 0; i < m->numSitePattern(); ++i) lefPattern(m->sitePattern(i));
  return 0;
}

int readLef(const char* file) {
  FILE* f = std::fopen(file, "r");
  if (!f) {
    std::cerr << "cannot open " << file << "\n";
    return 2;
  }
  lefrInit();
  lefrSetUnitsCbk(lefUnits);
  lefrSetLayerCbk(lefLayer);
  lefrSetViaCbk(lefVia);
  lefrSetSiteCbk(lefSite);
  lefrSetArrayCbk(lefArray);
  lefrSetMinFeatureCbk(lefMinFeature);
  lefrSetPinCbk(lefPin);
  lefrSetObstructionCbk(lefObs);
  lefrSetMacroCbk(lefMacro);
  const int rc = lefrRead(f, file, nullptr);
  std::fclose(f);
  return rc == 0 ? 0 : 1;
}

long g_defSum = 0;

int defBox(defrCallbackType_e, defiBox* b, defiUserData) {
  if (b->xl() > b->xh() || b->yl() > b->yh()) bad("DIEAREA box inverted");
  return 0;
}
int defRow(defrCallbackType_e, defiRow* r, defiUserData) {
  fin(std::strlen(r->name()) + std::strlen(r->macro()) + r->x() + r->y() + r->xNum() + r->yNum() +
          r->xStep() + r->yStep(),
      "row");
  return 0;
}
int defSite(defrCallbackType_e, defiSite* s, defiUserData) {
  fin(std::strlen(s->name()) + s->x_orig() + s->y_orig() + s->x_num() + s->y_num() + s->x_step() +
          s->y_step(),
      "site");
  return 0;
}
int defTrack(defrCallbackType_e, defiTrack* t, defiUserData) {
  fin(std::strlen(t->macro()) + t->x() + t->xNum() + t->xStep(), "track");
  for (int i = 0; i < t->numLayers(); ++i) g_defSum += std::strlen(t->layer(i));
  return 0;
}
int defVia(defrCallbackType_e, defiVia* v, defiUserData) {
  for (int i = 0; i < v->numLayers(); ++i) {
    const char* l;
    int a, b, c, d;
    v->layer(i, &l, &a, &b, &c, &d);
    g_defSum += std::strlen(l) + a + b + c + d;
  }
  return 0;
}
int defRegion(defrCallbackType_e, defiRegion* r, defiUserData) {
  for (int i = 0; i < r->numRectangles(); ++i)
    g_defSum += r->xl(i) + r->yl(i) + r->xh(i) + r->yh(i);
  for (int i = 0; i < r->numProps(); ++i)
    g_defSum += std::strlen(r->propName(i)) + std::strlen(r->propValue(i));
  return 0;
}
int defComponent(defrCallbackType_e, defiComponent* c, defiUserData) {
  g_defSum += std::strlen(c->id()) + std::strlen(c->name()) + std::strlen(c->regionName()) +
              c->placementX() + c->placementY();
  if (c->placementOrient() < 0 || c->placementOrient() > 7) bad("orientation out of range");
  for (int i = 0; i < c->numNets(); ++i) g_defSum += std::strlen(c->net(i));
  int n, *xl, *yl, *xh, *yh;
  c->regionBounds(&n, &xl, &yl, &xh, &yh);
  for (int i = 0; i < n; ++i) g_defSum += xl[i] + yl[i] + xh[i] + yh[i];
  return 0;
}
int defPin(defrCallbackType_e, defiPin* p, defiUserData) {
  g_defSum += std::strlen(p->pinName()) + std::strlen(p->netName()) + std::strlen(p->direction()) +
              std::strlen(p->use()) + p->placementX() + p->orient();
  for (int i = 0; i < p->numLayer(); ++i) {
    int a, b, c, d;
    p->bounds(i, &a, &b, &c, &d);
    g_defSum += std::strlen(p->layer(i)) + a + b + c + d;
  }
  return 0;
}
int defNet(defrCallbackType_e, defiNet* n, defiUserData) {
  g_defSum += std::strlen(n->name()) + std::strlen(n->use()) + n->weight();
  for (int k = 0; k < n->numConnections(); ++k)
    g_defSum += std::strlen(n->instance(k)) + std::strlen(n->pin(k));
  for (int i = 0; i < n->numPaths(); ++i) {
    defiPath* p = n->path(i);
    p->initTraverse();
    for (int kind = p->next(); kind != DEFIPATH_DONE; kind = p->next()) {
      int x, y;
      if (kind == DEFIPATH_LAYER) g_defSum += std::strlen(p->getLayer());
      if (kind == DEFIPATH_VIA) g_defSum += std::strlen(p->getVia());
      if (kind == DEFIPATH_WIDTH) g_defSum += p->getWidth();
      if (kind == DEFIPATH_POINT) {
        p->getPoint(&x, &y);
        g_defSum += x + y;
      }
    }
  }
  return 0;
}
int defGroupMember(defrCallbackType_e, const char* m, defiUserData) {
  g_defSum += std::strlen(m);
  return 0;
}
int defGroup(defrCallbackType_e, defiGroup* g, defiUserData) {
  int n, *xl, *yl, *xh, *yh;
  g->regionRects(&n, &xl, &yl, &xh, &yh);
  for (int i = 0; i < n; ++i) g_defSum += xl[i] + yl[i] + xh[i] + yh[i];
  g_defSum += std::strlen(g->name()) + std::strlen(g->regionName()) + g->perim() + g->maxX() +
              g->maxY() + g->numProps();
  return 0;
}
int defBlockage(defrCallbackType_e, defiBlockage* b, defiUserData) {
  for (int i = 0; i < b->numRectangles(); ++i)
    g_defSum += b->xl(i) + b->yl(i) + b->xh(i) + b->yh(i);
  g_defSum += std::strlen(b->layerName()) + std::strlen(b->componentName());
  return 0;
}

int readDef(const char* file) {
  FILE* f = std::fopen(file, "r");
  if (!f) {
    std::cerr << "cannot open " << file << "\n";
    return 2;
  }
  defrInit();
  defrSetAddPathToNet();
  defrSetDieAreaCbk(defBox);
  defrSetRowCbk(defRow);
  defrSetSiteCbk(defSite);
  defrSetTrackCbk(defTrack);
  defrSetViaCbk(defVia);
  defrSetRegionCbk(defRegion);
  defrSetComponentCbk(defComponent);
  defrSetPinCbk(defPin);
  defrSetNetCbk(defNet);
  defrSetSNetCbk(defNet);
  defrSetGroupMemberCbk(defGroupMember);
  defrSetGroupCbk(defGroup);
  defrSetBlockageCbk(defBlockage);
  const int rc = defrRead(f, file, nullptr, 1);
  std::fclose(f);
  return rc == 0 ? 0 : 1;
}

const char* arg(int argc, char** argv, int i) { return i < argc ? argv[i] : nullptr; }

// The design that stands in for the LEF/DEF pair of the "db" kind: two
// inverters, a latch and an IO pin on a 1000 x 1000 die.
void fillSmallDesign(DB& db) {
  db.context._bbox = BBox(0, 0, 1000, 1000);
  auto* m2 = new dbLayer("M2", 0, dbLayer::ROUTING, dbLayer::VERTICAL);
  db.context._layers.push_back(m2);
  auto master = [&](const char* name, dbMasterCellType::MClass cls, double w,
                    std::vector<std::pair<const char*, const char*>> pins) {
    std::vector<dbMasterPin*> mp;
    for (auto& [n, d] : pins) {
      mp.push_back(new dbMasterPin(n, dbMasterPinType(d, "SIGNAL", ""), BBox(), Point(1, 1)));
      db.design._pinLib.push_back(mp.back());
    }
    auto* m = new dbMasterCell(name, cls, dbMasterCellType::PadUNKNOWN, w, w == 0 ? 0 : 10, Point(),
                               mp, {new dbLayerGeom(BBox(1, 0, 2, 10), *m2)}, Symmetry(), nullptr);
    for (auto* p : mp) p->_cell = m;
    db.design._cellLib.push_back(m);
    return m;
  };
  dbMasterCell* inv = master("INVX1", dbMasterCellType::CORE, 4, {{"A", "INPUT"}, {"Y", "OUTPUT"}});
  dbMasterCell* lat = master("LATX1", dbMasterCellType::CORE, 6, {{"D", "INPUT"}, {"Q", "OUTPUT"}});
  dbMasterCell* io = master("FakedMasterCellForp", dbMasterCellType::EXTPIN, 0,
                            {{"FakedMasterPinForp", "OUTPUT"}});
  auto cell = [&](const char* name, dbMasterCell* m, Point at) {
    std::vector<dbPin*> pins;
    for (dbMasterPin* mp : m->_pins) {
      pins.push_back(new dbPin(static_cast<unsigned>(pins.size()), mp));
      db.design._pins.push_back(pins.back());
    }
    auto* c = new dbCell(name, db.design.getNumCells(), m, pins);
    for (dbPin* p : pins) p->_cell = c;
    db.design._cells.push_back(c);
    db.spatial.locations.points().push_back(at);
    db.spatial.locationValid.push_back(true);
    db.spatial.orientations.push_back(Orient());
    return c;
  };
  dbCell* a = cell("a", inv, Point(0, 0));
  dbCell* b = cell("b", inv, Point(10, 0));
  dbCell* l = cell("l", lat, Point(20, 0));
  dbCell* p = cell("FakedInstantiatedCellForp", io, Point(0, 500));
  auto net = [&](const char* name, std::vector<dbPin*> pins) {
    auto* n = new dbNet(name, db.design.getNumNets(), dbNetType("SIGNAL"), pins);
    for (dbPin* q : pins) q->_net = n;
    db.design._nets.push_back(n);
  };
  net("n1", {p->_pins[0], a->_pins[0]});
  net("n2", {a->_pins[1], b->_pins[0], l->_pins[0]});
  net("n3", {b->_pins[1], l->_pins[1]});
  db.designName = "fuzz";
}

void checkDB(const DB& db) {
  for (const dbGCellGrid* g : db.context._gcellGrids) {
    checkFinite(g->_start, "gcell grid start", 0);
    checkFinite(g->_step, "gcell grid step", 0);
  }
  const dbEasyAccess& ea = db.easyAccess;
  if (ea._timingPresent)
    for (double c : {ea._Rint_c, ea._Rint_k, ea._Cint_c, ea._Cint_k})
      checkFinite(c, "interconnect coefficient", 0);
  if (db.design.getNumCells() != 4) bad("cells lost");
}

// The routing scanner on the layers of the open 45 nm library.
int readRouting(const char* aux) {
  dbContext context;
  const auto add = [&](const std::string& name, int type, int dir) {
    context._layers.push_back(
        new dbLayer(name, static_cast<int>(context._layers.size()), type, dir));
  };
  add("poly", dbLayer::MASTERSLICE, dbLayer::NODIR);
  add("active", dbLayer::MASTERSLICE, dbLayer::NODIR);
  for (int k = 1; k <= 10; ++k) {
    if (k > 1) add("via" + std::to_string(k - 1), dbLayer::CUT, dbLayer::NODIR);
    add("metal" + std::to_string(k), dbLayer::ROUTING,
        k % 2 ? dbLayer::HORIZONTAL : dbLayer::VERTICAL);
  }
  context._bbox = BBox(0, 0, 100000, 100000);
  dbNetlist netlist;
  for (const char* n : {"n1", "n2", "n3"})
    netlist._nets.push_back(
        new dbNet(n, netlist.getNumNets(), dbNetType("SIGNAL"), std::vector<dbPin*>()));
  dbRoutingInfo info;
  info.readLEFDEF(netlist, context, aux);
  const unsigned numLayers = static_cast<unsigned>(context._layers.size());
  for (const auto& n : info._routedNets) {
    if (!n) continue;
    for (double v : {n->_horizLength, n->_vertLength, n->_horizWWLength, n->_vertWWLength}) {
      checkFinite(v, "routed length", n->_netIndex);
      if (v < 0) bad("negative routed length");
    }
    if (n->_horizWWLength > n->_horizLength || n->_vertWWLength > n->_vertLength)
      bad("wrong-way length above the length");
    for (const dbRoutingElement& e : n->_elements) {
      if (e._layer >= numLayers || e._toLayer >= numLayers) bad("layer index out of range");
      if (e.isVia() && static_cast<std::size_t>(e._masterVia) >= info._vias.size())
        bad("via index out of range");
    }
  }
  checkFinite(info.getTotalWL(), "total wirelength", 0);
  info.drawRoutedWirelengthMap(context, "map", 7);
  info.drawRoutedElements(context, "plot", true);
  return 0;
}

// Every reading operation of the stream reader, twice over the file: lines
// into the shared buffer and into strings, NUL-ended strings, raw blocks and
// doubles. A qelException is the reader's documented end for bad input.
int readStream(const char* file, bool gzip) {
  try {
    for (int pass = 0; pass < 2; ++pass) {
      qelStreamReader r(file);
      if (gzip) r.gunzip(true);
      std::string line;
      QString q;
      char buf[300];
      double d, e;
      for (unsigned k = 0;; ++k) {
        bool more;
        switch ((k + pass) % 6) {
          case 0:
            more = r.readLine(k % 2 == 0) != nullptr;
            break;
          case 1:
            more = r.readLine(line, true);
            break;
          case 2:
            more = r.readString(line, false);
            break;
          case 3:
            more = r.readString(q, true);
            break;
          case 4:
            more = r.read(buf, static_cast<int32_t>(k % sizeof buf)) > 0;
            break;
          default:
            more = r.readString(buf, static_cast<int32_t>(sizeof buf)) > 0;
            r.readComplex(d, e);
            break;
        }
        if (!more && r.read(buf, 1) == 0) break;
      }
      if (!gzip) {
        r.rewind();
        if (r.size() < 0) bad("negative file size");
      }
    }
  } catch (qelException* ex) {
    std::cerr << "qel: " << ex->what();
    delete ex;
  }
  return 0;
}

// The whole file through the record reader, each record read by its getter
// into small buffers whose guard words must stay untouched.
int readDrav(const char* file) {
  constexpr int kCap = 16;
  constexpr int kGuard = 0x5a5a5a5a;
  int coords[kCap + 1];
  coords[kCap] = kGuard;
  std::string name(DRAV_NAME_CAPACITY + 8, '#');
  name[0] = '\0';
  int v[8];
  for (long records = 0;; ++records) {
    const int code = dravRead(file);
    if (code == 0) break;
    int count = -1;
    switch (code) {
      case dravRECTANGLE:
        dravReadRectangle(&v[0], &v[1], &v[2], &v[3], &v[4]);
        break;
      case dravPOLYGON:
        dravReadPoly(&v[0], &count, coords, kCap);
        break;
      case dravCLF:
        dravReadClf(&v[0], &v[1], &count, coords, kCap);
        break;
      case dravCIRCLE:
        dravReadCircle(&v[0], &v[1], &v[2], &v[3]);
        break;
      case dravSNAM:
        dravReadSignalName(&v[0], &v[1], &v[2], &v[3], &v[4], name.data());
        break;
      case dravTEXT:
        dravReadTextName(name.data());
        break;
      case dravATTR:
        dravReadAttrName(name.data());
        break;
      case dravXCALL:
        dravReadInstance(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], name.data());
        break;
      case dravCELL:
        dravReadCellName(name.data());
        break;
      case dravLIB:
        dravReadLibName(name.data());
        break;
      case dravNAME:
        dravReadName(&v[0], name.data());
        break;
      default:
        break;
    }
    if (count > kCap) bad("coordinate count beyond the capacity");
    if (coords[kCap] != kGuard) bad("coordinates written beyond the capacity");
    if (name.find('\0') >= DRAV_NAME_CAPACITY) bad("name written beyond the capacity");
    for (std::size_t i = DRAV_NAME_CAPACITY; i < name.size(); ++i)
      if (name[i] != '#') bad("name buffer written beyond the capacity");
  }
  return 0;
}

int usage() {
  std::cerr << "usage: fuzz_readers [-batch SECONDS] "
               "hgraph|hgwd|rbplace|partprob|smallpl|points|plorient|floorplan|db|routing|lef|def|"
               "qelstream|qelgzip|drav FILE [MORE...]\n";
  return 2;
}

// Reads the files with the reader of `kind`; the exit status.
int readFiles(const std::string& kind, int argc, char** argv) {
  const char* file = argv[0];
  NullBuf nullBuf;
  std::streambuf* const saved = std::cout.rdbuf(&nullBuf);

  if (kind == "qelstream" || kind == "qelgzip" || kind == "drav") {
    std::cout.rdbuf(saved);
    if (kind == "drav") return readDrav(file);
    return readStream(file, kind == "qelgzip");
  }
  if (kind == "hgraph") {
    HGraphFixed g(file, arg(argc, argv, 1), arg(argc, argv, 2));
    checkGraph(g);
  } else if (kind == "hgwd") {
    HGraphWDimensions g(file, arg(argc, argv, 1), arg(argc, argv, 2));
    checkWDims(g);
  } else if (kind == "rbplace") {
    const char* args[] = {"fuzz_readers"};
    RBPlacement::Parameters params(1, args);
    if (const char* obstacles = arg(argc, argv, 1)) params.obstacleFile = obstacles;
    RBPlacement rb(file, params);
    checkWDims(rb.getHGraph());
    for (unsigned i = 0; i < rb.getNumNodes(); ++i) {
      checkFinite(rb.getLocation(i).x, "node x", i);
      checkFinite(rb.getLocation(i).y, "node y", i);
    }
    for (const RBPCoreRow& row : rb.coreRows()) checkFinite(row._y, "row y", 0);
  } else if (kind == "partprob") {
    PartitioningProblem p(file);
    checkGraph(p.getHGraph());
    for (const auto& row : p.getCapacities())
      for (double c : row) checkFinite(c, "capacity", 0);
  } else if (kind == "smallpl") {
    BaseSmallPlacementProblem p(0, Verbosity("silent"));
    p.readAUX(file);
    for (unsigned i = 0; i < p._cellWidths.size(); ++i)
      checkFinite(p._cellWidths[i], "cell width", i);
  } else if (kind == "points") {
    std::ifstream is(file);
    if (!is) {
      std::cerr << "cannot open " << file << "\n";
      return 2;
    }
    Placement pl(is);
    for (unsigned i = 0; i < pl.size(); ++i) {
      checkFinite(pl[i].x, "x", i);
      checkFinite(pl[i].y, "y", i);
    }
  } else if (kind == "plorient") {
    const char* t = arg(argc, argv, 1);
    const char* c = arg(argc, argv, 2);
    const unsigned nTerms = t ? static_cast<unsigned>(std::strtoul(t, nullptr, 10)) : 246;
    const unsigned nCore = c ? static_cast<unsigned>(std::strtoul(c, nullptr, 10)) : 12506;
    PlacementWOrient pl(file, nTerms, nCore);
    for (unsigned i = 0; i < pl.size(); ++i) {
      checkFinite(pl[i].x, "x", i);
      checkFinite(pl[i].y, "y", i);
    }
  } else if (kind == "floorplan") {
    dovrelfp::DB db(file);
    const dovrelfp::Nodes& nodes = *db.getNodes();
    for (const auto* list : {&nodes._nodes, &nodes._terminals})
      for (const dovrelfp::Node& n : *list) {
        const unsigned i = static_cast<unsigned>(n._index);
        checkFinite(n._width, "block width", i);
        checkFinite(n._height, "block height", i);
        checkFinite(n._placement.x, "block x", i);
        checkFinite(n._placement.y, "block y", i);
        if (n._width < 0 || n._height < 0) bad("negative block size");
      }
    for (const dovrelfp::Net& net : db.getNets()->_nets) {
      checkFinite(net._weight, "net weight", static_cast<unsigned>(net._index));
      for (const dovrelfp::pin& p : net._pins) {
        checkFinite(p._offsetX, "pin offset", static_cast<unsigned>(net._index));
        checkFinite(p._offsetY, "pin offset", static_cast<unsigned>(net._index));
      }
    }
    checkFinite(db.evalHPWL(true, false), "wirelength", 0);
    db.saveBrova("fpexport", -9999.f, 15.f);
  } else if (kind == "db") {
    DB db(file);
    checkDB(db);
  } else if (kind == "routing") {
    const int rc = readRouting(file);
    std::cout.rdbuf(saved);
    return rc;
  } else if (kind == "lef" || kind == "def") {
    const int rc = kind == "lef" ? readLef(file) : readDef(file);
    std::cout.rdbuf(saved);
    return rc;
  } else {
    std::cout.rdbuf(saved);
    return usage();
  }
  std::cout.rdbuf(saved);
  return 0;
}

// One child per directory named on standard input.
int batch(unsigned seconds, const std::string& kind, int argc, char** argv) {
  std::string dir;
  while (std::getline(std::cin, dir)) {
    if (dir.empty()) continue;
    std::cout.flush();
    const pid_t pid = fork();
    if (pid < 0) {
      std::perror("fork");
      return 2;
    }
    if (pid == 0) {
      const int err = open((dir + "/stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int null = open("/dev/null", O_WRONLY);
      if (err < 0 || null < 0 || chdir(dir.c_str()) != 0) _exit(2);
      dup2(null, 1);
      dup2(err, 2);
      alarm(seconds);
      std::exit(readFiles(kind, argc, argv));
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    const int shell = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::cout << dir << " " << shell << std::endl;
  }
  return 0;
}

}  // namespace

// The LEF/DEF loader of the "db" kind: the small design above.
void DB::parseLEFDEFq(const char*, const char*) { fillSmallDesign(*this); }

int main(int argc, char** argv) {
  if (argc >= 5 && std::strcmp(argv[1], "-batch") == 0)
    return batch(static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)), argv[3], argc - 4,
                 argv + 4);
  if (argc < 3) return usage();
  return readFiles(argv[1], argc - 2, argv + 2);
}
