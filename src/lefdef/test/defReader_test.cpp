// DEF reader: every record accessor on a small design, the callback order,
// paths kept in or reported apart from the nets, case-insensitive names and
// a callback that stops the read.
#include "lefdef/defReader.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "callbackLog.h"

namespace {

using cblog::add;
using cblog::g_log;
using cblog::Inert;

// Runs the DEF reader over a sample design and over small texts in memory, and checks what its
// callbacks report. Most callbacks append lines to the shared g_log, so comparing one string
// checks both the values and the order of the calls. registerAll resets the reader and then
// installs these callbacks; a test that needs another one replaces it afterwards and before the
// read. The later tests collect line numbers, points or byte ranges in file-level vectors instead,
// which they clear before reading.
const char* names[] = {"",
#define DEFR_NAME(name, type) #name,
                       DEFR_CALLBACKS(DEFR_NAME)
#undef DEFR_NAME
};

// Handles the events that bring no typed record. The type number indexes names, whose empty first
// entry makes number 1 the first name in DEFR_CALLBACKS, so the numbers must follow the order of
// that list. A non-null record adds " record" and user data other than g_log's address adds "
// bad-ud"; the expected logs contain neither, so both show up as mismatches.
int inert(defrCallbackType_e t, void* rec, defiUserData ud) {
  add("%s%s%s\n", names[t], rec ? " record" : "", ud == &g_log ? "" : " bad-ud");
  return 0;
}

// Serves several events that pass an integer. The type number supplies the name, giving lines such
// as "NetStart 3" or "CaseSensitive 1".
int onInt(defrCallbackType_e t, int v, defiUserData) {
  add("%s %d\n", names[t], v);
  return 0;
}
// The text is passed as an argument to %s and never as the format, so a percent sign in a name is
// printed as it stands.
int onText(defrCallbackType_e t, const char* v, defiUserData) {
  add("%s %s\n", names[t], v);
  return 0;
}
int onUnits(defrCallbackType_e, double v, defiUserData) {
  add("Units %g\n", v);
  return 0;
}
// Prints the enclosing box and the number of points, not the points themselves. The sample gives
// points=4 with the box 0 0 4000 3000; DieAreaKeepsItsPointsInOrder checks the coordinates.
int onDie(defrCallbackType_e, defiBox* b, defiUserData) {
  add("DieArea %d %d %d %d points=%d\n", b->xl(), b->yl(), b->xh(), b->yh(), b->numPoints());
  return 0;
}
// Counts and steps are printed even when their flags are 0, which also pins their values for a row
// without them: r2 gives "do=0 0 0 step=0 0 0".
int onRow(defrCallbackType_e, defiRow* r, defiUserData) {
  add("Row %s %s %g %g o%d do=%d %g %g step=%d %g %g\n", r->name(), r->macro(), r->x(), r->y(),
      r->orient(), r->hasDo(), r->xNum(), r->yNum(), r->hasDoStep(), r->xStep(), r->yStep());
  return 0;
}
int onSite(defrCallbackType_e, defiSite* s, defiUserData) {
  add("Site %s %g %g o%d %g %g %g %g\n", s->name(), s->x_orig(), s->y_orig(), s->orient(),
      s->x_num(), s->y_num(), s->x_step(), s->y_step());
  return 0;
}
// macro() yields the axis word of the statement here, as in "Track Y 100 20 200 m1 m2", where the
// words after the three numbers are the layers. The newline is added after the loop because the
// number of layers varies.
int onTrack(defrCallbackType_e, defiTrack* t, defiUserData) {
  add("Track %s %g %g %g", t->macro(), t->x(), t->xNum(), t->xStep());
  for (int i = 0; i < t->numLayers(); ++i) add(" %s", t->layer(i));
  add("\n");
  return 0;
}
// The rule name is asked for only when the via has one; otherwise "-" is printed. In the sample,
// v12 lists layer rectangles and no rule, while vgen has the rule gen and no layers.
int onVia(defrCallbackType_e, defiVia* v, defiUserData) {
  add("Via %s rule=%s polygons=%d", v->name(), v->hasViaRule() ? v->viaRuleName() : "-",
      v->numPolygons());
  for (int i = 0; i < v->numLayers(); ++i) {
    const char* layer;
    int xl, yl, xh, yh;
    // Returns the layer name and the rectangle of entry i through its pointer arguments.
    v->layer(i, &layer, &xl, &yl, &xh, &yh);
    add(" %s(%d %d %d %d)", layer, xl, yl, xh, yh);
  }
  add("\n");
  return 0;
}
// Rectangles are printed before properties. Property values appear without quotes, so rg2 ends in
// "b=two words".
int onRegion(defrCallbackType_e, defiRegion* r, defiUserData) {
  add("Region %s type=%s", r->name(), r->hasType() ? r->type() : "-");
  for (int i = 0; i < r->numRectangles(); ++i)
    add(" (%d %d %d %d)", r->xl(i), r->yl(i), r->xh(i), r->yh(i));
  for (int i = 0; i < r->numProps(); ++i) add(" %s=%s", r->propName(i), r->propValue(i));
  add("\n");
  return 0;
}
// Prints the placement status as a number and also as four flags, so that a disagreement between
// the two would show. In the sample, status 1 goes with u1, 2 with p1, 3 with f1 and 4 with c1,
// while status 0 leaves all four flags at 0. The optional parts follow only when present, in the
// fixed order of this function and not in that of the input.
int onComponent(defrCallbackType_e, defiComponent* c, defiUserData) {
  add("Component %s %s status=%d u%d p%d f%d c%d at %d %d o%d", c->id(), c->name(),
      c->placementStatus(), c->isUnplaced(), c->isPlaced(), c->isFixed(), c->isCover(),
      c->placementX(), c->placementY(), c->placementOrient());
  if (c->hasNets()) {
    add(" nets");
    for (int i = 0; i < c->numNets(); ++i) add(" %s", c->net(i));
  }
  if (c->hasGenerate()) add(" generate=%s", c->generateName());
  if (c->hasSource()) add(" source=%s", c->source());
  if (c->hasEEQ()) add(" eeq=%s", c->EEQ());
  if (c->hasWeight()) add(" weight=%d", c->weight());
  if (c->hasRegionName()) add(" region=%s", c->regionName());
  if (c->hasRegionBounds()) {
    int n, *xl, *yl, *xh, *yh;
    // Hands out a count and four parallel arrays, in which index i of each describes one
    // rectangle. They are used at once and not freed here.
    c->regionBounds(&n, &xl, &yl, &xh, &yh);
    for (int i = 0; i < n; ++i) add(" bounds(%d %d %d %d)", xl[i], yl[i], xh[i], yh[i]);
  }
  add("\n");
  return 0;
}
// hasLayer() is a flag and not a count: pin out prints "layers(1)" and then two rectangles. The
// number of rectangles comes from numLayer().
int onPin(defrCallbackType_e, defiPin* p, defiUserData) {
  add("Pin %s net=%s dir=%s use=%s special=%d u%d p%d f%d c%d", p->pinName(), p->netName(),
      p->hasDirection() ? p->direction() : "-", p->hasUse() ? p->use() : "-", p->hasSpecial(),
      p->isUnplaced(), p->isPlaced(), p->isFixed(), p->isCover());
  // A pin may have no placement at all. For vdd the four flags are 0 and the "at" part is missing,
  // which differs from being placed at 0 0.
  if (p->hasPlacement()) add(" at %d %d o%d", p->placementX(), p->placementY(), p->orient());
  add(" ports=%d layers(%d)", p->numPorts(), p->hasLayer());
  for (int i = 0; i < p->numLayer(); ++i) {
    int xl, yl, xh, yh;
    p->bounds(i, &xl, &yl, &xh, &yh);
    add(" %s(%d %d %d %d)", p->layer(i), xl, yl, xh, yh);
  }
  add("\n");
  return 0;
}
// Lists the rectangles first and then the polygons, however they alternate in the input. The
// expected text for a mixed entry must follow this order.
int onBlockage(defrCallbackType_e, defiBlockage* b, defiUserData) {
  add("Blockage layer=%s placement=%d component=%s pushdown=%d polygons=%d",
      b->hasLayer() ? b->layerName() : "-", b->hasPlacement(),
      b->hasComponent() ? b->componentName() : "-", b->hasPushdown(), b->numPolygons());
  add(" soft=%d", b->hasSoft());
  if (b->hasPartial()) add(" partial=%g", b->partial());
  for (int i = 0; i < b->numRectangles(); ++i)
    add(" (%d %d %d %d)", b->xl(i), b->yl(i), b->xh(i), b->yh(i));
  // Points are indexed by polygon and then by point. Only points after the first get a leading
  // space, giving "poly(0 0 1 0 1 1)".
  for (int i = 0; i < b->numPolygons(); ++i) {
    add(" poly(");
    for (int k = 0; k < b->polygonSize(i); ++k)
      add(k ? " %d %d" : "%d %d", b->polygonX(i, k), b->polygonY(i, k));
    add(")");
  }
  add("\n");
  return 0;
}
// Serves both ordinary and special nets; the type number makes the line start with "Net" or
// "SNet".
int onNet(defrCallbackType_e t, defiNet* n, defiUserData) {
  add("%s %s use=%s", names[t], n->name(), n->hasUse() ? n->use() : "-");
  if (n->hasWeight()) add(" weight=%d", n->weight());
  if (n->hasSource()) add(" source=%s", n->source());
  for (int k = 0; k < n->numConnections(); ++k)
    add(" (%s %s%s)", n->instance(k), n->pin(k), n->pinIsSynthesized(k) ? " synth" : "");
  add("\n");
  // The net holds its paths only when defrSetAddPathToNet was called before the read. Otherwise
  // the loop finds none, and the paths come through their own callback.
  for (int i = 0; i < n->numPaths(); ++i) {
    defiPath* p = n->path(i);
    add("  path");
    // Rewinds the path before the first next(). Each next() moves to one element and returns its
    // kind, and the getter matching that kind then reads the element's value. DEFIPATH_DONE ends
    // the walk.
    p->initTraverse();
    for (int kind = p->next(); kind != DEFIPATH_DONE; kind = p->next()) {
      int x, y, z, w;
      switch (kind) {
        case DEFIPATH_LAYER:
          add(" LAYER %s", p->getLayer());
          break;
        case DEFIPATH_VIA:
          add(" VIA %s", p->getVia());
          break;
        case DEFIPATH_VIAROTATION:
          add(" ROT %d", p->getViaRotation());
          break;
        case DEFIPATH_WIDTH:
          add(" WIDTH %d", p->getWidth());
          break;
        case DEFIPATH_POINT:
          p->getPoint(&x, &y);
          add(" (%d %d", x, y);
          // The result tells whether the point has an extension, and z is used only then. An
          // extension of 0 therefore differs from none: the sample prints "(10 10 ext 0)" beside
          // "(10 20)".
          if (p->getExtension(&z)) add(" ext %d", z);
          add(")");
          break;
        case DEFIPATH_SHAPE:
          add(" SHAPE %s", p->getShape());
          break;
        case DEFIPATH_TAPER:
          add(" TAPER");
          break;
        case DEFIPATH_STYLE:
          add(" STYLE %d", p->getStyle());
          break;
        case DEFIPATH_MASK:
          add(" MASK %d", p->getMask());
          break;
        case DEFIPATH_TAPERRULE:
          add(" TAPERRULE %s", p->getTaperRule());
          break;
        case DEFIPATH_RECT:
          p->getViaRect(&x, &y, &z, &w);
          add(" RECT %d %d %d %d", x, y, z, w);
          break;
        case DEFIPATH_VIADATA:
          p->getViaData(&x, &y, &z, &w);
          add(" DO %d %d %d %d", x, y, z, w);
          break;
        case DEFIPATH_VIRTUALPOINT:
          p->getVirtualPoint(&x, &y);
          add(" VIRTUAL %d %d", x, y);
          break;
        // A kind without a case is printed with its number, so it spoils the comparison with the
        // expected log instead of passing unnoticed.
        default:
          add(" ?%d", kind);
      }
    }
    add("\n");
  }
  return 0;
}
// A group's region is given either by name or by rectangles, and each form has its own flag. In
// the sample, g1 prints "region=rg1" and g2 prints "box(0 0 10 10)".
int onGroup(defrCallbackType_e, defiGroup* g, defiUserData) {
  add("Group %s soft=%d", g->name(), g->hasSoft());
  if (g->hasPerim()) add(" perim=%d", g->perim());
  if (g->hasMaxX()) add(" maxX=%d", g->maxX());
  if (g->hasMaxY()) add(" maxY=%d", g->maxY());
  if (g->hasRegionName()) add(" region=%s", g->regionName());
  if (g->hasRegionBox()) {
    int n, *xl, *yl, *xh, *yh;
    // As with regionBounds, one count covers four parallel arrays.
    g->regionRects(&n, &xl, &yl, &xh, &yh);
    for (int i = 0; i < n; ++i) add(" box(%d %d %d %d)", xl[i], yl[i], xh[i], yh[i]);
  }
  for (int i = 0; i < g->numProps(); ++i) add(" %s=%s", g->propName(i), g->propValue(i));
  add("\n");
  return 0;
}

// Starts with defrInit, so a test does not depend on what an earlier one registered. Call it
// before any setter that is meant to differ, because it installs its own callbacks over those
// already set.
void registerAll() {
  defrInit();
// Expands to one call for each entry of DEFR_CALLBACKS. Inert registers the function only where
// the argument type is void*; for the others it does nothing. Typed events therefore need a line
// of their own below, and one without it leaves no trace in the log.
#define DEFR_INERT(name, type) Inert<type>::set(defrSet##name##Cbk, inert);
  DEFR_CALLBACKS(DEFR_INERT)
#undef DEFR_INERT
  defrSetCaseSensitiveCbk(onInt);
  defrSetComponentStartCbk(onInt);
  defrSetNetStartCbk(onInt);
  defrSetViaStartCbk(onInt);
  defrSetRegionStartCbk(onInt);
  defrSetBlockageStartCbk(onInt);
  defrSetDesignCbk(onText);
  defrSetTechnologyCbk(onText);
  defrSetGroupMemberCbk(onText);
  defrSetUnitsCbk(onUnits);
  defrSetDieAreaCbk(onDie);
  defrSetRowCbk(onRow);
  defrSetSiteCbk(onSite);
  defrSetTrackCbk(onTrack);
  defrSetViaCbk(onVia);
  defrSetRegionCbk(onRegion);
  defrSetComponentCbk(onComponent);
  defrSetPinCbk(onPin);
  defrSetBlockageCbk(onBlockage);
  defrSetNetCbk(onNet);
  defrSetSNetCbk(onNet);
  defrSetGroupCbk(onGroup);
}

// Reads the sample file and returns a copy of the log. Register the callbacks first, since this
// function sets none.
std::string readSmall(int caseSensitive) {
  FILE* f = std::fopen(ZOV_TEST_DATA "/small.def", "r");
  // ASSERT_NE works only in functions returning void, so the failure is recorded with EXPECT_NE
  // and the null stream is left by the explicit return.
  EXPECT_NE(f, nullptr);
  if (!f) return "";
  g_log.clear();
  // Passes the log's address as user data, the value that inert compares against.
  EXPECT_EQ(defrRead(f, "small.def", &g_log, caseSensitive), 0);
  std::fclose(f);
  return g_log;
}

TEST(DefReader, EveryAccessorOfASmallDesign) {
  registerAll();
  // Comes after registerAll because defrInit is expected to clear this setting: the next test
  // calls registerAll alone and requires that no path stays in a net.
  defrSetAddPathToNet();
  EXPECT_EQ(readSmall(1), R"(Version
CaseSensitive 1
Divider
BusBit
Design top
Technology tech45
Units 1000
History
PropDefStart
Prop
PropDefEnd
DieArea 0 0 4000 3000 points=4
Row r0 core 0 0 o0 do=1 100 1 step=1 200 0
Row r1 core 0 1200 o6 do=1 1 20 step=1 0 3000
Row r2 core 0 2400 o5 do=0 0 0 step=0 0 0
Site core 100 200 o7 3 1 200 0
Track Y 100 20 200 m1 m2
Track X 50 10 400 m2
GcellGrid
ViaStart 2
Via v12 rule=- polygons=0 m2(-50 -100 50 100) cut1(-50 -50 50 50) m1(-100 -50 100 50)
Via vgen rule=gen polygons=0
ViaEnd
RegionStart 2
Region rg1 type=FENCE (0 0 1000 1000) (2000 0 3000 1000)
Region rg2 type=- (0 2000 500 2500) a=1 b=two words
RegionEnd
ComponentStart 5
Component u1 INVX1 status=2 u0 p1 f0 c0 at 100 200 o5
Component u2 INVX1 status=3 u0 p0 f1 c0 at 300 400 o7 source=NETLIST
Component u3 INVX1 status=4 u0 p0 f0 c1 at 500 600 o2 weight=3 region=rg1
Component u4 INVX1 status=1 u1 p0 f0 c0 at 0 0 o0 nets n1 n2 generate=gen1 bounds(10 20 30 40)
Component u5 INVX1 status=0 u0 p0 f0 c0 at 0 0 o0 eeq=INVX2
ComponentEnd
StartPins
Pin in1 net=n1 dir=INPUT use=CLOCK special=0 u0 p0 f1 c0 at 0 500 o3 ports=0 layers(1) m1(-10 0 10 20)
Pin vdd net=VDD dir=INOUT use=POWER special=1 u0 p0 f0 c0 ports=0 layers(0)
Pin out net=n2 dir=- use=- special=0 u0 p1 f0 c0 at 4000 100 o1 ports=2 layers(1) m2(0 0 5 5) m1(1 1 2 2)
PinEnd
BlockageStart 3
Blockage layer=- placement=1 component=- pushdown=0 polygons=0 soft=0 (0 0 100 100) (200 200 300 300)
Blockage layer=- placement=1 component=u1 pushdown=1 polygons=0 soft=0 (0 0 1 1)
Blockage layer=m1 placement=0 component=- pushdown=0 polygons=1 soft=0 (5 5 6 6) poly(0 0 1 0 1 1)
BlockageEnd
SNetStart
SNet VDD use=POWER (* VDD) (u1 VDD)
  path LAYER m1 WIDTH 200 SHAPE STRIPE (0 0) (1000 0) (1000 500) VIA v12
  path LAYER m2 WIDTH 100 (10 10 ext 0) (10 20)
SNetEnd
NetStart 3
Net n1 use=SIGNAL weight=5 (PIN in1) (u1 A) (u4 A synth)
Net n2 use=- (u1 Y) (PIN out)
  path LAYER m1 (100 100) (200 100) VIA v12 ROT 0 (200 300)
  path LAYER m2 TAPER (5 5) (5 50)
Net n3 use=- source=TEST (u2 A) (u3 A)
NetEnd
GroupsStart
GroupName
GroupMember u1
GroupMember u2
Group g1 soft=1 perim=3000 maxX=1000 region=rg1
GroupName
GroupMember u3
Group g2 soft=0 box(0 0 10 10) x=1
GroupsEnd
ScanchainsStart
Scanchain
ScanchainsEnd
DesignEnd
)");
}

// Does not call defrSetAddPathToNet, so the nets must print no paths and the separate Path event
// must fire instead.
TEST(DefReader, PathsAreReportedApartUnlessKeptInTheNets) {
  registerAll();
  const std::string log = readSmall(1);
  // The two leading blanks and the lower case match what onNet prints for a path, not the name of
  // the Path event.
  EXPECT_EQ(log.find("  path"), std::string::npos);
  // Two paths of the special net (the shield wiring is not reported), two of n2.
  std::size_t n = 0;
  // Resumes one character after the match rather than behind it, because neighbouring lines share
  // a newline. In "\nPath\nPath\n" the matches start at 0 and 5; continuing at 6, the length of
  // the pattern, would miss the second.
  for (std::size_t at = log.find("\nPath\n"); at != std::string::npos;
       at = log.find("\nPath\n", at + 1))
    ++n;
  EXPECT_EQ(n, 4u);
}

// With 0 as the last argument, names reach the callbacks in upper case: u1 becomes U1 and in1
// becomes IN1. The checks cover components, net connections and group members.
TEST(DefReader, CaseInsensitiveReadUpperCasesNames) {
  registerAll();
  const std::string log = readSmall(0);
  EXPECT_NE(log.find("Component U1 INVX1 status=2"), std::string::npos);
  EXPECT_NE(log.find("Net N1 use=SIGNAL weight=5 (PIN IN1) (U1 A) (U4 A synth)"),
            std::string::npos);
  EXPECT_NE(log.find("GroupMember U2"), std::string::npos);
}

// The comparison converts to 1 for u3 and to 0 for the others, so the read goes past u1 and u2 and
// stops at the third component.
int stopAtComponent(defrCallbackType_e, defiComponent* c, defiUserData) {
  return std::string(c->id()) == "u3";
}

TEST(DefReader, ACallbackReturningOneFailsTheRead) {
  registerAll();
  // Replaces the logging callback that registerAll has just installed, so the order of these two
  // calls matters.
  defrSetComponentCbk(stopAtComponent);
  FILE* f = std::fopen(ZOV_TEST_DATA "/small.def", "r");
  ASSERT_NE(f, nullptr);
  g_log.clear();
  testing::internal::CaptureStderr();
  EXPECT_NE(defrRead(f, "small.def", &g_log, 1), 0);
  const std::string err = testing::internal::GetCapturedStderr();
  std::fclose(f);
  EXPECT_EQ(err, "small.def:33: the read was stopped by its caller\n");
  // Nothing after the stop is reported.
  EXPECT_EQ(g_log.find("ComponentEnd"), std::string::npos);
}

}  // namespace

namespace {

// Pairs the name of each reported record with the line number the reader gives during its
// callback.
std::vector<std::pair<std::string, int>> g_lines;

// defrLineNumber is asked inside the callback, while the statement it refers to is the current
// one.
int componentLine(defrCallbackType_e, defiComponent* c, defiUserData) {
  g_lines.emplace_back(c->id(), defrLineNumber());
  return 0;
}
int pinLine(defrCallbackType_e, defiPin* p, defiUserData) {
  g_lines.emplace_back(p->pinName(), defrLineNumber());
  return 0;
}

// A callback learns where the statement it is given begins, however many
// lines the statement takes.
TEST(DefReader, CallbacksKnowTheLineWhereTheirStatementBegins) {
  const std::string text =
      "DESIGN a ;\nCOMPONENTS 2 ;\n- u1 INV\n  + PLACED ( 0 0 ) N ;\n- u2 INV ;\n"
      "END COMPONENTS\nPINS 1 ;\n\n- p1 + NET n1\n  + DIRECTION INPUT\n  + FIXED ( 0 0 ) N ;\n"
      "END PINS\nEND DESIGN\n";
  FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  ASSERT_NE(f, nullptr);
  defrInit();
  defrSetComponentCbk(componentLine);
  defrSetPinCbk(pinLine);
  g_lines.clear();
  EXPECT_EQ(defrRead(f, "l.def", nullptr, 1), 0);
  std::fclose(f);
  const std::vector<std::pair<std::string, int>> expected = {{"u1", 3}, {"u2", 5}, {"p1", 9}};
  EXPECT_EQ(g_lines, expected);
}

// Placement blockages carry any of their options together, and each
// POLYGON keeps its own points, mixed with RECTs in one entry.
TEST(DefReader, PlacementBlockagesKeepTheirOptionsAndPolygonPoints) {
  // The first entry combines three options with a polygon. The second alternates rectangles with
  // polygons of 6 and 3 points and breaks in the middle of a polygon. The third has no options,
  // which shows that SOFT, PARTIAL and the component name do not carry over from earlier entries.
  const std::string text =
      "DESIGN a ;\nBLOCKAGES 3 ;\n"
      "- PLACEMENT + SOFT + PUSHDOWN + COMPONENT u1 POLYGON ( 0 0 ) ( 10 0 ) ( 10 5 ) ( 0 5 ) ;\n"
      "- PLACEMENT + PARTIAL 40.5 RECT ( 1 2 ) ( 3 4 ) POLYGON ( 0 0 ) ( 4 0 ) ( 4 2 ) ( 2 2 )\n"
      "  ( 2 4 ) ( 0 4 ) RECT ( 5 6 ) ( 7 8 ) POLYGON ( 9 9 ) ( 12 9 ) ( 12 12 ) ;\n"
      "- PLACEMENT RECT ( 0 0 ) ( 1 1 ) ;\nEND BLOCKAGES\nEND DESIGN\n";
  FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  ASSERT_NE(f, nullptr);
  registerAll();
  g_log.clear();
  EXPECT_EQ(defrRead(f, "p.def", &g_log, 1), 0);
  std::fclose(f);
  EXPECT_EQ(g_log, R"(Design a
BlockageStart 3
Blockage layer=- placement=1 component=u1 pushdown=1 polygons=1 soft=1 poly(0 0 10 0 10 5 0 5)
Blockage layer=- placement=1 component=- pushdown=0 polygons=2 soft=0 partial=40.5 (1 2 3 4) (5 6 7 8) poly(0 0 4 0 4 2 2 2 2 4 0 4) poly(9 9 12 9 12 12)
Blockage layer=- placement=1 component=- pushdown=0 polygons=0 soft=0 (0 0 1 1)
BlockageEnd
DesignEnd
)");
}

std::vector<std::pair<int, int>> g_diePoints;
// Clears the list first, so it holds the points of the latest DIEAREA only.
int diePoints(defrCallbackType_e, defiBox* b, defiUserData) {
  g_diePoints.clear();
  for (int i = 0; i < b->numPoints(); ++i) g_diePoints.emplace_back(b->pointX(i), b->pointY(i));
  return 0;
}

// A DIEAREA of more than two points is a polygon: its points are kept in
// the order written, beside their box.
TEST(DefReader, DieAreaKeepsItsPointsInOrder) {
  // With two points the list must stay at those two, (0,0) and (40,30), and not grow to the four
  // corners of the box. The second case is an L-shaped outline of six points.
  const struct {
    std::string die;
    std::vector<std::pair<int, int>> points;
  } cases[] = {
      {"( 0 0 ) ( 40 30 )", {{0, 0}, {40, 30}}},
      {"( 0 0 ) ( 40 0 ) ( 40 15 ) ( 20 15 ) ( 20 30 ) ( 0 30 )",
       {{0, 0}, {40, 0}, {40, 15}, {20, 15}, {20, 30}, {0, 30}}},
  };
  for (const auto& c : cases) {
    const std::string text = "DESIGN a ;\nDIEAREA " + c.die + " ;\nEND DESIGN\n";
    FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    ASSERT_NE(f, nullptr);
    defrInit();
    defrSetDieAreaCbk(diePoints);
    // Without this, a read that never calls the callback would be compared with the points of the
    // previous case.
    g_diePoints.clear();
    EXPECT_EQ(defrRead(f, "d.def", nullptr, 1), 0);
    std::fclose(f);
    // Adds the DIEAREA text to a failure, which tells which round of the loop it came from.
    EXPECT_EQ(g_diePoints, c.points) << c.die;
  }
}

// Must hold exactly the bytes given to the reader, because addSpan cuts its pieces from it by
// offset. It is global because the callbacks are plain function pointers and cannot capture a
// local variable.
std::string g_text;
std::vector<std::string> g_spans;

// Begin is the offset of the first byte and end lies one past the last. For "components 2 ;",
// which follows the 11 bytes of "DESIGN a ; ", they are 11 and 25.
void addSpan() {
  std::size_t begin = 0, end = 0;
  defrStatementBytes(&begin, &end);
  // Checks the range before cutting: substr throws when begin lies past the end, and end - begin
  // would wrap to a huge length if end were smaller. A bad range becomes a text that matches no
  // expected entry.
  g_spans.push_back(begin <= end && end <= g_text.size() ? g_text.substr(begin, end - begin)
                                                         : "bad span");
}

// A callback learns the bytes its statement takes in the file, wherever the
// statement lies on its lines.
TEST(DefReader, CallbacksKnowTheBytesOfTheirStatement) {
  // Several statements share a line, one is split over two lines, and a ';' inside a quoted string
  // must not end its statement. The comment after u1 belongs to no span. The lower-case
  // "components" is accepted although the read is case-sensitive, so that setting does not apply
  // to the keyword.
  g_text =
      "DESIGN a ; components 2 ;\n- u1 INV + PROPERTY p \"x ; y\" ; # c\n- u2\n INV ; END "
      "components PINS 0 ;\nEND PINS END DESIGN\n";
  FILE* f = fmemopen(const_cast<char*>(g_text.data()), g_text.size(), "r");
  ASSERT_NE(f, nullptr);
  defrInit();
  // A lambda without captures converts to the function pointer that the setter takes.
  defrSetComponentStartCbk([](defrCallbackType_e, int, defiUserData) {
    addSpan();
    return 0;
  });
  defrSetComponentCbk([](defrCallbackType_e, defiComponent*, defiUserData) {
    addSpan();
    return 0;
  });
  defrSetComponentEndCbk([](defrCallbackType_e, void*, defiUserData) {
    addSpan();
    return 0;
  });
  g_spans.clear();
  EXPECT_EQ(defrRead(f, "b.def", nullptr, 1), 0);
  std::fclose(f);
  // The closing "END components" has no semicolon, so its span ends with the section name and
  // leaves out the PINS statement after it.
  const std::vector<std::string> expected = {"components 2 ;", "- u1 INV + PROPERTY p \"x ; y\" ;",
                                             "- u2\n INV ;", "END components"};
  EXPECT_EQ(g_spans, expected);
}

}  // namespace
