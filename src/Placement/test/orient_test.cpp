/*
 * Pins down the text forms of orientations and symmetries and the sets of orientations derived
 * from them. Most checks are tables that run a text through a constructor and compare the printed
 * result, and the round trips feed printed text back in to show that nothing is lost. The byte
 * values matter as well: 0 to 3 are the flipped N, E, S and W, and 4 to 7 are the same four face
 * up.
 */
#include "Placement/orient.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "Placement/symmetry.h"

namespace {

struct OrientCase {
  const char* text;
  unsigned byte;
  const char* printed;
};

TEST(Orient, TextConstructionTable) {
  // The odd inputs fix the parser's fallbacks: text without a direction letter counts as N, case
  // and blanks are ignored, and with several letters their position does not decide, since "WEN"
  // gives N and "we" gives E.
  const OrientCase cases[] = {
      {"N", 4, " N "},     {"E", 5, " E "},  {"S", 6, " S "},   {"W", 7, " W "},
      {"FN", 0, "FN "},    {"FE", 1, "FE "}, {"FS", 2, "FS "},  {"FW", 3, "FW "},
      {"", 4, " N "},      {"X", 4, " N "},  {"F", 0, "FN "},   {"fs", 2, "FS "},
      {"  FS ", 2, "FS "}, {"SW", 6, " S "}, {"WEN", 4, " N "}, {"we", 5, " E "},
  };
  for (const OrientCase& c : cases) {
    Orient o(c.text);
    EXPECT_EQ(o.getByte(), c.byte) << "'" << c.text << "'";
    EXPECT_STREQ(static_cast<const char*>(o), c.printed) << "'" << c.text << "'";
  }
  EXPECT_EQ(Orient().getByte(), 4);
}

TEST(Orient, AllEightRoundTripThroughText) {
  for (unsigned b = 0; b < 8; ++b) {
    Orient o = Orient::fromByte(static_cast<unsigned char>(b));
    std::ostringstream os;
    os << o;
    // The width is constant because an unflipped orientation prints a blank where a flipped one
    // prints F.
    ASSERT_EQ(os.str().size(), 3u);
    EXPECT_EQ(Orient(os.str().c_str()), o) << os.str();
    EXPECT_EQ(Orient(o.getAngle(), o.isFaceUp()), o);
  }
  EXPECT_EQ(Orient("E").getAngle(), 90u);
  EXPECT_EQ(Orient("FW").getAngle(), 270u);
  EXPECT_FALSE(Orient("FW").isFaceUp());
  EXPECT_TRUE(Orient("W").isRotated90());
  EXPECT_FALSE(Orient("FS").isRotated90());
}

TEST(Symmetry, TextForms) {
  struct {
    const char* text;
    const char* printed;
  } cases[] = {{"X Y", " Y X "}, {"R90", " R90 "},         {"", " "},
               {"y", " Y "},     {"x r90 Y", " R90 Y X "}, {"R9", " "}};
  for (auto& c : cases) {
    Symmetry s(c.text);
    EXPECT_STREQ(static_cast<const char*>(s), c.printed) << c.text;
    // The printed form has a fixed order, so "X Y" comes out as " Y X "; reading it back must
    // still give an equal symmetry.
    EXPECT_EQ(Symmetry(static_cast<const char*>(s)), s);
  }
}

TEST(OrientationSet, TableOfSymmetryAndRowOrientation) {
  struct {
    const char* sym;
    const char* row;
    const char* set;
  } cases[] = {
      {"", "N", "OrientationSet{N FS }"},
      {"X", "FS", "OrientationSet{N FS }"},
      {"", "S", "OrientationSet{FN S }"},
      {"", "FE", "OrientationSet{E FE }"},
      {"X", "W", "OrientationSet{W FW }"},
      {"Y", "FN", "OrientationSet{N FN }"},
      {"Y", "S", "OrientationSet{S FS }"},
      {"Y", "E", "OrientationSet{E FW }"},
      {"Y", "W", "OrientationSet{FE W }"},
      {"X Y", "FS", "OrientationSet{N FN S FS }"},
      {"R90", "E", "OrientationSet{N E S W }"},
      {"R90", "FS", "OrientationSet{FN FE FS FW }"},
      {"R90 X", "N", "OrientationSet{N FN E FE S FS W FW }"},
  };
  for (auto& c : cases) {
    std::ostringstream os;
    // The row orientation selects which group of orientations is allowed: with symmetry Y, row N
    // or FN leads to {N FN}, while row E leads to {E FW}. R90 together with X reaches all eight.
    os << OrientationSet(Symmetry(c.sym), Orient(c.row));
    EXPECT_EQ(os.str(), c.set) << c.sym << " / " << c.row;
  }
}

TEST(OrientationSetDeathTest, NthPastTheEndIsFatal) {
  OrientationSet s(Symmetry("Y"), Orient("E"));
  // Members are numbered in printing order, and getOrient() returns the first, so it is fatal on
  // an empty set such as the one made from 0 below.
  EXPECT_EQ(s.getNth(0), Orient("E"));
  EXPECT_EQ(s.getNth(1), Orient("FW"));
  EXPECT_EQ(s.getOrient(), Orient("E"));
  EXPECT_DEATH(s.getNth(2), "Requested non-existent member of orientation set.");
  EXPECT_DEATH(OrientationSet(0).getOrient(), "Requested non-existent member");
}

}  // namespace

namespace {

// DEF names are Orient's texts with the flipped east and west exchanged, so
// a DEF orientation read through the loader's table writes back as read.
TEST(Orient, DefTextSwapsFlippedEastAndWest) {
  const struct {
    const char* orient;
    const char* def;
  } cases[] = {{"N", " N "},  {"E", " E "},  {"S", " S "},  {"W", " W "},
               {"FN", "FN "}, {"FE", "FW "}, {"FS", "FS "}, {"FW", "FE "}};
  for (const auto& c : cases) EXPECT_STREQ(defOrientText(Orient(c.orient)), c.def) << c.orient;
}

}  // namespace
