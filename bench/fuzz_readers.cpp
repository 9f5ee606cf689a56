// fuzz_readers: runs one of the text readers on a file, for the mutation
// runs of scripts/fuzz-readers.
//
//   fuzz_readers KIND FILE [MORE...]
//
// KIND is one of
//   hgraph   FILE [FILE2 [FILE3]]  netlist (.aux, .nodes .nets [.wts], .netD [.areM])
//   hgwd     FILE [FILE2 [FILE3]]  the same with node sizes and pin offsets
//   rbplace  AUX                   Bookshelf design (.aux .nodes .nets .wts .pl .scl .lgt)
//   partprob AUX                   partitioning problem (.aux naming a netlist, .blk .fix .sol)
//   smallpl  AUX                   small placement problem (.aux naming .pln .plc .pla)
//   points   FILE                  point list ("Total points : n")
//   plorient FILE [NTERMS NCORE]   named-node .pl file (default 246 terminals, 12506 cells)
//   db       AUX                   design database .aux (LEF/DEF pair, GCELLGRID lines of the
//                                  DEF, LGC and simple-timing files); the LEF and DEF
//                                  themselves are not parsed: a small built-in design
//                                  stands in for what they would give
//
// Reader messages on standard output are dropped. A file that reads ends in
// exit 0 after a few checks of what was read: a value no file should give
// (a NaN or infinite size, weight or coordinate, an inconsistent netlist) is
// reported as "fuzz_readers: bad result: ..." with exit 3. Bad input must end
// in the reader's own fatal report (abort) or a clean exit it documents.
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
#include "small-placement/smallPlProb.h"

namespace {

struct NullBuf : std::streambuf {
  int overflow(int c) override { return c; }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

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
  dbMasterCell* io = master("FakedMasterCellForp", dbMasterCellType::EXTPIN, 0, {{"P", "OUTPUT"}});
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

int usage() {
  std::cerr << "usage: fuzz_readers [-batch SECONDS] "
               "hgraph|hgwd|rbplace|partprob|smallpl|points|plorient|db FILE [MORE...]\n";
  return 2;
}

// Reads the files with the reader of `kind`; the exit status.
int readFiles(const std::string& kind, int argc, char** argv) {
  const char* file = argv[0];
  NullBuf nullBuf;
  std::streambuf* const saved = std::cout.rdbuf(&nullBuf);

  if (kind == "hgraph") {
    HGraphFixed g(file, arg(argc, argv, 1), arg(argc, argv, 2));
    checkGraph(g);
  } else if (kind == "hgwd") {
    HGraphWDimensions g(file, arg(argc, argv, 1), arg(argc, argv, 2));
    checkWDims(g);
  } else if (kind == "rbplace") {
    const char* args[] = {"fuzz_readers"};
    RBPlacement::Parameters params(1, args);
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
  } else if (kind == "db") {
    DB db(file);
    checkDB(db);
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
