// Readers of .aux, .nodes, .nets and .wts files.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "HGraph/hgFixed.h"
#include "hgTestFiles.h"

namespace {

using hgtest::captureStdout;
using hgtest::rx;
using hgtest::ScratchDir;
using hgtest::writeText;

using hgtest::load;
using hgtest::names;
using hgtest::Names;

// Lists the names in index order, so a comparison checks the numbering along with the names.
Names nodeNames(const HGraphFixed& g) {
  Names v;
  for (const HGFNode* n : g.nodes()) v.push_back(n->getName());
  return v;
}
// The two terminals stand between the ordinary nodes, one marked in lower and one in upper case,
// and numbers may follow a name. Once read, the order is p1, p2, b, c, d, which gives the node
// indices used in the tests below.
const char* const kNodes =
    "BENCH nodes 1.0\n"
    "# comment\n"
    "\n"
    "NumNodes : 5\n"
    "NumTerminals : 2\n"
    "b\n"
    "p1 terminal\n"
    "# between nodes\n"
    "c 4 9\n"
    "p2 3 3 TERMINAL\n"
    "d\n";

// Net A lists its pins sink, source-sink, source; net B has a name-less
// header and lower-case letters.
const char* const kNets =
    "BENCH nets 1.0\n"
    "NumNets : 2\n"
    "NumPins : 5\n"
    "NetDegree : 3 A\n"
    "  c I\n"
    "  b B : 0.5 0.5\n"
    "  p2 O\n"
    "# comment\n"
    "NetDegree : 2\n"
    "d i\n"
    "p1 b\n";

// Writes a .nodes and a .nets file into a directory of its own and keeps their paths; without
// arguments it writes the two sample texts above.
struct Files {
  // Has to be declared before the paths: members are initialized in declaration order, and both
  // paths are built from it.
  ScratchDir dir;
  std::string nodes, nets;
  Files(const std::string& nodesText = kNodes, const std::string& netsText = kNets)
      : nodes(dir / "d.nodes"), nets(dir / "d.nets") {
    writeText(nodes, nodesText);
    writeText(nets, netsText);
  }
};

TEST(HGraphRead, TerminalsFirstAndPinsInSections) {
  Files f;
  auto g = load(f.nodes, f.nets);
  EXPECT_EQ(g->getNumTerminals(), 2u);
  // Terminals move to the front, and within the terminals and within the other nodes the order of
  // the file is kept.
  EXPECT_EQ(nodeNames(*g), (Names{"p1", "p2", "b", "c", "d"}));
  ASSERT_EQ(g->getNumEdges(), 2u);
  const HGFEdge& a = g->getEdgeByIdx(0);
  // Net A lists its pins as I, B, O. The letter decides the section, not the position, and the
  // offsets after the colon on b's line do not disturb the reading.
  EXPECT_EQ(names(a.srcs()), Names{"p2"});
  EXPECT_EQ(names(a.srcSnks()), Names{"b"});
  EXPECT_EQ(names(a.snks()), Names{"c"});
  EXPECT_EQ(names(g->getEdgeByIdx(1).snks()), Names{"d"});
  EXPECT_EQ(names(g->getEdgeByIdx(1).srcSnks()), Names{"p1"});
  EXPECT_EQ(g->getNetNameByIndex(0), "A");
  EXPECT_EQ(g->getNetNameByIndex(1), "");
  EXPECT_EQ(g->getNumPins(), 5u);
  // No weights file: unit weights.
  EXPECT_EQ(g->getNumWeights(), 1u);
  EXPECT_EQ(g->getWeight(4), 1.0);
  EXPECT_TRUE(g->isConsistent());
}

TEST(HGraphRead, ReadingLinesOnStandardOutput) {
  Files f;
  std::string out = captureStdout([&] { HGraphFixed g(f.nodes.c_str(), f.nets.c_str()); });
  // The whole output is compared, so any further line on standard output would fail the test.
  EXPECT_EQ(out, " Reading " + f.nodes + " ... \n Reading " + f.nets + " ... \n");
}

TEST(HGraphRead, CrLfLineEndsAndNoFinalNewline) {
  // Puts a carriage return before each line feed and then cuts the final pair off. Both sample
  // files thus end right after their last word, "d" in the nodes and "b" in the nets.
  auto crlf = [](std::string s) {
    std::string out;
    for (char c : s) {
      if (c == '\n') out += '\r';
      out += c;
    }
    out.pop_back();  // no final line end
    out.pop_back();
    return out;
  };
  Files f(crlf(kNodes), crlf(kNets));
  auto g = load(f.nodes, f.nets);
  EXPECT_EQ(nodeNames(*g), (Names{"p1", "p2", "b", "c", "d"}));
  EXPECT_EQ(g->getNumPins(), 5u);
  // The pin p1 is on the last line, which has no line end, so its direction letter is closed by
  // the end of the file alone.
  EXPECT_EQ(names(g->getEdgeByIdx(1).srcSnks()), Names{"p1"});
}

TEST(HGraphRead, DuplicatePinOnANetCountsButIsRecordedOnce) {
  // Node b appears first as a source and later as a sink. The three lines satisfy both the net's
  // degree and NumPins, but the first role stays and the graph holds two pins.
  Files f(kNodes, "X nets 1.0\nNumPins : 3\nNetDegree : 3\n b O\n c I\n b I\n");
  auto g = load(f.nodes, f.nets);
  const HGFEdge& e = g->getEdgeByIdx(0);
  EXPECT_EQ(names(e.srcs()), Names{"b"});
  EXPECT_EQ(names(e.snks()), Names{"c"});
  EXPECT_EQ(g->getNumPins(), 2u);
}

TEST(HGraphRead, NumNetsMismatchWarnsAndReadsTheNets) {
  // NumPins agrees with the body here, so the warning can come from NumNets alone. It gives the
  // promised number and the number read.
  Files f(kNodes,
          "X nets 1.0\nNumNets : 99\nNumPins : 4\nNetDegree : 2\nb O\nc I\n"
          "NetDegree : 2\nd O\nb I\n");
  std::string err = hgtest::captureStderr([&] { load(f.nodes, f.nets); });
  EXPECT_NE(err.find("NumNets : 99 but 2 nets"), std::string::npos) << err;
}

// Hierarchical names of real designs run long.
TEST(HGraphRead, LongNodeAndNetNamesAreRead) {
  // The node name has 4 + 1100 + 7 = 1111 characters and the net name 604. The node name is also
  // used on a pin line, so both readers must keep it whole for the pin to find its node.
  const std::string node = "top/" + std::string(1100, 'u') + "/inv[7]";
  const std::string net = "top/" + std::string(600, 'n');
  Files f("X nodes 1.0\nNumNodes : 2\nNumTerminals : 0\n" + node + "\nv\n",
          "X nets 1.0\nNumPins : 2\nNetDegree : 2 " + net + "\n" + node + " O\nv I\n");
  auto g = load(f.nodes, f.nets);
  EXPECT_EQ(nodeNames(*g), (Names{node, "v"}));
  EXPECT_EQ(g->getNumPins(), 2u);
  EXPECT_EQ(g->getNetNameByIndex(0), net);
}

TEST(HGraphRead, CommentBeforeTheFirstNodeLineIsSkipped) {
  Files f("X nodes 1.0\nNumNodes : 2\nNumTerminals : 0\n# note\nu\nv\n",
          "X nets 1.0\nNumPins : 2\nNetDegree : 2\nu O\nv I\n");
  auto g = load(f.nodes, f.nets);
  // Had the comment line been taken for a node, there would be an extra name in front of u.
  EXPECT_EQ(nodeNames(*g), (Names{"u", "v"}));
}

TEST(HGraphRead, WeightsFile) {
  Files f;
  const std::string wts = f.dir / "d.wts";
  writeText(wts,
            "Y wts 1.0\n"
            "# weights\n"
            "b 2.5 7\n"
            "c 3 4\n"
            "A 1500\n"
            "zz 5 6\n"
            "p1 0.125\n");
  auto g = load(f.nodes, f.nets, wts);
  // The first data line, "b 2.5 7", has two numbers, and that fixes two weights for every node.
  EXPECT_EQ(g->getNumWeights(), 2u);
  EXPECT_EQ(g->getWeight(2, 0), 2.5);
  EXPECT_EQ(g->getWeight(2, 1), 7.0);
  EXPECT_EQ(g->getWeight(3, 1), 4.0);
  EXPECT_EQ(g->getWeight(0, 0), 0.125);
  // The line of p1 has a single number, so its second weight stays 0.
  EXPECT_EQ(g->getWeight(0, 1), 0.0);
  EXPECT_EQ(g->getWeight(4, 0), 0.0);  // not named: 0
  // A is a net, so its line sets a net weight, and 1500 is cut down to the limit of 1000.
  EXPECT_EQ(g->getEdgeByIdx(0).getWeight(), 1000.0);
}

TEST(HGraphRead, WeightsFileStartingWithANetHasOneWeight) {
  Files f;
  const std::string wts = f.dir / "d.wts";
  // The first data line belongs to a net and has one number, so nodes get one weight each. Of the
  // three numbers after b, the first is kept and the others are left out.
  writeText(wts, "Y wts 1.0\nA 5\nb 2 3 4\n");
  auto g = load(f.nodes, f.nets, wts);
  EXPECT_EQ(g->getNumWeights(), 1u);
  EXPECT_EQ(g->getWeight(2, 0), 2.0);
  EXPECT_EQ(g->getEdgeByIdx(0).getWeight(), 5.0);
}

TEST(HGraphRead, NetWeightCapWarnsFiveTimesThenOnce) {
  std::string nodes = "X nodes 1.0\nNumNodes : 2\nNumTerminals : 0\nu\nv\n";
  std::string nets = "X nets 1.0\nNumPins : 16\n";
  std::string wts = "X wts 1.0\n";
  // Eight nets lie above the limit. The first five are reported one by one, the next brings the
  // closing message, and the rest are silent.
  for (int j = 0; j < 8; ++j) {
    nets += "NetDegree : 2 n" + std::to_string(j) + "\nu O\nv I\n";
    wts += "n" + std::to_string(j) + " 1500\n";
  }
  Files f(nodes, nets);
  writeText(f.dir / "d.wts", wts);
  std::string err = hgtest::captureStderr([&] { load(f.nodes, f.nets, f.dir / "d.wts"); });
  // Counts how often a text occurs in the captured output. The closing message is worded
  // differently from the single warnings, so it does not add to their count.
  auto count = [&](const std::string& s) {
    size_t n = 0;
    for (size_t p = err.find(s); p != std::string::npos; p = err.find(s, p + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("Net weight greater than 1000, it is being set to 1000"), 5u);
  EXPECT_EQ(count("\tOriginal Weight: 1500"), 5u);
  EXPECT_EQ(count("More nets have weight greater than 1000, further warnings are being "
                  "suppressed."),
            1u);
}

TEST(HGraphRead, NameOfNodeAndNetSetsTheNetWeight) {
  Files f("X nodes 1.0\nNumNodes : 2\nNumTerminals : 0\nu\nv\n",
          "X nets 1.0\nNumPins : 2\nNetDegree : 2 u\nu O\nv I\n");
  // The name u stands for a node and a net. The 9 goes to the net, node u keeps weight 0, and the
  // clash is reported on standard error.
  writeText(f.dir / "d.wts", "X wts 1.0\nv 3\nu 9\n");
  std::unique_ptr<HGraphFixed> g;
  std::string err = hgtest::captureStderr([&] { g = load(f.nodes, f.nets, f.dir / "d.wts"); });
  EXPECT_EQ(g->getEdgeByIdx(0).getWeight(), 9.0);
  EXPECT_EQ(g->getWeight(0), 0.0);
  EXPECT_NE(err.find("Node and Net with the same name \"u\",\n\t .wts preference given to Net."),
            std::string::npos)
      << err;
}

// ----------------------------------------------------------------- .aux

TEST(HGraphRead, AuxWithCdLineReadsRelativeToIt) {
  ScratchDir dir;
  writeText(dir / "sub/a.nodes", kNodes);
  writeText(dir / "sub/a.nets", kNets);
  writeText(dir / "sub/a.wts", "X wts 1.0\nd 4\n");
  // The line "Other" is passed over and RowBasedPlacement is used like HGraph. The files
  // never.nodes and read.nets do not exist, so the load would fail if the later HGraph line were
  // followed. The .pl, .scl and .lgt names have no files behind them either, which does no harm.
  writeText(dir / "d.aux",
            "# top\nCD : sub\nOther : x y z\nRowBasedPlacement : a.nodes a.nets a.wts a.pl a.scl "
            "a.lgt\nHGraph : never.nodes read.nets\n");
  std::unique_ptr<HGraphFixed> g;
  std::string out = captureStdout([&] { g.reset(new HGraphFixed((dir / "d.aux").c_str())); });
  EXPECT_EQ(g->getNumNodes(), 5u);
  EXPECT_EQ(g->getWeight(4), 4.0);
  EXPECT_NE(out.find("Reading " + (dir / "d.aux") + "\n"), std::string::npos);
  // The CD directory is taken relative to the place of the .aux file, not to the working
  // directory, and the path reported is the joined one.
  EXPECT_NE(out.find(" Reading " + dir.path() + "/sub/a.nodes ... "), std::string::npos);
  EXPECT_NE(out.find("Finished reading " + (dir / "d.aux") + " and referenced files\n"),
            std::string::npos);
}

TEST(HGraphRead, AuxWithAbsolutePathAndNoFinalNewline) {
  ScratchDir dir;
  writeText(dir / "x/a.nodes", kNodes);
  writeText(dir / "a.nets", kNets);
  // The nodes file is given with its full path, which is used as it stands; a.nets is looked up
  // next to the .aux file. The last name ends at the end of the file.
  writeText(dir / "d.aux", "HGraph : " + (dir / "x/a.nodes") + " a.nets");
  auto g = load(dir / "d.aux");
  EXPECT_EQ(g->getNumEdges(), 2u);
}

TEST(HGraphRead, EmptyAuxGivesAnEmptyGraph) {
  ScratchDir dir;
  // A CD line names no netlist. That is no error: the result is a finalized graph without nodes.
  writeText(dir / "d.aux", "CD : sub\n");
  auto g = load(dir / "d.aux");
  EXPECT_EQ(g->getNumNodes(), 0u);
  EXPECT_TRUE(g->isFinalized());
}

// ----------------------------------------------------------------- thresholds

TEST(HGraphRead, ThresholdOptionsFromTheCommandLine) {
  // The nets have 4, 2 and 3 pins. With a threshold of 3 just "big" goes, because a net of exactly
  // the threshold size stays.
  Files f(kNodes,
          "X nets 1.0\nNumPins : 9\nNetDegree : 4 big\nb O\nc I\nd I\np1 I\n"
          "NetDegree : 2 small\nb O\nd I\nNetDegree : 3 mid\nb O\nc I\nd I\n");
  const char* argv[] = {"prog", "-hgNetThreshold", "3", "-hgRmBigNets"};
  HGraphParameters p(4, argv);
  std::unique_ptr<HGraphFixed> g;
  std::string out =
      captureStdout([&] { g.reset(new HGraphFixed(f.nodes.c_str(), f.nets.c_str(), nullptr, p)); });
  EXPECT_NE(out.find("Thresholding 1 Net(s) away.\n"), std::string::npos) << out;
  // Removing the first net closes the gap: "small" and "mid" move from 1 and 2 to 0 and 1.
  ASSERT_EQ(g->getNumEdges(), 2u);
  EXPECT_EQ(g->getNetNameByIndex(0), "small");
  // The name map follows the new numbering.
  EXPECT_EQ(g->getNetByName("small").getIndex(), 0u);
  EXPECT_EQ(g->getNetByName("mid").getIndex(), 1u);
  EXPECT_FALSE(g->haveSuchNet("big"));
}

// ----------------------------------------------------------------- errors

struct ErrorCase {
  const char* what;
  const char* nodes;
  // Null when the fault is in the nodes text. A nets file that promises no pins is then written,
  // and the report must name the .nodes file instead.
  const char* nets;
  const char* message;  // the report's own text
  int line;             // 0: no line number in the report
};

// One terminal, t, and two ordinary nodes, u and v. The error rows use these names as pins, so
// that a row fails for its own fault and not for an unknown node.
const char* const kSmallNodes = "X nodes 1.0\nNumNodes : 3\nNumTerminals : 1\nt terminal\nu\nv\n";

const ErrorCase kErrors[] = {
    {"degree one", kSmallNodes,
     "X nets 1.0\nNumPins : 3\nNetDegree : 2\nu O\nv I\nNetDegree : 1 netA\nu O\n",
     " Net of degree 1 found  named netA\n.*This parser does not allow nets of degree < 2", 6},
    {"degree zero", kSmallNodes, "X nets 1.0\nNumPins : 2\nNetDegree : 0\n",
     "This parser does not allow nets of degree < 2", 3},
    {"unknown node", kSmallNodes, "X nets 1.0\nNumPins : 2\nNetDegree : 2\nu O\nzz I\n",
     "no such node: zz", 5},
    {"bad direction", kSmallNodes, "X nets 1.0\nNumPins : 2\nNetDegree : 2\nu O\nv X\n",
     "X: unexpected symbol in line 5", 5},
    // Not completed with the first letter of the next line.
    {"missing direction", kSmallNodes,
     "X nets 1.0\nNumPins : 4\nNetDegree : 2\nu\nIv I\nNetDegree : 2\nu O\nv I\n",
     "pin of u has no direction letter \\(I, O or B\\)", 4},
    {"file ends inside a net", kSmallNodes, "X nets 1.0\nNumPins : 5\nNetDegree : 3\nu O\nv I\n",
     "did not find expected number of node names: the file ends inside a net", 0},
    {"node named twice", "X nodes 1.0\nNumNodes : 3\nNumTerminals : 0\nu 1 1\nv\nu 5 5\n", nullptr,
     "node name u given twice, on lines 4 and 6", 6},
    {"NetDegree instead of a pin", kSmallNodes,
     "X nets 1.0\nNumPins : 4\nNetDegree : 3\nu O\nv I\nNetDegree : 2\nu O\n",
     "did not find expected number of node names", 6},
    {"lower-case numpins", kSmallNodes, "X nets 1.0\nnumpins : 4\nNetDegree : 2\nu O\nv I\n",
     "'NumNets' or 'NumPins' expected near line 2. Got numpins", 2},
    {"no count line", kSmallNodes, "X nets 1.0\nNetDegree : 2\nu O\nv I\n",
     "'NumNets' or 'NumPins' expected near line 2. Got NetDegree", 2},
    {"bad nodes header", "X nets 1.0\nNumNodes : 2\n", nullptr, " 'nodes' expected. Got nets ", 0},
    {"bad version", "X nodes 1.00\nNumNodes : 2\n", nullptr, " '1.0' expected. Got 1.00 ", 0},
    {"missing colon", "X nodes 1.0\nNumNodes 2\n", nullptr, " ':' expected near line 2 . Got 2 ",
     0},
};

class HGraphReadError : public ::testing::TestWithParam<ErrorCase> {};

// Real files carry wrong header counts: the whole body is read and the
// count is warned about with the file, its line and both numbers.
TEST(HGraphRead, HeaderCountsThatDisagreeWithTheBodyWarn) {
  // Its own counts agree with its body, so in the rows that use it the warning can come from the
  // nodes file alone.
  const char* kNets2 =
      "X nets 1.0\nNumPins : 4\nNetDegree : 2\nu O\nv I\nNetDegree : 2\nt O\nv I\n";
  // A header count that disagrees with the body, the sizes the graph must have all the same, and
  // the expected warning.
  struct Case {
    const char* what;
    const char* nodes;
    const char* nets;
    // These follow the body, not the header. In "count ends inside a net" the promised 2 pins are
    // reached within a net of 3, and the third is still read. In "terminal count" the mark
    // terminal_NI does not make u a terminal, so 1 is read where 2 were promised.
    unsigned numNodes, numTerminals, numNets, numPins;
    const char* file;  // "nodes" or "nets"
    int line;
    const char* warning;
  } cases[] = {
      {"fewer pins", kSmallNodes, "X nets 1.0\nNumPins : 5\nNetDegree : 2\nu O\nv I\n", 3, 1, 1, 2,
       "nets", 2, "NumPins : 5 but 2 pins read"},
      {"more pins", kSmallNodes,
       "X nets 1.0\nNumPins : 2\nNetDegree : 2\nu O\nv I\nNetDegree : 2\nu O\nt I\n", 3, 1, 2, 4,
       "nets", 2, "NumPins : 2 but 4 pins read"},
      {"count ends inside a net", kSmallNodes,
       "X nets 1.0\nNumPins : 2\nNetDegree : 3\nu O\nv I\nt I\n", 3, 1, 1, 3, "nets", 2,
       "NumPins : 2 but 3 pins read"},
      {"net count", kSmallNodes,
       "X nets 1.0\nNumNets : 1\nNumPins : 4\nNetDegree : 2\nu O\nv I\nNetDegree : 2\nt O\nv I\n",
       3, 1, 2, 4, "nets", 2, "NumNets : 1 but 2 nets read"},
      {"fewer node lines", "X nodes 1.0\nNumNodes : 4\nNumTerminals : 1\nt terminal\nu\nv\n",
       kNets2, 3, 1, 2, 4, "nodes", 2, "NumNodes : 4 but 3 nodes read"},
      {"more node lines", "X nodes 1.0\nNumNodes : 2\nNumTerminals : 1\nt terminal\nu\nv\n", kNets2,
       3, 1, 2, 4, "nodes", 2, "NumNodes : 2 but 3 nodes read"},
      {"terminal count",
       "X nodes 1.0\nNumNodes : 3\nNumTerminals : 2\nt terminal\nu terminal_NI\nv\n", kNets2, 3, 1,
       2, 4, "nodes", 3, "NumTerminals : 2 but 1 terminals read"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    writeText(dir / "w.nodes", c.nodes);
    writeText(dir / "w.nets", c.nets);
    testing::internal::CaptureStderr();
    auto g = load(dir / "w.nodes", dir / "w.nets");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(g->getNumNodes(), c.numNodes) << c.what;
    EXPECT_EQ(g->getNumTerminals(), c.numTerminals) << c.what;
    EXPECT_EQ(g->getNumEdges(), c.numNets) << c.what;
    EXPECT_EQ(g->getNumPins(), c.numPins) << c.what;
    const std::string where =
        " (in " + (dir / (std::string("w.") + c.file)) + ", line " + std::to_string(c.line) + ")";
    // The warning must be followed directly by the file and line and then by the warning mark, so
    // a right text with a wrong place fails.
    EXPECT_NE(err.find(std::string(c.warning) + where + " (Warning in "), std::string::npos)
        << c.what << ": " << err;
  }
}

TEST_P(HGraphReadError, ReportsTextFileAndLine) {
  const ErrorCase& c = GetParam();
  ScratchDir dir;
  writeText(dir / "e.nodes", c.nodes);
  const std::string nets = dir / "e.nets";
  // The rows without a nets text fail while the nodes are read, so a nets file with a bare header
  // is enough to give the constructor both names.
  writeText(nets, c.nets ? c.nets : "X nets 1.0\nNumPins : 0\n");
  std::string where = c.line ? rx(" (in " + std::string(c.nets ? nets : dir / "e.nodes") +
                                  ", line " + std::to_string(c.line) + ")")
                             : "";
  // Here the message is used as a pattern as it stands, which is why some rows contain ".*" or
  // escaped parentheses. The place goes through rx because a path may hold characters with a
  // meaning in patterns.
  EXPECT_DEATH(load(dir / "e.nodes", nets), std::string(c.message) + where) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Table, HGraphReadError, ::testing::ValuesIn(kErrors),
                         hgtest::NameFromWhat());

TEST(HGraphReadDeath, FileThatCannotBeOpened) {
  ScratchDir dir;
  writeText(dir / "e.nodes", kSmallNodes);
  // The nodes file is there and well formed, so the report can only be about the nets file. An
  // .aux file that is absent has its own wording, checked next.
  EXPECT_DEATH(load(dir / "e.nodes", dir / "missing.nets"),
               rx(" Could not open " + (dir / "missing.nets")));
  EXPECT_DEATH(load(dir / "missing.aux"), rx((dir / "missing.aux") + "  not found"));
}

TEST(HGraphReadDeath, NamesThatAreNoNetlistFiles) {
  // No such file is created. The complaint is about the ending of the name, and it lists the
  // arguments as they were given.
  EXPECT_DEATH(load("design.txt"),
               "aux, netD or nets file not found.  Filename arguments were:\ndesign.txt\n");
}

TEST(HGraphReadDeath, ConstructorNameChecks) {
  // The cast gives the null pointer the type of a file name, so the call reaches the constructor
  // that takes names.
  EXPECT_DEATH(HGraphFixed(static_cast<const char*>(nullptr)),
               rx("null char* for first filename in HGraph ctor"));
  // Neither file exists here or in the next check, so the choice of file kinds is judged from the
  // names before any of them is opened.
  EXPECT_DEATH(load("a.nodes"), rx("must have both a nodes and nets file"));
  EXPECT_DEATH(load("a.netD", "a.nodes"), rx("can't mix netD/areM and nets/nodes/wts"));
}

// Weights that are no finite numbers would spread into every cost.
struct WtsCase {
  const char* what;
  const char* wts;
  // Plain text, not a pattern: the test passes it through rx together with the place.
  const char* message;
  int line;
};

const WtsCase kWtsErrors[] = {
    {"nan node weight", "X wts 1.0\nu 2\nv nan\n", "node weight expected, got 'nan'", 3},
    {"infinite node weight", "X wts 1.0\nu 2\nv -inf\n", "node weight expected, got '-inf'", 3},
    {"huge node weight", "X wts 1.0\nu 1e400\n", "node weight expected, got '1e400'", 2},
    {"nan net weight", "X wts 1.0\nu 2\nn1 nan\n", "net weight must be a finite number, got nan",
     3},
    {"infinite net weight", "X wts 1.0\nn1 inf\n", "net weight must be a finite number, got inf",
     2},
    {"negative net weight", "X wts 1.0\nu 2\nn1 -0.5\n",
     "net weight of n1 must not be negative, got -0.5", 3},
};

class HGraphWtsError : public ::testing::TestWithParam<WtsCase> {};

TEST_P(HGraphWtsError, Reports) {
  const WtsCase& c = GetParam();
  // The net has a name, n1, so that the weights file can address it as well as the nodes u and v.
  Files f("X nodes 1.0\nNumNodes : 2\nNumTerminals : 0\nu\nv\n",
          "X nets 1.0\nNumPins : 2\nNetDegree : 2 n1\nu O\nv I\n");
  const std::string wts = f.dir / "e.wts";
  writeText(wts, c.wts);
  // A fault of the file: exit status 1, no abort.
  EXPECT_EXIT(load(f.nodes, f.nets, wts), testing::ExitedWithCode(1),
              rx(std::string(c.message) + " (in " + wts + ", line " + std::to_string(c.line) + ")"))
      << c.what;
}

INSTANTIATE_TEST_SUITE_P(Table, HGraphWtsError, ::testing::ValuesIn(kWtsErrors),
                         hgtest::NameFromWhat());

TEST(HGraphReadWts, UnknownNamesAreWarnedAbout) {
  Files f("X nodes 1.0\nNumNodes : 2\nNumTerminals : 0\nu\nv\n",
          "X nets 1.0\nNumPins : 2\nNetDegree : 2 n1\nu O\nv I\n");
  const std::string wts = f.dir / "e.wts";
  // The unknown name stands between two known ones. That v still gets its 4 shows that reading
  // goes on after the warning.
  writeText(wts, "X wts 1.0\nu 2\nzz 3\nv 4\n");
  testing::internal::CaptureStderr();
  auto g = load(f.nodes, f.nets, wts);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(g->getWeight(g->getNodeByName("v").getIndex()), 4.0);
  EXPECT_NE(err.find("no node or net named zz: its weights are passed over (in " + wts +
                     ", line 3) (Warning in "),
            std::string::npos)
      << err;
}

// One .aux text with a fault in it and the report it must cause.
struct AuxCase {
  const char* what;
  const char* text;
  const char* message;
  // 0 when no place is expected after the message; the row "no names" has its line number within
  // the message text instead.
  int line;
};

const AuxCase kAuxErrors[] = {
    {"too many names", "# x\nHGraph : a.nodes a.nets a.wts a.pl a.scl a.lgt a.x\n",
     " Too many filenames in AUX file", 2},
    {"no names", "HGraph : \n", " Unexpected end of line near line 1", 0},
    {"no colon", "HGraph = a.nodes a.nets\n",
     " Error in aux file: space-separated column expected. got:=", 1},
    {"nodes without nets", "HGraph : a.nodes a.wts\n", "must have both a nodes and nets file", 1},
    {"only areM", "HGraph : a.areM\n", "found neither net[D] or nodes files", 1},
    {"mixed", "HGraph : a.netD a.nets\n", "can't mix netD/areM and nets/nodes/wts", 1},
    {"quoted name with a blank", "# x\nHGraph : \"my a.nodes\" a.nets\n",
     " Quoted file name \"my near line 2: the file names of an .aux file are separated by "
     "blanks, so a name cannot contain a blank, quoted or not",
     2},
    {"cd with a blank", "CD : my dir\nHGraph : a.nodes a.nets\n",
     " End of line expected near line 1: the file names of an .aux file are separated by "
     "blanks, so a name cannot contain a blank, quoted or not",
     1},
};

class HGraphAuxError : public ::testing::TestWithParam<AuxCase> {};

TEST_P(HGraphAuxError, Reports) {
  const AuxCase& c = GetParam();
  ScratchDir dir;
  writeText(dir / "e.aux", c.text);
  std::string where =
      c.line ? rx(" (in " + (dir / "e.aux") + ", line " + std::to_string(c.line) + ")") : "";
  // The message goes through rx here, unlike in the .nodes and .nets table, so its dots and
  // brackets are matched literally.
  EXPECT_DEATH(load(dir / "e.aux"), rx(c.message) + where) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Table, HGraphAuxError, ::testing::ValuesIn(kAuxErrors),
                         hgtest::NameFromWhat());

TEST(HGraphRead, AuxAcceptsSixNames) {
  ScratchDir dir;
  writeText(dir / "a.nodes", kNodes);
  writeText(dir / "a.nets", kNets);
  // Six names are the most a line may hold. The last three have no file behind them, and the load
  // succeeds all the same.
  writeText(dir / "e.aux", "HGraph : a.nodes a.nets a.wts2 a.pl a.scl a.lgt\n");
  // a.wts2 is classified as a weights file: it must exist.
  writeText(dir / "a.wts2", "X wts 1.0\nb 2\n");
  auto g = load(dir / "e.aux");
  // Node b has index 2, after the terminals p1 and p2, so the weight shows that a.wts2 was really
  // read.
  EXPECT_EQ(g->getWeight(2), 2.0);
}

}  // namespace
