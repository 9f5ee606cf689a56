// Reading (and writing) speed of the dimensioned netlist.
//
// Writes a netlist of 1,000,000 sized nodes (1% terminals) and 4,000,000 pins
// with pin offsets as .nodes/.nets into a fresh temporary directory, reads it
// with readNodes, readNets and finalize of HGraphWDimensions, writes it back
// with saveAsNodesNetsWts, and prints the time of each phase and the rates in
// MB/s. Options: nodes and pins (defaults 1000000 4000000), then the number
// of timed runs (default 3; the best run is reported).
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>

#include "HGraph/hgWDims.h"
#include "netlistBench.h"

using namespace netlistbench;

namespace {

// Sized node lines, some with a symmetry; nets of 2 to 6 pins on distinct
// nodes, every pin with an offset from its node's centre.
void generate(const std::string& dir, unsigned numNodes, unsigned long numPins) {
  std::mt19937 rng(1);
  const unsigned numTerms = numNodes / 100;
  std::string nodes = nodesHeader(numNodes, numTerms);
  nodes.reserve(std::size_t(numNodes) * 40);
  for (unsigned i = 0; i < numNodes; ++i) {
    char line[96];
    const bool term = i % 100 == 50;
    std::snprintf(line, sizeof line, "%12s %6u %6u%s%s\n", nodeName(i).c_str(), 1 + i % 40, 16u,
                  term ? " terminal" : "", i % 7 == 0 ? " : Y" : "");
    nodes += line;
  }
  std::string body;
  body.reserve(numPins * 34);
  unsigned long pins = 0;
  unsigned numNets = 0;
  while (pins < numPins) {
    unsigned d = 2 + rng() % 5;
    if (numPins - pins < d) d = static_cast<unsigned>(numPins - pins);
    if (d < 2) break;
    body += "NetDegree : " + std::to_string(d) + " n" + std::to_string(numNets) + "\n";
    const unsigned base = rng() % numNodes;
    for (unsigned k = 0; k < d; ++k) {
      char line[96];
      const unsigned v = (base + k * 7919u) % numNodes;
      std::snprintf(line, sizeof line, "%12s %c : %.4f %.4f\n", nodeName(v).c_str(),
                    k == 0 ? 'O' : 'I', 0.25 * (rng() % 9) - 1.0, 0.125 * (rng() % 17) - 1.0);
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
  const std::string dir = makeTempDir("read_netlist_wd");
  generate(dir, opt.numNodes, opt.numPins);
  const std::string nodesFile = dir + "/gen.nodes", netsFile = dir + "/gen.nets";
  const std::string outBase = dir + "/out";
  const double mb =
      (std::filesystem::file_size(nodesFile) + std::filesystem::file_size(netsFile)) / 1e6;

  ReadTimes best;
  double bestWrite = 1e30;
  unsigned pins = 0, edges = 0;
  double outMb = 0;
  for (int r = 0; r < opt.runs; ++r) {
    std::cout.setstate(std::ios::failbit);  // the readers' progress lines
    // An empty graph read phase by phase, as the file constructor does.
    auto* hg = new HGraphWDimensions(0, 0, HGraphParameters(), {}, {});
    const double t0 = now();
    hg->readNodes(nodesFile.c_str());
    const double t1 = now();
    hg->readNets(netsFile.c_str());
    const double t2 = now();
    hg->finalize();
    const double t3 = now();
    hg->saveAsNodesNetsWts(outBase.c_str(), false, false, false);
    const double t4 = now();
    std::cout.clear();
    pins = hg->getNumPins();
    edges = hg->getNumEdges();
    outMb = (std::filesystem::file_size(outBase + ".nodes") +
             std::filesystem::file_size(outBase + ".nets")) /
            1e6;
    delete hg;
    best.keepBest(t0, t1, t2, t3);
    if (t4 - t3 < bestWrite) bestWrite = t4 - t3;
  }
  removeUnlessKept(dir);

  printReadSummary(opt.numNodes, edges, pins, mb, opt.runs, best);
  std::printf("write: %.3f s for %.1f MB, %.1f MB/s\n", bestWrite, outMb, outMb / bestWrite);
  return 0;
}
