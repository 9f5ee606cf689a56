/*
 * Checks how a DB is clustered into a smaller one, by connectivity with clusterMulti() and by
 * placement with clusterMultiPhysical(). The tests build an input DB, run ClusterDB on it and
 * compare the new DB with the input through _subBlocks, which lists the input indices that a node
 * of the result holds. The merge direction is static state shared by all ClusterDB objects and
 * flips with each layer, so tests that depend on the order of merging set it first. Setting
 * maxTopLevelNodes to 1 asks for as much merging as the other rules allow.
 */
#include "floorplanner/ClusterDB.h"

#include <gtest/gtest.h>

#include <memory>

#include "fpTestUtil.h"

using namespace dovrelfp;
using namespace fptest;

namespace {
// Adds a block given by area and aspect-ratio range instead of a fixed size. Its index is its
// place in the list, so it is taken before the push, and the block lists itself as its only
// member, as clustering expects of an input block.
void addSoft(DB& db, const std::string& name, float area, float minAR, float maxAR) {
  auto& list = db.getNodes()->_nodes;
  Node n(name, area, minAR, maxAR, static_cast<int>(list.size()), false);
  n._subBlocks.push_back(n._index);
  list.push_back(n);
}

// clusterMulti() hands back a new DB through its reference argument. The caller owns it, and it
// stays usable after the ClusterDB is gone.
std::unique_ptr<DB> cluster(DB& db, Command_Line& params) {
  ClusterDB c(&db, &params);
  DB* out = nullptr;
  c.clusterMulti(out);
  return std::unique_ptr<DB>(out);
}
}  // namespace

TEST(FpCluster, Target) {
  Command_Line p;
  // The target is 2 * sqrt(n), cut to a whole number and at least 50: 30 blocks give 10.9 and so
  // 50, 1000 give 63.2 and so 63, 10000 give 200.
  EXPECT_EQ(ClusterDB::getTarget(30, p), 50u);
  EXPECT_EQ(ClusterDB::getTarget(10000, p), 200u);
  EXPECT_EQ(ClusterDB::getTarget(1000, p), 63u);
  p.lookAheadFP = true;
  EXPECT_EQ(ClusterDB::getTarget(10000, p), 20u);
  p.lookAheadFP = false;
  // An explicit maximum replaces the computed target.
  p.maxTopLevelNodes = 80;
  EXPECT_EQ(ClusterDB::getTarget(10000, p), 80u);
  p.maxTopLevelNodes = -5;
  // The value is converted to unsigned, so -5 becomes 2^32 - 5.
  EXPECT_EQ(ClusterDB::getTarget(10000, p), 4294967291u);
  p.maxTopLevelNodes = 0;
  // A death test matches only stderr, so stdout is sent there. The statement runs in a child
  // process, and the stream of the test itself stays as it is.
  EXPECT_EXIT(
      {
        std::cout.rdbuf(std::cerr.rdbuf());
        ClusterDB::getTarget(10, p);
      },
      testing::ExitedWithCode(1), "maxTopLevelNodes has to be > 0");
}

TEST(FpCluster, SmallInstanceIsOnlyCompressed) {
  DB db;
  // Thirty blocks are below the target of 50, so nothing merges. Block 7, 2 x 40 among 2 x 2
  // blocks, is there to be recognised as a macro.
  for (int i = 0; i < 30; ++i) addBlock(db, "b" + std::to_string(i), 2, i == 7 ? 40 : 2);
  for (int i = 0; i + 1 < 30; ++i)
    addNet(db, {{"b" + std::to_string(i)}, {"b" + std::to_string(i + 1)}});
  finish(db);
  Command_Line p;
  p.dontClusterMacros = true;
  auto out = cluster(db, p);
  ASSERT_EQ(out->getNumNodes(), 30u);
  EXPECT_TRUE(out->getNodes()->_nodes[7]._isMacro);
  EXPECT_FALSE(out->getNodes()->_nodes[6]._isMacro);
  EXPECT_EQ(out->getNets()->_nets[0]._name, "clusteredNet_0");
  // The macro mark is set in the result only; the input DB is left alone.
  EXPECT_FALSE(db.getNodes()->_nodes[7]._isMacro);
}

TEST(FpCluster, ThreeBlocksMergeTheConnectedPair) {
  DB db;
  addBlock(db, "big", 8, 16);
  addBlock(db, "p", 4, 2);
  addBlock(db, "q", 4, 2);
  addTerminal(db, "t", 0, 0);
  addNet(db, {{"p"}, {"q"}}, 1.f, "inner");
  addNet(db, {{"q"}, {"t"}}, 1.f, "out");
  addNet(db, {{"big"}, {"p"}, {"q"}}, 1.f, "three");
  finish(db);
  Command_Line p;
  p.maxTopLevelNodes = 1;
  // Runs the first layer backward, which is why q (index 2) comes before p (index 1) in the
  // cluster. The one layer run then leaves the direction at true.
  ClusterDB::setDirection(false);
  auto out = cluster(db, p);
  EXPECT_TRUE(ClusterDB::getDirection());
  ASSERT_EQ(out->getNumNodes(), 2u);
  const Node& c = out->getNodes()->_nodes[0];
  EXPECT_EQ(c._name, "Block_1_0");
  EXPECT_EQ(c._subBlocks, (std::vector<int>{2, 1}));
  // The areas of p and q add up to 16, and the cluster gets 0.8 of that, 12.8. The pair may merge
  // because 16 is below a fifth of the total, 144 / 5 = 28.8.
  EXPECT_FLOAT_EQ(c._area, 0.8f * 16.f);
  EXPECT_EQ(out->getNodes()->_nodes[1]._name, "big");
  EXPECT_EQ(out->getNodes()->_nodes[1]._subBlocks, std::vector<int>{0});
  // The inner net is gone; the terminal net stays, the three-pin net becomes
  // a two-block net.
  std::vector<std::string> names;
  for (const Net& n : out->getNets()->_nets) names.push_back(n._name);
  EXPECT_EQ(names, (std::vector<std::string>{"out", "clusteredNet_1"}));
  EXPECT_EQ(out->getNets()->_nets[1]._pins.size(), 2u);
}

TEST(FpCluster, ExactlyAFifthIsNotMerged) {
  DB db;
  // The total is 64 + 8 + 8 = 80, so the pair's 16 is exactly a fifth. The limit is strict, and
  // all three blocks stay.
  addBlock(db, "big", 8, 8);
  addBlock(db, "p", 4, 2);
  addBlock(db, "q", 4, 2);
  addNet(db, {{"p"}, {"q"}});
  finish(db);
  Command_Line p;
  p.maxTopLevelNodes = 1;
  auto out = cluster(db, p);
  EXPECT_EQ(out->getNumNodes(), 3u);
}

// The range of a merged pair depends on how far the two areas differ. Nearly equal areas get the
// fixed range 0.7 to 1.43, a much larger block imposes its own, and between these the ranges are
// averaged by area: for 10 and 30 the lower end is (2 * 30 + 1 * 10) / 40 = 1.75. A macro's range
// wins over the average.
TEST(FpCluster, AspectRatioRules) {
  struct Case {
    float a1, a2;
    bool macro2;
    float minAR, maxAR;
  } cases[] = {
      {10, 10.5f, false, 0.7f, 1.43f},
      {10, 101, false, 2.f, 3.f},  // the larger block's range
      {10, 30, false, (2 * 30 + 1 * 10) / 40.f, (3 * 30 + 1.5f * 10) / 40.f},
      {10, 30, true, 2.f, 3.f},  // the macro's range
  };
  for (const Case& c : cases) {
    DB db;
    // Large enough to keep every pair below a fifth of the total area, so that s and g can merge.
    addSoft(db, "big", 5000, 1, 1);
    addSoft(db, "s", c.a1, 1, 1.5f);
    addSoft(db, "g", c.a2, 2, 3);
    db.getNodes()->_nodes[2]._isMacro = c.macro2;
    addNet(db, {{"s"}, {"g"}});
    finish(db);
    Command_Line p;
    p.maxTopLevelNodes = 1;
    auto out = cluster(db, p);
    ASSERT_EQ(out->getNumNodes(), 2u);
    const Node& m = out->getNodes()->_nodes[0];
    ASSERT_EQ(m._subBlocks.size(), 2u);
    EXPECT_FLOAT_EQ(m._minAR, c.minAR) << c.a2;
    EXPECT_FLOAT_EQ(m._maxAR, c.maxAR) << c.a2;
  }
}

TEST(FpCluster, MacrosKeptOutNeverMerge) {
  DB db;
  addBlock(db, "big", 40, 40);
  for (int i = 0; i < 6; ++i) addBlock(db, "b" + std::to_string(i), 2, 2);
  // Index 4, because big takes index 0. As the hub of all the nets b3 would be the natural partner
  // for the others, so only the macro rule keeps it alone.
  db.getNodes()->_nodes[4]._isMacro = true;  // b3, the hub
  for (int i = 0; i < 6; ++i) addNet(db, {{"b" + std::to_string(i)}, {"b3"}}, 3.f);
  finish(db);
  Command_Line p;
  p.dontClusterMacros = true;
  p.maxTopLevelNodes = 1;
  auto out = cluster(db, p);
  bool found = false;
  for (const Node& n : out->getNodes()->_nodes)
    if (n._name == "b3") {
      found = true;
      EXPECT_EQ(n._subBlocks, std::vector<int>{4});
    }
  // Without this the test would pass if b3 had vanished into a cluster.
  EXPECT_TRUE(found);
}

TEST(FpCluster, MembersPartitionTheInput) {
  DB db;
  const int n = 400;
  for (int i = 0; i < n; ++i) addBlock(db, "b" + std::to_string(i), 1 + i % 5, 1 + i % 3);
  addTerminal(db, "t", 0, 0);
  for (int i = 0; i < n; ++i) {
    addNet(db, {{"b" + std::to_string(i)},
                {"b" + std::to_string((i * 7 + 3) % n)},
                {"b" + std::to_string((i + 1) % n)}});
    if (i % 50 == 0) addNet(db, {{"b" + std::to_string(i)}, {"t"}});
  }
  finish(db);
  Command_Line p;
  auto out = cluster(db, p);
  // 2 * sqrt(400) is 40, so the lower bound of 50 is the target here.
  EXPECT_LE(out->getNumNodes(), 50u);
  std::vector<int> count(n, 0);
  for (const Node& c : out->getNodes()->_nodes)
    for (int s : c._subBlocks) ++count[s];
  // A count of 0 would be a lost block, a count of 2 or more a block held by several clusters.
  for (int i = 0; i < n; ++i) EXPECT_EQ(count[i], 1) << i;
  // Every net of the result joins two clusters or a terminal.
  for (const Net& net : out->getNets()->_nets) EXPECT_GE(net._pins.size(), 2u);
  EXPECT_EQ(out->getNodes()->getNumTerminals(), 1u);
}

TEST(FpCluster, LayersAlternateTheirDirection) {
  DB db;
  addBlock(db, "big", 40, 40);
  for (int i = 0; i < 8; ++i) addBlock(db, "b" + std::to_string(i), 2, 2);
  for (int i = 0; i + 1 < 8; ++i)
    addNet(db, {{"b" + std::to_string(i)}, {"b" + std::to_string(i + 1)}});
  finish(db);
  Command_Line p;
  p.maxTopLevelNodes = 1;
  // Two layers flip the direction twice, so it ends at true again. The member lists are input
  // indices, one above the number in the name because big is 0: b6 and b7 are 7 and 8.
  ClusterDB::setDirection(true);
  auto out = cluster(db, p);
  // Layer 1 runs forward: (b0 b1) (b2 b3) (b4 b5) (b6 b7) big. Layer 2 runs
  // backward from the pair (b6 b7), which takes (b4 b5); then (b2 b3) takes
  // (b0 b1).
  ASSERT_EQ(out->getNumNodes(), 3u);
  EXPECT_EQ(out->getNodes()->_nodes[0]._name, "Block_2_0");
  EXPECT_EQ(out->getNodes()->_nodes[0]._subBlocks, (std::vector<int>{7, 8, 5, 6}));
  EXPECT_EQ(out->getNodes()->_nodes[1]._subBlocks, (std::vector<int>{3, 4, 1, 2}));
  EXPECT_TRUE(ClusterDB::getDirection());
}

TEST(FpCluster, GridClusteringByPlacement) {
  DB db;
  // Unit squares in 6 rows of 12, placed edge to edge.
  for (int i = 0; i < 72; ++i)
    addBlock(db, "b" + std::to_string(i), 1, 1, static_cast<float>(i % 12),
             static_cast<float>(i / 12));
  db.getNodes()->_nodes[5]._isMacro = true;
  for (int i = 0; i + 1 < 72; ++i)
    addNet(db, {{"b" + std::to_string(i)}, {"b" + std::to_string(i + 1)}});
  finish(db);
  Command_Line p;
  ClusterDB c(&db, &p);
  DB* raw = nullptr;
  c.clusterMultiPhysical(raw);
  std::unique_ptr<DB> out(raw);
  std::vector<int> count(72, 0);
  bool macroAlone = false;
  for (const Node& n : out->getNodes()->_nodes) {
    for (int s : n._subBlocks) ++count[s];
    if (n._name == "b5") macroAlone = n._subBlocks == std::vector<int>{5};
  }
  for (int i = 0; i < 72; ++i) EXPECT_EQ(count[i], 1) << i;
  EXPECT_TRUE(macroAlone);
  EXPECT_EQ(out->getNodes()->_nodes[0]._name, "Block_0_0");
}

namespace {

// A block copied alone keeps its orientation, its sizes for it and its pins
// as they were: offsets for N, and current offsets turned once.
void expectCopiedAsInput(const DB& in, const DB& out, const std::string& name) {
  const Node* a = nullptr;
  const Node* b = nullptr;
  for (const Node& n : in.getNodes()->_nodes)
    if (n._name == name) a = &n;
  for (const Node& n : out.getNodes()->_nodes)
    if (n._name == name) b = &n;
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr) << name;
  ASSERT_EQ(b->_subBlocks.size(), 1u);
  EXPECT_EQ(b->_orient, a->_orient) << name;
  EXPECT_EQ(b->_width, a->_width) << name;
  EXPECT_EQ(b->_height, a->_height) << name;
  ASSERT_EQ(b->_pins.size(), a->_pins.size()) << name;
  for (std::size_t k = 0; k < a->_pins.size(); ++k) {
    // A block's pin entry holds only a net index and a place in that net. These differ between the
    // two DBs, since nets are renumbered, so each side looks up its own net.
    const pin& pa = in.getNets()->_nets[a->_pins[k].netIndex]._pins[a->_pins[k].pinOffset];
    const pin& pb = out.getNets()->_nets[b->_pins[k].netIndex]._pins[b->_pins[k].pinOffset];
    EXPECT_EQ(pb._origOffsetX, pa._origOffsetX) << name << " pin " << k;
    EXPECT_EQ(pb._origOffsetY, pa._origOffsetY) << name << " pin " << k;
    EXPECT_EQ(pb._offsetX, pa._offsetX) << name << " pin " << k;
    EXPECT_EQ(pb._offsetY, pa._offsetY) << name << " pin " << k;
  }
}

}  // namespace

TEST(FpCluster, TurnedBlockCopiedAloneKeepsItsShapeAndPins) {
  // E, W and FE swap width and height, S and FN keep them.
  for (const ORIENT o : {E, W, FE, S, FN}) {
    SCOPED_TRACE(static_cast<int>(o));
    DB db;
    addBlock(db, "big", 8, 16);
    addBlock(db, "p", 4, 2);
    addBlock(db, "q", 4, 2);
    addNet(db, {{"p"}, {"q"}});
    // The pin of big is off centre by different amounts in x and y, so a turn left out or made
    // twice changes its offsets.
    addNet(db, {{"big", 0.25f, -0.5f}, {"p"}, {"q", 0.5f, 0.1f}});
    finish(db);
    db.getNodes()->changeOrient(0, o, *db.getNets());
    db.getNodes()->_nodes[0]._isOrientFixed = true;
    Command_Line p;
    p.maxTopLevelNodes = 1;
    ClusterDB::setDirection(false);
    auto out = cluster(db, p);
    ASSERT_EQ(out->getNumNodes(), 2u);  // (q p) and big alone
    expectCopiedAsInput(db, *out, "big");
  }
}

TEST(FpCluster, GridClusteringKeepsATurnedMacrosPins) {
  DB db;
  for (int i = 0; i < 72; ++i)
    addBlock(db, "b" + std::to_string(i), i == 5 ? 2 : 1, 1, static_cast<float>(i % 12),
             static_cast<float>(i / 12));
  // The macro mark keeps b5 out of the grid clusters, so it is copied alone and can be compared
  // with the input.
  db.getNodes()->_nodes[5]._isMacro = true;
  for (int i = 0; i + 1 < 72; ++i)
    addNet(db, {{"b" + std::to_string(i), i == 5 ? 0.25f : 0.f, i == 5 ? -0.5f : 0.f},
                {"b" + std::to_string(i + 1)}});
  finish(db);
  db.getNodes()->changeOrient(5, E, *db.getNets());
  Command_Line p;
  ClusterDB c(&db, &p);
  DB* raw = nullptr;
  c.clusterMultiPhysical(raw);
  std::unique_ptr<DB> out(raw);
  expectCopiedAsInput(db, *out, "b5");
}
