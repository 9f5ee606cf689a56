// DEF completion: the merge of the input DEF with a placed COMPONENTS section.
#include "driver/defComplete.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>

#include "lefdef/defReader.h"
#include "testsupport/testFiles.h"

namespace {

using zovtest::readText;
using zovtest::ScratchDir;
using zovtest::writeText;

// The callbacks in sectionOf are lambdas without captures, so they hand over what they find
// through this global.
dbDEFSection g_found;

// The COMPONENTS section of a DEF file where the DEF reader finds it (the
// inputs here may stop after the section).
dbDEFSection sectionOf(const std::string& path) {
  // Without this, a file that lacks the section would give back the one found in the file read
  // before it.
  g_found = dbDEFSection();
  defrInit();
  defrSetComponentStartCbk([](defrCallbackType_e, int, defiUserData) {
    // The header statement fills begin and bodyBegin, the END statement bodyEnd and end, so the
    // component statements lie between bodyBegin and bodyEnd. Returning 0 lets the reader go on.
    defrStatementBytes(&g_found.begin, &g_found.bodyBegin);
    g_found.line = static_cast<unsigned>(defrLineNumber());
    return 0;
  });
  defrSetComponentEndCbk([](defrCallbackType_e, void*, defiUserData) {
    defrStatementBytes(&g_found.bodyEnd, &g_found.end);
    return 0;
  });
  FILE* f = std::fopen(path.c_str(), "r");
  // ASSERT_NE cannot be used in a function that returns a value, so the failure is recorded here
  // and the next line leaves before the reader is given a null file.
  EXPECT_NE(f, nullptr) << path;
  if (!f) return g_found;
  // What the reader says of the rest is not wanted.
  std::ostringstream said;
  std::streambuf* err = std::cerr.rdbuf(said.rdbuf());
  defrRead(f, path.c_str(), nullptr, 1);
  // Must happen before `said` is destroyed, or std::cerr would go on writing to a buffer that no
  // longer exists.
  std::cerr.rdbuf(err);
  std::fclose(f);
  return g_found;
}

const std::string kInput =
    "VERSION 5.8 ;\n# COMPONENTS are placed below\nDESIGN d ;\n"
    "COMPONENTS 3 ;\n- a INV ;\n- b INV ;\n- c INV ;\nEND COMPONENTS\n\n"
    "NETS 1 ;\n- n ( a A ) ( b Y ) ;\nEND NETS\nEND DESIGN\n";
// The first line is not a DEF statement, so the merge has to find the section in a file that does
// not parse as a whole. The blank after END COMPONENTS must not reach the output, which keeps the
// input's own END line.
const std::string kPlaced =
    "NOT A REAL DEF FILE!\nDESIGN d ;\nCOMPONENTS 3 ;\n"
    "- a INV + PLACED ( 0 0 ) N ;\n- b INV + PLACED ( 10 0 ) FW ;\n- c INV + PLACED ( 20 0 ) FE ;\n"
    "END COMPONENTS \n\nEND DESIGN\n";

class DefComplete : public ::testing::Test {
 protected:
  // Locates the section in the input just written, since a section taken from other text would be
  // refused. The result is the whole output, so text outside the section is compared as well.
  std::string run(const std::string& input, const std::string& placed) {
    writeText(_dir / "in.def", input);
    writeText(_dir / "placed.def", placed);
    defComplete(_dir / "in.def", sectionOf(_dir / "in.def"), _dir / "placed.def", _dir / "out.def");
    return readText(_dir / "out.def");
  }
  ScratchDir _dir;
};

// The output is expected to be the input's text with only the placements taken from the placed
// file. A placement already in the input is replaced where it stands, a missing one goes just
// before the closing semicolon, and a component the input fixes with COVER keeps its own place.
TEST_F(DefComplete, Merges) {
  const struct {
    const char* what;
    // Coordinates are scaled by the ratio of the two UNITS values: at 2000 units in the placed
    // file and 1000 in the input, ( 380 5600 ) becomes ( 190 2800 ). A semicolon inside a quoted
    // property does not end a statement, and a PLACED inside a # comment does not count as a
    // placement, so component b of the last case gets its own after the comment.
    std::string input, placed, expected;
  } cases[] = {
      {"three placements filled in; the header comment is not the section", kInput, kPlaced,
       "VERSION 5.8 ;\n# COMPONENTS are placed below\nDESIGN d ;\n"
       "COMPONENTS 3 ;\n- a INV + PLACED ( 0 0 ) N ;\n- b INV + PLACED ( 10 0 ) FW ;\n"
       "- c INV + PLACED ( 20 0 ) FE ;\nEND COMPONENTS\n\n"
       "NETS 1 ;\n- n ( a A ) ( b Y ) ;\nEND NETS\nEND DESIGN\n"},
      {"another count keeps the input's", "COMPONENTS 1 ;\n- a X ;\nEND COMPONENTS\n",
       "COMPONENTS 7 ;\n- a X + PLACED ( 1 2 ) S ;\nEND COMPONENTS\n",
       "COMPONENTS 1 ;\n- a X + PLACED ( 1 2 ) S ;\nEND COMPONENTS\n"},
      {"carriage returns kept", "COMPONENTS 1 ;\r\n- a X ;\r\nEND COMPONENTS\r\nEND DESIGN\r\n",
       "COMPONENTS 1 ;\r\n- a X + PLACED ( 1 2 ) N ;\r\nEND COMPONENTS\r\n",
       "COMPONENTS 1 ;\r\n- a X + PLACED ( 1 2 ) N ;\r\nEND COMPONENTS\r\nEND DESIGN\r\n"},
      {"no blank line added; a last line without newline gets one",
       "COMPONENTS 0 ;\nEND COMPONENTS\nEND DESIGN", "COMPONENTS 0 ;\nEND COMPONENTS\n",
       "COMPONENTS 0 ;\nEND COMPONENTS\nEND DESIGN\n"},
      {"indented markers; a component written without placement keeps the input's",
       "  COMPONENTS 1 ;\n- a X + PLACED ( 3 4 ) N ;\n  END   COMPONENTS\nx\n",
       "\tCOMPONENTS 1 ;\n- a Y ;\n\tEND COMPONENTS\n",
       "  COMPONENTS 1 ;\n- a X + PLACED ( 3 4 ) N ;\n  END   COMPONENTS\nx\n"},
      {"other attributes kept where the input has them; fixed components unchanged",
       "COMPONENTS 4 ;\n- a X + SOURCE DIST + PLACED ( 5 5 ) N + WEIGHT 3 ;\n- b X\n"
       "  + REGION r1\n  + HALO 10 10 10 10\n  + PROPERTY p \"x ; y\" ;\n"
       "- c X + COVER ( 7 8 ) FS + SOURCE DIST ;\n- d X + UNPLACED + PROPERTY q 1 ;\n"
       "END COMPONENTS\n",
       "COMPONENTS 4 ;\n  -          a          X + PLACED ( 100 0 )  N ;\n"
       "  - b X + PLACED ( 200 0 ) FS ;\n  - c X +   FIXED ( 9 9 )  N ;\n"
       "  - d X + PLACED ( 300 0 ) N ;\nEND COMPONENTS\n",
       "COMPONENTS 4 ;\n- a X + SOURCE DIST + PLACED ( 100 0 ) N + WEIGHT 3 ;\n- b X\n"
       "  + REGION r1\n  + HALO 10 10 10 10\n  + PROPERTY p \"x ; y\" + PLACED ( 200 0 ) FS ;\n"
       "- c X + COVER ( 7 8 ) FS + SOURCE DIST ;\n- d X + PLACED ( 300 0 ) N + PROPERTY q 1 ;\n"
       "END COMPONENTS\n"},
      {"coordinates in the input's units",
       "UNITS DISTANCE MICRONS 1000 ;\nCOMPONENTS 1 ;\n- a X ;\nEND COMPONENTS\n",
       "UNITS DISTANCE MICRONS 2000 ;\n\nCOMPONENTS 1 ;\n- a X + PLACED ( 380 5600 ) N ;\n"
       "END COMPONENTS\n",
       "UNITS DISTANCE MICRONS 1000 ;\nCOMPONENTS 1 ;\n- a X + PLACED ( 190 2800 ) N ;\n"
       "END COMPONENTS\n"},
      {"names read in upper case", "COMPONENTS 1 ;\n- u1 x ;\nEND COMPONENTS\n",
       "COMPONENTS 1 ;\n- U1 X + PLACED ( 1 2 ) N ;\nEND COMPONENTS\n",
       "COMPONENTS 1 ;\n- u1 x + PLACED ( 1 2 ) N ;\nEND COMPONENTS\n"},
      {"the header after another statement on its line",
       "DESIGN d ; COMPONENTS 1 ;\n- a X ;\nEND COMPONENTS\n",
       "COMPONENTS 1 ;\n- a X + PLACED ( 1 2 ) N ;\nEND COMPONENTS\n",
       "DESIGN d ; COMPONENTS 1 ;\n- a X + PLACED ( 1 2 ) N ;\nEND COMPONENTS\n"},
      {"the end after the last statement on its line",
       "COMPONENTS 1 ;\n- a X ; END COMPONENTS NETS 0 ;\nEND NETS\n",
       "COMPONENTS 1 ;\n- a X + PLACED ( 1 2 ) N ;\nEND COMPONENTS\n",
       "COMPONENTS 1 ;\n- a X + PLACED ( 1 2 ) N ; END COMPONENTS NETS 0 ;\nEND NETS\n"},
      {"keywords in lower case", "components 1 ;\n- a X ;\nend components\nend design\n",
       "COMPONENTS 1 ;\n- a X + PLACED ( 1 2 ) N ;\nEND COMPONENTS\n",
       "components 1 ;\n- a X + PLACED ( 1 2 ) N ;\nend components\nend design\n"},
      {"lines of a string that look like the section are not it",
       "PROPERTYDEFINITIONS\nDESIGN p STRING \"\nCOMPONENTS 1 ;\n- a X ;\nEND COMPONENTS\n\" ;\n"
       "END PROPERTYDEFINITIONS\nCOMPONENTS 1 ;\n- a X ;\nEND COMPONENTS\n",
       "COMPONENTS 1 ;\n- a X + PLACED ( 1 2 ) N ;\nEND COMPONENTS\n",
       "PROPERTYDEFINITIONS\nDESIGN p STRING \"\nCOMPONENTS 1 ;\n- a X ;\nEND COMPONENTS\n\" ;\n"
       "END PROPERTYDEFINITIONS\nCOMPONENTS 1 ;\n- a X + PLACED ( 1 2 ) N ;\nEND COMPONENTS\n"},
      {"statements sharing a line, comments",
       "COMPONENTS 2 ;\n- a X ; - b X # + PLACED ( 9 9 ) N\n ;\nEND COMPONENTS\n",
       "COMPONENTS 2 ;\n- a X + PLACED ( 1 1 ) N ;\n- b X + PLACED ( 2 2 ) N ;\nEND COMPONENTS\n",
       "COMPONENTS 2 ;\n- a X + PLACED ( 1 1 ) N ; - b X # + PLACED ( 9 9 ) N\n"
       " + PLACED ( 2 2 ) N ;\nEND COMPONENTS\n"},
  };
  // EXPECT_EQ lets the remaining cases run after a mismatch. The cases share one directory, so
  // from the second on the merge also has to replace an existing out.def.
  for (const auto& c : cases) EXPECT_EQ(run(c.input, c.placed), c.expected) << c.what;
}

// Puts a line of thousands of characters before, inside and after the section, so that reading
// into a buffer of fixed size would cut or split one of them.
TEST_F(DefComplete, LinesOfAnyLength) {
  const std::string comment = "# " + std::string(3000, 'c');
  std::string net = "- n";
  // Pins such as " ( u0 A )" take 9 to 11 characters each, so the net grows to 6493.
  for (int i = 0; i < 600; ++i) net += " ( u" + std::to_string(i) + " A )";
  const std::string longName = "u" + std::string(5000, 'x');
  const std::string input = comment + "\nCOMPONENTS 1 ;\n- " + longName +
                            " X ;\nEND COMPONENTS\nNETS 1 ;\n" + net + " ;\nEND NETS\n";
  // The long comment stands inside the placed section here; it has to be skipped and must not be
  // copied to the output.
  const std::string placed = "COMPONENTS 1 ;\n- " + longName + " X + PLACED ( 1 2 ) N ;\n" +
                             comment + "\nEND COMPONENTS\n";
  EXPECT_EQ(run(input, placed), comment + "\nCOMPONENTS 1 ;\n- " + longName +
                                    " X + PLACED ( 1 2 ) N ;\nEND COMPONENTS\nNETS 1 ;\n" + net +
                                    " ;\nEND NETS\n");
}

// A placed component that the input lacks is left out of the output and named in a warning; the
// merge itself still succeeds.
TEST_F(DefComplete, PlacedComponentsMissingFromTheInputAreReported) {
  testing::internal::CaptureStderr();
  const std::string out = run("COMPONENTS 1 ;\n- a X ;\nEND COMPONENTS\n",
                              "COMPONENTS 2 ;\n- a X + PLACED ( 1 2 ) N ;\n"
                              "- zz X + PLACED ( 3 4 ) N ;\nEND COMPONENTS\n");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(out, "COMPONENTS 1 ;\n- a X + PLACED ( 1 2 ) N ;\nEND COMPONENTS\n");
  // The count is 1 although two components are placed, because `a` has its match. Only fragments
  // are checked, so the wording between them is free to change.
  EXPECT_NE(err.find("1 placed component(s) of "), std::string::npos) << err;
  EXPECT_NE(err.find("(zz ...)"), std::string::npos) << err;
  EXPECT_NE(err.find("(Warning in "), std::string::npos) << err;
}

// A file that is not as it should be costs the output, not the run: the
// reason is returned (the caller keeps the placement), or the run ends with
// exit status 1.
TEST_F(DefComplete, RefusedInputsWriteNothing) {
  writeText(_dir / "in.def", kInput);
  // Taken once from the good input and kept while the loop rewrites in.def, so in the first two
  // cases it describes text that is no longer there.
  const dbDEFSection section = sectionOf(_dir / "in.def");
  ASSERT_EQ(section.line, 4u);
  const std::string moved = "DESIGN d ;\n" + kInput;
  const struct {
    const char* what;
    std::string input, placed;
    std::string why;
  } cases[] = {
      {"input without the section", "DESIGN d ;\n", kPlaced,
       "DEF file " + (_dir / "in.def") +
           " is not as it was read: its COMPONENTS section (line 4) is no longer where it was"},
      {"input changed", moved, kPlaced,
       "DEF file " + (_dir / "in.def") +
           " is not as it was read: its COMPONENTS section (line 4) is no longer where it was"},
      {"placed without header", kInput, "END DESIGN\n",
       "DEF file " + (_dir / "placed.def") + " has no line starting with COMPONENTS"},
      {"placed without end", kInput, "COMPONENTS 1 ;\n- a ;\n",
       "DEF file " + (_dir / "placed.def") + " has no line starting with END COMPONENTS"},
  };
  for (const auto& c : cases) {
    writeText(_dir / "in.def", c.input);
    writeText(_dir / "placed.def", c.placed);
    EXPECT_EQ(defCompleteOrWhy(_dir / "in.def", section, _dir / "placed.def", _dir / "out.def"),
              c.why)
        << c.what;
    // EXPECT_EXIT runs the call in a child process, so its exit does not end the test. The child's
    // error output is matched against a regular expression, and the reasons hold characters
    // special to one, hence zovtest::rx.
    EXPECT_EXIT(defComplete(_dir / "in.def", section, _dir / "placed.def", _dir / "out.def"),
                ::testing::ExitedWithCode(1), zovtest::rx(c.why))
        << c.what;
    // Covers both calls above, as the child process works in the same directory.
    EXPECT_FALSE(zovtest::fileExists(_dir / "out.def")) << c.what;
  }
  // The loop leaves a placed.def without END COMPONENTS, so the missing input has to be reported
  // ahead of that fault.
  EXPECT_EXIT(defComplete(_dir / "none.def", section, _dir / "placed.def", _dir / "out.def"),
              ::testing::ExitedWithCode(1), "Cannot open DEF file .*none.def");
  EXPECT_EXIT(defComplete(_dir / "in.def", section, _dir / "none.def", _dir / "out.def"),
              ::testing::ExitedWithCode(1), "Cannot open DEF file .*none.def");
  EXPECT_FALSE(zovtest::fileExists(_dir / "out.def"));
  // No scratch file is left beside the target.
  unsigned files = 0;
  for ([[maybe_unused]] const auto& f : std::filesystem::directory_iterator(_dir.path())) ++files;
  // These are in.def and placed.def; a temporary left by any of the refused merges would make a
  // third.
  EXPECT_EQ(files, 2u);
}

// A file that cannot be opened or written is the user's or the system's
// problem: the reason is returned, or the run ends with exit status 1.
TEST_F(DefComplete, FilesThatCannotBeOpenedOrWrittenGiveTheReason) {
  writeText(_dir / "in.def", kInput);
  writeText(_dir / "placed.def", kPlaced);
  // A directory under the target's name makes the write fail even for a user whom file permissions
  // would not stop.
  std::filesystem::create_directories(_dir / "target.def");
  const struct {
    std::string input, placed, target, why;
  } cases[] = {
      {_dir / "in.def", _dir / "placed.def", _dir / "target.def",
       "Cannot write DEF file " + (_dir / "target.def") + ": Is a directory"},
      {_dir / "in.def", _dir / "placed.def", _dir / "nodir/o.def",
       "Cannot write DEF file " + (_dir / "nodir/o.def") + ": No such file or directory"},
      {_dir / "none.def", _dir / "placed.def", _dir / "o.def",
       "Cannot open DEF file " + (_dir / "none.def") + ": No such file or directory"},
  };
  // One section serves all cases because in.def does not change; in the last case the input cannot
  // be opened at all.
  const dbDEFSection section = sectionOf(_dir / "in.def");
  for (const auto& c : cases) {
    EXPECT_EQ(defCompleteOrWhy(c.input, section, c.placed, c.target), c.why);
    EXPECT_EXIT(defComplete(c.input, section, c.placed, c.target), ::testing::ExitedWithCode(1),
                zovtest::rx(c.why));
  }
  // Nothing but the inputs and the directory in the way.
  unsigned files = 0;
  for ([[maybe_unused]] const auto& f : std::filesystem::directory_iterator(_dir.path())) ++files;
  EXPECT_EQ(files, 3u);
  // The same inputs with a target that can be written give an empty reason, which means success.
  // This has to follow the count, since it adds o.def to the directory.
  EXPECT_EQ(defCompleteOrWhy(_dir / "in.def", section, _dir / "placed.def", _dir / "o.def"), "");
}

}  // namespace
