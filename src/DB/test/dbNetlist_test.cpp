/*
 * Checks the netlist on small libraries built by hand: class records read from a stream,
 * post-processing, the consistency check, equivalence classes and half-perimeter cost. Lib puts
 * masters, cells and nets straight into the public vectors of a dbNetlist and sets the back
 * pointers itself, so no design file is read. Masters come first, then cells made from them, then
 * nets over the cells' pins. Tests of derived data call postProcess before they read counters or
 * call isConsistent. That pass prints to stdout while warnings go to stderr, so a test captures
 * the stream it needs.
 */
#include "DB/dbNetlist.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Test builder around one netlist. It keeps the rule that a cell's or net's index equals its
// position in the vector.
struct Lib {
  dbNetlist nl;
  dbMasterCell* master(const char* name, dbMasterCellType::MClass cls,
                       std::vector<std::pair<const char*, const char*>> pins) {
    std::vector<dbMasterPin*> mp;
    for (auto& [n, d] : pins) {
      mp.push_back(new dbMasterPin(n, dbMasterPinType(d, "SIGNAL", ""), BBox(), Point(1, 1)));
      nl._pinLib.push_back(mp.back());
    }
    // A master is 4 x 5, area 20, and has its pins at (1, 1). The cost and area figures below rest
    // on these numbers.
    auto* m = new dbMasterCell(name, cls, dbMasterCellType::PadUNKNOWN, 4, 5, Point(), mp, {},
                               Symmetry(), nullptr);
    // The pins exist before their master does, so the back pointer can be filled only now.
    for (auto* p : mp) p->_cell = m;
    nl._cellLib.push_back(m);
    return m;
  }
  dbCell* cell(const char* name, dbMasterCell* m) {
    std::vector<dbPin*> pins;
    // Pins follow the order of the master's pins, so for INV _pins[0] is A and _pins[1] is Y.
    for (unsigned k = 0; k < m->_pins.size(); ++k) {
      pins.push_back(new dbPin(k, m->_pins[k]));
      nl._pins.push_back(pins.back());
    }
    // The index is the cell count before the push, which is the slot the cell is about to take.
    auto* c = new dbCell(name, nl.getNumCells(), m, pins);
    for (auto* p : pins) p->_cell = c;
    nl._cells.push_back(c);
    return c;
  }
  dbNet* net(const char* name, std::vector<dbPin*> pins, bool logical = false) {
    auto* n = new dbNet(name, nl.getNumNets(), dbNetType("SIGNAL"), pins);
    n->_hasLogicalPin = logical;
    // A pin holds one net, so a pin listed in several nets points to the one made last.
    for (auto* p : pins) p->_net = n;
    nl._nets.push_back(n);
    return n;
  }
};

TEST(DbNetlist, LGCRecordsApplyIgnoringCase) {
  Lib lib;
  dbMasterCell* dff = lib.master("DFFX1", dbMasterCellType::CORE, {});
  dbMasterCell* pad = lib.master("PADIN", dbMasterCellType::PAD, {});
  // Saved because an LGC record for a pad must leave its type untouched.
  const auto padBefore = pad->_type.getByte();
  // Covers a comment, a blank line, a name in another case, extra words after the class, a pad, a
  // repeated master and an unknown name.
  std::istringstream lgc(
      "# classes\n\ndffx1 LOGIC_FLIPFLOP extra words\nPADIN LOGIC_LATCH\nDFFX1 LOGIC_NAND\n"
      "nosuch LOGIC_NOR\n");
  testing::internal::CaptureStderr();
  lib.nl.processLGC(lgc, Verbosity("1 1 1"), "t.lgc");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(dff->_type.getSubClass(),
            unsigned(dbMasterCellType::FLIPFLOP));  // second record ignored
  EXPECT_EQ(pad->_type.getByte(), padBefore);
  EXPECT_NE(err.find("DFFX1 appears more than once in the LGC file"), std::string::npos);
  EXPECT_NE(err.find("nosuch not found in mastercell lib"), std::string::npos);

  // Silent at verbosity 0.
  std::istringstream again("DFFX1 LOGIC_NAND\n");
  testing::internal::CaptureStderr();
  lib.nl.processLGC(again, Verbosity("0 0 0"), "t.lgc");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(DbNetlist, LGCErrorsAreFatal) {
  Lib lib;
  lib.master("INV", dbMasterCellType::CORE, {});
  // Errors are fatal even at verbosity 0, which silences warnings.
  std::istringstream bad("INV LOGIC_WHATEVER\n");
  EXPECT_DEATH(lib.nl.processLGC(bad, Verbosity("0 0 0"), "t.lgc"),
               "Invalid string for MasterCellType");
  std::istringstream shortLine("\n# c\nINV\n");
  EXPECT_DEATH(lib.nl.processLGC(shortLine, Verbosity("0 0 0"), "t.lgc"),
               "Unexpected end of line near line 3 \\(in t.lgc\\)");
}

TEST(DbNetlist, PostProcessDropsSmallNetsKeepsLogicalPins) {
  Lib lib;
  dbMasterCell* inv = lib.master("INV", dbMasterCellType::CORE, {{"A", "INPUT"}, {"Y", "OUTPUT"}});
  dbCell* a = lib.cell("a", inv);
  dbCell* b = lib.cell("b", inv);
  dbNet* kept = lib.net("kept", {a->_pins[1]}, true);  // one pin and the mark: degree 2
  lib.net("gone", {b->_pins[1]});
  // The repeated pin counts once, which leaves degree 1, so this net is dropped as well.
  lib.net("dup", {a->_pins[0], a->_pins[0]});  // one pin twice
  dbNet* two = lib.net("two", {b->_pins[0], a->_pins[0]});
  a->_pins[0]->_net = two;
  testing::internal::CaptureStdout();
  lib.nl.postProcess();
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Removing degree 1 and 0 nets"),
            std::string::npos);
  ASSERT_EQ(lib.nl._nets.size(), 2u);
  // Searched for and not indexed, as the order after the removal isn't part of this test.
  EXPECT_NE(std::find(lib.nl._nets.begin(), lib.nl._nets.end(), kept), lib.nl._nets.end());
  EXPECT_EQ(b->_pins[1]->_net, nullptr);  // its net was removed
  EXPECT_EQ(lib.nl._numCoreCells, 2);
  EXPECT_EQ(lib.nl._numCCs, 2);
  // Two cells of 4 x 5 give 40.
  EXPECT_EQ(lib.nl._totalCoreCellArea, 40);
  EXPECT_EQ(a->_nets.size(), 2u);
  EXPECT_EQ(two->_cells.size(), 2u);
}

TEST(DbNetlist, PostProcessFillsEmptyFlatLists) {
  Lib lib;
  dbMasterCell* inv = lib.master("INV", dbMasterCellType::CORE, {{"A", "INPUT"}, {"Y", "OUTPUT"}});
  lib.cell("a", inv);
  lib.nl._pinLib.clear();  // still owned through the kept copies below
  // Kept to compare with the rebuilt list, which must hold the same pins in the same order.
  std::vector<dbPin*> pins = lib.nl._pins;
  lib.nl._pins.clear();
  testing::internal::CaptureStdout();
  lib.nl.postProcess();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Populating _pinLib"), std::string::npos);
  EXPECT_NE(out.find("Populating _pins"), std::string::npos);
  EXPECT_NE(out.find("No degree 1 or 0 nets found"), std::string::npos);
  EXPECT_EQ(lib.nl._pinLib.size(), 2u);
  EXPECT_EQ(lib.nl._pins, pins);
}

TEST(DbNetlist, ConsistencyWithoutCoreCellsFails) {
  Lib lib;
  dbMasterCell* blk = lib.master("BLK", dbMasterCellType::BLOCK, {{"A", "INPUT"}});
  lib.cell("b", blk);
  testing::internal::CaptureStdout();
  // The capture only keeps the pass's messages out of the test log.
  lib.nl.postProcess();
  testing::internal::GetCapturedStdout();
  testing::internal::CaptureStderr();
  // Blocks don't count as core area, so a netlist with nothing else has total 0 and fails.
  EXPECT_FALSE(lib.nl.isConsistent());
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Netlist: total core cell area is 0"),
            std::string::npos);
}

TEST(DbNetlist, ConsistencyCatchesWrongIndicesAndCounters) {
  Lib lib;
  dbMasterCell* inv = lib.master("INV", dbMasterCellType::CORE, {{"A", "INPUT"}, {"Y", "OUTPUT"}});
  dbCell* a = lib.cell("a", inv);
  dbCell* b = lib.cell("b", inv);
  lib.net("n", {a->_pins[1], b->_pins[0]});
  testing::internal::CaptureStdout();
  lib.nl.postProcess();
  testing::internal::GetCapturedStdout();
  // Passing first shows that the failure below comes from the two edits.
  EXPECT_TRUE(lib.nl.isConsistent());
  // The message names the slot, 1, and not the wrong index 7. Both faults must be reported in one
  // run, so the check can't stop at the first.
  b->_index = 7;
  lib.nl._numSCs = 3;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(lib.nl.isConsistent());
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Netlist: cell index 1 is misplaced"), std::string::npos);
  EXPECT_NE(err.find("Netlist: incorrect numSCs (was 3)"), std::string::npos);
}

TEST(DbNetlist, EquivalenceClassLookups) {
  Lib lib;
  dbMasterCell* a = lib.master("A", dbMasterCellType::CORE, {});
  dbMasterCell* b = lib.master("B", dbMasterCellType::CORE, {});
  dbMasterCell* c = lib.master("C", dbMasterCellType::CORE, {});
  std::vector<dbMasterCell*> cls{a, b};
  // std::less gives a total order on unrelated pointers, which a plain < doesn't promise.
  std::sort(cls.begin(), cls.end(), std::less<dbMasterCell*>());
  lib.nl._cellLEQs.push_back(cls);
  EXPECT_EQ(lib.nl.getCellLEQClass(b), cls);
  // A master in no class gets a class holding just itself.
  EXPECT_EQ(lib.nl.getCellLEQClass(c), std::vector<dbMasterCell*>{c});
  // The two kinds of class are separate: a shares an LEQ class with b, but has no EEQ partner.
  EXPECT_EQ(lib.nl.getCellEEQClass(a), std::vector<dbMasterCell*>{a});
}

TEST(DbNetlist, HalfPerimeterEvaluators) {
  Lib lib;
  dbMasterCell* inv = lib.master("INV", dbMasterCellType::CORE, {{"A", "INPUT"}, {"Y", "OUTPUT"}});
  dbCell* a = lib.cell("a", inv);
  dbCell* b = lib.cell("b", inv);
  lib.net("n", {a->_pins[1], b->_pins[0]});
  // Without orientations the cost is (11 - 1) + (21 - 1) = 30.
  const Placement pl(std::vector<Point>{Point(0, 0), Point(10, 20)});
  // Pin centres (1, 1): (1, 1) and (11, 21).
  EXPECT_EQ(lib.nl.evalHalfPerimCost(pl, nullptr, 0, false), 30);
  // FN mirrors the pin across the width of 4, so its x becomes 4 - 1 = 3 and the cost (11 - 3) +
  // (21 - 1) = 28.
  const std::vector<Orient> ors{Orient("FN"), Orient("N")};  // a's pin at (3, 1)
  EXPECT_EQ(lib.nl.evalHalfPerimCost(pl, &ors, 0, false), 28);
  EXPECT_EQ(lib.nl.evalHalfPerimCost(pl, nullptr, 2, false), 0);  // two-pin net left out
  EXPECT_EQ(lib.nl.evalHalfPerimCost(pl, nullptr, 0, true), 0);   // no IO cell
  // Both cells have the same size and pin offset, so leaving the pins out still gives 10 + 20 =
  // 30.
  EXPECT_EQ(lib.nl.evalHalfPerimCostNoPins(*lib.nl._nets[0], pl, false), 30);
  EXPECT_DEATH(lib.nl.evalMSTCost(pl, nullptr), "MST cost computation unavailable");
}

}  // namespace
