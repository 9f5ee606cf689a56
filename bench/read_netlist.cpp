// Reading speed of the Bookshelf netlist readers.
//
// Writes a netlist of 1,000,000 nodes (1% terminals) and 4,000,000 pins as
// .nodes/.nets into a fresh temporary directory, reads it back with
// readNodes, readNets and finalize, and prints the time of each phase and
// the input rate in MB/s. Options: nodes and pins (defaults 1000000 4000000),
// then the number of timed runs (default 3; the best run is reported).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>

#include "HGraph/hgFixed.h"

namespace {

double now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

bool writeAll(const std::string& path, const std::string& text) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return std::fclose(f) == 0 && ok;
}

std::string nodeName(unsigned i) { return "o" + std::to_string(i); }

// Node lines in the dimensioned style of public benchmarks; terminals are
// spread over the file. Nets of 2 to 6 pins (mean 4), one source each, pins
// on random nodes.
void generate(const std::string& dir, unsigned numNodes, unsigned long numPins) {
  std::mt19937 rng(1);
  const unsigned numTerms = numNodes / 100;
  std::string nodes = "UCLA nodes 1.0\n# generated\n\nNumNodes : " + std::to_string(numNodes) +
                      "\nNumTerminals : " + std::to_string(numTerms) + "\n";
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
  std::string nets = "UCLA nets 1.0\n\nNumNets : " + std::to_string(numNets) +
                     "\nNumPins : " + std::to_string(pins) + "\n";
  if (!writeAll(dir + "/gen.nodes", nodes) || !writeAll(dir + "/gen.nets", nets + body)) {
    std::cerr << "cannot write the netlist into " << dir << std::endl;
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const unsigned numNodes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1000000;
  const unsigned long numPins = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 4000000;
  const int runs = argc > 3 ? std::atoi(argv[3]) : 3;

  std::string tmpl = (std::filesystem::temp_directory_path() / "read_netlistXXXXXX").string();
  if (!mkdtemp(tmpl.data())) {
    std::cerr << "cannot make a temporary directory" << std::endl;
    return 1;
  }
  const std::string dir = tmpl;
  generate(dir, numNodes, numPins);
  const std::string nodesFile = dir + "/gen.nodes", netsFile = dir + "/gen.nets";
  const double mb =
      (std::filesystem::file_size(nodesFile) + std::filesystem::file_size(netsFile)) / 1e6;

  double best = 1e30, bestNodes = 0, bestNets = 0, bestFinal = 0;
  unsigned pins = 0, edges = 0;
  for (int r = 0; r < runs; ++r) {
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
    if (t3 - t0 < best) {
      best = t3 - t0;
      bestNodes = t1 - t0;
      bestNets = t2 - t1;
      bestFinal = t3 - t2;
    }
    delete g;
  }
  if (!std::getenv("KEEP_NETLIST"))
    std::filesystem::remove_all(dir);
  else
    std::printf("kept in %s\n", dir.c_str());

  std::printf("netlist: %u nodes, %u nets, %u pins, %.1f MB of text\n", numNodes, edges, pins, mb);
  std::printf("best of %d: readNodes %.3f s, readNets %.3f s, finalize %.3f s, total %.3f s\n",
              runs, bestNodes, bestNets, bestFinal, best);
  std::printf("read rate: %.1f MB/s (reading and finalize)\n", mb / best);
  return 0;
}
