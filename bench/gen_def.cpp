// gen_def: prints a placed DEF design of N components over the standard cells
// of a LEF library, for measuring the DEF reader and the loader.
//
//   gen_def LEF N [-seed S] > design.def
//
// The components are core cells that have input and output pins, placed in
// rows of the library's first core site at about 70% utilisation (5% of them
// FIXED). Each output pin drives a net to one to four input pins of nearby
// components; a few IO pins on the die edge drive and read nets, and the
// power pins are joined by two special nets.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "lefdef/lefReader.h"

namespace {

struct Master {
  std::string name;
  double w = 0, h = 0;
  std::vector<std::string> inputs, outputs;
  std::string vdd, vss;
};

struct Library {
  double units = 100;
  std::string site;
  double siteW = 0, siteH = 0;
  std::vector<Master> masters;
  std::vector<std::string> layers;  // routing layers
  std::vector<double> pitches;      // their pitches, 0 when the LEF gives none
  // Pins of the macro being read.
  std::vector<std::string> inputs, outputs;
  std::string vdd, vss;
};

int onUnits(lefrCallbackType_e, lefiUnits* u, lefiUserData ud) {
  if (u->hasDatabase()) static_cast<Library*>(ud)->units = u->databaseNumber();
  return 0;
}

int onLayer(lefrCallbackType_e, lefiLayer* l, lefiUserData ud) {
  if (l->hasType() && std::strcmp(l->type(), "ROUTING") == 0) {
    static_cast<Library*>(ud)->layers.push_back(l->name());
    static_cast<Library*>(ud)->pitches.push_back(l->hasPitch() ? l->pitch() : 0.0);
  }
  return 0;
}

int onSite(lefrCallbackType_e, lefiSite* s, lefiUserData ud) {
  auto* lib = static_cast<Library*>(ud);
  if (lib->site.empty() && s->hasClass() && std::strcmp(s->siteClass(), "CORE") == 0) {
    lib->site = s->name();
    lib->siteW = s->sizeX();
    lib->siteH = s->sizeY();
  }
  return 0;
}

int onPin(lefrCallbackType_e, lefiPin* p, lefiUserData ud) {
  auto* lib = static_cast<Library*>(ud);
  const std::string use = p->hasUse() ? p->use() : "SIGNAL";
  const std::string dir = p->hasDirection() ? p->direction() : "";
  if (use == "POWER")
    lib->vdd = p->name();
  else if (use == "GROUND")
    lib->vss = p->name();
  else if (dir == "INPUT")
    lib->inputs.push_back(p->name());
  else if (dir.rfind("OUTPUT", 0) == 0)
    lib->outputs.push_back(p->name());
  return 0;
}

int onMacro(lefrCallbackType_e, lefiMacro* m, lefiUserData ud) {
  auto* lib = static_cast<Library*>(ud);
  const bool core = !m->hasClass() || std::strncmp(m->macroClass(), "CORE", 4) == 0;
  if (core && m->hasSize() && !lib->inputs.empty() && !lib->outputs.empty()) {
    Master ms;
    ms.name = m->name();
    ms.w = m->sizeX();
    ms.h = m->sizeY();
    ms.inputs = lib->inputs;
    ms.outputs = lib->outputs;
    ms.vdd = lib->vdd;
    ms.vss = lib->vss;
    lib->masters.push_back(std::move(ms));
  }
  lib->inputs.clear();
  lib->outputs.clear();
  lib->vdd.clear();
  lib->vss.clear();
  return 0;
}

int usage() {
  std::fprintf(stderr, "usage: gen_def LEF N [-seed S]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 5) return usage();
  unsigned long seed = 1;
  if (argc == 5) {
    if (std::strcmp(argv[3], "-seed") != 0) return usage();
    seed = std::strtoul(argv[4], nullptr, 10);
  }
  const long n = std::atol(argv[2]);
  if (n < 1) return usage();

  Library lib;
  FILE* f = std::fopen(argv[1], "r");
  if (!f) {
    std::fprintf(stderr, "gen_def: cannot open %s\n", argv[1]);
    return 1;
  }
  lefrInit();
  lefrSetUnitsCbk(onUnits);
  lefrSetLayerCbk(onLayer);
  lefrSetSiteCbk(onSite);
  lefrSetPinCbk(onPin);
  lefrSetMacroCbk(onMacro);
  const int rc = lefrRead(f, argv[1], &lib);
  std::fclose(f);
  if (rc != 0) return 1;
  if (lib.masters.empty() || lib.site.empty()) {
    std::fprintf(stderr, "gen_def: %s has no core site or no core cell with pins\n", argv[1]);
    return 1;
  }

  std::mt19937_64 rng(seed);
  auto below = [&rng](long k) { return static_cast<long>(rng() % static_cast<unsigned long>(k)); };
  const long u = std::lround(lib.units);
  const long siteW = std::lround(lib.siteW * lib.units), rowH = std::lround(lib.siteH * lib.units);

  // Cells and their widths in sites.
  std::vector<int> master(n);
  double area = 0;
  for (long i = 0; i < n; ++i) {
    master[i] = static_cast<int>(below(static_cast<long>(lib.masters.size())));
    area += std::ceil(lib.masters[master[i]].w / lib.siteW);
  }
  // A square core of rows at 70% utilisation, 10 rows of margin around it.
  const long sitesPerRow =
      std::max(1L, std::lround(std::sqrt(area / 0.7 * lib.siteW * lib.siteH) / lib.siteW));
  const long numRows = std::max(1L, std::lround(area / 0.7 / sitesPerRow));
  const long margin = 10 * rowH;
  const long dieW = 2 * margin + sitesPerRow * siteW, dieH = 2 * margin + numRows * rowH;

  static char outBuf[1 << 20];
  std::setvbuf(stdout, outBuf, _IOFBF, sizeof outBuf);
  std::printf("VERSION 5.8 ;\nDIVIDERCHAR \"/\" ;\nBUSBITCHARS \"[]\" ;\nDESIGN gen%ld ;\n", n);
  std::printf("UNITS DISTANCE MICRONS %ld ;\nDIEAREA ( 0 0 ) ( %ld %ld ) ;\n", u, dieW, dieH);
  for (long r = 0; r < numRows; ++r)
    std::printf("ROW ROW_%ld %s %ld %ld %s DO %ld BY 1 STEP %ld 0 ;\n", r, lib.site.c_str(), margin,
                margin + r * rowH, r % 2 ? "N" : "FS", sitesPerRow, siteW);
  // Tracks of each routing layer at its own pitch (two sites without one).
  for (std::size_t k = 0; k < lib.layers.size(); ++k) {
    const long pitch = lib.pitches[k] > 0 ? std::max(1L, std::lround(lib.pitches[k] * lib.units))
                                          : 2 * siteW;
    std::printf("TRACKS X %ld DO %ld STEP %ld LAYER %s ;\n", pitch / 2, dieW / pitch, pitch,
                lib.layers[k].c_str());
    std::printf("TRACKS Y %ld DO %ld STEP %ld LAYER %s ;\n", pitch / 2, dieH / pitch, pitch,
                lib.layers[k].c_str());
  }

  // Components row by row at random gaps.
  std::printf("COMPONENTS %ld ;\n", n);
  long row = 0, site = 0;
  const double spare = std::max(0.0, (double)sitesPerRow * numRows - area) / n;
  for (long i = 0; i < n; ++i) {
    const long w = std::lround(std::ceil(lib.masters[master[i]].w / lib.siteW));
    long gap = below(static_cast<long>(2 * spare) + 1);
    if (site + gap + w > sitesPerRow) {
      ++row;
      site = 0;
      gap = 0;
    }
    if (row >= numRows) row = numRows - 1;  // the last row takes any rest
    site += gap;
    // Rows are filled in a snake, so neighbours by index stay near each other.
    const long x = row % 2 ? sitesPerRow - site - w : site;
    std::printf("- c%ld %s + %s ( %ld %ld ) %s ;\n", i, lib.masters[master[i]].name.c_str(),
                below(20) == 0 ? "FIXED" : "PLACED", margin + x * siteW, margin + row * rowH,
                row % 2 ? "N" : "FS");
    site += w;
  }
  std::printf("END COMPONENTS\n");

  // IO pins on the left (inputs) and right (outputs) edges.
  const long numIO = std::min(2000L, 4 + n / 100);
  const long numIn = numIO / 2, numOut = numIO - numIn;
  std::printf("PINS %ld ;\n", numIO + 2);
  for (long k = 0; k < numIO; ++k) {
    const bool in = k < numIn;
    const long y = margin + (in ? k : k - numIn) * (dieH - 2 * margin) / std::max(numIn, numOut);
    std::printf("- %s%ld + NET %s%ld + DIRECTION %s + USE SIGNAL\n", in ? "in" : "out",
                in ? k : k - numIn, in ? "in" : "out", in ? k : k - numIn, in ? "INPUT" : "OUTPUT");
    std::printf("  + LAYER %s ( -70 0 ) ( 70 140 ) + FIXED ( %ld %ld ) %s ;\n",
                lib.layers.empty() ? "metal1" : lib.layers[lib.layers.size() / 2].c_str(),
                in ? 0 : dieW, y, in ? "E" : "W");
  }
  std::printf("- VDD + NET VDD + SPECIAL + DIRECTION INOUT + USE POWER ;\n");
  std::printf("- VSS + NET VSS + SPECIAL + DIRECTION INOUT + USE GROUND ;\n");
  std::printf("END PINS\n");

  // Power: every cell's power pins, and one stripe per row.
  const std::string& m1 = lib.layers.empty() ? std::string("metal1") : lib.layers[0];
  std::printf("SPECIALNETS 2 ;\n");
  for (int s = 0; s < 2; ++s) {
    std::printf("- %s ( * %s )", s ? "VSS" : "VDD",
                s ? lib.masters[0].vss.c_str() : lib.masters[0].vdd.c_str());
    const char* sep = "\n  + ROUTED";
    for (long r = s; r <= numRows; r += 2) {
      std::printf("%s %s %ld + SHAPE FOLLOWPIN ( %ld %ld ) ( %ld * )", sep, m1.c_str(), rowH / 8,
                  margin, margin + r * rowH, dieW - margin);
      sep = "\n    NEW";
    }
    std::printf("\n  + USE %s ;\n", s ? "GROUND" : "POWER");
  }
  std::printf("END SPECIALNETS\n");

  // Signal nets: each output pin drives up to four free input pins of the 20
  // components on either side (a placed design keeps most nets short).
  std::vector<long> firstPin(n + 1, 0);
  for (long i = 0; i < n; ++i)
    firstPin[i + 1] = firstPin[i] + static_cast<long>(lib.masters[master[i]].inputs.size());
  std::vector<char> used(firstPin[n], 0);
  std::string body;
  long numNets = 0;
  std::vector<std::pair<long, int>> sinks;
  auto pickSink = [&](long around, long window) -> bool {
    for (int attempt = 0; attempt < 8; ++attempt) {
      const long c = std::clamp(around - window + below(2 * window + 1), 0L, n - 1);
      const int k =
          static_cast<int>(below(static_cast<long>(lib.masters[master[c]].inputs.size())));
      if (!used[firstPin[c] + k]) {
        used[firstPin[c] + k] = 1;
        sinks.emplace_back(c, k);
        return true;
      }
    }
    return false;
  };
  // Nets of IO pins carry the name their PINS entry gives them.
  auto printNet = [&](const std::string& head, const std::string& name = std::string()) {
    if (name.empty())
      std::printf("- n%ld %s", numNets, head.c_str());
    else
      std::printf("- %s %s", name.c_str(), head.c_str());
    ++numNets;
    for (const auto& [c, k] : sinks)
      std::printf(" ( c%ld %s )", c, lib.masters[master[c]].inputs[k].c_str());
    std::printf(" ;\n");
  };
  // Count first: the header needs it. The same random draws are replayed.
  for (int pass = 0; pass < 2; ++pass) {
    rng.seed(seed * 7919 + 17);
    std::fill(used.begin(), used.end(), 0);
    long nets = 0;
    if (pass == 1) std::printf("NETS %ld ;\n", numNets);
    numNets = 0;
    for (long k = 0; k < numIn; ++k) {
      sinks.clear();
      pickSink(below(n), 50);
      if (sinks.empty()) continue;
      ++nets;
      if (pass == 1) printNet("( PIN in" + std::to_string(k) + " )", "in" + std::to_string(k));
    }
    for (long i = 0; i < n; ++i) {
      const Master& m = lib.masters[master[i]];
      for (std::size_t o = 0; o < m.outputs.size(); ++o) {
        sinks.clear();
        const long fanout = 1 + (below(4) == 0 ? below(4) : 0);
        for (long s = 0; s < fanout; ++s) pickSink(i, 20);
        if (i % 97 == 0 && i / 97 < numOut) {
          // Some outputs also leave the design.
          ++nets;
          if (pass == 1)
            printNet("( c" + std::to_string(i) + " " + m.outputs[o] + " ) ( PIN out" +
                         std::to_string(i / 97) + " )",
                     "out" + std::to_string(i / 97));
          continue;
        }
        if (sinks.empty()) continue;
        ++nets;
        if (pass == 1) printNet("( c" + std::to_string(i) + " " + m.outputs[o] + " )");
      }
    }
    if (pass == 0) numNets = nets;
  }
  std::printf("END NETS\nEND DESIGN\n");
  return 0;
}
