// DEF completion: the merge of the input DEF with a placed COMPONENTS section.
#include "driver/defComplete.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testsupport/testFiles.h"

namespace {

using zovtest::readText;
using zovtest::ScratchDir;
using zovtest::writeText;

const std::string kInput =
    "VERSION 5.8 ;\n# COMPONENTS are placed below\nDESIGN d ;\n"
    "COMPONENTS 3 ;\n- a INV ;\n- b INV ;\n- c INV ;\nEND COMPONENTS\n\n"
    "NETS 1 ;\n- n ( a A ) ( b Y ) ;\nEND NETS\nEND DESIGN\n";
const std::string kPlaced =
    "NOT A REAL DEF FILE!\nDESIGN d ;\nCOMPONENTS 3 ;\n"
    "- a INV + PLACED ( 0 0 ) N ;\n- b INV + PLACED ( 10 0 ) FW ;\n- c INV + PLACED ( 20 0 ) FE ;\n"
    "END COMPONENTS \n\nEND DESIGN\n";

class DefComplete : public ::testing::Test {
 protected:
  std::string run(const std::string& input, const std::string& placed) {
    writeText(_dir / "in.def", input);
    writeText(_dir / "placed.def", placed);
    defComplete(_dir / "in.def", _dir / "placed.def", _dir / "out.def");
    return readText(_dir / "out.def");
  }
  ScratchDir _dir;
};

TEST_F(DefComplete, Merges) {
  const struct {
    const char* what;
    std::string input, placed, expected;
  } cases[] = {
      {"three lines replaced; the header comment is not the section", kInput, kPlaced,
       "VERSION 5.8 ;\n# COMPONENTS are placed below\nDESIGN d ;\n"
       "COMPONENTS 3 ;\n- a INV + PLACED ( 0 0 ) N ;\n- b INV + PLACED ( 10 0 ) FW ;\n"
       "- c INV + PLACED ( 20 0 ) FE ;\nEND COMPONENTS \n\n"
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
      {"indented markers", "  COMPONENTS 1 ;\n- a X ;\n  END   COMPONENTS\nx\n",
       "\tCOMPONENTS 1 ;\n- a Y ;\n\tEND COMPONENTS\n",
       "  COMPONENTS 1 ;\n- a Y ;\n\tEND COMPONENTS\nx\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(run(c.input, c.placed), c.expected) << c.what;
}

TEST_F(DefComplete, LongestLine) {
  const std::string line(2047, 'x');
  EXPECT_EQ(run(line + "\nCOMPONENTS 0 ;\nEND COMPONENTS\n", "COMPONENTS 0 ;\nEND COMPONENTS\n"),
            line + "\nCOMPONENTS 0 ;\nEND COMPONENTS\n");
  writeText(_dir / "out.def", "old");
  for (const bool inPlaced : {false, true}) {
    const std::string longer = std::string(2048, 'x') + "\n";
    writeText(_dir / "in.def", (inPlaced ? "" : longer) + "COMPONENTS 0 ;\nEND COMPONENTS\n");
    writeText(_dir / "placed.def",
              "COMPONENTS 0 ;\n" + (inPlaced ? longer : "") + "END COMPONENTS\n");
    EXPECT_DEATH(defComplete(_dir / "in.def", _dir / "placed.def", _dir / "out.def"),
                 "A C-style IO buffer is too short\n.*line [12] of .*(in|placed).def has 2048 "
                 "characters");
  }
  EXPECT_EQ(readText(_dir / "out.def"), "old");
}

TEST_F(DefComplete, RefusedInputsWriteNothing) {
  const struct {
    const char* what;
    std::string input, placed;
    const char* message;
  } cases[] = {
      {"input without header", "DESIGN d ;\n", kPlaced,
       "in.def has no line starting with COMPONENTS"},
      {"input without end", "COMPONENTS 1 ;\n- a X ;\n", kPlaced,
       "in.def has no line starting with END COMPONENTS"},
      {"placed without header", kInput, "END DESIGN\n",
       "placed.def has no line starting with COMPONENTS"},
      {"placed without end", kInput, "COMPONENTS 1 ;\n- a ;\n",
       "placed.def has no line starting with END COMPONENTS"},
  };
  for (const auto& c : cases) {
    writeText(_dir / "in.def", c.input);
    writeText(_dir / "placed.def", c.placed);
    EXPECT_DEATH(defComplete(_dir / "in.def", _dir / "placed.def", _dir / "out.def"), c.message)
        << c.what;
    EXPECT_FALSE(zovtest::fileExists(_dir / "out.def")) << c.what;
  }
  EXPECT_DEATH(defComplete(_dir / "none.def", _dir / "placed.def", _dir / "out.def"),
               "Cannot open DEF file .*none.def");
  EXPECT_DEATH(defComplete(_dir / "in.def", _dir / "none.def", _dir / "out.def"),
               "Cannot open DEF file .*none.def");
  EXPECT_FALSE(zovtest::fileExists(_dir / "out.def"));
  // No scratch file is left beside the target.
  unsigned files = 0;
  for ([[maybe_unused]] const auto& f : std::filesystem::directory_iterator(_dir.path())) ++files;
  EXPECT_EQ(files, 2u);
}

}  // namespace
