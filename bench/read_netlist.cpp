// Reading speed of the Bookshelf netlist readers.
//
// Writes a netlist of 1,000,000 nodes (1% terminals) and 4,000,000 pins as
// .nodes/.nets into a fresh temporary directory, reads it back with
// readNodes, readNets and finalize, and prints the time of each phase and
// the input rate in MB/s. Options: nodes and pins (defaults 1000000 4000000),
// then the number of timed runs (default 3; the best run is reported).
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>

#include "HGraph/hgFixed.h"
#include "netlistBench.h"

using namespace netlistbench;

namespace {

// Node lines in the dimensioned style of public benchmarks; terminals are
// spread over the file. Nets of 2 to 6 pins (mean 4), one source each, pins
// on random nodes.
void generate(const std::string& dir, unsigned numNodes, unsigned long numPins) {
  std::mt19937 rng(1);
  const unsigned numTerms = numNodes / 100;
  std::string nodes = nodesHeader(numNodes, numTerms);
  nodes.reserve(std::size_t(numNodes) * 28);
  for (unsigned i = 0; i < numNodes; ++i) {
    char line[64];
    const bool term = i % 100 == 50;
    std::snprintf(line, sizeof line, "%12s %6u %6u%s\n", nodeName(i).c_str(), 1 + i % 40, 16u,
                  term ? " terminal" : "");
    nodes += line;
  }
  std::string body;
  body.reserve(numPins * 18);
  unsigned long pins = 0;
  unsigned numNets = 0;
  while (pins < numPins) {
    unsigned d = 2 + rng() % 5;
    if (numPins - pins < d) d = static_cast<unsigned>(numPins - pins);
    if (numPins - pins - d == 1) ++d;  // no single pin left over at the end
    if (d < 2) break;
    body += "NetDegree : " + std::to_string(d) + " n" + std::to_string(numNets) + "\n";
    const unsigned base = rng() % numNodes;
    for (unsigned k = 0; k < d; ++k) {
      char line[64];
      // Distinct nodes (a fixed stride from a random start) on each net.
      const unsigned v = (base + k * 7919u) % numNodes;
      std::snprintf(line, sizeof line, "%12s %c : %.1f %.1f\n", nodeName(v).c_str(),
                    k == 0 ? 'O' : 'I', 0.5 * (k % 3), -0.5);
      body += line;
    }
    pins += d;
    ++numNets;
  }
  writeNetlist(dir, nodes, netsHeader(numNets, pins) + body);
}

}  // namespace

int main(int argc, char** argv) {
  const Options opt(argc, argv);
  const std::string dir = makeTempDir("read_netlist");
  generate(dir, opt.numNodes, opt.numPins);
  const std::string nodesFile = dir + "/gen.nodes", netsFile = dir + "/gen.nets";
  const double mb =
      (std::filesystem::file_size(nodesFile) + std::filesystem::file_size(netsFile)) / 1e6;

  ReadTimes best;
  unsigned pins = 0, edges = 0;
  for (int r = 0; r < opt.runs; ++r) {
    std::cout.setstate(std::ios::failbit);  // the readers' progress lines
    auto* g = new HGraphFixed(HGraphParameters());
    const double t0 = now();
    g->readNodes(nodesFile.c_str());
    const double t1 = now();
    g->readNets(netsFile.c_str());
    const double t2 = now();
    g->finalize();
    const double t3 = now();
    std::cout.clear();
    pins = g->getNumPins();
    edges = g->getNumEdges();
    best.keepBest(t0, t1, t2, t3);
    delete g;
  }
  removeUnlessKept(dir);

  printReadSummary(opt.numNodes, edges, pins, mb, opt.runs, best);
  return 0;
}
