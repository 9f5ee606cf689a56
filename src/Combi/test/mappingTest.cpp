/*
 * Checks Mapping's constructors, set operations, composition, inverse, printing and refusals.
 * Random examples are tested in two ways: by replaying the same draws from a generator with the
 * same identifier and counter, and by counting how often each possible map appears. Set operations
 * are also compared with the standard set algorithms on random inputs. The death tests match the
 * message text, so rewording a message in the constructors breaks them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <vector>

#include "Combi/mapping.h"
#include "ZovCommon/r250.h"

namespace {

// Reads through operator[] where other tests use entries(), so both ways of access are covered.
std::vector<unsigned> entriesOf(const Mapping& m) {
  std::vector<unsigned> v;
  for (unsigned i = 0; i < m.getSourceSize(); ++i) v.push_back(m[i]);
  return v;
}

Mapping make(unsigned m, const std::vector<unsigned>& v) {
  return Mapping(static_cast<unsigned>(v.size()), m, v);
}

TEST(Mapping, UnassignedConstructor) {
  Mapping m(3, 5);
  EXPECT_EQ(m.getSourceSize(), 3u);
  EXPECT_EQ(m.getDestSize(), 5u);
  EXPECT_EQ(m.entries(), (std::vector<unsigned>{UINT_MAX, UINT_MAX, UINT_MAX}));
  m[1] = 4;
  EXPECT_EQ(m.entries()[1], 4u);
}

TEST(Mapping, FromVectorTakesFirstN) {
  // The 7 would be out of range for 4 destinations, but it lies past the first two entries and is
  // never looked at.
  Mapping m(2, 4, std::vector<unsigned>{3, 1, 7});
  EXPECT_EQ(entriesOf(m), (std::vector<unsigned>{3, 1}));
  Mapping empty(0, 0, std::vector<unsigned>{});
  EXPECT_EQ(empty.getSourceSize(), 0u);
}

struct ExampleCase {
  unsigned n, m;
  Mapping::Example ex;
  std::vector<unsigned> expected;
};

// The random kinds appear only with sizes that leave a single possible result, such as 5 ordered
// values out of 5.
TEST(Mapping, DeterministicExamples) {
  const ExampleCase cases[] = {
      {3, 5, Mapping::_Reverse, {2, 1, 0}}, {4, 4, Mapping::_Identity, {0, 1, 2, 3}},
      {0, 3, Mapping::_Identity, {}},       {5, 5, Mapping::_RandomOrdered, {0, 1, 2, 3, 4}},
      {0, 7, Mapping::_Random, {}},         {0, 7, Mapping::_RandomOrdered, {}},
      {1, 1, Mapping::_Random, {0}},
  };
  for (const ExampleCase& c : cases) {
    Mapping m(c.n, c.m, c.ex);
    EXPECT_EQ(m.getDestSize(), c.m);
    EXPECT_EQ(entriesOf(m), c.expected) << "n=" << c.n << " m=" << c.m << " ex=" << c.ex;
  }
}

// Returns the counter that the next generator with this identifier will take. The probe uses one
// up itself, so each call moves the sequence on by one.
unsigned nextCounterOf(const char* ident) {
  RandomRawUnsignedT<RandomKernel250> probe(ident, UINT_MAX, Verbosity("silent"));
  // A generator takes its counter at the first draw, so without this the probe would not have one.
  probe.draw();
  return probe.kernel()->getCounter() + 1;
}

// Replays the sampling with a generator of the same identifier and counter.
TEST(Mapping, RandomMatchesReservoirSampling) {
  const char* ident = "Mapping::Mapping,case _Random,rng";
  // With 4 sources these sizes give 2 and 5 sampling draws, each followed by 3 shuffle draws.
  for (unsigned m : {6u, 9u}) {
    const unsigned n = 4;
    // Must directly precede the construction: another generator drawing under this identifier in
    // between would take the counter meant for it.
    const unsigned counter = nextCounterOf(ident);
    Mapping got(n, m, Mapping::_Random);
    // Passing the counter explicitly repeats the sequence that the constructor used, so the loops
    // below must draw in the same order as it does.
    RandomRawUnsignedT<RandomKernel250> rng(ident, counter, Verbosity("silent"));
    std::vector<unsigned> map(n);
    for (unsigned i = 0; i < n; ++i) map[i] = i;
    for (unsigned v = n; v < m; ++v) {
      unsigned r = static_cast<unsigned>(rng) % (v + 1);
      if (r < n) map[r] = v;
    }
    for (unsigned k = 1; k < n; ++k) {
      unsigned j = static_cast<unsigned>(rng) % (k + 1);
      if (j != k) std::swap(map[k], map[j]);
    }
    EXPECT_EQ(entriesOf(got), map);
  }
}

TEST(Mapping, RandomWithEmptySourceStillTakesACounter) {
  const char* ident = "Mapping::Mapping,case _Random,rng";
  const unsigned before = nextCounterOf(ident);  // takes `before - 1`
  Mapping empty(0, 3, Mapping::_Random);         // draws, so takes `before`
  // If before is 8, the first probe took 7, the mapping takes 8 and this probe takes 9, returning
  // 10. The mapping draws even without sources because its sampling loop still runs over the
  // values 0, 1 and 2.
  EXPECT_EQ(nextCounterOf(ident), before + 2);

  const char* ordIdent = "Mapping::Mapping,case _RandomOrdered,rng";
  const unsigned b2 = nextCounterOf(ordIdent);
  Mapping none(0, 3, Mapping::_RandomOrdered);  // never draws: no counter
  // Only the two probes take counters here, so the result moves by 1 and not 2.
  EXPECT_EQ(nextCounterOf(ordIdent), b2 + 1);
}

TEST(Mapping, RandomOrderedMatchesSelectionSampling) {
  const char* ident = "Mapping::Mapping,case _RandomOrdered,rng";
  const unsigned n = 3, m = 10;
  const unsigned counter = nextCounterOf(ident);
  Mapping got(n, m, Mapping::_RandomOrdered);
  RandomRawUnsignedT<RandomKernel250> rng(ident, counter, Verbosity("silent"));
  std::vector<unsigned> map;
  unsigned need = n, left = m;
  // Needs no bound on c: once left has fallen to need, every further candidate is accepted.
  for (unsigned c = 0; need > 0; ++c, --left)
    if (static_cast<unsigned>(rng) % left < need) {
      map.push_back(c);
      --need;
    }
  EXPECT_EQ(entriesOf(got), map);
}

// Every injective map of 2 into 4 (12 of them) and every increasing one (6)
// shows up with about equal frequency.
TEST(Mapping, RandomExamplesAreInjectiveAndUniform) {
  std::map<std::vector<unsigned>, int> seen, seenOrdered;
  const int runs = 2400;
  for (int r = 0; r < runs; ++r) {
    // Two distinct values out of 4 can be ordered in 4 * 3 = 12 ways, and half as many are
    // increasing.
    std::vector<unsigned> v = entriesOf(Mapping(2, 4, Mapping::_Random));
    ASSERT_NE(v[0], v[1]);
    ASSERT_LT(std::max(v[0], v[1]), 4u);
    ++seen[v];
    std::vector<unsigned> o = entriesOf(Mapping(2, 4, Mapping::_RandomOrdered));
    ASSERT_LT(o[0], o[1]);
    ASSERT_LT(o[1], 4u);
    ++seenOrdered[o];
  }
  ASSERT_EQ(seen.size(), 12u);
  // Each of the 12 maps is expected 200 times with a standard deviation of about 13, so a margin
  // of 70 leaves chance failures very unlikely.
  for (auto& [v, c] : seen) EXPECT_NEAR(c, runs / 12, 70);
  ASSERT_EQ(seenOrdered.size(), 6u);
  // Here 400 are expected with a deviation of about 18, hence the wider margin.
  for (auto& [v, c] : seenOrdered) EXPECT_NEAR(c, runs / 6, 100);

  for (unsigned n : {0u, 1u, 7u, 30u}) {
    Mapping m(n, 40, Mapping::_Random);
    std::set<unsigned> s(m.entries().begin(), m.entries().end());
    // Duplicates would collapse in the set, so a size of n proves the entries distinct.
    EXPECT_EQ(s.size(), n);
    // An empty set has no last element to read.
    if (n) {
      EXPECT_LT(*s.rbegin(), 40u);
    }
  }
}

TEST(Mapping, SetOperationsAndComplement) {
  Mapping f = make(4, {0, 2});
  // Listed out of order on purpose of the check below: the results must come out ascending by
  // destination, not in source order.
  Mapping s = make(4, {3, 2});
  struct Case {
    Mapping::BinaryOp op;
    std::vector<unsigned> expected;
  } cases[] = {
      {Mapping::_Union, {0, 2, 3}}, {Mapping::_Intersection, {2}}, {Mapping::_Difference, {0}}};
  for (const Case& c : cases) {
    Mapping r(f, c.op, s);
    EXPECT_EQ(r.getDestSize(), 4u);
    EXPECT_EQ(entriesOf(r), c.expected) << c.op;
  }
  Mapping comp(Mapping::_Complement, f);
  EXPECT_EQ(comp.getDestSize(), 4u);
  EXPECT_EQ(entriesOf(comp), (std::vector<unsigned>{1, 3}));
}

TEST(Mapping, Composition) {
  Mapping f = make(3, {2, 0, 1});
  Mapping s = make(3, {1, 2});
  Mapping c(f, Mapping::_Composition, s);
  EXPECT_EQ(c.getDestSize(), 3u);
  // Element 0 goes to 1 in s and then to 0 in f; element 1 goes to 2 and then to 1.
  EXPECT_EQ(entriesOf(c), (std::vector<unsigned>{0, 1}));
}

TEST(Mapping, PartialInverse) {
  Mapping m = make(3, {2, 0});
  std::vector<unsigned> inv{42};  // emptied first
  EXPECT_EQ(&m.getPartialInverse(inv), &inv);
  // Destination 2 is hit by element 0 and destination 0 by element 1, while 1 is hit by none.
  EXPECT_EQ(inv, (std::vector<unsigned>{1, UINT_MAX, 0}));

  Mapping partial(2, 3);
  partial[0] = 1;  // entry 1 stays unassigned and is skipped
  partial.getPartialInverse(inv);
  EXPECT_EQ(inv, (std::vector<unsigned>{UINT_MAX, 0, UINT_MAX}));
}

// Set operations against std::set on random partial maps.
TEST(Mapping, SetOperationsPropertyAgainstStdSet) {
  std::mt19937 gen(7);
  for (int round = 0; round < 200; ++round) {
    const unsigned m = 1 + gen() % 30;
    auto randomMap = [&](std::set<unsigned>& hit) {
      std::vector<unsigned> all(m);
      for (unsigned i = 0; i < m; ++i) all[i] = i;
      // Cutting a shuffled list of all destinations leaves distinct values, as Mapping requires,
      // in random order and with any length from 0 to m.
      std::shuffle(all.begin(), all.end(), gen);
      all.resize(gen() % (m + 1));
      hit.insert(all.begin(), all.end());
      return make(m, all);
    };
    std::set<unsigned> hf, hs;
    Mapping f = randomMap(hf), s = randomMap(hs);
    std::vector<unsigned> uni, inter, diff, comp;
    // std::set iterates in ascending order, which these algorithms need and which matches the
    // order of Mapping's results.
    std::set_union(hf.begin(), hf.end(), hs.begin(), hs.end(), std::back_inserter(uni));
    std::set_intersection(hf.begin(), hf.end(), hs.begin(), hs.end(), std::back_inserter(inter));
    std::set_difference(hf.begin(), hf.end(), hs.begin(), hs.end(), std::back_inserter(diff));
    for (unsigned d = 0; d < m; ++d)
      if (!hf.count(d)) comp.push_back(d);
    ASSERT_EQ(Mapping(f, Mapping::_Union, s).entries(), uni);
    ASSERT_EQ(Mapping(f, Mapping::_Intersection, s).entries(), inter);
    ASSERT_EQ(Mapping(f, Mapping::_Difference, s).entries(), diff);
    ASSERT_EQ(Mapping(Mapping::_Complement, f).entries(), comp);
  }
}

TEST(Mapping, Printing) {
  std::ostringstream os;
  os << make(5, {4, 0});
  EXPECT_EQ(os.str(), " Mapping source size : 2    destination size : 5\n0 : 4\n1 : 0\n");
}

using MappingDeathTest = ::testing::Test;

TEST_F(MappingDeathTest, ConstructorChecksUseAssertionForm) {
  // The patterns are regular expressions, so the parentheses are escaped. The assertion form names
  // mapping.cpp because the checks fire in that unit.
  EXPECT_DEATH((void)Mapping(3, 5, std::vector<unsigned>{1, 2}),
               "Can't init mapping: vector too short  \\(Error in mapping.cpp:[0-9]+\\)");
  // The spelling mappping matches the message in the constructor, so the two must change together.
  EXPECT_DEATH((void)Mapping(3, 2, std::vector<unsigned>{0, 1, 0}),
               " Can't init mappping: source set bigger than target set  \\(Error in mapping.cpp");
  EXPECT_DEATH((void)Mapping(2, 3, std::vector<unsigned>{0, 3}),
               " Can't init mapping: data out of range  \\(Error in mapping.cpp");
  EXPECT_DEATH((void)Mapping(4, 3),
               " Map not injective: source set bigger than target set  \\(Error in mapping.cpp");
  EXPECT_DEATH((void)Mapping(4, 3, Mapping::_Reverse),
               " Map not injective: source set bigger than target set  \\(Error in mapping.cpp");
}

TEST_F(MappingDeathTest, UnknownOperationsAreFatal) {
  // 4 is one past the last enumerator. The cast is well defined because the enum has a fixed
  // underlying type, and it reaches the default branch.
  EXPECT_DEATH((void)Mapping(2, 3, static_cast<Mapping::Example>(4)),
               " Unknown mapping example  \\(Fatal error in mapping.cpp");
  Mapping f = make(3, {0});
  // Three spaces come before the parenthesis here, one more than above, because this message
  // itself ends in a space.
  EXPECT_DEATH((void)Mapping(static_cast<Mapping::UnaryOp>(1), f),
               " Unknown unary mapping operation   \\(Fatal error in mapping.cpp");
  EXPECT_DEATH((void)Mapping(f, static_cast<Mapping::BinaryOp>(4), f),
               " Unknown binary mapping operation   \\(Fatal error in mapping.cpp");
}

TEST_F(MappingDeathTest, MismatchedOperandsAreRefused) {
  Mapping f = make(3, {0, 2});
  Mapping s4 = make(4, {1});
  EXPECT_DEATH((void)Mapping(f, Mapping::_Union, s4), "different destination sizes");
  // Composition compares the destination size of s4, which is 4, with the source size of f, which
  // is 2.
  EXPECT_DEATH((void)Mapping(f, Mapping::_Composition, s4), "Can't compose mappings");
  Mapping unassigned(1, 2);  // destination 2 = source size of f, entry unset
  // The sizes agree, so the constructor's own check passes and the unset entry is caught only when
  // operator[] reads it.
  EXPECT_DEATH((void)Mapping(f, Mapping::_Composition, unassigned), " Mapping image out of range");
}

}  // namespace
