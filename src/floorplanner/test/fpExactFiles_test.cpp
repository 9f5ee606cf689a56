// Block sizes taken exactly from the files wherever the blocks lie, the
// written block file that keeps them, and what the readers say about the
// parts of a file they do not use.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "HGraph/hgWDims.h"
#include "RBPlace/rbplace.h"
#include "RBPlace/test/rbplOutTestUtil.h"
#include "floorplanner/DB.h"
#include "floorplanner/fpNum.h"
#include "fpTestUtil.h"
#include "testsupport/testFiles.h"

using namespace dovrelfp;
using rbout::capture;
using rbout::Captured;
using zovtest::readLines;
using zovtest::writeText;

namespace {

ExactDecimal exact(const char* text) {
  ExactDecimal d;
  EXPECT_TRUE(parseExactDecimal(text, d)) << text;
  return d;
}

// A block file of one hard block with the given corners and one pad.
std::string oneHardBlock(const std::string& corners) {
  return "X\nNumSoftRectangularBlocks : 0\nNumHardRectilinearBlocks : 1\nNumTerminals : 1\n"
         "h hardrectilinear 4 " +
         corners + "\np terminal\n";
}

}  // namespace

TEST(FpExactFiles, DifferencesOfDecimalsRoundOnce) {
  const struct {
    const char *a, *b;
    float diff;
  } cases[] = {
      {"100000043", "100000000", 43.f},
      {"143.3", "100", 43.3f},
      {"1000000043.3", "1000000000", 43.3f},
      {"1e9", "999999967", 33.f},
      {"1000000001", "1e+9", 1.f},
      {"+1.5e3", "1499.75", 0.25f},
      {"-0.5", "-1", 0.5f},
      {"1", "3", -2.f},
      {"-2.5", "0.5", -3.f},
      {"0.1", "0.10", 0.f},
      {"0", "-0", 0.f},
      {"3.4e38", "-3.4e38", 0.f},  // beyond the largest float
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " - " + c.b);
    float d = -1.f;
    const bool finite = exactDifference(exact(c.a), exact(c.b), d);
    if (std::string(c.a) == "3.4e38") {
      EXPECT_FALSE(finite);
      continue;
    }
    ASSERT_TRUE(finite);
    EXPECT_EQ(d, c.diff);
  }
  EXPECT_EQ(compareExact(exact("1.0"), exact("1")), 0);
  EXPECT_EQ(compareExact(exact("1e1"), exact("10.000")), 0);
  EXPECT_EQ(compareExact(exact("-0"), exact("0")), 0);
  EXPECT_LT(compareExact(exact("-2"), exact("-1.5")), 0);
  EXPECT_GT(compareExact(exact("1000000001"), exact("1e9")), 0);
  ExactDecimal d;
  for (const char* bad : {"", "1x", "nan", "inf", "1e400", "0x10", "--1"})
    EXPECT_FALSE(parseExactDecimal(bad, d)) << bad;
}

// A hard block is as large as its corners say, wherever they lie: its size
// is the difference of the corners as written, rounded once.
TEST(FpExactFiles, HardBlockSizeDoesNotDependOnWhereItLies) {
  const struct { const char *w, *h; } sizes[] = {{"43", "33"}, {"43.3", "33.7"}, {"0.001", "2.5"}};
  for (const char* offset : {"0", "100", "1000", "100000000", "1000000000", "-1000000000"}) {
    for (const auto& s : sizes) {
      const double o = std::atof(offset);
      auto at = [o](const char* v) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.3f", o + std::atof(v));
        return std::string(buf);
      };
      const std::string x0 = at("0"), y0 = at("0"), x1 = at(s.w), y1 = at(s.h);
      const std::string corners = "(" + x0 + ", " + y0 + ") (" + x0 + ", " + y1 + ") (" + x1 +
                                  ", " + y1 + ") (" + x1 + ", " + y0 + ")";
      SCOPED_TRACE(corners);
      writeText("./off.blocks", oneHardBlock(corners));
      Nodes nodes;
      nodes.parseNodes("off.blocks");
      ASSERT_EQ(nodes._nodes.size(), 1u);
      EXPECT_EQ(nodes._nodes[0]._width, std::stof(s.w));
      EXPECT_EQ(nodes._nodes[0]._height, std::stof(s.h));
    }
  }
}

// The block file of the export keeps every hard block at its size: the
// placer reads it back as a hard block of that size, and the floorplanner
// as the same rectangle; soft blocks stay soft.
TEST(FpExactFiles, WrittenBlockFileKeepsHardBlockSizes) {
  DB db;
  // Sized as the block file reader sizes them, not through their areas.
  auto hard = [&db](const char* name, float w, float h) {
    fptest::addBlock(db, name, w, h);
    db.getNodes()->_nodes.back()._width = w;
    db.getNodes()->_nodes.back()._height = h;
  };
  hard("h", 16, 41);
  db.getNodes()->_nodes.emplace_back("s", 1419.f, 0.5f, 2.f, 1, false);
  hard("t", 43.3f, 33.7f);
  fptest::addTerminal(db, "p", 0, 0);
  fptest::addNet(db, {{"h"}, {"s"}, {"t"}, {"p"}});
  fptest::finish(db);
  db.getNodes()->changeOrient(0, E, *db.getNets());
  capture([&] { db.saveBrova("kept", -9999.f, 15.f); });
  const auto b = readLines("kept.blocks");
  ASSERT_GE(b.size(), 11u);
  EXPECT_EQ(b[3], "NumSoftRectangularBlocks : \t1");
  EXPECT_EQ(b[4], "NumHardRectilinearBlocks : \t2");
  EXPECT_EQ(b[7], "h hardrectilinear 4 (0, 0) (0, 41) (16, 41) (16, 0)");
  EXPECT_EQ(b[8], "s softrectangular 1419\t0.5\t2");
  EXPECT_EQ(b[9], "t hardrectilinear 4 (0, 0) (0, 33.7) (43.3, 33.7) (43.3, 0)");

  Nodes back;
  back.parseNodes("kept.blocks");
  ASSERT_EQ(back._nodes.size(), 3u);
  EXPECT_EQ(back._nodes[0]._width, 16.f);
  EXPECT_EQ(back._nodes[0]._height, 41.f);
  EXPECT_EQ(back._nodes[2]._width, 43.3f);
  EXPECT_EQ(back._nodes[2]._height, 33.7f);

  RBPlacement::Parameters params;
  params.verb = Verbosity("0 0 0");
  std::unique_ptr<RBPlacement> rb;
  capture([&] { rb = std::make_unique<RBPlacement>("kept.aux", params); });
  const HGraphWDimensions& hg = rb->getHGraph();
  const unsigned h = hg.getNumTerminals(), s = h + 1, t3 = h + 2;
  EXPECT_EQ(hg.getNodeByIdx(h).getName(), "h");
  EXPECT_FALSE(hg.isNodeSoft(h));
  EXPECT_EQ(hg.getNodeWidth(h), 16.0);
  EXPECT_EQ(hg.getNodeHeight(h), 41.0);
  EXPECT_FALSE(hg.isNodeSoft(t3));
  EXPECT_EQ(hg.getNodeWidth(t3), 43.3);
  EXPECT_EQ(hg.getNodeHeight(t3), 33.7);
  EXPECT_TRUE(hg.isNodeSoft(s));
}

// Block positions and fixed marks of the .pl are not used: each is said
// once, with the file and the first line; a terminal stays where it is put,
// /FIXED or not.
TEST(FpExactFiles, PlacementFileSaysWhatItDoesNotKeep) {
  writeText("./kp.blocks",
            "X\nNumSoftRectangularBlocks : 0\nNumHardRectilinearBlocks : 2\nNumTerminals : 1\n"
            "a hardrectilinear 4 (0, 0) (0, 1) (2, 1) (2, 0)\n"
            "b hardrectilinear 4 (0, 0) (0, 3) (2, 3) (2, 0)\np terminal\n");
  writeText("./kp.nets", "X\nNumNets : 1\nNumPins : 3\nNetDegree : 3\na B\nb B\np B\n");
  const struct {
    const char* pl;
    const char* positions;  // the warning's place, or null for none
    const char* fixed;
  } cases[] = {
      {"X\np 0 0\n", nullptr, nullptr},
      {"X\np 0 0 : N /FIXED\n", nullptr, nullptr},
      {"X\np 0 0\n# c\nb 5 6 : N\na 1 2\n", "(block b the first) (in kp.pl, line 4)", nullptr},
      {"X\np 0 0\na 1 2 : N # c\nb 228 239 : N /FIXED\n", "(block a the first) (in kp.pl, line 3)",
       "/FIXED of block b is ignored"},
      {"X\nb 1 1 /FIXED_NI\np 0 0\na 2 2 : FS /FIXED\n", "(block b the first) (in kp.pl, line 2)",
       "/FIXED_NI of block b is ignored"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pl);
    writeText("./kp.pl", c.pl);
    const Captured r = capture([] { DB db("kp"); });
    const std::string kept =
        "Block positions are not kept: the blocks are placed afresh, not "
        "where kp.pl puts them ";
    const std::size_t at = r.err.find(kept);
    if (c.positions == nullptr) {
      EXPECT_EQ(at, std::string::npos) << r.err;
    } else {
      EXPECT_NE(r.err.find(kept + c.positions), std::string::npos) << r.err;
      EXPECT_EQ(r.err.find(kept, at + 1), std::string::npos) << r.err;
    }
    const std::size_t fixedAt = r.err.find("FIXED");
    if (c.fixed == nullptr) {
      EXPECT_EQ(fixedAt, std::string::npos) << r.err;
    } else {
      EXPECT_NE(r.err.find(std::string(c.fixed) + ": a floorplanning instance has no fixed "
                                                  "blocks (in kp.pl, line "),
                std::string::npos)
          << r.err;
      EXPECT_EQ(r.err.find("FIXED", r.err.find(c.fixed) + 8), std::string::npos) << r.err;
    }
  }
}

// An end-of-line comment may end any line of a net file.
TEST(FpExactFiles, NetFileLinesTakeEndOfLineComments) {
  writeText("./cm.blocks",
            "X\nNumSoftRectangularBlocks : 0\nNumHardRectilinearBlocks : 2\nNumTerminals : 1\n"
            "a hardrectilinear 4 (0, 0) (0, 1) (2, 1) (2, 0)\n"
            "b hardrectilinear 4 (0, 0) (0, 3) (2, 3) (2, 0)\np terminal\n");
  writeText("./cm.pl", "X\np 0 0\n");
  writeText("./cm.nets",
            "X # header\n"
            "NumNets : 3 # nets\n"
            "NumPins : 7\t# pins\n"
            "NetDegree : 3 named # a comment\n"
            "a # no direction\n"
            "b B # a comment\n"
            "p B#glued\n"
            "NetDegree : 2 # no name\n"
            "a B : %50 %-50 # offsets\n"
            "b O : %-25 %25# glued\n"
            "NetDegree : 2\t#\n"
            "a I\n"
            "p B # end\n");
  std::unique_ptr<DB> db;
  capture([&] { db = std::make_unique<DB>("cm"); });
  const auto& nets = db->getNets()->_nets;
  ASSERT_EQ(nets.size(), 3u);
  EXPECT_EQ(nets[0]._name, "named");
  EXPECT_EQ(nets[1]._name, "N1");
  EXPECT_EQ(nets[2]._name, "N2");
  ASSERT_EQ(nets[0]._pins.size(), 3u);
  EXPECT_EQ(nets[0]._pins[0]._nodeName, "a");
  EXPECT_EQ(nets[0]._pins[2]._nodeName, "p");
  ASSERT_EQ(nets[1]._pins.size(), 2u);
  EXPECT_FLOAT_EQ(nets[1]._pins[0]._origOffsetX, 0.5f);
  EXPECT_FLOAT_EQ(nets[1]._pins[0]._origOffsetY, -0.5f);
  EXPECT_FLOAT_EQ(nets[1]._pins[1]._origOffsetX, -0.25f);
  EXPECT_FLOAT_EQ(nets[1]._pins[1]._origOffsetY, 0.25f);
}

// An instance without a weights file weighs every net 1 without a word; a
// weights file that is there but cannot be read is said.
TEST(FpExactFiles, WeightsFileOnlyWhenThereIsOne) {
  writeText("./w.blocks", oneHardBlock("(0, 0) (0, 1) (1, 1) (1, 0)"));
  writeText("./w.pl", "X\np 0 0\n");
  writeText("./w.nets", "X\nNumNets : 1\nNumPins : 2\nNetDegree : 2\nh B\np B\n");
  std::filesystem::remove_all("w.wts");
  Captured r = capture([] { DB db("w"); });
  EXPECT_EQ(r.out.find("wts"), std::string::npos) << r.out;
  EXPECT_EQ(r.err.find("wts"), std::string::npos) << r.err;
  std::filesystem::create_directory("w.wts");
  r = capture([] { DB db("w"); });
  EXPECT_NE(r.out.find("WARNING: .wts file could not be opened successfully: w.wts: "),
            std::string::npos)
      << r.out;
  std::filesystem::remove_all("w.wts");
}
