// read_lefdef: times the LEF and DEF readers alone (no database), with
// callbacks that read the records the way the loader does.
//
//   read_lefdef LEF DEF
//
// prints "cells C nets N pins P rows R" (components, nets, connections of
// nets and special nets, rows), then "lef_seconds s", "def_seconds s" and "read_seconds s" (wall
// time).
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include "lefdef/defReader.h"
#include "lefdef/lefReader.h"

namespace {

// The net count includes special nets, and main subtracts them when printing.
struct Counts {
  long macros = 0, macroPins = 0, cells = 0, ioPins = 0, nets = 0, snets = 0, pins = 0, rows = 0;
  long pathElems = 0;
  double sum = 0;  // keeps the reads from being optimised away
};

int onLefPin(lefrCallbackType_e, lefiPin* p, lefiUserData ud) {
  auto* c = static_cast<Counts*>(ud);
  ++c->macroPins;
  for (int i = 0; i < p->numPorts(); ++i) {
    lefiGeometries* g = p->port(i);
    // Only rectangles are read. Other shapes are visited for their type alone.
    for (int k = 0; k < g->numItems(); ++k)
      if (g->itemType(k) == lefiGeomRectE) c->sum += g->getRect(k)->xh;
  }
  return 0;
}

int onMacro(lefrCallbackType_e, lefiMacro* m, lefiUserData ud) {
  auto* c = static_cast<Counts*>(ud);
  ++c->macros;
  c->sum += m->sizeX() + std::strlen(m->name());
  return 0;
}

int onComponent(defrCallbackType_e, defiComponent* comp, defiUserData ud) {
  auto* c = static_cast<Counts*>(ud);
  ++c->cells;
  c->sum += std::strlen(comp->id()) + std::strlen(comp->name()) + comp->placementX() +
            comp->placementOrient() + (comp->isFixed() ? 1 : 0);
  return 0;
}

int onPin(defrCallbackType_e, defiPin* p, defiUserData ud) {
  auto* c = static_cast<Counts*>(ud);
  ++c->ioPins;
  c->sum += std::strlen(p->pinName()) + p->numLayer();
  return 0;
}

// Serves regular nets directly and special nets through onSNet, so connections and path elements
// of both go into the same totals.
int onNet(defrCallbackType_e, defiNet* n, defiUserData ud) {
  auto* c = static_cast<Counts*>(ud);
  ++c->nets;
  c->pins += n->numConnections();
  for (int k = 0; k < n->numConnections(); ++k)
    c->sum += std::strlen(n->instance(k)) + std::strlen(n->pin(k));
  for (int i = 0; i < n->numPaths(); ++i) {
    defiPath* p = n->path(i);
    // The traversal keeps its position in the path object, so it is set to the start before
    // counting.
    p->initTraverse();
    while (p->next() != DEFIPATH_DONE) ++c->pathElems;
  }
  return 0;
}

// A special net is counted twice on purpose. With 100 regular and 2 special nets, the net count is
// 102 and the special count 2, and main prints 100 nets.
int onSNet(defrCallbackType_e t, defiNet* n, defiUserData ud) {
  ++static_cast<Counts*>(ud)->snets;
  return onNet(t, n, ud);
}

int onRow(defrCallbackType_e, defiRow* r, defiUserData ud) {
  auto* c = static_cast<Counts*>(ud);
  ++c->rows;
  c->sum += r->xNum();
  return 0;
}

// Adds user and system time of the whole process, all threads included.
double cpuSeconds() {
  rusage ru;
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_utime.tv_sec + ru.ru_stime.tv_sec +
         1e-6 * (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec);
}

double since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: read_lefdef LEF DEF\n");
    return 2;
  }
  Counts c;
  // The clock starts before the file is opened, so opening and reader set-up belong to the LEF
  // time. The DEF part is measured the same way.
  const auto t0 = std::chrono::steady_clock::now();
  FILE* f = std::fopen(argv[1], "r");
  if (!f) {
    std::fprintf(stderr, "read_lefdef: cannot open %s\n", argv[1]);
    return 1;
  }
  lefrInit();
  lefrSetPinCbk(onLefPin);
  lefrSetMacroCbk(onMacro);
  int rc = lefrRead(f, argv[1], &c);
  std::fclose(f);
  // A failed read ends the program before any figure is printed, so partial counts never appear as
  // a result.
  if (rc != 0) return 1;
  const double lefSeconds = since(t0);

  const auto t1 = std::chrono::steady_clock::now();
  f = std::fopen(argv[2], "r");
  if (!f) {
    std::fprintf(stderr, "read_lefdef: cannot open %s\n", argv[2]);
    return 1;
  }
  defrInit();
  // Makes the reader attach the wiring to each net, so that onNet finds the paths to walk. It has
  // to be set before the read.
  defrSetAddPathToNet();
  defrSetComponentCbk(onComponent);
  defrSetPinCbk(onPin);
  defrSetNetCbk(onNet);
  defrSetSNetCbk(onSNet);
  defrSetRowCbk(onRow);
  rc = defrRead(f, argv[2], &c, 1);
  std::fclose(f);
  if (rc != 0) return 1;
  const double defSeconds = since(t1);

  std::printf("macros %ld macro pins %ld\n", c.macros, c.macroPins);
  // The pins here are net connections. Macro pins and IO pins have their own figures on the other
  // lines.
  std::printf("cells %ld nets %ld pins %ld rows %ld\n", c.cells, c.nets - c.snets, c.pins, c.rows);
  // Printing the check sum makes the values read by the callbacks count as used.
  std::printf("io pins %ld special nets %ld path elements %ld (check %g)\n", c.ioPins, c.snets,
              c.pathElems, c.sum);
  std::printf("lef_seconds %.3f\ndef_seconds %.3f\nread_seconds %.3f\n", lefSeconds, defSeconds,
              lefSeconds + defSeconds);
  // This covers the process from its start, not just the two reads, so it can differ from the wall
  // time above in either direction.
  std::printf("read_cpu_seconds %.3f\n", cpuSeconds());
  return 0;
}
