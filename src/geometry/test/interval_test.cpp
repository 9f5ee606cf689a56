/*
 * Drives interval lists through tables of small cases: a row builds a list from literal intervals,
 * applies an operation and compares the result end by end with the expected list. The cases fix
 * the half-open reading of an interval, in which touching ends join in a merge but share nothing
 * in an intersection. The last tests run the random generator with fixed seeds and check its
 * limits rather than its values.
 */
#include "geometry/interval.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/randomIntervalSeq.h"

namespace {

using Seq = std::vector<Interval>;

IntervalSeq make(const Seq& s) { return IntervalSeq(s.begin(), s.end()); }

// The ASSERT leaves this helper when the sizes differ, so the loop indexes only existing entries;
// the calling test goes on with its next row.
void expectSeq(const IntervalSeq& got, const Seq& want, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what << ": " << got;
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].lo, want[i].lo) << what << " #" << i;
    EXPECT_EQ(got[i].hi, want[i].hi) << what << " #" << i;
  }
}

const double M = DBL_MAX;

struct UnaryCase {
  const char* name;
  Seq in;
  Seq out;
};

// An empty interval is dropped beside others but kept when it is the only one, so a one-entry list
// comes back as it was.
TEST(IntervalSeq, CanonicalizeTable) {
  const UnaryCase cases[] = {
      {"touching merge", {{3, 5}, {1, 2}, {2, 3}}, {{1, 5}}},
      {"empty dropped", {{4, 4}, {1, 2}}, {{1, 2}}},
      {"single empty kept", {{4, 4}}, {{4, 4}}},
      {"none", {}, {}},
      {"overlap and gap", {{5, 9}, {0, 2}, {1, 3}, {6, 7}}, {{0, 3}, {5, 9}}},
      {"nested", {{0, 10}, {2, 3}}, {{0, 10}}},
  };
  for (const UnaryCase& c : cases) {
    IntervalSeq s = make(c.in);
    s.canonicalize();
    expectSeq(s, c.out, c.name);
  }
}

// -M and M act as the ends of the line. A list that reaches one of them leaves no zero-length
// piece there, so {-M, 0} gives just {0, M}.
TEST(IntervalSeq, ComplementTable) {
  const UnaryCase cases[] = {
      {"one", {{1, 2}}, {{-M, 1}, {2, M}}},
      {"empty list", {}, {{-M, M}}},
      {"two", {{1, 2}, {4, 5}}, {{-M, 1}, {2, 4}, {5, M}}},
      {"from -max", {{-M, 0}}, {{0, M}}},
      {"to +max", {{0, M}}, {{-M, 0}}},
      {"whole line", {{-M, M}}, {}},
  };
  for (const UnaryCase& c : cases) {
    IntervalSeq s = make(c.in);
    s.complement();
    expectSeq(s, c.out, c.name);
  }
}

struct BlankCase {
  const char* name;
  Seq in;
  Interval b;
  Seq out;
};

TEST(IntervalSeq, BlankIntervalTable) {
  const BlankCase cases[] = {
      {"split", {{0, 10}}, {3, 4}, {{0, 3}, {4, 10}}},
      {"trim left", {{0, 10}}, {-1, 3}, {{3, 10}}},
      {"all", {{0, 10}}, {0, 10}, {}},
      {"touching right", {{0, 10}}, {10, 12}, {{0, 10}}},
      {"touching left", {{0, 10}}, {-5, 0}, {{0, 10}}},
      {"trim right", {{0, 10}}, {7, 15}, {{0, 7}}},
      {"across three", {{0, 2}, {3, 5}, {6, 8}, {9, 10}}, {1, 7}, {{0, 1}, {7, 8}, {9, 10}}},
      {"in gap", {{0, 2}, {6, 8}}, {3, 5}, {{0, 2}, {6, 8}}},
      {"second only", {{0, 2}, {6, 8}}, {6.5, 7}, {{0, 2}, {6, 6.5}, {7, 8}}},
  };
  for (const BlankCase& c : cases) {
    IntervalSeq s = make(c.in);
    s.blankInterval(c.b);
    expectSeq(s, c.out, c.name);
  }
}

struct BinaryCase {
  const char* name;
  Seq a, b;
  Seq merged, intersected;
};

TEST(IntervalSeq, MergeAndIntersectTable) {
  const BinaryCase cases[] = {
      {"touching", {{0, 5}}, {{5, 8}}, {{0, 8}}, {}},
      {"overlap", {{0, 5}}, {{3, 8}}, {{0, 8}}, {{3, 5}}},
      {"disjoint", {{0, 1}}, {{2, 3}}, {{0, 1}, {2, 3}}, {}},
      {"several", {{0, 4}, {6, 10}}, {{2, 7}, {9, 12}}, {{0, 12}}, {{2, 4}, {6, 7}, {9, 10}}},
      {"empty other", {{0, 4}}, {}, {{0, 4}}, {}},
  };
  for (const BinaryCase& c : cases) {
    IntervalSeq a = make(c.a), b = make(c.b);
    a.merge(b);
    expectSeq(a, c.merged, std::string(c.name) + " merge");
    // The intersection needs fresh lists, because the merge above has already changed a.
    IntervalSeq x = make(c.a), y = make(c.b);
    x.intersect(y);
    expectSeq(x, c.intersected, std::string(c.name) + " intersect");
    expectSeq(y, c.b, std::string(c.name) + " argument restored");
  }
}

TEST(IntervalSeq, LengthAndPrinting) {
  IntervalSeq s = make({{0, 1.5}, {3, 4}});
  EXPECT_EQ(s.getLength(), 2.5);
  std::ostringstream os;
  os << s;
  EXPECT_EQ(os.str(), " 2 interval(s)  :  [0,1.5)  [3,4)  \n");
}

TEST(RandomIntervalSeqGenerator, FillsCanonicalListsWithinBounds) {
  RandomIntervalSeqGenerator g(1, 5, 0, 2, 0, 100, 3, 7);
  IntervalSeq s;
  g.set(s);
  ASSERT_FALSE(s.empty());
  IntervalSeq c = s;
  c.canonicalize();
  // Draws are at least 1 and gaps are scaled by 3, so neighbours lie about 3 or more apart and
  // canonicalize has nothing to join.
  EXPECT_EQ(c.size(), s.size());
  for (const Interval& i : s) {
    EXPECT_GE(i.hi - i.lo, 2);
    EXPECT_LT(i.hi, 100);
    EXPECT_GE(i.lo, 0);
  }
  g.setInt(s, 50);
  ASSERT_FALSE(s.empty());
  for (const Interval& i : s) {
    EXPECT_EQ(i.lo, static_cast<double>(static_cast<long>(i.lo)));
    EXPECT_EQ(i.hi, static_cast<double>(static_cast<long>(i.hi)));
    EXPECT_GE(i.hi - i.lo, 2);
    EXPECT_LT(i.hi, 50);
  }
}

TEST(RandomIntervalSeqGenerator, StopsWhenNoLengthCanFit) {
  // Draws are at least 10 long but only 5 units remain: no fitting length.
  RandomIntervalSeqGenerator g(10, 20, 0, 1, 0, 6, 0.01, 3);
  IntervalSeq s;
  // The first p is between 0.1 and 0.2, which leaves less than 5.9 for a length of at least 10;
  // the fill breaks off before its inner draw loop, which could not end.
  g.set(s);
  EXPECT_TRUE(s.empty());
  // Whole lengths: at least 2.5 means 3, but only 2.something remains.
  RandomIntervalSeqGenerator h(1, 5, 0, 2.5, 0, 0, 0.5, 3);
  // The loop test 2 > trunc(2.5) + p fails for any p >= 0, so the list is cleared and nothing is
  // added.
  h.setInt(s, 2);
  for (const Interval& i : s) EXPECT_LT(i.hi, 2);
}

}  // namespace
