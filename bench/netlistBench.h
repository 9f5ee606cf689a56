// Shared by the netlist reading benchmarks (read_netlist, read_netlist_wd):
// options, the generated files in a temporary directory, timing and the
// summary lines.
#ifndef BENCH_NETLISTBENCH_H
#define BENCH_NETLISTBENCH_H

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

namespace netlistbench {

// Nodes and pins (defaults 1000000 4000000), then the number of timed runs
// (default 3).
struct Options {
  unsigned numNodes;
  unsigned long numPins;
  int runs;

  Options(int argc, char** argv)
      : numNodes(argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1000000),
        numPins(argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 4000000),
        runs(argc > 3 ? std::atoi(argv[3]) : 3) {}
};

inline double now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

inline bool writeAll(const std::string& path, const std::string& text) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return std::fclose(f) == 0 && ok;
}

inline std::string nodeName(unsigned i) { return "o" + std::to_string(i); }

inline std::string nodesHeader(unsigned numNodes, unsigned numTerms) {
  return "BENCH nodes 1.0\n# generated\n\nNumNodes : " + std::to_string(numNodes) +
         "\nNumTerminals : " + std::to_string(numTerms) + "\n";
}

inline std::string netsHeader(unsigned numNets, unsigned long numPins) {
  return "BENCH nets 1.0\n\nNumNets : " + std::to_string(numNets) +
         "\nNumPins : " + std::to_string(numPins) + "\n";
}

// dir/gen.nodes and dir/gen.nets; the program ends when they cannot be written.
inline void writeNetlist(const std::string& dir, const std::string& nodes,
                         const std::string& nets) {
  if (!writeAll(dir + "/gen.nodes", nodes) || !writeAll(dir + "/gen.nets", nets)) {
    std::cerr << "cannot write the netlist into " << dir << std::endl;
    std::exit(1);
  }
}

// A fresh directory in the temporary one, named prefix and six random
// characters; the program ends when none can be made.
inline std::string makeTempDir(const char* prefix) {
  std::string tmpl =
      (std::filesystem::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
  if (!mkdtemp(tmpl.data())) {
    std::cerr << "cannot make a temporary directory" << std::endl;
    std::exit(1);
  }
  return tmpl;
}

// Removed unless KEEP_NETLIST is set; then its place is printed.
inline void removeUnlessKept(const std::string& dir) {
  if (!std::getenv("KEEP_NETLIST"))
    std::filesystem::remove_all(dir);
  else
    std::printf("kept in %s\n", dir.c_str());
}

// Phase times of the fastest read so far.
struct ReadTimes {
  double total = 1e30, nodes = 0, nets = 0, finalize = 0;

  // A read that started at t0, read the nets from t1, finalized from t2
  // and ended at t3.
  void keepBest(double t0, double t1, double t2, double t3) {
    if (t3 - t0 < total) {
      total = t3 - t0;
      nodes = t1 - t0;
      nets = t2 - t1;
      finalize = t3 - t2;
    }
  }
};

inline void printReadSummary(unsigned numNodes, unsigned edges, unsigned pins, double mb, int runs,
                             const ReadTimes& best) {
  std::printf("netlist: %u nodes, %u nets, %u pins, %.1f MB of text\n", numNodes, edges, pins, mb);
  std::printf("best of %d: readNodes %.3f s, readNets %.3f s, finalize %.3f s, total %.3f s\n",
              runs, best.nodes, best.nets, best.finalize, best.total);
  std::printf("read rate: %.1f MB/s (reading and finalize)\n", mb / best.total);
}

}  // namespace netlistbench

#endif
