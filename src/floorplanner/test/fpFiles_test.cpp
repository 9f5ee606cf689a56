#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "RBPlace/rbplace.h"
#include "floorplanner/DB.h"
#include "fpTestUtil.h"
#include "testsupport/testFiles.h"

using namespace dovrelfp;
using zovtest::readText;
inline void writeText(const std::string& name, const std::string& text) {
  zovtest::writeText("./" + name, text);
}

namespace {

const char* kBlocks =
    "BENCH blocks 1.0\n"
    "# three records\n"
    "NumSoftRectangularBlocks : 1\n"
    "NumHardRectilinearBlocks : 1\n"
    "NumTerminals : 1\n\n"
    "b1 softrectangular 100 0.5 2\n"
    "  \n"
    "b2 hardrectilinear 4 (0, 0) (0, 5) (10, 5) (10, 0)\n"
    "p1 terminal\n";

const char* kNets =
    "BENCH nets 1.0\n"
    "NumNets : 3\n"
    "NumPins : 6\n"
    "NetDegree : 2\n"
    "b1 B\n"
    "b2 B : %50 %-50\n"
    "NetDegree : 2 named\n"
    "b1 O\t: %-25.0 %25.0\n"
    "p1 I\n"
    "NetDegree : 2\n"
    "b2 B\n"
    "p1 B\n";

std::string crlf(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::string captureOut(const std::function<void()>& f) {
  testing::internal::CaptureStdout();
  f();
  return testing::internal::GetCapturedStdout();
}

}  // namespace

TEST(FpFiles, BlockFileRecords) {
  for (bool dos : {false, true}) {
    writeText("r.blocks", dos ? crlf(kBlocks) : std::string(kBlocks));
    Nodes nodes;
    const std::string out = captureOut([&] { nodes.parseNodes(const_cast<char*>("r.blocks")); });
    EXPECT_EQ(out.find("tally"), std::string::npos);
    ASSERT_EQ(nodes._nodes.size(), 2u);
    ASSERT_EQ(nodes._terminals.size(), 1u);
    const Node& b2 = nodes._nodes[1];
    EXPECT_EQ(b2._name, "b2");
    EXPECT_FLOAT_EQ(b2._width, 10.f);
    EXPECT_FLOAT_EQ(b2._height, 5.f);
    EXPECT_FLOAT_EQ(b2._area, 50.f);
    EXPECT_FLOAT_EQ(b2._minAR, 2.f);
    EXPECT_EQ(b2._minAR, b2._maxAR);
    EXPECT_EQ(b2._subBlocks, std::vector<int>{1});
    EXPECT_EQ(nodes._terminals[0]._name, "p1");
    EXPECT_EQ(nodes._terminals[0]._area, 0.f);
    EXPECT_EQ(nodes._nodes[0]._maxAR, 2.f);
  }
}

TEST(FpFiles, HardBlockSizeIsVertexExtentInAnyOrder) {
  writeText("h.blocks",
            "X\nNumSoftRectangularBlocks: 0\nNumHardRectilinearBlocks : 1\nNumTerminals : 0\n"
            "h hardrectilinear 4 (10, 5) (0, 0) (0,5) (10,0)\n");
  Nodes nodes;
  nodes.parseNodes("h.blocks");
  ASSERT_EQ(nodes._nodes.size(), 1u);
  EXPECT_FLOAT_EQ(nodes._nodes[0]._width, 10.f);
  EXPECT_FLOAT_EQ(nodes._nodes[0]._height, 5.f);
}

TEST(FpFiles, BlockFileTallyMessage) {
  writeText("t.blocks",
            "X\nNumSoftRectangularBlocks : 2\nNumHardRectilinearBlocks : 0\n"
            "NumTerminals : 0\na softrectangular 4 1 1\n");
  Nodes nodes;
  const std::string out = captureOut([&] { nodes.parseNodes("t.blocks"); });
  EXPECT_NE(out.find("ERROR in parsing .blocks file. No: of blocks do not tally 1 vs 2"),
            std::string::npos);
}

TEST(FpFiles, PlacementRecords) {
  writeText("r.blocks", kBlocks);
  writeText("r.pl", "BENCH pl 1.0\n# c\nb1 10 20 : FE\nb2 1 2 DIMS = (4, 8) : FE\np1 3 4 /FIXED\n");
  writeText("r.nets", kNets);
  DB db("r");
  const Node& b1 = db.getNodes()->_nodes[0];
  EXPECT_EQ(b1._placement.x, 10.f);
  EXPECT_EQ(b1._placement.y, 20.f);
  EXPECT_EQ(b1._orient, FE);
  // Sizes from area and ratio belong to N and swap on the sync.
  EXPECT_FLOAT_EQ(b1._width, 2 * std::sqrt(50.f));
  EXPECT_FLOAT_EQ(b1._height, std::sqrt(50.f));
  const Node& b2 = db.getNodes()->_nodes[1];
  EXPECT_EQ(b2._width, 4.f);
  EXPECT_EQ(b2._height, 8.f);
  EXPECT_EQ(b2._orient, FE);
  EXPECT_EQ(db.getNodes()->_terminals[0]._placement.x, 3.f);
}

namespace {

// Absolute pin positions of every net, by net name, nets of two centre pins
// (which a compressing copy merges) left out.
std::map<std::string, std::vector<std::pair<float, float>>> pinPositions(DB& db) {
  std::map<std::string, std::vector<std::pair<float, float>>> out;
  for (const Net& net : db.getNets()->_nets) {
    if (net._pins.size() == 2 && std::all_of(net._pins.begin(), net._pins.end(), [](const pin& p) {
          return p._offsetX == 0.f && p._offsetY == 0.f;
        }))
      continue;
    for (const pin& p : net._pins) {
      const Node& n = db.getNodes()->getNode(p._isTerminal, p._nodeIndex);
      out[net._name].emplace_back(n._placement.x + (0.5f + p._offsetX) * n._width,
                                  n._placement.y + (0.5f + p._offsetY) * n._height);
    }
  }
  return out;
}

void expectSameShapes(DB& a, DB& b, const std::string& what) {
  ASSERT_EQ(a.getNumNodes(), b.getNumNodes());
  for (unsigned i = 0; i < a.getNumNodes(); ++i) {
    const Node& x = a.getNodes()->_nodes[i];
    const Node& y = b.getNodes()->_nodes[i];
    EXPECT_EQ(x._orient, y._orient) << what << " " << x._name;
    EXPECT_EQ(x._width, y._width) << what << " " << x._name;
    EXPECT_EQ(x._height, y._height) << what << " " << x._name;
  }
  EXPECT_EQ(pinPositions(a), pinPositions(b)) << what;
  EXPECT_EQ(a.evalHPWL(true, false), b.evalHPWL(true, false)) << what;
}

}  // namespace

// Blocks read turned, and a block turned after reading, keep their sizes and
// pins in copies, and turn back alike.
TEST(FpFiles, CopiesKeepTurnedBlocksAndTheirPins) {
  writeText("t.blocks",
            "X\nNumSoftRectangularBlocks : 1\nNumHardRectilinearBlocks : 4\nNumTerminals : 1\n"
            "s softrectangular 18 0.5 2\n"
            "e hardrectilinear 4 (0, 0) (0, 4) (2, 4) (2, 0)\n"
            "w hardrectilinear 4 (0, 0) (0, 6) (3, 6) (3, 0)\n"
            "f hardrectilinear 4 (0, 0) (0, 2) (5, 2) (5, 0)\n"
            "n hardrectilinear 4 (0, 0) (0, 1) (4, 1) (4, 0)\n"
            "p terminal\n");
  writeText("t.pl",
            "X\ns 0 0 : FW\ne 10 0 : E\nw 0 10 : W\nf 10 10 DIMS = (2, 5) : FE\n"
            "n 20 20 : N\np 30 0\n");
  writeText("t.nets",
            "X\nNumNets : 4\nNumPins : 10\n"
            "NetDegree : 3 three\ne B : %50 %-25\nw B : %-50 %10\np B\n"
            "NetDegree : 2 two\nf B : %20 %40\nn B : %-30 %0\n"
            "NetDegree : 3 more\ns B : %10 %-40\ne B : %-20 %30\nf B : %0 %-50\n"
            "NetDegree : 2 plain\nw B\nn B\n");
  testing::internal::CaptureStdout();
  DB db("t");
  testing::internal::GetCapturedStdout();
  Nodes& nodes = *db.getNodes();
  // Sizes as read: N sizes swapped for the quarter turns, DIMS as given.
  EXPECT_EQ(nodes._nodes[1]._width, 4.f);
  EXPECT_EQ(nodes._nodes[1]._height, 2.f);
  EXPECT_EQ(nodes._nodes[2]._width, 6.f);
  EXPECT_EQ(nodes._nodes[3]._width, 2.f);
  EXPECT_EQ(nodes._nodes[3]._height, 5.f);
  // A block turned after reading.
  nodes.changeOrient(4, E, *db.getNets());
  EXPECT_EQ(nodes._nodes[4]._width, 1.f);

  for (const bool compress : {true, false}) {
    const std::string what = compress ? "compressed" : "plain";
    DB c(db, compress);
    expectSameShapes(db, c, what);
    DB cc(c, compress);
    expectSameShapes(db, cc, what + " twice");
    for (unsigned i = 0; i < db.getNumNodes(); ++i) {
      db.getNodes()->changeOrient(i, N, *db.getNets());
      cc.getNodes()->changeOrient(i, N, *cc.getNets());
    }
    expectSameShapes(db, cc, what + " turned back");
    for (unsigned i = 0; i < db.getNumNodes(); ++i)
      db.getNodes()->changeOrient(i, c.getNodes()->_nodes[i]._orient, *db.getNets());
    expectSameShapes(db, c, what + " turned again");
  }
}

TEST(FpFiles, NetRecordsNamesOffsetsAndWeights) {
  writeText("w.blocks", kBlocks);
  writeText("w.nets", kNets);
  writeText("w.wts", "BENCH wts 1.0\nnamed 2.5\nnosuch 3\n");
  for (bool dos : {false, true}) {
    if (dos) writeText("w.nets", crlf(kNets));
    std::string out;
    testing::internal::CaptureStdout();
    DB db("w");
    out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("tally"), std::string::npos) << out;
    EXPECT_EQ(out.find("do not match"), std::string::npos) << out;
    EXPECT_NE(out.find("Net nosuch has weight, but is not defined"), std::string::npos);
    const auto& nets = db.getNets()->_nets;
    ASSERT_EQ(nets.size(), 3u);
    EXPECT_EQ(nets[0]._name, "N0");
    EXPECT_EQ(nets[1]._name, "named");
    EXPECT_EQ(nets[2]._name, "N2");
    EXPECT_EQ(nets[1]._weight, 2.5f);
    EXPECT_EQ(nets[0]._weight, 1.f);
    EXPECT_EQ(nets[0]._pins[0]._origOffsetX, 0.f);
    EXPECT_EQ(nets[0]._pins[1]._origOffsetX, 0.5f);
    EXPECT_EQ(nets[0]._pins[1]._origOffsetY, -0.5f);
    EXPECT_EQ(nets[1]._pins[0]._offsetY, 0.25f);
    EXPECT_TRUE(nets[1]._pins[1]._isTerminal);
    EXPECT_EQ(nets[2]._pins[0]._nodeIndex, 1);
  }
}

TEST(FpFiles, NetDegreeCheckCoversTheLastNet) {
  writeText("d.blocks", kBlocks);
  writeText("d.nets", "X\nNumNets : 1\nNumPins : 1\nNetDegree : 2 last\nb1 B\n");
  testing::internal::CaptureStdout();
  DB db("d");
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("For net last netDegree do not match with no: of pins. 1 vs 2"),
            std::string::npos);
}

TEST(FpFiles, NamesOfAnyLengthAreRead) {
  const std::string block = "top/" + std::string(3000, 'b');
  const std::string pad = "io/" + std::string(2000, 't');
  writeText("long.blocks", "X\nNumSoftRectangularBlocks : 1\nNumHardRectilinearBlocks : 0\n"
                           "NumTerminals : 1\n" + block + " softrectangular 4 1 1\n" + pad +
                           " terminal\n");
  writeText("long.nets", "X\nNumNets : 1\nNumPins : 2\nNetDegree : 2\n" + block + " B\n" + pad +
                         " B\n");
  testing::internal::CaptureStdout();
  DB db("long");
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(db.getNumNodes(), 1u);
  EXPECT_EQ(db.getNodes()->_nodes[0]._name, block);
  ASSERT_EQ(db.getNets()->_nets.size(), 1u);
}

TEST(FpFiles, GluedColonAccepted) {
  writeText("g.blocks",
            "X\nNumSoftRectangularBlocks: 1\nNumHardRectilinearBlocks:\t0\n"
            "NumTerminals: 0\na softrectangular 4 1 1\n");
  writeText("g.nets", "X\nNumNets: 1\nNumPins: 1\nNetDegree: 1\na B\n");
  testing::internal::CaptureStdout();
  DB db("g");
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.find("tally"), std::string::npos) << out;
  EXPECT_EQ(db.getNumNodes(), 1u);
  EXPECT_EQ(db.getNets()->_nets.size(), 1u);
}

struct BadCase {
  const char* name;
  const char* blocks;
  const char* pl;
  const char* nets;
  const char* message;
  const char* wts = nullptr;
};

class FpFilesBad : public testing::TestWithParam<BadCase> {};

TEST_P(FpFilesBad, IsFatalWithFileAndLine) {
  const BadCase& c = GetParam();
  const std::string base = std::string("bad_") + c.name;
  writeText(base + ".blocks", c.blocks);
  if (c.pl) writeText(base + ".pl", c.pl);
  writeText(base + ".nets", c.nets ? c.nets : "X\nNumNets : 0\nNumPins : 0\n");
  if (c.wts) writeText(base + ".wts", c.wts);
  EXPECT_DEATH(
      {
        std::cout.setstate(std::ios::badbit);
        DB db(base.c_str());
      },
      c.message);
}

const char* kOk =
    "X\nNumSoftRectangularBlocks : 1\nNumHardRectilinearBlocks : 0\nNumTerminals : 1\n"
    "a softrectangular 4 1 1\nt terminal\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, FpFilesBad,
    testing::Values(
        BadCase{"missingcount", "X\nNumSoftRectangularBlocks : 1\n", nullptr, nullptr,
                "bad_missingcount.blocks:3: missing NumHardRectilinearBlocks"},
        BadCase{"formfeed",
                "X\nNumSoftRectangularBlocks : 0\nNumHardRectilinearBlocks : 0\n\f \v\x01\n",
                nullptr, nullptr, "bad_formfeed.blocks:5: missing NumTerminals"},
        BadCase{"badnum",
                "X\nNumSoftRectangularBlocks : 1\nNumHardRectilinearBlocks : 0\n"
                "NumTerminals : 0\n\na softrectangular 1x 1 1\n",
                nullptr, nullptr, "bad_badnum.blocks:6: bad area '1x'"},
        BadCase{"hugecount", "X\nNumSoftRectangularBlocks : 99999999999\n", nullptr, nullptr,
                "bad_hugecount.blocks:2: bad NumSoftRectangularBlocks"},
        BadCase{"truncated",
                "X\nNumSoftRectangularBlocks : 1\nNumHardRectilinearBlocks : 0\n"
                "NumTerminals : 0\na softrectangular 4 1",
                nullptr, nullptr, "bad_truncated.blocks:5: bad maximum aspect ratio"},
        BadCase{"vertex",
                "X\nNumSoftRectangularBlocks : 0\nNumHardRectilinearBlocks : 1\n"
                "NumTerminals : 0\nh hardrectilinear 4 (0, 0) (0, 5) (10 5)\n",
                nullptr, nullptr, "bad_vertex.blocks:5: expected ','"},
        BadCase{"kind",
                "X\nNumSoftRectangularBlocks : 0\nNumHardRectilinearBlocks : 0\n"
                "NumTerminals : 0\nh softrect 4 1 1\n",
                nullptr, nullptr, "bad_kind.blocks:5: unknown block kind"},
        BadCase{"inf",
                "X\nNumSoftRectangularBlocks : 1\nNumHardRectilinearBlocks : 0\n"
                "NumTerminals : 0\na softrectangular 1e400 1 1\n",
                nullptr, nullptr, "bad_inf.blocks:5: bad area"},
        BadCase{"zeroarea",
                "X\nNumSoftRectangularBlocks : 2\nNumHardRectilinearBlocks : 0\n"
                "NumTerminals : 0\na softrectangular 4 1 1\nz softrectangular 0 0.5 2\n",
                nullptr, nullptr, "bad_zeroarea.blocks:6: area of block z not above 0"},
        BadCase{"nosize",
                "X\nNumSoftRectangularBlocks : 1\nNumHardRectilinearBlocks : 0\n"
                "NumTerminals : 0\n\nz softrectangular 1e-30 1e-20 1e-20\n",
                nullptr, nullptr, "bad_nosize.blocks:6: block z has no finite size"},
        BadCase{"negweight", kOk, nullptr,
                "X\nNumNets : 2\nNumPins : 2\nNetDegree : 1 n0\na B\nNetDegree : 1 n1\nt B\n",
                "bad_negweight.wts:3: negative weight of net n1", "X\nn0 2\nn1 -0.5\n"},
        BadCase{"plnode", kOk, "X\na 1 2\nzz 3 4\n", nullptr, "bad_plnode.pl:3: unknown node 'zz'"},
        BadCase{"plnum", kOk, "X\na 1 nan\n", nullptr, "bad_plnum.pl:2: bad y location"},
        BadCase{"netnode", kOk, nullptr, "X\nNumNets : 1\nNumPins : 2\nNetDegree : 2\na B\nq B\n",
                "bad_netnode.nets:6: pin of net N0 on unknown node q"},
        BadCase{"percent", kOk, nullptr,
                "X\nNumNets : 1\nNumPins : 1\nNetDegree : 1\na B : 50 50\n",
                "bad_percent.nets:5: expecting %"},
        BadCase{"netnum", kOk, nullptr,
                "X\nNumNets : 1\nNumPins : 1\nNetDegree : 1\na B : %5o %5\n",
                "bad_netnum.nets:5: bad pin x offset"}),
    [](const testing::TestParamInfo<BadCase>& i) { return std::string(i.param.name); });

TEST(FpFiles, UnreadableBlockFileExitsNonZero) {
  EXPECT_EXIT(
      {
        std::cout.rdbuf(std::cerr.rdbuf());
        DB db("no_such_instance");
      },
      testing::ExitedWithCode(1), "ERROR: .blocks file could not be opened successfully");
}

TEST(FpFiles, RealInstancesReadWithoutTallyMessages) {
  struct Case {
    const char* name;
    unsigned blocks, terms, nets, pins;
  } cases[] = {{"ami33", 33, 42, 123, 520}, {"n100", 100, 334, 885, 1873}};
  for (const Case& c : cases) {
    const std::string base = std::string(ZOV_TEST_DATA) + "/" + c.name + "/" + c.name;
    testing::internal::CaptureStdout();
    DB db(base.c_str());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("tally"), std::string::npos) << out;
    EXPECT_EQ(out.find("do not match"), std::string::npos) << out;
    EXPECT_EQ(db.getNumNodes(), c.blocks);
    EXPECT_EQ(db.getNodes()->getNumTerminals(), c.terms);
    EXPECT_EQ(db.getNets()->_nets.size(), c.nets);
    EXPECT_EQ(db.getNets()->getNumPins(), static_cast<int>(c.pins));
  }
}
