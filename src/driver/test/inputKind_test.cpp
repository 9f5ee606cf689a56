/*
 * Checks how detectInputKind picks a format from the opening lines of an input. Accepted texts go
 * in as string streams and the returned kind is compared. Refused ones must end the process, so
 * they run as death tests, with the expected message escaped first.
 */
#include "driver/inputKind.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// The text as a death-test pattern that matches it literally.
std::string literal(const std::string& text) {
  std::string re;
  for (char c : text) {
    // The expected text is read as a regular expression, so LEFDEF* must become LEFDEF\*;
    // unescaped, the star would repeat the F instead of matching itself.
    if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) re += '\\';
    re += c;
  }
  return re;
}

TEST(InputKind, FirstWordsDecide) {
  struct Case {
    const char* text;
    InputKind kind;
  };
  // LEFDEF counts inside a longer word and in either case, as in mylefdef. A # line is passed over
  // but uses up one of the ten lines, so HGRAPH after nine of them is still found.
  const Case cases[] = {
      {"RowBasedPlacement : a.nodes a.nets\n", InputKind::RowBased},
      {"rowbasedplacement : a.nodes\n", InputKind::RowBased},
      {"rbplace : a.nodes\n", InputKind::RowBased},
      {"\n\n   RBPlace x\n", InputKind::RowBased},
      {"LEFDEFq : a.lef a.def\n", InputKind::LefDef},
      {"LEFDEFLGC : a.lef a.def\n", InputKind::LefDef},
      {"mylefdef x\n", InputKind::LefDef},
      {"HGraph : a.nodes\n", InputKind::HGraph},
      {"HGraphWPins : a.nodes\n", InputKind::HGraph},
      {"#LEFDEF\nRBPlace\n", InputKind::RowBased},
      {"# 1\n# 2\n# 3\n# 4\n# 5\n# 6\n# 7\n# 8\n# 9\nHGRAPH\n", InputKind::HGraph},
      {"RowBasedPlacement", InputKind::RowBased},
  };
  for (const Case& c : cases) {
    std::istringstream in(c.text);
    EXPECT_EQ(detectInputKind(in, "x.aux"), c.kind) << c.text;
  }
}

TEST(InputKindDeathTest, UnrecognisedFiles) {
  struct Case {
    const char* text;
    const char* message;
  };
  const std::string head = "\n No recognized format spec in first 10 lines of file\n    x.aux\n";
  // A colon joined to RowBasedPlacement spoils the match. The ending without HGraph* goes with
  // texts that run out before ten lines, the other with a format first named on line eleven.
  const Case cases[] = {
      {"RowBasedPlacement: a.nodes\n",
       " Currently supported formats are LEFDEF* and RowBasedPlacement\n"},
      {"PartProb : a\nb\nc\n", " Currently supported formats are LEFDEF* and RowBasedPlacement\n"},
      {"1\n2\n3\n4\n5\n6\n7\n8\n9\n10\nRowBasedPlacement\n",
       " Currently supported formats are LEFDEF*, RowBasedPlacement and HGraph*\n"},
      {"# 1\n# 2\n# 3\n# 4\n# 5\n# 6\n# 7\n# 8\n# 9\n# 10\nRBPlace\n",
       " Currently supported formats are LEFDEF*, RowBasedPlacement and HGraph*\n"},
  };
  for (const Case& c : cases) {
    EXPECT_DEATH(
        {
          std::istringstream in(c.text);
          detectInputKind(in, "x.aux");
        },
        literal(head + c.message))
        << c.text;
  }
  EXPECT_DEATH(detectInputKind("no/such/file.aux"), literal("Cannot open no/such/file.aux"));
}

// A long comment word or path before the format line is only skipped.
TEST(InputKind, LongWordsAreSkipped) {
  std::istringstream in("#" + std::string(1500, 'w') + "\n/" + std::string(2000, 'p') +
                        "\nLEFDEF : a.lef a.def\n");
  EXPECT_EQ(detectInputKind(in, "x.aux"), InputKind::LefDef);
}

}  // namespace
