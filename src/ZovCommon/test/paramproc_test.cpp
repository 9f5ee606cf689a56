/*
 * Checks how command line arguments become typed option values and how bad ones are refused. Param
 * looks for its key and takes the argument after it as the value, the text readers decide what
 * counts as a number, and smaller helpers read optional values and ranges. OptionRecorder collects
 * the keys read while it lives; reportUnread then holds the command line against them, so it must
 * run after the reads. Bad user input ends the run with exit status 1, while wrong use of Param by
 * the program aborts; both are observed in a child process through EXPECT_EXIT.
 */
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
  // Holds only pointers. The tests pass string literals, which outlive any Args.
  std::vector<const char*> v;
  // Options start at index 1, behind the program name. With no default constructor, empty braces
  // come here too, so Args bare{} has an argc of 1.
  Args(std::initializer_list<const char*> rest) : v{"prog"} { v.insert(v.end(), rest); }
  int argc() const { return static_cast<int>(v.size()); }
  // No null pointer ends this array, unlike the argv of main, so readers have to stop at argc. The
  // pointer holds only while this Args lives and its vector is unchanged.
  const char* const* argv() const { return v.data(); }
};

// value and on have a meaning only when found is true; the rows that expect no match carry
// UINT_MAX and false as fillers.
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
      {{"-seed", "3", "-seed", "9"}, true, 3, false},  // first occurrence wins
      {{"-seed", "4294967295"}, true, UINT_MAX, false},
      {{"-seed", "0"}, true, 0, false},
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
    // getUnsigned and on abort for a parameter that was not found, so a miss has to stop here.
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
      // The first match alone sets the mark: "-flag +flag" is off and "+FLAG -flag" is on. A plus
      // on another option, as in "+other -flag", has no effect.
      EXPECT_EQ(p.on(), c.on);
    }
  }
}

TEST(Param, ValuesConvertByType) {
  Args a{"-d", "-5", "-i", "12", "-j", "-17", "-s", "text", "-e", "2.5e3"};
  // The argument after the key is the value even when it begins with a dash, so -5 here and -17
  // below are read as numbers.
  EXPECT_DOUBLE_EQ(Param("d", Param::DOUBLE, a.argc(), a.argv()).getDouble(), -5.0);
  EXPECT_EQ(Param("i", Param::INT, a.argc(), a.argv()).getInt(), 12);
  EXPECT_EQ(Param("j", Param::INT, a.argc(), a.argv()).getInt(), -17);
  EXPECT_STREQ(Param("s", Param::STRING, a.argc(), a.argv()).getString(), "text");
  EXPECT_DOUBLE_EQ(Param("e", Param::DOUBLE, a.argc(), a.argv()).getDouble(), 2500.0);
  EXPECT_STREQ(Param("e", Param::DOUBLE, a.argc(), a.argv()).getValueText(), "2.5e3");
  // The value argument -5 is not consumed: it is still a candidate for key 5.
  Param five("5", Param::BOOL, a.argc(), a.argv());
  EXPECT_TRUE(five.found());
}

// The whole text is the number, or it is no number.
TEST(OptionText, ReadersTakeWholeNumbersOnly) {
  // The whole-number rows sit on the edges of the 32-bit types: 4294967295 is the largest unsigned
  // and 2147483647 the largest int, and one more is refused. A leading plus passes only as a
  // double. Hex, inf, nan and the overflowing 1e999 are refused, although strtod would accept
  // their spelling.
  const struct {
    const char* text;
    bool isUnsigned, isInt, isDouble;
    double value;
  } cases[] = {
      {"0", true, true, true, 0},
      {"7", true, true, true, 7},
      {"4294967295", true, false, true, 4294967295.0},
      {"4294967296", false, false, true, 4294967296.0},
      {"2147483647", true, true, true, 2147483647.0},
      {"-2147483648", false, true, true, -2147483648.0},
      {"-2147483649", false, false, true, -2147483649.0},
      {"-1", false, true, true, -1},
      {"-2", false, true, true, -2},
      {"2.5", false, false, true, 2.5},
      {"-.5", false, false, true, -0.5},
      {"1e3", false, false, true, 1000},
      {"abc", false, false, false, 0},
      {"many", false, false, false, 0},
      {"12abc", false, false, false, 0},
      {"x12", false, false, false, 0},
      {"2.5e3xyz", false, false, false, 0},
      {"", false, false, false, 0},
      {" 5", false, false, false, 0},
      {"5 ", false, false, false, 0},
      {"+5", false, false, true, 5},
      {"-", false, false, false, 0},
      {"0x10", false, false, false, 0},
      {"inf", false, false, false, 0},
      {"nan", false, false, false, 0},
      {"1e999", false, false, false, 0},
      {"-save", false, false, false, 0},
  };
  for (const auto& c : cases) {
    // 99 is the value of no row, so a reader that writes its output despite refusing the text can
    // be noticed.
    unsigned u = 99;
    int i = 99;
    double d = 99;
    EXPECT_EQ(readUnsignedText(c.text, u), c.isUnsigned) << c.text;
    EXPECT_EQ(readIntText(c.text, i), c.isInt) << c.text;
    EXPECT_EQ(readDoubleText(c.text, d), c.isDouble) << c.text;
    if (c.isUnsigned) {
      // The expected value is kept as a double, which holds every 32-bit integer exactly. The cast
      // runs only for rows in range, since converting a negative or too large double to unsigned
      // is undefined.
      EXPECT_EQ(u, static_cast<unsigned>(c.value)) << c.text;
    }
    if (c.isInt) {
      EXPECT_EQ(i, static_cast<int>(c.value)) << c.text;
    }
    if (c.isDouble) {
      EXPECT_DOUBLE_EQ(d, c.value) << c.text;
    }
    if (!c.isDouble) {
      EXPECT_EQ(d, 99) << "unchanged: " << c.text;
    }
  }
  unsigned untouched = 0;
  // A null text counts as no number, so a missing value can be passed on without a test of its
  // own.
  EXPECT_FALSE(readUnsignedText(nullptr, untouched));
}

// A numeric option without a value, or with a value that is no number of its
// type, is refused with exit status 1, naming the option and what it takes.
TEST(ParamDeathTest, NumericValuesThatAreNotNumbersAreRefused) {
  const struct {
    Param::Type type;
    Args args;
    const char* message;
  } cases[] = {
      {Param::UNSIGNED,
       {"-k"},
       "Option -k is given without a value: an unsigned number up to "
       "4294967295 is expected"},
      {Param::UNSIGNED, {"-k", "-1"}, "Bad value \"-1\" for option -k: an unsigned number"},
      {Param::UNSIGNED, {"-k", "-2"}, "Bad value \"-2\" for option -k: an unsigned number"},
      {Param::UNSIGNED, {"-k", "12abc"}, "Bad value \"12abc\" for option -k"},
      {Param::UNSIGNED, {"-k", "4294967296"}, "Bad value \"4294967296\" for option -k"},
      {Param::UNSIGNED, {"-k", "many"}, "Bad value \"many\" for option -k"},
      {Param::UNSIGNED, {"-k", "-save"}, "Bad value \"-save\" for option -k"},
      {Param::INT, {"x", "-k"}, "Option -k is given without a value: an integer"},
      {Param::INT,
       {"-k", "x12"},
       "Bad value \"x12\" for option -k: an integer from "
       "-2147483648 to 2147483647 is expected"},
      {Param::INT, {"-k", "1.5"}, "Bad value \"1.5\" for option -k: an integer"},
      {Param::DOUBLE, {"-k"}, "Option -k is given without a value: a number is expected"},
      {Param::DOUBLE, {"-K", "abc"}, "Bad value \"abc\" for option -k: a number is expected"},
      {Param::DOUBLE, {"-k", "2.5e3xyz"}, "Bad value \"2.5e3xyz\" for option -k"},
      {Param::DOUBLE, {"-k", "nan"}, "Bad value \"nan\" for option -k"},
      // Control bytes of the value are printed escaped.
      {Param::DOUBLE, {"-k", "1\x1b[2J"}, "Bad value \"1\\x1b[2J\" for option -k"},
  };
  for (const auto& c : cases) {
    // The constructor itself refuses the value, so no getter is called. The message names the key
    // as the program spells it: "-K abc" is reported as option -k. Several rows give only the
    // start of the message, which is enough for a substring match.
    EXPECT_EXIT(Param("k", c.type, c.args.argc(), c.args.argv()), ::testing::ExitedWithCode(1),
                HasText(std::string("\n") + c.message))
        << c.message;
  }
}

TEST(OptionReaders, UnsignedDoubleAndOptionalValues) {
  Args a{"-u", "5", "-d", "-0.25", "-flag", "-bare", "-opt", "3", "-neg", "-2", "-other"};
  // The cast is needed because these readers take const char**, while argv() gives an array that
  // may not be changed.
  EXPECT_EQ(unsignedOption("u", a.argc(), const_cast<const char**>(a.argv())), 5u);
  // UINT_MAX is the answer for an option not given; doubleOption returns an empty optional
  // instead.
  EXPECT_EQ(unsignedOption("none", a.argc(), const_cast<const char**>(a.argv())), UINT_MAX);
  EXPECT_EQ(doubleOption("d", a.argc(), const_cast<const char**>(a.argv())), -0.25);
  EXPECT_FALSE(doubleOption("none", a.argc(), const_cast<const char**>(a.argv())).has_value());
  // A flag's optional value: a following word that is no option.
  EXPECT_EQ(optionalValueText("bare", a.argc(), a.argv()), nullptr);
  EXPECT_STREQ(optionalValueText("opt", a.argc(), a.argv()), "3");
  // A dash alone does not make a word an option: -2 is a value here, while -opt after -bare is
  // not.
  EXPECT_STREQ(optionalValueText("neg", a.argc(), a.argv()), "-2");
  EXPECT_EQ(optionalValueText("other", a.argc(), a.argv()), nullptr);
  // The second argument is the result for an option given without a value. An option that is
  // absent gives an empty optional instead.
  EXPECT_EQ(optionalUnsigned("bare", 1, a.argc(), a.argv()), 1u);
  EXPECT_EQ(optionalUnsigned("opt", 1, a.argc(), a.argv()), 3u);
  EXPECT_FALSE(optionalUnsigned("none", 1, a.argc(), a.argv()).has_value());
  // -2 is taken as the value and then refused; it does not fall back to the default of 1.
  EXPECT_EXIT(optionalUnsigned("neg", 1, a.argc(), a.argv()), ::testing::ExitedWithCode(1),
              HasText("Bad value \"-2\" for option -neg: an unsigned number"));
}

TEST(OptionReadersDeathTest, RangesAreRefusedWithWhatTheOptionTakes) {
  // Both ends belong to the range, so 0 and 100 return normally.
  requireOptionRange("w", 100, 0, 100, "a percentage");
  requireOptionRange("w", 0, 0, 100, "a percentage");
  EXPECT_EXIT(requireOptionRange("maxHillWidth", 150, 0, 100, "a percentage"),
              ::testing::ExitedWithCode(1),
              HasText("Bad value \"150\" for option -maxHillWidth: a percentage from 0 to 100 "
                      "is expected  (Fatal error in "));
  // Without a fifth argument the message says "a number".
  EXPECT_EXIT(requireOptionRange("toleranceAlpha", 2.5, 0, 1), ::testing::ExitedWithCode(1),
              HasText("Bad value \"2.5\" for option -toleranceAlpha: a number from 0 to 1 is "
                      "expected"));
}

// The keys a small program reads: a flag, an unsigned option, a text option
// and a flag that may carry a value.
void readKnownKeys(const Args& a) {
  // The objects are dropped at once. Reading a key is what makes it known to a live recorder,
  // whether or not the key is on the command line.
  Param("save", Param::BOOL, a.argc(), a.argv());
  Param("num", Param::UNSIGNED, a.argc(), a.argv());
  Param("plot", Param::STRING, a.argc(), a.argv());
  Param("opt", Param::BOOL, a.argc(), a.argv());
  // This second read lets -opt carry a word: "-opt word" gives no warning, while "-save extra"
  // reports a stray word because save is read only as a flag.
  optionalValueText("opt", a.argc(), a.argv());
}

TEST(OptionRecorder, ReportsArgumentsNothingReads) {
  // An unknown option and the word after it share one warning, so "-fooBar 3" counts once. A word
  // that follows a known flag, or stands first, gets a warning of its own.
  const struct {
    Args args;
    std::vector<std::string> warnings;  // each one, in order
  } cases[] = {
      {{"-save", "-num", "2", "-plot", "p", "-opt"}, {}},
      {{"-opt", "word", "+SAVE"}, {}},
      {{"-opt", "-save"}, {}},
      {{"-plot", "-name"}, {}},  // a text value may begin with '-'
      {{"-fooBar"}, {"Unknown option -fooBar: nothing reads it, so it is ignored (Warning in "}},
      {{"-fooBar", "3", "-save"},
       {"Unknown option -fooBar: nothing reads it, so it is ignored (and so is the word \"3\" "
        "after it)"}},
      {{"---save"}, {"Unknown option ---save"}},
      {{"-save", "extra"},
       {"Stray word \"extra\" on the command line: no option takes it, so it is ignored (-save "
        "is a flag and takes no value)"}},
      {{"stray", "-save"}, {"Stray word \"stray\" on the command line"}},
      {{"-save", "-5"}, {"Stray word \"-5\""}},
      // Flags the help shows as <bool> take a true word as their value.
      {{"-save", "1", "-opt", "TRUE", "-num", "1"}, {}},
      {{"-save", "on", "yes"}, {"Stray word \"yes\""}},
      {{"-num", "2", "--NUM", "3"},
       {"Option --NUM is given more than once: only the first is read"}},
      {{"-fooBar", "-save", "x", "-baz"},
       {"Unknown option -fooBar", "Stray word \"x\"", "Unknown option -baz"}},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const char* a : c.args.v) shown += std::string(a) + " ";
    testing::internal::CaptureStderr();
    unsigned n = 0;
    {
      // The block ends this recorder before the next row creates another, so each row starts with
      // no known keys.
      OptionRecorder recorder;
      readKnownKeys(c.args);
      // Keys are asked for without a dash, and case does not matter: save was read, SAVE is known.
      EXPECT_TRUE(recorder.known("SAVE"));
      EXPECT_FALSE(recorder.known("fooBar"));
      n = recorder.reportUnread(c.args.argc(), c.args.argv());
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(n, c.warnings.size()) << shown << err;
    std::size_t at = 0;
    for (const std::string& w : c.warnings) {
      // Each search starts where the previous warning was found, so the warnings must come in the
      // listed order. The count compared above catches extra ones.
      at = err.find(w, at);
      ASSERT_NE(at, std::string::npos) << shown << ": " << w << "\n" << err;
    }
    if (c.warnings.empty()) {
      EXPECT_EQ(err, "") << shown;
    }
  }
}

TEST(OptionRecorderDeathTest, TextOptionWithoutItsValueIsRefused) {
  // Reading plot as a STRING does not fail when its value is missing; the refusal comes from
  // reportUnread.
  Args a{"-save", "-plot"};
  EXPECT_EXIT(
      {
        OptionRecorder recorder;
        readKnownKeys(a);
        recorder.reportUnread(a.argc(), a.argv());
      },
      ::testing::ExitedWithCode(1),
      HasText("Option -plot is given without a value: nothing follows it"));
}

TEST(OptionRecorderDeathTest, FlagWithAFalseWordIsRefused) {
  // A true word after a flag is accepted, but a false one ends the run, because the flag would be
  // on in spite of it. "Off" shows that case is ignored here too.
  for (const char* no : {"0", "false", "Off", "no"}) {
    Args a{"-save", no};
    EXPECT_EXIT(
        {
          OptionRecorder recorder;
          readKnownKeys(a);
          recorder.reportUnread(a.argc(), a.argv());
        },
        ::testing::ExitedWithCode(1),
        HasText("Option -save is a flag: it is on whenever it is given, so \"" + std::string(no) +
                "\" cannot turn it off"));
  }
}

// Only keys read while a recorder lives are known.
TEST(OptionRecorder, KnowsOnlyKeysReadWhileItLives) {
  Args a{"-early", "-late"};
  // This read happens before the recorder exists, so it leaves no trace in it, although the option
  // is on the command line.
  Param("late", Param::BOOL, a.argc(), a.argv());
  OptionRecorder recorder;
  Param("early", Param::BOOL, a.argc(), a.argv());
  EXPECT_TRUE(recorder.known("early"));
  EXPECT_FALSE(recorder.known("late"));
}

TEST(Param, StringValueIsTheArgumentItself) {
  Args a{"-f", "design.aux"};
  Param p("f", Param::STRING, a.argc(), a.argv());
  // Compares addresses, not text: getString returns the pointer from argv, so the argument array's
  // strings must outlive its use. Index 2 is the value, after the program name and -f.
  EXPECT_EQ(p.getString(), a.v[2]);
}

TEST(Param, MissingTextValueReadsUninitialized) {
  Args a{"-i"};
  // getString puts a fixed word in place of a missing value, so a caller who must tell the two
  // apart needs getValueText, which gives null.
  EXPECT_STREQ(Param("i", Param::STRING, a.argc(), a.argv()).getString(), "Uninitialized");
  EXPECT_EQ(Param("i", Param::STRING, a.argc(), a.argv()).getValueText(), nullptr);
}

TEST(StringParam, FoundOnlyWithAValue) {
  Args last{"-name"};
  StringParam p("name", last.argc(), last.argv());
  // The qualified call asks the base class, which needs only the key. StringParam::found also
  // wants a value, so the two differ when the key comes last.
  EXPECT_TRUE(p.Param::found());
  EXPECT_FALSE(p.found());
  EXPECT_STREQ(p.getString(), "Uninitialized");

  Args given{"-name", "abc"};
  EXPECT_TRUE(StringParam("name", given.argc(), given.argv()).found());
  // The placeholder word counts as no value even when the user typed it, so this text cannot be
  // passed through a StringParam.
  Args literal{"-name", "Uninitialized"};
  EXPECT_FALSE(StringParam("name", literal.argc(), literal.argv()).found());
  Args absent{"-other", "abc"};
  EXPECT_FALSE(StringParam("name", absent.argc(), absent.argv()).found());
}

TEST(Param, NoParamIsFoundOnlyOnABareCommandLine) {
  Args bare{};
  Args some{"anything"};
  EXPECT_TRUE(Param(Param::NOPARAM, bare.argc(), bare.argv()).found());
  // With NOPARAM the key plays no part; what counts is that nothing follows the program name.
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
  // The constructor rejects an empty key, a keyless call with a type other than NOPARAM, and a
  // type outside the known ones, all before any value is asked for.
  EXPECT_EXIT(Param("", Param::INT, n, v), abort,
              HasText("\n Zero length key for command line parameter  (Fatal error in "));
  EXPECT_EXIT(Param(Param::INT, n, v), abort,
              HasText("\n This constructor can only work with Param:NOPARAM\n  (Fatal error in "));
  EXPECT_EXIT(Param("u", static_cast<Param::Type>(9), n, v), abort,
              HasText("\n Unknown command line parameter  (Fatal error in "));

  // These are built in the test process, which shows that an absent key is no error in itself.
  // Only a getter, or on(), called in the child turns it into an abort.
  Param u("u", Param::UNSIGNED, n, v);
  Param i("i", Param::INT, n, v);
  Param d("d", Param::DOUBLE, n, v);
  Param s("s", Param::STRING, n, v);
  Param missingI("zz", Param::INT, n, v);
  Param missingU("zz", Param::UNSIGNED, n, v);
  Param missingD("zz", Param::DOUBLE, n, v);
  Param missingS("zz", Param::STRING, n, v);
  Param keyless(Param::NOPARAM, n, v);

  // A getter must match the type given at construction. An UNSIGNED holding 5 is not converted to
  // a double but aborts, so changing a Param's type means changing its getter calls too.
  EXPECT_EXIT(u.getDouble(), abort, HasText("\n Parameter is not DOUBLE   (Fatal error in "));
  EXPECT_EXIT(d.getInt(), abort, HasText("\n Parameter is not INT   (Fatal error in "));
  EXPECT_EXIT(i.getUnsigned(), abort, HasText("\n Parameter is not UNSIGNED   (Fatal error in "));
  EXPECT_EXIT(i.getString(), abort, HasText("\n Parameter is not STRING  (Fatal error in "));
  // keyless was not found either, as there are arguments, yet the report is about the type: the
  // type is checked before the presence.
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
  // The report gives the source file that raised it, which is paramproc.cpp and not the caller's.
  EXPECT_EXIT(missingS.getString(), abort, HasText("paramproc.cpp:"));
}

}  // namespace
