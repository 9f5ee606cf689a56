// Numeric .netD/.areM files: reading, writing, round trip.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "HGraph/hgFixed.h"
#include "hgTestFiles.h"

namespace {

using hgtest::captureStderr;
using hgtest::captureStdout;
using hgtest::readText;
using hgtest::rx;
using hgtest::ScratchDir;
using hgtest::writeText;

using hgtest::load;
using hgtest::names;
using hgtest::Names;

TEST(HGraphNetD, HeaderGivesPadsFirstAndPinDirections) {
  ScratchDir dir;
  // 5 nodes, pad offset 3: 1 pad (p1), cells a0..a3.
  writeText(dir / "g.netD",
            "0\n7\n3\n5\n3\n"
            "a0 s O\n"
            "a1 l I\n"
            "a2 l\n"
            "p1 s B\n"
            "a3 l 1\n"
            "a1 s i\n"
            "a3 l o\n");
  auto g = load(dir / "g.netD");
  EXPECT_EQ(g->getNumTerminals(), 1u);
  ASSERT_EQ(g->getNumNodes(), 5u);
  // Pads take the lowest indices whatever their place in the file: p1 first appears on the fourth
  // pin line but is node 0, and a3 becomes 1 + 3 = 4.
  EXPECT_EQ(g->getNodeByIdx(0).getName(), "p1");
  EXPECT_EQ(g->getNodeByIdx(4).getName(), "a3");
  ASSERT_EQ(g->getNumEdges(), 3u);
  const HGFEdge& e = g->getEdgeByIdx(0);
  EXPECT_EQ(names(e.srcs()), Names{"a0"});
  EXPECT_EQ(names(e.snks()), Names{"a1"});
  EXPECT_EQ(names(e.srcSnks()), Names{"a2"});
  // The B of p1 and the "1" after a3 both end up as source-sink, so a mark that is no direction
  // letter is treated like an absent one.
  EXPECT_EQ(names(g->getEdgeByIdx(1).srcSnks()), (Names{"p1", "a3"}));
  EXPECT_EQ(names(g->getEdgeByIdx(2).snks()), Names{"a1"});
  EXPECT_EQ(names(g->getEdgeByIdx(2).srcs()), Names{"a3"});
  // No .areM: unit weights.
  EXPECT_EQ(g->getNumWeights(), 1u);
  EXPECT_EQ(g->getWeight(3), 1.0);
  EXPECT_EQ(g->getNetNameByIndex(2), "");
}

TEST(HGraphNetD, PadOffsetZeroMeansNoPads) {
  ScratchDir dir;
  // By the usual sum, nodes - offset - 1, this header would give 3 - 0 - 1 = 2 pads. No pin names
  // a pad, so all three nodes are cells and a2 keeps index 2.
  writeText(dir / "g.netD", "0\n4\n2\n3\n0\na0 s\na1 l\na1 s\na2 l\n");
  auto g = load(dir / "g.netD");
  EXPECT_EQ(g->getNumTerminals(), 0u);
  EXPECT_EQ(g->getNodeByIdx(2).getName(), "a2");
  EXPECT_EQ(g->getEdgeByIdx(1).getNumSrcSnks(), 2u);
}

TEST(HGraphNetD, SinglePinNetIsDroppedAndCountsAsBegun) {
  ScratchDir dir;
  // The header promises two nets. The first has the single pin a0 and is dropped, but it still
  // counts towards the two, so no missing net is reported. The net names hold no entry for it
  // either.
  writeText(dir / "g.netD", "0\n3\n2\n2\n1\na0 s B\na0 s B\na1 l B\n");
  std::unique_ptr<HGraphFixed> g;
  std::string err = captureStderr([&] { g = load(dir / "g.netD"); });
  EXPECT_EQ(g->getNumEdges(), 1u);
  EXPECT_EQ(g->getNetNames().size(), 1u);
  EXPECT_EQ(err.find("missing"), std::string::npos) << err;
}

TEST(HGraphNetD, ExtraAndMissingNetsWarn) {
  ScratchDir dir;
  writeText(dir / "x.netD", "0\n6\n2\n2\n1\na0 s\na1 l\na1 s\na0 l\na0 s\na1 l\n");
  std::unique_ptr<HGraphFixed> g;
  std::string err = captureStderr([&] { g = load(dir / "x.netD"); });
  EXPECT_EQ(g->getNumEdges(), 2u);
  EXPECT_NE(err.find("line 10: extra edges in .netD file"), std::string::npos) << err;
  EXPECT_NE(err.find("trailing lines in .netD file"), std::string::npos) << err;

  // Three nets are promised and one is begun, so the warning counts two.
  writeText(dir / "m.netD", "0\n2\n3\n2\n1\na0 s\na1 l\n");
  err = captureStderr([&] { g = load(dir / "m.netD"); });
  EXPECT_NE(err.find("missing 2 nets in .netD file"), std::string::npos) << err;
}

// The last cell and the last pads need no pin: such files are valid (our
// own writer makes them for isolated nodes).
TEST(HGraphNetD, NodesWithoutPinsAtTheEndAreKept) {
  ScratchDir dir;
  // Five nodes with offset 2 make cells a0 to a2 and 5 - 2 - 1 = 2 pads. With p1 and p2 at 0 and
  // 1, a2 gets index 2 + 2 = 4 although no pin mentions it.
  writeText(dir / "n.netD", "0\n2\n1\n5\n2\na0 s\na1 l\n");
  auto g = load(dir / "n.netD");
  EXPECT_EQ(g->getNumNodes(), 5u);
  EXPECT_EQ(g->getNumTerminals(), 2u);
  EXPECT_EQ(g->getNumEdges(), 1u);
  EXPECT_EQ(g->getNodeByName("a2").getIndex(), 4u);
  EXPECT_EQ(g->getNodeByName("p2").getIndex(), 1u);
  EXPECT_EQ(g->getNodeByName("a2").getDegree(), 0u);
}

TEST(HGraphNetD, AreMWeights) {
  ScratchDir dir;
  writeText(dir / "g.netD", "0\n4\n2\n3\n1\np1 s\na0 l\na0 s\na1 l\n");
  // No final line end after the only line.
  writeText(dir / "g.areM", "a0 4");
  auto g = load(dir / "g.netD", dir / "g.areM");
  EXPECT_EQ(g->getNumWeights(), 1u);
  EXPECT_EQ(g->getWeight(1), 4.0);
  // Once a weights file is given, a node it does not name weighs 0; the unit weight applies when
  // there is no such file at all.
  EXPECT_EQ(g->getWeight(0), 0.0);
  EXPECT_EQ(g->getWeight(2), 0.0);

  // The lines need not follow the node order, and the unknown name zz is passed over without
  // ending the run. Two numbers per line give two weights per node.
  writeText(dir / "h.areM", "a1 2.5 3\np1 1 2\nzz 9 9\n");
  g = load(dir / "g.netD", dir / "h.areM");
  EXPECT_EQ(g->getNumWeights(), 2u);
  EXPECT_EQ(g->getWeight(2, 0), 2.5);
  EXPECT_EQ(g->getWeight(2, 1), 3.0);
  EXPECT_EQ(g->getWeight(0, 1), 2.0);
}

// One malformed .netD text with the report it must cause. The message goes through rx before
// matching, since texts such as "a9 (2 cells" have an unclosed parenthesis and are no valid
// pattern as they stand.
struct NetDError {
  const char* what;
  const char* text;
  const char* message;
};

// The counts in the messages follow from the header. Five nodes with offset 1 give the cells a0
// and a1, so a9 is unknown; five with offset 3 leave 5 - 3 - 1 = 1 pad, so p2 is unknown. The
// count 4000000000 still fits a 32-bit unsigned, so it has to be caught by comparing it with what
// the pins name.
const NetDError kErrors[] = {
    {"unknown cell", "0\n2\n1\n5\n1\na0 s\na9 l\n", "no such node: a9 (2 cells"},
    {"unknown pad", "0\n2\n1\n5\n3\na0 s\np2 l\n", "no such node: p2 (1 pads"},
    {"not a node name", "0\n2\n1\n5\n3\na0 s\nq1 l\n", "no such node: q1"},
    {"more nodes than the pins name", "0\n2\n1\n4000000000\n1\na0 s\na1 l\n",
     "promises 4000000000 nodes (3999999998 pads), its pins name only 0 pads and 2 cells: "
     "more than a file of "},
    {"pad offset beyond the nodes", "0\n2\n1\n3\n7\na0 s\na1 l\n",
     "pad offset 7 not below the node count 3"},
    {"header cut short", "0\n2\n1\n", " Number expected near line 4"},
};

class HGraphNetDError : public ::testing::TestWithParam<NetDError> {};

TEST_P(HGraphNetDError, Reports) {
  ScratchDir dir;
  writeText(dir / "e.netD", GetParam().text);
  EXPECT_DEATH(load(dir / "e.netD"), rx(GetParam().message)) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Table, HGraphNetDError, ::testing::ValuesIn(kErrors),
                         hgtest::NameFromWhat());

TEST(HGraphNetDDeath, TooManyWeights) {
  ScratchDir dir;
  writeText(dir / "g.netD", "0\n2\n1\n2\n1\na0 s\na1 l\n");
  std::string are = "a0";
  // 120 weights on one line are clearly past the limit of 100 that the report names.
  for (int k = 0; k < 120; ++k) are += " 1";
  writeText(dir / "g.areM", are + "\n");
  EXPECT_DEATH(load(dir / "g.netD", dir / "g.areM"), rx("error: there appear to be > 100 weights"));
}

TEST(HGraphNetDDeath, WeightsMustBeFiniteNumbers) {
  ScratchDir dir;
  writeText(dir / "g.netD", "0\n2\n1\n2\n1\na0 s\na1 l\n");
  // The first three are spellings that C number parsing accepts, and 1e400 is too large for a
  // double, so a successful conversion alone is not enough. The report quotes the text as it
  // stands in the file.
  for (const char* bad : {"nan", "inf", "-inf", "1e400"}) {
    writeText(dir / "g.areM", std::string("a0 1\na1 ") + bad + "\n");
    EXPECT_DEATH(load(dir / "g.netD", dir / "g.areM"),
                 rx(std::string("node weight expected, got '") + bad + "' (in " + (dir / "g.areM") +
                    ", line 2)"))
        << bad;
  }
}

// A graph with 1 terminal, 3 cells and weights, written and read back.
TEST(HGraphNetD, WriteReadRoundTrip) {
  ScratchDir dir;
  writeText(dir / "g.netD", "0\n6\n2\n4\n2\np1 s O\na0 l I\na2 l B\na1 s I\na2 l O\na0 l B\n");
  writeText(dir / "g.areM", "a0 1.5 2\na1 0.1 3\na2 7 4\np1 0 0\n");
  auto g = load(dir / "g.netD", dir / "g.areM");
  g->saveAsNetDAre((dir / "out").c_str());

  // Pins are written by section, sources, then sinks, then source-sinks, and the first one written
  // gets the 's'. The second net was read as a1, a2, a0 and therefore comes out as a2 O, a1 I, a0
  // B.
  EXPECT_EQ(readText(dir / "out.netD"),
            "0\n6\n2\n4\n2\n"
            "p1 s O\na0 l I\na2 l B\n"
            "a2 s O\na1 l I\na0 l B\n\n");
  // Cells come before pads here, although pads have the lower node indices.
  EXPECT_EQ(readText(dir / "out.areM"),
            "a0    1.5      2\na1    0.1      3\na2      7      4\n"
            "p1      0      0\n\n");
  // The .aux names its files without the directory, and loading it below finds them next to it.
  EXPECT_EQ(readText(dir / "out.aux"), "HGraph : out.netD  out.areM\n");

  auto h = load(dir / "out.aux");
  ASSERT_EQ(h->getNumNodes(), 4u);
  EXPECT_EQ(h->getNumTerminals(), 1u);
  ASSERT_EQ(h->getNumEdges(), 2u);
  for (unsigned j = 0; j < 2; ++j) {
    EXPECT_EQ(names(h->getEdgeByIdx(j).srcs()), names(g->getEdgeByIdx(j).srcs()));
    EXPECT_EQ(names(h->getEdgeByIdx(j).snks()), names(g->getEdgeByIdx(j).snks()));
    EXPECT_EQ(names(h->getEdgeByIdx(j).srcSnks()), names(g->getEdgeByIdx(j).srcSnks()));
  }
  // The comparison is exact: 0.1 is written in a form that reads back as the same double.
  for (unsigned i = 0; i < 4; ++i)
    for (unsigned k = 0; k < 2; ++k) EXPECT_EQ(h->getWeight(i, k), g->getWeight(i, k));
}

TEST(HGraphNetD, WrittenWithoutWeightsReadsBackWithUnitWeights) {
  ScratchDir dir;
  // Three nodes with zero weights each. With nothing to write, the saver makes no .areM file and
  // leaves its name out of the .aux line, and reading back then falls to unit weights.
  HGraphFixed g(3, 0);
  HGFEdge& e = g.addEdge(1.0);
  g.addSrc(g.getNodeByIdx(0), e);
  g.addSnk(g.getNodeByIdx(2), e);
  g.finalize();
  g.clearNameMaps();
  g.clearNames();
  g.saveAsNetDAre((dir / "u").c_str());
  EXPECT_FALSE(hgtest::fileExists(dir / "u.areM"));
  EXPECT_EQ(readText(dir / "u.aux"), "HGraph : u.netD  \n");
  std::unique_ptr<HGraphFixed> h;
  std::string out = captureStdout([&] { h.reset(new HGraphFixed((dir / "u.aux").c_str())); });
  EXPECT_NE(out.find("are(M) file not found. loading unit weights for all nodes\n"),
            std::string::npos);
  EXPECT_EQ(h->getNumWeights(), 1u);
  EXPECT_EQ(h->getWeight(1), 1.0);
  EXPECT_EQ(h->getNumTerminals(), 0u);
}

// Two pads and one cell are written with pad offset 0; the pins naming pads
// tell such a file from one without pads.
TEST(HGraphNetD, OneCellAfterItsPadsReadsBack) {
  ScratchDir dir;
  // Offset 0 with three nodes: the pins on p1 and p2 show that pads exist, so the sum 3 - 0 - 1 =
  // 2 holds and the one cell a0 follows at index 2.
  writeText(dir / "one.netD", "0\n3\n1\n3\n0\np1 s\np2 l\na0 l\n");
  auto k = load(dir / "one.netD");
  EXPECT_EQ(k->getNumTerminals(), 2u);
  k->saveAsNetDAre((dir / "one2").c_str());
  // The first ten characters are the five one-digit header lines with their line ends; the last of
  // them is the pad offset 0 that makes this case ambiguous.
  EXPECT_EQ(readText(dir / "one2.netD").substr(0, 10), "0\n3\n1\n3\n0\n");
  auto k2 = load(dir / "one2.aux");
  EXPECT_EQ(k2->getNumTerminals(), 2u);
  EXPECT_EQ(k2->getNodeByIdx(2).getName(), "a0");
}

}  // namespace
