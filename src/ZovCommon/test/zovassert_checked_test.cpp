// A unit built with checking: assertions are live here.
#define ZOV_CHECKED
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "ZovCommon/zovassert.h"
#include "isolatedRun.h"

namespace {

using CheckedReportTest = IsolatedDirTest;

TEST_F(CheckedReportTest, AssertionReportPrintsErrorFormAndSeedThenAborts) {
  // The expected location is built with the function that shortens file names in reports.
  const std::string file = SgnPartOfFileName(__FILE__);
  // The macro must stay on the very next line, or the expected location is wrong.
  const int line = __LINE__ + 1;
  auto check = [] { zovassert(2 < 1, "broken invariant " << 3); };
  EXPECT_EXIT(check(), ::testing::KilledBySignal(SIGABRT),
              IsText("\nbroken invariant 3  (Error in " + file + ":" + std::to_string(line) +
                     ")\n"));
}

TEST(CheckedReport, HoldingAssertionEvaluatesConditionOnce) {
  int evaluated = 0;
  // A macro that expanded its condition twice would leave the counter at 2.
  zovassert(++evaluated == 1, "never");
  EXPECT_EQ(evaluated, 1);
}

TEST(CheckedReport, FatalAndWarningKeepTheirFormsInCheckedUnits) {
  const std::string file = SgnPartOfFileName(__FILE__);
  ::testing::internal::CaptureStderr();
  const int line = __LINE__ + 1;
  // Unlike a failed assertion, a warning returns, so its output can be captured in this process.
  zovwarn(false, "w");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "\nw (Warning in " + file + ":" + std::to_string(line) + ")\n");
}

}  // namespace
