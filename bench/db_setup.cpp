// db_setup: builds a synthetic design in the design database and times the
// database set-up (GCELLGRID scan, post-processing, tables, checks).
//
//   db_setup [-v] [CELLS [SEED]]
//
// With -v the database's own progress lines (phase times) are shown first.
// The design (default 200000 cells) has 40 core masters of 2 to 5 pins, one
// IO pin per 50 cells, one fixed cell per 100, about one net per cell of 2
// to 6 pins plus a clock net on every 20th cell. The database's progress
// messages are suppressed; the output is exactly:
//   cells <n> nets <m> pins <p>
//   db_setup_seconds <s>
// (the wall time of the set-up without the filling of the design).
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <streambuf>
#include <string>

#include "Constraints/fxTypeConstr.h"
#include "DB/DB.h"
#include "Placement/subPlacement.h"
#include "nullBuf.h"

namespace {

// Times the set-up of a design database on random data. main writes a minimal LEF, DEF and AUX
// trio to a temporary directory and constructs a DB from it, while the loader defined here fills
// the design instead of parsing those files. The two share the file-level variables: the size and
// seed must be set before the DB is constructed, and the loader leaves its own duration behind for
// main to subtract.
unsigned gCells = 200000;
unsigned gSeed = 1;
double gFillSeconds = 0;

}  // namespace

// Stands in for the LEF/DEF loader: fills the synthetic design.
void DB::parseLEFDEFq(const char*, const char*) {
  const auto start = std::chrono::steady_clock::now();
  std::mt19937 rng(gSeed);
  // n must not be zero. All random choices draw from this one generator, so an added or removed
  // draw changes everything generated after it.
  auto below = [&rng](unsigned n) { return static_cast<unsigned>(rng() % n); };
  context._unitsPerMicron = 1000;
  context._bbox = BBox(0, 0, 4000000, 4000000);
  context._layers.push_back(new dbLayer("M1", 0, dbLayer::ROUTING, dbLayer::HORIZONTAL));
  context._layers.push_back(new dbLayer("M2", 1, dbLayer::ROUTING, dbLayer::VERTICAL));
  const dbLayer& m2 = *context._layers[1];
  auto* core = new dbSite("core", dbSite::CORE, Symmetry(), 2000, 200);
  context._sites.push_back(core);
  // The rows tile the bounding box: the last starts at 1999 * 2000 = 3998000 and ends at 4000000,
  // and 20000 sites of width 200 also span 4000000.
  for (unsigned r = 0; r < 2000; ++r)
    context._rows.push_back(new dbRow(core, 0, r * 2000.0, 0, 200, Orient(), 20000, "r"));

  std::vector<dbMasterCell*> masters;
  const char* dirs[] = {"INPUT", "OUTPUT", "INOUT", "INPUT", "INPUT"};
  for (unsigned m = 0; m < 40; ++m) {
    // At most 5 pins, the length of dirs. Master 7, for example, gets 2 + 3 = 5 pins and width 200
    // * 2 = 400, a whole number of sites.
    const unsigned nPins = 2 + m % 4;
    const double w = 200.0 * (1 + m % 6);
    std::vector<dbMasterPin*> pins;
    for (unsigned k = 0; k < nPins; ++k) {
      auto* p = new dbMasterPin("P" + std::to_string(k), dbMasterPinType(dirs[k], "SIGNAL", ""),
                                BBox(), Point(10.0 * k, 500));
      pins.push_back(p);
      design._pinLib.push_back(p);
    }
    std::vector<dbLayerGeom*> obs{new dbLayerGeom(BBox(0, 0, 50, 2000), m2)};
    auto* mc = new dbMasterCell("M" + std::to_string(m), dbMasterCellType::CORE,
                                dbMasterCellType::PadUNKNOWN, w, 2000, Point(), pins, obs,
                                Symmetry(), core);
    // Pins exist before their cell, so the back pointer can only be set now.
    for (dbMasterPin* p : pins) p->_cell = mc;
    design._cellLib.push_back(mc);
    masters.push_back(mc);
  }

  std::vector<unsigned> fixed;
  auto addCell = [&](const std::string& name, dbMasterCell* m, Point at, bool placed, bool fix) {
    // The index is the cell's position in _cells; the three spatial arrays below grow in step, so
    // one index serves all four.
    const unsigned index = static_cast<unsigned>(design._cells.size());
    std::vector<dbPin*> pins;
    for (unsigned k = 0; k < m->_pins.size(); ++k) {
      pins.push_back(new dbPin(k, m->_pins[k]));
      design._pins.push_back(pins.back());
    }
    auto* c = new dbCell(name, index, m, pins);
    for (dbPin* p : pins) p->_cell = c;
    design._cells.push_back(c);
    spatial.locations.points().push_back(at);
    spatial.locationValid.push_back(placed);
    spatial.orientations.push_back(Orient());
    if (fix) fixed.push_back(index);
    return c;
  };

  for (unsigned i = 0; i < gCells; ++i) {
    const bool fix = i % 100 == 7;
    // The random prefix makes name order unrelated to index order, and the suffix i keeps names
    // unique. Cells that are neither fixed nor a multiple of 3 still get a location, but it is
    // flagged invalid.
    addCell("c" + std::to_string(rng()) + "_" + std::to_string(i), masters[below(40)],
            Point(below(3900000), 2000.0 * below(2000)), fix || i % 3 == 0, fix);
  }
  for (unsigned i = 0; i < gCells / 50; ++i) {
    const std::string n = std::to_string(i);
    auto* mp = new dbMasterPin("FakedMasterPinFor" + n, dbMasterPinType("OUTPUT", "SIGNAL", ""),
                               BBox(0, 0, 0, 0), Point());
    design._pinLib.push_back(mp);
    auto* m =
        new dbMasterCell("FakedMasterCellFor" + n, dbMasterCellType::EXTPIN,
                         dbMasterCellType::INPUT, 0, 0, Point(), {mp}, {}, Symmetry(), nullptr);
    mp->_cell = m;
    design._cellLib.push_back(m);
    // IO cells have no size, sit on the left edge and are fixed.
    addCell("FakedInstantiatedCellFor" + n, m, Point(0, below(4000000)), true, true);
  }

  // Nets over free pins; a clock net on every 20th cell's first pin.
  const unsigned nCells = static_cast<unsigned>(design._cells.size());
  std::vector<dbPin*> clock;
  // Every cell has at least one pin, so _pins[0] exists. The default size gives 204000 cells with
  // the IO ones, hence 10200 clock pins.
  for (unsigned i = 0; i < nCells; i += 20) clock.push_back(design._cells[i]->_pins[0]);
  auto addNet = [&](const std::string& name, std::vector<dbPin*> pins) {
    auto* n =
        new dbNet(name, static_cast<unsigned>(design._nets.size()), dbNetType("SIGNAL"), pins);
    // Setting _net also marks the pin as taken for the random nets below.
    for (dbPin* p : pins) p->_net = n;
    design._nets.push_back(n);
  };
  addNet("clk", clock);
  for (unsigned i = 0; i < gCells; ++i) {
    std::vector<dbPin*> pins;
    const unsigned deg = 2 + below(5);
    for (unsigned k = 0; k < deg; ++k) {
      dbCell* c = design._cells[below(nCells)];
      dbPin* p = c->_pins[below(static_cast<unsigned>(c->_pins.size()))];
      // Pins of earlier nets are skipped, so a net may end up with fewer than deg pins; one left
      // with none is not added.
      if (!p->_net) pins.push_back(p);
    }
    if (!pins.empty()) addNet("n" + std::to_string(i), pins);
  }
  auto* vdd = new dbNet("VDD", 0, dbNetType("POWER"), {});
  design._sNets.push_back(vdd);

  const unsigned k = static_cast<unsigned>(fixed.size());
  // Must follow the last addCell, since it needs the final location count and the full list of
  // fixed cells.
  const Mapping map(k, spatial.locations.size(), fixed);
  spatial.constraints.add(FixedGroupConstraint(SubPlacement(spatial.locations, map),
                                               Placement(map, spatial.locations)));
  designName = "synthetic";
  gFillSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int main(int argc, char** argv) {
  const bool verbose = argc > 1 && std::string(argv[1]) == "-v";
  if (verbose) {
    --argc;
    ++argv;
  }
  if (argc > 3) {
    std::cerr << "usage: db_setup [-v] [CELLS [SEED]]\n";
    return 2;
  }
  if (argc > 1) gCells = static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10));
  if (argc > 2) gSeed = static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10));

  // A writable array, because mkdtemp replaces the X characters in place.
  char tmpl[] = "/tmp/db_setupXXXXXX";
  if (!mkdtemp(tmpl)) {
    std::perror("mkdtemp");
    return 2;
  }
  const std::string dir = tmpl;
  std::ofstream(dir + "/d.lef") << "";
  // 101 lines at step 40000 run from 0 to 4000000, the width of the bounding box.
  std::ofstream(dir + "/d.def") << "DESIGN synthetic ;\nGCELLGRID X 0 DO 101 STEP 40000 ;\n";
  std::ofstream(dir + "/d.aux") << "LEFDEF : d.lef d.def\n";

  NullBuf nullBuf;
  // Both branches yield the original buffer, so the restore below works in either mode.
  std::streambuf* saved = verbose ? std::cout.rdbuf() : std::cout.rdbuf(&nullBuf);
  const auto t0 = std::chrono::steady_clock::now();
  DB* db = new DB((dir + "/d.aux").c_str());
  const auto t1 = std::chrono::steady_clock::now();
  // Must happen before nullBuf goes out of scope, or std::cout would keep a dangling buffer.
  std::cout.rdbuf(saved);

  std::printf("cells %u nets %u pins %u\n", db->design.getNumCells(), db->design.getNumNets(),
              db->design.getNumPins());
  std::printf("db_setup_seconds %.3f\n",
              std::chrono::duration<double>(t1 - t0).count() - gFillSeconds);
  delete db;
  std::filesystem::remove_all(dir);
  return 0;
}
