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
//   floorplan BASE                 floorplanning instance (BASE.blocks .pl .nets .wts),
//                                  then its export into the placer's files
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

#include "HGraph/hgFixed.h"
#include "HGraph/hgWDims.h"
#include "Partitioning/partProb.h"
#include "Placement/placement.h"
#include "RBPlace/rbplace.h"
#include "floorplanner/DB.h"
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

int usage() {
  std::cerr << "usage: fuzz_readers [-batch SECONDS] "
               "hgraph|hgwd|rbplace|partprob|smallpl|points|plorient|floorplan FILE [MORE...]\n";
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

int main(int argc, char** argv) {
  if (argc >= 5 && std::strcmp(argv[1], "-batch") == 0)
    return batch(static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)), argv[3], argc - 4,
                 argv + 4);
  if (argc < 3) return usage();
  return readFiles(argv[1], argc - 2, argv + 2);
}
