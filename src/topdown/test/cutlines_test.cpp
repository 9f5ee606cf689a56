/*
 * Checks how the placer reads predetermined cut lines from a text file and finds them again by bin
 * name. An entry is a key, made of the bin name and one direction character, followed by a
 * position. The fixture sets up a placer without running it, and its read helper writes a text to
 * a scratch file, has it parsed and returns what was printed. Tests that parse several texts empty
 * the entry list in between, so that a case sees only its own entries.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "tdTestUtil.h"
#include "topdown/brovaPlacer.h"

namespace {

struct CutlineFixture : testing::Test {
  void SetUp() override {
    tdtest::Design d;
    d.nodes = {{"a0", 2, 10}, {"a1", 2, 10}};
    d.nets = {{{"a0"}, {"a1"}}};
    rbp = tdtest::load(d.write(dir));
    testing::internal::CaptureStdout();
    // The quiet parameters also turn off the reading of the fixed file name, as the last test
    // shows, so the list starts empty.
    placer =
        std::make_unique<BrovaPlacer>(*rbp, tdtest::quiet(), nullptr, BrovaPlacer::SetupOnly{});
    testing::internal::GetCapturedStdout();
  }
  // Reads a file of the given text; returns standard output and error.
  std::pair<std::string, std::string> read(const std::string& text) {
    const std::string f = dir / "cuts.txt";
    zovtest::writeText(f, text);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    placer->readCutlineFile(f);
    std::string out = testing::internal::GetCapturedStdout();
    return {out, testing::internal::GetCapturedStderr()};
  }
  // Members are destroyed in reverse order: the placer goes before the placement it was built on,
  // and the directory goes last.
  zovtest::ScratchDir dir;
  std::unique_ptr<RBPlacement> rbp;
  std::unique_ptr<BrovaPlacer> placer;
};

// Only a capital V means vertical; H, x and a small v all give a horizontal cut. Pairs may share a
// line or be split over two. If two keys fit the bin, the first in the file wins, and BIN_H0H does
// not answer for BIN.
TEST_F(CutlineFixture, DirectionsAndPositions) {
  struct Case {
    const char* text;
    const char* bin;
    bool found;
    bool horizontal;
    double position;
  } cases[] = {
      {"BINV 1000\n", "BIN", true, false, 1000},
      {"BINH 200\n", "BIN", true, true, 200},
      {"BINx 200\n", "BIN", true, true, 200},
      {"BINv 200\n", "BIN", true, true, 200},
      {"BINH 5\nBINV 7\n", "BIN", true, true, 5},
      {"BINV 10 BINH 20\n", "BIN", true, false, 10},
      {"BIN 10\n", "BIN", false, false, 0},
      {"BIN_H0V\n  -3.5\n", "BIN_H0", true, false, -3.5},
      {"\n\n   \t\n", "BIN", false, false, 0},
      {"", "BIN", false, false, 0},
      {"BIN_H0H 1e3\r\nBINV 4", "BIN", true, false, 4},
  };
  for (const Case& c : cases) {
    placer->_predeterminedCutlines.clear();
    read(c.text);
    // The odd start values show that a failed lookup leaves both outputs untouched.
    double pos = -77;
    bool horizontal = true;
    const bool found = placer->isCutlinePredetermined(c.bin, pos, horizontal);
    EXPECT_EQ(found, c.found) << c.text;
    if (found) {
      EXPECT_EQ(horizontal, c.horizontal) << c.text;
      EXPECT_EQ(pos, c.position) << c.text;
    } else {
      EXPECT_EQ(pos, -77) << c.text;
      EXPECT_TRUE(horizontal) << c.text;
    }
  }
}

TEST_F(CutlineFixture, OneEntryPerPairInFileOrderAndANotice) {
  const auto [out, err] = read("BINV 10 BINH 20\nBIN_V0H 3\n");
  ASSERT_EQ(placer->_predeterminedCutlines.size(), 3u);
  // The stored key keeps its direction character; it is split off only at lookup.
  EXPECT_EQ(placer->_predeterminedCutlines[1].first, "BINH");
  EXPECT_EQ(placer->_predeterminedCutlines[1].second, 20.0);
  EXPECT_NE(out.find("Read 3 predetermined cut lines from " + dir / "cuts.txt"), std::string::npos);
  EXPECT_TRUE(err.empty());
}

TEST_F(CutlineFixture, GarbageStopsReadingWithAWarningAndKeepsEarlierEntries) {
  // In the first text BINx 7 is well formed but comes after the bad number, so it is not read. The
  // second text ends before the number.
  for (const char* text : {"BINH 5\nBINV abc\nBINx 7\n", "BINH 5 BINV"}) {
    placer->_predeterminedCutlines.clear();
    const auto [out, err] = read(text);
    ASSERT_EQ(placer->_predeterminedCutlines.size(), 1u) << text;
    EXPECT_EQ(placer->_predeterminedCutlines[0].first, "BINH");
    EXPECT_NE(err.find("key BINV has no readable number"), std::string::npos) << err;
    EXPECT_NE(out.find("Read 1 predetermined cut lines"), std::string::npos);
  }
}

TEST_F(CutlineFixture, MissingFileIsSilent) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  // The file is optional, so its absence is no reason for a warning.
  placer->readCutlineFile(dir / "none.txt");
  EXPECT_TRUE(testing::internal::GetCapturedStdout().empty());
  EXPECT_TRUE(testing::internal::GetCapturedStderr().empty());
  EXPECT_TRUE(placer->_predeterminedCutlines.empty());
}

TEST_F(CutlineFixture, SetUpReadsTheFixedNameUnlessTurnedOff) {
  // The name is relative to the working directory, so the file must exist before the placers are
  // built and be gone before other tests build theirs.
  zovtest::writeText("./preDeterminedCutlines.txt", "BINV 12\n");
  testing::internal::CaptureStdout();
  BrovaPlacer withFile(*rbp, tdtest::params({"-verb", "0_0_0"}), nullptr, BrovaPlacer::SetupOnly{});
  BrovaPlacer without(*rbp, tdtest::quiet(), nullptr, BrovaPlacer::SetupOnly{});
  const std::string out = testing::internal::GetCapturedStdout();
  std::filesystem::remove("preDeterminedCutlines.txt");
  EXPECT_EQ(withFile._predeterminedCutlines.size(), 1u);
  EXPECT_TRUE(without._predeterminedCutlines.empty());
  // The notice appears even at verbosity 0_0_0.
  EXPECT_NE(out.find("Read 1 predetermined cut lines from preDeterminedCutlines.txt"),
            std::string::npos);
}

}  // namespace
