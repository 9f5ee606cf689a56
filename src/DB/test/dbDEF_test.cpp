// DEF output of the placed cells.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "DB/DB.h"
#include "DB/test/dbTestDesign.h"
#include "testsupport/testFiles.h"

namespace {

using dbtest::Builder;

class DBDef : public ::testing::Test {
 protected:
  // The fill set by build() outlives the test body, so it is cleared here to keep it from shaping
  // the next test's design.
  void TearDown() override { dbtest::setDesign(nullptr); }
  // Builds a DB from design files written to the scratch directory; without a fill it uses the
  // default tiny design. The fill has to be set before the DB is constructed. Console output is
  // captured and dropped.
  std::unique_ptr<DB> build(std::function<void(DB&)> fill = nullptr) {
    dbtest::setDesign(std::move(fill));
    const std::string aux = dbtest::writeDesignFiles(_dir.path());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    auto db = std::make_unique<DB>(aux.c_str());
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    return db;
  }
  // Writes out.def, returns its lines and keeps the console text in _out. Each call overwrites
  // both, so take what you need before the next save. writeUnplaced has no effect on the surrogate
  // form. googletest allows one stdout capture at a time, so do not call this while another is
  // open.
  std::vector<std::string> save(const DB& db, bool surrogate, bool writeUnplaced = false) {
    const std::string path = _dir / "out.def";
    testing::internal::CaptureStdout();
    if (surrogate)
      db.saveDEFsurrogate(path.c_str());
    else
      db.saveDEF(path.c_str(), writeUnplaced, true);
    _out = testing::internal::GetCapturedStdout();
    return zovtest::readLines(path);
  }
  // Returns the section with its header and END line, so the size is the number of component lines
  // plus two. An empty result means no line began with COMPONENTS.
  static std::vector<std::string> components(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    bool in = false;
    for (const std::string& l : lines) {
      if (l.rfind("COMPONENTS", 0) == 0) in = true;
      if (in) out.push_back(l);
      if (l.rfind("END COMPONENTS", 0) == 0) break;
    }
    return out;
  }
  zovtest::ScratchDir _dir;
  std::string _out;
};

TEST_F(DBDef, ComponentLinesByteForByte) {
  auto db = build();  // u1 INVX1 at (120.7, 40.2) N, u2 at (40, 0), two IO pins
  const auto lines = save(*db, false);
  const auto comps = components(lines);
  ASSERT_EQ(comps.size(), 4u);
  EXPECT_EQ(comps[0], "COMPONENTS 2 ;");
  // Coordinates are written as whole numbers with the fraction dropped: 120.7 becomes 120 and 40.2
  // becomes 40. Names are right-aligned in ten columns, so the spacing is part of what is tested.
  EXPECT_EQ(comps[1], "  -         u1      INVX1  +   PLACED (         120           40 )  N  ;");
  EXPECT_EQ(comps[3], "END COMPONENTS ");
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1].rfind("# ", 0), 0u);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "DESIGN tiny ;"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "UNITS DISTANCE MICRONS 1000 ;"), lines.end());
  EXPECT_EQ(lines.back(), "END DESIGN ");
  EXPECT_EQ(lines[lines.size() - 2], "");
  EXPECT_EQ(lines[lines.size() - 3], "");
  EXPECT_EQ(_out, " Opening " + (_dir / "out.def") + " ...  Ok \n");
}

TEST_F(DBDef, StatusOrientationAndCoordinates) {
  auto db = build([](DB& d) {
    d.context._bbox = BBox(-10, -10, 1000, 1000);
    Builder b(d);
    b.layer("M2", dbLayer::ROUTING, dbLayer::VERTICAL);
    dbMasterCell* m = b.master("INV", dbMasterCellType::CORE, 10, 20,
                               {{"A", "INPUT", 1, 1}, {"Y", "OUTPUT", 9, 1}});
    dbSite* blockSite = b.site("FakedSiteForBlockages", dbSite::CORE, 0, 0);
    dbMasterCell* blk = b.master("FakedBlockage", dbMasterCellType::CORE, 5, 5, {},
                                 dbMasterCellType::PadUNKNOWN, blockSite);
    // The two flags after the point are placed and fixed: a is PLACED, b is FIXED and c has no
    // position. The fraction is cut towards zero, so -0.5 becomes 0 where rounding down would give
    // -1, and 3.9 becomes 3.
    b.cell("a", m, Point(-0.5, 3.9), true, false, Orient("FE"));
    // A value that is whole but for a tiny error goes to that whole number: 119.9999999 is written
    // as 120, not cut to 119.
    b.cell("b", m, Point(119.9999999, 7), true, true, Orient("FW"));
    b.cell("c", m, Point(-1, -1), false, false, Orient("S"));
    b.cell("averyveryverylongname", m, Point(1, 2));
    b.cell("zblock", blk, Point(0, 0), true, true);
    b.ioPin("p1", "INPUT", Point(0, 0));
    b.ioPin("p2", "OUTPUT", Point(5, 0));
    b.net("n", {"a/Y", "b/A", "c/A", "averyveryverylongname/A", "p1", "p2"});
    b.finish();
  });
  auto comps = components(save(*db, false));
  // Header, four components and END. The two IO pins and zblock are left out, but the unplaced c
  // is still counted.
  ASSERT_EQ(comps.size(), 6u);
  EXPECT_EQ(comps[0], "COMPONENTS 4 ;");  // no IO pins, no blockages
  // The fixed cell comes first and the unplaced one last, although a was created before b. FE and
  // FW change places in the output: b was made with FW and is written FE, and a the other way
  // round.
  EXPECT_EQ(comps[1], "  -          b        INV  +    FIXED (         120            7 ) FE  ;");
  EXPECT_EQ(comps[2], "  -          a        INV  +   PLACED (           0            3 ) FW  ;");
  // A name longer than its ten columns is written in full and pushes the rest of the line to the
  // right.
  EXPECT_EQ(comps[3],
            "  - averyveryverylongname        INV  +   PLACED (           1            2 )  N  ;");
  // With writeUnplaced false, an unplaced cell gets neither status nor position. The surrogate
  // below writes UNPLACED with the stored point and orientation instead.
  EXPECT_EQ(comps[4], "  -          c        INV ;");

  const auto sur = save(*db, true);
  EXPECT_EQ(sur[0], "NOT A REAL DEF FILE!");
  comps = components(sur);
  EXPECT_EQ(comps[4], "  -          c        INV  + UNPLACED (          -1           -1 )  S  ;");
}

TEST_F(DBDef, NoDesignNameAndUnwritableFile) {
  auto db = build([](DB& d) {
    d.context._bbox = BBox(0, 0, 100, 100);
    Builder b(d);
    b.layer("M2", dbLayer::ROUTING, dbLayer::VERTICAL);
    dbMasterCell* m = b.master("INV", dbMasterCellType::CORE, 10, 20,
                               {{"A", "INPUT", 1, 1}, {"Y", "OUTPUT", 9, 1}});
    b.cell("a", m, Point(0, 0));
    b.cell("b", m, Point(0, 0));
    b.net("n", {"a/Y", "b/A"});
  });
  const auto lines = save(*db, false);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "DESIGN NO_DESIGN_NAME ;"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "UNITS DISTANCE MICRONS 100 ;"), lines.end());
  // The parent directories do not exist and opening a file does not create them, so both writers
  // must stop with the message.
  const std::string bad = _dir / "no/such/dir/x.def";
  EXPECT_DEATH(db->saveDEF(bad.c_str(), false), " Unable to open DEF file for writing");
  EXPECT_DEATH(db->saveDEFsurrogate(bad.c_str()), " Unable to open DEF file for writing");
}

TEST_F(DBDef, IOPinCellsAreNotCounted) {
  auto db = build([](DB& d) {
    d.context._bbox = BBox(0, 0, 100, 100);
    Builder b(d);
    b.layer("M2", dbLayer::ROUTING, dbLayer::VERTICAL);
    dbMasterCell* m = b.master("INV", dbMasterCellType::CORE, 10, 20,
                               {{"A", "INPUT", 1, 1}, {"Y", "OUTPUT", 9, 1}});
    b.cell("a", m, Point(0, 0));
    b.cell("b", m, Point(10, 0));
    b.cell("c", m, Point(20, 0));
    b.ioPin("i", "OUTPUT", Point(0, 50));
    b.ioPin("o", "INPUT", Point(100, 50));
    // The OUTPUT IO pin drives a, and n3 ends in the INPUT one, so the design has five cell-like
    // objects but only three components.
    b.net("n1", {"i", "a/A"});
    b.net("n2", {"a/Y", "b/A", "c/A"});
    b.net("n3", {"c/Y", "o"});
    b.finish();
  });
  const auto comps = components(save(*db, false));
  ASSERT_EQ(comps.size(), 5u);
  EXPECT_EQ(comps[0], "COMPONENTS 3 ;");
  for (std::size_t i = 1; i < 4; ++i) EXPECT_EQ(comps[i].find("Faked"), std::string::npos);
}

TEST_F(DBDef, NetsListing) {
  auto db = build();
  std::ofstream out(_dir / "nets.def");
  db->saveDEFnets(out, false);
  // Closing flushes the buffered text; otherwise the read below could miss the end of the file.
  out.close();
  const auto lines = zovtest::readLines(_dir / "nets.def");
  // Header, one line for each of the three nets, and END.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "NETS 3 ;");
  EXPECT_EQ(lines.back(), "END NETS ");
  // IO pin cells are left out of the connections.
  for (const std::string& l : lines) EXPECT_EQ(l.find("Faked"), std::string::npos);
}

// Round trip: routes are read into db->routingInfo, written by saveDEFnets, read again into a
// second object and compared. The values include ones that the default six digits of a stream
// would change, such as 1234567.8 turning into 1.23457e+06. In DEF a * repeats the previous
// coordinate, and a third number is the wire extension.
TEST_F(DBDef, RoutedNumbersReadBackAsTheSameValues) {
  auto db = build();  // nets n1 to n3 on layers M1 and M2
  zovtest::writeText(_dir / "r.lef", "VIA V12\n  LAYER M1 ;\n    RECT 0 0 1 1 ;\nEND V12\n");
  zovtest::writeText(_dir / "r.def",
                     "NETS 2 ;\n"
                     "- n1 + ROUTED M1 ( 0.1 -0.5 ) ( 1e16 * 2.5 ) ( * 123456789012345678 )\n"
                     "  NEW M2 ( 100000 -0 -3 ) ( * 1e-7 ) ;\n"
                     "- n3 + COVER M2 ( 2.675 3 ) ( * 1234567.8 ) ;\nEND NETS\n");
  const auto scan = [&](dbRoutingInfo& info, const std::string& def) {
    testing::internal::CaptureStdout();
    info.readLEFDEF(db->design, db->context, (_dir / "r.lef").c_str(), def.c_str());
    testing::internal::GetCapturedStdout();
  };
  scan(db->routingInfo, _dir / "r.def");
  {
    // The inner block closes the stream before the file is scanned again.
    std::ofstream out(_dir / "nets.def");
    db->saveDEFnets(out, true);
  }
  dbRoutingInfo back;
  scan(back, _dir / "nets.def");
  for (const char* name : {"n1", "n3"}) {
    SCOPED_TRACE(name);
    // Nets are looked up by name because each dbRoutingInfo has its own indices, which need not
    // agree.
    const dbRoutedNet& a = *db->routingInfo._routedNets.at(db->routingInfo.findNet(name));
    const dbRoutedNet& b = *back._routedNets.at(back.findNet(name));
    EXPECT_EQ(b._type, a._type);
    // The sizes are asserted first, since the loops index b with a's count.
    ASSERT_EQ(b._elements.size(), a._elements.size());
    for (std::size_t k = 0; k < a._elements.size(); ++k) {
      EXPECT_EQ(b._elements[k]._origin, a._elements[k]._origin) << k;
      EXPECT_EQ(b._elements[k]._length, a._elements[k]._length) << k;
    }
    ASSERT_EQ(b._wires.size(), a._wires.size());
    for (std::size_t w = 0; w < a._wires.size(); ++w)
      EXPECT_EQ(b._wires[w].start, a._wires[w].start) << w;
    ASSERT_EQ(b._extensions.size(), a._extensions.size());
    for (std::size_t e = 0; e < a._extensions.size(); ++e) {
      EXPECT_EQ(b._extensions[e].point, a._extensions[e].point);
      EXPECT_EQ(b._extensions[e].value, a._extensions[e].value);
    }
  }
  // Whole numbers in digits, a net without wiring without a keyword.
  const std::string text = zovtest::readText(_dir / "nets.def");
  // The -0 of the input comes back as 0, and 100000 must not turn into 1e+05. n2 has no routing in
  // r.def, so its pins are followed directly by the semicolon.
  EXPECT_NE(text.find("NEW M2 ( 100000 0 -3 ) ( * 1e-07 ) ;"), std::string::npos) << text;
  EXPECT_NE(text.find("  - n2 \n    ( u1 Y )\n    ( u2 A ) ;\n"), std::string::npos) << text;
}

}  // namespace
