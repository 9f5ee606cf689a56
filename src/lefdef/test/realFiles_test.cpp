// The readers on a real cell library and a real routed-and-placed design,
// counted through the callbacks.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "lefdef/defReader.h"
#include "lefdef/lefReader.h"

namespace {

// One library read adds its totals here. The test hands the address to lefrRead as user data, and
// each callback casts the untyped pointer back, so the callbacks share state without globals.
struct LefCounts {
  double units = 0;
  int layers = 0, macros = 0, pins = 0, vias = 0, sites = 0, ports = 0, obs = 0;
  int coreMacros = 0, powerPins = 0;
};

// A non-zero return would stop the parse, so this callback and the others return 0. The total
// stays 0 when the UNITS section carries no database number.
int onUnits(lefrCallbackType_e, lefiUnits* u, lefiUserData ud) {
  if (u->hasDatabase()) static_cast<LefCounts*>(ud)->units = u->databaseNumber();
  return 0;
}
int onLayer(lefrCallbackType_e, lefiLayer*, lefiUserData ud) {
  ++static_cast<LefCounts*>(ud)->layers;
  return 0;
}
int onVia(lefrCallbackType_e, lefiVia*, lefiUserData ud) {
  ++static_cast<LefCounts*>(ud)->vias;
  return 0;
}
int onSite(lefrCallbackType_e, lefiSite*, lefiUserData ud) {
  ++static_cast<LefCounts*>(ud)->sites;
  return 0;
}
int onMacro(lefrCallbackType_e, lefiMacro* m, lefiUserData ud) {
  auto* c = static_cast<LefCounts*>(ud);
  ++c->macros;
  // strcmp is case-sensitive, so this count relies on the reader handing over the class in upper
  // case. hasClass is asked first because a macro may have no class.
  if (m->hasClass() && std::strcmp(m->macroClass(), "CORE") == 0) ++c->coreMacros;
  return 0;
}
int onPin(lefrCallbackType_e, lefiPin* p, lefiUserData ud) {
  auto* c = static_cast<LefCounts*>(ud);
  ++c->pins;
  // A LEF pin may hold several PORT groups, so they are summed rather than counted as one per pin.
  c->ports += p->numPorts();
  if (p->hasUse() && std::strcmp(p->use(), "POWER") == 0) ++c->powerPins;
  return 0;
}
int onObs(lefrCallbackType_e, lefiObstruction*, lefiUserData ud) {
  ++static_cast<LefCounts*>(ud)->obs;
  return 0;
}

// Same scheme as LefCounts, for one design read through defrRead.
struct DefCounts {
  defiBox die;
  int rows = 0, rowSites = 0, tracks = 0, announced = 0, components = 0, fixed = 0, pins = 0;
  int nets = 0, connections = 0, pinConnections = 0;
  std::string design;
  double units = 0;
};

int onDesign(defrCallbackType_e, const char* name, defiUserData ud) {
  static_cast<DefCounts*>(ud)->design = name;
  return 0;
}
int onDefUnits(defrCallbackType_e, double u, defiUserData ud) {
  static_cast<DefCounts*>(ud)->units = u;
  return 0;
}
int onDie(defrCallbackType_e, defiBox* b, defiUserData ud) {
  // The box is copied by value, so the test can check its corners after the read has ended.
  static_cast<DefCounts*>(ud)->die = *b;
  return 0;
}
int onRow(defrCallbackType_e, defiRow* r, defiUserData ud) {
  auto* c = static_cast<DefCounts*>(ud);
  ++c->rows;
  // A row repeats its site xNum times in x. With 85 rows of 631 sites each, the sum checked below
  // is 53635.
  c->rowSites += static_cast<int>(r->xNum());
  return 0;
}
int onTrack(defrCallbackType_e, defiTrack* t, defiUserData ud) {
  // One TRACKS statement can name several layers, so this totals layer entries, not statements.
  static_cast<DefCounts*>(ud)->tracks += t->numLayers();
  return 0;
}
int onCompStart(defrCallbackType_e, int n, defiUserData ud) {
  // The number from the COMPONENTS header is kept apart from the components counted one by one, so
  // that the two can be compared.
  static_cast<DefCounts*>(ud)->announced = n;
  return 0;
}
int onComp(defrCallbackType_e, defiComponent* comp, defiUserData ud) {
  auto* c = static_cast<DefCounts*>(ud);
  ++c->components;
  if (comp->isFixed()) ++c->fixed;
  return 0;
}
int onDefPin(defrCallbackType_e, defiPin*, defiUserData ud) {
  ++static_cast<DefCounts*>(ud)->pins;
  return 0;
}
int onNet(defrCallbackType_e, defiNet* n, defiUserData ud) {
  auto* c = static_cast<DefCounts*>(ud);
  ++c->nets;
  c->connections += n->numConnections();
  // In a DEF net the instance name PIN marks a connection to a pin of the design itself, not to a
  // placed component.
  for (int k = 0; k < n->numConnections(); ++k)
    if (std::strcmp(n->instance(k), "PIN") == 0) ++c->pinConnections;
  return 0;
}

TEST(RealFiles, CellLibrary) {
  FILE* f = std::fopen(ZOV_TEST_DATA "/lib45.lef", "r");
  ASSERT_NE(f, nullptr);
  lefrInit();
  lefrSetUnitsCbk(onUnits);
  lefrSetLayerCbk(onLayer);
  lefrSetViaCbk(onVia);
  lefrSetSiteCbk(onSite);
  lefrSetMacroCbk(onMacro);
  lefrSetPinCbk(onPin);
  lefrSetObstructionCbk(onObs);
  LefCounts c;
  EXPECT_EQ(lefrRead(f, "lib45.lef", &c), 0);
  std::fclose(f);
  EXPECT_EQ(c.units, 2000);
  EXPECT_EQ(c.layers, 22);
  EXPECT_EQ(c.macros, 134);
  EXPECT_EQ(c.pins, 801);
  EXPECT_EQ(c.vias, 27);
  EXPECT_EQ(c.sites, 1);
  // Every pin has one PORT; "CLASS core" and "USE power" arrive in upper case.
  EXPECT_EQ(c.ports, 801);
  EXPECT_GT(c.coreMacros, 100);
  EXPECT_GT(c.powerPins, 100);
}

TEST(RealFiles, PlacedDesign) {
  FILE* f = std::fopen(ZOV_TEST_DATA "/gcd.def", "r");
  ASSERT_NE(f, nullptr);
  defrInit();
  // Asks the reader to attach the routed paths to each net it delivers.
  defrSetAddPathToNet();
  defrSetDesignCbk(onDesign);
  defrSetUnitsCbk(onDefUnits);
  defrSetDieAreaCbk(onDie);
  defrSetRowCbk(onRow);
  defrSetTrackCbk(onTrack);
  defrSetComponentStartCbk(onCompStart);
  defrSetComponentCbk(onComp);
  defrSetPinCbk(onDefPin);
  defrSetNetCbk(onNet);
  DefCounts c;
  // Capture covers the read alone, because the text is later compared as a whole: one extra or
  // missing message fails the test.
  testing::internal::CaptureStderr();
  EXPECT_EQ(defrRead(f, "gcd.def", &c, 1), 0);
  const std::string err = testing::internal::GetCapturedStderr();
  std::fclose(f);
  EXPECT_EQ(c.design, "gcd");
  EXPECT_EQ(c.units, 2000);
  EXPECT_EQ(c.die.xl(), 0);
  EXPECT_EQ(c.die.yl(), 0);
  EXPECT_EQ(c.die.xh(), 296000);
  EXPECT_EQ(c.die.yh(), 296000);
  EXPECT_EQ(c.rows, 85);
  EXPECT_EQ(c.rowSites, 85 * 631);
  EXPECT_EQ(c.tracks, 20);
  EXPECT_EQ(c.announced, 294);
  // The design holds 549 components, of which 255 are fixed. The other 294 are exactly the number
  // the header announces.
  EXPECT_EQ(c.components, 549);
  EXPECT_EQ(c.fixed, 255);
  EXPECT_EQ(c.pins, 54);
  EXPECT_EQ(c.nets, 364);
  EXPECT_EQ(c.connections, 1122);
  EXPECT_EQ(c.pinConnections, 54);
  // The header count of COMPONENTS is wrong: a warning with file and line.
  EXPECT_EQ(err, "gcd.def:113: warning: COMPONENTS announces 294 entries but holds 549\n");
}

}  // namespace
