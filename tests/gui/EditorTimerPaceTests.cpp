// Guards the editor timer's pace: brisk while anything happens, slow once nothing has for a
// while, brisk again at the first input or change.
#include <gtest/gtest.h>

#include "gui/EditorTimerPace.h"

namespace {

constexpr int kBrisk = 8;

void QuietTicks(EditorTimerPace& pace, int ticks) {
  for (int i = 0; i < ticks; ++i) pace.AfterTick(false);
}

TEST(EditorTimerPace, SlowsAfterQuietTicksAndComesBackAtWorkOrInput) {
  EditorTimerPace pace(kBrisk);
  EXPECT_EQ(pace.Period(), kBrisk);
  QuietTicks(pace, EditorTimerPace::kQuietTicksBeforeIdling - 1);
  EXPECT_EQ(pace.Period(), kBrisk);
  EXPECT_TRUE(pace.AfterTick(false)) << "the last quiet tick changes the period";
  EXPECT_EQ(pace.Period(), EditorTimerPace::kIdlePeriodMs);
  EXPECT_FALSE(pace.AfterTick(false)) << "idling stays idling without a new period";

  EXPECT_TRUE(pace.AfterTick(true));
  EXPECT_EQ(pace.Period(), kBrisk);
  QuietTicks(pace, EditorTimerPace::kQuietTicksBeforeIdling);
  EXPECT_TRUE(pace.Idling());
  EXPECT_TRUE(pace.Wake());
  EXPECT_EQ(pace.Period(), kBrisk);
  EXPECT_FALSE(pace.Wake()) << "already brisk";
}

TEST(EditorTimerPace, WorkStartsTheQuietCountOverAndASlowFrameRateNeverIdles) {
  EditorTimerPace pace(kBrisk);
  QuietTicks(pace, EditorTimerPace::kQuietTicksBeforeIdling - 1);
  pace.Wake();  // input before the count ran out
  QuietTicks(pace, EditorTimerPace::kQuietTicksBeforeIdling - 1);
  EXPECT_FALSE(pace.Idling());

  EditorTimerPace slow(EditorTimerPace::kIdlePeriodMs * 2);
  QuietTicks(slow, EditorTimerPace::kQuietTicksBeforeIdling * 2);
  EXPECT_FALSE(slow.Idling());
  EXPECT_EQ(slow.Period(), EditorTimerPace::kIdlePeriodMs * 2);
}

}  // namespace
