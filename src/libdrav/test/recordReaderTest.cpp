/*
 * Drives the record reader through its public calls on small files written to the working
 * directory, and checks codes, fields and the exact text on standard error. The tests also look at
 * the file pointer and line counter of the lexical layer. Those are globals that outlive a test,
 * so each test that opens a file reads on until dravRead gives 0; otherwise the next test would
 * continue in the old file.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "libdrav/dravApi.h"
#include "libdrav/dravLexer.h"

namespace {

// Binary mode keeps line ends as written. The temporary stream closes at the end of the statement,
// so the file is complete before the reader opens it.
void writeFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

const char* kHead = ";DRAV 1\n; comment\n(header (nested)\n line)\n";

}  // namespace

// Each case breaks the magic at a different byte, and the expected message grows by one character
// accordingly. An empty file fails like a wrong first byte.
TEST(DravReader, MagicMessages) {
  struct Case {
    std::string text;
    std::string err;
  } cases[] = {
      {"", "File 'm.drav' is not a drav file.  It does not begin with ;\n"},
      {"DRAV", "File 'm.drav' is not a drav file.  It does not begin with ;\n"},
      {";X", "File 'm.drav' is not a drav file.  It does not begin with ;D\n"},
      {";DX", "File 'm.drav' is not a drav file.  It does not begin with ;DR\n"},
      {";DRX", "File 'm.drav' is not a drav file.  It does not begin with ;DRA\n"},
      {";DRAX\n", "File 'm.drav' is not a drav file.  It does not begin with ;DRAV\n"},
  };
  for (const Case& c : cases) {
    writeFile("m.drav", c.text);
    testing::internal::CaptureStderr();
    EXPECT_EQ(dravRead("m.drav"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err);
    // A rejected file must be closed again, or the next dravRead would read on in it instead of
    // opening its own path.
    EXPECT_EQ(dravLex::fp, nullptr);
  }
  testing::internal::CaptureStderr();
  EXPECT_EQ(dravRead("missing.drav"), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Failed to open file 'missing.drav' for reading!\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(dravRead(nullptr), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Failed to open file '(null)' for reading!\n");
}

// Reaching the end before a header block is not reported, so the captured text stays empty over
// both passes.
TEST(DravReader, OnlyMagicAndComments) {
  writeFile("c.drav", ";DRAV\n;one\n;two\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(dravRead("c.drav"), 0);
  EXPECT_EQ(dravLex::fp, nullptr);
  EXPECT_EQ(dravRead("c.drav"), 0);  // opened again from the start
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(dravLex::line_count, 0);
}

TEST(DravReader, MissingHeaderIsReportedAndKeepsTheRecord) {
  writeFile("h.drav", ";DRAV\n;c\nLIB 'l'\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(dravRead("h.drav"), dravLIB);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "File 'h.drav' has no header block on line 2\n");
  char name[DRAV_NAME_CAPACITY];
  EXPECT_EQ(dravReadLibName(name), 1);
  EXPECT_STREQ(name, "l");
  EXPECT_EQ(dravRead("h.drav"), 0);
}

TEST(DravReader, AllRecordsAndGetters) {
  writeFile("all.drav", std::string(kHead) +
                            "LIB 'mylib'\n"
                            "OBJ 'cell''a'\n"
                            "RECT 1 2 3 4 5 ( 1 ( 2 )\n 3 )\n"
                            "AR 7 0 0 10 0 10 10;\n"
                            "CLF 1 2 0 0 5 5;\n"
                            "CIRCLE 3 4 5 6;\n"
                            "SNAM 1 2 3 4 5 'vdd'\n"
                            "TEXT 'hello'\n"
                            "ATTR 'k=v'\n"
                            "XCALL 1 2 3 4 5 6 7 'inst1'\n"
                            "DTEXT\n"
                            "NAME word PORT 'p1'\n"
                            "STRUCT DETAIL ( ) NAMES PORTS\n");
  char name[DRAV_NAME_CAPACITY];
  int v[8];
  int coords[16];
  int count = -1;

  EXPECT_EQ(dravRead("all.drav"), dravLIB);
  EXPECT_EQ(dravLex::line_count, 4);
  EXPECT_EQ(dravReadLibName(name), 1);
  EXPECT_STREQ(name, "mylib");
  EXPECT_EQ(dravRead("all.drav"), dravCELL);
  EXPECT_EQ(dravReadCellName(name), 1);
  // The doubled quote in the file comes back as a single one.
  EXPECT_STREQ(name, "cell'a");
  EXPECT_EQ(dravRead("all.drav"), dravRECTANGLE);
  EXPECT_EQ(dravReadRectangle(&v[0], &v[1], &v[2], &v[3], &v[4]), 1);
  EXPECT_EQ(std::vector<int>(v, v + 5), (std::vector<int>{1, 2, 3, 4, 5}));
  // The count is 4 after the head; the ends of the LIB and OBJ lines make 6, and the one inside
  // the nested block makes 7. The end of the block's last line is still unread, so it appears in
  // the next check as one more.
  const int before = dravLex::line_count;  // with the block's line end
  EXPECT_EQ(before, 7);
  EXPECT_EQ(dravRead("all.drav"), dravPOLYGON);
  EXPECT_EQ(dravLex::line_count, before + 1);
  EXPECT_EQ(dravReadPoly(&v[0], &count, coords, 16), 1);
  EXPECT_EQ(v[0], 7);
  // The leading 7 goes to its own field, and the list ends at the semicolon with six integers.
  EXPECT_EQ(std::vector<int>(coords, coords + count), (std::vector<int>{0, 0, 10, 0, 10, 10}));
  EXPECT_EQ(dravRead("all.drav"), dravCLF);
  EXPECT_EQ(dravReadClf(&v[0], &v[1], &count, coords, 16), 1);
  EXPECT_EQ(v[1], 2);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(dravRead("all.drav"), dravCIRCLE);
  EXPECT_EQ(dravReadCircle(&v[0], &v[1], &v[2], &v[3]), 1);
  EXPECT_EQ(v[3], 6);
  EXPECT_EQ(dravRead("all.drav"), dravSNAM);
  EXPECT_EQ(dravReadSignalName(&v[0], &v[1], &v[2], &v[3], &v[4], name), 1);
  EXPECT_STREQ(name, "vdd");
  EXPECT_EQ(dravRead("all.drav"), dravTEXT);
  EXPECT_EQ(dravReadTextName(name), 1);
  EXPECT_STREQ(name, "hello");
  EXPECT_EQ(dravRead("all.drav"), dravATTR);
  EXPECT_EQ(dravReadAttrName(name), 1);
  EXPECT_STREQ(name, "k=v");
  EXPECT_EQ(dravRead("all.drav"), dravXCALL);
  EXPECT_EQ(dravReadInstance(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], name), 1);
  EXPECT_EQ(v[6], 7);
  EXPECT_STREQ(name, "inst1");
  EXPECT_EQ(dravRead("all.drav"), dravDTEXT);
  // DTEXT has no fields, so the next record is asked for at once.
  EXPECT_EQ(dravRead("all.drav"), dravNAME);
  int code = -1;
  EXPECT_EQ(dravReadName(&code, name), 1);
  EXPECT_EQ(code, dravPORT);
  EXPECT_STREQ(name, "p1");
  testing::internal::CaptureStderr();
  // The last line holds words and parentheses that are all skipped silently, so the call runs
  // through to the end of the file without a message.
  EXPECT_EQ(dravRead("all.drav"), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(dravLex::fp, nullptr);
  EXPECT_EQ(dravLex::line_count, 0);
}

// The third number is missing: getInt meets the semicolon, puts it back and fails. The next
// dravRead drops the rest of that line and finds LIB. The name after LIB is left unread, and being
// lower case it is passed over.
TEST(DravReader, MissingIntegerFailsTheGetter) {
  writeFile("f.drav", std::string(kHead) + "CIRCLE 1 2 ;\nLIB 'x'\n");
  EXPECT_EQ(dravRead("f.drav"), dravCIRCLE);
  int a, b, c, d;
  EXPECT_EQ(dravReadCircle(&a, &b, &c, &d), 0);
  EXPECT_EQ(dravRead("f.drav"), dravLIB);
  EXPECT_EQ(dravRead("f.drav"), 0);
}

TEST(DravReader, CoordinateCapacityBoundary) {
  writeFile("p.drav", std::string(kHead) +
                          "AR 1 1 2 3 4;\n"
                          "AR 2 1 2 3 4 5;\n"
                          "CLF 1 2 1 2 3 4 5;\n"
                          "LIB 'after'\n");
  // The getters are told of four places; the fifth holds -9 as a guard that shows any write past
  // the capacity.
  int coords[5] = {0, 0, 0, 0, -9};
  int lead, lead2, count = -1;
  EXPECT_EQ(dravRead("p.drav"), dravPOLYGON);
  // Exactly four values fill the capacity and are accepted; five are the first length refused.
  EXPECT_EQ(dravReadPoly(&lead, &count, coords, 4), 1);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(dravRead("p.drav"), dravPOLYGON);
  testing::internal::CaptureStderr();
  EXPECT_EQ(dravReadPoly(&lead, &count, coords, 4), 0);
  // The list stops at the semicolon, before the line end, so the message names the record's own
  // line: four line ends in the head and one after the first AR.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Polygon with 5 coordinates on line 5 exceeds the limit of 4, skipped\n");
  EXPECT_EQ(count, 0);
  EXPECT_EQ(coords[4], -9);  // nothing past the capacity
  EXPECT_EQ(dravRead("p.drav"), dravCLF);
  testing::internal::CaptureStderr();
  EXPECT_EQ(dravReadClf(&lead, &lead2, &count, coords, 4), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Path with 5 coordinates on line 6 exceeds the limit of 4, skipped\n");
  EXPECT_EQ(coords[4], -9);
  // The overlong lists were consumed whole, so the record behind them is read normally.
  EXPECT_EQ(dravRead("p.drav"), dravLIB);
  char name[DRAV_NAME_CAPACITY];
  EXPECT_EQ(dravReadLibName(name), 1);
  EXPECT_STREQ(name, "after");
  EXPECT_EQ(dravRead("p.drav"), 0);
}

TEST(DravReader, ReportedAndUnknownWords) {
  writeFile("r.drav", std::string(kHead) +
                          "PATH 1 2\n"
                          "IO\n"
                          "HELLO Rect\n"
                          "LIB 'x'\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(dravRead("r.drav"), dravLIB);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "not handling dravPATH on line 4 yet!\n"
            "not handling  on line 5 yet!\n"
            "Unknown word beginning with H on line 6 skipped\n"
            "Unknown word beginning with R on line 7 skipped\n");
  char name[DRAV_NAME_CAPACITY];
  EXPECT_EQ(dravReadLibName(name), 1);
  EXPECT_EQ(dravRead("r.drav"), 0);
}

TEST(DravReader, AnotherPathWhileOpenGoesOnWithTheOpenFile) {
  writeFile("a.drav", std::string(kHead) + "LIB 'a'\nLIB 'b'\n");
  writeFile("b.drav", std::string(kHead) + "TEXT 'z'\n");
  EXPECT_EQ(dravRead("a.drav"), dravLIB);
  char name[DRAV_NAME_CAPACITY];
  dravReadLibName(name);
  testing::internal::CaptureStderr();
  // The open file wins over the path given: the second record of a.drav is returned and the other
  // path is just mentioned in the message.
  EXPECT_EQ(dravRead("b.drav"), dravLIB);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "File 'a.drav' is still being read; 'b.drav' waits for its end\n");
  dravReadLibName(name);
  EXPECT_STREQ(name, "b");
  EXPECT_EQ(dravRead("a.drav"), 0);
  // The end of a.drav closed it, so the same path that was put off before is now opened.
  EXPECT_EQ(dravRead("b.drav"), dravTEXT);
  EXPECT_EQ(dravRead("b.drav"), 0);
}

TEST(DravReader, GettersWithoutAFileReadNothing) {
  // The test needs a closed reader, which holds when earlier tests have read their files to the
  // end.
  ASSERT_EQ(dravLex::fp, nullptr);
  int a, b, c, d, count;
  char name[DRAV_NAME_CAPACITY];
  // Without a file each read yields the end of input, so the first integer is already missing and
  // both calls fail without a message.
  EXPECT_EQ(dravReadCircle(&a, &b, &c, &d), 0);
  EXPECT_EQ(dravReadPoly(&a, &count, &b, 1), 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(dravReadLibName(name), 0);
  // Qstring does print a message here; it is taken out of the output and not compared.
  testing::internal::GetCapturedStderr();
}
