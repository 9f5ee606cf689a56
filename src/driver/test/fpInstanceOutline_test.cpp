// The fixed outline of a floorplanning instance: values no run can use and
// outlines too small for the blocks are refused before any file is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "runVantor.h"

namespace fs = std::filesystem;

namespace {

const std::string kN100 = std::string(ZOV_SOURCE_DIR) + "/src/floorplanner/test/data/n100/n100";

// n100's three files in a directory of their own.
fs::path instanceDir(const std::string& name) {
  const fs::path dir = fs::absolute(name);
  fs::create_directories(dir);
  for (const char* ext : {".blocks", ".nets", ".pl"})
    fs::copy_file(kN100 + ext, dir / (std::string("n100") + ext));
  return dir;
}

// The files in dir; the seed record, which a run that has started keeps,
// counts only `withSeeds`.
std::set<std::string> filesIn(const fs::path& dir, bool withSeeds) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (withSeeds || (name != "seeds.in" && name != "seeds.out")) names.insert(name);
  }
  return names;
}

TEST(FpInstanceOutline, RefusedBeforeAnyFileIsWritten) {
  const std::string ar = "an aspect ratio from 0.1 to 10 is expected";
  const std::string ws = "a percentage above -100 up to 1000 is expected";
  const std::string full = "Cannot place n100.blocks: its blocks take an area of 179501 but the ";
  const struct {
    std::vector<std::string> args;
    std::string message;
    bool started = false;  // refused by the design check, after the seed is fixed
  } cases[] = {
      {{"-AR", "0"}, "Bad value \"0\" for option -AR: " + ar},
      {{"-AR", "-1"}, "Bad value \"-1\" for option -AR: " + ar},
      {{"-maxWS", "-200"}, "Bad value \"-200\" for option -maxWS: " + ws},
      {{"-maxWS", "-100"}, "Bad value \"-100\" for option -maxWS: " + ws},
      {{"-maxWS", "1e9"}, "Bad value \"1e9\" for option -maxWS: " + ws},
      {{"-maxWS", "-5"},
       full + "rows of its outline (413 by 413 for aspect ratio 1 and whitespace -5 %) only "
              "170569 (utilisation 105.2 %); no legal placement exists",
       true},
      // Rows 13.4 high and 134 long: n100's first block (43 by 33) fits in
      // neither orientation.
      {{"-AR", "10", "-maxWS", "-99"},
       "Cannot place n100.blocks: its block sb0 (43 by 33) fits the rows of its outline (134 by "
       "13.4 for aspect ratio 10 and whitespace -99 %) in no orientation",
       true},
  };
  unsigned k = 0;
  for (const auto& [args, message, started] : cases) {
    SCOPED_TRACE(message);
    const fs::path dir = instanceDir("refused" + std::to_string(k++));
    const std::set<std::string> before = filesIn(dir, !started);
    // A refused option leaves no file at all, not even the seed record.
    std::vector<std::string> all = {"-f", "n100"};
    if (started) all.insert(all.end(), {"-seed", "1"});
    all.insert(all.end(), args.begin(), args.end());
    const VantorResult r = runVantor(dir, all);
    EXPECT_EQ(r.status, 1) << r.out.substr(0, 2000) << r.err;
    EXPECT_NE((r.out + r.err).find(message), std::string::npos) << r.out << r.err;
    EXPECT_EQ(filesIn(dir, !started), before);
  }
}

// A pin farther beyond its block than the outline and pads reach is refused
// naming the instance's own .nets file and line, not the converted one.
TEST(FpInstanceOutline, PinBeyondTheLayoutNamesTheInstancesNetFile) {
  const fs::path dir = instanceDir("farPin");
  std::string nets = readFile(dir / "n100.nets");
  const std::string pin = "NetDegree : 2\np1 B\nsb26 B\n";
  ASSERT_EQ(nets.find(pin), nets.find("NetDegree : 2"));
  nets.replace(nets.find(pin), pin.size(), "NetDegree : 2\np1 B\nsb26 B : %0 %2000\n");
  std::ofstream(dir / "n100.nets", std::ios::binary) << nets;
  const std::set<std::string> before = filesIn(dir, false);
  const VantorResult r = runVantor(dir, {"-f", "n100", "-seed", "1"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("Error in .nets: the pin of block sb26 at offset (0 %, 2000 %) of its size "
                       "from its centre lies 780 beyond the block along y, more than the "
                       "layout's height "),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("no placement can hold it (in n100.nets, line 7)"), std::string::npos)
      << r.err;
  EXPECT_EQ(filesIn(dir, false), before);
}

TEST(FpInstanceOutline, HelpListsTheOutlineWithItsRanges) {
  const VantorResult r = runVantor("help", {"-help"});
  ASSERT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("   -AR float        (aspect ratio, from 0.1 to 10; default 1)\n"),
            std::string::npos);
  EXPECT_NE(r.out.find("   -maxWS float     (whitespace in % of the blocks' area, above -100 up "
                       "to 1000: at most 11 times that area; default 15)\n"),
            std::string::npos);
}

}  // namespace
