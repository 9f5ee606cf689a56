#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "HGraph/hgWDims.h"
#include "passTestUtil.h"

namespace {

// A placed bin of c0 c1, current bins of c2 c3 and of c4 c5; terminals p0 p1.
struct ReportWorld {
  tdtest::Design design() {
    tdtest::Design d;
    d.nodes = bintest::cells(6);
    d.nodes.push_back({"p0", 1, 1, true, -5, 0, true});
    d.nodes.push_back({"p1", 1, 1, true, 105, 0, true});
    // n0 inside the placed bin; n1 first node in a bin, to a terminal; n2 the
    // same from the terminal's side; n3 across three bins; n4 terminals only.
    d.nets = {{{"c0"}, {"c1"}},
              {{"c2"}, {"p0"}},
              {{"p0"}, {"c2"}},
              {{"c0"}, {"c2"}, {"c4"}},
              {{"p0"}, {"p1"}}};
    return d;
  }
  bintest::World w{design()};
  std::vector<BrovaBin*> bins = passtest::install(w, {{{"c0", "c1"}, BBox(0, 0, 50, 50), true},
                                                      {{"c2", "c3"}, BBox(50, 0, 100, 20)},
                                                      {{"c4", "c5"}, BBox(50, 20, 100, 50)}});
};

TEST(BinReports, MembershipNumbersPlacedBinsFirst) {
  ReportWorld r;
  std::vector<int> m;
  r.w.placer->getBinMembership(m);
  EXPECT_EQ(m[r.w.id("c0")], 0);
  EXPECT_EQ(m[r.w.id("c3")], 1);
  EXPECT_EQ(m[r.w.id("c5")], 2);
  EXPECT_EQ(m[r.w.id("p0")], -1);
  // The given-list form numbers by position in the list.
  r.w.placer->getBinMembership(m, {r.bins[2], nullptr, r.bins[0]});
  EXPECT_EQ(m[r.w.id("c4")], 0);
  EXPECT_EQ(m[r.w.id("c1")], 2);
  EXPECT_EQ(m[r.w.id("c2")], -1);
}

TEST(BinReports, NetCutCountsBinsAndTerminals) {
  ReportWorld r;
  EXPECT_EQ(r.w.placer->getTotalNetCut(), 3u);
  std::vector<unsigned> cut, term;
  r.w.placer->getNetCutInfo(cut, term);
  EXPECT_EQ(cut, (std::vector<unsigned>{1, 3, 1}));
  // Only n1 has its first node in a bin and its other node in none.
  EXPECT_EQ(term, (std::vector<unsigned>{0, 1, 0}));
}

TEST(BinReports, CollectNetStatsReportsNewCutsOnceAndFurtherBins) {
  ReportWorld r;
  BrovaPlacer& pl = *r.w.placer;
  std::vector<HGFEdge*> now, again;
  auto ids = [](const std::vector<HGFEdge*>& v) {
    std::vector<unsigned> out;
    for (const HGFEdge* e : v) out.push_back(e->getIndex());
    return out;
  };
  // n2 starts at a terminal, which is passed over: only c2 is left.
  pl.collectNetStats(now, again);
  EXPECT_EQ(ids(now), (std::vector<unsigned>{1, 3}));
  EXPECT_TRUE(again.empty());
  // The first call stopped n3 at its first cut; the second finds bin 2.
  pl.collectNetStats(now, again);
  EXPECT_TRUE(now.empty());
  EXPECT_EQ(ids(again), (std::vector<unsigned>{3}));
  pl.collectNetStats(now, again);
  EXPECT_TRUE(now.empty());
  EXPECT_TRUE(again.empty());
  // c1 joins the third bin: n0 is cut for the first time.
  r.bins[0]->resetCellIds({r.w.id("c0")});
  r.bins[2]->resetCellIds({r.w.id("c1"), r.w.id("c4"), r.w.id("c5")});
  pl.collectNetStats(now, again);
  EXPECT_EQ(ids(now), (std::vector<unsigned>{0}));
  EXPECT_TRUE(again.empty());
}

TEST(BinReports, MembershipFileHeaderNamesPlacedBins) {
  for (bool withPlaced : {true, false}) {
    ReportWorld r;
    if (!withPlaced) {
      r.w.placer->_layerBins[0].push_back(r.bins[0]);
      r.w.placer->_placedBins.clear();
    }
    std::ostringstream os;
    r.w.placer->printBinMembership(os);
    const std::string text = os.str();
    EXPECT_EQ(text.rfind("# every line below is of the form  \"<CellName> <BinNumber>\"\n"
                         "# cells that do not belong to any bin will have BinNumber = -1\n",
                         0),
              0u);
    EXPECT_EQ(text.find("# bins with BinNumber from 0 to 0 are placed bins\n") != std::string::npos,
              withPlaced);
    std::ostringstream line;
    line << std::setw(50) << "p1"
         << "  " << std::setw(4) << -1 << '\n';
    EXPECT_NE(text.find(line.str()), std::string::npos);
  }
}

TEST(BinReports, HierarchicalNamesFromPlacedBins) {
  ReportWorld r;
  std::vector<std::string> names;
  r.w.placer->getHierCellNames(names);
  const unsigned c1 = r.w.id("c1");
  EXPECT_EQ(names[c1], "B0_" + std::to_string(c1));
  EXPECT_EQ(names[r.w.id("c2")], "c2");
  EXPECT_EQ(names[r.w.id("p0")], "p0");
  std::ostringstream os;
  r.w.placer->printHierCellNames(os);
  std::ostringstream line;
  line << std::setw(45) << "c1"
       << "  " << std::setw(25) << names[c1] << '\n';
  EXPECT_NE(os.str().find("# cells that do not belong to any bin keep original names \n"),
            std::string::npos);
  EXPECT_NE(os.str().find(line.str()), std::string::npos);
}

TEST(BinReportsDeath, HierarchicalNamesRefuseCellTwiceOrNamelessBin) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        ReportWorld r;
        r.w.placer->_placedBins.push_back(r.bins[1]);
        r.bins[1]->resetCellIds({r.w.id("c0")});
        std::vector<std::string> names;
        r.w.placer->getHierCellNames(names);
      },
      "already found this cell");
  EXPECT_DEATH(
      {
        ReportWorld r;
        r.bins[0]->_name.clear();
        std::vector<std::string> names;
        r.w.placer->getHierCellNames(names);
      },
      "NULL bin name");
}

TEST(BinReports, MembershipFileWrittenAndUnopenableFileWarns) {
  ReportWorld r;
  r.w.placer->printBinMembership("bin_mem.dat");
  std::ifstream in("bin_mem.dat");
  std::stringstream ss;
  ss << in.rdbuf();
  EXPECT_NE(ss.str().find("placed bins"), std::string::npos);
  testing::internal::CaptureStderr();
  r.w.placer->printHierCellNames("no/such/dir/cell_names.dat");
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Warning"), std::string::npos);
}

}  // namespace
