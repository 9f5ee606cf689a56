// Memory that runs out at the end of a run, in a build of the program whose
// allocations fail at a point of its output that the test names: the
// finished placement is written or kept, the save's line says which, and the
// run ends through the one out-of-memory report with exit status 1.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runVantor.h"

namespace fs = std::filesystem;

namespace {

const std::string kData = std::string(ZOV_SOURCE_DIR) + "/src/lefdef/test/data";
const char* const kOutOfMemory = "Vantor has run out of memory. Exiting.\n";

std::vector<std::string> filesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  return names;
}

struct Design {
  const char* name;
  std::vector<std::string> args;  // -f and its options
};

// gcd from LEF/DEF, saved as DEF; the tiny Bookshelf design, saved as .pl.
Design gcd(const fs::path& dir, std::vector<std::string> options = {}) {
  fs::create_directories(dir);
  std::ofstream(dir / "d.aux") << "LEFDEFq : " << kData << "/lib45.lef " << kData << "/gcd.def\n";
  std::vector<std::string> args = {"-f", "d.aux", "-save", "-noRowIroning", "-seed", "1"};
  args.insert(args.end(), options.begin(), options.end());
  return {"gcd", args};
}

Design tiny(const fs::path& dir) {
  copyTinyDesign(dir);
  return {"tiny", {"-f", "tiny.aux", "-save", "-seed", "1"}};
}

// The run with its allocations failing `times` times (0: always) from the
// `skip`+1-th one after its standard output ends with `after`; TMPDIR is
// dir/tmp.
VantorResult runFailing(const fs::path& dir, const Design& d, const std::string& after,
                        unsigned skip, unsigned times = 1) {
  fs::create_directories(dir / "tmp");
  const std::string env = "TMPDIR='" + fs::absolute(dir / "tmp").string() +
                          "' ZOV_ALLOC_FAIL_AFTER='" + after +
                          "' ZOV_ALLOC_FAIL_SKIP=" + std::to_string(skip) +
                          " ZOV_ALLOC_FAIL_TIMES=" + std::to_string(times) +
                          "; export TMPDIR ZOV_ALLOC_FAIL_AFTER ZOV_ALLOC_FAIL_SKIP "
                          "ZOV_ALLOC_FAIL_TIMES;";
  return runProgram(ZOV_VANTOR_ALLOCFAIL, dir, d.args, env);
}

// What no run leaves: scratch files of DEF writing, files in TMPDIR but a
// kept placement.
void expectNoScratch(const fs::path& dir) {
  for (const std::string& n : filesIn(dir)) {
    EXPECT_EQ(n.find("tempdef"), std::string::npos) << n;
    EXPECT_EQ(n.find(".tmp"), std::string::npos) << n;
    EXPECT_EQ(n.rfind("out.def.", 0), std::string::npos) << n;
  }
}

// The placement of a run with memory to spare, as .pl lines and DEF text.
struct Reference {
  std::string pl;
  std::string def;
};
Reference reference(const fs::path& dir, Design d) {
  d.args.push_back("-savePl");
  const VantorResult r = runVantor(dir, d.args);
  EXPECT_EQ(r.status, 0) << r.err;
  Reference ref{placedLines(dir / "out.pl"), ""};
  if (fs::exists(dir / "out.def")) ref.def = readFile(dir / "out.def");
  EXPECT_FALSE(ref.pl.empty());
  return ref;
}

// The DEF written at the end runs out of memory: its line says "failed",
// the placement is kept beside it as out.pl, and the run ends as out of
// memory. With -keepDB the DEF comes from the database instead.
TEST(VantorOutOfMemory, ADEFThatRunsOutOfMemoryKeepsThePlacementBesideIt) {
  const Reference ref = reference("ref-gcd", gcd("ref-gcd"));
  const struct {
    std::vector<std::string> options;
    unsigned skip;
  } cases[] = {{{}, 0}, {{}, 19}, {{}, 1000}, {{"-keepDB"}, 0}, {{"-keepDB"}, 1000}};
  unsigned k = 0;
  for (const auto& c : cases) {
    const fs::path dir = "def" + std::to_string(k++);
    SCOPED_TRACE(dir.string() + " skip " + std::to_string(c.skip));
    const VantorResult r = runFailing(dir, gcd(dir, c.options), "Saving out.def ... ", c.skip);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.out.find("Saving out.def ... failed\n"), std::string::npos);
    EXPECT_EQ(r.out.find("Saving out.def ... ok"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "out.def"));
    EXPECT_NE(r.err.find("The finished placement is saved in out.pl instead."), std::string::npos)
        << r.err;
    ASSERT_TRUE(fs::exists(dir / "out.pl"));
    EXPECT_EQ(placedLines(dir / "out.pl"), ref.pl);
    EXPECT_TRUE(r.out.ends_with(kOutOfMemory)) << r.out.substr(r.out.size() - 200);
    EXPECT_TRUE(fs::is_empty(dir / "tmp"));
    expectNoScratch(dir);
  }
  // The first allocation of the writing fails: memory is the reason given.
  const VantorResult r = runFailing("def-first", gcd("def-first"), "Saving out.def ... ", 0);
  EXPECT_NE(r.err.find("Cannot write DEF file out.def: out of memory\nThe finished placement is "
                       "saved in out.pl instead."),
            std::string::npos)
      << r.err;
}

// A .pl output that runs out of memory while it is written leaves no part of
// itself; the placement is kept in the temporary directory.
TEST(VantorOutOfMemory, APlThatRunsOutOfMemoryIsKeptInTheTemporaryDirectory) {
  const Reference ref = reference("ref-tiny", tiny("ref-tiny"));
  for (const unsigned skip : {0u, 4u, 10u}) {
    const fs::path dir = "pl" + std::to_string(skip);
    SCOPED_TRACE(dir.string());
    const VantorResult r = runFailing(dir, tiny(dir), "Saving out.pl ... ", skip);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.out.find("Saving out.pl ... failed\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "out.pl"));
    const std::vector<std::string> kept = filesIn(dir / "tmp");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].rfind("out.pl.", 0), 0u) << kept[0];
    const fs::path keptPath = fs::absolute(dir / "tmp" / kept[0]);
    EXPECT_NE(r.err.find("Cannot write out.pl: out of memory\nThe finished placement is saved in " +
                         keptPath.string() + " instead."),
              std::string::npos)
        << r.err;
    EXPECT_EQ(placedLines(keptPath), ref.pl);
    EXPECT_TRUE(r.out.ends_with(kOutOfMemory));
  }
}

// The Steiner estimates after placement run out of memory (the package's
// first arrays, and its triples): the placement is saved all the same, and
// the run ends as out of memory, not with a message of the package.
TEST(VantorOutOfMemory, AnEstimateThatRunsOutOfMemoryCostsNoOutput) {
  const Reference ref = reference("ref-gcd", gcd("ref-gcd"));
  ASSERT_FALSE(ref.def.empty());
  for (const unsigned skip : {0u, 2u, 5u}) {
    const fs::path dir = "estimate" + std::to_string(skip);
    SCOPED_TRACE(dir.string());
    const VantorResult r = runFailing(dir, gcd(dir), "  Routed WL estimate (Trinex) : ", skip);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.err.find("Cannot allocate memory"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("  Routed WL estimate (Trinex) : \n The reports of the run were cut "
                         "short; its finished placement is saved first\nSaving out.def ... ok\n"),
              std::string::npos);
    EXPECT_EQ(readFile(dir / "out.def"), ref.def);
    EXPECT_TRUE(r.out.ends_with(kOutOfMemory));
    expectNoScratch(dir);
  }
  // Without -save nothing is saved, and nothing says so.
  Design noSave = gcd("estimateNoSave");
  noSave.args.erase(noSave.args.begin() + 2);
  const VantorResult r =
      runFailing("estimateNoSave", noSave, "  Routed WL estimate (Trinex) : ", 0);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.out.find("finished placement is saved first"), std::string::npos);
  EXPECT_TRUE(r.out.ends_with(kOutOfMemory));
}

// No allocation succeeds after the DEF's save begins: the placement cannot
// be kept, the report says so, and nothing half written stays.
TEST(VantorOutOfMemory, WhenNothingCanBeKeptTheReportSaysSo) {
  for (const auto& [name, after] :
       {std::pair<const char*, const char*>{"gcd", "Saving out.def ... "},
        {"tiny", "Saving out.pl ... "}}) {
    const fs::path dir = std::string("nothing-") + name;
    SCOPED_TRACE(dir.string());
    const Design d = std::string(name) == "gcd" ? gcd(dir) : tiny(dir);
    const VantorResult r = runFailing(dir, d, after, 0, 0);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.out.find(std::string(after) + "failed\n"), std::string::npos);
    EXPECT_NE(r.err.find("Nor can the finished placement be saved: out of memory"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists(dir / "out.def"));
    EXPECT_FALSE(fs::exists(dir / "out.pl"));
    EXPECT_TRUE(fs::is_empty(dir / "tmp"));
    EXPECT_TRUE(r.out.ends_with(kOutOfMemory));
    expectNoScratch(dir);
  }
}

}  // namespace
