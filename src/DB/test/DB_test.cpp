// The .aux reader, the GCELLGRID scanner and pin locations.
#include "DB/DB.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "DB/test/dbTestDesign.h"
#include "testsupport/testFiles.h"

namespace {

using zovtest::ScratchDir;
using zovtest::writeText;

// The design given to dbtest::setDesign() lasts beyond the test that sets it, so TearDown() clears
// it before the next test builds a database. Each test works in its own scratch directory.
class DBInput : public ::testing::Test {
 protected:
  void TearDown() override { dbtest::setDesign(nullptr); }

  // Builds the database quietly.
  std::unique_ptr<DB> build(const std::string& aux) {
    // For accepted input: a refused file ends the process, so the tests of refusals construct DB
    // directly inside a death test. Standard output is dropped and standard error is kept in _err.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    auto db = std::make_unique<DB>(aux.c_str());
    testing::internal::GetCapturedStdout();
    _err = testing::internal::GetCapturedStderr();
    return db;
  }
  // The LEF and DEF stay empty because these tests need them to exist, not to hold a design. Each
  // call rewrites the same d.aux, so a path from an earlier call then leads to the newer text.
  std::string aux(const std::string& text) {
    writeText(_dir / "a.lef", "");
    writeText(_dir / "a.def", "");
    writeText(_dir / "d.aux", text);
    return _dir / "d.aux";
  }

  ScratchDir _dir;
  std::string _err;
};

// Covers what the line syntax allows: the colon needs blanks around it, the keyword may be in
// lower case, and comment lines count when a message gives a line number. Five lines with other
// keywords may come before the format line; a sixth ends the run.
TEST_F(DBInput, AuxFormatLines) {
  const struct {
    const char* text;
    const char* death;  // null: accepted
  } cases[] = {
      {"# only comments\n\n   \n# more\n", "No supported database input format found"},
      {"LEFDEF :a.lef a.def\n", " Error in aux file: space-separated column expected"},
      {"LEFDEF: a.lef a.def\n", " Error in aux file: space-separated column expected"},
      {"lefdef : a.lef a.def\n", nullptr},
      // More names than the line takes, each a file's: the line names one
      // LEF and one DEF (and one LGC file).
      {"LEFDEF : a.lef a.def extra.lgc\n",
       " Too many file names near line 1: a LEFDEF line names one LEF file and then one DEF "
       "file, this one names 3: a.lef, a.def and extra.lgc (in "},
      {"LEFDEFq : a.lef a.def b.def\n",
       " Too many file names near line 1: a LEFDEFq line names one LEF file and then one DEF "
       "file, this one names 3: a.lef, a.def and b.def"},
      {"# x\nLEFDEFqLGC : a.lef a.def c.lgc dir/d.txt\n",
       " Too many file names near line 2: a LEFDEFqLGC line names one LEF file, one DEF file and "
       "then one LGC file, this one names 4: a.lef, a.def, c.lgc and dir/d.txt"},
      // A name with a blank is two names, quoted or not.
      {"LEFDEF : my dir/a.lef a.def\n",
       " End of line expected near line 1: the file names of an .aux file are separated by "
       "blanks, so a name cannot contain a blank, quoted or not"},
      {"# x\nLEFDEF : a.lef \"my a.def\"\n", " End of line expected near line 2: the file names"},
      {"CD : my dir\nLEFDEF : a.lef a.def\n", " End of line expected near line 1: the file names"},
      // One LEF per design: a second LEF is named as such.
      {"LEFDEF : tech.lef cells.lef a.def\n",
       " More than one LEF file near line 1: a LEFDEF line names one LEF file and then one DEF "
       "file, this one names tech.lef and cells.lef (a design takes one LEF that holds the "
       "technology and the cells) (in "},
      {"# x\nLEFDEFq : tech.tlef a.LEF b.lef.gz a.def\n",
       " More than one LEF file near line 2: a LEFDEF line names one LEF file and then one DEF "
       "file, this one names tech.tlef, a.LEF and b.lef.gz"},
      {"LEFDEFLGC : a.lef b.lef a.def x.lgc\n", "this one names a.lef and b.lef"},
      {"LEFDEFLGC : a.lef a.def\n", " Unexpected end of line near line 1"},
      {"LEFDEF : a.lef\n", " Unexpected end of line near line 1"},
      {"A : x\nB : y\nC : z\nD : w\nE : v\nLEFDEF : a.lef a.def\n", nullptr},
      {"A : x\nB : y\nC : z\nD : w\nE : v\nF : u\nLEFDEF : a.lef a.def\n", "Done"},
      {"LEFDEFq : a.lef a.def\n", nullptr},
  };
  for (const auto& c : cases) {
    const std::string path = aux(c.text);
    if (c.death) {
      // The expected texts hold characters that mean something in a regular expression, such as
      // '(' and '.', so they go through rx() instead of being used as patterns directly.
      EXPECT_DEATH(DB db(path.c_str()), zovtest::rx(c.death)) << c.text;
    } else {
      auto db = build(path);
      EXPECT_EQ(db->designName, "tiny") << c.text;
    }
  }
}

TEST_F(DBInput, RowBasedPlacementEndsWithStatusOne) {
  // The keyword is recognised but the run still ends with status 1. The comment line in front
  // shows that the exit comes from the second line's keyword.
  const std::string path = aux("# x\nRowBasedPlacement : a.nodes a.nets\n");
  EXPECT_EXIT(DB db(path.c_str()), ::testing::ExitedWithCode(1), "RowBasedPlacement");
}

// The reported format has fixed spelling whatever the case in the file. The q survives in LEFDEFq
// but not with an LGC file: lefdefqlgc is reported as LEFDEFLGC.
TEST_F(DBInput, FormatNamesAndSuccessLines) {
  // Gives INVX1 a logic class, which should reach the master in the two cases that name this file
  // and in no other.
  writeText(_dir / "c.lgc", "INVX1 LOGIC_INVERTER\n");
  const struct {
    const char* line;
    const char* format;
  } cases[] = {{"LEFDEF : a.lef a.def", "LEFDEF"},
               {"LEFDEFq : a.lef a.def", "LEFDEFq"},
               {"LEFDEFLGC : a.lef a.def c.lgc", "LEFDEFLGC"},
               {"lefdefqlgc : a.lef a.def c.lgc", "LEFDEFLGC"}};
  for (const auto& c : cases) {
    auto db = build(aux(std::string(c.line) + "\n"));
    EXPECT_EQ(db->formatName, c.format);
    const dbMasterCell* inv = db->design._cellLib.back();  // masters in name order
    // Guards the use of back(): if a master with a later name joined the default design, the test
    // would stop here instead of checking the wrong master.
    ASSERT_EQ(inv->_name, "INVX1");
    EXPECT_EQ(inv->_type.getSubClass(), std::string(c.format) == "LEFDEFLGC"
                                            ? unsigned(dbMasterCellType::INVERTER)
                                            : 5u);  // as the loader makes it
  }
}

TEST_F(DBInput, DirectoriesAndAbsolutePaths) {
  ScratchDir other;
  writeText(_dir / "S/L.lef", "");
  writeText(other / "P.def", "");
  // The relative L.lef is looked up in S, while the absolute DEF path ignores the CD line. That is
  // why the two input paths below have different roots.
  writeText(_dir / "d.aux", "CD : S\nLEFDEF : L.lef " + other.path() + "/P.def\n");
  auto db = build(_dir / "d.aux");
  ASSERT_EQ(db->inputPaths.size(), 2u);
  EXPECT_EQ(db->inputPaths[0], _dir.path() + "/S/L.lef");
  EXPECT_EQ(db->inputPaths[1], other.path() + "/P.def");
  EXPECT_EQ(db->auxDir, _dir.path() + "/S/");

  // An absolute CD replaces the directory; a relative one ending in a
  // backslash gets no further '/', and its backslashes become '/' in paths.
  writeText(other / "T/x.lef", "");
  writeText(other / "T/x.def", "");
  // In the file the second CD line reads T and one backslash. It is relative, so it extends the
  // directory set by the absolute CD line before it.
  writeText(_dir / "e.aux", "CD : " + other.path() + "\nCD : T\\\nLEFDEF : x.lef x.def\n");
  auto db2 = build(_dir / "e.aux");
  EXPECT_EQ(db2->auxDir, other.path() + "/T\\");
  EXPECT_EQ(db2->inputPaths[0], other.path() + "/T/x.lef");
}

// LEFDEF takes the letters lef in any case, even as the whole file name without a dot. LEFDEFq is
// stricter and wants .lef or .LEF, so a.Lef passes with the first keyword and fails with the
// second.
TEST_F(DBInput, LEFAndDEFNameEndings) {
  const struct {
    const char* key;
    const char* lef;
    bool ok;
  } cases[] = {
      {"LEFDEF", "a.LeF", true},   {"LEFDEF", "x/lef", true},   {"LEFDEF", "lef", true},
      {"LEFDEF", "a.lefx", false}, {"LEFDEF", "le", false},     {"LEFDEFq", "a.LEF", true},
      {"LEFDEFq", "a.lef", true},  {"LEFDEFq", "a.Lef", false}, {"LEFDEFq", "x/lef", false},
      {"LEFDEFq", "lef", false},
  };
  for (const auto& c : cases) {
    // The file is created for refused names too, so that the refusal comes from the name and not
    // from a file that cannot be opened.
    writeText(_dir / c.lef, "");
    const std::string path = aux(std::string(c.key) + " : " + c.lef + " a.def\n");
    if (c.ok) {
      auto db = build(path);
      EXPECT_EQ(db->inputPaths[0], _dir / c.lef);
    } else {
      EXPECT_DEATH(DB db(path.c_str()), "LEF file expected instead of") << c.key << " " << c.lef;
    }
  }
  // Also created on disk, for the same reason: the extra letter alone must cause the message.
  writeText(_dir / "a.deff", "");
  EXPECT_DEATH(DB db(aux("LEFDEF : a.lef a.deff\n").c_str()), "DEF file expected instead of");
  // A compressed file is named as such.
  const struct {
    const char* line;
    const char* message;
  } compressed[] = {
      {"LEFDEF : a.lef.gz a.def\n",
       "LEF file .*/a.lef.gz is compressed: compressed files are not read; uncompress it and "
       "name .*/a.lef in the .aux file"},
      {"LEFDEFq : a.lef a.def.GZ\n", "DEF file .*/a.def.GZ is compressed"},
      {"LEFDEF : a.lef a.def.xz\n", "DEF file .*a.def.xz is compressed"},
      {"LEFDEF : a.lef a.txt.gz\n", "DEF file expected instead of .*a.txt.gz"},
  };
  // A name counts as compressed when the part before the compression ending would have been
  // accepted. So a.def.xz is reported as compressed, but a.txt.gz as a wrong name.
  for (const auto& c : compressed) {
    for (const char* f : {"a.lef.gz", "a.def.GZ", "a.def.xz", "a.txt.gz"}) writeText(_dir / f, "");
    EXPECT_EXIT(DB db(aux(c.line).c_str()), ::testing::ExitedWithCode(1), c.message) << c.line;
  }
  // The name has a proper ending, so the check of names passes and opening the file is what fails.
  EXPECT_DEATH(DB db(aux("LEFDEF : a.lef missing.def\n").c_str()), "Can't open DEF file");
  // Gzip data is named as compressed whatever the file's name.
  static constexpr char kHead[] = "\x1f\x8b\x08\x08\xe0\xc4&k\0\3gcd.def\0";
  // The length is given because the data contain zero bytes, and a string made from the pointer
  // alone would stop at the first one. Subtracting 1 leaves out the terminator that the compiler
  // adds to the literal.
  const std::string gzip(kHead, sizeof kHead - 1);
  writeText(_dir / "z.lef", gzip);
  writeText(_dir / "z.def", gzip);
  // A readable LEF lets the first case get as far as the DEF. In the second case both files are
  // gzip data and the LEF is the one reported.
  writeText(_dir / "p.lef", "VERSION 5.8 ;\nEND LIBRARY\n");
  const struct {
    const char* line;
    std::string message;
  } gzipped[] = {
      {"LEFDEF : p.lef z.def\n", "DEF file " + (_dir / "z.def") +
                                     " is compressed (gzip data): compressed files are not read; "
                                     "uncompress it and name the plain file in the .aux file"},
      {"LEFDEFq : z.lef z.def\n", "LEF file " + (_dir / "z.lef") + " is compressed (gzip data)"},
  };
  for (const auto& c : gzipped)
    EXPECT_EXIT(DB db(aux(c.line).c_str()), ::testing::ExitedWithCode(1), zovtest::rx(c.message))
        << c.line;
}

// What is wrong with the user's files ends the run with exit status 1 and a
// report naming the file and the reason; no abort.
TEST_F(DBInput, UserFileErrorsExitWithStatusOneNamingTheFile) {
  const struct {
    std::string aux;  // empty: no aux file
    std::string message;
  } cases[] = {
      {"LEFDEF : a.lef missing.def\n",
       "Can't open DEF file " + (_dir / "missing.def") + ": No such file or directory"},
      {"LEFDEFq : gone.lef a.def\n",
       "Can't open LEF file " + (_dir / "gone.lef") + ": No such file or directory"},
      {"LEFDEF : a.lef\n", "a LEFDEF line names a LEF and then a DEF file, this one names one"},
      {"# only comments\n", "No supported database input format found"},
      {"", "Can't open aux file to construct DB: " + (_dir / "none.aux") +
               ": No such file or directory"},
  };
  for (const auto& c : cases) {
    // An empty text stands for a missing .aux file: none.aux is never written. Calling aux("")
    // would instead create an empty file and test something else.
    const std::string path = c.aux.empty() ? _dir / "none.aux" : aux(c.aux);
    // EXPECT_EXIT with code 1 is stricter than EXPECT_DEATH, which would also accept an abort or
    // another nonzero status.
    EXPECT_EXIT(DB db(path.c_str()), ::testing::ExitedWithCode(1), zovtest::rx(c.message)) << c.aux;
  }
}

// A cell takes its size from its LEF macro: a macro without area that a cell
// uses is refused, one that no cell uses is not.
TEST_F(DBInput, CellsOfMacrosWithoutAreaAreRefused) {
  const struct {
    double w, h;
    const char* size;
  } cases[] = {{0, 0, "has size 0 by 0"}, {3, 0, "has size 3 by 0"}, {-1, -1, "has no SIZE"}};
  // Both sides must be positive, so 3 by 0 is refused like 0 by 0. A size of -1 by -1 is reported
  // as a macro without SIZE.
  for (const auto& c : cases) {
    // The lambda holds c by reference, so the database has to be built within the same pass of the
    // loop.
    dbtest::setDesign([&c](DB& d) {
      dbtest::Builder b(d);
      b.layer("M2", dbLayer::ROUTING, dbLayer::VERTICAL);
      dbMasterCell* m = b.master("M", dbMasterCellType::CORE, 3, 5, {{"A", "INPUT", 1, 1}});
      dbMasterCell* z = b.master("Z", dbMasterCellType::CORE, c.w, c.h, {{"A", "INPUT", 0, 0}});
      b.cell("a", m, Point(0, 0));
      // Two cells use Z so that the message has something to count: it must say 2 components and
      // name z1, the first of them.
      b.cell("z1", z, Point(0, 0));
      b.cell("z2", z, Point(0, 0));
    });
    const std::string path = dbtest::writeDesignFiles(_dir.path());
    EXPECT_EXIT(DB db(path.c_str()), ::testing::ExitedWithCode(1),
                zovtest::rx("MACRO Z of LEF file " + (_dir / "a.lef") + " " + c.size +
                            " but 2 component(s) of " + (_dir / "a.def") +
                            " use it (z1 the first); a component's macro needs a positive width "
                            "and height"))
        << c.size;
  }
  dbtest::setDesign([](DB& d) {
    dbtest::Builder b(d);
    b.layer("M2", dbLayer::ROUTING, dbLayer::VERTICAL);
    dbMasterCell* m = b.master("M", dbMasterCellType::CORE, 3, 5, {{"A", "INPUT", 1, 1}});
    // Same zero size as above, but no cell is made from it, so the build has to succeed.
    b.master("Z", dbMasterCellType::CORE, 0, 0, {});
    b.cell("a", m, Point(0, 0));
    b.ioPin("p", "INPUT", Point(0, 0));
    b.net("n", {"a/A", "p"});
  });
  auto db = build(dbtest::writeDesignFiles(_dir.path()));
  // The two are cell a and the cell that represents IO pin p.
  EXPECT_EQ(db->design.getNumCells(), 2u);
}

TEST_F(DBInput, AuxFileNamesAfterTheFormatLine) {
  std::string text = "LEFDEF : a.lef a.def\n# a comment\nNodes : x.nodes\n";
  // Adds more words than the list keeps, so that the limit of 20 is reached.
  for (int i = 0; i < 30; ++i) text += "w" + std::to_string(i) + " ";
  auto db = build(aux(text));
  // Behind the format line the words are taken one by one, with no regard to comments or keywords.
  // Entries 0 and 1 are the LEF and DEF, 2 to 4 the comment line, 5 to 7 the Nodes line, and w0
  // follows at 8, so entry 19 is w11.
  ASSERT_EQ(db->auxFileNames.size(), 20u);
  EXPECT_EQ(db->auxFileNames[0], _dir / "a.lef");
  EXPECT_EQ(db->auxFileNames[2], "#");
  EXPECT_EQ(db->auxFileNames[3], "a");
  EXPECT_EQ(db->auxFileNames[5], "Nodes");
  EXPECT_EQ(db->auxFileNames[19], "w11");
}

// Deep directories and long file names: paths of any length are read.
TEST_F(DBInput, LongPathsAreRead) {
  // Each single name stays below the usual limit of 255 bytes for a file name, while the whole
  // path grows past 360 characters.
  const std::string deep = std::string(_dir / std::string(120, 'd')) + "/" + std::string(90, 'e');
  std::filesystem::create_directories(deep);
  const std::string lef = deep + "/" + std::string(150, 'x') + ".lef";
  const std::string def = deep + "/" + std::string(150, 'y') + ".def";
  writeText(lef, "");
  writeText(def, "");
  // The LEF path is repeated after the format line so that a long name also passes through the
  // list of further names, where it must come out as the last entry.
  writeText(_dir / "d.aux", "LEFDEF : " + lef + " " + def + "\n" + lef + "\n");
  auto db = build(_dir / "d.aux");
  ASSERT_EQ(db->inputPaths.size(), 2u);
  EXPECT_EQ(db->inputPaths[0], lef);
  EXPECT_EQ(db->inputPaths[1], def);
  EXPECT_EQ(db->auxFileNames.back(), lef);

  // The same through a long CD line and relative names.
  writeText(_dir / "c.aux", "CD : " + deep + "\nLEFDEF : " + std::string(150, 'x') + ".lef " +
                                std::string(150, 'y') + ".def\n");
  auto viaCD = build(_dir / "c.aux");
  // The relative names are short of the directory, so the long path arises here by joining it to
  // the CD line and not by reading it whole.
  ASSERT_EQ(viaCD->inputPaths.size(), 2u);
  EXPECT_EQ(viaCD->inputPaths[1], def);
}

// Of five statements two count. The one in a comment, the one behind DESIGN on the same line and
// the one after COMPONENTS are passed over; lower case and leading blanks are accepted.
TEST_F(DBInput, GCellGridStatements) {
  const std::string def =
      "VERSION 5.8 ;\n# GCELLGRID X 5 DO 1 STEP 1 ;\nGCELLGRID X 0 DO 101 STEP 40 ;\n"
      "  gcellgrid y 10.5 DO 3 STEP 2.5 ;\nDESIGN t ; GCELLGRID X 9 DO 9 STEP 9 ;\n"
      "COMPONENTS 1 ;\nGCELLGRID X 1 DO 2 STEP 3 ;\n";
  const std::string path = dbtest::writeDesignFiles(_dir.path(), def);
  auto db = build(path);
  const auto& g = db->context._gcellGrids;
  ASSERT_EQ(g.size(), 2u);
  EXPECT_TRUE(g[0]->_isX);
  EXPECT_EQ(g[0]->_start, 0);
  EXPECT_EQ(g[0]->_count, 101u);
  EXPECT_EQ(g[0]->_step, 40);
  EXPECT_FALSE(g[1]->_isX);
  // 10.5 and 2.5 have exact binary forms, so comparing for equality is sound here.
  EXPECT_EQ(g[1]->_start, 10.5);
  EXPECT_EQ(g[1]->_step, 2.5);

  // A DEF without any such statement gives an empty list and no error.
  auto none = build(dbtest::writeDesignFiles(_dir.path(), "DESIGN t ;\n"));
  EXPECT_TRUE(none->context._gcellGrids.empty());

  const struct {
    const char* def;
    const char* death;
  } bad[] = {{"\nGCELLGRID Z 0 DO 1 STEP 1 ;\n", "Invalid direction for GCELLGRID.*line 2"},
             {"GCELLGRID X 0 DO\n", "Unexpected end of line near line 1"},
             {"GCELLGRID X 0 DO -3 STEP 1 ;\n", "GCELLGRID count expected"},
             {"GCELLGRID X zero DO 3 STEP 1 ;\n", "GCELLGRID start expected"}};
  for (const auto& b : bad) {
    const std::string p = dbtest::writeDesignFiles(_dir.path(), b.def);
    EXPECT_DEATH(DB db(p.c_str()), b.death) << b.def;
  }
}

// One pin is placed under all eight orientations, with the cell's lower left corner at (100, 200)
// in each. For S both offsets are mirrored: 10 - 1 = 9 and 20 - 2 = 18 give (109, 218). For E the
// axes swap: 2 and 10 - 1 = 9 give (102, 209).
TEST_F(DBInput, LocatePinInEveryOrientation) {
  dbtest::setDesign([](DB& db) {
    db.context._bbox = BBox(0, 0, 1000, 1000);
    dbtest::Builder b(db);
    b.layer("M2", dbLayer::ROUTING, dbLayer::VERTICAL);
    // Width and height differ and the pin is off centre, so each orientation yields a different
    // point and a mix-up of two cannot pass.
    dbMasterCell* m = b.master("M", dbMasterCellType::CORE, 10, 20, {{"P", "INPUT", 1, 2}});
    b.cell("c", m, Point(100, 200));
  });
  auto db = build(dbtest::writeDesignFiles(_dir.path()));
  const dbPin& pin = *db->design._pins[0];
  const Placement pl(std::vector<Point>{Point(100, 200)});
  const struct {
    const char* o;
    double x, y;
  } cases[] = {{"N", 101, 202},  {"E", 102, 209},  {"S", 109, 218},  {"W", 118, 201},
               {"FN", 109, 202}, {"FS", 101, 218}, {"FE", 102, 201}, {"FW", 118, 209}};
  for (const auto& c : cases) {
    // Placement and orientation are passed as arguments, so one database serves every case without
    // being changed.
    const Point p = db->locatePin(pin, pl, {Orient(c.o)});
    EXPECT_EQ(p.x, c.x) << c.o;
    EXPECT_EQ(p.y, c.y) << c.o;
  }
}

TEST_F(DBInput, SmallOperations) {
  auto db = build(dbtest::writeDesignFiles(_dir.path()));
  // Directory and ending are dropped from the path of d.aux.
  EXPECT_STREQ(db->getAuxName(), "d");
  // Nothing is left once the directory and .aux are gone, so the fallback name is returned.
  db->auxName = "dir.v2/.aux";
  EXPECT_STREQ(db->getAuxName(), "noname");
  // The dot belongs to the directory and must not be taken for the start of an ending.
  db->auxName = "dir.v2/plain";
  EXPECT_STREQ(db->getAuxName(), "plain");
  Placement pl;
  *db >> pl;
  EXPECT_EQ(pl.size(), db->design.getNumCells());
  // Keeps the positions just read from the database and turns every cell to FS, so the orientation
  // check below sees a change made by setPlaceAndOrient().
  PlacementWOrient wo(pl, std::vector<Orient>(pl.size(), Orient("FS")));
  db->setPlaceAndOrient(wo);
  EXPECT_EQ(db->spatial.orientations[0], Orient("FS"));
  EXPECT_TRUE(db->spatial.allCellsPlaced());
  EXPECT_GT(db->evalHPWLcost(0, false), 0);
  // A placement whose size differs from the number of cells is refused. The death test runs in a
  // child process, so db itself is not touched.
  EXPECT_DEATH(db->setPlaceAndOrient(PlacementWOrient(1)), "Placement of 1 points");
}

}  // namespace
