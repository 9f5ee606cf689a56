#include "ZovCommon/paramproc.h"

#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <string>
#include <vector>

#include "isolatedRun.h"

namespace {

// argv with the program name in front.
struct Args {
  std::vector<const char*> v;
  Args(std::initializer_list<const char*> rest) : v{"prog"} { v.insert(v.end(), rest); }
  int argc() const { return static_cast<int>(v.size()); }
  const char* const* argv() const { return v.data(); }
};

struct SeedCase {
  Args args;
  bool found;
  unsigned value;
  bool on;
};

TEST(Param, UnsignedKeyMatchesDashesPlusAndAnyCase) {
  const SeedCase cases[] = {
      {{"-seed", "7"}, true, 7, false},
      {{"--seed", "7"}, true, 7, false},
      {{"-SEED", "7"}, true, 7, false},
      {{"+Seed", "7"}, true, 7, true},
      {{"x", "-seed"}, true, UINT_MAX, false},         // key last: unset value
      {{"-seed", "3", "-seed", "9"}, true, 3, false},  // first occurrence wins
      {{"-seed", "-1"}, true, UINT_MAX, false},
      {{"-seed", "12abc"}, true, 12, false},
      {{"-seed", "4294967296"}, true, 0, false},  // narrowed to 32 bits
      {{"-seeds", "7"}, false, UINT_MAX, false},
      {{"++seed", "7"}, false, UINT_MAX, false},
      {{"---seed", "7"}, false, UINT_MAX, false},
      {{"seed", "7"}, false, UINT_MAX, false},
      {{"-see", "7"}, false, UINT_MAX, false},
  };
  for (const SeedCase& c : cases) {
    std::string shown;
    for (const char* a : c.args.v) shown += std::string(a) + " ";
    Param p("seed", Param::UNSIGNED, c.args.argc(), c.args.argv());
    ASSERT_EQ(p.found(), c.found) << shown;
    if (!c.found) continue;
    EXPECT_EQ(p.getUnsigned(), c.value) << shown;
    EXPECT_EQ(p.on(), c.on) << shown;
  }
}

TEST(Param, FlagTakesPlusMarkOfFirstMatch) {
  struct {
    Args args;
    bool found, on;
  } cases[] = {
      {{"+other", "-flag"}, true, false}, {{"+flag"}, true, true},
      {{"-flag", "+flag"}, true, false},  {{"+FLAG", "-flag"}, true, true},
      {{"-flags"}, false, false},
  };
  for (auto& c : cases) {
    Param p("flag", Param::BOOL, c.args.argc(), c.args.argv());
    ASSERT_EQ(p.found(), c.found);
    if (c.found) {
      EXPECT_EQ(p.on(), c.on);
    }
  }
}

TEST(Param, ValuesConvertLenientlyByType) {
  Args a{"-d", "-5", "-i", "x12", "-j", "-17", "-s", "text", "-e", "2.5e3xyz"};
  EXPECT_DOUBLE_EQ(Param("d", Param::DOUBLE, a.argc(), a.argv()).getDouble(), -5.0);
  EXPECT_EQ(Param("i", Param::INT, a.argc(), a.argv()).getInt(), 0);
  EXPECT_EQ(Param("j", Param::INT, a.argc(), a.argv()).getInt(), -17);
  EXPECT_STREQ(Param("s", Param::STRING, a.argc(), a.argv()).getString(), "text");
  EXPECT_DOUBLE_EQ(Param("e", Param::DOUBLE, a.argc(), a.argv()).getDouble(), 2500.0);
  // The value argument -5 is not consumed: it is still a candidate for key 5.
  Param five("5", Param::BOOL, a.argc(), a.argv());
  EXPECT_TRUE(five.found());
}

TEST(Param, StringValueIsTheArgumentItself) {
  Args a{"-f", "design.aux"};
  Param p("f", Param::STRING, a.argc(), a.argv());
  EXPECT_EQ(p.getString(), a.v[2]);
}

TEST(Param, MissingValuesReadUnsetValueOfTheirType) {
  Args a{"-i"};
  EXPECT_EQ(Param("i", Param::INT, a.argc(), a.argv()).getInt(), -1);
  EXPECT_DOUBLE_EQ(Param("i", Param::DOUBLE, a.argc(), a.argv()).getDouble(), -1.23456);
  EXPECT_STREQ(Param("i", Param::STRING, a.argc(), a.argv()).getString(), "Uninitialized");
}

TEST(StringParam, FoundOnlyWithAValue) {
  Args last{"-name"};
  StringParam p("name", last.argc(), last.argv());
  EXPECT_TRUE(p.Param::found());
  EXPECT_FALSE(p.found());
  EXPECT_STREQ(p.getString(), "Uninitialized");

  Args given{"-name", "abc"};
  EXPECT_TRUE(StringParam("name", given.argc(), given.argv()).found());
  Args literal{"-name", "Uninitialized"};
  EXPECT_FALSE(StringParam("name", literal.argc(), literal.argv()).found());
  Args absent{"-other", "abc"};
  EXPECT_FALSE(StringParam("name", absent.argc(), absent.argv()).found());
}

TEST(Param, NoParamIsFoundOnlyOnABareCommandLine) {
  Args bare{};
  Args some{"anything"};
  EXPECT_TRUE(Param(Param::NOPARAM, bare.argc(), bare.argv()).found());
  EXPECT_TRUE(Param("k", Param::NOPARAM, bare.argc(), bare.argv()).found());
  EXPECT_FALSE(Param(Param::NOPARAM, some.argc(), some.argv()).found());
  EXPECT_FALSE(Param("k", Param::NOPARAM, some.argc(), some.argv()).found());
  // argv[0] is never a candidate.
  const char* selfNamed[] = {"-k"};
  EXPECT_FALSE(Param("k", Param::BOOL, 1, selfNamed).found());
}

TEST(ParamDeathTest, FailuresAreFatalReportsWithExactMessages) {
  Args a{"-u", "5", "-i", "3", "-d", "1.5", "-s", "x", "-b"};
  const int n = a.argc();
  const char* const* v = a.argv();
  const auto abort = ::testing::KilledBySignal(SIGABRT);
  EXPECT_EXIT(Param("", Param::INT, n, v), abort,
              HasText("\n Zero length key for command line parameter  (Fatal error in "));
  EXPECT_EXIT(Param(Param::INT, n, v), abort,
              HasText("\n This constructor can only work with Param:NOPARAM\n  (Fatal error in "));
  EXPECT_EXIT(Param("u", static_cast<Param::Type>(9), n, v), abort,
              HasText("\n Unknown command line parameter  (Fatal error in "));

  Param u("u", Param::UNSIGNED, n, v);
  Param i("i", Param::INT, n, v);
  Param d("d", Param::DOUBLE, n, v);
  Param s("s", Param::STRING, n, v);
  Param missingI("zz", Param::INT, n, v);
  Param missingU("zz", Param::UNSIGNED, n, v);
  Param missingD("zz", Param::DOUBLE, n, v);
  Param missingS("zz", Param::STRING, n, v);
  Param keyless(Param::NOPARAM, n, v);

  EXPECT_EXIT(u.getDouble(), abort, HasText("\n Parameter is not DOUBLE   (Fatal error in "));
  EXPECT_EXIT(d.getInt(), abort, HasText("\n Parameter is not INT   (Fatal error in "));
  EXPECT_EXIT(i.getUnsigned(), abort, HasText("\n Parameter is not UNSIGNED   (Fatal error in "));
  EXPECT_EXIT(i.getString(), abort, HasText("\n Parameter is not STRING  (Fatal error in "));
  EXPECT_EXIT(keyless.getInt(), abort, HasText(" Parameter is not INT "));
  EXPECT_EXIT(missingI.on(), abort,
              HasText("\n Parameter not found: you need to check for this first\n  (Fatal"));
  EXPECT_EXIT(missingI.getInt(), abort,
              HasText("\n Parameter not found: you need to check for this first\n  (Fatal"));
  EXPECT_EXIT(missingU.getUnsigned(), abort,
              HasText("\n UNSIGNED Parameter not found: you need to check for this first\n  ("));
  EXPECT_EXIT(missingD.getDouble(), abort,
              HasText("\n DOUBLE parameter not found: you need to check for this first\n  ("));
  EXPECT_EXIT(missingS.getString(), abort,
              HasText("\n STRING parameter not found: you need to check for this first\n  ("));
  EXPECT_EXIT(missingS.getString(), abort, HasText("paramproc.cpp:"));
}

}  // namespace
