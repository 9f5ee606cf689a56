// The loader on gcd with small edits: statements that the reader used to
// take without a word, and names of the loader's own stand-ins given by the
// files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "DB/DB.h"
#include "DB/RBPlaceFromDB.h"
#include "HGraph/hgWDims.h"
#include "testsupport/testFiles.h"

namespace {

using zovtest::edit;

const std::string kData = ZOV_SOURCE_DIR "/src/lefdef/test/data";
const std::string kLef = zovtest::readText(kData + "/lib45.lef");
const std::string kGcd = zovtest::readText(kData + "/gcd.def");

std::string writeDesign(const std::string& lef, const std::string& def) {
  zovtest::writeText("./g.lef", lef);
  zovtest::writeText("./gcd.def", def);
  zovtest::writeText("./g.aux", "LEFDEF : g.lef gcd.def\n");
  return "./g.aux";
}

// The line of the first `piece` of `text`.
int lineOf(const std::string& text, const std::string& piece) {
  const auto at = text.find(piece);
  EXPECT_NE(at, std::string::npos) << piece;
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + at, '\n'));
}

// gcd's library with one more macro of `cls`, one site wide.
std::string lefWith(const std::string& name, const std::string& cls) {
  return edit(kLef, "END LIBRARY",
              "MACRO " + name + "\n  CLASS " + cls +
                  " ;\n  ORIGIN 0 0 ;\n  SIZE 0.19 BY 1.4 ;\n"
                  "  SITE FreePDK45_38x28_10R_NP_162NW_34O ;\nEND " +
                  name + "\n\nEND LIBRARY");
}

const std::string kAfterPins = "END PINS\n";

struct Case {
  const char* what;
  std::string lef;
  std::string def;
  int status;
  // Expected on standard error; after "gcd.def:<line>: " when `at` is given,
  // the line being that of `at` in the DEF.
  std::string message;
  const char* at;
};

// The case's message, after "gcd.def:<line>: " when it names a line.
std::string expectedMessage(const Case& c) {
  if (!c.at) return c.message;
  return "gcd.def:" + std::to_string(lineOf(c.def, c.at)) + ": " + c.message;
}

// Loads the case's files in a child, and the placer's netlist too when
// `withPlacer`; expects the case's exit status and `message`.
void expectLoadExit(const Case& c, const std::string& message, bool withPlacer) {
  const std::string aux = writeDesign(c.lef, c.def);
  EXPECT_EXIT(
      {
        DB db(aux.c_str());
        if (withPlacer) {
          RBPlaceFromDB rbp(db, RBPlacement::Parameters());
        }
        std::fflush(nullptr);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(c.status), zovtest::rx(message));
}

// Each mistake gets the warning or the refusal, with its line, that the
// reader gives the like elsewhere; the sound forms around it load.
TEST(GcdEdits, BlockagesHalosAndUnplacedNonPadsAreReported) {
  auto blockages = [](const std::string& body) {
    return edit(kGcd, kAfterPins, kAfterPins + body);
  };
  const Case cases[] = {
      {"count beyond the statements", kLef,
       blockages("BLOCKAGES 5 ;\n- PLACEMENT RECT ( 100000 100000 ) ( 120000 120000 ) ;\n"
                 "- PLACEMENT RECT ( 150000 150000 ) ( 160000 160000 ) ;\nEND BLOCKAGES\n"),
       0, "warning: BLOCKAGES announces 5 entries but holds 2", "BLOCKAGES 5"},
      {"no such component", kLef,
       blockages("BLOCKAGES 2 ;\n- PLACEMENT RECT ( 0 0 ) ( 10 10 ) ;\n"
                 "- PLACEMENT + COMPONENT no_such_comp RECT ( 100000 100000 ) ( 120000 120000 ) ;"
                 "\nEND BLOCKAGES\n"),
       1, "Cell no_such_comp not found in blockage (+ COMPONENT no_such_comp)",
       "- PLACEMENT + COMPONENT"},
      {"no such component on a routing blockage", kLef,
       blockages("BLOCKAGES 1 ;\n- LAYER metal1 + COMPONENT nope RECT ( 0 0 ) ( 10 10 ) ;\n"
                 "END BLOCKAGES\n"),
       1, "Cell nope not found in blockage", "- LAYER metal1"},
      {"a component of the design", kLef,
       blockages("BLOCKAGES 1 ;\n- PLACEMENT + COMPONENT _276_ RECT ( 100000 100000 )"
                 " ( 120000 120000 ) ;\nEND BLOCKAGES\n"),
       0, "", nullptr},
      // BLOCKAGES before COMPONENTS: the name is looked up at the end.
      {"a component named before its section", kLef,
       edit(kGcd, "COMPONENTS 294 ;",
            "BLOCKAGES 1 ;\n- PLACEMENT + COMPONENT _276_ RECT ( 0 0 ) ( 10 10 ) ;\n"
            "END BLOCKAGES\nCOMPONENTS 294 ;"),
       0, "", nullptr},
      {"density above 100", kLef,
       blockages("BLOCKAGES 1 ;\n- PLACEMENT + PARTIAL 150 RECT ( 100000 100000 )"
                 " ( 120000 120000 ) ;\nEND BLOCKAGES\n"),
       1, "PARTIAL 150 out of range: a density in percent, from 0 to 100", "- PLACEMENT"},
      {"density below 0", kLef,
       blockages("BLOCKAGES 1 ;\n- PLACEMENT + PARTIAL -0.5 RECT ( 0 0 ) ( 10 10 ) ;\n"
                 "END BLOCKAGES\n"),
       1, "PARTIAL -0.5 out of range", "- PLACEMENT"},
      {"density 0 and 100", kLef,
       blockages("BLOCKAGES 2 ;\n- PLACEMENT + PARTIAL 100 RECT ( 0 0 ) ( 10 10 ) ;\n"
                 "- PLACEMENT + PARTIAL 0 RECT ( 20 0 ) ( 30 10 ) ;\nEND BLOCKAGES\n"),
       0, "", nullptr},
      {"no shape", kLef, blockages("BLOCKAGES 1 ;\n- PLACEMENT ;\nEND BLOCKAGES\n"), 0,
       "warning: placement blockage without RECT or POLYGON: it blocks nothing", "- PLACEMENT"},
      {"no shape, soft", kLef,
       blockages("BLOCKAGES 2 ;\n- PLACEMENT RECT ( 0 0 ) ( 10 10 ) ;\n"
                 "- PLACEMENT + SOFT ;\nEND BLOCKAGES\n"),
       0, "warning: placement blockage without RECT or POLYGON", "- PLACEMENT + SOFT"},
      {"negative halo", kLef,
       edit(kGcd, "- _276_ NOR2_X2 ;", "- _276_ NOR2_X2 + HALO -1000 0 -1000 0 ;"), 1,
       "HALO left -1000 out of range: a halo is a spacing, 0 or more", "- _276_"},
      {"negative soft halo", kLef,
       edit(kGcd, "- _276_ NOR2_X2 ;", "- _276_ NOR2_X2\n  + HALO SOFT 0 0 0 -5 ;"), 1,
       "HALO top -5 out of range", "  + HALO SOFT"},
      {"halo of zeros", kLef, edit(kGcd, "- _276_ NOR2_X2 ;", "- _276_ NOR2_X2 + HALO 0 0 0 0 ;"),
       0, "", nullptr},
      {"unplaced ENDCAP", lefWith("ENDCAP_X", "ENDCAP PRE"),
       edit(kGcd, "- _276_ NOR2_X2 ;", "- _276_ NOR2_X2 ;\n- X0 ENDCAP_X ;"), 1,
       "ERROR: component X0 (macro ENDCAP_X, CLASS ENDCAP PRE) has no placement: the placer does "
       "not place cells of this class; give it + PLACED or + FIXED in the DEF COMPONENTS section "
       "(DEF file ./gcd.def, line 115)",
       nullptr},
      {"unplaced pad", lefWith("PAD_X", "PAD INPUT"),
       edit(kGcd, "- _276_ NOR2_X2 ;", "- _276_ NOR2_X2 ;\n- P0 PAD_X ;"), 1,
       "ERROR: pad P0 has no placement: give it + PLACED or + FIXED in the DEF COMPONENTS section "
       "(DEF file ./gcd.def, line 115)",
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    expectLoadExit(c, expectedMessage(c), true);
  }
}

// What lies outside the DIEAREA is named as the DEF gives it, with its
// line, in a warning: a fixed component stays where it is, a region's
// members are placed in the die.
TEST(GcdEdits, FixedCellsAndRegionsOutsideTheDieAreNamed) {
  auto regions = [](const std::string& body, bool member) {
    std::string def =
        edit(kGcd, "COMPONENTS 294 ;", "REGIONS 1 ;\n" + body + "END REGIONS\nCOMPONENTS 294 ;");
    return member ? edit(def, "- _279_ NOR2_X1 ;", "- _279_ NOR2_X1 + REGION R1 ;") : def;
  };
  const Case cases[] = {
      {"fixed outside", kLef, edit(kGcd, "FIXED ( 148080 28000 ) FS", "FIXED ( 348080 28000 ) FS"),
       0,
       "warning: component PHY_1 is FIXED at ( 348080 28000 ), where its macro FILLCELL_X1 spans "
       "( 348080 28000 ) ( 348460 30800 ), outside the DIEAREA ( 0 0 ) ( 296000 296000 ); it "
       "stays there (1 such fixed component(s))",
       "- PHY_1 "},
      {"fixed across the edge, turned", kLef,
       edit(kGcd, "FIXED ( 148080 28000 ) FS", "FIXED ( 295000 28000 ) E"), 0,
       "warning: component PHY_1 is FIXED at ( 295000 28000 ), where its macro FILLCELL_X1 spans "
       "( 295000 28000 ) ( 297800 28380 ), partly outside the DIEAREA",
       "- PHY_1 "},
      {"fixed at the edge", kLef,
       edit(kGcd, "FIXED ( 148080 28000 ) FS", "FIXED ( 295620 293200 ) FS"), 0, "", nullptr},
      {"region outside", kLef,
       regions("- R1 ( 300000 60000 ) ( 320000 120000 ) + TYPE FENCE ;\n", true), 0,
       "warning: REGION R1 ( 300000 60000 ) ( 320000 120000 ) lies outside the DIEAREA ( 0 0 ) "
       "( 296000 296000 ): its 1 member(s), _279_ the first, cannot be placed in it and are "
       "placed in the die",
       "- R1 "},
      {"region of two rectangles, one inside", kLef,
       regions("- R1 ( 300000 60000 ) ( 320000 120000 )\n  ( 60000 60000 ) ( 120000 120000 ) ;\n",
               true),
       0,
       "warning: REGION R1 ( 300000 60000 ) ( 320000 120000 ) ( 60000 60000 ) ( 120000 120000 ) "
       "reaches beyond the DIEAREA ( 0 0 ) ( 296000 296000 ): its members are placed in the part "
       "inside",
       "- R1 "},
      {"region without members", kLef,
       regions("- R1 ( 300000 60000 ) ( 320000 120000 ) ;\n", false), 0,
       "warning: REGION R1 ( 300000 60000 ) ( 320000 120000 ) lies outside the DIEAREA ( 0 0 ) "
       "( 296000 296000 ); no component is in it",
       "- R1 "},
      {"a group's own region", kLef,
       edit(kGcd, "END NETS\n",
            "END NETS\nGROUPS 1 ;\n- G1 _280_ _281_ + REGION ( 290000 0 ) ( 400000 100000 ) "
            "+ SOFT MAXX 50000 ;\nEND GROUPS\n"),
       0,
       "warning: the region of GROUP G1 ( 290000 0 ) ( 400000 100000 ) reaches beyond the "
       "DIEAREA ( 0 0 ) ( 296000 296000 ): its members are placed in the part inside",
       "- G1 "},
      {"a second design after END DESIGN", kLef, kGcd + kGcd, 1,
       "'VERSION' after END DESIGN: nothing but comments may follow the end of the design",
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string message = expectedMessage(c);
    // The second copy begins on the line after the first's last.
    if (c.def == kGcd + kGcd)
      message = "gcd.def:" + std::to_string(1 + std::count(kGcd.begin(), kGcd.end(), '\n')) + ": " +
                message;
    expectLoadExit(c, message, false);
  }
}

// gcd's die without a notch at its upper right corner; every IO pin stays
// on the outline.
const std::string kNotchedDie =
    "DIEAREA ( 0 0 ) ( 296000 0 ) ( 296000 282000 ) ( 292000 282000 ) ( 292000 296000 ) ( 0 "
    "296000 ) ;";
const std::string kNotch =
    "( 0 0 ) ( 296000 0 ) ( 296000 282000 ) ( 292000 282000 ) ( 292000 296000 ) ( 0 296000 )";

// Loads the case's files and returns what the loader wrote to standard error.
std::string loadErrors(const Case& c) {
  const std::string aux = writeDesign(c.lef, c.def);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  { DB db(aux.c_str()); }
  testing::internal::GetCapturedStdout();
  return testing::internal::GetCapturedStderr();
}

// Loads the case's files and expects each of `messages` on standard error,
// or, with none, no word of the DIEAREA there.
void expectWarnings(const Case& c, const std::vector<std::string>& messages) {
  const std::string err = loadErrors(c);
  for (const std::string& m : messages)
    EXPECT_NE(err.find(m), std::string::npos) << m << "\n" << err;
  if (messages.empty()) {
    EXPECT_EQ(err.find("DIEAREA"), std::string::npos) << err;
  }
}

// A polygon die bounds what lies in it as a rectangle does: what lies in a
// notch of it is named in the same warnings.
TEST(GcdEdits, WhatLiesInANotchOfThePolygonDieIsNamed) {
  const std::string notched = edit(kGcd, "DIEAREA ( 0 0 ) ( 296000 296000 ) ;", kNotchedDie);
  auto fixedAt = [&notched](const std::string& at) {
    return edit(notched, "FIXED ( 148080 28000 ) FS", "FIXED ( " + at + " ) FS");
  };
  auto region = [&notched](const std::string& rect) {
    return edit(
        edit(notched, "COMPONENTS 294 ;",
             "REGIONS 1 ;\n- R1 " + rect + " + TYPE FENCE ;\nEND REGIONS\nCOMPONENTS 294 ;"),
        "- _279_ NOR2_X1 ;", "- _279_ NOR2_X1 + REGION R1 ;");
  };
  const std::string ioLine = std::to_string(lineOf(kGcd, "- clk + NET clk"));
  const struct {
    Case c;
    std::vector<std::string> more;
  } cases[] = {
      {{"the notched die", kLef, notched, 0, "", nullptr}, {}},
      {{"fixed in the notch", kLef, fixedAt("293000 285000"), 0,
        "warning: component PHY_1 is FIXED at ( 293000 285000 ), where its macro FILLCELL_X1 "
        "spans ( 293000 285000 ) ( 293380 287800 ), outside the DIEAREA " +
            kNotch + "; it stays there (1 such fixed component(s))",
        "- PHY_1 "},
       {"1 placed cell(s) and IO pin(s) lie outside the DIEAREA polygon (0, 0) (296000, 0) "
        "(296000, 282000) (292000, 282000) (292000, 296000) (0, 296000), cell PHY_1 at (293000, "
        "285000)"}},
      {{"fixed across the notch's edge", kLef, fixedAt("291800 285000"), 0,
        "warning: component PHY_1 is FIXED at ( 291800 285000 ), where its macro FILLCELL_X1 "
        "spans ( 291800 285000 ) ( 292180 287800 ), partly outside the DIEAREA " +
            kNotch,
        "- PHY_1 "},
       {}},
      {{"fixed below the notch, touching it", kLef, fixedAt("292000 279200"), 0, "", nullptr}, {}},
      {{"region in the notch", kLef, region("( 293000 283000 ) ( 295000 290000 )"), 0,
        "warning: REGION R1 ( 293000 283000 ) ( 295000 290000 ) lies outside the DIEAREA " +
            kNotch +
            ": its 1 member(s), _279_ the first, cannot be placed in it and are placed in "
            "the die",
        "- R1 "},
       {}},
      {{"region reaching into the notch", kLef, region("( 280000 270000 ) ( 295000 290000 )"), 0,
        "warning: REGION R1 ( 280000 270000 ) ( 295000 290000 ) reaches beyond the DIEAREA " +
            kNotch + ": its members are placed in the part inside",
        "- R1 "},
       {}},
      {{"region beside the notch", kLef, region("( 280000 270000 ) ( 292000 290000 )"), 0, "",
        nullptr},
       {}},
      {{"an IO pin in the notch", kLef,
        edit(notched, "+ FIXED ( 184430 296000 ) S ;", "+ FIXED ( 294000 290000 ) S ;"), 0,
        "1 placed cell(s) and IO pin(s) lie outside the DIEAREA polygon (0, 0) (296000, 0) "
        "(296000, 282000) (292000, 282000) (292000, 296000) (0, 296000), IO pin clk at (294000, "
        "290000) (DEF line " +
            ioLine + ") the first",
        nullptr},
       {}},
  };
  for (const auto& [c, more] : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> messages = more;
    if (!c.message.empty()) messages.insert(messages.begin(), expectedMessage(c));
    expectWarnings(c, messages);
  }
}

// Coordinates are named whole, as the DEF writes them, in every warning.
TEST(GcdEdits, FarCoordinatesAreNamedWhole) {
  const Case c{"fixed far right",
               kLef,
               edit(kGcd, "FIXED ( 148080 28000 ) FS", "FIXED ( 1234567 150013 ) FS"),
               0,
               "warning: component PHY_1 is FIXED at ( 1234567 150013 ), where its macro "
               "FILLCELL_X1 spans ( 1234567 150013 ) ( 1234947 152813 ), outside the DIEAREA ( 0 "
               "0 ) ( 296000 296000 )",
               "- PHY_1 "};
  expectWarnings(c, {expectedMessage(c),
                     "1 placed cell(s) and IO pin(s) lie outside the DIEAREA (0, 0) to (296000, "
                     "296000), cell PHY_1 at (1234567, 150013)"});
  // A DEF of half the database units per micron names its own numbers.
  const Case half{"half the units",
                  kLef,
                  edit(edit(kGcd, "FIXED ( 148080 28000 ) FS", "FIXED ( 1000000 14000 ) FS"),
                       "UNITS DISTANCE MICRONS 2000 ;", "UNITS DISTANCE MICRONS 1000 ;"),
                  0,
                  "",
                  nullptr};
  expectWarnings(half, {"component PHY_1 is FIXED at ( 1000000 14000 )",
                        "lie outside the DIEAREA (0, 0) to (296000, 296000), cell PHY_1 at "
                        "(1000000, 14000)"});
}

// Reports about IO pins and placement blockages name them as the DEF does,
// never by the loader's stand-ins.
TEST(GcdEdits, ReportsNameIOPinsAndBlockagesAsTheDEFDoes) {
  const Case cases[] = {
      {"an IO pin on two nets", kLef, edit(kGcd, "- _000_ (", "- _000_ ( PIN clk ) ("), 1,
       "IO pin clk found on two nets, clk and _000_", nullptr},
      {"an IO pin outside the die", kLef,
       edit(kGcd, "+ FIXED ( 184430 296000 ) S ;", "+ FIXED ( 184430 396000 ) S ;"), 0,
       "1 placed cell(s) and IO pin(s) lie outside the DIEAREA (0, 0) to (296000, 296000), IO "
       "pin clk at (184430, 396000) (DEF line " +
           std::to_string(lineOf(kGcd, "- clk + NET clk")) + ") the first",
       nullptr},
      {"a blockage without area", kLef,
       edit(kGcd, kAfterPins,
            kAfterPins + "BLOCKAGES 1 ;\n- PLACEMENT RECT ( 100000 100000 ) ( 100000 120000 ) "
                         ";\nEND BLOCKAGES\n"),
       0,
       "warning: placement blockage RECT ( 100000 100000 ) ( 100000 120000 ) has no area: it "
       "blocks nothing",
       "- PLACEMENT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string aux = writeDesign(c.lef, c.def);
    const std::string message = expectedMessage(c);
    if (c.status != 0) {
      EXPECT_EXIT(DB db(aux.c_str()), ::testing::ExitedWithCode(c.status), zovtest::rx(message));
      continue;
    }
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    { DB db(aux.c_str()); }
    testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(message), std::string::npos) << err;
    EXPECT_EQ(err.find("Faked"), std::string::npos) << err;
  }
}

// A VIAS entry named like a known via is not read: the known via stays, and
// an entry of another shape, a rule-made one included, is named with its
// line. The run goes on either way.
TEST(GcdEdits, ViasNamedLikeAKnownViaKeepIt) {
  auto vias = [](const std::string& body) {
    return edit(kGcd, "COMPONENTS 294 ;", body + "\nCOMPONENTS 294 ;");
  };
  const std::string lefShape =
      "+ RECT metal1 ( -140 -140 ) ( 140 140 ) + RECT via1 ( -70 -70 ) ( 70 70 ) "
      "+ RECT metal2 ( -140 -140 ) ( 140 140 )";
  const std::string rule =
      "+ VIARULE Via1Array-0 + CUTSIZE 140 140 + LAYERS metal1 via1 metal2 "
      "+ CUTSPACING 160 160 + ENCLOSURE 10 70 10 70 + ROWCOL 1 2";
  const std::string kept =
      "warning: VIAS entry via1_0 has the name of a LEF via but another "
      "shape: the LEF via is kept, this one is not read";
  const Case cases[] = {
      {"made by a rule", kLef, vias("VIAS 1 ; - via1_0 " + rule + " ; END VIAS"), 0, kept,
       "VIAS 1"},
      {"one rectangle fewer", kLef,
       vias("VIAS 1 ; - via1_0 + RECT metal1 ( -140 -140 ) ( 140 140 ) "
            "+ RECT via1 ( -70 -70 ) ( 70 70 ) ; END VIAS"),
       0, kept, "VIAS 1"},
      {"one rectangle wider", kLef,
       vias("VIAS 1 ; - via1_0 + RECT metal1 ( -140 -140 ) ( 141 140 ) "
            "+ RECT via1 ( -70 -70 ) ( 70 70 ) + RECT metal2 ( -140 -140 ) ( 140 140 ) ; "
            "END VIAS"),
       0, kept, "VIAS 1"},
      {"a rectangle on another layer", kLef,
       vias("VIAS 1 ; - via1_0 + RECT metal1 ( -140 -140 ) ( 140 140 ) "
            "+ RECT via1 ( -70 -70 ) ( 70 70 ) + RECT metal3 ( -140 -140 ) ( 140 140 ) ; "
            "END VIAS"),
       0, kept, "VIAS 1"},
      {"the LEF shape in another order", kLef,
       vias("VIAS 1 ; - via1_0 + RECT metal2 ( -140 -140 ) ( 140 140 ) "
            "+ RECT via1 ( -70 -70 ) ( 70 70 ) + RECT metal1 ( -140 -140 ) ( 140 140 ) ; "
            "END VIAS"),
       0, "", nullptr},
      {"a new name made by a rule", kLef, vias("VIAS 1 ; - myvia " + rule + " ; END VIAS"), 0, "",
       nullptr},
      {"an entry named twice", kLef,
       vias("VIAS 2 ;\n- myvia " + lefShape + " ;\n- myvia " + rule + " ;\nEND VIAS"), 0,
       "warning: VIAS entry myvia has the name of an earlier entry but another shape: the "
       "earlier entry is kept, this one is not read",
       "- myvia + VIARULE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.at) {
      expectLoadExit(c, expectedMessage(c), false);
      continue;
    }
    const std::string err = loadErrors(c);
    EXPECT_EQ(err.find("VIAS entry"), std::string::npos) << err;
  }
}

// The loader's stand-ins for IO pins and placement blockages take names
// that no component or macro of the files has: a component and a macro
// named like them keep their names, and the stand-ins stay apart.
TEST(GcdEdits, NamesLikeTheStandInsAreTheFilesOwn) {
  // A macro named like the stand-in master of the pin clk, a component named
  // like its stand-in cell, and a pin whose stand-in is named like the first
  // blockage's.
  const std::size_t nor2 = kLef.find("MACRO NOR2_X2\n");
  const std::size_t end = kLef.find("END NOR2_X2\n", nor2) + 12;
  std::string macro = kLef.substr(nor2, end - nor2);
  macro.replace(macro.find("MACRO NOR2_X2"), 13, "MACRO FakedMasterCellForclk");
  macro.replace(macro.find("END NOR2_X2"), 11, "END FakedMasterCellForclk");
  const std::string lef = edit(kLef, "END LIBRARY", macro + "\nEND LIBRARY");
  std::string def = kGcd;
  const std::string comp = "FakedInstantiatedCellForclk";
  def = edit(def, "- _276_ NOR2_X2 ;", "- " + comp + " FakedMasterCellForclk ;");
  for (const char* pin : {"ZN", "A2", "A1"})
    def = edit(def, std::string("( _276_ ") + pin, "( " + comp + " " + pin);
  def = edit(def, "PINS 54 ;",
             "PINS 55 ;\n- Blockage10 + NET clk + DIRECTION INPUT + USE SIGNAL\n"
             "  + LAYER metal1 ( 0 0 ) ( 10 10 ) + FIXED ( 0 1000 ) N ;");
  def = edit(def, kAfterPins,
             kAfterPins +
                 "BLOCKAGES 1 ;\n- PLACEMENT RECT ( 28000 28000 ) ( 30000 30800 ) ;\n"
                 "END BLOCKAGES\n");
  testing::internal::CaptureStdout();
  DB db(writeDesign(lef, def).c_str());
  testing::internal::GetCapturedStdout();

  const dbCell* user = db.easyAccess.getCellByName(comp.c_str());
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(user->_master->_name, "FakedMasterCellForclk");
  EXPECT_TRUE(user->_master->_type.isCore());
  EXPECT_TRUE(ioPinNameOf(*user).empty());
  EXPECT_EQ(user->_pins.size(), 5u);  // A1, A2, ZN and the supply pins of NOR2_X2

  // Every cell and every master has a name of its own.
  std::set<std::string> cells, masters;
  for (const dbCell* c : db.design._cells) EXPECT_TRUE(cells.insert(c->_name).second) << c->_name;
  for (const dbMasterCell* m : db.design._cellLib)
    EXPECT_TRUE(masters.insert(m->_name).second) << m->_name;

  const dbCell* clk = db.easyAccess.getCellByName("FakedInstantiatedCellForclk_1");
  ASSERT_NE(clk, nullptr);
  EXPECT_EQ(ioPinNameOf(*clk), "clk");
  EXPECT_EQ(clk->_master->_name, "FakedMasterCellForclk_1");
  const dbNet* clkNet = db.easyAccess.getNetByName("clk");
  ASSERT_NE(clkNet, nullptr);
  EXPECT_NE(std::find(clkNet->_cells.begin(), clkNet->_cells.end(), clk), clkNet->_cells.end());
  // The IO pin comes first in the file and keeps the plain name.
  const dbCell* pin = db.easyAccess.getCellByName("FakedInstantiatedCellForBlockage10");
  ASSERT_NE(pin, nullptr);
  EXPECT_EQ(ioPinNameOf(*pin), "Blockage10");
  const dbCell* blockage = db.easyAccess.getCellByName("FakedInstantiatedCellForBlockage10_1");
  ASSERT_NE(blockage, nullptr);
  EXPECT_TRUE(isPlacementBlockage(*blockage));

  // The written DEF holds the component by its own name and no stand-in.
  db.saveDEF("./out.def", false, true);
  const std::string out = zovtest::readText("./out.def");
  std::remove("./out.def");
  auto count = [&out](const std::string& piece) {
    std::size_t n = 0;
    for (auto at = out.find(piece); at != std::string::npos; at = out.find(piece, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count(comp + " FakedMasterCellForclk "), 1u);
  EXPECT_EQ(count("Faked"), 2u);

  // The placer's netlist: the component is a movable node of its own.
  testing::internal::CaptureStdout();
  RBPlaceFromDB rbp(db, RBPlacement::Parameters());
  testing::internal::GetCapturedStdout();
  const HGraphWDimensions& hg = rbp.getHGraph();
  const unsigned node = hg.findNodeIndex(comp);
  ASSERT_LT(node, hg.getNumNodes());
  EXPECT_GE(node, hg.getNumTerminals());
  EXPECT_LT(hg.findNodeIndex("FakedInstantiatedCellForclk_1"), hg.getNumTerminals());
}

}  // namespace
