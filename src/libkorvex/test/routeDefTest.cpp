// The routing host on a real library and design: gcd over the 45 nm cells,
// its unplaced components put in rows by the test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "testsupport/testFiles.h"

namespace {

using zovtest::benchTool;
using zovtest::readText;
using zovtest::writeText;

const std::string kLef = std::string(ZOV_LEFDEF_DATA) + "/lib45.lef";
const std::string kDef = std::string(ZOV_LEFDEF_DATA) + "/gcd.def";

// Every component without a placement goes into the core rows, spread
// column by column over the 85 rows.
std::string placeInRows(const std::string& def) {
  std::istringstream in(def);
  std::ostringstream out;
  const std::regex unplaced(R"(^- (\S+) (\S+) ;\s*$)");
  std::string line;
  bool inComponents = false;
  unsigned i = 0;
  while (std::getline(in, line)) {
    if (line.rfind("COMPONENTS", 0) == 0) inComponents = true;
    if (line.rfind("END COMPONENTS", 0) == 0) inComponents = false;
    std::smatch m;
    if (inComponents && std::regex_match(line, m, unplaced)) {
      const unsigned row = i % 85, col = i / 85;
      ++i;
      line = "- " + m[1].str() + " " + m[2].str() + " + PLACED ( " +
             std::to_string(28000 + col * 60 * 380) + " " + std::to_string(28000 + 2800 * row) +
             " ) N ;";
    }
    out << line << '\n';
  }
  return out.str();
}

struct ToolRun {
  int status;
  std::string out, err;
};

ToolRun routeDef(const std::string& args) {
  const std::string tool = benchTool("route_def");
  const std::string cmd = tool + " " + args + " > out.txt 2> err.txt";
  const int rc = std::system(cmd.c_str());
  return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, readText("out.txt"), readText("err.txt")};
}

// The overflow column of the router's per-layer table, summed.
long layerTableOverflow(const std::string& out) {
  const std::regex row(
      R"(\n  \S+ +[HV] use +[0-9.]+% \([0-9]+ of [0-9]+ tracks\), overflow ([0-9]+))");
  long sum = 0;
  for (std::sregex_iterator it(out.begin(), out.end(), row), end; it != end; ++it) {
    sum += std::stol((*it)[1].str());
  }
  return sum;
}

// M1 and M3 horizontal, M2 vertical, all at a pitch of 1 um; with one track
// per gcell the die is a row of three gcells. M1 keeps 10 % of its one track:
// no capacity; M3 gives each edge one track.
const char* kRowLef = R"(VERSION 5.8 ;
UNITS
  DATABASE MICRONS 1000 ;
END UNITS
LAYER M1
  TYPE ROUTING ;
  DIRECTION HORIZONTAL ;
  PITCH 1 ;
  WIDTH 0.1 ;
END M1
LAYER M2
  TYPE ROUTING ;
  DIRECTION VERTICAL ;
  PITCH 1 ;
  WIDTH 0.1 ;
END M2
LAYER M3
  TYPE ROUTING ;
  DIRECTION HORIZONTAL ;
  PITCH 1 ;
  WIDTH 0.1 ;
END M3
MACRO BUF
  CLASS CORE ;
  SIZE 0.2 BY 1 ;
  PIN A
    DIRECTION INPUT ;
    PORT
      LAYER M1 ;
        RECT 0.05 0.4 0.1 0.6 ;
    END
  END A
  PIN Z
    DIRECTION OUTPUT ;
    PORT
      LAYER M1 ;
        RECT 0.1 0.4 0.15 0.6 ;
    END
  END Z
END BUF
END LIBRARY
)";

// n1 crosses both edges, n2 the first one; n3 lies in the last gcell, where
// it counts on the 2-D edge beside it but takes no layer.
const char* kRowDef = R"(VERSION 5.8 ;
DESIGN row ;
UNITS DISTANCE MICRONS 1000 ;
DIEAREA ( 0 0 ) ( 3000 1000 ) ;
TRACKS Y 500 DO 1 STEP 1000 LAYER M1 ;
TRACKS X 500 DO 3 STEP 1000 LAYER M2 ;
TRACKS Y 500 DO 1 STEP 1000 LAYER M3 ;
COMPONENTS 4 ;
- c0 BUF + PLACED ( 300 0 ) N ;
- c1 BUF + PLACED ( 1300 0 ) N ;
- c2 BUF + PLACED ( 2300 0 ) N ;
- c3 BUF + PLACED ( 2600 0 ) N ;
END COMPONENTS
NETS 3 ;
- n1 ( c0 Z ) ( c2 A ) ;
- n2 ( c0 A ) ( c1 A ) ;
- n3 ( c2 Z ) ( c3 A ) ;
END NETS
END DESIGN
)";

TEST(RouteDefTest, OverflowLineGivesTheLayerAssignedResult) {
  if (benchTool("route_def").empty()) GTEST_SKIP() << "route_def not built";
  writeText("./row.lef", kRowLef);
  writeText("./row.def", kRowDef);
  const ToolRun r = routeDef("row.lef row.def -tracksPerGcell 1");
  ASSERT_EQ(r.status, 0) << r.err;
  // The first edge holds n1 on M3 and n2 on M1, where it has no track; the
  // second edge holds n1 alone. The 2-D count adds n3 to the second edge.
  EXPECT_NE(r.out.find("\n  M1       H use    0.0% (1 of 0 tracks), overflow 1\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\noverflow_edges 1 total_overflow 1 peak 1\n"
                       "overflow_2d_edges 2 total_overflow_2d 2 peak_2d 1\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(layerTableOverflow(r.out), 1);
  // The router's overflow line before the table gives the 2-D figures, and says so.
  EXPECT_NE(r.out.find("\n2-D routing, all layers as one:\nTotal 2 overcon edges (100.00%), "
                       "total overflow = 2, peak overcon = 1 (pattern routing: 2)\nWirelength "),
            std::string::npos)
      << r.out;
}

TEST(RouteDefTest, TakesTheTracksPerGcellTheRouterTakes) {
  if (benchTool("route_def").empty()) GTEST_SKIP() << "route_def not built";
  writeText("./row.lef", kRowLef);
  writeText("./row.def", kRowDef);
  // A pitch of 1000 database units: 2147483 tracks make the largest gcell.
  const struct {
    const char* tracks;
    int status;
    std::string text;
  } cases[] = {
      {"1000000", 0, "Gcell width = 1000000000, height = 1000000000\n"},
      {"2147483", 0, "Gcell width = 2147483000, height = 2147483000\n"},
      {"2147484", 1,
       "Global route: 2147484 tracks per gcell of pitch 1000 make a gcell larger than "
       "2147483647 database units; at most 2147483 fit\n"},
  };
  for (const auto& c : cases) {
    const ToolRun r = routeDef(std::string("row.lef row.def -tracksPerGcell ") + c.tracks);
    EXPECT_EQ(r.status, c.status) << c.tracks << "\n" << r.err;
    EXPECT_NE((c.status == 0 ? r.out : r.err).find(c.text), std::string::npos) << c.tracks << "\n"
                                                                               << r.out << r.err;
  }
}

TEST(RouteDefTest, GeneratedDesignOverflowLineSumsTheLayerTable) {
  if (benchTool("route_gen").empty()) GTEST_SKIP() << "route_gen not built";
  // 300 cells at two tracks per gcell: overflow on every layer.
  const int rc = std::system((benchTool("route_gen") + " 300 2 > gen.txt 2> gen-err.txt").c_str());
  ASSERT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << readText("gen-err.txt");
  const std::string out = readText("gen.txt");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(
      out, m,
      std::regex(R"(\noverflow_edges [0-9]+ total_overflow ([0-9]+) peak [0-9]+\n)"
                 R"(overflow_2d_edges [0-9]+ total_overflow_2d [0-9]+ peak_2d [0-9]+\n)")))
      << out;
  EXPECT_GT(layerTableOverflow(out), 0);
  EXPECT_EQ(std::stol(m[1].str()), layerTableOverflow(out));
}

TEST(RouteDefTest, RoutesEverySignalNetOfGcd) {
  if (benchTool("route_def").empty()) GTEST_SKIP() << "route_def not built";
  writeText("./gcd-rows.def", placeInRows(readText(kDef)));
  const ToolRun r = routeDef(kLef + " gcd-rows.def");
  ASSERT_EQ(r.status, 0) << r.err;
  // 330 nets of gcd have two or more connections.
  EXPECT_NE(r.out.find("\nnets 330 segments "), std::string::npos) << r.out;
  EXPECT_TRUE(std::regex_search(r.out, std::regex(R"(\nwirelength_um [0-9]+ vias [0-9]+\n)")));
  EXPECT_TRUE(std::regex_search(
      r.out, std::regex(R"(\noverflow_edges [0-9]+ total_overflow [0-9]+ peak [0-9]+\n)")));
  EXPECT_TRUE(std::regex_search(
      r.out,
      std::regex(R"(\noverflow_2d_edges [0-9]+ total_overflow_2d [0-9]+ peak_2d [0-9]+\n)")));
  EXPECT_TRUE(std::regex_search(r.out, std::regex(R"(\nseconds [0-9.]+\n$)")));
  // The overflow line sums the per-layer table.
  std::smatch m;
  ASSERT_TRUE(std::regex_search(r.out, m,
                                std::regex(R"(\noverflow_edges [0-9]+ total_overflow ([0-9]+) )")));
  EXPECT_EQ(std::stol(m[1].str()), layerTableOverflow(r.out));
  // Coarser gcells route the same nets.
  const ToolRun coarse = routeDef(kLef + " gcd-rows.def -tracksPerGcell 20");
  ASSERT_EQ(coarse.status, 0) << coarse.err;
  EXPECT_NE(coarse.out.find("\nnets 330 segments "), std::string::npos);
}

TEST(RouteDefTest, BadInputFailsWithAReport) {
  if (benchTool("route_def").empty()) GTEST_SKIP() << "route_def not built";
  const struct {
    std::string args, message;
  } cases[] = {
      {kLef + " " + kDef, "294 components are not placed (first: _276_)"},
      {kLef + " missing.def", "cannot open missing.def: No such file or directory"},
      {"missing.lef " + kDef, "cannot open missing.lef: No such file or directory"},
      {kLef + " " + kDef + " -tracksPerGcell 0",
       "route_def: -tracksPerGcell takes a whole number from 1 to 2147483647, got 0\n"},
      {kLef + " " + kDef + " -tracksPerGcell x",
       "route_def: -tracksPerGcell takes a whole number from 1 to 2147483647, got x\n"},
      {kLef + " " + kDef + " -tracksPerGcell 2147483648",
       "route_def: -tracksPerGcell takes a whole number from 1 to 2147483647, got 2147483648\n"},
      {kLef + " " + kDef + " -tracksPerGcell", "route_def: -tracksPerGcell needs a value\n"},
      {kLef + " " + kDef + " -bogus", "unknown argument -bogus"},
      {kLef + " " + kDef + " -bo\033gus", "unknown argument -bo\\x1bgus\n"},
  };
  for (const auto& c : cases) {
    const ToolRun r = routeDef(c.args);
    EXPECT_EQ(r.status, 1) << c.args;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
    EXPECT_EQ(r.out, "") << c.args;
  }
  // A net naming a component the DEF does not have.
  std::string def = placeInRows(readText(kDef));
  const std::size_t nets = def.find("\nNETS ");
  ASSERT_NE(nets, std::string::npos);
  const std::size_t conn = def.find("( _", nets);
  ASSERT_NE(conn, std::string::npos);
  def.replace(conn, 3, "( nosuch_");
  writeText("./bad-net.def", def);
  const ToolRun r = routeDef(kLef + " bad-net.def");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("names unknown component nosuch_"), std::string::npos) << r.err;
}

}  // namespace
