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
//   qelstream FILE                 libqel's stream reader: lines, strings and raw reads
//   qelgzip  FILE                  the same through its gzip decoder
//   drav     FILE                  libdrav's record reader with every getter
//
// Reader messages on standard output are dropped. A file that reads ends in
// exit 0 after a few checks of what was read: a value no file should give
// (a NaN or infinite size, weight or coordinate, an inconsistent netlist) is
// reported as "fuzz_readers: bad result: ..." with exit 3. Bad input must end
// in the reader's own fatal report (abort) or a clean exit it documents; for
// libqel that is its exception, which ends the run in exit 0, and libdrav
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

#include "HGraph/hgFixed.h"
#include "HGraph/hgWDims.h"
#include "Partitioning/partProb.h"
#include "Placement/placement.h"
#include "RBPlace/rbplace.h"
#include "libdrav/dravApi.h"
#include "libqel/qel_exception.h"
#include "libqel/qel_stream.h"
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
               "hgraph|hgwd|rbplace|partprob|smallpl|points|plorient|qelstream|qelgzip|drav "
               "FILE [MORE...]\n";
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
