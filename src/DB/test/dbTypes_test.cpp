/*
 * Pins down the packed type classes of the database: which words each accepts, what field values
 * they become and what text the conversion to const char* yields. Words outside the accepted set
 * must abort with a message; the death tests run such a statement in a child process, so this one
 * carries on. dbCellType's text lives in a shared buffer, so it has to be read or copied before
 * the next conversion.
 */
#include "DB/dbTypes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(DbMasterCellType, ClassAndSubclassWords) {
  // Each row gives two input words, the expected class and subclass numbers, and the text. ENDCAP
  // is folded into PAD, AREAIO is accepted but leaves the subclass unknown, and the classes that
  // print no subclass report 5.
  const struct {
    const char* cls;
    const char* sub;
    unsigned c, s;
    const char* text;
  } cases[] = {
      {"ENDCAP", "", dbMasterCellType::PAD, dbMasterCellType::PadUNKNOWN, "PAD UNKNOWN "},
      {"PAD", "INPUT", dbMasterCellType::PAD, dbMasterCellType::INPUT, "PAD INPUT "},
      {"PAD", "AREAIO", dbMasterCellType::PAD, dbMasterCellType::PadUNKNOWN, "PAD UNKNOWN "},
      {"CORE", "", dbMasterCellType::CORE, dbMasterCellType::CoreUNKNOWN, "CORE UNKNOWN "},
      {"CORE", "FLIPFLOP", dbMasterCellType::CORE, dbMasterCellType::FLIPFLOP, "CORE FLIPFLOP "},
      {"BLOCK", "", dbMasterCellType::BLOCK, 5, "BLOCK "},
      {"EXTPIN", "", dbMasterCellType::EXTPIN, 5, "EXTPIN "},
      {"", "", dbMasterCellType::MCUNKNOWN, 5, "UNKNOWN "},
  };
  for (const auto& c : cases) {
    const dbMasterCellType t(c.cls, c.sub);
    EXPECT_EQ(unsigned(t.getClass()), c.c) << c.cls << " " << c.sub;
    EXPECT_EQ(t.getSubClass(), c.s) << c.cls << " " << c.sub;
    EXPECT_STREQ(static_cast<const char*>(t), c.text) << c.cls << " " << c.sub;
  }
  EXPECT_DEATH(dbMasterCellType("MACRO", ""), "Invalid string for MasterCellType");
  EXPECT_DEATH(dbMasterCellType("CORE", "WEIRD"), "Invalid string for MasterCellType");
}

TEST(DbMasterCellType, SetCoreClassOnlyForCore) {
  dbMasterCellType core(dbMasterCellType::CORE, dbMasterCellType::CoreUNKNOWN);
  EXPECT_TRUE(core.setCoreClass("LOGIC_LATCH"));
  EXPECT_EQ(core.getSubClass(), unsigned(dbMasterCellType::LATCH));
  EXPECT_TRUE(core.setCoreClass("LOGIC_NOR"));
  EXPECT_EQ(core.getSubClass(), unsigned(dbMasterCellType::NOR));
  // OTHERLOGIC is a valid word without a subclass of its own, so it turns NOR back to unknown
  // instead of aborting.
  EXPECT_TRUE(core.setCoreClass("LOGIC_OTHERLOGIC"));
  EXPECT_EQ(core.getSubClass(), unsigned(dbMasterCellType::CoreUNKNOWN));
  dbMasterCellType pad(dbMasterCellType::PAD, dbMasterCellType::POWER);
  // A refused call must leave the whole packed value as it was, not just the subclass.
  const auto before = pad.getByte();
  EXPECT_FALSE(pad.setCoreClass("LOGIC_LATCH"));
  EXPECT_EQ(pad.getByte(), before);
  // The LOGIC_ prefix and upper case are part of the word, so a bare latch aborts even on a core
  // cell.
  EXPECT_DEATH(core.setCoreClass("latch"), "Invalid string for MasterCellType");
}

TEST(DbMasterPinType, WordsAndText) {
  // Empty use and shape words are accepted and become the unknown values.
  const dbMasterPinType tri("OUTPUT TRISTATE", "", "");
  EXPECT_EQ(tri.getDir(), dbMasterPinType::OUTPUT_TRISTATE);
  const std::string t = static_cast<const char*>(tri);
  EXPECT_EQ(t, "OUTPUT TRISTATE UseUNKNOWN ShapeUNKNOWN ");
  // 16 + 11 + 13 characters, counting the space that ends each of the three parts.
  EXPECT_EQ(t.size(), 40u);
  // Printed words can differ from input words: OUTPUT becomes OUT, INPUT becomes IN and direction
  // FEEDTHRU becomes FEEDTHROUGH, while shape FEEDTHRU stays as it is.
  EXPECT_STREQ(static_cast<const char*>(dbMasterPinType("OUTPUT", "SIGNAL", "ABUTMENT")),
               "OUT SIGNAL ABUTMENT ");
  EXPECT_STREQ(static_cast<const char*>(dbMasterPinType("FEEDTHRU", "CLOCK", "FEEDTHRU")),
               "FEEDTHROUGH CLOCK FEEDTHRU ");
  EXPECT_STREQ(static_cast<const char*>(dbMasterPinType("INPUT", "POWER", "RING")),
               "IN POWER RING ");
  EXPECT_DEATH(dbMasterPinType("SIDEWAYS", "", ""), "Invalid DIRECTION for dbMasterPinType");
  EXPECT_DEATH(dbMasterPinType("INPUT", "SIDEWAYS", ""), "Invalid USE for dbMasterPinType");
  // Scan and reset pins are signal pins.
  EXPECT_EQ(dbMasterPinType("INPUT", "SCAN", "").getUse(), dbMasterPinType::SIGNAL);
  EXPECT_EQ(dbMasterPinType("INPUT", "RESET", "").getUse(), dbMasterPinType::SIGNAL);
  EXPECT_DEATH(dbMasterPinType("INPUT", "", "ROUND"), "Invalid SHAPE for dbMasterPinType");
}

TEST(DbMasterPinType, FieldsStayInTheirBits) {
  dbMasterPinType t(dbMasterPinType::INOUT, dbMasterPinType::GROUND, dbMasterPinType::RING);
  // Only the use may change, from GROUND to TIEOFF; a setter that wrote outside its own bits would
  // disturb the direction or the shape.
  t.setUse(dbMasterPinType::TIEOFF);
  EXPECT_EQ(t.getDir(), dbMasterPinType::INOUT);
  EXPECT_EQ(t.getShape(), dbMasterPinType::RING);
  EXPECT_EQ(t.getUse(), dbMasterPinType::TIEOFF);
}

TEST(DbNetType, Words) {
  // An empty word is legal and means unknown, while an unlisted one aborts.
  EXPECT_STREQ(static_cast<const char*>(dbNetType("")), "UNKNOWN ");
  EXPECT_STREQ(static_cast<const char*>(dbNetType("GROUND")), "GROUND ");
  EXPECT_EQ(dbNetType("CLOCK").getUse(), dbNetType::CLOCK);
  EXPECT_DEATH(dbNetType("SIDEWAYS"), "Unrecognised netType");
  // Scan and reset nets are signal nets.
  EXPECT_EQ(dbNetType("SCAN").getUse(), dbNetType::SIGNAL);
  EXPECT_EQ(dbNetType("RESET").getUse(), dbNetType::SIGNAL);
}

TEST(DbCellType, TextAndSharedBuffer) {
  dbCellType a, b;
  a.setClass(dbCellType::IO);
  a.setSubClass(dbCellType::PIO);
  b.setClass(dbCellType::CORE);
  b.setSubClass(dbCellType::SC);
  EXPECT_STREQ(static_cast<const char*>(a), "IO PIO ");
  // With nothing set the text is empty, not UNKNOWN as for the other types here.
  EXPECT_STREQ(static_cast<const char*>(dbCellType()), "");
  // One buffer per type: the second conversion overwrites the first.
  const char* first = static_cast<const char*>(a);
  const char* second = static_cast<const char*>(b);
  // Compares addresses, not text: a caller must copy the text to keep it past the next conversion.
  EXPECT_EQ(first, second);
  EXPECT_STREQ(first, "CORE SC ");
}

}  // namespace
