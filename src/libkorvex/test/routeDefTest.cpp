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
  EXPECT_TRUE(std::regex_search(r.out, std::regex(R"(\nseconds [0-9.]+\n$)")));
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
      {kLef + " missing.def", "cannot open missing.def"},
      {"missing.lef " + kDef, "cannot open missing.lef"},
      {kLef + " " + kDef + " -tracksPerGcell 0", "-tracksPerGcell needs a positive number"},
      {kLef + " " + kDef + " -tracksPerGcell x", "-tracksPerGcell needs a positive number"},
      {kLef + " " + kDef + " -bogus", "unknown argument -bogus"},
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
