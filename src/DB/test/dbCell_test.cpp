/*
 * Checks how cells, masters and nets are classified, connected and ordered, on small netlists
 * built in memory instead of read from files. Mini creates the objects and links each pin to its
 * cell and net. It leaves a net's cell list and a cell's net list to induceCellsFromPins and
 * induceNetsFromPins, which the tests call before they read those lists. The results are then
 * compared with types, degrees, turned boxes, shared pins, sort orders and printed text worked out
 * by hand.
 */
#include "DB/dbCell.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "DB/dbNetlist.h"

namespace {

// A netlist built by hand: masters with named pins, cells, nets.
struct Mini {
  dbNetlist nl;
  // The pins are built first because the master's constructor takes them, so their _cell can only
  // be filled in once the master exists.
  dbMasterCell* master(const char* name, dbMasterCellType::MClass cls,
                       dbMasterCellType::PadSubClass sub,
                       std::vector<std::pair<const char*, const char*>> pins, double w = 10,
                       double h = 20) {
    std::vector<dbMasterPin*> mp;
    for (auto& [n, d] : pins) {
      mp.push_back(new dbMasterPin(n, dbMasterPinType(d, "SIGNAL", ""), BBox(), Point(1, 2)));
      nl._pinLib.push_back(mp.back());
    }
    auto* m = new dbMasterCell(name, cls, sub, w, h, Point(0, 0), mp, {}, Symmetry(), nullptr);
    for (auto* p : mp) p->_cell = m;
    nl._cellLib.push_back(m);
    return m;
  }
  // Makes one dbPin per master pin in the same order, so _pins[k] of the cell always stands for
  // _pins[k] of its master. The tests pick pins by index and depend on this.
  dbCell* cell(const char* name, dbMasterCell* m) {
    std::vector<dbPin*> pins;
    for (unsigned k = 0; k < m->_pins.size(); ++k) {
      pins.push_back(new dbPin(k, m->_pins[k]));
      nl._pins.push_back(pins.back());
    }
    // The count is read before the push_back below, so the index equals the cell's place in the
    // list; the first cell gets #0, as PrintForm expects.
    auto* c = new dbCell(name, nl.getNumCells(), m, pins);
    for (auto* p : pins) p->_cell = c;
    nl._cells.push_back(c);
    return c;
  }
  dbNet* net(const char* name, std::vector<dbPin*> pins) {
    auto* n = new dbNet(name, nl.getNumNets(), dbNetType("SIGNAL"), pins);
    // A pin has a single _net, so putting it into a second net re-points it while the first net
    // still lists it. That happens to src's pin when "dup" is built in a later test.
    for (auto* p : pins) p->_net = n;
    nl._nets.push_back(n);
    return n;
  }
};

TEST(DbCell, SetTypeFromMasterTable) {
  using M = dbMasterCellType;
  const struct {
    M::MClass cls;
    unsigned sub;
    unsigned cellClass, cellSub;
  } cases[] = {
      {M::COVER, 5, dbCellType::OTHER, 4},
      {M::RING, 5, dbCellType::OTHER, 4},
      {M::ENDCAP, M::INPUT, dbCellType::IO, dbCellType::PI},  // stored as PAD
      {M::BLOCK, 5, dbCellType::BLOCK, 4},
      {M::CORE, M::FLIPFLOP, dbCellType::CORE, dbCellType::SC},
      {M::CORE, M::LATCH, dbCellType::CORE, dbCellType::SC},
      {M::CORE, M::NAND, dbCellType::CORE, dbCellType::CC},
      {M::PAD, M::INPUT, dbCellType::IO, dbCellType::PI},
      {M::PAD, M::OUTPUT, dbCellType::IO, dbCellType::PO},
      {M::PAD, M::INOUT, dbCellType::IO, dbCellType::PIO},
      {M::PAD, M::POWER, dbCellType::IO, dbCellType::IOOTHER},
      {M::PAD, M::SPACER, dbCellType::IO, dbCellType::IOOTHER},
      {M::PAD, M::PadUNKNOWN, dbCellType::IO, dbCellType::IOUNKNOWN},  // no nets
      {M::MCUNKNOWN, 5, dbCellType::UNKNOWN, 4},
  };
  for (const auto& c : cases) {
    Mini m;
    dbMasterCell* mc = m.master("M", c.cls, M::PadSubClass(0), {});
    // The subclass is set after construction because the sub column mixes pad and core values,
    // while master() accepts only a PadSubClass.
    mc->_type.setSubClass(c.sub);
    dbCell* cell = m.cell("c", mc);
    cell->setTypeFromMaster();
    EXPECT_EQ(unsigned(cell->_type.getClass()), c.cellClass) << c.cls << "/" << c.sub;
    EXPECT_EQ(cell->_type.getSubClass(), c.cellSub) << c.cls << "/" << c.sub;
  }
}

// A pad's type is seen from the core: a pin with direction OUTPUT drives the core, so its cell
// becomes PI, and an INPUT pin makes it PO. FEEDTHRU is the row where the two kinds differ,
// IOOTHER for an EXTPIN but IOUNKNOWN for a pad.
TEST(DbCell, PadAndExtPinSubclassFromPins) {
  using M = dbMasterCellType;
  const struct {
    const char* dir;
    unsigned extSub;  // EXTPIN with that pin
    unsigned padSub;  // PAD UNKNOWN with that pin on a net
  } cases[] = {{"OUTPUT", dbCellType::PI, dbCellType::PI},
               {"OUTPUT TRISTATE", dbCellType::PI, dbCellType::PI},
               {"INPUT", dbCellType::PO, dbCellType::PO},
               {"INOUT", dbCellType::PIO, dbCellType::PIO},
               {"FEEDTHRU", dbCellType::IOOTHER, dbCellType::IOUNKNOWN},
               {"", dbCellType::IOUNKNOWN, dbCellType::IOUNKNOWN}};
  for (const auto& c : cases) {
    Mini m;
    dbCell* ext = m.cell("e", m.master("E", M::EXTPIN, M::PadUNKNOWN, {{"P", c.dir}}, 0, 0));
    dbCell* pad = m.cell("p", m.master("P", M::PAD, M::PadUNKNOWN, {{"P", c.dir}}));
    dbCell* other = m.cell("o", m.master("O", M::CORE, M::PadUNKNOWN, {{"Z", "INPUT"}}));
    m.net("n", {pad->_pins[0], other->_pins[0]});
    // Must run before setTypeFromMaster, since a PAD of unknown subclass is typed through its
    // nets; the table in the test above expects IOUNKNOWN when there are none. The EXTPIN needs no
    // net, as its own pin decides.
    pad->induceNetsFromPins(nullptr);
    ext->setTypeFromMaster();
    pad->setTypeFromMaster();
    EXPECT_EQ(ext->_type.getSubClass(), c.extSub) << c.dir;
    EXPECT_EQ(pad->_type.getSubClass(), c.padSub) << c.dir;
  }
}

TEST(DbCell, ExtPinWithTwoPinsIsFatal) {
  Mini m;
  dbCell* c = m.cell("e", m.master("E", dbMasterCellType::EXTPIN, dbMasterCellType::PadUNKNOWN,
                                   {{"P", "INPUT"}, {"Q", "INPUT"}}));
  // The death test runs the statement in a child process, so the abort does not end the test
  // program.
  EXPECT_DEATH(c->setTypeFromMaster(), "ExtPin with wrong number of pins");
}

TEST(DbMasterCell, DegreesAndEndcap) {
  Mini m;
  dbMasterCell* a = m.master("A", dbMasterCellType::CORE, dbMasterCellType::PadUNKNOWN,
                             {{"I", "INPUT"}, {"B", "INOUT"}, {"O", "OUTPUT TRISTATE"}});
  EXPECT_EQ(a->_inDegree, 2);
  EXPECT_EQ(a->_outDegree, 2);
  dbMasterCell* f = m.master("F", dbMasterCellType::CORE, dbMasterCellType::PadUNKNOWN,
                             {{"F1", "FEEDTHRU"}, {"F2", "FEEDTHRU"}});
  EXPECT_EQ(f->_inDegree, 0);
  EXPECT_EQ(f->_outDegree, 0);
  dbMasterCell* e = m.master("X", dbMasterCellType::ENDCAP, dbMasterCellType::SPACER, {});
  EXPECT_EQ(e->_type.getClass(), dbMasterCellType::PAD);
  EXPECT_EQ(e->_type.getSubClass(), unsigned(dbMasterCellType::SPACER));
  // No delay was given to this master, so this is the value it holds from construction.
  EXPECT_EQ(a->_fallDelay, -1.234567);
}

TEST(DbMasterCell, ReOrientRec) {
  Mini m;
  dbMasterCell* mc =
      m.master("A", dbMasterCellType::CORE, dbMasterCellType::PadUNKNOWN, {}, 10, 20);
  // With W = 10 and H = 20, FN mirrors x only: 10-3 = 7 and 10-1 = 9. S mirrors y as well: 20-7 =
  // 13 and 20-2 = 18. W swaps the axes as (H-y1, x0, H-y0, x1) = (13, 1, 18, 3).
  const BBox r(1, 2, 3, 7);
  EXPECT_EQ(mc->reOrientRec(r, Orient("N")), r);
  EXPECT_EQ(mc->reOrientRec(r, Orient("FN")), BBox(7, 2, 9, 7));
  EXPECT_EQ(mc->reOrientRec(r, Orient("E")), BBox(2, 7, 7, 9));  // (y0, W-x1, y1, W-x0)
  EXPECT_EQ(mc->reOrientRec(r, Orient("S")), BBox(7, 13, 9, 18));
  EXPECT_EQ(mc->reOrientRec(r, Orient("W")), BBox(13, 1, 18, 3));
  EXPECT_DEATH(mc->reOrientRec(BBox(3, 2, 1, 7), Orient("N")), "Reversed coordinates");
}

TEST(DbNet, CellsByDirectionAndCounts) {
  Mini m;
  dbMasterCell* io = m.master("IO", dbMasterCellType::CORE, dbMasterCellType::PadUNKNOWN,
                              {{"A", "INPUT"}, {"Y", "OUTPUT"}});
  dbMasterCell* in2 = m.master("IN2", dbMasterCellType::CORE, dbMasterCellType::PadUNKNOWN,
                               {{"A", "INPUT"}, {"B", "INPUT"}});
  dbMasterCell* drv =
      m.master("DRV", dbMasterCellType::CORE, dbMasterCellType::PadUNKNOWN, {{"Y", "OUTPUT"}});
  dbMasterCell* ft =
      m.master("FT", dbMasterCellType::CORE, dbMasterCellType::PadUNKNOWN, {{"F", "FEEDTHRU"}});
  dbCell* both = m.cell("both", io);
  dbCell* sink = m.cell("sink", in2);
  dbCell* src = m.cell("src", drv);
  dbCell* other = m.cell("other", ft);
  // The pins are listed out of direction order on purpose: the expected cell order of driver,
  // inout, sink, feedthrough must come from induceCellsFromPins and not from the pin order.
  dbNet* n = m.net("n", {sink->_pins[0], both->_pins[1], other->_pins[0], src->_pins[0],
                         both->_pins[0], sink->_pins[1]});
  n->induceCellsFromPins();
  // Six pins give four cells, because both and sink each have two pins on the net. This is an
  // ASSERT since the indexing below needs all four entries.
  ASSERT_EQ(n->_cells.size(), 4u);
  EXPECT_EQ(n->_cells[0], src);
  EXPECT_EQ(n->_cells[1], both);  // INPUT and OUTPUT of one cell: inout
  EXPECT_EQ(n->_cells[2], sink);  // two pins, listed once
  EXPECT_EQ(n->_cells[3], other);
  // The counts split the ordered list: the first _numOut cells drive the net, the next _numInOut
  // are inout, and the rest follow.
  EXPECT_EQ(n->_numOut, 1u);
  EXPECT_EQ(n->_numInOut, 1u);

  // commonPin scans the shorter list either way and finds the same pin.
  EXPECT_EQ(n->commonPin(src), src->_pins[0]);
  dbCell* lonely = m.cell("lonely", drv);
  EXPECT_EQ(n->commonPin(lonely), nullptr);
  dbNet* small = m.net("small", {lonely->_pins[0]});
  EXPECT_EQ(small->commonPin(lonely), lonely->_pins[0]);

  // Both pins of this cell sit on n, yet the net may appear only once in its list.
  both->induceNetsFromPins(nullptr);
  EXPECT_EQ(both->_nets.size(), 1u);

  // Duplicate pins are dropped.
  dbNet* dup = m.net("dup", {src->_pins[0], src->_pins[0]});
  dup->removeDupPins();
  EXPECT_EQ(dup->_pins.size(), 1u);
}

TEST(DbNet, CommonPinScansCellOrNet) {
  Mini m;
  std::vector<std::pair<const char*, const char*>> tenPins;
  static const char* names[] = {"P0", "P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8", "P9"};
  for (const char* n : names) tenPins.push_back({n, "INPUT"});
  dbCell* big =
      m.cell("big", m.master("BIG", dbMasterCellType::CORE, dbMasterCellType::PadUNKNOWN, tenPins));
  dbMasterCell* two = m.master("TWO", dbMasterCellType::CORE, dbMasterCellType::PadUNKNOWN,
                               {{"A", "INPUT"}, {"Y", "OUTPUT"}});
  // Pin 3 of big goes on wide and pin 5 on narrow, so a lookup that ignores which net it was asked
  // about returns the wrong pin.
  std::vector<dbPin*> netPins{big->_pins[3]};
  std::vector<dbCell*> smalls;
  for (int i = 0; i < 9; ++i) {
    smalls.push_back(m.cell("s", two));
    netPins.push_back(smalls.back()->_pins[1]);
  }
  dbNet* wide = m.net("wide", netPins);  // 10 pins; big has 10 pins too
  dbNet* narrow = m.net("narrow", {big->_pins[5], smalls[0]->_pins[0]});
  EXPECT_EQ(wide->commonPin(smalls[4]), smalls[4]->_pins[1]);  // cell has fewer pins
  EXPECT_EQ(narrow->commonPin(big), big->_pins[5]);            // net has fewer pins
  // Ten pins on each side: a tie in the choice of the shorter list must still find the pin.
  EXPECT_EQ(wide->commonPin(big), big->_pins[3]);
}

TEST(DbCompare, TotalOrders) {
  Mini m;
  dbMasterCell* mc = m.master("M", dbMasterCellType::CORE, dbMasterCellType::PadUNKNOWN,
                              {{"A", "INPUT"}, {"Y", "OUTPUT"}});
  dbCell* c = m.cell("c", mc);
  dbCell* d = m.cell("d", mc);
  // Both nets have degree 2, so the degree order has to break the tie, and exactly one of (a, b)
  // and (b, a) may be true. For the direction order, c meets a through its input A and b through
  // its output Y.
  dbNet* a = m.net("a", {c->_pins[0], d->_pins[1]});
  dbNet* b = m.net("B", {c->_pins[1], d->_pins[0]});
  EXPECT_TRUE(CompareNetsByDegree()(a, b) != CompareNetsByDegree()(b, a));
  // On c, the net of its output pin comes first.
  EXPECT_TRUE(CompareNetsByDirection(c)(b, a));
  EXPECT_FALSE(CompareNetsByDirection(c)(a, b));
  // A plain character comparison would say the opposite, as 'B' (66) sorts before 'a' (97).
  EXPECT_TRUE(CompareNetsByName()(a, b));  // "a" < "B" ignoring case
  a->induceCellsFromPins();
  EXPECT_TRUE(CompareCellsByDir(a)(d, c));  // d drives a
  EXPECT_TRUE(CompareCellsByName()(c, d));
}

TEST(DbCell, PrintForm) {
  Mini m;
  // master() takes width before height, here 3 and 4, while the printed form gives the height
  // first. Having no pins makes the degree 0.
  dbCell* c =
      m.cell("", m.master("M", dbMasterCellType::CORE, dbMasterCellType::PadUNKNOWN, {}, 3, 4));
  c->setTypeFromMaster();
  std::ostringstream os;
  os << *c;
  EXPECT_EQ(os.str(), " DBCell #0\nType: CORE CC \nheight: 4  width: 3\ndegree: 0\n");
}

}  // namespace
