/*
 * Writes small block, net, placement and weight files into the working directory, reads them back
 * and checks the nodes and nets that come out. Most tests build a DB from a base name, which
 * stands for the .blocks, .nets, .pl and .wts files of that name; two hand a single block file
 * straight to Nodes::parseNodes. Malformed input goes through a table of BadCase entries, where
 * reading must end the process with a given message. Nothing here deletes the files, so a test
 * needs a base name of its own or must rewrite what it reads.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "RBPlace/rbplace.h"
#include "floorplanner/DB.h"
#include "fpTestUtil.h"
#include "testsupport/testFiles.h"

using namespace dovrelfp;
using zovtest::readText;
// The ./ prefix puts the file in the working directory, which is also where a DB built from a bare
// base name such as "r" looks for it.
inline void writeText(const std::string& name, const std::string& text) {
  zovtest::writeText("./" + name, text);
}

namespace {

// The header counts agree with the records: one soft block, one hard block of 10 by 5, one
// terminal. The comment line, the empty line and the line of two blanks are there to be skipped,
// so none of them may turn into a node.
const char* kBlocks =
    "BENCH blocks 1.0\n"
    "# three records\n"
    "NumSoftRectangularBlocks : 1\n"
    "NumHardRectilinearBlocks : 1\n"
    "NumTerminals : 1\n\n"
    "b1 softrectangular 100 0.5 2\n"
    "  \n"
    "b2 hardrectilinear 4 (0, 0) (0, 5) (10, 5) (10, 0)\n"
    "p1 terminal\n";

// Three nets of two pins match the 6 of NumPins. The mix is deliberate: pins with and without
// offsets, a tab before a colon, whole and decimal percentages, and one net with a name between
// two without.
const char* kNets =
    "BENCH nets 1.0\n"
    "NumNets : 3\n"
    "NumPins : 6\n"
    "NetDegree : 2\n"
    "b1 B\n"
    "b2 B : %50 %-50\n"
    "NetDegree : 2 named\n"
    "b1 O\t: %-25.0 %25.0\n"
    "p1 I\n"
    "NetDegree : 2\n"
    "b2 B\n"
    "p1 B\n";

// Puts a carriage return before each newline, so "a\nb" becomes "a\r\nb". The input must have bare
// newlines, as a line that already ends in "\r\n" would get a second '\r'.
std::string crlf(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Googletest allows one capture of standard output at a time, so f must not start another, nor may
// the caller have one open.
std::string captureOut(const std::function<void()>& f) {
  testing::internal::CaptureStdout();
  f();
  return testing::internal::GetCapturedStdout();
}

}  // namespace

// Runs the same records with both line endings, as a '\r' left on a line could end up in a name or
// spoil the last number of a record.
TEST(FpFiles, BlockFileRecords) {
  for (bool dos : {false, true}) {
    writeText("r.blocks", dos ? crlf(kBlocks) : std::string(kBlocks));
    Nodes nodes;
    const std::string out = captureOut([&] { nodes.parseNodes(const_cast<char*>("r.blocks")); });
    EXPECT_EQ(out.find("tally"), std::string::npos);
    ASSERT_EQ(nodes._nodes.size(), 2u);
    ASSERT_EQ(nodes._terminals.size(), 1u);
    // Nodes keep file order and terminals go to a list of their own, so b2 is index 1.
    const Node& b2 = nodes._nodes[1];
    EXPECT_EQ(b2._name, "b2");
    EXPECT_FLOAT_EQ(b2._width, 10.f);
    EXPECT_FLOAT_EQ(b2._height, 5.f);
    EXPECT_FLOAT_EQ(b2._area, 50.f);
    // The ratio is width over height, 10 / 5 = 2. A hard block cannot change shape, so its least
    // and largest ratios are equal.
    EXPECT_FLOAT_EQ(b2._minAR, 2.f);
    EXPECT_EQ(b2._minAR, b2._maxAR);
    // A freshly read node lists just itself, by its own index.
    EXPECT_EQ(b2._subBlocks, std::vector<int>{1});
    EXPECT_EQ(nodes._terminals[0]._name, "p1");
    EXPECT_EQ(nodes._terminals[0]._area, 0.f);
    EXPECT_EQ(nodes._nodes[0]._maxAR, 2.f);
  }
}

// The corners are listed so that neighbours in the list are opposite corners, (10, 5) then (0, 0).
// A size taken from the first edges of the outline would fail here; the spread of x, 10 - 0, and
// of y, 5 - 0, holds in any order.
TEST(FpFiles, HardBlockSizeIsVertexExtentInAnyOrder) {
  writeText("h.blocks",
            "X\nNumSoftRectangularBlocks: 0\nNumHardRectilinearBlocks : 1\nNumTerminals : 0\n"
            "h hardrectilinear 4 (10, 5) (0, 0) (0,5) (10,0)\n");
  Nodes nodes;
  nodes.parseNodes("h.blocks");
  ASSERT_EQ(nodes._nodes.size(), 1u);
  EXPECT_FLOAT_EQ(nodes._nodes[0]._width, 10.f);
  EXPECT_FLOAT_EQ(nodes._nodes[0]._height, 5.f);
}

TEST(FpFiles, PlacementRecords) {
  writeText("r.blocks", kBlocks);
  // Three forms of a placement line: location with orientation, location with DIMS and
  // orientation, and a terminal with a trailing /FIXED, which must not disturb its location.
  writeText("r.pl", "BENCH pl 1.0\n# c\nb1 10 20 : FE\nb2 1 2 DIMS = (4, 8) : FE\np1 3 4 /FIXED\n");
  writeText("r.nets", kNets);
  DB db("r");
  const Node& b1 = db.getNodes()->_nodes[0];
  EXPECT_EQ(b1._placement.x, 10.f);
  EXPECT_EQ(b1._placement.y, 20.f);
  EXPECT_EQ(b1._orient, FE);
  // Sizes from area and ratio belong to N and swap on the sync.
  EXPECT_FLOAT_EQ(b1._width, 2 * std::sqrt(50.f));
  // Area 100 at the least ratio 0.5 gives sqrt(100 * 0.5) = 7.07 wide and 14.14 high in N. FE is a
  // quarter turn, so the height is now the 7.07.
  EXPECT_FLOAT_EQ(b1._height, std::sqrt(50.f));
  const Node& b2 = db.getNodes()->_nodes[1];
  // DIMS overrides the 10 by 5 of the block file and already describes the block as turned, so 4
  // by 8 must come out unswapped although FE is a quarter turn.
  EXPECT_EQ(b2._width, 4.f);
  EXPECT_EQ(b2._height, 8.f);
  EXPECT_EQ(b2._orient, FE);
  EXPECT_EQ(db.getNodes()->_terminals[0]._placement.x, 3.f);
}

namespace {

// Absolute pin positions of every net, by net name, nets of two centre pins
// (which a compressing copy merges) left out.
std::map<std::string, std::vector<std::pair<float, float>>> pinPositions(DB& db) {
  // The map is keyed by name, so nets that share a name would pour their pins into one entry. Pins
  // stay in net order, which makes the comparison of two maps depend on that order too.
  std::map<std::string, std::vector<std::pair<float, float>>> out;
  for (const Net& net : db.getNets()->_nets) {
    // Both conditions matter: a net of two pins with one off centre stays in, and so does a net of
    // three centre pins.
    if (net._pins.size() == 2 && std::all_of(net._pins.begin(), net._pins.end(), [](const pin& p) {
          return p._offsetX == 0.f && p._offsetY == 0.f;
        }))
      continue;
    for (const pin& p : net._pins) {
      const Node& n = db.getNodes()->getNode(p._isTerminal, p._nodeIndex);
      // Offsets are fractions of the block's current size, counted from its centre. On a block at
      // x = 10 of width 4, an offset of 0.5 gives 10 + (0.5 + 0.5) * 4 = 14, the right edge, and 0
      // gives the middle, 12.
      out[net._name].emplace_back(n._placement.x + (0.5f + p._offsetX) * n._width,
                                  n._placement.y + (0.5f + p._offsetY) * n._height);
    }
  }
  return out;
}

// Compares exactly, without a tolerance, since a copy or a turn and its reverse must not drift.
// The ASSERT on the node count guards the indexing of b below; when it fails it leaves this
// helper, not the test that called it. Terminals are not compared one by one and enter through the
// pin positions.
void expectSameShapes(DB& a, DB& b, const std::string& what) {
  ASSERT_EQ(a.getNumNodes(), b.getNumNodes());
  for (unsigned i = 0; i < a.getNumNodes(); ++i) {
    const Node& x = a.getNodes()->_nodes[i];
    const Node& y = b.getNodes()->_nodes[i];
    EXPECT_EQ(x._orient, y._orient) << what << " " << x._name;
    EXPECT_EQ(x._width, y._width) << what << " " << x._name;
    EXPECT_EQ(x._height, y._height) << what << " " << x._name;
  }
  EXPECT_EQ(pinPositions(a), pinPositions(b)) << what;
  EXPECT_EQ(a.evalHPWL(true, false), b.evalHPWL(true, false)) << what;
}

}  // namespace

// Blocks read turned, and a block turned after reading, keep their sizes and
// pins in copies, and turn back alike.
TEST(FpFiles, CopiesKeepTurnedBlocksAndTheirPins) {
  // In N the blocks measure s 3 by 6 (area 18 at ratio 0.5), e 2 by 4, w 3 by 6, f 5 by 2 and n 4
  // by 1. None is square, so a swap that is missed or done twice shows in the sizes.
  writeText("t.blocks",
            "X\nNumSoftRectangularBlocks : 1\nNumHardRectilinearBlocks : 4\nNumTerminals : 1\n"
            "s softrectangular 18 0.5 2\n"
            "e hardrectilinear 4 (0, 0) (0, 4) (2, 4) (2, 0)\n"
            "w hardrectilinear 4 (0, 0) (0, 6) (3, 6) (3, 0)\n"
            "f hardrectilinear 4 (0, 0) (0, 2) (5, 2) (5, 0)\n"
            "n hardrectilinear 4 (0, 0) (0, 1) (4, 1) (4, 0)\n"
            "p terminal\n");
  // Four blocks are read with a quarter turn, f with DIMS on top, while n stays in N to be turned
  // later through changeOrient. That gives the copies both sources of a turned block.
  writeText("t.pl",
            "X\ns 0 0 : FW\ne 10 0 : E\nw 0 10 : W\nf 10 10 DIMS = (2, 5) : FE\n"
            "n 20 20 : N\np 30 0\n");
  // Off-centre pins sit on each of the blocks, so a pin that is not turned with its block moves
  // and is noticed. The net "plain" has two centre pins and is the one that pinPositions leaves
  // out.
  writeText("t.nets",
            "X\nNumNets : 4\nNumPins : 10\n"
            "NetDegree : 3 three\ne B : %50 %-25\nw B : %-50 %10\np B\n"
            "NetDegree : 2 two\nf B : %20 %40\nn B : %-30 %0\n"
            "NetDegree : 3 more\ns B : %10 %-40\ne B : %-20 %30\nf B : %0 %-50\n"
            "NetDegree : 2 plain\nw B\nn B\n");
  // The output of this read is not under test; capturing and dropping it keeps the log short.
  testing::internal::CaptureStdout();
  DB db("t");
  testing::internal::GetCapturedStdout();
  Nodes& nodes = *db.getNodes();
  // Sizes as read: N sizes swapped for the quarter turns, DIMS as given.
  EXPECT_EQ(nodes._nodes[1]._width, 4.f);
  EXPECT_EQ(nodes._nodes[1]._height, 2.f);
  EXPECT_EQ(nodes._nodes[2]._width, 6.f);
  EXPECT_EQ(nodes._nodes[3]._width, 2.f);
  EXPECT_EQ(nodes._nodes[3]._height, 5.f);
  // A block turned after reading.
  nodes.changeOrient(4, E, *db.getNets());
  // The size in N is 4 by 1, so after E the width is the former height, 1.
  EXPECT_EQ(nodes._nodes[4]._width, 1.f);

  // Each pass must leave db as it found it, because the second pass copies from the same db.
  for (const bool compress : {true, false}) {
    const std::string what = compress ? "compressed" : "plain";
    DB c(db, compress);
    expectSameShapes(db, c, what);
    // A copy of a copy shows whether the first copy kept what a further copy needs, not just the
    // sizes and offsets seen from outside.
    DB cc(c, compress);
    expectSameShapes(db, cc, what + " twice");
    // Turns the original and the second copy to N and leaves c alone. If a copy had lost the
    // untouched offsets or the N sizes, the two would differ after the turn even though they
    // agreed before it.
    for (unsigned i = 0; i < db.getNumNodes(); ++i) {
      db.getNodes()->changeOrient(i, N, *db.getNets());
      cc.getNodes()->changeOrient(i, N, *cc.getNets());
    }
    expectSameShapes(db, cc, what + " turned back");
    // c still holds the orientations from before the turn, so it serves as the record from which
    // db is restored. The comparison after it proves the round trip and readies db for the next
    // pass.
    for (unsigned i = 0; i < db.getNumNodes(); ++i)
      db.getNodes()->changeOrient(i, c.getNodes()->_nodes[i]._orient, *db.getNets());
    expectSameShapes(db, c, what + " turned again");
  }
}

// Reads one instance twice, first with bare newlines and then with the net file rewritten with
// carriage returns; the block and weight files stay the same for both passes.
TEST(FpFiles, NetRecordsNamesOffsetsAndWeights) {
  writeText("w.blocks", kBlocks);
  writeText("w.nets", kNets);
  // Gives a weight to one net by name. The others must keep the default of 1.
  writeText("w.wts", "BENCH wts 1.0\nnamed 2.5\n");
  for (bool dos : {false, true}) {
    if (dos) writeText("w.nets", crlf(kNets));
    std::string out;
    testing::internal::CaptureStdout();
    DB db("w");
    out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("tally"), std::string::npos) << out;
    EXPECT_EQ(out.find("do not match"), std::string::npos) << out;
    const auto& nets = db.getNets()->_nets;
    ASSERT_EQ(nets.size(), 3u);
    // A net without a name is called N plus its index among all the nets, so the named net uses up
    // number 1 and the third net is N2, not N1.
    EXPECT_EQ(nets[0]._name, "N0");
    EXPECT_EQ(nets[1]._name, "named");
    EXPECT_EQ(nets[2]._name, "N2");
    EXPECT_EQ(nets[1]._weight, 2.5f);
    EXPECT_EQ(nets[0]._weight, 1.f);
    EXPECT_EQ(nets[0]._pins[0]._origOffsetX, 0.f);
    // Percentages are stored as fractions: %50 becomes 0.5 and %-50 becomes -0.5. A pin without
    // offsets, such as the one before it, gets 0.
    EXPECT_EQ(nets[0]._pins[1]._origOffsetX, 0.5f);
    EXPECT_EQ(nets[0]._pins[1]._origOffsetY, -0.5f);
    // The block b1 is in N, so its current offset equals the one read, %25.0 as 0.25.
    EXPECT_EQ(nets[1]._pins[0]._offsetY, 0.25f);
    EXPECT_TRUE(nets[1]._pins[1]._isTerminal);
    EXPECT_EQ(nets[2]._pins[0]._nodeIndex, 1);
  }
}

// Names of 3004 and 2003 characters, in the block file and again in the net file, would overrun or
// be cut by a line or word buffer of modest fixed size. A cut name would also fail to match
// between the two files.
TEST(FpFiles, NamesOfAnyLengthAreRead) {
  const std::string block = "top/" + std::string(3000, 'b');
  const std::string pad = "io/" + std::string(2000, 't');
  writeText("long.blocks",
            "X\nNumSoftRectangularBlocks : 1\nNumHardRectilinearBlocks : 0\n"
            "NumTerminals : 1\n" +
                block + " softrectangular 4 1 1\n" + pad + " terminal\n");
  writeText("long.nets",
            "X\nNumNets : 1\nNumPins : 2\nNetDegree : 2\n" + block + " B\n" + pad + " B\n");
  testing::internal::CaptureStdout();
  DB db("long");
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(db.getNumNodes(), 1u);
  EXPECT_EQ(db.getNodes()->_nodes[0]._name, block);
  ASSERT_EQ(db.getNets()->_nets.size(), 1u);
}

// The colon may touch the keyword, as in "NumNets: 1", and a tab may follow it. A reader that
// splits at blanks would take "NumNets:" as one word.
TEST(FpFiles, GluedColonAccepted) {
  writeText("g.blocks",
            "X\nNumSoftRectangularBlocks: 1\nNumHardRectilinearBlocks:\t0\n"
            "NumTerminals: 0\na softrectangular 4 1 1\n");
  writeText("g.nets", "X\nNumNets: 1\nNumPins: 1\nNetDegree: 1\na B\n");
  testing::internal::CaptureStdout();
  DB db("g");
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.find("tally"), std::string::npos) << out;
  EXPECT_EQ(db.getNumNodes(), 1u);
  EXPECT_EQ(db.getNets()->_nets.size(), 1u);
}

// One malformed instance. Null in pl or wts means that the file is not written, and null in nets
// means that a valid net file with no nets is written instead.
struct BadCase {
  // Serves both as the tail of the base name, bad_ plus name, and as the test's name, so it must
  // be unique in the table and consist of letters, digits or underscores.
  const char* name;
  const char* blocks;
  const char* pl;
  const char* nets;
  // A regular expression searched for in standard error, not plain text: literal parentheses need
  // escaping, as in "terminal\\(s\\)".
  const char* message;
  // The file's extension and the line, as in ".blocks, line 3"; null where
  // the report names no line.
  const char* where;
  // Last and defaulted, so that cases without a weight file can leave it out.
  const char* wts = nullptr;
};

// Holds no state; it ties the test body below to the table of cases.
class FpFilesBad : public testing::TestWithParam<BadCase> {};

// The files are written before the death statement, so they are in place when the child process
// runs it.
TEST_P(FpFilesBad, IsFatalWithFileAndLine) {
  const BadCase& c = GetParam();
  const std::string base = std::string("bad_") + c.name;
  writeText(base + ".blocks", c.blocks);
  if (c.pl) writeText(base + ".pl", c.pl);
  writeText(base + ".nets", c.nets ? c.nets : "X\nNumNets : 0\nNumPins : 0\n");
  if (c.wts) writeText(base + ".wts", c.wts);
  const std::string where =
      c.where ? std::string(" \\(in ") + base + c.where + "\\)" : std::string();
  // The statement runs in a child process, so the bad state put on std::cout to silence it does
  // not reach the other tests. The match is made against standard error, so the message has to
  // arrive there.
  EXPECT_DEATH(
      {
        std::cout.setstate(std::ios::badbit);
        DB db(base.c_str());
      },
      c.message + where);
}

// A valid block file with block a and terminal t, for cases whose fault lies in another file or in
// the absence of one.
const char* kOk =
    "X\nNumSoftRectangularBlocks : 1\nNumHardRectilinearBlocks : 0\nNumTerminals : 1\n"
    "a softrectangular 4 1 1\nt terminal\n";

namespace {

// Two hard blocks, a soft one and two pads: the fixture of the count, shape
// and placement cases.
const char* kCounted =
    "X\nNumSoftRectangularBlocks : 1\nNumHardRectilinearBlocks : 2\nNumTerminals : 2\n"
    "h1 hardrectilinear 4 (0, 0) (0, 5) (10, 5) (10, 0)\n"
    "h2 hardrectilinear 4 (0, 0) (0, 2) (3, 2) (3, 0)\n"
    "s softrectangular 8 0.5 2\n"
    "p1 terminal\np2 terminal\n";

// kCounted with `from` replaced by `to` in the block file.
std::string counted(const std::string& from, const std::string& to) {
  // The text in from must occur in kCounted: otherwise find gives npos and replace throws
  // std::out_of_range while the constants below are being set up, before any test starts. Just the
  // first occurrence is replaced.
  std::string t = kCounted;
  t.replace(t.find(from), from.size(), to);
  return t;
}

// The table keeps c_str() pointers into these strings, so they must live as long as the tests run
// and must not be changed. In the three count variants the header is edited and the records are
// not, which is why the expected line is that of the header.
const std::string kHardCount =
    counted("NumHardRectilinearBlocks : 2", "NumHardRectilinearBlocks : 1");
const std::string kSoftCount =
    counted("NumSoftRectangularBlocks : 1", "NumSoftRectangularBlocks : 2");
const std::string kTermCount = counted("NumTerminals : 2", "NumTerminals : 3");
// The vertices still span 10 by 5, but (10, 3) lies on an edge and not in a corner, so the spread
// alone cannot reveal the fault.
const std::string kNotRect = counted("(10, 5) (10, 0)", "(10, 3) (10, 0)");
// Each vertex is a corner of the 10 by 5 box, yet (0, 0) comes twice and (10, 0) is absent. A test
// that looks at vertices one at a time would accept it.
const std::string kCornerTwice = counted("(10, 5) (10, 0)", "(10, 5) (0, 0)");
// An L shape: a proper rectilinear outline, but not one of the four-cornered boxes that are
// supported.
const std::string kSixVertices =
    counted("h1 hardrectilinear 4 (0, 0) (0, 5) (10, 5) (10, 0)",
            "h1 hardrectilinear 6 (0, 0) (0, 5) (4, 5) (4, 2) (10, 2) (10, 0)");
const std::string kThreeVertices = counted("h2 hardrectilinear 4 (0, 0) (0, 2) (3, 2) (3, 0)",
                                           "h2 hardrectilinear 3 (0, 0) (0, 2) (3, 2)");
const std::string kRatiosUpsideDown = counted("8 0.5 2", "8 2 0.5");
// Blocks and terminals share one set of names, so besides a second h1 among the blocks, the next
// variant gives a terminal the name of block s.
const std::string kBlockTwice = counted("h2 hardrectilinear", "h1 hardrectilinear");
const std::string kPadAsBlock = counted("p2 terminal", "s terminal");

}  // namespace

INSTANTIATE_TEST_SUITE_P(
    Cases, FpFilesBad,
    testing::Values(
        BadCase{"missingcount", "X\nNumSoftRectangularBlocks : 1\n", nullptr, nullptr,
                "missing NumHardRectilinearBlocks", ".blocks, line 3"},
        BadCase{"formfeed",
                "X\nNumSoftRectangularBlocks : 0\nNumHardRectilinearBlocks : 0\n\f \v\x01\n",
                nullptr, nullptr, "missing NumTerminals", ".blocks, line 5"},
        BadCase{"badnum",
                "X\nNumSoftRectangularBlocks : 1\nNumHardRectilinearBlocks : 0\n"
                "NumTerminals : 0\n\na softrectangular 1x 1 1\n",
                nullptr, nullptr, "bad area '1x'", ".blocks, line 6"},
        BadCase{"hugecount", "X\nNumSoftRectangularBlocks : 99999999999\n", nullptr, nullptr,
                "bad NumSoftRectangularBlocks '99999999999'", ".blocks, line 2"},
        BadCase{"truncated",
                "X\nNumSoftRectangularBlocks : 1\nNumHardRectilinearBlocks : 0\n"
                "NumTerminals : 0\na softrectangular 4 1",
                nullptr, nullptr, "bad maximum aspect ratio ''", ".blocks, line 5"},
        BadCase{"vertex",
                "X\nNumSoftRectangularBlocks : 0\nNumHardRectilinearBlocks : 1\n"
                "NumTerminals : 0\nh hardrectilinear 4 (0, 0) (0, 5) (10 5)\n",
                nullptr, nullptr, "expected ',' in a vertex", ".blocks, line 5"},
        BadCase{"kind",
                "X\nNumSoftRectangularBlocks : 0\nNumHardRectilinearBlocks : 0\n"
                "NumTerminals : 0\nh softrect 4 1 1\n",
                nullptr, nullptr, "unknown block kind 'softrect' of h", ".blocks, line 5"},
        BadCase{"inf",
                "X\nNumSoftRectangularBlocks : 1\nNumHardRectilinearBlocks : 0\n"
                "NumTerminals : 0\na softrectangular 1e400 1 1\n",
                nullptr, nullptr, "bad area '1e400'", ".blocks, line 5"},
        BadCase{"zeroarea",
                "X\nNumSoftRectangularBlocks : 2\nNumHardRectilinearBlocks : 0\n"
                "NumTerminals : 0\na softrectangular 4 1 1\nz softrectangular 0 0.5 2\n",
                nullptr, nullptr, "area of block z not above 0", ".blocks, line 6"},
        BadCase{"nosize",
                "X\nNumSoftRectangularBlocks : 1\nNumHardRectilinearBlocks : 0\n"
                "NumTerminals : 0\n\nz softrectangular 1e-30 1e-20 1e-20\n",
                nullptr, nullptr, "block z has no finite size for its area and aspect ratio",
                ".blocks, line 6"},
        // Counts that disagree with the records, each on its own line.
        BadCase{"hardcount", kHardCount.c_str(), nullptr, nullptr,
                "NumHardRectilinearBlocks : 1 but 2 hard rectilinear blocks read",
                ".blocks, line 3"},
        BadCase{"softcount", kSoftCount.c_str(), nullptr, nullptr,
                "NumSoftRectangularBlocks : 2 but 1 soft rectangular blocks read",
                ".blocks, line 2"},
        BadCase{"termcount", kTermCount.c_str(), nullptr, nullptr,
                "NumTerminals : 3 but 2 terminals read", ".blocks, line 4"},
        // Shapes that are no rectangle, and a soft range upside down.
        BadCase{"notrect", kNotRect.c_str(), nullptr, nullptr,
                "hard block h1 is not a rectangle: its 4 vertices are not the corners of a box",
                ".blocks, line 5"},
        BadCase{"cornertwice", kCornerTwice.c_str(), nullptr, nullptr,
                "hard block h1 is not a rectangle: its 4 vertices are not the corners of a box",
                ".blocks, line 5"},
        BadCase{"sixvertices", kSixVertices.c_str(), nullptr, nullptr,
                "hard block h1 has 6 vertices: rectilinear blocks can be only rectangles, of 4 "
                "vertices",
                ".blocks, line 5"},
        BadCase{"threevertices", kThreeVertices.c_str(), nullptr, nullptr,
                "hard block h2 has 3 vertices: rectilinear blocks can be only rectangles, of 4 "
                "vertices",
                ".blocks, line 6"},
        BadCase{"ratios", kRatiosUpsideDown.c_str(), nullptr, nullptr,
                "soft block s: its least aspect ratio 2 is above its largest 0.5",
                ".blocks, line 7"},
        // One name, one node.
        BadCase{"blocktwice", kBlockTwice.c_str(), nullptr, nullptr,
                "node name h1 given twice, on lines 5 and 6", ".blocks, line 6"},
        BadCase{"padasblock", kPadAsBlock.c_str(), nullptr, nullptr,
                "node name s given twice, on lines 7 and 9", ".blocks, line 9"},
        BadCase{"negweight", kOk, nullptr,
                "X\nNumNets : 2\nNumPins : 2\nNetDegree : 1 n0\na B\nNetDegree : 1 n1\nt B\n",
                "negative weight of net n1", ".wts, line 3", "X\nn0 2\nn1 -0.5\n"},
        BadCase{"wtsnet", kOk, nullptr, "X\nNumNets : 1\nNumPins : 1\nNetDegree : 1 n0\na B\n",
                "Net nosuch has weight, but is not defined in bad_wtsnet.nets", ".wts, line 3",
                "X\nn0 2\nnosuch 3\n"},
        BadCase{"plnode", kOk, "X\na 1 2\nzz 3 4\n", nullptr, "unknown node 'zz'", ".pl, line 3"},
        BadCase{"plnum", kOk, "X\na 1 nan\n", nullptr, "bad y location 'nan'", ".pl, line 2"},
        BadCase{"pltwice", kCounted, "X\np1 1 2\np2 0 0\n# again\np1 5 6\n", nullptr,
                "p1 placed twice, on lines 2 and 5", ".pl, line 5"},
        BadCase{"plpadmissing", kCounted, "X\nh1 0 0\np2 1 1\n", nullptr,
                "1 terminal\\(s\\) without a location, p1 the first: bad_plpadmissing.pl must "
                "place every terminal",
                nullptr},
        BadCase{"plorient", kOk, "X\nt 1 2 : NE\n", nullptr, "unknown orientation 'NE' of t",
                ".pl, line 2"},
        BadCase{"netnode", kOk, nullptr, "X\nNumNets : 1\nNumPins : 2\nNetDegree : 2\na B\nq B\n",
                "pin of net N0 on unknown node q", ".nets, line 6"},
        BadCase{"percent", kOk, nullptr,
                "X\nNumNets : 1\nNumPins : 1\nNetDegree : 1\na B : 50 50\n",
                "expecting % before the x offset of a pin of a", ".nets, line 5"},
        BadCase{"netnum", kOk, nullptr,
                "X\nNumNets : 1\nNumPins : 1\nNetDegree : 1\na B : %5o %5\n",
                "bad pin x offset '5o'", ".nets, line 5"},
        BadCase{"colon", kOk, nullptr, "X\nNumNets : 1\nNumPins : 1\nNetDegree : 1\na B x %5 %5\n",
                "expected ':' before the offsets of a pin of a", ".nets, line 5"},
        BadCase{"direction", kOk, nullptr,
                "X\nNumNets : 1\nNumPins : 2\nNetDegree : 2\na B\nt Both\n",
                "unknown pin direction 'Both' of t", ".nets, line 6"},
        BadCase{"numnets", kOk, nullptr, "X\nNumNets : 2\nNumPins : 2\nNetDegree : 2\na B\nt B\n",
                "NumNets : 2 but 1 nets read", ".nets, line 2"},
        BadCase{"numpins", kOk, nullptr, "X\nNumNets : 1\n\nNumPins : 3\nNetDegree : 2\na B\nt B\n",
                "NumPins : 3 but 2 pins read", ".nets, line 4"},
        BadCase{"degree", kOk, nullptr,
                "X\nNumNets : 2\nNumPins : 3\nNetDegree : 3 first\na B\nt B\n"
                "NetDegree : 1\na B\n",
                "NetDegree : 3 but 2 pins read for net first", ".nets, line 4"},
        // The check covers the last net too.
        BadCase{"lastdegree", kOk, nullptr,
                "X\nNumNets : 2\nNumPins : 3\nNetDegree : 1\na B\nNetDegree : 3 last\na B\nt B\n",
                "NetDegree : 3 but 2 pins read for net last", ".nets, line 6"}),
    [](const testing::TestParamInfo<BadCase>& i) { return std::string(i.param.name); });

// Here std::cout is sent to standard error instead of being silenced, because the pattern is
// matched against standard error and would miss text printed to std::cout. The exit code must be
// exactly 1, which is stricter than EXPECT_DEATH.
TEST(FpFiles, UnreadableBlockFileExitsNonZero) {
  EXPECT_EXIT(
      {
        std::cout.rdbuf(std::cerr.rdbuf());
        DB db("no_such_instance");
      },
      testing::ExitedWithCode(1), "ERROR: .blocks file could not be opened successfully");
}

// The block file is valid and the one terminal has a location, so the absent net file is the sole
// reason to stop.
TEST(FpFiles, UnreadableNetFileExitsOneNamingIt) {
  writeText("nonets.blocks", kOk);
  writeText("nonets.pl", "X\nt 0 0\n");
  EXPECT_EXIT(
      {
        std::cout.setstate(std::ios::badbit);
        DB db("nonets");
      },
      testing::ExitedWithCode(1), "Cannot open nonets.nets: No such file or directory");
}

// Without a placement file the terminals stay at (0, 0), which a warning
// says when there are terminals; nothing is an error.
TEST(FpFiles, MissingPlacementFileIsAWarning) {
  const std::string noPads =
      "X\nNumSoftRectangularBlocks : 1\nNumHardRectilinearBlocks : 0\nNumTerminals : 0\n"
      "a softrectangular 4 1 1\n";
  // The second pass has no terminals and so nothing to place, and the same absent file must then
  // bring no warning.
  for (const bool pads : {true, false}) {
    SCOPED_TRACE(pads);
    writeText("nopl.blocks", pads ? kOk : noPads);
    writeText("nopl.nets", "X\nNumNets : 1\nNumPins : 1\nNetDegree : 1\na B\n");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    DB db("nopl");
    // Both captures end before the first check, so that neither is still open when the next pass
    // starts its own.
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
    const std::string warning =
        "nopl.pl does not exist: the 1 terminals of the instance sit at (0, 0)";
    // Compares presence with pads, so the check fails both when the warning is missing with a
    // terminal and when it appears without one.
    EXPECT_EQ(err.find(warning) != std::string::npos, pads) << err;
    if (pads) {
      EXPECT_EQ(err.find("ERROR"), std::string::npos) << err;
      EXPECT_EQ(db.getNodes()->_terminals[0]._placement.x, 0.f);
    }
  }
}

// A pin line is the node's name, then its direction and its offsets after a
// colon; direction and offsets may be left out, and no form loses the pin.
TEST(FpFiles, PinLinesOfEveryForm) {
  // Each row is a pin line and the offsets it must give. The rows vary what can confuse a reader:
  // trailing blanks, a lower-case direction, a colon that touches the direction or the percent
  // sign, tabs, and offsets without a direction.
  const struct {
    const char* line;
    float x, y;
  } cases[] = {
      {"b1", 0, 0},
      {"b1   ", 0, 0},
      {"b1 B", 0, 0},
      {"b1 b", 0, 0},
      {"b1 O : %50 %-50", 0.5f, -0.5f},
      {"b1 I: %50 %-50", 0.5f, -0.5f},
      {"b1 B :%50 %-50", 0.5f, -0.5f},
      {"b1\tB\t:\t%50\t%-50", 0.5f, -0.5f},
      {"b1 : %25 %10", 0.25f, 0.1f},
  };
  writeText("pins.blocks", kBlocks);
  writeText("pins.pl", "X\np1 0 0\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // The line under test stands between two plain pins. If it is dropped, or swallows the line
    // after it, the pin count or the names at positions 1 and 2 come out wrong.
    writeText("pins.nets", std::string("X\nNumNets : 1\nNumPins : 3\nNetDegree : 3\np1 B\n") +
                               c.line + "\nb2 B\n");
    testing::internal::CaptureStdout();
    DB db("pins");
    testing::internal::GetCapturedStdout();
    const Net& net = db.getNets()->_nets.at(0);
    ASSERT_EQ(net._pins.size(), 3u);
    EXPECT_EQ(net._pins[1]._nodeName, "b1");
    EXPECT_FLOAT_EQ(net._pins[1]._origOffsetX, c.x);
    EXPECT_FLOAT_EQ(net._pins[1]._origOffsetY, c.y);
    EXPECT_EQ(net._pins[2]._nodeName, "b2");
  }
}

// The counts are those of the two instances themselves, so a reader that skips or doubles records
// fails here even if it prints nothing.
TEST(FpFiles, RealInstancesReadWithoutTallyMessages) {
  struct Case {
    const char* name;
    unsigned blocks, terms, nets, pins;
  } cases[] = {{"ami33", 33, 42, 123, 520}, {"n100", 100, 334, 885, 1873}};
  for (const Case& c : cases) {
    // ZOV_TEST_DATA must be a string defined by the build. Directory and files share the instance
    // name, so the base ends in "ami33/ami33".
    const std::string base = std::string(ZOV_TEST_DATA) + "/" + c.name + "/" + c.name;
    testing::internal::CaptureStdout();
    DB db(base.c_str());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("tally"), std::string::npos) << out;
    EXPECT_EQ(out.find("do not match"), std::string::npos) << out;
    EXPECT_EQ(db.getNumNodes(), c.blocks);
    EXPECT_EQ(db.getNodes()->getNumTerminals(), c.terms);
    EXPECT_EQ(db.getNets()->_nets.size(), c.nets);
    EXPECT_EQ(db.getNets()->getNumPins(), static_cast<int>(c.pins));
  }
}
