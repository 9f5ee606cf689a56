/*
 * Checks the cell database from layer tables and transforms up to hierarchical search, nets, list
 * memory and message output. The search tests go through query, which runs dbGetHierOverlaps,
 * turns each hit into plain values and deletes it, so the tests have no list elements to free.
 * Libraries, via masters and cell views are locals, with masters declared before the views that
 * place them, so that they outlive the pointers to them.
 */
#include <gtest/gtest.h>

#include <string>

#include "norb/cellView.h"
#include "norb/db.h"

using namespace norb;

namespace {

// One hit as plain values, with the box already mapped into the queried view. The object still
// belongs to its view.
struct Found {
  dbObj* obj;
  Rect box;
  bool identity;
};

// The default depth is far beyond the levels built in these tests, so it acts as no limit.
std::vector<Found> query(const cellView& v, Rect r, int32_t layer, int32_t depth = 99) {
  dbObjList<dbHierObj> list;
  v.dbGetHierOverlaps(list, r, layer, false, depth, 0);
  std::vector<Found> out;
  for (dbHierObj* h : list) {
    out.push_back({h->getObj(), h->getTransform().apply(h->getObj()->bBox()), h->isIdentity()});
    // The list frees only its nodes, so the element is deleted here, after its values are copied.
    // The node itself is untouched and the loop can still advance.
    delete h;
  }
  return out;
}

}  // namespace

TEST(TechFile, LayersByNumberAndByNameAndPurpose) {
  techFile tf;
  EXPECT_FALSE(tf.addLayer(-1, layerRec{}));
  layerRec m1;
  m1.name = "M1";
  m1.purpose = "net";
  m1.type = routingLayerType;
  m1.dir = 0;
  m1.pitch = 200;
  m1.width = 70;
  m1.spacing = 65;
  m1.offset = -50;
  ASSERT_TRUE(tf.addLayer(3, m1));
  // Same name with another purpose, so a lookup by name alone could not tell the two layers apart.
  layerRec m1pin = m1;
  m1pin.purpose = "pin";
  // The table grows from 4 to 41 records, leaving 4 to 39 as gaps; the loop below probes both ends
  // of that range.
  ASSERT_TRUE(tf.addLayer(40, m1pin));

  EXPECT_STREQ(tf.getLayerName(3, false), "M1");
  EXPECT_STREQ(tf.getLayerPurpose(40, false), "pin");
  EXPECT_EQ(tf.getLayerType(3), 2);
  EXPECT_EQ(tf.getLayerDir(3), 0);
  EXPECT_EQ(tf.getLayerPitch(3), 200);
  EXPECT_EQ(tf.getLayerWidth(3), 70);
  EXPECT_EQ(tf.getLayerSpacing(3), 65);
  EXPECT_EQ(tf.getLayerOffset(3), -50);
  EXPECT_EQ(tf.getLayerNum("M1", "pin", true), 40);
  EXPECT_EQ(tf.getLayerNum("M1", "boundary", true), -1);

  // Numbers never defined, beyond the table or negative.
  for (int32_t n : {0, 4, 39, 41, 4054, -3}) {
    EXPECT_EQ(tf.getLayerName(n, false), nullptr) << n;
    EXPECT_EQ(tf.getLayerPurpose(n, false), nullptr) << n;
    EXPECT_EQ(tf.getLayerType(n), 0) << n;
    EXPECT_EQ(tf.getLayerDir(n), -1) << n;
    EXPECT_EQ(tf.getLayerPitch(n), 0) << n;
  }
}

TEST(Transform, OrientationsMapTheUnitBoxAroundTheOrigin) {
  // The sides differ in length and the box lies off the origin, so each orientation gives a
  // different result and a swapped axis or sign shows up.
  const Rect r{1, 2, 3, 5};
  struct Case {
    int32_t orient;
    Rect expect;
  } cases[] = {
      {R0, {11, 22, 13, 25}},   {R90, {5, 21, 8, 23}},     {R180, {7, 15, 9, 18}},
      {R270, {12, 17, 15, 19}}, {MY, {7, 22, 9, 25}},      {MYR90, {5, 17, 8, 19}},
      {MX, {11, 15, 13, 18}},   {MXR90, {12, 21, 15, 23}},
  };
  for (const Case& c : cases) {
    // For MXR90 the axes swap: {1, 2, 3, 5} becomes {2, 1, 5, 3}, and adding (10, 20) gives {12,
    // 21, 15, 23}.
    Rect got = Transform::of(Point{10, 20}, c.orient).apply(r);
    EXPECT_EQ(got.xlo, c.expect.xlo) << c.orient;
    EXPECT_EQ(got.ylo, c.expect.ylo) << c.orient;
    EXPECT_EQ(got.xhi, c.expect.xhi) << c.orient;
    EXPECT_EQ(got.yhi, c.expect.yhi) << c.orient;
  }
  EXPECT_TRUE(Transform{}.isIdentity());
  // One case has only a rotation and the next only an offset, so both parts of the identity check
  // are exercised.
  EXPECT_FALSE(Transform::of(Point{0, 0}, R90).isIdentity());
  EXPECT_FALSE(Transform::of(Point{1, 0}, R0).isIdentity());
}

TEST(Path, SegmentRectanglesCoverHalfTheWidth) {
  // An L-shaped wire of width 10: each segment grows by 5 on all sides, past its end points too,
  // so the two rectangles share the corner.
  path p(1, 10, {{0, 0}, {100, 0}, {100, 50}});
  EXPECT_EQ(p.nPoints(), 3);
  EXPECT_EQ(p.objType(), pathType);
  Rect s0 = p.segRect(0);
  EXPECT_EQ((std::vector<int32_t>{p.rectXLo(0), p.rectYLo(0), p.rectXHi(0), p.rectYHi(0)}),
            (std::vector<int32_t>{-5, -5, 105, 5}));
  EXPECT_EQ(s0.xhi, 105);
  Rect s1 = p.segRect(1);
  EXPECT_EQ((std::vector<int32_t>{s1.xlo, s1.ylo, s1.xhi, s1.yhi}),
            (std::vector<int32_t>{95, -5, 105, 55}));
  // Three points make two segments, so index 2 is out of range and yields the zero rectangle.
  Rect out = p.segRect(2);
  EXPECT_EQ(out.xlo, 0);
  EXPECT_EQ(out.xhi, 0);
  Rect b = p.bBox();
  EXPECT_EQ((std::vector<int32_t>{b.xlo, b.ylo, b.xhi, b.yhi}),
            (std::vector<int32_t>{-5, -5, 105, 55}));
}

TEST(CellView, HierarchicalOverlapsCarryTheirTransforms) {
  library lib("lib");
  cellView leaf(&lib, "leaf");
  leaf.setBoundary({0, 0, 100, 100});
  shape* pin = leaf.createShape(rectType, 7, {10, 10, 20, 30});
  leaf.createShape(rectType, 8, {0, 0, 100, 100});  // another layer

  cellView mid(&lib, "mid");
  // The leaf sits two levels below top on this route: (1000, 0) here plus (0, 2000) for m0 moves
  // the pin's box from {10, 10, 20, 30} to {1010, 2010, 1020, 2030}.
  mid.createInst("l0", &leaf, {1000, 0}, R0);

  cellView top(&lib, "top");
  top.setBoundary({0, 0, 5000, 5000});
  shape* own = top.createShape(polygonType, 7, {0, 0, 5, 5});
  top.createInst("m0", &mid, {0, 2000}, R0);
  // MX negates y, so the pin's 10 to 30 becomes -30 to -10 and, moved by 300, 270 to 290.
  top.createInst("l1", &leaf, {300, 300}, MX);

  // Hits come in creation order, each instance being searched to its end before the next object:
  // top's own polygon, the pin through m0, then the pin through l1.
  std::vector<Found> all = query(top, top.getBoundary(), 7);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].obj, own);
  EXPECT_TRUE(all[0].identity);
  EXPECT_EQ(all[1].obj, pin);
  EXPECT_FALSE(all[1].identity);
  EXPECT_EQ((std::vector<int32_t>{all[1].box.xlo, all[1].box.ylo, all[1].box.xhi, all[1].box.yhi}),
            (std::vector<int32_t>{1010, 2010, 1020, 2030}));
  EXPECT_EQ((std::vector<int32_t>{all[2].box.xlo, all[2].box.ylo, all[2].box.xhi, all[2].box.yhi}),
            (std::vector<int32_t>{310, 270, 320, 290}));

  // Only objects overlapping the window; touching counts.
  std::vector<Found> some = query(top, {320, 0, 400, 400}, 7);
  // The pin through l1 ends at x 320, exactly where the window starts; one unit further right
  // misses it.
  ASSERT_EQ(some.size(), 1u);
  EXPECT_EQ(some[0].box.xlo, 310);
  EXPECT_TRUE(query(top, {321, 0, 400, 400}, 7).empty());

  // Depth 0 stays in the view itself.
  EXPECT_EQ(query(top, top.getBoundary(), 7, 0).size(), 1u);
  // One level reaches the leaf placed directly as l1, but not the one inside mid, which needs two.
  EXPECT_EQ(query(top, top.getBoundary(), 7, 1).size(), 2u);
}

TEST(CellView, ViaInstancesAreFoundOnTheViaLayer) {
  library lib("lib");
  via v("V12");
  v.addShape(1, {-5, -5, 5, 5});
  v.addShape(2, {-10, -3, 10, 3});
  cellView top(&lib, "top");
  viaInst* vi = top.createViaInst(&v, {100, 200});
  // The union of both master shapes is {-10, -5, 10, 5}, then shifted by (100, 200).
  Rect b = vi->bBox();
  EXPECT_EQ((std::vector<int32_t>{b.xlo, b.ylo, b.xhi, b.yhi}),
            (std::vector<int32_t>{90, 195, 110, 205}));
  std::vector<Found> got = query(top, {0, 0, 1000, 1000}, viaLayer);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].obj->objType(), viaInstType);
  EXPECT_EQ(static_cast<viaInst*>(got[0].obj)->getVia(), &v);
  // The master has a shape on layer 1, but the search sees only the instance, which reports
  // viaLayer.
  EXPECT_TRUE(query(top, {0, 0, 1000, 1000}, 1).empty());
}

TEST(CellView, NetsTerminalsAndInstancePins) {
  library lib("lib");
  cellView inv(&lib, "INV");
  term* a = inv.createTerm("A", signalSig, 0);
  a->addPort({10, 20, 30, 60}, 7);
  cellView top(&lib, "top");
  top.dbAddProp("GCELLGRID X0", "X 0 DO 10 STEP 100");
  top.dbAddProp("TRACKS Y0", "Y 50 DO 10 STEP 100 LAYER M1");
  inst* u1 = top.createInst("u1", &inv, {500, 0}, R0);
  net* n = top.createNet("n1", signalSig, false);
  term* io = top.createTerm("in", signalSig, 2);
  n->addTerm(io);
  instPin* ip = top.createInstPin(n, u1, a, instPinConnectedFlag);
  net* vdd = top.createNet("VDD", powerSig, true);

  ASSERT_EQ(top.getNets().size(), 2u);
  EXPECT_EQ(top.getNets()[0], n);
  EXPECT_EQ(top.getNets()[1], vdd);
  EXPECT_TRUE(vdd->isSpecial());
  EXPECT_EQ(vdd->getSigType(), powerSig);
  ASSERT_EQ(n->getInstPins().size(), 1u);
  EXPECT_EQ(ip->getInst()->getOrigin().x, 500);
  EXPECT_EQ(ip->getTerm(), a);
  EXPECT_EQ(ip->getStatus(), instPinConnectedFlag);
  // The centre of the port box {10, 20, 30, 60} is (20, 40); the instance's x origin of 500 does
  // not enter.
  EXPECT_EQ(ip->getPortLoc().x, 20);
  EXPECT_EQ(ip->getPortLoc().y, 40);
  EXPECT_EQ(n->getTerms()[0]->getKind(), 2);
  EXPECT_EQ(top.findTerm("in"), io);
  EXPECT_EQ(top.findTerm("none"), nullptr);
  ASSERT_EQ(top.dbGetPropList().size(), 2u);
  EXPECT_EQ(top.dbGetPropList()[1].value, "Y 50 DO 10 STEP 100 LAYER M1");
}

TEST(ObjectList, ListsAndNodesReturnToTheThreadsFreeLists) {
  // A released list and its nodes hand the same memory to the next ones.
  auto* first = new dbObjList<dbHierObj>;
  // Null items will do, since the list stores its elements without dereferencing them.
  first->append(nullptr);
  first->append(nullptr);
  EXPECT_EQ(first->size(), 2u);
  // Kept as a bare address for comparison only; the list behind it is gone after the delete.
  void* where = first;
  delete first;
  auto* second = new dbObjList<dbHierObj>;
  EXPECT_EQ(static_cast<void*>(second), where);
  second->append(nullptr);
  EXPECT_EQ(second->size(), 1u);
  EXPECT_EQ(*second->begin(), nullptr);
  delete second;
}

TEST(Messages, InfoAndMessagesToStdoutWarningsAndErrorsToStderr) {
  // Both streams are captured before the first message, so text sent to the wrong one would show
  // in the other string.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  db::infoNoPrompt("info %d\n", 1);
  db::msgNoPrompt("msg %s\n", "two");
  db::warnNoPrompt("warn %.1f\n", 3.0);
  db::errorNoPrompt("error %c\n", '4');
  std::string out = testing::internal::GetCapturedStdout();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(out, "info 1\nmsg two\n");
  EXPECT_EQ(err, "warn 3.0\nerror 4\n");
}
