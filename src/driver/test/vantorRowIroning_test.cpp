/*
 * Checks the list of parameter sets that vantorRowIroningSchedule builds around the user's own row
 * ironing options. One user object, made from a command line, is passed in twice, with faster off
 * and then on. Each returned set is compared by position with one table, so the order counts as
 * much as the values.
 */
#include "driver/vantorRowIroning.h"

#include <gtest/gtest.h>

namespace {

TEST(VantorRowIroning, ScheduleIsPresetUserThenTwoPresets) {
  const char* argv[] = {"vantor", "-ironWindow", "5", "-ironOverlap", "1", "-verb", "0_0_0"};
  const RowIroningParameters user(7, argv);
  for (bool faster : {false, true}) {
    const auto sets = vantorRowIroningSchedule(user, faster);
    ASSERT_EQ(sets.size(), faster ? 2u : 4u);
    struct Expect {
      unsigned passes, window, overlap;
      bool twoDim, useDP;
    };
    const Expect want[] = {{1, 9, 3, true, true},
                           {1, 5, 1, false, true},
                           {2, 8, 2, true, true},
                           {1, 6, 2, false, false}};
    // The loop ends at the size of the returned list, so with faster on just the first two of the
    // four table rows are compared.
    for (unsigned i = 0; i < sets.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(sets[i].passes, want[i].passes);
      EXPECT_EQ(sets[i].windowSize, want[i].window);
      EXPECT_EQ(sets[i].overlap, want[i].overlap);
      EXPECT_EQ(sets[i].twoDim, want[i].twoDim);
      EXPECT_EQ(sets[i].useDP, want[i].useDP);
      EXPECT_FALSE(sets[i].mixed);
      EXPECT_FALSE(sets[i].cluster);
      EXPECT_TRUE(sets[i].leftToRightFirst);
      // A silenced user silences the presets.
      EXPECT_EQ(sets[i].verb.forActions, 0u);
      EXPECT_EQ(sets[i].verb.forMajStats, 0u);
    }
    EXPECT_EQ(sets[0].smPlParams.verb.forActions, 0u);
  }
}

}  // namespace
