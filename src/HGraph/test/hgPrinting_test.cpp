/*
 * Compares the text that graphs, nodes, nets and their statistics print with fixed strings. The
 * graphs are built in memory: nodes come from the constructor, weights and nets are added, and
 * finalize() is called before anything is printed. Some tests drop the stored names first, so the
 * printed names have to come from the node index.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "HGraph/hgFixed.h"
#include "hgTestFiles.h"

namespace {

// A graph that can give up its names before printing and clears whatever is left of them when it
// is destroyed.
struct Nameless : HGraphFixed {
  using HGraphFixed::HGraphFixed;
  // dropNames() may already have run, so each part is cleared only if it still exists. The order,
  // maps before names, is the same in both places.
  ~Nameless() override {
    if (mapsExist()) clearNameMaps();
    if (namesExist()) clearNames();
  }
  void dropNames() {
    clearNameMaps();
    clearNames();
  }
};

TEST(HGraphPrinting, NodeWithOneWeight) {
  Nameless g(1, 1);
  g.setWeight(0, 2.5);
  g.finalize();
  g.dropNames();
  std::ostringstream os;
  os << g.getNodeByIdx(0);
  EXPECT_EQ(os.str(), "Node: a0 (# 0)\n degree=0 weight(s)=2.5 ");
}

TEST(HGraphPrinting, NetWithTwelveSources) {
  Nameless g(12, 1);
  HGFEdge& e = g.addEdge(1.5);
  for (unsigned i = 0; i < 12; ++i) g.addSrc(g.getNodeByIdx(i), e);
  g.finalize();
  g.dropNames();
  std::ostringstream os;
  os << e;
  std::string expected = "hyperedge id=0 degree=12 weight=1.5  srcs:\n     ";
  // Ten nodes go on one row, so the eleventh, i == 10, starts a new one. No weight was set, so
  // each node shows 0.
  for (unsigned i = 0; i < 12; ++i) {
    if (i == 10) expected += "\n     ";
    expected +=
        "Node: a" + std::to_string(i) + " (# " + std::to_string(i) + ")\n degree=1 weight(s)=0 \n ";
  }
  expected += "\n  snks:\n\n  srcsnks:\n\n";
  EXPECT_EQ(os.str(), expected);
}

TEST(HGraphPrinting, GraphHeader) {
  Nameless g(3, 2);
  HGFEdge& e = g.addEdge(1.0);
  g.addSrc(g.getNodeByIdx(0), e);
  g.addSnk(g.getNodeByIdx(2), e);
  g.finalize();
  g.dropNames();
  std::ostringstream os;
  os << g;
  // rfind with start 0 finds the text at the very beginning or not at all, so this checks the
  // prefix and leaves the rest of the printout open. The one net has two pins on different nodes,
  // hence node degree 1 and net degree 2.
  EXPECT_EQ(os.str().rfind("format HG\n       3 nodes\n       1 hyperedges\n"
                           "       2 weights on each node\n       1 is max node degree\n"
                           "       2 is max edge degree\nNode: a0 (# 0)\n",
                           0),
            0u)
      << os.str();
}

TEST(HGraphPrintingDeath, FailedStream) {
  Nameless g(1, 1);
  g.finalize();
  std::ostringstream os;
  // The stream is bad before anything is written; printing must end the process rather than lose
  // the output silently.
  os.setstate(std::ios::badbit);
  EXPECT_DEATH(os << g, hgtest::rx("could not write to stream"));
}

TEST(HGraphPrinting, NetWeightBlock) {
  Nameless g(2, 1);
  // The weights add up to 5 and the largest is 3, which is 60%. The smallest nonzero weight, 1,
  // occurs twice, which leaves one zero and one other.
  for (double w : {0.0, 1.0, 1.0, 3.0}) {
    HGFEdge& e = g.addEdge(w);
    g.addSrc(g.getNodeByIdx(0), e);
    g.addSnk(g.getNodeByIdx(1), e);
  }
  g.finalize();
  std::ostringstream os;
  g.printEdgeWtStats(os);
  const std::string s = os.str();
  EXPECT_NE(s.find(" Total Wt:        5 Max:       60%    Min nonzero: 1\n"), std::string::npos)
      << s;
  EXPECT_NE(s.find(" Num zeros:     1   Num minNZ:     2  Num others:  1\n"), std::string::npos)
      << s;
}

TEST(HGraphPrinting, NodeWeightDistributionOnlyWithManyOthers) {
  // Of 100 nodes, the first 20 or 10 get distinct weights from 5 upwards and the rest weigh 1. The
  // distribution is printed for 20 such nodes but not for 10.
  for (unsigned others : {20u, 10u}) {
    Nameless g(100, 1);
    for (unsigned i = 0; i < 100; ++i) g.setWeight(i, i < others ? 5.0 + i : 1.0);
    g.finalize();
    std::ostringstream os;
    g.printNodeWtStats(os);
    EXPECT_EQ(os.str().find("Distribution in") != std::string::npos, others == 20u) << os.str();
    EXPECT_EQ(os.str().rfind("\n Weights :", 0), 0u);
  }
}

TEST(HGraphPrinting, SizeAndDegreeStats) {
  Nameless g(3, 1);
  HGFEdge& e = g.addEdge(1.0);
  for (unsigned i = 0; i < 3; ++i) g.addSrcSnk(g.getNodeByIdx(i), e);
  HGFEdge& f = g.addEdge(1.0);
  g.addSrc(g.getNodeByIdx(0), f);
  g.addSnk(g.getNodeByIdx(1), f);
  g.finalize();
  std::ostringstream os;
  g.printEdgeSizeStats(os);
  EXPECT_EQ(os.str().rfind("\n Edge sizes : ", 0), 0u);
  std::ostringstream ds;
  // Three pins on the first net and two on the second make the total of 5.
  g.printNodeDegreeStats(ds);
  EXPECT_NE(ds.str().find(" Total Pins: 5\n"), std::string::npos) << ds.str();
}

TEST(HGraphPrinting, CorrelationTriangle) {
  Nameless g(4, 2);
  for (unsigned i = 0; i < 4; ++i) {
    // The second weight is twice the first on every node, 1 2 3 4 against 2 4 6 8, so their
    // correlation is exactly 1. The table prints the upper triangle, one entry fewer on the second
    // row.
    g.setWeight(i, 1.0 + i, 0);
    g.setWeight(i, 2.0 + 2 * i, 1);
  }
  g.finalize();
  std::ostringstream os;
  g.printNodeWtStats(os);
  EXPECT_NE(os.str().find(" --- Correlations between weights --- \n      1         1 \n"
                          "                1 \n"),
            std::string::npos)
      << os.str();
}

}  // namespace
