/*
 * Checks the report macros, the escaping of their text and two helpers that work on file names. A
 * fatal report aborts, a user error exits with status 1, a warning returns, and an assertion in a
 * unit without checking does nothing. Reports that end the process are wrapped in lambdas and run
 * in death-test children, and where the whole text is compared, the expected location comes from
 * the line number noted just before the macro.
 */
#include "ZovCommon/zovassert.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>

#include "ZovCommon/r250.h"
#include "ZovCommon/seed.h"
#include "isolatedRun.h"

namespace {

const std::string kThisFile = SgnPartOfFileName(__FILE__);

// Builds the tail of a location, such as ":12)" after the file name. The line end is left to the
// caller.
std::string at(int line) { return kThisFile + ":" + std::to_string(line) + ")"; }

// Report tests run in a pristine child so the seed line reads the seed of a
// process without generators.
using ReportFormTest = IsolatedDirTest;

// Before the first generator there is no seed: the report has no seed line.
TEST_F(ReportFormTest, FatalBeforeAnyGeneratorPrintsNoSeedLineAndAborts) {
  // Counts on the macro standing on the next line, so the two must be moved together.
  const int line = __LINE__ + 1;
  auto fatal = [] { zovfatal(1 + 1 == 3, " Parameter is not INT "); };
  EXPECT_EXIT(fatal(), ::testing::KilledBySignal(SIGABRT),
              IsText("\n Parameter is not INT   (Fatal error in " + at(line) + "\n"));
  // Reporting an error must not itself create a seed log.
  EXPECT_FALSE(exists("seeds.out"));
}

TEST_F(ReportFormTest, FatalMessageEndingInLineEndPutsLocationOnItsOwnLine) {
  const int line = __LINE__ + 1;
  // The message brings its own line end, so the two spaces before the location open a new line.
  auto fatal = [] { zovfatal(false, " Parameter not found: you need to check for this first\n"); };
  EXPECT_EXIT(fatal(), ::testing::KilledBySignal(SIGABRT),
              IsText("\n Parameter not found: you need to check for this first\n"
                     "  (Fatal error in " +
                     at(line) + "\n"));
}

TEST_F(ReportFormTest, FatalMessagePiecesAreStreamedWithoutSeparators) {
  const int line = __LINE__ + 1;
  // The message argument is a chain of stream operands, which lets one report mix types without
  // building a string first.
  auto fatal = [] { zovfatal(false, "n=" << 42 << ' ' << std::string("x") << 1.5 << 'c'); };
  EXPECT_EXIT(fatal(), ::testing::KilledBySignal(SIGABRT),
              IsText("\nn=42 x1.5c  (Fatal error in " + at(line) + "\n"));
}

TEST_F(ReportFormTest, FatalAfterFirstGeneratorPrintsRunSeedAndCompletesLog) {
  // The second number in this file becomes the seed of the run, which gives the report a known
  // value to print.
  writeFile("seeds.in", "0\n31337\n");
  auto fatal = [] {
    RandomKernel250 gen(UINT_MAX);
    (void)gen.draw();
    zovfatal(false, "boom");
  };
  EXPECT_EXIT(fatal(), ::testing::KilledBySignal(SIGABRT),
              HasText("boom  (Fatal error in " + kThisFile + ":"));
  EXPECT_EXIT(fatal(), ::testing::KilledBySignal(SIGABRT),
              HasText(")\nThe random seed for this run was 31337\n"));
  // Abort runs no destructors, so the log has to be complete before the process ends.
  EXPECT_EQ(readFile("seeds.out"), "0\n31337\n");
}

TEST_F(ReportFormTest, UserFatalPrintsTheFormAndExitsWithStatusOne) {
  const int line = __LINE__ + 1;
  auto fatal = [] { zovuserfatal(false, "Cannot open a.def: No such file or directory"); };
  EXPECT_EXIT(fatal(), ::testing::ExitedWithCode(1),
              IsText("\nCannot open a.def: No such file or directory  (Fatal error in " + at(line) + "\n"));
}

TEST_F(ReportFormTest, FatalInsideAUserErrorScopeExitsWithStatusOne) {
  auto fatal = [] {
    // While this object lives, zovfatal exits with status 1 instead of aborting.
    zov_report::UserErrorScope reading;
    zovfatal(false, "bad record");
  };
  EXPECT_EXIT(fatal(), ::testing::ExitedWithCode(1), HasText("bad record  (Fatal error in "));
  // Once the scope is gone, a fatal report is the program's own fault again.
  auto after = [] {
    { zov_report::UserErrorScope reading; }
    zovfatal(false, "invariant");
  };
  EXPECT_EXIT(after(), ::testing::KilledBySignal(SIGABRT), HasText("invariant"));
}

TEST_F(ReportFormTest, ReportsPrintInputBytesEscaped) {
  auto fatal = [] {
    // The length is given because the text contains a null byte, at which a plain C string would
    // end. That byte must appear as \x00, with the "b" after it still printed.
    zovuserfatal(false, "bad word \"" << std::string("a\x1b[2J\xff\0b", 8) << "\"");
  };
  EXPECT_EXIT(fatal(), ::testing::ExitedWithCode(1),
              HasText("bad word \"a\\x1b[2J\\xff\\x00b\"  (Fatal error in "));
}

TEST(ReportForm, EchoWritesItsMessageEscapedAtTheEndOfTheStatement) {
  testing::internal::CaptureStderr();
  // The line end from std::endl passes through as it is, while the control byte and the byte above
  // 0x7f are escaped.
  zov_report::Echo() << "Cell " << std::string("u\x1b[1\xe2", 5) << " not found " << 3 << std::endl;
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Cell u\\x1b[1\\xe2 not found 3\n");
}

TEST(ReportForm, PrintableKeepsLineEndsAndTabsAndEscapesOtherBytes) {
  EXPECT_EQ(zov_report::printable("plain text"), "plain text");
  EXPECT_EQ(zov_report::printable("two\nlines\tand tab"), "two\nlines\tand tab");
  // Escaping works byte by byte, so the two bytes of a UTF-8 letter, c3 and a9, come out as two
  // escapes.
  EXPECT_EQ(zov_report::printable(std::string("\r\x7f\x80\xc3\xa9\x01", 6)),
            "\\x0d\\x7f\\x80\\xc3\\xa9\\x01");
}

TEST(ReportForm, FatalConditionThatHoldsDoesNothing) {
  int evaluated = 0;
  zovfatal(++evaluated == 1, "never");
  EXPECT_EQ(evaluated, 1);
}

TEST(ReportForm, WarningPrintsItsFormAndReturns) {
  ::testing::internal::CaptureStderr();
  // The report begins with a line end, so it does not run on from text already on the line.
  std::cerr << "open line";
  const int line = __LINE__ + 1;
  zovwarn(false, "careful " << 7);
  bool nextStatementRan = true;
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(nextStatementRan);
  EXPECT_EQ(err, "open line\ncareful 7 (Warning in " + at(line) + "\n");
}

TEST(ReportForm, WarningWithHoldingConditionPrintsNothing) {
  ::testing::internal::CaptureStderr();
  zovwarn(true, "quiet");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST(ReportForm, AssertionInUncheckedUnitEvaluatesNothing) {
  int evaluated = 0;
  auto message = [&] {
    ++evaluated;
    return "m";
  };
  // Both the condition and the message would raise the counter, so zero shows that neither ran.
  // Code the program depends on must therefore not stand inside zovassert.
  zovassert(++evaluated > 100, message());
  EXPECT_EQ(evaluated, 0);
}

// The range from 1.0 to 1.0 is empty. The location names the place where the macro is written, not
// the code that built the generator.
TEST_F(ReportFormTest, FatalInHeaderReportsTheHeader) {
  // The range check lives in a header of this component.
  auto fatal = [] { RandomNumberGeneratorT<RandomKernel250> g(1.0, 1.0); };
  EXPECT_EXIT(fatal(), ::testing::KilledBySignal(SIGABRT),
              HasText(" Invalid range for random number generator  (Fatal error in r250.h:"));
}

struct SgnCase {
  const char* path;
  const char* expected;
};

// The result starts after the second slash from the end. With fewer than two slashes the whole
// path is kept, and in "a//b" the directory between the slashes is empty, which leaves "/b".
TEST(SgnPartOfFileName, KeepsLastDirectoryOnly) {
  const SgnCase cases[] = {
      {"file.cpp", "file.cpp"},
      {"x/y.h", "x/y.h"},
      {"../Dir/file.h", "Dir/file.h"},
      {"a/b/x/y.h", "x/y.h"},
      {"", ""},
      {"/abs.cpp", "/abs.cpp"},
      {"/usr/include/x.h", "include/x.h"},
      {"a//b", "/b"},
      {"dir/", "dir/"},
  };
  for (const SgnCase& c : cases) {
    const char* got = SgnPartOfFileName(c.path);
    EXPECT_STREQ(got, c.expected) << c.path;
    // A pointer into the same text, nothing copied.
    EXPECT_EQ(got, c.path + (std::strlen(c.path) - std::strlen(c.expected))) << c.path;
  }
}

// The text at the returned pointer and what is left in the caller's buffer after the cut.
struct BaseCase {
  const char* path;
  const char* base;
  const char* buffer;
};

// Just the last extension goes, so "name.ext.gz" keeps ".ext", and a dot in a directory name is
// not taken for one.
TEST(BaseFileName, CutsExtensionOfLastComponentInPlace) {
  const BaseCase cases[] = {
      {"dir/name.ext.gz", "name.ext", "dir/name.ext"},
      {"dir.d/name", "name", "dir.d/name"},
      {"name.txt", "name", "name"},
      {"plain", "plain", "plain"},
      {"a/b.c/d.e", "d", "a/b.c/d"},
      {"", "", ""},
  };
  for (const BaseCase& c : cases) {
    // BaseFileName writes into its argument, so it needs a modifiable copy and not the literal.
    std::string storage(c.path);
    char* buf = storage.data();
    char* got = BaseFileName(buf);
    EXPECT_STREQ(got, c.base) << c.path;
    EXPECT_STREQ(buf, c.buffer) << c.path;
    EXPECT_GE(got, buf);
  }
}

}  // namespace
