// The .nodes/.nets/.wts/.aux writer and the round trip through the readers.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "HGraph/hgFixed.h"
#include "hgTestFiles.h"

namespace {

using hgtest::captureStdout;
using hgtest::fileExists;
using hgtest::readText;
using hgtest::ScratchDir;
using hgtest::writeText;

using hgtest::load;
using hgtest::names;
using hgtest::Names;

// Drops the three information lines after the header line.
std::string withoutInfoLines(const std::string& text) {
  // Walks the text line by line, each line taken with its newline, so the lines that stay are
  // copied byte for byte and the tests can compare blanks and empty lines exactly.
  std::string out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    // A last line without a newline ends at the last character. For "ab" end becomes 1, the
    // substring takes both characters, and pos becomes 2, which ends the loop.
    if (end == std::string::npos) end = text.size() - 1;
    const std::string line = text.substr(pos, end + 1 - pos);
    if (line.rfind("# Created", 0) != 0 && line.rfind("# User", 0) != 0 &&
        line.rfind("# Platform", 0) != 0)
      out += line;
    pos = end + 1;
  }
  return out;
}

// t (terminal), u, v and one net {t source, v sink, u source-sink}, read
// from files so that names are held.
std::unique_ptr<HGraphFixed> smallGraph(const ScratchDir& dir, const std::string& wts = "") {
  writeText(dir / "in.nodes", "X nodes 1.0\nNumNodes : 3\nNumTerminals : 1\nt terminal\nu\nv\n");
  // The pins stand in the order u, v, t on purpose: the writer puts sources first, then sinks,
  // then source-sinks, so the expected output differs from this input.
  writeText(dir / "in.nets", "X nets 1.0\nNumPins : 3\nNetDegree : 3\nu B\nv I\nt O\n");
  std::string aux = "HGraph : in.nodes in.nets";
  // The weights file is named in the aux line only when there is text for it, so the same helper
  // covers graphs with and without node weights.
  if (!wts.empty()) {
    writeText(dir / "in.wts", wts);
    aux += " in.wts";
  }
  writeText(dir / "in.aux", aux + "\n");
  return load(dir / "in.aux");
}

TEST(HGraphWrite, SmallGraphFiles) {
  ScratchDir dir;
  auto g = smallGraph(dir);
  g->saveAsNodesNetsWts((dir / "out").c_str());
  const std::string nodes = readText(dir / "out.nodes");
  // The raw text is checked once here, because the comparison below drops the information lines
  // and would not notice if they were missing.
  EXPECT_EQ(nodes.rfind("VESK nodes 1.0 \n# Created      : ", 0), 0u) << nodes;
  EXPECT_EQ(withoutInfoLines(nodes),
            "VESK nodes 1.0 \n\nNumNodes :                3\nNumTerminals :            1\n"
            "t terminal\nu\nv\n");
  EXPECT_EQ(withoutInfoLines(readText(dir / "out.nets")),
            "VESK nets 1.0\n\nNumNets : 1\nNumPins : 3\nNetDegree : 3 \nt O\nv I\nu B\n\n");
  // With no weights read there is no .wts file, and the aux line then ends in two blanks without a
  // newline.
  EXPECT_FALSE(fileExists(dir / "out.wts"));
  EXPECT_EQ(readText(dir / "out.aux"), "HGraph : out.nodes  out.nets  ");
}

TEST(HGraphWrite, NamelessGraphGetsMadeUpNames) {
  ScratchDir dir;
  auto g = smallGraph(dir);
  g->clearNameMaps();
  g->clearNames();
  g->saveAsNodesNetsWts((dir / "out").c_str());
  // Made-up names count terminals from 1 with p and other nodes from 0 with a, so nodes 0, 1, 2
  // become p1, a0, a1. The nets file has to use the same names or it could not be read back.
  EXPECT_NE(readText(dir / "out.nodes").find("\np1 terminal\na0\na1\n"), std::string::npos);
  EXPECT_NE(readText(dir / "out.nets").find("\np1 O\na1 I\na0 B\n"), std::string::npos);
}

TEST(HGraphWrite, UnnamedWeightedNetGetsANameBothFilesAgreeOn) {
  ScratchDir dir;
  HGraphFixed g(2, 1);
  g.getNodeNames() = {"x", "y"};
  for (unsigned j = 0; j < 8; ++j) {
    // Only the last of eight nets has a weight other than 1. That separates the net that needs a
    // name from the seven that don't.
    HGFEdge& e = g.addEdge(j == 7 ? 2.5 : 1.0);
    g.addSrc(g.getNodeByIdx(0), e);
    g.addSnk(g.getNodeByIdx(1), e);
  }
  g.setWeight(0, 1.0);
  g.setWeight(1, 1.0);
  g.finalize();
  g.saveAsNodesNetsWts((dir / "w").c_str());
  const std::string nets = readText(dir / "w.nets");
  // The weights file refers to a net by name, so net 7 gets one made from its index, and it must
  // appear in the nets file as well.
  EXPECT_NE(nets.find("NetDegree : 2  net7\nx O\ny I\n"), std::string::npos) << nets;
  const std::string wts = withoutInfoLines(readText(dir / "w.wts"));
  // Nets of weight 1 get no line here; only the two nodes and net7 are listed.
  EXPECT_EQ(wts, "VESK wts 1.0\n\n     x      1\n     y      1\n\n net7        2.5\n");
  EXPECT_EQ(readText(dir / "w.aux"), "HGraph : w.nodes  w.nets  w.wts\n");
  auto h = load(dir / "w.aux");
  EXPECT_EQ(h->getNetNameByIndex(7), "net7");
  EXPECT_EQ(h->getEdgeByIdx(7).getWeight(), 2.5);
  // Net 6 has weight 1, so it was written without a name and comes back without one.
  EXPECT_EQ(h->getNetNameByIndex(6), "");
}

TEST(HGraphWrite, TerminalWeightsAreKept) {
  ScratchDir dir;
  // The weights are listed in another order than the nodes, with the terminal last, so they have
  // to be matched by name. The terminal has index 0 in the graph.
  auto g = smallGraph(dir, "X wts 1.0\nu 1\nv 1\nt 0\n");
  EXPECT_EQ(g->getWeight(0), 0.0);
  g->saveAsNodesNetsWts((dir / "out").c_str());
  // An assertion that stops the test, since the load below depends on this file being named in the
  // aux line.
  ASSERT_TRUE(fileExists(dir / "out.wts"));
  auto h = load(dir / "out.aux");
  EXPECT_EQ(h->getWeight(0), 0.0);
  EXPECT_EQ(h->getWeight(1), 1.0);
}

TEST(HGraphWrite, EmptyNodeNamesGetDistinctMadeUpNames) {
  ScratchDir dir;
  HGraphFixed g(3, 1);
  // Node 2 would be a2, which node 0 is already called.
  g.getNodeNames() = {"a2", "b", ""};
  HGFEdge& e = g.addEdge(1.0);
  g.addSrc(g.getNodeByIdx(2), e);
  g.addSnk(g.getNodeByIdx(0), e);
  g.finalize();
  g.saveAsNodesNetsWts((dir / "o").c_str());
  auto h = load(dir / "o.aux");
  ASSERT_EQ(h->getNumNodes(), 3u);
  EXPECT_EQ(h->getNodeByIdx(2).getName(), "a2_");
  // Checks that the nets file uses the changed name too. Had it said a2 for node 2, source and
  // sink would both be read as node 0.
  EXPECT_EQ(names(h->getEdgeByIdx(0).srcs()), Names{"a2_"});
  EXPECT_EQ(names(h->getEdgeByIdx(0).snks()), Names{"a2"});
}

// Random graphs with names, sections and weights survive write and read.
TEST(HGraphWriteProperty, RoundTripGivesTheSameGraph) {
  // The fixed seed gives the same twelve graphs on every run, so a failing round can be repeated.
  std::mt19937 rng(777);
  for (int round = 0; round < 12; ++round) {
    ScratchDir dir;
    // There are 0 to 3 terminals and at least two nodes more than that, up to 14 nets, and one or
    // two weights per node. Zero nets is a valid draw and tests the empty case.
    const unsigned terms = rng() % 4, n = terms + 2 + rng() % 20, m = rng() % 15, k = 1 + rng() % 2;
    // Nodes named in file order with the terminals interleaved.
    std::string nodes = "X nodes 1.0\nNumNodes : " + std::to_string(n) +
                        "\nNumTerminals : " + std::to_string(terms) + "\n";
    std::vector<std::string> cell;
    for (unsigned i = 0; i < n; ++i) {
      // Terminals take the even positions from 0. With terms = 3 these are 0, 2 and 4, which fit
      // because n is then at least 5.
      const bool t = i % 2 == 0 && i / 2 < terms;
      cell.push_back((t ? "pad_" : "c") + std::to_string(i));
      nodes += cell.back() + (t ? " terminal\n" : " 1 1\n");
    }
    std::string nets = "X nets 1.0\nNumPins : ";
    std::string body, wts = "X wts 1.0\n";
    unsigned pins = 0;
    for (unsigned j = 0; j < m; ++j) {
      // The degree lies between 2 and the smaller of 6 and n. For n = 3 the remainder is 0 or 1,
      // so a net has 2 or 3 pins and never more pins than there are nodes.
      const unsigned d = 2 + rng() % std::min(5u, n - 1);
      body += "NetDegree : " + std::to_string(d) + (rng() % 2 ? " net_" + std::to_string(j) : "") +
              "\n";
      // Distinct nodes: the reader refuses nets of one pin.
      const unsigned first = rng() % n;
      // Consecutive nodes from a random start, wrapping at n, are distinct as long as d is at most
      // n.
      for (unsigned p = 0; p < d; ++p)
        body += cell[(first + p) % n] + " " + "OIB"[rng() % 3] + "\n";
      pins += d;
    }
    // The pin total stands in the header but is known only after all nets are drawn, which is why
    // the net lines are collected in a separate string.
    nets += std::to_string(pins) + "\n" + body;
    // Values such as 1/3 and 1e-7 show whether the writer keeps enough digits, since the weights
    // are compared for exact equality below. The value 1.0 matters for nets, which then may stay
    // nameless.
    const double samples[] = {2.5, 1.0 / 3.0, 0.0, 1e-7, 999.875, 1.0};
    for (unsigned i = 0; i < n; ++i) {
      wts += cell[i];
      // The first weight starts with 1 and the second with 2, so exchanged columns would be
      // noticed.
      for (unsigned q = 0; q < k; ++q)
        wts += " " + std::to_string(q + 1) + "." + std::to_string(rng() % 1000);
      wts += "\n";
    }
    writeText(dir / "r.nodes", nodes);
    writeText(dir / "r.nets", nets);
    writeText(dir / "r.wts", wts);
    writeText(dir / "r.aux", "HGraph : r.nodes r.nets r.wts\n");
    auto g = load(dir / "r.aux");
    // Net weights are set in memory, as r.wts holds lines for nodes only.
    for (unsigned j = 0; j < g->getNumEdges(); ++j)
      g->getEdgeByIdx(j).setWeight(samples[rng() % 6]);
    g->setWeight(0, samples[rng() % 6]);

    g->saveAsNodesNetsWts((dir / "w").c_str());
    auto h = load(dir / "w.aux");
    // The counts must agree before the loops below index h with the bounds of g.
    ASSERT_EQ(h->getNumNodes(), g->getNumNodes());
    ASSERT_EQ(h->getNumTerminals(), g->getNumTerminals());
    ASSERT_EQ(h->getNumEdges(), g->getNumEdges());
    ASSERT_EQ(h->getNumWeights(), g->getNumWeights());
    // The two loaded graphs are compared with each other index by index, not with the order of
    // cell.
    for (unsigned i = 0; i < n; ++i) {
      EXPECT_EQ(h->getNodeByIdx(i).getName(), g->getNodeByIdx(i).getName());
      for (unsigned q = 0; q < k; ++q) EXPECT_EQ(h->getWeight(i, q), g->getWeight(i, q));
    }
    for (unsigned j = 0; j < g->getNumEdges(); ++j) {
      const HGFEdge &a = g->getEdgeByIdx(j), &b = h->getEdgeByIdx(j);
      EXPECT_EQ(names(b.srcs()), names(a.srcs()));
      EXPECT_EQ(names(b.snks()), names(a.snks()));
      EXPECT_EQ(names(b.srcSnks()), names(a.srcSnks()));
      EXPECT_EQ(b.getWeight(), a.getWeight());
      // A net that had a name must keep it. A nameless net of weight 1 must stay nameless, while
      // one of another weight may come back with a made-up name, so that case is left unchecked.
      if (!g->getNetNameByIndex(j).empty()) {
        EXPECT_EQ(h->getNetNameByIndex(j), g->getNetNameByIndex(j));
      } else if (a.getWeight() == 1.0) {
        EXPECT_EQ(h->getNetNameByIndex(j), "");
      }
    }
  }
}

}  // namespace
