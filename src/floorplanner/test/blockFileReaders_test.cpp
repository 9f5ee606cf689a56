/*
 * Checks the readers that turn block files into tables of sizes and aspect ratios, mainly by
 * comparing their result with the table built from a DB that loaded the same instance.
 * HardBlockInfoType takes an open stream and hard blocks only, while MixedBlockInfoType takes a
 * path and soft blocks too. Both append the walls LEFT and BOTTOM after the blocks, so a table is
 * two entries longer than the block count. Malformed input ends the process, so those cases run in
 * a death-test child that writes the file, reads it and must exit with status 1 and the expected
 * message.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "floorplanner/DB.h"
#include "floorplanner/basepacking.h"

namespace {

const std::string kData = std::string(ZOV_TEST_DATA) + "/blockTables/";

void write(const std::string& file, const std::string& text) {
  // An existing file of that name is emptied first, and the stream closes on return, so a reader
  // opened next finds the whole text.
  std::ofstream out(file);
  out << text;
}

// Both tables hold the same sizes and names, walls included.
void expectSameSizes(const HardBlockInfoType& a, const HardBlockInfoType& b) {
  // A fatal assertion in a helper ends the helper only and the calling test runs on. The sizes are
  // compared first because the loop indexes both tables with one bound.
  ASSERT_EQ(a.blocks.size(), b.blocks.size());
  ASSERT_EQ(a.block_names, b.block_names);
  for (std::size_t i = 0; i < a.blocks.size(); ++i) {
    ASSERT_EQ(a.blocks[i].width.size(), 8u) << i;
    ASSERT_EQ(b.blocks[i].width.size(), 8u) << i;
    // Each block has one width and height for each of its 8 orientations, so a reader that fills
    // only the first entry fails here.
    for (int o = 0; o < 8; ++o) {
      EXPECT_FLOAT_EQ(a.blocks[i].width[o], b.blocks[i].width[o]) << i << " " << o;
      EXPECT_FLOAT_EQ(a.blocks[i].height[o], b.blocks[i].height[o]) << i << " " << o;
    }
  }
}

// The soft flag is left out of the comparison; the tests check it by itself where it matters.
void expectSameRatios(const MixedBlockInfoType::BlockARInfo& a,
                      const MixedBlockInfoType::BlockARInfo& b) {
  EXPECT_FLOAT_EQ(a.area, b.area);
  ASSERT_EQ(a.minAR.size(), 8u);
  ASSERT_EQ(a.maxAR.size(), 8u);
  ASSERT_EQ(b.minAR.size(), 8u);
  ASSERT_EQ(b.maxAR.size(), 8u);
  for (int o = 0; o < 8; ++o) {
    EXPECT_FLOAT_EQ(a.minAR[o], b.minAR[o]) << o;
    EXPECT_FLOAT_EQ(a.maxAR[o], b.maxAR[o]) << o;
  }
}

// The table the flows build: the instance read by the floorplanner's own
// readers, with some blocks turned by the placement file.
std::unique_ptr<MixedBlockInfoTypeFromDB> flowTable(const std::string& base) {
  testing::internal::CaptureStdout();
  // The path has no extension, since the DB finds the instance's several files by their common
  // base name. Its output is captured and dropped.
  dovrelfp::DB db(base.c_str());
  testing::internal::GetCapturedStdout();
  // The DB ends with this function, so the table returned must hold its own copy of the sizes and
  // ratios.
  return std::make_unique<MixedBlockInfoTypeFromDB>(db);
}

}  // namespace

TEST(FpBlockFile, HardBlocksAsTheFlowsReadThem) {
  const auto flow = flowTable(kData + "hard");
  std::ifstream in(kData + "hard.blocks");
  const HardBlockInfoType read(in, "blocks");
  // The reader closes the stream it was handed.
  EXPECT_FALSE(in.is_open());
  // Four blocks and the two walls, which stand at indices 4 and 5.
  ASSERT_EQ(read.blocks.size(), 6u);
  expectSameSizes(read, flow->currDimensions);
  EXPECT_EQ(read.blocks[2].width[0], 2.f);
  EXPECT_EQ(read.blocks[2].height[0], 7.f);
  EXPECT_EQ(read.block_names[4], "LEFT");
  EXPECT_EQ(read.block_names[5], "BOTTOM");
}

TEST(FpBlockFile, MixedBlocksAsTheFlowsReadThem) {
  const auto flow = flowTable(kData + "mixed");
  const MixedBlockInfoType read(kData + "mixed.blocks", "blocks");
  const std::vector<std::string> names = {"s1", "h1", "s2", "s3", "h2", "LEFT", "BOTTOM"};
  ASSERT_EQ(read.currDimensions.block_names, names);
  ASSERT_EQ(read.blockARinfo.size(), 7u);
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(names[i]);
    expectSameRatios(read.blockARinfo[i], flow->blockARinfo[i]);
  }
  // A soft record stays soft even when its range is a single ratio.
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(read.blockARinfo[i].isSoft, i == 0 || i == 2 || i == 3) << names[i];
  // The reader starts every soft block square; the flows' instance starts
  // it at its least ratio. They agree where that ratio is 1.
  for (int i : {0, 1, 3, 4, 5, 6}) {
    SCOPED_TRACE(names[i]);
    for (int o = 0; o < 8; ++o) {
      EXPECT_FLOAT_EQ(read.currDimensions.blocks[i].width[o],
                      flow->currDimensions.blocks[i].width[o]);
      EXPECT_FLOAT_EQ(read.currDimensions.blocks[i].height[o],
                      flow->currDimensions.blocks[i].height[o]);
    }
  }
  // The soft block has area 10, so a square start gives it a side of sqrt(10), in the turned
  // orientation as well.
  EXPECT_FLOAT_EQ(read.currDimensions.blocks[2].width[0], std::sqrt(10.f));
  EXPECT_FLOAT_EQ(read.currDimensions.blocks[2].height[1], std::sqrt(10.f));
  // A quarter turn inverts the ratios and swaps the ends of the range: 0.5 to 2 becomes 1/2 to
  // 1/0.5, which is the same range again.
  EXPECT_EQ(read.blockARinfo[2].minAR[1], 0.5f);
  EXPECT_EQ(read.blockARinfo[2].maxAR[1], 2.f);
  // A hard block has a single ratio, here 2/3, and the quarter turn makes it 3/2.
  EXPECT_EQ(read.blockARinfo[4].minAR[0], 2.f / 3.f);
  EXPECT_EQ(read.blockARinfo[4].maxAR[1], 1.5f);
}

// The bundled instances: hard blocks only, and soft blocks of one ratio.
TEST(FpBlockFile, BundledInstancesAsTheFlowsReadThem) {
  const std::string data = std::string(ZOV_TEST_DATA) + "/";
  {
    const auto flow = flowTable(data + "n100/n100");
    std::ifstream in(data + "n100/n100.blocks");
    const HardBlockInfoType hard(in, "blocks");
    const MixedBlockInfoType mixed(data + "n100/n100.blocks", "blocks");
    // 100 blocks and two walls.
    ASSERT_EQ(hard.blocks.size(), 102u);
    expectSameSizes(hard, flow->currDimensions);
    expectSameSizes(mixed.currDimensions, flow->currDimensions);
    for (std::size_t i = 0; i < 102; ++i) {
      expectSameRatios(mixed.blockARinfo[i], flow->blockARinfo[i]);
      EXPECT_FALSE(mixed.blockARinfo[i].isSoft);
    }
  }
  const auto flow = flowTable(data + "ami33/ami33");
  const MixedBlockInfoType mixed(data + "ami33/ami33.blocks", "blocks");
  ASSERT_EQ(mixed.blockARinfo.size(), 35u);
  // Only names and ratios are compared for this instance: its blocks are soft, and the two sides
  // may start them in different shapes. The hard reader is not tried, as it refuses soft blocks.
  EXPECT_EQ(mixed.currDimensions.block_names, flow->currDimensions.block_names);
  for (std::size_t i = 0; i < 35; ++i) expectSameRatios(mixed.blockARinfo[i], flow->blockARinfo[i]);
}

TEST(FpBlockFile, TextTable) {
  std::ifstream in(kData + "hard.txt");
  const HardBlockInfoType t(in, "txt");
  EXPECT_FALSE(in.is_open());
  // The text format has no names, so blocks are named by their index; the walls keep theirs.
  const std::vector<std::string> names = {"0", "1", "2", "LEFT", "BOTTOM"};
  EXPECT_EQ(t.block_names, names);
  EXPECT_EQ(t.blocks[0].width[0], 4.f);
  // Orientation 3 is an odd number of quarter turns, so the width of 4 becomes the height.
  EXPECT_EQ(t.blocks[0].height[3], 4.f);
  EXPECT_EQ(t.blocks[2].width[0], 2.5f);
  EXPECT_EQ(t.blocks[2].height[0], 3.f);
  // The left wall has no width and the bottom wall no height, so neither takes room in a packing.
  EXPECT_EQ(t.blocks[3].width[0], 0.f);
  EXPECT_EQ(t.blocks[4].height[0], 0.f);
}

// Names have no length limit; a soft range given upside down is turned
// round; a polygon is reported and taken by its first and third vertex.
TEST(FpBlockFile, LongNamesReversedRangesAndPolygons) {
  const std::string longName(3000, 'n');
  write("long.blocks",
        "h\nNumSoftRectangularBlocks : 0\nNumHardRectilinearBlocks : 1\n"
        "NumTerminals : 0\n" +
            longName + " hardrectilinear 4 (0, 0) (0, 2) (3, 2) (3, 0)\n");
  std::ifstream in("long.blocks");
  const HardBlockInfoType hard(in, "blocks");
  EXPECT_EQ(hard.block_names[0], longName);

  // The range is written as 2 to 0.5. The polygon's first and third vertices are (0, 0) and (3,
  // 2), so it is taken as 3 x 2 although it has six vertices.
  write("mixedLong.blocks",
        "h\nNumSoftRectangularBlocks : 1\nNumHardRectilinearBlocks : 1\nNumTerminals : 0\n" +
            longName + " softrectangular 4 2 0.5\n" +
            "L hardrectilinear 6 (0, 0) (0, 2) (3, 2) (3, 1) (1, 1) (1, 0)\n");
  testing::internal::CaptureStdout();
  const MixedBlockInfoType mixed("mixedLong.blocks", "blocks");
  const std::string out = testing::internal::GetCapturedStdout();
  // The whole output is compared, so the polygon is reported once and the reversed range passes
  // without a word.
  EXPECT_EQ(out,
            "ERROR in parsing .blocks file. rectilinear blocks can be only rectangles for now\n");
  EXPECT_EQ(mixed.currDimensions.block_names[0], longName);
  EXPECT_EQ(mixed.blockARinfo[0].minAR[0], 0.5f);
  EXPECT_EQ(mixed.blockARinfo[0].maxAR[0], 2.f);
  EXPECT_TRUE(mixed.blockARinfo[0].isSoft);
  EXPECT_EQ(mixed.currDimensions.blocks[1].width[0], 3.f);
  EXPECT_EQ(mixed.currDimensions.blocks[1].height[0], 2.f);
  EXPECT_FALSE(mixed.blockARinfo[1].isSoft);
}

namespace {

// Death tests match the error stream against a regular expression, so each special character gets
// a backslash and the message is taken literally. For instance "file." becomes "file\.", which no
// other character in place of the dot can satisfy.
std::string escaped(const std::string& text) {
  std::string r;
  for (char c : text) {
    if (std::string("\\.^$|()[]{}*+?").find(c) != std::string::npos) r += '\\';
    r += c;
  }
  return r;
}

// Two hard blocks and one terminal are announced. A complete file would add two block records and
// a terminal line; the cases below depart from that in one respect or another.
const char* const kHead0 =
    "h\nNumSoftRectangularBlocks : 0\nNumHardRectilinearBlocks : 2\n"
    "NumTerminals : 1\n";
// One soft block, one hard block and one terminal, so three records in all.
const char* const kMixedHead =
    "h\nNumSoftRectangularBlocks : 1\nNumHardRectilinearBlocks : 1\n"
    "NumTerminals : 1\n";
// The opposite corners (0, 0) and (2, 1) make a block of 2 x 1.
const char* const kBlockA = "a hardrectilinear 4 (0, 0) (0, 1) (2, 1) (2, 0)\n";
// Area 4, with aspect ratios from 1 to 2.
const char* const kBlockS = "s softrectangular 4 1 2\n";

// Chooses both the table class and the format name passed to it.
enum class Reader { HardBlocks, HardTxt, Mixed };

// A file's text with the reader to try on it and the message expected, given without its line end;
// the first member only labels the case in a failure report.
struct BadFile {
  const char* what;
  Reader reader;
  std::string text;
  std::string message;
};

void readTable(const BadFile& c) {
  // A death test sees the error stream only, so standard output is sent there. It is never put
  // back, which is harmless as this runs in a child process that ends here.
  std::cout.rdbuf(std::cerr.rdbuf());
  write("bad", c.text);
  if (c.reader == Reader::Mixed) {
    // Constructing the table is the whole test. If the reader accepted the file, this function
    // would return and the death test would fail.
    const MixedBlockInfoType t("bad", "blocks");
  } else {
    std::ifstream in("bad");
    const HardBlockInfoType t(in, c.reader == Reader::HardTxt ? "txt" : "blocks");
  }
}

}  // namespace

// Every fault ends the run with status 1 and its message, on standard
// output, which the dying child sends to the error stream.
TEST(FpBlockFileDeathTest, MalformedFiles) {
  const std::string tooMany = "ERROR: too many hard block specified.";
  const std::string polygon =
      "ERROR in parsing .blocks file. rectilinear blocks can be only rectangles for now";
  // The final period is left off because only the hard reader prints one after this text; its
  // cases add it.
  const std::string hardVertex =
      "ERROR in parsing .blocks file while processing hardrectilinear blocks";
  // The readers tally differently. The hard one counts blocks and terminals apart, so one block
  // and one terminal give "1 vs. 2"; the mixed one counts all records together, so two of 1 + 1 +
  // 1 give "2 vs 3". Block numbers in text tables start at 0. The cases without a finite value
  // overflow a float: the inverse of 1e-45, the area 1e30 * 1e30, and the ratio 1e30 / 1e-30,
  // whose area is an ordinary 1.
  const std::vector<BadFile> cases = {
      {"no counts", Reader::HardBlocks, "h\nNumHard : 3\n", "ERROR in parsing .blocks file."},
      {"count unreadable", Reader::HardBlocks, "h\nNumSoftRectangularBlocks : x\n",
       "ERROR in parsing .blocks file."},
      {"count missing", Reader::HardBlocks, "h\nNumSoftRectangularBlocks : 0\nNumTerminals : 0\n",
       "ERROR in parsing .blocks file."},
      {"count in a comment", Reader::HardBlocks, "h\n# NumSoftRectangularBlocks : 0\n",
       "ERROR in parsing .blocks file."},
      {"soft count", Reader::HardBlocks,
       "h\nNumSoftRectangularBlocks : 1\nNumHardRectilinearBlocks : 0\n",
       "ERROR: soft block packing is not supported for now."},
      {"soft record", Reader::HardBlocks, std::string(kHead0) + kBlockS,
       "ERROR: soft block packing is not supported now."},
      {"triangle", Reader::HardBlocks,
       std::string(kHead0) + "t hardrectilinear 3 (0, 0) (0, 1) (1, 1)\n", polygon},
      {"bad vertex", Reader::HardBlocks,
       std::string(kHead0) + "t hardrectilinear 4 (0, 0) (0, 1) (1, zz) (1, 0)\n",
       hardVertex + "."},
      {"short vertex list", Reader::HardBlocks,
       std::string(kHead0) + kBlockA + "t hardrectilinear 4 (0, 0) (0, 1)\n", hardVertex + "."},
      {"empty block", Reader::HardBlocks,
       std::string(kHead0) + "t hardrectilinear 4 (0, 0) (0, 1) (0, 1) (0, 0)\n", hardVertex + "."},
      {"too many", Reader::HardBlocks, std::string(kHead0) + kBlockA + kBlockA + kBlockA, tooMany},
      {"type", Reader::HardBlocks, std::string(kHead0) + "x blob\n",
       "ERROR: invalid block type: blob"},
      {"record cut short", Reader::HardBlocks, std::string(kHead0) + kBlockA + "lonely",
       "ERROR in parsing .blocks file."},
      {"too few", Reader::HardBlocks, std::string(kHead0) + kBlockA + "p terminal\n",
       "ERROR in parsing .blocks file. # blocks do not tally 1 vs. 2"},
      {"terminals", Reader::HardBlocks, std::string(kHead0) + kBlockA + kBlockA,
       "ERROR in parsing .blocks file. # terminals do not tally 0 vs. 1"},
      {"more terminals", Reader::HardBlocks,
       std::string(kHead0) + kBlockA + "p terminal\n" + kBlockA + "q terminal\n",
       "ERROR in parsing .blocks file. # terminals do not tally 2 vs. 1"},
      {"count", Reader::HardTxt, "many\n1 1\n", "ERROR: cannot read the block count."},
      {"negative count", Reader::HardTxt, "-1\n", "ERROR: cannot read the block count."},
      {"size", Reader::HardTxt, "3\n1 1\n2 x\n3 3\n", "ERROR: cannot read block no.1"},
      {"negative size", Reader::HardTxt, "2\n1 -1\n2 2\n", "ERROR: cannot read block no.0"},
      {"sizes missing", Reader::HardTxt, "3\n1 1\n2 2\n", "ERROR: cannot read block no.2"},
      {"more sizes than counted", Reader::HardTxt, "2\n1 1\n2 2\n3 3\n",
       "ERROR: the file holds more than the 2 blocks counted."},
      {"a word after the sizes", Reader::HardTxt, "2\n1 1\n2 2 end\n",
       "ERROR: the file holds more than the 2 blocks counted."},
      {"mixed too many", Reader::Mixed, std::string(kMixedHead) + kBlockS + kBlockA + kBlockS,
       tooMany},
      {"mixed line", Reader::Mixed,
       std::string(kMixedHead) + kBlockS + "t hardrectilinear 2 (0, 0) (1, 1)\n", polygon},
      {"mixed bad vertex", Reader::Mixed,
       std::string(kMixedHead) + kBlockS + "t hardrectilinear 4 (0, 0) (0, 1) (1, 1 (1, 0)\n",
       hardVertex},
      {"mixed soft number", Reader::Mixed, std::string(kMixedHead) + "s softrectangular 4 one 2\n",
       "ERROR in parsing .blocks file while processing softrectangular blocks"},
      {"mixed negative area", Reader::Mixed, std::string(kMixedHead) + "s softrectangular -4 1 2\n",
       "ERROR in parsing .blocks file: area of block s not above 0"},
      // Blocks that would make every annealing cost NaN.
      {"mixed soft area 0", Reader::Mixed,
       std::string(kMixedHead) + "s softrectangular 0 1 2\n" + kBlockA + "p terminal\n",
       "ERROR in parsing .blocks file: area of block s not above 0"},
      {"mixed soft ratio 0", Reader::Mixed, std::string(kMixedHead) + "s softrectangular 4 0 2\n",
       "ERROR in parsing .blocks file: aspect ratio of block s not above 0"},
      {"mixed soft ratio with no finite inverse", Reader::Mixed,
       std::string(kMixedHead) + "s softrectangular 4 1e-45 2\n" + kBlockA + "p terminal\n",
       "ERROR in parsing .blocks file: block s has no finite size for its area and aspect ratios"},
      {"mixed hard area with no finite value", Reader::Mixed,
       std::string(kMixedHead) + kBlockS +
           "t hardrectilinear 4 (0, 0) (0, 1e30) (1e30, 1e30) (1e30, 0)\np terminal\n",
       "ERROR in parsing .blocks file: block t has no finite size for its area and aspect ratios"},
      {"mixed hard ratio with no finite value", Reader::Mixed,
       std::string(kMixedHead) + kBlockS +
           "t hardrectilinear 4 (0, 0) (0, 1e-30) (1e30, 1e-30) (1e30, 0)\np terminal\n",
       "ERROR in parsing .blocks file: block t has no finite size for its area and aspect ratios"},
      {"mixed type", Reader::Mixed, std::string(kMixedHead) + "x blob\n",
       "ERROR: invalid block type: blob"},
      {"type with a control byte", Reader::HardBlocks, std::string(kHead0) + "x bl\x1b[2Job\n",
       "ERROR: invalid block type: bl\\x1b[2Job"},
      {"mixed too few", Reader::Mixed, std::string(kMixedHead) + kBlockS + "p terminal\n",
       "ERROR in parsing .blocks file. No: of blocks do not tally 2 vs 3"},
      {"mixed terminals", Reader::Mixed, std::string(kMixedHead) + kBlockS + kBlockA,
       "ERROR in parsing .blocks file. No: of blocks do not tally 2 vs 3"},
      {"mixed no counts", Reader::Mixed, "h\n", "ERROR in parsing .blocks file."},
  };
  for (const BadFile& c : cases) {
    SCOPED_TRACE(c.what);
    // The newline pins the end of the message. Without it the short "ERROR in parsing .blocks
    // file." would also match longer messages that begin the same way. Asking for status 1 rules
    // out a crash by signal.
    EXPECT_EXIT(readTable(c), testing::ExitedWithCode(1), escaped(c.message) + "\n");
  }
}

TEST(FpBlockFileDeathTest, FormatsAndStreams) {
  // A well-formed file, so that in the format cases below the format name is the only thing to
  // object to.
  write("ok.blocks", std::string(kMixedHead) + kBlockS + kBlockA + "p terminal\n");
  // Takes the failing action as a function, so each case can build its own stream or table inside
  // the child.
  auto dies = [](const std::function<void()>& f, const std::string& message) {
    EXPECT_EXIT(
        {
          std::cout.rdbuf(std::cerr.rdbuf());
          f();
        },
        testing::ExitedWithCode(1), escaped(message) + "\n");
  };
  // This reader opens the file itself and so can name it and give the system's reason; the readers
  // handed a stream below cannot.
  dies([] { MixedBlockInfoType t("missing.blocks", "blocks"); },
       "ERROR: cannot open file missing.blocks: No such file or directory");
  dies([] { MixedBlockInfoType t("ok.blocks", "txt"); }, "Sorry, .txt format isn't supported now.");
  dies([] { MixedBlockInfoType t("ok.blocks", "pdf"); }, "ERROR: invalid format: pdf");
  dies(
      [] {
        std::ifstream in("ok.blocks");
        HardBlockInfoType t(in, "pdf");
      },
      "ERROR: invalid format: pdf");
  dies(
      [] {
        std::ifstream in("missing.blocks");
        HardBlockInfoType t(in, "blocks");
      },
      "ERROR: .blocks file could not be opened successfully");
  dies(
      [] {
        // A table made for no blocks, so that the parsing step can be called directly on a stream
        // that never opened.
        MixedBlockInfoType t(0);
        std::ifstream in("missing.blocks");
        t.ParseBlocks(in);
      },
      "ERROR: .blocks file could not be opened successfully");
  // The same file reads.
  const MixedBlockInfoType t("ok.blocks", "blocks");
  // The soft block, the hard block and the two walls. The terminal is counted while reading but
  // gets no entry.
  EXPECT_EQ(t.blockARinfo.size(), 4u);
}

// Files the flows' reader takes are read alike: hard-block vertices from any
// corner give their bounding box, and a '#' after a record starts a comment.
TEST(FpBlockFile, ValidFilesAsTheFlowsReadThem) {
  // Opposite corners may come in any order, so the sizes are absolute differences: (7, 1) and (2,
  // 9) give 5 x 8, (0, 4) and (6, 2) give 6 x 2. The terminals stand between blocks to show that
  // they do not shift the blocks' indices.
  const struct {
    const char* what;
    bool soft;
    std::string blocks;
  } cases[] = {
      {"other corners", false,
       "h\nNumSoftRectangularBlocks : 0\nNumHardRectilinearBlocks : 3\nNumTerminals : 0\n"
       "a hardrectilinear 4 (5, 3) (5, 0) (0, 0) (0, 3)\n"
       "b hardrectilinear 4 (7, 1) (2, 1) (2, 9) (7, 9)\n"
       "c hardrectilinear 4 (0, 4) (6, 4) (6, 2) (0, 2)\n"},
      {"comments after records", false,
       "h\nNumSoftRectangularBlocks : 0 # none\nNumHardRectilinearBlocks : 2\n"
       "NumTerminals : 1   # one pad\n"
       "a hardrectilinear 4 (0, 0) (0, 3) (5, 3) (5, 0) # the big one\n"
       "p terminal\t# a pad\n"
       "b hardrectilinear 4 (0, 0) (0, 1) (2, 1) (2, 0)#glued\n"},
      {"mixed, other corners and comments", true,
       "h\nNumSoftRectangularBlocks : 1\nNumHardRectilinearBlocks : 2\nNumTerminals : 1\n"
       "s softrectangular 9 1 1 # square\n"
       "a hardrectilinear 4 (5, 3) (5, 0) (0, 0) (0, 3) # 5 x 3\n"
       "p terminal # pad\n"
       "b hardrectilinear 4 (3, 2) (3, 0) (0, 0) (0, 2)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The DB loads four files by base name, so the other three are written as well, with no nets
    // and no weights. Each case overwrites the files of the one before.
    write("valid.blocks", c.blocks);
    // The flow's reader needs every terminal placed.
    write("valid.pl", c.blocks.find("p terminal") == std::string::npos ? "h\n" : "h\np 0 0\n");
    write("valid.nets", "h\nNumNets : 0\nNumPins : 0\n");
    write("valid.wts", "h\n");
    const auto flow = flowTable("valid");
    testing::internal::CaptureStdout();
    const MixedBlockInfoType mixed("valid.blocks", "blocks");
    testing::internal::GetCapturedStdout();
    // In the test body a fatal assertion ends the test, so the ratios below are not indexed when
    // the tables list different blocks.
    ASSERT_EQ(mixed.currDimensions.block_names, flow->currDimensions.block_names);
    // Sizes can be compared here even for the soft block: its only ratio is 1, so both sides start
    // it as a 3 x 3 square.
    expectSameSizes(mixed.currDimensions, flow->currDimensions);
    for (std::size_t i = 0; i < flow->blockARinfo.size(); ++i)
      expectSameRatios(mixed.blockARinfo[i], flow->blockARinfo[i]);
    // The hard reader exits on a soft block, which would end the whole test program.
    if (c.soft) continue;
    std::ifstream in("valid.blocks");
    const HardBlockInfoType hard(in, "blocks");
    expectSameSizes(hard, flow->currDimensions);
  }
}
