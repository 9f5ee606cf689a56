// Bad LEF and DEF input: every case fails the read with one
// "file:line: message" line on standard error.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "lefdef/defReader.h"
#include "lefdef/lefReader.h"

namespace {

// Feeds short LEF and DEF texts to the two readers and compares what they write to standard error,
// character for character, with the expected diagnostic. A table of rows drives one parameterized
// test: it wraps a row's text in a memory stream, initializes the matching reader, registers one
// callback and captures standard error around the read. Further tests take input that is accepted,
// with or without warnings, a null stream, and text holding control bytes. Callbacks are
// registered through free functions and not on a reader object, so each test calls the init
// function before it reads.
struct Case {
  // Chooses the reader: true runs the DEF reader, false the LEF reader.
  bool def;
  // Measured with strlen, so a row cannot contain a zero byte.
  const char* text;
  // Written without the final newline, which the test appends. It starts with "bad" because that
  // is the file name the test passes to both readers.
  const char* message;
};

// Returning 0 lets the read go on, so a failure can come only from the text. A nonzero return
// would stop the read with a message of its own.
int anyMacro(lefrCallbackType_e, lefiMacro*, lefiUserData) { return 0; }
int anyComponent(defrCallbackType_e, defiComponent*, defiUserData) { return 0; }

const Case kCases[] = {
    // LEF
    {false, "LAYER m1\n  TYPE ROUTING ;\n",
     "bad:2: unexpected end of file in LAYER m1: END m1 missing"},
    {false, "VERSION 5.6 ;\nFOO bar ;\n", "bad:2: unknown keyword 'FOO'"},
    {false, "UNITS\n  DATABASE MICRONS 2x00 ;\nEND UNITS\n",
     "bad:2: bad number '2x00' for DATABASE MICRONS"},
    {false, "UNITS\n  DATABASE MICRONS 0 ;\nEND UNITS\n",
     "bad:2: DATABASE MICRONS must be positive"},
    {false, "MINFEATURE nan 1 ;\n", "bad:1: bad number 'nan' for MINFEATURE"},
    {false, "MINFEATURE 1e999 1 ;\n", "bad:1: bad number '1e999' for MINFEATURE"},
    {false, "MACRO A\n  SIZE 1 BY 1 ;\nMACRO B\nEND B\n", "bad:3: END A expected before MACRO"},
    {false, "SITE s\n  SIZE 1 BY 1 ;\nEND t\n", "bad:3: END s expected for SITE, found END t"},
    {false,
     "MACRO A\n  PIN p\n    PORT\n      LAYER m1 ;\n      FOO 1 ;\n    END\n  END p\nEND A\n",
     "bad:5: unknown item 'FOO' in PORT"},
    {false, "MACRO A\n  OBS\n    LAYER m1 ;\n    POLYGON 0 0 1 ;\n  END\nEND A\n",
     "bad:4: odd number of coordinates"},
    {false, "MACRO A\n  OBS\n    LAYER m1 ;\n    RECT ITERATE 0 0 1 1 ;\n  END\nEND A\n",
     "bad:4: 'DO' expected, found ';'"},
    {false, "MACRO A\n  SYMMETRY X Z ;\nEND A\n",
     "bad:2: SYMMETRY X, Y or R90 expected, found 'Z'"},
    {false, "BUSBITCHARS \"[] ;\n", "bad:1: unterminated string"},
    {false, "VIA v\n  RECT 0 0 1 1 ;\nEND v\n", "bad:2: RECT before LAYER in VIA v"},
    {false, "END FOO\n", "bad:1: END LIBRARY expected, found END FOO"},
    {false, "MACRO A\n  CLASS core\n  FOREIGN A 0 0 ;\nEND A\n",
     "bad:3: ';' expected after CLASS CORE FOREIGN"},
    // DEF
    {true, "DESIGN a ;\nCOMPONENTS 1 ;\n- u1 INV", "bad:3: unexpected end of file: ';' expected"},
    {true, "DESIGN a ;\nCOMPONENTS 1 ;\n- u1 INV ;\n",
     "bad:3: unexpected end of file in COMPONENTS: END COMPONENTS missing"},
    {true, "DESIGN a ;\n", "bad:1: unexpected end of file: END DESIGN expected"},
    {true, "DESIGN a ;\nFOO ;\nEND DESIGN\n", "bad:2: unknown keyword 'FOO'"},
    {true, "COMPONENTS 1 ;\n- u1 INV + FOO ;\nEND COMPONENTS\nEND DESIGN\n",
     "bad:2: unknown keyword 'FOO' in COMPONENTS"},
    {true, "COMPONENTS 1 ;\n- u1 INV + PLACED ( 0 0 ) Q ;\nEND COMPONENTS\nEND DESIGN\n",
     "bad:2: bad orientation 'Q'"},
    {true, "COMPONENTS 1 ;\n- u1 INV + PLACED ( 0 ) N ;\nEND COMPONENTS\nEND DESIGN\n",
     "bad:2: bad number ')' for y"},
    {true, "COMPONENTS -1 ;\nEND COMPONENTS\nEND DESIGN\n", "bad:1: negative COMPONENTS count"},
    {true, "COMPONENTS 1 ;\n- u1 INV ;\nNETS 0 ;\nEND NETS\nEND DESIGN\n",
     "bad:3: '-' or END COMPONENTS expected, found 'NETS'"},
    {true, "DIEAREA ( 0 0 ) ( 1e3x 5 ) ;\nEND DESIGN\n", "bad:1: bad number '1e3x' for x"},
    {true, "DIEAREA ( 0 0 ) ( 3000000000 5 ) ;\nEND DESIGN\n",
     "bad:1: number '3000000000' out of range for x"},
    {true, "DIEAREA ( 0.5 0 ) ( 1 1 ) ;\nEND DESIGN\n", "bad:1: bad integer '0.5' for x"},
    {true, "DIEAREA ( 0 0 ) ;\nEND DESIGN\n", "bad:1: DIEAREA needs at least two points"},
    {true, "NETS 1 ;\n- n ( u1 A ) + ROUTED m1 ( * 0 ) ;\nEND NETS\nEND DESIGN\n",
     "bad:2: '*' without a previous point"},
    {true, "NETS 1 ;\n- n ( u1 A + FOO ) ;\nEND NETS\nEND DESIGN\n",
     "bad:2: SYNTHESIZED expected, found 'FOO'"},
    {true, "PINS 1 ;\n- p + DIRECTION INPUT ;\nEND PINS\nEND DESIGN\n", "bad:2: PIN p without NET"},
    {true, "ROW r core 0 0 N DO 2 BY 1 STEP 1 ;\nEND DESIGN\n", "bad:1: bad number ';' for STEP y"},
    {true, "TRACKS Z 0 DO 1 STEP 1 LAYER m1 ;\nEND DESIGN\n",
     "bad:1: TRACKS X or Y expected, found 'Z'"},
    {true, "BLOCKAGES 1 ;\n- ROUTING RECT ( 0 0 ) ( 1 1 ) ;\nEND BLOCKAGES\nEND DESIGN\n",
     "bad:2: LAYER or PLACEMENT expected, found 'ROUTING'"},
    {true, "REGIONS 1 ;\n- r + TYPE FENCE ;\nEND REGIONS\nEND DESIGN\n",
     "bad:2: REGION r without rectangles"},
    {true, "END LIBRARY\n", "bad:1: END DESIGN expected, found END LIBRARY"},
    {true, "COMPONENTS 2 ;\n- u1 INV\n- u2 INV ;\nEND COMPONENTS\nEND DESIGN\n",
     "bad:3: ';' expected before '-'"},
    {true, "TRACKS X 0 DO 1 STEP 1 LAYER m1\nTRACKS Y 0 DO 1 STEP 1 LAYER m1 ;\nEND DESIGN\n",
     "bad:2: ';' expected before 'TRACKS'"},
    {true, "GROUPS 1 ;\n- g u1 u2\nEND GROUPS\nEND DESIGN\n", "bad:3: ';' expected before 'END'"},
    {true, "GCELLGRID X 0 DO 10 STEP 1\nEND DESIGN\n", "bad:2: ';' expected, found 'END'"},
    // A second design pasted after the first, or a section after the end.
    {true, "DESIGN a ;\nEND DESIGN\n# x\n\nDESIGN a ;\nEND DESIGN\n",
     "bad:5: 'DESIGN' after END DESIGN: nothing but comments may follow the end of the design"},
    {true, "END DESIGN COMPONENTS 0 ;\nEND COMPONENTS\n",
     "bad:1: 'COMPONENTS' after END DESIGN: nothing but comments may follow the end of the design"},
    {true, "END DESIGN\n;\n",
     "bad:2: ';' after END DESIGN: nothing but comments may follow"
     " the end of the design"},
};

// Carries only the row under test. The plain TESTs below share the name as a suite name but do not
// derive from this class; GoogleTest lists the parameterized ones separately under Table/BadInput.
class BadInput : public testing::TestWithParam<Case> {};

// Runs once for each row of kCases, with the row's reader. Two things must hold: a nonzero result
// and the exact message.
TEST_P(BadInput, FailsWithFileAndLine) {
  const Case& c = GetParam();
  // fmemopen takes a non-const buffer, but mode "r" never writes to it, so the cast does not
  // modify the literal. The length leaves out the closing zero byte, so the reader meets the end
  // of the file right after the last character.
  FILE* f = fmemopen(const_cast<char*>(c.text), std::strlen(c.text), "r");
  ASSERT_NE(f, nullptr);
  // Starts after the ASSERT, which returns early on failure. GoogleTest allows one capture of
  // standard error at a time, so one left open here would break the next test.
  testing::internal::CaptureStderr();
  int rc;
  if (c.def) {
    defrInit();
    defrSetComponentCbk(anyComponent);
    // The final 1 asks for a case-sensitive read, which keeps names as they are written.
    rc = defrRead(f, "bad", nullptr, 1);
  } else {
    lefrInit();
    lefrSetMacroCbk(anyMacro);
    rc = lefrRead(f, "bad", nullptr);
  }
  const std::string err = testing::internal::GetCapturedStderr();
  std::fclose(f);
  EXPECT_NE(rc, 0);
  // Compares the whole output, so an extra warning or a second error fails the row just as a wrong
  // message does.
  EXPECT_EQ(err, std::string(c.message) + "\n");
}

// Rows are numbered from 0 in the test names, so Table/BadInput.FailsWithFileAndLine/0 is the
// LAYER m1 row. Inserting a row shifts the numbers of those after it.
INSTANTIATE_TEST_SUITE_P(Table, BadInput, testing::ValuesIn(kCases));

TEST(BadInput, CountsUnlikeTheEntriesOnlyWarn) {
  const char* text =
      "VIAS 2 ;\nEND VIAS\nNETS 0 ;\n- n ( u A ) ;\nEND NETS\nSCANCHAINS 1 ;\nEND SCANCHAINS\n"
      "END DESIGN\n";
  FILE* f = fmemopen(const_cast<char*>(text), std::strlen(text), "r");
  ASSERT_NE(f, nullptr);
  defrInit();
  testing::internal::CaptureStderr();
  EXPECT_EQ(defrRead(f, "w.def", nullptr, 1), 0);
  const std::string err = testing::internal::GetCapturedStderr();
  std::fclose(f);
  EXPECT_EQ(err,
            "w.def:1: warning: VIAS announces 2 entries but holds 0\n"
            "w.def:3: warning: NETS announces 0 entries but holds 1\n"
            "w.def:6: warning: SCANCHAINS announces 1 entries but holds 0\n");
}

// Blanks and comments may follow the end of the design.
TEST(BadInput, CommentsAfterTheEndOfTheDesignAreRead) {
  // The tail mixes empty lines, a comment in the first column and an indented comment ending in a
  // tab. The table holds the counterpart: a second DESIGN after such a tail fails.
  const char* text = "DESIGN a ;\nEND DESIGN\n\n# written by hand\n   # indented\t\n\n";
  FILE* f = fmemopen(const_cast<char*>(text), std::strlen(text), "r");
  ASSERT_NE(f, nullptr);
  defrInit();
  testing::internal::CaptureStderr();
  EXPECT_EQ(defrRead(f, "c.def", nullptr, 1), 0);
  std::fclose(f);
  // Empty output means that no warning was given either, not merely that the read succeeded.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace

namespace {

// Both readers must reject a null stream with a message and a nonzero result. The messages carry
// the given name but no line number, since no line was read. One capture spans both calls, so the
// LEF message comes first.
TEST(BadInput, NoFileFailsTheRead) {
  lefrInit();
  defrInit();
  testing::internal::CaptureStderr();
  EXPECT_NE(lefrRead(nullptr, "none.lef", nullptr), 0);
  EXPECT_NE(defrRead(nullptr, "none.def", nullptr, 1), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "none.lef: cannot read the file\nnone.def: cannot read the file\n");
}

}  // namespace

namespace {

// Words quoted from the input, and the file's name, reach the terminal with
// control and non-ASCII bytes escaped.
TEST(BadInput, QuotedInputBytesAreEscaped) {
  // The second line begins with an unknown word made of both printable and unprintable bytes. In
  // the expected message the printable "[2J" stays as it is and only the bytes around it are
  // escaped.
  const std::string text = std::string("DESIGN a ;\n\x1b[2J\xff\x01 ;\nEND DESIGN\n");
  FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  ASSERT_NE(f, nullptr);
  defrInit();
  testing::internal::CaptureStderr();
  // The file name holds the byte 0x7f, which is ASCII but still a control character. The hex
  // escape ends at the dot, since a dot is not a hex digit.
  EXPECT_NE(defrRead(f, "b\x7f.def", nullptr, 1), 0);
  const std::string err = testing::internal::GetCapturedStderr();
  std::fclose(f);
  // The doubled backslashes stand for one each: the output holds the four characters \x7f, not the
  // byte itself.
  EXPECT_EQ(err, "b\\x7f.def:2: unknown keyword '\\x1b[2J\\xff\\x01'\n");
}

}  // namespace
