/*
 * Routes the nets of a cell view over a coarse grid of gcells. route() runs the steps in a fixed
 * order: read layers, size gcells, build the graph, set capacities, split nets into two-pin
 * segments, pattern route, rip up and reroute, assign layers, report. The steps share the graph,
 * whose edges carry usage, capacity and history. Routing works in 2-D, with one usage per edge
 * against the capacity summed over the layers; layer assignment fills in the per-layer usage
 * afterwards. Queries and results read what the steps left in the graph.
 */
#include "libkorvex/grRoute.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>
#include <tuple>
#include <utility>

#include "libkorvex/grSteiner.h"
#include "libkorvex/grTracks.h"
#include "libqel/qel_strings.h"
#include "norb/cellView.h"
#include "norb/db.h"

using norb::db;

namespace {

// Highest technology layer number scanned for routing layers.
constexpr int32_t kLayerScan = 4055;

double secondsSince(std::chrono::steady_clock::time_point t) {
  auto ns =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - t);
  return static_cast<double>(ns.count()) / 1e9;
}

// Clamps instead of wrapping, so a coordinate far outside the range stays on its own side.
int32_t narrow(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

grRoute::grRoute(norb::cellView* view) : cellView(view) {}

grRoute::~grRoute() {
  delete graph;
  delete[] layers;
}

bool grRoute::route() {
  db::infoNoPrompt("Global route\n");
  // The figures are cleared before the checks below, so a run that returns false does not keep
  // those of an earlier one.
  patternOverflow = overflowEdges = totalOverflow = peakOverflow = layerOverflow = 0;
  rerouteIterations = 0;
  wirelength = 0;
  vias = segments = nets = 0;
  routeTime = 0.0;
  spanningTreeNets = 0;

  auto t0 = std::chrono::steady_clock::now();
  if (!getLayerInfo()) return false;
  setCellSize();
  if (gcellWidth <= 0 || gcellHeight <= 0) {
    // Positive counts whose gcell does not fit in a coordinate.
    for (const auto& [tracks, pitch, size] : {std::tuple{tracksPerGcellX, pitchX, gcellWidth},
                                              {tracksPerGcellY, pitchY, gcellHeight}}) {
      // With positive tracks and pitch, a size of 0 comes from the overflow case in setCellSize.
      // For a pitch of 200 the message allows at most 2147483647 / 200 = 10737418 tracks.
      if (size <= 0 && tracks > 0 && pitch > 0) {
        db::errorNoPrompt(
            "Global route: %d tracks per gcell of pitch %d make a gcell larger than %d database "
            "units; at most %d fit\n",
            tracks, pitch, INT32_MAX, INT32_MAX / pitch);
        return false;
      }
    }
    db::errorNoPrompt("Global route: tracks per gcell must be > 0\n");
    return false;
  }
  createGraph();
  // This is an upper bound on the slots needed: getNetStats leaves out nets whose own type is
  // power or ground, while buildData leaves out those and more.
  uint64_t n = getNetStats();
  graph->setNumNets(n);
  graph->gcellWidth = gcellWidth;
  graph->gcellHeight = gcellHeight;
  db::msgNoPrompt("Gcell width = %d, height = %d\n", gcellWidth, gcellHeight);

  std::vector<std::pair<const char*, double>> phases;
  auto mark = std::chrono::steady_clock::now();
  // Stores the time since the last mark and moves the mark forward, so the phases follow one
  // another without gaps.
  auto phase = [&](const char* name) {
    auto now = std::chrono::steady_clock::now();
    phases.emplace_back(
        name, static_cast<double>(
                  std::chrono::duration_cast<std::chrono::nanoseconds>(now - mark).count()) /
                  1e9);
    mark = now;
  };
  // Setting the mark back to the start makes the setup phase cover layer reading, grid creation
  // and net statistics.
  mark = t0;
  phase("setup");
  computeCapacity();
  phase("capacity");
  buildData();
  createSegments();
  phase("nets and Steiner trees");
  initialRoute();
  int32_t edges = 0, total = 0, peak = 0;
  measure(edges, total, peak);
  // Saved now because rerouting changes the usage, and the final report quotes this figure beside
  // the final one.
  patternOverflow = total;
  db::msgNoPrompt("Pattern routing: %d overflowed edges, total overflow %d, peak %d\n", edges,
                  total, peak);
  phase("pattern routing");
  reroute();
  phase("rip-up and reroute");
  assignLayers();
  phase("layer assignment");
  reportStatus();

  routeTime = secondsSince(t0);
  db::msgNoPrompt("Global route time %.3f s (", routeTime);
  for (size_t i = 0; i < phases.size(); ++i) {
    db::msgNoPrompt("%s%s %.3f s", i == 0 ? "" : ", ", phases[i].first, phases[i].second);
  }
  db::msgNoPrompt(")\n");
  return true;
}

// ---- layers and grid

bool grRoute::getLayerInfo() {
  db::infoNoPrompt("getLayerInfo\n");
  // Results of an earlier run are dropped first, so route() can be called again on the same
  // object.
  delete[] layers;
  layers = nullptr;
  layerInfo.clear();
  numLayers = 0;
  pitchX = pitchY = 0;

  norb::techFile* tf = cellView->lib()->getTechFile();
  std::vector<int32_t> accepted;
  for (int32_t n = 0; n < kLayerScan; ++n) {
    if (qelStrcmp(tf->getLayerPurpose(n, false), "net") != 0) continue;
    if (tf->getLayerType(n) != norb::routingLayerType) continue;
    int32_t dir = tf->getLayerDir(n);
    if (dir != 0 && dir != 1) continue;
    // The pitch is a divisor and a loop step further down, so a layer without a positive pitch
    // must not get through.
    if (tf->getLayerPitch(n) < 1) {
      const char* name = tf->getLayerName(n, false);
      db::warnNoPrompt("Routing layer %s has no pitch, ignored\n", name ? name : "");
      continue;
    }
    // The position in this list, in ascending technology number, becomes the layer index used for
    // capacities, usage and segment layers.
    accepted.push_back(n);
  }
  if (accepted.empty()) {
    db::errorNoPrompt("Global route: no routing layers with direction and pitch found\n");
    return false;
  }

  numLayers = static_cast<uint32_t>(accepted.size());
  layers = new grLayer[numLayers];
  layerInfo.resize(numLayers);
  std::vector<grTrackPattern> patterns = grReadTracks(cellView);
  norb::Rect bound = cellView->getBoundary();

  for (uint32_t i = 0; i < numLayers; ++i) {
    int32_t n = accepted[i];
    int32_t pitch = tf->getLayerPitch(n);
    int32_t dir = tf->getLayerDir(n) != 0 ? 1 : 0;
    layers[i].layer = n;
    layers[i].dir = dir;
    layers[i].pitch = pitch;
    // Vertical wires lie side by side in x, so the first vertical layer sets pitchX and the first
    // horizontal one sets pitchY.
    if (dir == 1 && pitchX == 0) pitchX = pitch;
    if (dir == 0 && pitchY == 0) pitchY = pitch;

    LayerInfo& info = layerInfo[i];
    const char* name = tf->getLayerName(n, false);
    info.name = name ? name : "";
    info.pinLayer = static_cast<int16_t>(tf->getLayerNum(info.name.c_str(), "pin", true));
    info.boundaryLayer = static_cast<int16_t>(tf->getLayerNum(info.name.c_str(), "boundary", true));
    info.width = tf->getLayerWidth(n);
    info.spacing = tf->getLayerSpacing(n);

    // A reserve set by the caller wins, even when it is 0. The -1 that setLayerReserve puts in
    // gaps fails this test and falls through to the defaults.
    if (i < layerReserves.size() && layerReserves[i] >= 0.0) {
      info.reserve = layerReserves[i];
    } else if (i < defaultReserves.size()) {
      info.reserve = defaultReserves[i] > 0 ? std::min(defaultReserves[i], 1.0) : 0.0;
    } else {
      info.reserve = 0.0;
    }

    const grTrackPattern* best = nullptr;
    for (const grTrackPattern& p : patterns) {
      // A pattern in X gives x positions, which are the tracks of vertical wires, so isX has to
      // agree with direction 1.
      if (p.layer != info.name || p.isX != (dir == 1)) continue;
      // The pattern with the most tracks is used alone; on a tie the first one stays.
      if (!best || p.count > best->count) best = &p;
    }
    info.tracks.clear();
    if (best) {
      // Positions beyond the coordinate range are dropped, not wrapped.
      for (int64_t k = 0; k < best->count; ++k) {
        int64_t pos = best->start + k * best->step;
        if (pos > INT32_MAX) break;
        info.tracks.push_back(static_cast<int32_t>(pos));
      }
    } else {
      int32_t offset = tf->getLayerOffset(n);
      // Adding the pitch brings a negative remainder into range: offset -30 with pitch 100 gives
      // -30 + 100 = 70, so the first track lies 70 above the low boundary.
      int64_t r = ((offset % pitch) + pitch) % pitch;
      int64_t lo = dir == 1 ? bound.xlo : bound.ylo;
      int64_t hi = dir == 1 ? bound.xhi : bound.yhi;
      for (int64_t pos = lo + r; pos <= hi; pos += pitch) {
        info.tracks.push_back(static_cast<int32_t>(pos));
      }
    }
  }
  // When the layers all run one way, the other axis borrows their pitch, so both pitches are
  // positive from here on.
  if (pitchX == 0) pitchX = pitchY;
  if (pitchY == 0) pitchY = pitchX;
  return true;
}

void grRoute::setCellSize() {
  // A product beyond the coordinate range counts as no size at all.
  int64_t w = static_cast<int64_t>(pitchX) * tracksPerGcellX;
  int64_t h = static_cast<int64_t>(pitchY) * tracksPerGcellY;
  gcellWidth = w > INT32_MAX ? 0 : static_cast<int32_t>(w);
  gcellHeight = h > INT32_MAX ? 0 : static_cast<int32_t>(h);
  defGcellGridUsed = false;
  if (!useDefGcellGrid) return;

  std::vector<grGcellGrid> grids = grReadGcellGrid(cellView);
  const grGcellGrid* gx = nullptr;
  const grGcellGrid* gy = nullptr;
  for (const grGcellGrid& g : grids) {
    if (g.step <= 0) continue;
    // best is a reference to gx or gy, so assigning to it updates the choice for that axis. The
    // grid with the larger count wins.
    const grGcellGrid*& best = g.isX ? gx : gy;
    if (!best || g.count > best->count) best = &g;
  }
  // A grid in one axis alone is not enough; the sizes computed from tracks and pitch then stay in
  // force.
  if (gx && gy) {
    gcellWidth = gx->step;
    gcellHeight = gy->step;
    // Offsets are negated origins: adding one to a coordinate gives the distance from the grid
    // start. A start of -500 becomes an offset of 500.
    offsetX = narrow(-static_cast<int64_t>(gx->start));
    offsetY = narrow(-static_cast<int64_t>(gy->start));
    // Makes createGraph keep these offsets instead of deriving them from the boundary.
    defGcellGridUsed = true;
    db::msgNoPrompt("Using DEF GCELLGRID: origin (%d, %d), gcell %d x %d\n", gx->start, gy->start,
                    gx->step, gy->step);
  } else {
    db::warnNoPrompt("Global route: no DEF GCELLGRID in both X and Y, using tracks per gcell\n");
  }
}

bool grRoute::createGraph() {
  db::infoNoPrompt("createGraph\n");
  norb::Rect b = cellView->getBoundary();
  if (!defGcellGridUsed) {
    offsetX = narrow(-static_cast<int64_t>(b.xlo));
    offsetY = narrow(-static_cast<int64_t>(b.ylo));
  }
  auto count = [](int64_t extent, int64_t size) -> int32_t {
    // An empty or inverted boundary still gets one gcell, so the graph has at least one node.
    if (extent <= 0) return 1;
    // Rounds up so that a partial gcell at the far side counts: extent 1050 with size 100 gives
    // 1149 / 100 = 11.
    return narrow((extent + size - 1) / size);
  };
  gcellsX = count(static_cast<int64_t>(b.xhi) - b.xlo, gcellWidth);
  gcellsY = count(static_cast<int64_t>(b.yhi) - b.ylo, gcellHeight);
  db::msgNoPrompt("Gcells in x = %d\n", gcellsX);
  db::msgNoPrompt("Gcells in y = %d\n", gcellsY);
  delete graph;
  graph = nullptr;
  graph = new grGraph(static_cast<uint32_t>(gcellsX), static_cast<uint32_t>(gcellsY), numLayers);
  return true;
}

uint64_t grRoute::getNetStats() {
  db::infoNoPrompt("getNetStats\n");
  uint64_t count = 0;
  uint64_t totalPins = 0;
  uint64_t maxPins = 0;
  const norb::net* maxNet = nullptr;
  uint64_t buckets[11] = {0};
  for (norb::net* n : cellView->getNets()) {
    int32_t sig = n->getSigType();
    if (sig == norb::powerSig || sig == norb::groundSig) continue;
    uint64_t pins = n->getInstPins().size();
    // Ports of the first term count as pins, the same rule that buildData applies.
    if (!n->getTerms().empty() && n->getTerms().front()) {
      pins += n->getTerms().front()->getPorts().size();
    }
    // Buckets 0 to 9 hold exact pin counts, and bucket 10 takes the larger nets.
    ++buckets[pins <= 9 ? pins : 10];
    totalPins += pins;
    ++count;
    // The maximum looks at instance pins alone, while the average and the distribution include
    // ports.
    if (n->getInstPins().size() > maxPins) {
      maxPins = n->getInstPins().size();
      maxNet = n;
    }
  }
  db::msgNoPrompt("Number of nets = %d\n", static_cast<int32_t>(count));
  db::msgNoPrompt("Av. pins/net = %.3f\n",
                  count ? static_cast<double>(totalPins) / static_cast<double>(count) : 0.0);
  db::msgNoPrompt("Max pins/net = %d (net %s)\n", static_cast<int32_t>(maxPins),
                  maxNet ? maxNet->getName().c_str() : "");
  db::msgNoPrompt("Distribution:\n");
  for (int p = 0; p <= 9; ++p) {
    db::msgNoPrompt("%d pins: %d nets\n", p, static_cast<int32_t>(buckets[p]));
  }
  db::msgNoPrompt("> %d pins: %d nets\n", 9, static_cast<int32_t>(buckets[10]));
  return count;
}

grPoint grRoute::gcellOf(int32_t x, int32_t y, const char* name) {
  int64_t gx = static_cast<int64_t>(x) + offsetX;
  int64_t gy = static_cast<int64_t>(y) + offsetY;
  // Before a grid exists every point falls in gcell 0.
  int64_t col = gx >= 0 && gcellWidth > 0 ? gx / gcellWidth : 0;
  // The sign is tested before dividing because integer division truncates toward zero: -50 / 100
  // is 0, which would look like a hit in the first gcell.
  int64_t row = gy >= 0 && gcellHeight > 0 ? gy / gcellHeight : 0;
  // gx and gy are tested again because a negative point received column or row 0 above and would
  // otherwise pass without the warning.
  if (gx >= 0 && gy >= 0 && col < gcellsX && row < gcellsY) {
    return grPoint{static_cast<int32_t>(col), static_cast<int32_t>(row)};
  }
  db::warnNoPrompt("Pin %s at (%d, %d) is outside the gcell grid, clamped\n", name ? name : "", x,
                   y);
  // Taking the minimum first and the maximum last matters for an empty grid: a count of 0 gives
  // -1, which then becomes 0.
  col = std::max<int64_t>(0, std::min<int64_t>(col, gcellsX - 1));
  row = std::max<int64_t>(0, std::min<int64_t>(row, gcellsY - 1));
  return grPoint{static_cast<int32_t>(col), static_cast<int32_t>(row)};
}

bool grRoute::isSupplyNet(norb::net* n) const {
  auto supply = [](int32_t sig) { return sig == norb::powerSig || sig == norb::groundSig; };
  if (supply(n->getSigType())) return true;
  // An ordinary net is judged by its own type. For a special net, one supply term or one connected
  // instance pin with a supply term is enough.
  if (!n->isSpecial()) return false;
  for (const norb::term* t : n->getTerms()) {
    if (t && supply(t->getSigType())) return true;
  }
  for (const norb::instPin* p : n->getInstPins()) {
    if ((p->getStatus() & norb::instPinConnectedFlag) && p->getTerm() &&
        supply(p->getTerm()->getSigType()))
      return true;
  }
  return false;
}

int32_t grRoute::layerIndex(int16_t techLayer) const {
  if (techLayer < 0) return -1;
  const char* name = cellView->lib()->getTechFile()->getLayerName(techLayer, false);
  for (uint32_t i = 0; i < layerInfo.size(); ++i) {
    // Names are compared instead of numbers, so another technology layer that carries the same
    // name leads to the same routing layer.
    if (qelStrcmp(layerInfo[i].name.c_str(), name) == 0) return static_cast<int32_t>(i);
  }
  return -1;
}

int32_t grRoute::pinLayerIndex(const grPin* pin) const {
  // The layer 0 stored in a Steiner point is a filler. Returning -1 makes layer assignment charge
  // no vias at that end.
  if (pin->kind == 2) return -1;
  return layerIndex(static_cast<int16_t>(pin->layer));
}

// ---- capacities

namespace {

norb::Rect mapRect(const norb::dbHierObj& h, norb::Rect r) {
  if (h.isIdentity()) return r;
  const double* t = h.getTransform().t;
  auto mx = [&](double x, double y) { return static_cast<int32_t>(t[0] * x + t[2] * y + t[4]); };
  auto my = [&](double x, double y) { return static_cast<int32_t>(t[1] * x + t[3] * y + t[5]); };
  // Two opposite corners are enough for quarter turns and mirrors, but they can swap places, hence
  // the min and max below. With t = {0, 1, -1, 0, 0, 0} the box (0, 0, 10, 20) maps to corners (0,
  // 0) and (-20, 10), giving (-20, 0, 0, 10).
  int32_t x1 = mx(r.xlo, r.ylo), y1 = my(r.xlo, r.ylo);
  int32_t x2 = mx(r.xhi, r.yhi), y2 = my(r.xhi, r.yhi);
  return norb::Rect{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

}  // namespace

// For one layer at a time, this marks which tracks are blocked at which gcell borders, then counts
// the free tracks that cross a border within a gcell's width and stores the result on the matching
// edge. blocked is a table with a row per track and a column per border. It needs the graph, the
// offsets and the track lists to be in place.
void grRoute::computeCapacity() {
  db::infoNoPrompt("computeCapacity\n");
  norb::Rect bound = cellView->getBoundary();
  if (numLayers == 0) return;

  std::vector<norb::Rect> obstacles;
  std::vector<int64_t> lines;
  std::vector<uint8_t> blocked;
  for (uint32_t i = 0; i < numLayers; ++i) {
    const grLayer& L = layers[i];
    const LayerInfo& I = layerInfo[i];
    const bool horizontal = L.dir == 0;
    // A wire's centre line must keep half its width plus the spacing away from an obstacle: width
    // 100 and spacing 120 make a margin of 170.
    const int64_t b = I.width / 2 + static_cast<int64_t>(I.spacing);

    lines.clear();
    // N gcells in a row share N - 1 inner borders, one for each edge between them.
    int32_t m = horizontal ? gcellsX - 1 : gcellsY - 1;
    if (m < 0) m = 0;
    for (int32_t k = 1; k <= m; ++k) {
      // Subtracting the offset turns a grid distance back into a database coordinate, the reverse
      // of gcellOf. With size 100 and offset 500, border 1 lies at -400.
      lines.push_back(horizontal ? static_cast<int64_t>(k) * gcellWidth - offsetX
                                 : static_cast<int64_t>(k) * gcellHeight - offsetY);
    }
    const std::vector<int32_t>& tracks = I.tracks;
    blocked.assign(tracks.size() * lines.size(), 0);

    obstacles.clear();
    // Shapes on the layer itself and on the pin and boundary layers of the same name block its
    // tracks.
    for (int32_t techLayer :
         {L.layer, static_cast<int32_t>(I.pinLayer), static_cast<int32_t>(I.boundaryLayer)}) {
      if (techLayer < 0) continue;
      // Declared inside the loop so that the found objects are released before the next query
      // starts.
      grHierObjs found;
      cellView->dbGetHierOverlaps(found.list, bound, techLayer, false, 99, 0);
      for (norb::dbHierObj* h : found.list) {
        norb::dbObj* o = h->getObj();
        switch (o->objType()) {
          case norb::pathType: {
            auto* p = static_cast<norb::path*>(o);
            // Path segments are added one by one; the bounding box of a bent path would also block
            // the empty area inside the bend.
            for (int32_t k = 0; k + 1 < p->nPoints(); ++k) {
              norb::Rect r{
                  std::min(p->rectXLo(k), p->rectXHi(k)), std::min(p->rectYLo(k), p->rectYHi(k)),
                  std::max(p->rectXLo(k), p->rectXHi(k)), std::max(p->rectYLo(k), p->rectYHi(k))};
              obstacles.push_back(mapRect(*h, r));
            }
            break;
          }
          case 5:
          case 9:
          case 16:
          case 17:
          case 20:
            // Objects of these types block with their whole bounding box, and types without a case
            // block nothing.
            obstacles.push_back(mapRect(*h, o->bBox()));
            break;
          default:
            break;
        }
      }
    }
    {
      grHierObjs found;
      // Vias are queried again for each routing layer, because a via's shapes can lie on several
      // layers and just those on the current one count.
      cellView->dbGetHierOverlaps(found.list, bound, norb::viaLayer, false, 99, 0);
      for (norb::dbHierObj* h : found.list) {
        norb::dbObj* o = h->getObj();
        if (o->objType() != norb::viaInstType) continue;
        auto* vi = static_cast<norb::viaInst*>(o);
        if (!vi->getVia()) continue;
        norb::Point org = vi->getOrigin();
        for (const norb::viaShape& s : vi->getVia()->getShapes()) {
          if (s.layer != L.layer) continue;
          // The shape is relative to the via, so it is moved to the via's origin first and then
          // mapped through the hierarchy.
          norb::Rect r{s.box.xlo + org.x, s.box.ylo + org.y, s.box.xhi + org.x, s.box.yhi + org.y};
          obstacles.push_back(mapRect(*h, r));
        }
      }
    }

    for (const norb::Rect& R : obstacles) {
      int64_t acrossLo = (horizontal ? R.ylo : R.xlo) - b;
      int64_t acrossHi = (horizontal ? R.yhi : R.xhi) + b;
      int64_t alongLo = (horizontal ? R.xlo : R.ylo) - b;
      int64_t alongHi = (horizontal ? R.xhi : R.yhi) + b;
      // Both searches need ascending positions and leave out the exact ends, so a track right at
      // the margin stays free. An obstacle from 1000 to 1200 with margin 170 gives 830 and 1370,
      // which blocks tracks 831 to 1369.
      auto tFirst = std::upper_bound(tracks.begin(), tracks.end(), acrossLo,
                                     [](int64_t v, int32_t t) { return v < t; });
      auto tLast = std::lower_bound(tracks.begin(), tracks.end(), acrossHi,
                                    [](int32_t t, int64_t v) { return t < v; });
      // If the grown obstacle lies between two borders, this range is empty and no edge loses a
      // track.
      auto lFirst = std::upper_bound(lines.begin(), lines.end(), alongLo);
      auto lLast = std::lower_bound(lines.begin(), lines.end(), alongHi);
      for (auto t = tFirst; t < tLast; ++t) {
        size_t row = static_cast<size_t>(t - tracks.begin()) * lines.size();
        for (auto l = lFirst; l < lLast; ++l) blocked[row + (l - lines.begin())] = 1;
      }
    }

    int64_t freeSum = 0, capSum = 0;
    const int32_t bands = horizontal ? gcellsY : gcellsX;
    const int64_t size = horizontal ? gcellHeight : gcellWidth;
    const int64_t off = horizontal ? offsetY : offsetX;
    for (int32_t a = 0; a < bands && !lines.empty(); ++a) {
      // A band runs from lo up to but not including hi, so a track on the line between two bands
      // is counted in one of them.
      int64_t lo = a * size - off;
      int64_t hi = (a + 1) * size - off;
      auto first = std::lower_bound(tracks.begin(), tracks.end(), lo,
                                    [](int32_t t, int64_t v) { return t < v; });
      auto last = std::lower_bound(tracks.begin(), tracks.end(), hi,
                                   [](int32_t t, int64_t v) { return t < v; });
      for (size_t k = 0; k < lines.size(); ++k) {
        int32_t free = 0;
        for (auto t = first; t < last; ++t) {
          if (!blocked[static_cast<size_t>(t - tracks.begin()) * lines.size() + k]) ++free;
        }
        // Entry k is the border behind gcell k, so it belongs to the east edge of column k or the
        // north edge of row k, with the band as the other index.
        grEdge* e = horizontal ? graph->node(static_cast<uint32_t>(k), a)->east
                               : graph->node(a, static_cast<uint32_t>(k))->north;
        // Rounds down so that a fraction of a track never counts: 10 free tracks with reserve 0.25
        // and scale 1 give floor(7.5) = 7.
        int32_t cap = static_cast<int32_t>(std::floor((1.0 - I.reserve) * free * capacityScale));
        e->capacity[i] = cap;
        freeSum += free;
        capSum += cap;
      }
    }
    int64_t edges = static_cast<int64_t>(lines.size()) * bands;
    db::msgNoPrompt(
        "Layer %s %s: %d obstacles, %.1f free tracks per edge, capacity %.1f per edge\n",
        I.name.c_str(), horizontal ? "H" : "V", static_cast<int32_t>(obstacles.size()),
        edges ? static_cast<double>(freeSum) / static_cast<double>(edges) : 0.0,
        edges ? static_cast<double>(capSum) / static_cast<double>(edges) : 0.0);
  }
}

void grRoute::setLayerReserve(uint32_t layer, double fraction) {
  // Layers skipped over get -1, meaning not set. The values are read by getLayerInfo, so a change
  // takes effect with the next route().
  if (layerReserves.size() < static_cast<size_t>(layer) + 1) layerReserves.resize(layer + 1, -1.0);
  layerReserves[layer] = fraction > 0 ? std::min(fraction, 1.0) : 0.0;
}

// ---- nets and their decomposition

void grRoute::buildData() {
  db::infoNoPrompt("buildData\n");
  for (norb::net* n : cellView->getNets()) {
    if (isSupplyNet(n)) {
      db::msgNoPrompt("Ignoring power/ground net %s\n", n->getName().c_str());
      continue;
    }
    const bool special = n->isSpecial();
    if (special && !routeSpecialNets) {
      db::msgNoPrompt("Ignoring special net %s\n", n->getName().c_str());
      continue;
    }
    // Instance pins flagged as unrouted are left out of special nets; for other nets the flag has
    // no effect.
    auto counted = [&](const norb::instPin* p) {
      return !special || !(p->getStatus() & norb::instPinUnroutedFlag);
    };
    uint64_t pins = 0;
    for (const norb::instPin* p : n->getInstPins()) pins += counted(p) ? 1 : 0;
    const norb::term* io = n->getTerms().empty() ? nullptr : n->getTerms().front();
    if (io) pins += io->getPorts().size();
    // Without an instance pin, or with fewer than two pins in all, there is nothing to connect on
    // the grid.
    if (n->getInstPins().empty() || pins < 2) continue;

    grNet* net = graph->createNet(n, pins);
    if (!net) break;  // more routable nets than counted: the rest has no slot
    // The result is 1 or 0 and never 2, because 2 marks Steiner points and would hide the pin's
    // layer from pinLayerIndex.
    auto kindOf = [](const norb::term* t) { return t->getKind() != 2 ? 1 : 0; };
    for (const norb::instPin* p : n->getInstPins()) {
      if (!counted(p)) continue;
      norb::Point loc = p->getPortLoc();
      const norb::term* t = p->getTerm();
      // Such a pin was included in the count above, so a net can end up with fewer pins than its
      // hint, even none.
      if (!(p->getStatus() & norb::instPinConnectedFlag) || !t) continue;
      if (t->getPorts().empty()) {
        db::warnNoPrompt("Pin %s has no ports, ignored\n", t->getName().c_str());
        continue;
      }
      const norb::inst* in = p->getInst();
      const int64_t ox = in ? in->getOrigin().x : 0;
      const int64_t oy = in ? in->getOrigin().y : 0;
      const int64_t x = loc.x, y = loc.y;
      int64_t px, py;
      // The low four bits select the placement: 0 to 3 turn counter-clockwise by 0, 90, 180 and
      // 270 degrees, 4 to 7 include a mirror, and other values act like 0. With the origin at
      // (1000, 2000) and the pin at (10, 30), case 1 gives (1000 - 30, 2000 + 10) = (970, 2010).
      switch (in ? (in->getOrient() & 15) : 0) {
        case 1:
          px = ox - y;
          py = oy + x;
          break;
        case 2:
          px = ox - x;
          py = oy - y;
          break;
        case 3:
          px = ox + y;
          py = oy - x;
          break;
        case 4:
          px = ox + x;
          py = oy - y;
          break;
        case 5:
          px = ox + y;
          py = oy + x;
          break;
        case 6:
          px = ox - x;
          py = oy + y;
          break;
        case 7:
          px = ox - y;
          py = oy - x;
          break;
        default:
          px = ox + x;
          py = oy + y;
          break;
      }
      grPoint g = gcellOf(narrow(px), narrow(py), t->getName().c_str());
      // The first port's layer stands for the whole pin; the check for empty ports above makes
      // front() valid.
      grPin* pin =
          graph->createPin(static_cast<uint32_t>(t->getPorts().front().layer), net, g.x, g.y);
      pin->kind = kindOf(t);
    }
    if (io) {
      for (const norb::port& port : io->getPorts()) {
        const norb::Rect& b = port.box;
        // Half the extent is added to the low side in 64 bits, so a box near the ends of the
        // coordinate range does not overflow.
        int64_t x = (static_cast<int64_t>(b.xhi) - b.xlo) / 2 + b.xlo;
        int64_t y = (static_cast<int64_t>(b.yhi) - b.ylo) / 2 + b.ylo;
        grPoint g = gcellOf(narrow(x), narrow(y), io->getName().c_str());
        grPin* pin = graph->createPin(static_cast<uint32_t>(port.layer), net, g.x, g.y);
        pin->kind = kindOf(io);
      }
    }
  }
}

// Works on distinct gcells, because pins within one gcell need no path between them. One gcell
// makes the net local, two give a single segment, and three or more need a tree. A net whose pins
// were all skipped has no gcell and gets nothing.
void grRoute::createSegments() {
  db::infoNoPrompt("createSegments\n");
  std::vector<grPoint> gcells;
  std::vector<std::pair<grPoint, grPoint>> tree;
  for (uint64_t i = 0; i < graph->numNets; ++i) {
    grNet* net = graph->nets[i];
    gcells.clear();
    for (const grPin* p : net->pins) {
      grPoint g{p->x, p->y};
      if (std::find(gcells.begin(), gcells.end(), g) == gcells.end()) gcells.push_back(g);
    }
    if (gcells.size() == 1) {
      // A local net has no path, yet its wiring takes room, so the edges around its gcell are each
      // charged one use.
      graph->addLocalUsage(graph->node(gcells[0].x, gcells[0].y));
      net->local = true;
    } else if (gcells.size() == 2) {
      grPin* first = net->pins[0];
      // Finds the first pin outside the gcell of pins[0]; there is one, since two distinct gcells
      // were collected.
      for (grPin* p : net->pins) {
        if (p->x != first->x || p->y != first->y) {
          net->addSegment(first, p);
          break;
        }
      }
    } else if (gcells.size() >= 3) {
      tree.clear();
      // Nets above the pin limit go straight to the spanning tree without trying a Steiner tree.
      bool fallback = gcells.size() > grSteinerPinLimit;
      if (!fallback) {
        grSteiner st(gcells);
        for (const GeomTreeEdge& e : st.edges) {
          if (!(e.first == e.second)) tree.emplace_back(e.first, e.second);
        }
        // A Steiner tree that misses a gcell is not patched: spanningTree clears the list and
        // builds all pairs anew.
        fallback = !connectsAll(gcells, tree);
      }
      if (fallback) {
        spanningTree(gcells, tree);
        ++spanningTreeNets;
      }
      addTreeSegments(tree, net);
    }
    segments += static_cast<int32_t>(net->segments.size());
  }
  nets = static_cast<int32_t>(graph->numNets);
}

// Grows a minimum spanning tree from point 0 by Manhattan distance. best[i] is the distance from
// point i to the tree, and nearest[i] is the tree point at that distance. For (0, 0), (5, 0), (6,
// 0) the start distances are 5 and 6; adding the second point lowers the last one to 1, so the
// pairs have a total length of 6. The time grows with the square of the point count.
void grRoute::spanningTree(const std::vector<grPoint>& points,
                           std::vector<std::pair<grPoint, grPoint>>& out) {
  out.clear();
  const size_t n = points.size();
  if (n < 2) return;
  auto dist = [&](size_t a, size_t b) {
    return std::abs(static_cast<int64_t>(points[a].x) - points[b].x) +
           std::abs(static_cast<int64_t>(points[a].y) - points[b].y);
  };
  std::vector<int64_t> best(n);
  std::vector<size_t> nearest(n, 0);
  std::vector<char> inTree(n, 0);
  inTree[0] = 1;
  for (size_t i = 1; i < n; ++i) best[i] = dist(0, i);
  for (size_t step = 1; step < n; ++step) {
    // n means that nothing is picked yet. With step below n at least one point is still outside
    // the tree, so pick ends as a valid index.
    size_t pick = n;
    for (size_t i = 1; i < n; ++i) {
      if (!inTree[i] && (pick == n || best[i] < best[pick])) pick = i;
    }
    inTree[pick] = 1;
    out.emplace_back(points[nearest[pick]], points[pick]);
    for (size_t i = 1; i < n; ++i) {
      if (!inTree[i] && dist(pick, i) < best[i]) {
        best[i] = dist(pick, i);
        nearest[i] = pick;
      }
    }
  }
}

// Joins the pair ends into groups and checks that the given points share one. Ends that are not
// among the points, such as Steiner points, get indices behind them, so they can link points but
// are not tested themselves.
bool grRoute::connectsAll(const std::vector<grPoint>& points,
                          const std::vector<std::pair<grPoint, grPoint>>& pairs) {
  if (points.size() < 2) return true;
  std::vector<grPoint> vertices(points);
  auto indexOf = [&](const grPoint& p) {
    auto it = std::find(vertices.begin(), vertices.end(), p);
    if (it != vertices.end()) return static_cast<size_t>(it - vertices.begin());
    vertices.push_back(p);
    return vertices.size() - 1;
  };
  // Indices are collected before parent is sized, because indexOf can still add vertices while the
  // pairs are read.
  std::vector<std::pair<size_t, size_t>> joins;
  for (const auto& [a, b] : pairs) {
    size_t ia = indexOf(a);
    joins.emplace_back(ia, indexOf(b));
  }
  std::vector<size_t> parent(vertices.size());
  for (size_t i = 0; i < parent.size(); ++i) parent[i] = i;
  // Each step moves v's parent up to its grandparent, which keeps the chains short for later
  // lookups.
  auto find = [&](size_t v) {
    while (parent[v] != v) v = parent[v] = parent[parent[v]];
    return v;
  };
  for (const auto& [a, b] : joins) parent[find(a)] = find(b);
  const size_t root = find(0);
  for (size_t i = 1; i < points.size(); ++i) {
    if (find(i) != root) return false;
  }
  return true;
}

// Turns tree pairs into segments between pins. The first pin found in a gcell stands for all pins
// there. A new Steiner pin joins net->pins, so a later pair ending at the same point finds it
// instead of adding a second.
void grRoute::addTreeSegments(const std::vector<std::pair<grPoint, grPoint>>& pairs, grNet* net) {
  auto pinAt = [&](const grPoint& g) -> grPin* {
    for (grPin* p : net->pins) {
      if (p->x == g.x && p->y == g.y) return p;
    }
    return nullptr;
  };
  auto steinerAt = [&](const grPoint& g) {
    grPin* p = new grPin;
    p->x = g.x;
    p->y = g.y;
    p->kind = 2;
    p->layer = 0;
    net->addPin(p);
    return p;
  };
  for (const auto& [a, b] : pairs) {
    if (a == b) continue;
    grPin* pa = pinAt(a);
    grPin* pb = pinAt(b);
    if (!pa) pa = steinerAt(a);
    if (!pb) pb = steinerAt(b);
    net->addSegment(pa, pb);
  }
}

// ---- results and queries

const grEdge* grRoute::westEdge(int32_t x, int32_t y) const {
  // Negative values are ruled out before the casts to unsigned. The null result lets the
  // congestion and utilisation queries accept coordinates outside the grid or a call before any
  // graph exists.
  if (!graph || x < 0 || y < 0 || static_cast<uint32_t>(x) >= graph->numX ||
      static_cast<uint32_t>(y) >= graph->numY)
    return nullptr;
  return graph->node(x, y)->west;
}

const grEdge* grRoute::southEdge(int32_t x, int32_t y) const {
  if (!graph || x < 0 || y < 0 || static_cast<uint32_t>(x) >= graph->numX ||
      static_cast<uint32_t>(y) >= graph->numY)
    return nullptr;
  return graph->node(x, y)->south;
}

// A positive value is overflow and a negative one spare room; 0 can also mean that there is no
// edge.
int32_t grRoute::getHorizontalCong(int32_t x, int32_t y) const {
  const grEdge* e = westEdge(x, y);
  return e ? e->usage - e->totalSupply() : 0;
}

int32_t grRoute::getVerticalCong(int32_t x, int32_t y) const {
  const grEdge* e = southEdge(x, y);
  return e ? e->usage - e->totalSupply() : 0;
}

namespace {
// Usage divided by supply, so 6 uses on a supply of 4 give 1.5. Three values stand apart: -1 for
// no edge, 10 for a used edge without supply, and 0 for an idle one without supply.
double util(const grEdge* e) {
  if (!e) return -1.0;
  int32_t supply = e->totalSupply();
  if (supply > 0) return static_cast<double>(e->usage) / supply;
  return e->usage > 0 ? 10.0 : 0.0;
}
}  // namespace

double grRoute::getHorizontalUtil(int32_t x, int32_t y) const { return util(westEdge(x, y)); }
double grRoute::getVerticalUtil(int32_t x, int32_t y) const { return util(southEdge(x, y)); }

void grRoute::measure(int32_t& edges, int32_t& total, int32_t& peak) const {
  edges = total = peak = 0;
  if (!graph) return;
  for (uint32_t y = 0; y < graph->numY; ++y) {
    for (uint32_t x = 0; x < graph->numX; ++x) {
      const grNode* n = graph->node(x, y);
      // Looking at east and north alone visits an edge once, since its other end knows it as west
      // or south.
      for (const grEdge* e : {n->east, n->north}) {
        if (!e) continue;
        // Compares with the capacity of all layers together, so an edge full on one layer shows no
        // overflow while another has room.
        int32_t over = e->usage - e->totalSupply();
        if (over > 0) {
          ++edges;
          total += over;
          peak = std::max(peak, over);
        }
      }
    }
  }
}

void grRoute::measureLayers(int32_t& edges, int32_t& total, int32_t& peak) const {
  edges = total = peak = 0;
  if (!graph) return;
  int64_t sum = 0;
  for (uint32_t y = 0; y < graph->numY; ++y) {
    for (uint32_t x = 0; x < graph->numX; ++x) {
      const grNode* n = graph->node(x, y);
      for (const grEdge* e : {n->east, n->north}) {
        if (!e) continue;
        int64_t over = 0;
        for (uint32_t l = 0; l < e->numLayers; ++l) {
          // Spare room on one layer must not hide overflow on another. With capacities 2 and 2 and
          // layer usage 3 and 0 this counts 1, while measure() sees 3 of 4 and counts nothing.
          over += std::max<int64_t>(0, static_cast<int64_t>(e->layerUsage[l]) - e->capacity[l]);
        }
        if (over > 0) {
          ++edges;
          sum += over;
          peak = std::max(peak, narrow(over));
        }
      }
    }
  }
  total = narrow(sum);
}

// ---- pattern routing and rip-up and reroute

namespace {
struct RouteItem {
  grNet* net;
  size_t segment;
  int32_t length;
};
// Manhattan distance in gcells between the two pins, used as the sorting key for routing order.
int32_t pinDistance(const grSegment& s) {
  return std::abs(s.from->x - s.to->x) + std::abs(s.from->y - s.to->y);
}
}  // namespace

void grRoute::initialRoute() {
  db::infoNoPrompt("initialRoute\n");
  if (!graph || graph->numNets == 0) return;
  std::vector<RouteItem> items;
  for (uint64_t i = 0; i < graph->numNets; ++i) {
    grNet* n = graph->nets[i];
    for (size_t k = 0; k < n->segments.size(); ++k) {
      items.push_back({n, k, pinDistance(n->segments[k])});
    }
  }
  // Short segments go first. The stable sort keeps net order among equal lengths, so the order
  // repeats from run to run.
  std::stable_sort(items.begin(), items.end(),
                   [](const RouteItem& a, const RouteItem& b) { return a.length < b.length; });
  std::vector<grNode*> path;
  for (const RouteItem& it : items) {
    grSegment& s = it.net->segments[it.segment];
    graph->patternRoute(it.net, graph->node(s.from->x, s.from->y), graph->node(s.to->x, s.to->y),
                        1.0, bendCost, path);
    // Usage is updated at once, so the following segments are routed over a graph that already
    // carries this one.
    it.net->setPath(s, path);
  }
}

// Repeats passes over the segments that cross an overflowed edge. It ends when no overflow is
// left, when the total has stalled for too long, or at the iteration limit. The paths of the last
// pass are the ones that stay, even if an earlier pass had a lower total.
void grRoute::reroute() {
  db::infoNoPrompt("reroute\n");
  if (maxRerouteIterations < 1 || !graph) return;
  int32_t iteration = 1, stall = 0, best = INT_MAX;
  double penalty = 1.0;
  std::vector<RouteItem> items;
  std::vector<grNode*> path;
  const uint64_t count = static_cast<uint64_t>(graph->numX) * graph->numY;
  auto over = [](const grEdge* e) { return e->usage > e->totalSupply(); };
  while (true) {
    int32_t edges, total, peak;
    measure(edges, total, peak);
    if (total == 0) break;
    for (uint64_t k = 0; k < count; ++k) {
      for (grEdge* e : {graph->nodes[k]->east, graph->nodes[k]->north}) {
        // History adds up over the passes, so an edge that keeps overflowing is marked more
        // strongly than one that did so once.
        if (e && over(e)) e->history += historyIncrement;
      }
    }
    items.clear();
    for (uint64_t i = 0; i < graph->numNets; ++i) {
      grNet* n = graph->nets[i];
      for (size_t k = 0; k < n->segments.size(); ++k) {
        const std::vector<grNode*>& p = n->segments[k].path;
        for (size_t j = 1; j < p.size(); ++j) {
          const grEdge* e = grEdgeBetween(p[j - 1], p[j]);
          // One overflowed edge is enough; the break keeps the segment from entering the list
          // twice.
          if (e && over(e)) {
            items.push_back({n, k, pinDistance(n->segments[k])});
            break;
          }
        }
      }
    }
    std::stable_sort(items.begin(), items.end(),
                     [](const RouteItem& a, const RouteItem& b) { return a.length < b.length; });
    const int32_t margin = mazeMargin(iteration);
    // The list was fixed before this loop, so a segment is routed again even if an earlier one in
    // the same pass has already relieved its edge.
    for (const RouteItem& it : items) {
      grSegment& s = it.net->segments[it.segment];
      // The segment's own use has to be taken off first, or it would compete with itself for the
      // edges it held.
      it.net->clearPath(s);
      grNode* from = graph->node(s.from->x, s.from->y);
      grNode* to = graph->node(s.to->x, s.to->y);
      if (!graph->mazeRoute(it.net, from, to, std::min(s.from->x, s.to->x) - margin,
                            std::min(s.from->y, s.to->y) - margin,
                            std::max(s.from->x, s.to->x) + margin,
                            std::max(s.from->y, s.to->y) + margin, penalty, bendCost, path)) {
        // The old path is already gone, so when the search finds none in its window the pattern
        // route has to supply one.
        graph->patternRoute(it.net, from, to, penalty, bendCost, path);
      }
      it.net->setPath(s, path);
    }
    // Measured again after the pass, so the message and the stall test below refer to the new
    // paths.
    measure(edges, total, peak);
    rerouteIterations = iteration;
    db::msgNoPrompt(
        "Rip-up and reroute %d: %d segments rerouted, %d overflowed edges, total overflow %d, "
        "peak %d\n",
        iteration, static_cast<int32_t>(items.size()), edges, total, peak);
    // Matching the best total counts as a stall. With a limit of 3, totals of 50, 40, 42, 41, 40
    // stop after the fifth pass.
    if (total < best) {
      best = total;
      stall = 0;
    } else if (++stall >= std::max(maxStallIterations, 1)) {
      break;
    }
    // The factor grows from pass to pass and is capped at 1000: with a growth of 1.5 the passes
    // use 1, 1.5 and 2.25.
    penalty = std::min(penalty * penaltyGrowth, 1000.0);
    if (++iteration > maxRerouteIterations) break;
  }
}
// ---- layer assignment

void grRoute::assignLayers() {
  db::infoNoPrompt("assignLayers\n");
  if (!graph || graph->numNets == 0) {
    vias = 0;
    return;
  }
  std::vector<std::pair<grNet*, size_t>> order;
  for (uint64_t i = 0; i < graph->numNets; ++i) {
    order.emplace_back(graph->nets[i], graph->nets[i]->edgeUse.size());
  }
  // Nets that use the most edges choose their layers first; equal ones keep their order.
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });

  const int32_t L = static_cast<int32_t>(numLayers);
  const double inf = std::numeric_limits<double>::infinity();
  // Holds the edge and layer pairs that the current net already uses. Its other segments can share
  // them without congestion cost or a second use.
  std::set<std::pair<const grEdge*, int32_t>> occupied;
  std::vector<const grEdge*> edge;
  std::vector<char> horizontal;
  std::vector<int32_t> run;
  std::vector<double> cost;
  std::vector<int32_t> prev;
  int64_t viaCount = 0;

  auto layerCost = [&](size_t i, int32_t l) -> double {
    // A negative cost marks a layer that runs the wrong way for this step, and the callers skip
    // it.
    if (layers[l].dir != (horizontal[i] ? 0 : 1)) return -1;
    double p;
    if (useLengthClasses) {
      int64_t t = std::max(shortRunLength, 1);
      int32_t target = 0;
      // The preferred layer rises by two each time the run length reaches the next doubled limit.
      // With shortRunLength 4, 6 layers and a run of 10, the limits 4 and 8 are reached, so the
      // target is layer 4.
      while (run[i] >= t && target + 2 < L) {
        target += 2;
        t *= 2;
      }
      p = std::abs(l - target) * layerPreferenceCost;
    } else {
      // Without length classes short runs are drawn to the lowest layer and all others to the
      // highest, at a fixed cost per layer of distance.
      p = (run[i] < shortRunLength ? l : L - 1 - l) * layerPreferenceCost;
    }
    const grEdge* e = edge[i];
    if (!e || occupied.count({e, l})) return p;
    const int64_t use = e->layerUsage[l];
    const int64_t cap = e->capacity[l];
    // Counts the overflow as it would be with this wire added: 3 uses on a capacity of 3 cost one
    // overflow, 2 uses cost none.
    double c = p + overflowCost * static_cast<double>(std::max<int64_t>(0, use + 1 - cap));
    if (congestionCost > 0) {
      // This share grows before a layer is full and so spreads wires out. The floor of 1 on the
      // capacity prevents a division by zero.
      c += congestionCost * static_cast<double>(use + 1) /
           static_cast<double>(std::max<int64_t>(cap, 1));
    }
    return c;
  };

  for (auto& [net, count] : order) {
    occupied.clear();
    for (grSegment& seg : net->segments) {
      seg.layers.clear();
      if (seg.path.size() < 2) continue;
      const size_t n = seg.path.size() - 1;
      // Layers belong to steps between nodes, so there is one entry fewer than path nodes. -1
      // stays where no layer can be assigned.
      seg.layers.assign(n, -1);
      edge.assign(n, nullptr);
      horizontal.assign(n, 0);
      run.assign(n, 0);
      for (size_t i = 0; i < n; ++i) {
        edge[i] = grEdgeBetween(seg.path[i], seg.path[i + 1]);
        horizontal[i] = seg.path[i]->y == seg.path[i + 1]->y;
      }
      for (size_t i = 0; i < n;) {
        size_t j = i;
        while (j < n && horizontal[j] == horizontal[i]) ++j;
        // All steps of a straight run get the length of the whole run: two steps east and one
        // north give 2, 2, 1.
        for (size_t k = i; k < j; ++k) run[k] = static_cast<int32_t>(j - i);
        i = j;
      }
      const int32_t a = pinLayerIndex(seg.from);
      const int32_t b = pinLayerIndex(seg.to);
      // cost[i * L + l] is the lowest cost of steps 0 to i with step i on layer l, and prev holds
      // the layer of the step before it. Infinity marks a state that cannot be reached.
      cost.assign(n * L, inf);
      prev.assign(n * L, -1);
      for (int32_t l = 0; l < L; ++l) {
        double w = layerCost(0, l);
        if (w < 0) continue;
        // The first step also pays for the vias up or down from the pin's layer; a Steiner point
        // with -1 adds nothing.
        cost[l] = w + (a >= 0 ? std::abs(l - a) * viaCost : 0.0);
      }
      for (size_t i = 1; i < n; ++i) {
        for (int32_t l = 0; l < L; ++l) {
          double w = layerCost(i, l);
          if (w < 0) continue;
          for (int32_t k = 0; k < L; ++k) {
            double before = cost[(i - 1) * L + k];
            if (std::isinf(before)) continue;
            double v = before + w + std::abs(l - k) * viaCost;
            if (v < cost[i * L + l]) {
              cost[i * L + l] = v;
              prev[i * L + l] = k;
            }
          }
        }
      }
      int32_t winner = -1;
      double bestEnd = inf;
      for (int32_t l = 0; l < L; ++l) {
        double v = cost[(n - 1) * L + l];
        if (std::isinf(v)) continue;
        if (b >= 0) v += std::abs(l - b) * viaCost;
        // The strict comparison keeps the lowest layer when several end at the same cost.
        if (v < bestEnd) {
          bestEnd = v;
          winner = l;
        }
      }
      if (winner < 0) continue;
      seg.layers[n - 1] = winner;
      // Walks back from the last step: the entry for a step and its chosen layer names the layer
      // of the step before.
      for (size_t i = n - 1; i > 0; --i) seg.layers[i - 1] = prev[i * L + seg.layers[i]];
      for (size_t i = 0; i < n; ++i) {
        const int32_t l = seg.layers[i];
        // insert reports true the first time this net takes the edge on this layer, so the layer
        // usage rises once per net. The counts are only ever added to here, so they must start
        // from a graph fresh from createGraph.
        if (edge[i] && occupied.insert({edge[i], l}).second) {
          ++const_cast<grEdge*>(edge[i])->layerUsage[l];
        }
        // A change of layer between two steps needs one via for each level crossed, so going from
        // layer 1 to 4 adds 3.
        if (i > 0) viaCount += std::abs(l - seg.layers[i - 1]);
      }
      if (a >= 0) viaCount += std::abs(seg.layers[0] - a);
      if (b >= 0) viaCount += std::abs(seg.layers[n - 1] - b);
    }
  }
  vias = narrow(viaCount);
}

void grRoute::results(std::vector<grNetResult>& out) const {
  out.clear();
  if (!graph) return;
  out.reserve(graph->numNets);
  for (uint64_t i = 0; i < graph->numNets; ++i) {
    const grNet* n = graph->nets[i];
    grNetResult rec;
    rec.net = n->net;
    for (const grSegment& seg : n->segments) {
      grNetResult::Segment s;
      for (const grNode* node : seg.path) {
        s.points.push_back(grPoint{static_cast<int32_t>(node->x), static_cast<int32_t>(node->y)});
      }
      // Entry i is the layer of the step from point i to point i + 1, so a path with layers has
      // one entry fewer than points.
      s.layers = seg.layers;
      s.fromLayer = pinLayerIndex(seg.from);
      s.toLayer = pinLayerIndex(seg.to);
      rec.segments.push_back(std::move(s));
    }
    // A local net has no segments, so the gcell of its first pin is what places it in the result.
    if (n->local && !n->pins.empty()) rec.localGcells.push_back({n->pins[0]->x, n->pins[0]->y});
    out.push_back(std::move(rec));
  }
}

// Fills two parallel lists with the west or south end and the east or north end of the edges used
// by the first net of this name. The order follows a hash map and is not that of the path. A local
// net returns true with empty lists.
bool grRoute::netRoute(const char* name, std::vector<grPoint>& from,
                       std::vector<grPoint>& to) const {
  from.clear();
  to.clear();
  if (!name || !graph || graph->numNets == 0) return false;
  for (uint64_t i = 0; i < graph->numNets; ++i) {
    const grNet* n = graph->nets[i];
    if (!n->net || qelStrcmp(n->net->getName().c_str(), name) != 0) continue;
    for (const auto& [e, count] : n->edgeUse) {
      from.push_back({static_cast<int32_t>(e->from->x), static_cast<int32_t>(e->from->y)});
      to.push_back({static_cast<int32_t>(e->to->x), static_cast<int32_t>(e->to->y)});
    }
    return true;
  }
  return false;
}

void grRoute::reportStatus() {
  measure(overflowEdges, totalOverflow, peakOverflow);
  if (!graph) return;
  int64_t edgeCount = 0, length = 0;
  std::vector<int64_t> cap(numLayers, 0), use(numLayers, 0), over(numLayers, 0);
  const uint64_t count = static_cast<uint64_t>(graph->numX) * graph->numY;
  for (uint64_t k = 0; k < count; ++k) {
    const grNode* n = graph->nodes[k];
    for (const grEdge* e : {n->east, n->north}) {
      if (!e) continue;
      ++edgeCount;
      // Usage times the gcell size along the edge. It includes the uses charged for local nets,
      // which have no path of their own.
      length += static_cast<int64_t>(e->usage) * (e == n->east ? gcellWidth : gcellHeight);
      for (uint32_t l = 0; l < numLayers && l < e->numLayers; ++l) {
        cap[l] += e->capacity[l];
        use[l] += e->layerUsage[l];
        // Summed per layer before the total is formed, so spare room on one layer does not cancel
        // overflow on another.
        over[l] += std::max<int64_t>(0, static_cast<int64_t>(e->layerUsage[l]) - e->capacity[l]);
      }
    }
  }
  wirelength = length;
  int64_t overSum = 0;
  for (int64_t o : over) overSum += o;
  layerOverflow = narrow(overSum);
  // A missing or negative resolution falls back to 1, which keeps the division for the wirelength
  // valid.
  double scale = cellView->getDBUPerMicron() > 0 ? cellView->getDBUPerMicron() : 1;

  db::msgNoPrompt("Global route: %d nets, %d segments, %d rip-up and reroute iterations\n", nets,
                  segments, rerouteIterations);
  if (spanningTreeNets > 0) {
    db::msgNoPrompt("  %d nets used a spanning tree because their Steiner tree was incomplete\n",
                    spanningTreeNets);
  }
  // The figures of the next line are of the 2-D routing, before layer assignment.
  db::msgNoPrompt("2-D routing, all layers as one:\n");
  db::msgNoPrompt(
      "Total %d overcon edges (%.2f%%), total overflow = %d, peak overcon = %d (pattern routing: "
      "%d)\n",
      overflowEdges, edgeCount ? 100.0 * overflowEdges / static_cast<double>(edgeCount) : 0.0,
      totalOverflow, peakOverflow, patternOverflow);
  db::msgNoPrompt("Wirelength %.0f um, about %d vias\n", static_cast<double>(wirelength) / scale,
                  vias);
  for (uint32_t l = 0; l < numLayers; ++l) {
    db::msgNoPrompt(
        "  %-8s %s use %6.1f%% (%lld of %lld tracks), overflow %lld\n", layerInfo[l].name.c_str(),
        layers[l].dir == 0 ? "H" : "V",
        cap[l] ? 100.0 * static_cast<double>(use[l]) / static_cast<double>(cap[l]) : 0.0,
        static_cast<long long>(use[l]), static_cast<long long>(cap[l]),
        static_cast<long long>(over[l]));
  }
}
