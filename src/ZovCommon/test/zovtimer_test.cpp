/*
 * Drives a timer through its states, pins the exact text of its report and tests the process-wide
 * CPU normalizer behind the report's last figure. Illegal moves run in death tests, whose child
 * process takes the abort. Timing tests spend real user CPU time through burn() and leave slack in
 * their bounds. Printing a timer reads the normalizer's static total and run count, and runs the
 * benchmark when the count is zero. Tests that assign these statics therefore use a fixture that
 * puts them back.
 */
#include "ZovCommon/zovtimer.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cmath>
#include <cstring>
#include <iomanip>
#include <sstream>
#include <string>

#include "ZovCommon/zovcpunorm.h"

namespace {

// EXPECT_DEATH reads its expected text as a regular expression, so literal dots and parentheses
// need a backslash: "a.b(" becomes "a\.b\(".
std::string reEscape(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (std::strchr(".[]{}()*+?^$|\\", c)) out += '\\';
    out += c;
  }
  return out;
}

double userNow() {
  rusage ru;
  getrusage(RUSAGE_SELF, &ru);
  return static_cast<double>(ru.ru_utime.tv_sec) + static_cast<double>(ru.ru_utime.tv_usec) * 1e-6;
}

// Spins until the process has used `seconds` more user time.
void burn(double seconds) {
  double until = userNow() + seconds;
  // volatile keeps the compiler from dropping a loop whose result is never used; unsigned makes
  // the overflow wrap by definition.
  volatile unsigned x = 1;
  // The clock is read once per 10000 steps, so that the time goes into arithmetic and not into
  // getrusage calls, which cost system time.
  while (userNow() < until)
    for (int i = 0; i < 10000; ++i) x = x * 1664525u + 1013904223u;
}

// Saves and restores the process-wide benchmark figures.
class NormalizerState : public ::testing::Test {
 protected:
  void SetUp() override {
    _tot = CPUNormalizer::_totTime;
    _num = CPUNormalizer::_numUpdates;
  }
  // gtest calls this even when an ASSERT_ leaves the test body early, so a -1 or 1000 set by one
  // test can't reach the next.
  void TearDown() override {
    CPUNormalizer::_totTime = _tot;
    CPUNormalizer::_numUpdates = _num;
  }
  double _tot = 0;
  unsigned _num = 0;
};

}  // namespace

using TimerDeathTest = ::testing::Test;

TEST(TimerDeathTest, ReadingWhileRunningIsFatal) {
  // The timer runs from construction. Each death statement acts on the child's copy, so here it is
  // still running for the next check.
  Timer t(0);
  EXPECT_DEATH(t.getUserTime(), "Have to stop timer to get a reading\n  \\(Fatal error in ");
  EXPECT_DEATH(t.getSysTime(), "Have to stop timer to get a reading");
  EXPECT_DEATH(t.getCombTime(), "Have to stop timer to get a reading");
  EXPECT_DEATH(t.getRealTime(), "Have to stop timer to get a reading");
  std::ostringstream os;
  EXPECT_DEATH(os << t, "Have to stop timer to get a reading");
}

TEST(TimerDeathTest, IllegalTransitionsAreFatal) {
  // The pattern may match any part of the output; stopping at the colon leaves the line number
  // free to change.
  const std::string stopTwice =
      reEscape("Can't stop timer twice!\n  (Fatal error in zovtimer.cpp:");
  const std::string startTwice = reEscape("Can't start timer twice  (Fatal error in zovtimer.cpp:");
  const std::string resume = reEscape("Can''t resume timer unless split!\n  (Fatal");
  EXPECT_DEATH(
      {
        Timer t;
        t.stop();
        t.stop();
      },
      stopTwice);
  // A split timer already counts as stopped: both stop() and a second split() give the stop-twice
  // message.
  EXPECT_DEATH(
      {
        Timer t;
        t.split();
        t.stop();
      },
      stopTwice);
  EXPECT_DEATH(
      {
        Timer t;
        t.split();
        t.split();
      },
      stopTwice);
  EXPECT_DEATH(
      {
        Timer t;
        t.start();
      },
      startTwice);
  // start() is refused after split() too, which leaves resume() as the way on.
  EXPECT_DEATH(
      {
        Timer t;
        t.split();
        t.start();
      },
      startTwice);
  EXPECT_DEATH(
      {
        Timer t;
        t.resume();
      },
      resume);
  EXPECT_DEATH(
      {
        Timer t;
        t.stop();
        t.resume();
      },
      resume);
}

TEST(Timer, LegalTransitions) {
  Timer t(0);
  EXPECT_TRUE(t.isRunning());
  t.stop();
  EXPECT_TRUE(t.isStopped());
  EXPECT_GE(t.getUserTime(), 0.0);
  t.start(0);
  EXPECT_TRUE(t.isRunning());
  t.split();
  EXPECT_TRUE(t.isSplit());
  // Readings are allowed while split as well as when stopped. The combined time adds system time
  // to user time, so it can't be smaller.
  EXPECT_GE(t.getCombTime(), t.getUserTime());
  t.resume();
  EXPECT_TRUE(t.isRunning());
  t.stop();
  EXPECT_TRUE(t.isStopped());
}

TEST(Timer, ResumeMeasuresFromFirstStart) {
  // Runs unsplit over the same span as a reference. Three burns of 0.05 give about 0.15 s; a timer
  // that left out the split span would show only about 0.10.
  Timer ref;
  Timer t;
  burn(0.05);
  t.split();
  double first = t.getUserTime();
  burn(0.05);
  t.resume();
  burn(0.05);
  t.stop();
  ref.stop();
  EXPECT_GE(first, 0.045);
  // The span between split and resume counts too.
  EXPECT_GE(t.getUserTime(), 0.14);
  EXPECT_NEAR(t.getUserTime(), ref.getUserTime(), 0.01);
  EXPECT_NEAR(t.getCombTime(), t.getUserTime() + t.getSysTime(), 1e-12);
}

TEST(Timer, RestartTakesNewStartTimes) {
  Timer t;
  burn(0.05);
  t.stop();
  t.start();
  t.stop();
  // A restart that kept the old start time would read about 0.05 s, above this bound.
  EXPECT_LT(t.getUserTime(), 0.03);
}

TEST(Timer, RealTimeIsWholeSeconds) {
  Timer t;
  t.stop();
  double r = t.getRealTime();
  EXPECT_EQ(r, std::floor(r));
  // Even a very short run can cross a second boundary, so a whole-second clock may show 1 and not
  // 0.
  EXPECT_LE(r, 1.0);
  double now = Timer::getUnixTime();
  EXPECT_GT(now, 1.6e9);
  EXPECT_EQ(now, std::floor(now));
}

// The normalised time comes from the uncut user time: 1.9999 * 2 = 3.9998 is cut to 3.999, whereas
// 1.999 * 2 would give 3.998. Likewise 12.3456 * 0.41 = 5.061696 gives 5.061, where rounding would
// give 5.062.
TEST(TimerReport, Format) {
  struct Case {
    double user, sys, real, factor;
    const char* text;
  } cases[] = {
      // Above 0.01: user and normalised time cut (not rounded) to 3 decimals.
      {2.71828, 0.1, 13, 1.0, " 2.718 user, 1.0e-01 system, 13 real, 2.718 norm'd sec "},
      {12.3456, 0.1, 13, 0.41, " 12.345 user, 1.0e-01 system, 13 real, 5.061 norm'd sec "},
      {1.9999, 0, 0, 2.0, " 1.999 user, 0.0e+00 system, 0 real, 3.999 norm'd sec "},
      // At or below 0.01 neither is cut.
      {0.0012345, 0.00049, 0, 2.0, " 0.0012345 user, 4.9e-04 system, 0 real, 0.002469 norm'd sec "},
      {0.01, 0, 1, 3.0, " 0.01 user, 0.0e+00 system, 1 real, 0.03 norm'd sec "},
      // A failed benchmark gives a negative factor.
      {1.5, 0, 2, -0.5, " 1.5 user, 0.0e+00 system, 2 real, -0.75 norm'd sec "},
  };
  for (const Case& c : cases) {
    std::ostringstream os;
    writeTimerReport(os, c.user, c.sys, c.real, c.factor);
    EXPECT_EQ(os.str(), c.text) << c.user;
  }
}

TEST(TimerReport, IgnoresCallerStreamFormat) {
  std::ostringstream os;
  // If these settings leaked into the report, the user time would print as 2.7.
  os << std::fixed << std::setprecision(1);
  writeTimerReport(os, 2.71828, 0.1, 13, 1.0);
  EXPECT_EQ(os.str(), " 2.718 user, 1.0e-01 system, 13 real, 2.718 norm'd sec ");
}

TEST_F(NormalizerState, FirstPrintedTimerRunsBenchmarkOnce) {
  CPUNormalizer::_totTime = 0;
  CPUNormalizer::_numUpdates = 0;
  Timer t;
  t.stop();
  std::ostringstream os;
  os << t;
  EXPECT_EQ(CPUNormalizer::_numUpdates, 1u);
  double tot = CPUNormalizer::_totTime;
  // Exactly -1 marks a failed measurement; any other total has to be positive.
  EXPECT_TRUE(tot > 0 || tot == -1) << tot;
  os << t;
  EXPECT_EQ(CPUNormalizer::_numUpdates, 1u);
  EXPECT_EQ(CPUNormalizer::_totTime, tot);
  // Both prints show the same stopped timer with the same factor, so the reports are equally long
  // and half the text is one report.
  std::string one = os.str().substr(0, os.str().size() / 2);
  std::istringstream words(one);
  double user = -1, real = -1, norm = 0;
  std::string sys, w1, w2, w3, w4, w5;
  words >> user >> w1 >> sys >> w2 >> real >> w3 >> norm >> w4 >> w5;
  EXPECT_EQ(w1 + w2 + w3 + w4 + w5, "user,system,real,norm'dsec") << one;
  EXPECT_GE(user, 0);
  EXPECT_EQ(real, std::floor(real));
  // "%.1e": d.de+XX
  ASSERT_GE(sys.size(), 7u) << sys;
  EXPECT_EQ(sys[1], '.');
  EXPECT_EQ(sys[3], 'e');
  EXPECT_EQ(one.front(), ' ');
  EXPECT_EQ(one.back(), ' ');
}

TEST_F(NormalizerState, FactorAndText) {
  CPUNormalizer::_totTime = 0.82;
  CPUNormalizer::_numUpdates = 2;
  // The factor is runs * 0.41 / total, here 2 * 0.41 / 0.82 = 1.
  EXPECT_DOUBLE_EQ(CPUNormalizer::getNormalizingFactor(), 1.0);
  CPUNormalizer n;
  EXPECT_STREQ(static_cast<const char*>(n),
               "# Run-time conversion to Ultra-1 @143.5/71.5MHz, SunProCC4.2/-O5 : 1.000000 \n");
  // The same object is converted again: the text is built from the statics at each conversion. The
  // factor is now 2 * 0.41 / -1 = -0.82, and its sign tells of the failure.
  CPUNormalizer::_totTime = -1;
  EXPECT_STREQ(static_cast<const char*>(n), " CPU time normalizer failed \n");
  EXPECT_LT(CPUNormalizer::getNormalizingFactor(), 0);
}

TEST_F(NormalizerState, UpdateAddsOneRun) {
  CPUNormalizer::_totTime = 0;
  CPUNormalizer::_numUpdates = 0;
  CPUNormalizer::update();
  ASSERT_EQ(CPUNormalizer::_numUpdates, 1u);
  double first = CPUNormalizer::_totTime;
  // Stops the test here on a failed run too, since -1 would make the later comparisons
  // meaningless.
  ASSERT_GT(first, 0) << "benchmark measured no user time";
  EXPECT_LT(first, 5.0);
  CPUNormalizer::update();
  EXPECT_EQ(CPUNormalizer::_numUpdates, 2u);
  EXPECT_GT(CPUNormalizer::_totTime, first);
  EXPECT_GT(CPUNormalizer::getNormalizingFactor(), 0);
}

TEST_F(NormalizerState, FailedMeasurementStaysFailed) {
  CPUNormalizer::_totTime = -1;
  CPUNormalizer::_numUpdates = 1;
  // The run is still counted, but its time is not added: -1 plus a positive time could pass for a
  // valid total.
  CPUNormalizer::update();
  EXPECT_EQ(CPUNormalizer::_totTime, -1);
  EXPECT_EQ(CPUNormalizer::_numUpdates, 2u);
}

TEST_F(NormalizerState, CountsResetAfterTenThousandRuns) {
  CPUNormalizer::_totTime = 1000;
  // One above the limit of 10000, so update() zeroes both figures before its run. The count ends
  // at 1, and a total below 5 shows that the old 1000 is gone.
  CPUNormalizer::_numUpdates = 10001;
  CPUNormalizer::update();
  EXPECT_EQ(CPUNormalizer::_numUpdates, 1u);
  EXPECT_LT(CPUNormalizer::_totTime, 5.0);
}

TEST_F(NormalizerState, FactorBeforeAnyRunMeasuresFirst) {
  CPUNormalizer::_totTime = 0;
  CPUNormalizer::_numUpdates = 0;
  double f = CPUNormalizer::getNormalizingFactor();
  // Without a run first, the factor would be 0 * 0.41 / 0, which is NaN.
  EXPECT_FALSE(std::isnan(f));
  EXPECT_EQ(CPUNormalizer::_numUpdates, 1u);
}
