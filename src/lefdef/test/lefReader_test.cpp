// LEF reader: every record accessor on a small library, the callback order,
// and a callback that stops the read.
#include "lefdef/lefReader.h"

#include <gtest/gtest.h>

#include <string>

#include "callbackLog.h"

namespace {

using cblog::add;
using cblog::g_log;
using cblog::Inert;

// Reads a sample LEF library and compares the text written by its callbacks with one expected log,
// which fixes both the values and the order of the calls. The callbacks append to the shared g_log
// and use small helpers for parts that recur, such as optional numbers, site patterns and geometry
// lists. registerAll resets the reader and installs them, and g_log is cleared before the read
// whose log is checked. Two more tests stop a read from inside a callback and read the library
// again after a failed read.
const char* names[] = {"",
#define LEFR_NAME(name, type) #name,
                       LEFR_CALLBACKS(LEFR_NAME)
#undef LEFR_NAME
};

// The type number is the index into names, whose empty first entry makes number 1 the first name
// of LEFR_CALLBACKS. The suffixes " record" and " bad-ud" appear only for an unexpected record or
// foreign user data, so either one breaks the comparison.
int inert(lefrCallbackType_e t, void* rec, lefiUserData ud) {
  add("%s%s%s\n", names[t], rec ? " record" : "", ud == &g_log ? "" : " bad-ud");
  return 0;
}

int onCase(lefrCallbackType_e, int v, lefiUserData) {
  add("CaseSensitive %d\n", v);
  return 0;
}

int onGrid(lefrCallbackType_e, double grid, lefiUserData) {
  add("Manufacturing %g\n", grid);
  return 0;
}

// Prints the flag beside the name and the number, giving "Units 1 MICRONS 1000".
int onUnits(lefrCallbackType_e, lefiUnits* u, lefiUserData) {
  add("Units %d %s %g\n", u->hasDatabase(), u->databaseName(), u->databaseNumber());
  return 0;
}

// Prints an absent value as "-", which keeps it apart from a value of 0. The arguments are
// evaluated before the call, so the value getter runs even when the flag is false.
void opt(const char* label, bool has, double v) {
  if (has)
    add(" %s=%g", label, v);
  else
    add(" %s=-", label);
}

int onLayer(lefrCallbackType_e, lefiLayer* l, lefiUserData) {
  add("Layer %s type=%s dir=%s", l->name(), l->hasType() ? l->type() : "-",
      l->hasDirection() ? l->direction() : "-");
  opt("pitch", l->hasPitch(), l->pitch());
  opt("width", l->hasWidth(), l->width());
  opt("height", l->hasHeight(), l->height());
  opt("thick", l->hasThickness(), l->thickness());
  opt("shrink", l->hasShrinkage(), l->shrinkage());
  opt("capmul", l->hasCapMultiplier(), l->capMultiplier());
  opt("edgecap", l->hasEdgeCap(), l->edgeCap());
  opt("res", l->hasResistance(), l->resistance());
  opt("cap", l->hasCapacitance(), l->capacitance());
  // The number in parentheses is the flag and not the count of spacings: m1 prints "spacing(1) 0.1
  // 0.25", with one flag and two values.
  add(" spacing(%d)", l->hasSpacingNumber());
  for (int i = 0; i < l->numSpacing(); ++i) add(" %g", l->spacing(i));
  add("\n");
  return 0;
}

// Rectangles are addressed by layer and then by their place in that layer. In the sample, m2 of
// v12 has two rectangles and the other layers one each.
int onVia(lefrCallbackType_e, lefiVia* v, lefiUserData) {
  add("Via %s default=%d", v->name(), v->hasDefault());
  opt("res", v->hasResistance(), v->resistance());
  for (int i = 0; i < v->numLayers(); ++i) {
    add(" %s:", v->layerName(i));
    for (int j = 0; j < v->numRects(i); ++j)
      add(" (%g %g %g %g)", v->xl(i, j), v->yl(i, j), v->xh(i, j), v->yh(i, j));
  }
  add("\n");
  return 0;
}

int onMinFeature(lefrCallbackType_e, lefiMinFeature* m, lefiUserData) {
  add("MinFeature %g %g\n", m->one(), m->two());
  return 0;
}

// The three digits after "sym=" stand for X, Y and R90 in that order, so "011" means Y and R90
// without X.
int onSite(lefrCallbackType_e, lefiSite* s, lefiUserData) {
  add("Site %s class=%s sym=%d%d%d size=%d %gx%g\n", s->name(),
      s->hasClass() ? s->siteClass() : "-", s->hasXSymmetry(), s->hasYSymmetry(),
      s->has90Symmetry(), s->hasSize(), s->sizeX(), s->sizeY());
  return 0;
}

// Shared by arrays and macros. The DO part appears only when the pattern has steps, so a single
// site prints as "[io 5 6 o6]".
void pattern(lefiSitePattern* p) {
  add(" [%s %g %g o%d", p->name(), p->x(), p->y(), p->orient());
  if (p->hasStepPattern())
    add(" DO %g BY %g STEP %g %g", p->numX(), p->numY(), p->stepX(), p->stepY());
  add("]");
}

int onArray(lefrCallbackType_e, lefiArray* a, lefiUserData) {
  add("Array %s", a->name());
  for (int i = 0; i < a->numSitePattern(); ++i) pattern(a->sitePattern(i));
  add("\n");
  return 0;
}

// x and y are parallel arrays, and both must hold at least n values.
void points(int n, const double* x, const double* y) {
  for (int k = 0; k < n; ++k) add(" %g,%g", x[k], y[k]);
}

// Walks one flat list in which a LAYER entry is an item like the shapes that follow it. Each line
// starts with the layer the reader reports for that item, so the log shows that shapes stay with
// the LAYER before them. The CLASS item, which comes ahead of the first LAYER, prints "<>".
void geometries(lefiGeometries* g) {
  for (int i = 0; i < g->numItems(); ++i) {
    add("    <%s> ", g->getLayer(i));
    // The item type decides which getter is used for index i, so each case must call the one that
    // belongs to its type.
    switch (g->itemType(i)) {
      case lefiGeomLayerE:
        add("LAYER");
        break;
      case lefiGeomLayerExceptPgNetE:
        add("EXCEPTPGNET");
        break;
      case lefiGeomLayerMinSpacingE:
        add("SPACING %g", g->getLayerMinSpacing(i));
        break;
      case lefiGeomLayerRuleWidthE:
        add("DESIGNRULEWIDTH %g", g->getLayerRuleWidth(i));
        break;
      case lefiGeomWidthE:
        add("WIDTH %g", g->getWidth(i));
        break;
      case lefiGeomClassE:
        add("CLASS %s", g->getClass(i));
        break;
      // The braces give the local pointer its own scope; without them the jump to a later case
      // would cross its initialization, which C++ rejects.
      case lefiGeomPathE: {
        lefiGeomPath* p = g->getPath(i);
        add("PATH");
        points(p->numPoints, p->x, p->y);
        break;
      }
      // The ITERATE forms have record types of their own, holding the shape together with its
      // counts and steps.
      case lefiGeomPathIterE: {
        lefiGeomPathIter* p = g->getPathIter(i);
        add("PATH ITERATE");
        points(p->numPoints, p->x, p->y);
        add(" DO %g BY %g STEP %g %g", p->numX, p->numY, p->stepX, p->stepY);
        break;
      }
      case lefiGeomRectE: {
        lefiGeomRect* r = g->getRect(i);
        add("RECT %g %g %g %g", r->xl, r->yl, r->xh, r->yh);
        break;
      }
      case lefiGeomRectIterE: {
        lefiGeomRectIter* r = g->getRectIter(i);
        add("RECT ITERATE %g %g %g %g DO %g BY %g STEP %g %g", r->xl, r->yl, r->xh, r->yh, r->numX,
            r->numY, r->stepX, r->stepY);
        break;
      }
      case lefiGeomPolygonE: {
        lefiGeomPolygon* p = g->getPolygon(i);
        add("POLYGON");
        points(p->numPoints, p->x, p->y);
        break;
      }
      case lefiGeomPolygonIterE: {
        lefiGeomPolygonIter* p = g->getPolygonIter(i);
        add("POLYGON ITERATE");
        points(p->numPoints, p->x, p->y);
        add(" DO %g BY %g STEP %g %g", p->numX, p->numY, p->stepX, p->stepY);
        break;
      }
      case lefiGeomViaE: {
        lefiGeomVia* v = g->getVia(i);
        add("VIA %g %g %s", v->x, v->y, v->name);
        break;
      }
      case lefiGeomViaIterE: {
        lefiGeomViaIter* v = g->getViaIter(i);
        add("VIA ITERATE %g %g %s DO %g BY %g STEP %g %g", v->x, v->y, v->name, v->numX, v->numY,
            v->stepX, v->stepY);
        break;
      }
      // An item type without a case prints "?", which the expected log does not contain.
      default:
        add("?");
    }
    add("\n");
  }
}

// Prints the pin's attributes, then its antenna values, then its ports. The layer of an antenna
// value may be null and is printed as "(none)", because passing null to %s is undefined behaviour;
// the sample's ANTENNAMETALAREA shows this.
int onPin(lefrCallbackType_e, lefiPin* p, lefiUserData) {
  add("Pin %s dir=%s use=%s shape=%s mustjoin=%s leq=%s\n", p->name(),
      p->hasDirection() ? p->direction() : "-", p->hasUse() ? p->use() : "-",
      p->hasShape() ? p->shape() : "-", p->hasMustjoin() ? p->mustjoin() : "-",
      p->hasLEQ() ? p->LEQ() : "-");
  for (int k = 0; k < p->numAntennaSize(); ++k)
    add("  ANTENNASIZE %g %s\n", p->antennaSize(k),
        p->antennaSizeLayer(k) ? p->antennaSizeLayer(k) : "(none)");
  for (int k = 0; k < p->numAntennaMetalArea(); ++k)
    add("  ANTENNAMETALAREA %g %s\n", p->antennaMetalArea(k),
        p->antennaMetalAreaLayer(k) ? p->antennaMetalAreaLayer(k) : "(none)");
  for (int k = 0; k < p->numAntennaMetalLength(); ++k)
    add("  ANTENNAMETALLENGTH %g %s\n", p->antennaMetalLength(k),
        p->antennaMetalLengthLayer(k) ? p->antennaMetalLengthLayer(k) : "(none)");
  // Each port has its own geometry list, and the layer starts afresh in it: the second port of pin
  // A begins with its own LAYER line.
  for (int i = 0; i < p->numPorts(); ++i) {
    add("  PORT\n");
    geometries(p->port(i));
  }
  return 0;
}

int onObs(lefrCallbackType_e, lefiObstruction* o, lefiUserData) {
  add("Obstruction\n");
  geometries(o->geometries());
  return 0;
}

// Prints one line for the whole macro. In the expected log it follows the lines of the macro's
// pins and obstructions and comes just before MacroEnd, so the reader delivers those parts first.
int onMacro(lefrCallbackType_e, lefiMacro* m, lefiUserData) {
  add("Macro %s class=%s foreign=%s", m->name(), m->hasClass() ? m->macroClass() : "-",
      m->hasForeign() ? m->foreignName() : "-");
  if (m->hasOrigin()) add(" origin=%g,%g", m->originX(), m->originY());
  if (m->hasSize()) add(" size=%gx%g", m->sizeX(), m->sizeY());
  add(" sym=%d%d%d site=%s leq=%s eeq=%s", m->hasXSymmetry(), m->hasYSymmetry(), m->has90Symmetry(),
      m->hasSiteName() ? m->siteName() : "-", m->hasLEQ() ? m->LEQ() : "-",
      m->hasEEQ() ? m->EEQ() : "-");
  // A macro can hold several site patterns. PADIN has two, one without steps and one with.
  for (int i = 0; i < m->numSitePattern(); ++i) pattern(m->sitePattern(i));
  add("\n");
  return 0;
}

// Calls lefrInit first and so starts from a fresh set of callbacks. Change single callbacks after
// this function, not before it.
void registerAll() {
  lefrInit();
// Reaches each setter in LEFR_CALLBACKS, but Inert acts only where the argument type is void*.
// Events with a typed argument stay silent unless they are registered below.
#define LEFR_INERT(name, type) Inert<type>::set(lefrSet##name##Cbk, inert);
  LEFR_CALLBACKS(LEFR_INERT)
#undef LEFR_INERT
  lefrSetCaseSensitiveCbk(onCase);
  lefrSetUnitsCbk(onUnits);
  lefrSetManufacturingCbk(onGrid);
  lefrSetLayerCbk(onLayer);
  lefrSetViaCbk(onVia);
  lefrSetMinFeatureCbk(onMinFeature);
  lefrSetSiteCbk(onSite);
  lefrSetArrayCbk(onArray);
  lefrSetPinCbk(onPin);
  lefrSetObstructionCbk(onObs);
  lefrSetMacroCbk(onMacro);
}

TEST(LefReader, EveryAccessorOfASmallLibrary) {
  registerAll();
  FILE* f = std::fopen(ZOV_TEST_DATA "/small.lef", "r");
  ASSERT_NE(f, nullptr);
  g_log.clear();
  EXPECT_EQ(lefrRead(f, "small.lef", &g_log), 0);
  std::fclose(f);
  // The raw string begins directly after the parenthesis, so the expected text has no leading
  // newline. An additional or missing event fails the test as surely as a wrong value.
  EXPECT_EQ(g_log, R"(Version
CaseSensitive 1
BusBitChars
DividerChar
Units 1 MICRONS 1000
Manufacturing 0.005
PropBegin
Prop
PropEnd
Layer poly type=MASTERSLICE dir=- pitch=- width=- height=- thick=- shrink=- capmul=- edgecap=- res=- cap=- spacing(0)
Layer m1 type=ROUTING dir=HORIZONTAL pitch=0.2 width=0.1 height=0.5 thick=0.15 shrink=0.01 capmul=1.5 edgecap=0.0003 res=0.08 cap=0.0002 spacing(1) 0.1 0.25
Layer cut1 type=CUT dir=- pitch=- width=- height=- thick=- shrink=- capmul=- edgecap=- res=- cap=- spacing(1) 0.12
Layer m2 type=ROUTING dir=VERTICAL pitch=- width=0.12 height=- thick=- shrink=- capmul=- edgecap=- res=- cap=- spacing(0)
Via v12 default=1 res=2.5 m1: (-0.1 -0.05 0.1 0.05) cut1: (-0.05 -0.05 0.05 0.05) m2: (-0.05 -0.1 0.05 0.1) (0.2 0.2 0.3 0.3)
ViaRule
SpacingBegin
Spacing
SpacingEnd
MinFeature 0.05 0.06
Site core class=CORE sym=011 size=1 0.2x1.2
Site io class=PAD sym=000 size=1 10x100
ArrayBegin
Array arr [core 0 0 o0 DO 10 BY 1 STEP 0.2 0] [io 5 6 o6]
ArrayEnd
MacroBegin
MacroClassType
MacroOrigin
MacroSize
Pin A dir=INPUT use=SIGNAL shape=- mustjoin=- leq=-
  ANTENNASIZE 0.5 m1
  ANTENNAMETALAREA 0.25 (none)
  ANTENNAMETALLENGTH 3 m2
  PORT
    <> CLASS CORE
    <m1> LAYER
    <m1> WIDTH 0.1
    <m1> PATH 0,0 0.5,0
    <m1> RECT 0.1 0.1 0.2 0.3
    <m1> POLYGON 0,0 1,0 1,1
    <m2> LAYER
    <m2> EXCEPTPGNET
    <m2> SPACING 0.3
    <m2> VIA 0.5 0.6 v12
  PORT
    <m1> LAYER
    <m1> DESIGNRULEWIDTH 0.4
    <m1> RECT ITERATE 0 0 0.1 0.1 DO 2 BY 3 STEP 0.5 0.6
    <m1> PATH ITERATE 0,0 1,0 DO 2 BY 1 STEP 0 2
    <m1> POLYGON ITERATE 0,0 1,0 1,1 DO 1 BY 2 STEP 0 3
    <m1> VIA ITERATE 1 1 v12 DO 3 BY 1 STEP 0.4 0
Pin Y dir=OUTPUT TRISTATE use=- shape=ABUTMENT mustjoin=A leq=A
  PORT
    <m1> LAYER
    <m1> RECT 0.3 0.3 0.4 0.4
Obstruction
    <m1> LAYER
    <m1> RECT 0 0 0.6 0.05
    <m2> LAYER
    <m2> RECT 0 1 0.6 1.2
Macro INVX1 class=CORE foreign=INVX1 origin=0.1,0.2 size=0.6x1.2 sym=111 site=core leq=INVX2 eeq=INVX4
MacroEnd
MacroBegin
MacroClassType
MacroSize
Timing
Macro PADIN class=PAD INPUT foreign=- size=30x100 sym=000 site=- leq=- eeq=- [io 0 0 o0] [io 10 0 o4 DO 2 BY 1 STEP 10 0]
MacroEnd
LibraryEnd
)");
}

// Counts its calls through the user data, which must therefore point to an int. It returns 0 for
// the first layer and 1 for the second.
int stopAtSecondLayer(lefrCallbackType_e, lefiLayer*, lefiUserData ud) {
  return ++*static_cast<int*>(ud) == 2 ? 1 : 0;
}

TEST(LefReader, ACallbackReturningOneFailsTheRead) {
  lefrInit();
  lefrSetLayerCbk(stopAtSecondLayer);
  FILE* f = std::fopen(ZOV_TEST_DATA "/small.lef", "r");
  ASSERT_NE(f, nullptr);
  // Must start at 0, because the callback stops the read when the counter reaches 2.
  int calls = 0;
  testing::internal::CaptureStderr();
  EXPECT_NE(lefrRead(f, "small.lef", &calls), 0);
  const std::string err = testing::internal::GetCapturedStderr();
  std::fclose(f);
  // The library has four layers, as the full log shows, so a count of 2 proves that none was
  // reported after the stop.
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(err, "small.lef:38: the read was stopped by its caller\n");
}

// The first text ends inside an open LAYER. The second read follows without another lefrInit, so
// it succeeds only if nothing of the unfinished layer is left behind and the callbacks are still
// registered.
TEST(LefReader, ReadsAgainAfterAFailedRead) {
  registerAll();
  // The length is 26: 9 characters for the first line and 17 for the second, newlines included and
  // the closing zero byte left out. Change it together with the text.
  FILE* bad = fmemopen(const_cast<char*>("LAYER m1\n  TYPE ROUTING ;\n"), 26, "r");
  testing::internal::CaptureStderr();
  EXPECT_NE(lefrRead(bad, "bad.lef", &g_log), 0);
  // The message is not checked here, but the call is needed to end the capture and restore
  // standard error.
  testing::internal::GetCapturedStderr();
  std::fclose(bad);
  FILE* f = std::fopen(ZOV_TEST_DATA "/small.lef", "r");
  ASSERT_NE(f, nullptr);
  // Drops whatever the failed read may have logged, so the check below sees the second read alone.
  g_log.clear();
  EXPECT_EQ(lefrRead(f, "small.lef", &g_log), 0);
  std::fclose(f);
  // PADIN is the last macro of the library, so finding it shows that the second read got that far.
  EXPECT_NE(g_log.find("Macro PADIN"), std::string::npos);
}

}  // namespace
