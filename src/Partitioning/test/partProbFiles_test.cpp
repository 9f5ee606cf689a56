/*
 * Checks how a PartitioningProblem is read from and written to a set of files. The text constants
 * describe one small sound set; the fixture writes it out, whole or with a piece changed, and
 * loads it, and the tests compare the result with values worked out by hand. MemProblem goes the
 * other way: a problem built in memory is saved, loaded again and compared field by field. The
 * last tests spoil the set or block the output files and expect a fatal message, often with the
 * number of the offending line.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Partitioning/partProb.h"
#include "Partitioning/test/testGraphs.h"
#include "ZovCommon/test/isolatedRun.h"

namespace {

// A netlist of six nodes (two terminals) with three weights per node.
const char* const kNodes =
    "BENCH nodes 1.0\n"
    "NumNodes : 6\n"
    "NumTerminals : 2\n"
    "p1 terminal\n"
    "p2 terminal\n"
    "a0\n"
    "a1\n"
    "a2\n"
    "a3\n";
const char* const kNets =
    "BENCH nets 1.0\n"
    "NumNets : 4\n"
    "NumPins : 9\n"
    "NetDegree : 2\n"
    "p1 B\n"
    "a0 B\n"
    "NetDegree : 3\n"
    "a0 B\n"
    "a1 B\n"
    "a2 B\n"
    "NetDegree : 2\n"
    "a2 B\n"
    "a3 B\n"
    "NetDegree : 2\n"
    "p2 B\n"
    "a3 B\n";
// The columns add up to 210, 18 and 24. Loading zeroes the weights of p1, which is bound to a pad
// block, and leaves 200, 17 and 20; relative capacities are taken from these reduced totals.
const char* const kWts =
    "BENCH wts 1.0\n"
    "p1 10 1 4\n"
    "p2 20 3 4\n"
    "a0 40 2 4\n"
    "a1 40 5 4\n"
    "a2 50 3 4\n"
    "a3 50 4 4\n";

const char* const kBlk =
    "VESK blk 1.0 \n"
    "# comment lines and blank lines count as lines\n"
    "\n"
    "REGULAR Partitions : 2\n"
    "Pad partitions : 1\n"
    "Relative capacities : yes NO y\n"
    "Capacity tolerances : 10%   2b   250\n"
    "     pb0 rect  -5 0 0 5\n"
    "      b1 rect  10 0 20 10 : 50 9 50\n"
    "      b0 RECT  0 0 10 10 : 50 7 50\n";

const char* const kFix =
    "VESK fix 1.0 \n"
    "Regular partitions : 2\n"
    "Pad partitions : 1\n"
    "Fixed Pads : 1\n"
    "Fixed NonPads : 1\n"
    "p1 : pb0 b0\n"
    "a1 : b1\n";

const char* const kSol =
    "VESK sol 1.0 \n"
    "Regular partitions : 2\n"
    "Pad partitions : 1\n"
    "Fixed Pads : 0\n"
    "Fixed NonPads : 2\n"
    "a0 : b1\n"
    "a2 : b0 b1\n";

class PartProbFiles : public IsolatedDirTest {
 protected:
  // An empty fix or sol leaves that file out; aux is written as passed, so it must then come
  // without the missing name.
  void writeSet(const std::string& blk = kBlk, const std::string& fix = kFix,
                const std::string& sol = kSol,
                const std::string& aux = "PartProb : d.nodes d.nets d.wts d.blk d.fix d.sol\n") {
    writeFile("d.nodes", kNodes);
    writeFile("d.nets", kNets);
    writeFile("d.wts", kWts);
    writeFile("d.blk", blk);
    if (!fix.empty()) writeFile("d.fix", fix);
    if (!sol.empty()) writeFile("d.sol", sol);
    writeFile("d.aux", aux);
  }
  // Standard output is captured and dropped. Standard error is not, so a test can capture that
  // around the call.
  static std::unique_ptr<PartitioningProblem> load(const std::string& name) {
    testing::internal::CaptureStdout();
    auto p = std::make_unique<PartitioningProblem>(name.c_str());
    testing::internal::GetCapturedStdout();
    return p;
  }
};

TEST_F(PartProbFiles, TolerancesCapacitiesAndConstraintsReadAsStated) {
  writeSet();
  auto p = load("d.aux");
  const HGraphFixed& g = p->getHGraph();
  ASSERT_EQ(g.getNumWeights(), 3u);
  ASSERT_EQ(p->getNumPartitions(), 2u);
  // p1 is bound to pb0: its weights are zeroed, total weight 0 becomes 200.
  EXPECT_EQ(p->getTerminalToBlock()[0], 0u);
  // UINT_MAX means no pad block: p2 has no line in the .fix file.
  EXPECT_EQ(p->getTerminalToBlock()[1], UINT_MAX);
  EXPECT_EQ(g.getWeight(0, 0), 0.0);
  EXPECT_EQ(g.getWeight(0, 1), 0.0);
  EXPECT_EQ(p->getTotalWeight()[0], 200.0);
  // Weight 0: relative 50 % of 200, tolerance 10 %.
  EXPECT_DOUBLE_EQ(p->getCapacities()[0][0], 100);
  EXPECT_DOUBLE_EQ(p->getMaxCapacities()[0][0], 110);
  EXPECT_DOUBLE_EQ(p->getMinCapacities()[0][0], 90);
  // Weight 1: absolute capacities, tolerance twice the least weight (1).
  EXPECT_EQ(p->getCapacities()[0][1], 7);
  EXPECT_EQ(p->getMaxCapacities()[0][1], 9);
  // b1 has capacity 9, and 9 - 2 = 7. The least weight 1 belongs to p1, so it is taken before the
  // zeroing; among the other nodes the smallest is 2, which would give a tolerance of 4.
  EXPECT_EQ(p->getMinCapacities()[1][1], 7);
  // Weight 2: relative, absolute tolerance 250 (total 20 after zeroing p1).
  EXPECT_DOUBLE_EQ(p->getCapacities()[1][2], 10);
  EXPECT_DOUBLE_EQ(p->getMaxCapacities()[1][2], 260);
  // Boxes as read, lines in any order.
  EXPECT_EQ(p->getPartitions()[0].xMax, 10);
  EXPECT_EQ(p->getPartitions()[1].xMin, 10);
  EXPECT_EQ(p->getPadBlocks()[0].xMin, -5);
  // Fixed constraints: p1 to b0, a1 to b1, the rest free.
  EXPECT_EQ(p->getFixedConstr()[0], PartitionIds(1));
  EXPECT_EQ(p->getFixedConstr()[1], PartitionIds(3));
  EXPECT_EQ(p->getFixedConstr()[3], PartitionIds(2));
  // The solution.
  const Partitioning& s = p->getSolnBuffers()[0];
  // Terminals are numbered first, so a0 is node 2, a1 node 3 and a2 node 4.
  EXPECT_EQ(s[2], PartitionIds(2));
  EXPECT_EQ(s[4], PartitionIds(3));
}

TEST_F(PartProbFiles, ToleranceForms) {
  // The field replaces 2b, for a weight whose capacity is 7 and whose least node weight is 1. 10%
  // adds 0.7, and an x after it changes nothing. A b after the percent sign wins and makes it 10
  // times the least weight, 7 + 10 = 17. A bare 3 is added as it stands, and 2.5b adds 2.5.
  struct Case {
    const char* field;
    double max0;  // of partition 0 in weight 1 (capacity 7)
  } cases[] = {{"10%", 7.7}, {"10%x", 7.7}, {"10%b", 7 + 10}, {"3", 10}, {"2.5b", 9.5}};
  for (const Case& c : cases) {
    std::string blk = kBlk;
    blk.replace(blk.find("2b"), 2, c.field);
    writeSet(blk);
    auto p = load("d.aux");
    EXPECT_DOUBLE_EQ(p->getMaxCapacities()[0][1], c.max0) << c.field;
  }
}

TEST_F(PartProbFiles, SolutionFillsEveryStoredSlot) {
  writeSet();
  testing::internal::CaptureStdout();
  PartitioningProblem p("d.aux");
  // The constructor has read d.sol already; the slots are made before the second reading so that
  // the reader has four to fill.
  p.reserveBuffers(4);
  std::ifstream in("d.sol");
  p.readSOL(in, "d.sol");
  testing::internal::GetCapturedStdout();
  for (unsigned s = 0; s < 4; ++s) EXPECT_EQ(p.getSolnBuffers()[s][2], PartitionIds(2)) << s;
}

TEST_F(PartProbFiles, EmptyFixFileEndsAfterCounts) {
  // With both counts 0 no constraint line is due, so the last line, which names no node, must stay
  // unread. p1 is then free as well, mask 3.
  writeSet(kBlk,
           "VESK fix 1.0\nRegular partitions : 2\nPad partitions : 1\nFixed Pads : 0\n"
           "Fixed NonPads : 0\nnever read\n");
  auto p = load("d.aux");
  EXPECT_EQ(p->getFixedConstr()[0], PartitionIds(3));
}

TEST_F(PartProbFiles, CdLineAndBaseName) {
  std::filesystem::create_directories("sub");
  writeSet();
  // d.aux stays behind, so sub/d can only be resolved by finding the netlist and the other files
  // under that base name, while top.aux reaches the same files through its CD line.
  for (const char* f : {"d.nodes", "d.nets", "d.wts", "d.blk", "d.fix", "d.sol"})
    std::filesystem::rename(f, std::string("sub/") + f);
  writeFile("top.aux",
            "# set in sub\nCD : sub\nPartProb : d.nodes d.nets d.wts d.blk d.fix d.sol\n");
  EXPECT_EQ(load("top.aux")->getNumPartitions(), 2u);
  // A base name: every file found beside it.
  EXPECT_EQ(load("sub/d")->getNumPartitions(), 2u);
}

TEST_F(PartProbFiles, NoFixFileMakesAllNodesNonTerminal) {
  // The aux line is cut to match the two files left out. p1 and p2 are still terminals in the
  // netlist, and the loader must turn them into ordinary nodes with a warning instead of stopping.
  writeSet(kBlk, "", "", "PartProb : d.nodes d.nets d.wts d.blk\n");
  testing::internal::CaptureStderr();
  auto p = load("d.aux");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Terminals specified in .net or .netD file, but no .fix file given.\n  "
                     "Making all nodes nonterminal"),
            std::string::npos);
  EXPECT_EQ(p->getHGraph().getNumTerminals(), 0u);
}

// ---- writing and reading back

struct MemProblem {
  MemProblem(unsigned k = 2)
      : g(8, {{0, 2}, {2, 3, 4}, {4, 5}, {5, 6, 7}, {1, 7}}, {1.5, 2, 3, 4, 5, 6, 7, 8},
          {1, 2.5, 1, 1, 3}, 2),
        buffer(8, 1),
        fixed(8, PartitionIds(0)) {
    for (unsigned p = 0; p < k; ++p) {
      boxes.emplace_back(10.0 * p, 0, 10.0 * (p + 1), 12.5);
      // 3.3 and 4.4 have no exact binary form, so the reloaded capacities match only if the writer
      // puts out enough digits.
      caps.push_back({3.3 + 1.1 * p});
    }
    // Nodes 0 and 1 are the terminals p1 and p2, and node 5 is a3. p2 may go to b1 only and a3 to
    // b0 only. p1 is tied to pad block 1 through termToBlock, and pad block 0 is an empty box,
    // which has its own written form.
    fixed[1] = PartitionIds(2);
    fixed[5] = PartitionIds(1);
    padBlocks = {BBox(), BBox(25, 0, 30, 5)};
    termToBlock = {1, UINT_MAX};
    problem = std::make_unique<PartitioningProblem>(
        g, buffer, fixed, boxes, caps, std::vector<double>{0.1}, termToBlock, padBlocks);
    for (unsigned v = 0; v < 8; ++v) {
      // Nodes 0, 3 and 6 ask for partition 1, the others for partition 0, and a wish against the
      // fixed mask falls back to the lowest partition allowed: node 1 asks for mask 1, is fixed to
      // 2 and gets 2. The shift needs a nonempty fixed mask, as lowestNumPart gives 32 for an
      // empty one.
      const PartitionIds want = fixed[v] & PartitionIds(v % 3 ? 1u : 2u);
      buffer[0][v] = want.isEmpty() ? PartitionIds(1u << fixed[v].lowestNumPart()) : want;
    }
    problem->setBestSolnNum(0);
  }
  TestGraph g;
  PartitioningBuffer buffer;
  Partitioning fixed;
  std::vector<BBox> boxes, padBlocks;
  CapacityTable caps;
  std::vector<unsigned> termToBlock;
  // Declared last so that it is destroyed before the members it was built from.
  std::unique_ptr<PartitioningProblem> problem;
};

bool sameBox(const BBox& a, const BBox& b) {
  return a.xMin == b.xMin && a.yMin == b.yMin && a.xMax == b.xMax && a.yMax == b.yMax;
}

// a is the problem that was saved, b the one read back. The .sol file holds a single solution, so
// a's best slot is compared with slot 0 of b. The size ASSERTs come before the loops because these
// index both problems by a's counts. Numbers are compared exactly, so a digit lost in the file
// shows.
void expectSameProblem(const PartitioningProblem& a, const PartitioningProblem& b) {
  ASSERT_EQ(a.getNumPartitions(), b.getNumPartitions());
  for (unsigned p = 0; p < a.getNumPartitions(); ++p) {
    EXPECT_TRUE(sameBox(a.getPartitions()[p], b.getPartitions()[p])) << p;
    EXPECT_EQ(a.getCapacities()[p], b.getCapacities()[p]) << p;
    EXPECT_EQ(a.getMaxCapacities()[p], b.getMaxCapacities()[p]) << p;
    EXPECT_EQ(a.getMinCapacities()[p], b.getMinCapacities()[p]) << p;
  }
  ASSERT_EQ(a.getPadBlocks().size(), b.getPadBlocks().size());
  for (std::size_t k = 0; k < a.getPadBlocks().size(); ++k)
    EXPECT_TRUE(sameBox(a.getPadBlocks()[k], b.getPadBlocks()[k])) << k;
  const unsigned n = a.getHGraph().getNumNodes();
  ASSERT_EQ(b.getHGraph().getNumNodes(), n);
  EXPECT_EQ(b.getHGraph().getNumTerminals(), a.getHGraph().getNumTerminals());
  for (unsigned v = 0; v < n; ++v) {
    EXPECT_EQ(a.getFixedConstr()[v], b.getFixedConstr()[v]) << "node " << v;
    EXPECT_EQ(a.getSolnBuffers()[a.getBestSolnNum()][v], b.getSolnBuffers()[0][v]) << v;
  }
  for (unsigned t = 0; t < a.getHGraph().getNumTerminals(); ++t)
    EXPECT_EQ(a.getTerminalToBlock()[t], b.getTerminalToBlock()[t]);
}

TEST_F(PartProbFiles, SaveAsNodesNetsReadsBackTheSameProblem) {
  MemProblem m;
  testing::internal::CaptureStdout();
  EXPECT_TRUE(m.problem->saveAsNodesNets("rt"));
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find(" Done writing rt.nodes rt.nets and rt.wts\n"), std::string::npos);
  EXPECT_NE(out.find(" Writing rt.blk ... \n"), std::string::npos);
  EXPECT_EQ(readFile("rt.aux"), "PartProb : rt.nodes rt.nets rt.wts rt.blk rt.fix rt.sol \n");
  const std::string blk = readFile("rt.blk");
  EXPECT_EQ(blk.rfind("VESK blk 1.0 \n# Created      : ", 0), 0u);
  EXPECT_NE(blk.find("    pb0 rect         Empty \n"), std::string::npos) << blk;
  EXPECT_NE(blk.find("     b1 rect        10         0        20      12.5  : "), std::string::npos)
      << blk;
  // Only restricted nodes get a line, terminals first; nodes free to go anywhere, such as a0, are
  // left out.
  EXPECT_NE(readFile("rt.fix").find("        p1 : pb1 \n        p2 : b1 \n        a3 : b0 \n"),
            std::string::npos)
      << readFile("rt.fix");
  auto back = load("rt.aux");
  expectSameProblem(*m.problem, *back);
}

TEST_F(PartProbFiles, SetsInSubdirectoriesAndNumericNamesReadBack) {
  std::filesystem::create_directories("out/deeper");
  MemProblem m;
  testing::internal::CaptureStdout();
  m.problem->saveAsNodesNets("out/deeper/set");
  m.problem->saveAsNetDAre("out/num");
  testing::internal::GetCapturedStdout();
  expectSameProblem(*m.problem, *load("out/deeper/set.aux"));
  // The aux line names its files without the directory, so a reader must look for them beside the
  // aux file and not in the working directory.
  EXPECT_EQ(readFile("out/num.aux").rfind("PartProb : num.netD ", 0), 0u);
  expectSameProblem(*m.problem, *load("out/num.aux"));
}

TEST_F(PartProbFiles, ThirtyTwoPartitionsUseTheAllOnesMask) {
  // With 32 partitions a full mask can't be built as (1u << k) - 1, since a 32-bit value has no
  // defined shift by 32; free nodes must still come back with every bit set.
  MemProblem m(32);
  testing::internal::CaptureStdout();
  m.problem->saveAsNodesNets("k32");
  testing::internal::GetCapturedStdout();
  // Only the two restricted nodes and the pad-bound terminal have lines.
  EXPECT_NE(readFile("k32.fix").find("Fixed Pads : 2\nFixed NonPads : 1\n"), std::string::npos);
  auto back = load("k32.aux");
  EXPECT_EQ(back->getFixedConstr()[2], PartitionIds(0xFFFFFFFFu));
  expectSameProblem(*m.problem, *back);
}

TEST_F(PartProbFiles, NoBestSolutionNoSolFile) {
  MemProblem m;
  // UINT_MAX stands for no best solution. The aux line must then leave out the .sol name too, or
  // it would point to a file that was never written.
  m.problem->setBestSolnNum(UINT_MAX);
  testing::internal::CaptureStdout();
  m.problem->saveAsNodesNets("nosol");
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_FALSE(exists("nosol.sol"));
  EXPECT_EQ(out.find("nosol.sol"), std::string::npos);
  EXPECT_EQ(readFile("nosol.aux"),
            "PartProb : nosol.nodes nosol.nets nosol.wts nosol.blk nosol.fix \n");
}

TEST_F(PartProbFiles, LargeCoordinatesKeepEveryDigit) {
  MemProblem m;
  // The boxes change after the problem was built, so the test relies on the problem reading the
  // caller's vector and not a copy. 1000000 is exact as 1e+06, while 2000000.25 needs nine digits
  // and would lose its fraction at six.
  m.boxes[0] = BBox(0, 0, 1000000, 12.5);
  m.boxes[1] = BBox(1000000, 0.1, 2000000.25, 12.5);
  testing::internal::CaptureStdout();
  m.problem->save("c.blk", nullptr, nullptr);
  testing::internal::GetCapturedStdout();
  const std::string blk = readFile("c.blk");
  EXPECT_NE(blk.find("     b0 rect         0         0     1e+06      12.5  : "), std::string::npos)
      << blk;
  EXPECT_NE(blk.find(" 2000000.25 "), std::string::npos);
}

// ---- refusals

struct BadInput {
  const char* what;
  std::string blk, fix, sol, aux;
  const char* message;
};

// Replaces the first occurrence only. A phrase that isn't found gives the text back unchanged; the
// set then loads without dying and EXPECT_DEATH reports the case, so an outdated phrase can't pass
// unseen.
std::string edited(const char* text, const std::string& from, const std::string& to) {
  std::string s = text;
  const std::size_t at = s.find(from);
  if (at != std::string::npos) s.replace(at, from.size(), to);
  return s;
}

TEST_F(PartProbFiles, BadInputsAreFatal) {
  const std::string aux = "PartProb : d.nodes d.nets d.wts d.blk d.fix d.sol\n";
  // Line numbers in the messages follow from the constants above and shift if those gain or lose a
  // line. The oversized ids would wrap in 32 bits: 4294967297 is 2^32 + 1 and would pass as b1,
  // 4294967296 as b0. The capacity cases overflow through the total weight 200: -1e308 percent of
  // it is -2e308, and 1e300 percent is 2e300, which a tolerance of 1e10 percent, a factor of 1e8,
  // takes to 2e308; a double ends near 1.8e308.
  const BadInput cases[] = {
      {"unknown node in .fix", kBlk, edited(kFix, "a1 : b1", "zz : b1"), kSol, aux,
       " Unknown node 'zz' in d.fix line 7"},
      {"unknown node in .sol", kBlk, kFix, edited(kSol, "a0 : b1", "nope : b1"), aux,
       " Unknown node 'nope' in d.sol line 6"},
      {"33 partitions in .fix", kBlk, edited(kFix, "partitions : 2", "partitions : 33"), kSol, aux,
       " Can't have more than 32 regular partitions"},
      {"33 partitions in .blk", edited(kBlk, "Partitions : 2", "Partitions : 33"), kFix, kSol, aux,
       " Can't have more than 32 regular partitions"},
      {"one partition in .sol", kBlk, kFix, edited(kSol, "partitions : 2", "partitions : 1"), aux,
       " Need at least two regular partitions"},
      {"id overflow in .blk", edited(kBlk, "b1 rect", "b4294967297 rect"), kFix, kSol, aux,
       " Bad partition Id in line 9"},
      {"id overflow on a terminal", kBlk, edited(kFix, "pb0 b0", "pb0 b99999999999"), kSol, aux,
       "Partition Id out of range in line 6"},
      {"id overflow on a node", kBlk, edited(kFix, "a1 : b1", "a1 : b4294967296"), kSol, aux,
       "Bad partition Id in line 7"},
      {"count overflow", edited(kBlk, "Pad partitions : 1", "Pad partitions : 99999999999"), kFix,
       kSol, aux, " Bad count '99999999999' in line 5"},
      {"colon attached", edited(kBlk, "Pad partitions :", "Pad partitions:"), kFix, kSol, aux,
       "line 5"},
      {"flag", edited(kBlk, "NO", "maybe"), kFix, kSol, aux, "'yes' or 'no' expected in line 6"},
      {"node-weight tolerance", edited(kBlk, "2b", "0.5b"), kFix, kSol, aux,
       " Capacity tolerance less than min node weight in line 7"},
      {"trailing characters", edited(kBlk, "250", "250x"), kFix, kSol, aux,
       " Trailing characters near tolerance in line 7"},
      {"no rect", edited(kBlk, "b1 rect", "b1 box"), kFix, kSol, aux, "'rect' expected in line9"},
      {"bad block name", edited(kBlk, "b1 rect", "x1 rect"), kFix, kSol, aux,
       "Partition Id starting with b or pb expected in line 9\n Got 'x1' "},
      {"pad id too big", edited(kBlk, "pb0 rect", "pb1 rect"), kFix, kSol, aux,
       " Bad pad block Id (too big a number) in line 8"},
      // A block given twice would leave another at no box and capacity -1.
      {"partition twice", edited(kBlk, "b0 RECT", "b1 RECT"), kFix, kSol, aux,
       " Partition b1 given twice, again in line 10"},
      {"pad block twice",
       edited(edited(kBlk, "Pad partitions : 1", "Pad partitions : 2").c_str(), "     pb0 rect",
              "     pb0 rect -1 0 0 1\n     pb0 rect"),
       kFix, kSol, aux, " Pad block pb0 given twice, again in line 9"},
      // Finite numbers whose relative capacity or tolerance bound is not.
      {"relative capacity beyond the numbers",
       edited(kBlk, "b0 RECT  0 0 10 10 : 50", "b0 RECT  0 0 10 10 : -1e308"), kFix, kSol, aux,
       " Capacity bounds of partition b0 in d.blk beyond the number range"},
      {"tolerance beyond the numbers",
       edited(edited(kBlk, "10%", "1e10%").c_str(), ": 50 7 50", ": 1e300 7 50"), kFix, kSol, aux,
       " Capacity bounds of partition b0 in d.blk beyond the number range"},
      // A false pad count claims no memory: the lines run out first.
      {"huge pad count", edited(kBlk, "Pad partitions : 1", "Pad partitions : 60000000"), kFix,
       kSol, aux, " Word expected near line 11, but starts with end of input"},
      {"second pad block", kBlk, edited(kFix, "a1 : b1", "p1 : pb0"), kSol, aux,
       " Pad p1 is constrained to >1 pad block in line 7\n"},
      {"pad on a node", kBlk, edited(kFix, "a1 : b1", "a1 : pb0"), kSol, aux,
       " NonPad node can be constrained to regular partitions only in line 7"},
      {"pad block out of range", kBlk, edited(kFix, "pb0 b0", "pb3 b0"), kSol, aux,
       "Block Id out of range in line 6"},
      {"terminal word", kBlk, edited(kFix, "pb0 b0", "xx"), kSol, aux,
       " Block or partition Id expected in line 6.\n Got xx "},
      {"ends after colon", kBlk, edited(kFix, "a1 : b1", "a1 :"), kSol, aux,
       " Unexpected end of line near line 7"},
      {"seven names", kBlk, kFix, kSol, "PartProb : a.nodes b c d e f g\n",
       " Too many filenames in AUX file"},
      {"no netlist", kBlk, kFix, kSol, "PartProb : d.blk d.fix\n", "Must call readHGraph first"},
      {"netD and nodes", kBlk, kFix, kSol, "PartProb : x.netD d.nodes\n",
       "AUX file cannot contain both net[D] and Nodes files"},
      {"no colon", kBlk, kFix, kSol, "PartProb d.nodes\n",
       " Error in aux file: space-separated column expected"},
  };
  for (const BadInput& c : cases) {
    // The whole set is written again, so no spoiled file is left over from the case before.
    writeSet(c.blk, c.fix, c.sol, c.aux);
    // EXPECT_DEATH matches a regular expression, so characters with a meaning there get a
    // backslash; net[D] would otherwise match netD.
    std::string rx;  // the message as plain text
    for (const char* ch = c.message; *ch; ++ch) {
      if (std::strchr("()[]{}.*+?^$|\\", *ch)) rx += '\\';
      rx += *ch;
    }
    EXPECT_DEATH(PartitioningProblem p("d.aux"), rx) << c.what;
  }
  EXPECT_DEATH(PartitioningProblem p("nothing/here"),
               " No .aux, .nodes or .netD found: nothing/here");
}

TEST_F(PartProbFiles, UnwritableFilesAreReported) {
  MemProblem m;
  // A directory of the same name makes the open fail whatever the user's permissions are.
  std::filesystem::create_directories("blocked.aux");
  // The capture starts inside the statement, which runs in a child process, so the parent is left
  // with no open capture when the child dies.
  EXPECT_DEATH(
      {
        testing::internal::CaptureStdout();
        m.problem->saveAsNodesNets("blocked");
      },
      "Can't open .aux file for writing: blocked.aux");
  std::filesystem::create_directories("b2.blk");
  EXPECT_DEATH(
      {
        testing::internal::CaptureStdout();
        m.problem->save("b2.blk", nullptr, nullptr);
      },
      " Can't open .blk file for writing");
}

}  // namespace
