// Easy-access tables and the simple-timing file.
#include "DB/dbEasyAccess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "DB/DB.h"
#include "DB/test/dbTestDesign.h"
#include "testsupport/testFiles.h"

namespace {

using dbtest::Builder;
using zovtest::writeText;

// Fixture that builds a whole DB from a design written in code. A test hands a fill function to
// setDesign, then constructs the DB from small files in the scratch directory and reads the
// finished tables from db->easyAccess.
class DBTables : public ::testing::Test {
 protected:
  // The design is set through a free function and not held by the fixture, so it is reset here to
  // keep one test's design out of the next.
  void TearDown() override { dbtest::setDesign(nullptr); }
  // Both streams are captured only around the constructor and must be fetched before returning,
  // since gtest allows one open capture per stream. Each call overwrites _out and _err, so they
  // describe the latest build.
  std::unique_ptr<DB> build(const std::string& aux) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    auto db = std::make_unique<DB>(aux.c_str());
    _out = testing::internal::GetCapturedStdout();
    _err = testing::internal::GetCapturedStderr();
    return db;
  }
  // The design has to be registered before the constructor runs in the other overload. auxExtra is
  // further text for the aux file, used here to name timing files. A null fill still gives a
  // usable DB.
  std::unique_ptr<DB> build(std::function<void(DB&)> fill, const std::string& auxExtra = "") {
    dbtest::setDesign(std::move(fill));
    return build(dbtest::writeDesignFiles(_dir.path(), "DESIGN t ;\n", auxExtra));
  }
  zovtest::ScratchDir _dir;
  std::string _out, _err;
};

// Cells r0 (N) and r1 (E) of a 30 x 50 master with obstacles on a vertical
// layer (M2) and a horizontal one (M1).
void obstacleDesign(DB& d) {
  d.context._bbox = BBox(0, 0, 1000, 1000);
  Builder b(d);
  dbLayer* m1 = b.layer("M1", dbLayer::ROUTING, dbLayer::HORIZONTAL);
  dbLayer* m2 = b.layer("M2", dbLayer::ROUTING, dbLayer::VERTICAL);
  dbSite* core = b.site("core", dbSite::CORE, 10, 50);
  d.context._rows.push_back(new dbRow(core, 0, 0, 0, 10, Orient(), 5, "r"));
  d.context._rows.push_back(new dbRow(core, 0, 50, 0, 10, Orient(), 0, "empty"));
  // The M2 obstacle covers x 5 to 10 over the full height and splits the width of 30 into [0, 5)
  // and [10, 30). The M1 one covers the whole master, so counting horizontal layers by mistake
  // would leave no whitespace at all.
  dbMasterCell* m = b.master(
      "M", dbMasterCellType::CORE, 30, 50, {{"A", "INPUT", 1, 1}, {"Y", "OUTPUT", 2, 2}},
      dbMasterCellType::PadUNKNOWN, core,
      {new dbLayerGeom(BBox(5, 0, 10, 50), *m2), new dbLayerGeom(BBox(0, 0, 30, 50), *m1)});
  b.cell("r0", m, Point(0, 0));
  // Turned to E, the 30 x 50 master lies on its side, which makes this cell the test for swapped
  // width and height.
  b.cell("r1", m, Point(100, 0), true, false, Orient("E"));
  b.net("n", {"r0/Y", "r1/A"});
}

TEST_F(DBTables, WhitespaceWidthsAreasAndCoreBox) {
  auto db = build(obstacleDesign);
  const dbEasyAccess& ea = db->easyAccess;
  // The table is indexed by vertical layer first and by cell second.
  ASSERT_EQ(ea._whitespace.size(), 1u);  // M2 only
  // N: [0,5) and [10,30); the horizontal-layer obstacle changes nothing.
  EXPECT_EQ(ea._whitespace[0][0], (IntervalSeq{Interval(0, 5), Interval(10, 30)}));
  // E starts with [0, height); the obstacle turns to x in [0, 50).
  EXPECT_EQ(ea._whitespace[0][1], (IntervalSeq{}));
  // Widths and areas come from the master, unturned: r1 counts 30 although it lies on its side.
  // The area is 30 * 50 = 1500, so the totals are 60 and 3000.
  EXPECT_EQ(ea._cellWidths, (std::vector<double>{30, 30}));
  EXPECT_EQ(ea._cellAreas, (std::vector<double>{1500, 1500}));
  EXPECT_EQ(ea._totalCellWidth, 60);
  EXPECT_EQ(ea._totalCellArea, 3000);
  // The row of 5 sites ends at 0 + 4 * 10 + 10; the empty row adds its origin.
  EXPECT_EQ(ea._coreBBox, BBox(0, 0, 50, 50));
  EXPECT_EQ(ea._coreCellEmbedding.entries(), (std::vector<unsigned>{0, 1}));
  // The name sits in a buffer of its own, so the lookup has to compare characters and not
  // pointers.
  EXPECT_EQ(ea.getCellByName(std::string("r1").c_str()), db->design._cells[1]);
  EXPECT_EQ(ea.getNetByName("n"), db->design._nets[0]);
  EXPECT_DEATH(ea.getCellByName("nope"), "cell is not found in the unordered_map");
  EXPECT_DEATH(ea.getNetByName("nope"), "net is not found in the hash table");
  // These tables are flat over the pins: two cells with two pins each give four entries, and
  // _pinCellIdx maps each back to its cell.
  EXPECT_EQ(ea._netIds.size(), 4u);
  EXPECT_EQ(ea._pinCellIdx, (std::vector<unsigned>{0, 0, 1, 1}));
}

TEST_F(DBTables, WhitespaceStartsWithHeightForEastAndWest) {
  auto db = build([](DB& d) {
    d.context._bbox = BBox(0, 0, 1000, 1000);
    Builder b(d);
    b.layer("M2", dbLayer::ROUTING, dbLayer::VERTICAL);
    dbMasterCell* m = b.master("M", dbMasterCellType::CORE, 30, 50,
                               {{"A", "INPUT", 1, 1}, {"Y", "OUTPUT", 2, 2}});
    const char* ors[] = {"N", "E", "W", "FE", "FW", "S"};
    for (int i = 0; i < 6; ++i)
      b.cell(("c" + std::to_string(i)).c_str(), m, Point(0, 0), true, false, Orient(ors[i]));
    b.net("n", {"c0/Y", "c1/A"});
  });
  // Runs parallel to ors. N and S keep the width of 30, while E, W, FE and FW lie on their side
  // and offer the height of 50.
  const double ends[] = {30, 50, 50, 50, 50, 30};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(db->easyAccess._whitespace[0][i], (IntervalSeq{Interval(0, ends[i])})) << i;
}

TEST_F(DBTables, SimpleTimingFile) {
  // Mixes what the reader must accept: a comment, keywords in either case (rint_K, c), and lines
  // it doesn't know, which are passed over. R and P lines belong to the master named by the last C
  // line.
  writeText(_dir / "t.rc",
            "# timing\nRint_c 1.5\nsomething else\nrint_K 2\nCint_c 3\nCint_k 4\n"
            "C INVX1\nR 100\nP A 0.25\nX ignored\nc OTHER\nP B 1\n");
  writeText(_dir / "first.rc", "garbage\n");
  // first.rc stands ahead of t.rc and holds nothing usable, yet the values must be those of t.rc.
  auto db = build(nullptr, "first.rc t.rc\n");
  const dbEasyAccess& ea = db->easyAccess;
  EXPECT_TRUE(ea._timingPresent);
  EXPECT_EQ(ea._Rint_c, 1.5);
  EXPECT_EQ(ea._Rint_k, 2);
  EXPECT_EQ(ea._Cint_k, 4);
  // Keys are master name, tab, pin name. An R line names no pin, so its resistance is kept under
  // the made-up pin DRIVER-PIN__.
  EXPECT_EQ(ea._pinTiming.at("INVX1\tDRIVER-PIN__").resistance, 100);
  EXPECT_EQ(ea._pinTiming.at("INVX1\tA").capacitance, 0.25);
  EXPECT_EQ(ea._pinTiming.at("OTHER\tB").capacitance, 1);
  // The driver entry counts as a pin: DRIVER-PIN__ and A of INVX1 plus B of OTHER make 3.
  EXPECT_NE(_out.find(" Read delay info for 3 pins in 2 master cells "), std::string::npos);
  EXPECT_NE(_out.find(" will assume it is in directory " + _dir.path() + "/"), std::string::npos);
  EXPECT_NE(_err.find(" Missing master cell info"), std::string::npos);  // 3 masters
}

TEST_F(DBTables, TimingSearchSkipsTheDesignFilesAndMissingFiles) {
  // A LEF in a directory whose name holds ".rc" is not timing data.
  writeText(_dir / "lib.rcs/a.lef", "");
  writeText(_dir / "a.def", "");
  writeText(_dir / "d.aux", "LEFDEF : lib.rcs/a.lef a.def\n");
  // A string argument picks the plain overload, because this aux file is written by hand.
  auto db = build(_dir / "d.aux");
  EXPECT_FALSE(db->easyAccess._timingPresent);
  EXPECT_NE(_out.find(" No RC-file name found in DB"), std::string::npos);

  // A named but absent timing file is reported and the DB is still built, without timing.
  auto missing = build(nullptr, "gone.rc\n");
  EXPECT_FALSE(missing->easyAccess._timingPresent);
  EXPECT_NE(_out.find("failed "), std::string::npos);
}

TEST_F(DBTables, MalformedTimingFiles) {
  // Supplies the a.lef and a.def that r.aux names below.
  dbtest::writeDesignFiles(_dir.path());
  const struct {
    const char* rc;
    const char* death;
  } cases[] = {
      {"Rint_c 1\nRint_k 1\nCint_c 1\nCint_k 1\nR 5\n", " Missing master cell name .*line 5"},
      {"Rint_c 1\nRint_k 1\n", " Did not find \\[some of\\] the four averaged delay coeffs"},
      {"Rint_c 1\nRint_k x\n", "Failed to read Rint_k.*line 2"},
      {"Rint_c 1\nRint_k 1\nCint_c 1\nCint_k 1\nC M\nP A\n", "Pin capacitance expected.*line 6"},
  };
  for (const auto& c : cases) {
    writeText(_dir / "bad.rc", c.rc);
    writeText(_dir / "r.aux", "LEFDEF : a.lef a.def\nbad.rc\n");
    // The constructor runs inside the death statement, so the test process survives and goes on to
    // the next case.
    EXPECT_DEATH(DB db((_dir / "r.aux").c_str()), c.death) << c.rc;
  }
}

TEST_F(DBTables, FailedCheckNamesWhatFailedAndWritesNoFile) {
  auto db = build(obstacleDesign);
  dbEasyAccess& ea = db->easyAccess;
  ea._netIds.push_back(5);  // wrong length: reported, the result stays true
  // A zero width is also only reported, with the cell and its master named, and doesn't change the
  // result.
  ea._cellWidths[1] = 0;
  testing::internal::CaptureStderr();
  EXPECT_TRUE(ea.isConsistent(db->context, db->design));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("EasyAccess fails netIds check"), std::string::npos);
  EXPECT_NE(err.find("EasyAccess failed cellWidths Check: cell r1 (master M) has 0"),
            std::string::npos)
      << err;
  EXPECT_EQ(err.find("easyAccess.out"), std::string::npos) << err;
  EXPECT_FALSE(std::filesystem::exists("easyAccess.out"));

  // Unlike the two faults above, an empty whitespace table makes the check return false.
  ea._whitespace.clear();
  testing::internal::CaptureStderr();
  EXPECT_FALSE(ea.isConsistent(db->context, db->design));
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("EasyAccess fails whitespace check"), std::string::npos);
}

TEST_F(DBTables, DesignWithoutVerticalLayersIsRefused) {
  // The design is set directly and not through build, since the constructor has to die inside
  // EXPECT_DEATH.
  dbtest::setDesign([](DB& d) {
    d.context._bbox = BBox(0, 0, 1000, 1000);
    Builder b(d);
    // With a horizontal layer alone the whitespace table stays empty, and the constructor treats
    // that failed check as fatal.
    b.layer("M1", dbLayer::ROUTING, dbLayer::HORIZONTAL);
    dbMasterCell* m =
        b.master("M", dbMasterCellType::CORE, 3, 5, {{"A", "INPUT", 1, 1}, {"Y", "OUTPUT", 2, 2}});
    b.cell("a", m, Point(0, 0));
    b.cell("b", m, Point(0, 0));
    b.net("n", {"a/Y", "b/A"});
  });
  const std::string aux = dbtest::writeDesignFiles(_dir.path());
  EXPECT_DEATH(DB db(aux.c_str()), "EasyAccess fails whitespace check");
}

TEST(DbEasyAccess, RandomExample) {
  dbEasyAccess ea;
  // The arguments show up below as 12 cells, net ids up to and including 7, and 30 pins. The last
  // one isn't checked.
  ea.populate(dbEasyAccess::FixedSeed, 12, 7, 30, 5);
  EXPECT_EQ(ea._cellWidths.size(), 12u);
  EXPECT_EQ(ea._cellWidths, ea._cellAreas);
  EXPECT_EQ(ea._netIds.size(), 30u);
  for (unsigned id : ea._netIds) EXPECT_LE(id, 7u);
  EXPECT_EQ(ea._whitespace.size(), 1u);
  // The cast makes a value for which populate has no example.
  EXPECT_DEATH(ea.populate(dbEasyAccess::Examples(2), 1, 1, 1, 1), "Unknown placement example");
}

}  // namespace
