// Guards the parameter record: definitions, plain/normalised conversion and display texts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/IEffectParam.h"

namespace {
// The text is copied into the returned string because the buffer ends with this call. With
// normalized true, value is a position from 0 to 1; otherwise it is in the parameter's own units.
std::string Format(const IEffectParam& param, double value, bool normalized, bool useTexts = true) {
  char text[IEffectParam::kTextSize];
  param.FormatForHost(value, normalized, text, useTexts);
  return text;
}
}  // namespace

TEST(Param, OutermostDefinitionDecidesTheKind) {
  IEffectParam toggle, choice, integer, continuous;
  toggle.DefineSwitch("S", true, "", "");
  const char* texts[] = {"a", "b", "c"};
  choice.DefineChoice("C", 1, texts, 3, "", "");
  integer.DefineInteger("I", 3, 0, 10, "", "");
  continuous.DefineContinuous("D", "dB", "", 0.5, 0, 1, 0.01, 1);
  EXPECT_EQ(toggle.Kind(), kParamBool);
  EXPECT_EQ(toggle.Value(), 1.0);
  EXPECT_EQ(choice.Kind(), kParamEnum);
  // A choice's value is the index of its text, so three texts give the range 0 to 2.
  EXPECT_EQ(choice.Maximum(), 2.0);
  EXPECT_EQ(choice.Value(), 1.0);
  EXPECT_EQ(integer.Kind(), kParamInt);
  EXPECT_EQ(continuous.Kind(), kParamDouble);
}

// Precision is the number of decimals needed to write the step: 0.25 needs two, 0.5 one, 1.0 none.
// One third has no finite decimal form, so the count stops at 6.
TEST(Param, PrecisionFollowsTheStep) {
  const struct {
    double step;
    int precision;
  } cases[] = {{0.01, 2}, {0.25, 2}, {0.5, 1}, {1.0, 0}, {0.1, 1}, {0.001, 3}, {0.3333, 4}, {1.0 / 3.0, 6}};
  for (const auto& c : cases) {
    IEffectParam param;
    param.DefineContinuous("p", "", "", 0, 0, 10, c.step, 1);
    EXPECT_EQ(param.Precision(), c.precision) << "step " << c.step;
  }
}

TEST(Param, RangeIsNeverShorterThanOneStep) {
  IEffectParam param;
  // Minimum and maximum are both 0 here, so the maximum is raised by one step of 1.
  param.DefineContinuous("p", "", "", 0, 0, 0, 1, 1);
  EXPECT_EQ(param.Maximum(), 1.0);
}

TEST(Param, SwitchShowsWordsAndNoLabel) {
  IEffectParam param;
  param.DefineSwitch("S", false, "lbl", "");
  EXPECT_EQ(Format(param, 0.0, false), "off");
  EXPECT_STREQ(param.UnitTextForHost(), "");
  param.SetValue(1.0);
  EXPECT_EQ(Format(param, 1.0, false), "on");
  // Starting at -1, which is no switch value, shows that the 1 below was written by the lookup.
  int value = -1;
  EXPECT_TRUE(param.FindDisplayValue("on", &value));
  EXPECT_EQ(value, 1);
  EXPECT_FALSE(param.FindDisplayValue("On", &value));  // case-sensitive
}

TEST(Param, IntegerRoundsWhenSetButDisplayTruncates) {
  IEffectParam param;
  param.DefineInteger("I", 0, 0, 10, "", "");
  // 0.55 of the range 0 to 10 is 5.5: setting rounds it to 6, while formatting the same position
  // cuts it to 5. Host text and stored value can therefore differ by one.
  param.SetFromNormalized(0.55);
  EXPECT_EQ(param.Value(), 6.0);
  EXPECT_EQ(Format(param, 0.55, true), "5");
}

TEST(Param, ContinuousDisplayUsesPrecision) {
  IEffectParam fine, coarse;
  fine.DefineContinuous("f", "", "", 0, 0, 1, 0.01, 1);
  coarse.DefineContinuous("c", "", "", 0, 0, 10, 1, 1);
  EXPECT_EQ(Format(fine, 0.5, false), "0.50");
  // Step 1 gives no decimals, and the fraction is dropped; rounding would show "3".
  EXPECT_EQ(Format(coarse, 2.7, false), "2");
}

TEST(Param, ClampingAndNormalisedValueStayInRange) {
  IEffectParam param;
  param.DefineContinuous("p", "", "", 0, 0, 1, 0.01, 1);
  EXPECT_EQ(param.NormalizedValue(5.0), 1.0);
  EXPECT_EQ(param.NormalizedValue(-5.0), 0.0);
  param.SetClamped(-5.0);
  EXPECT_EQ(param.Value(), 0.0);
}

// The shape is an exponent on the position: 0.5 squared is 0.25, times 100 gives 25. The way back
// takes the square root of 25/100, which is 0.5 again.
TEST(Param, ShapeCurvesBothWays) {
  IEffectParam param;
  param.DefineContinuous("p", "", "", 0, 0, 100, 0.01, 2.0);
  param.SetFromNormalized(0.5);
  EXPECT_DOUBLE_EQ(param.Value(), 25.0);
  EXPECT_DOUBLE_EQ(param.NormalizedValue(25.0), 0.5);
}

TEST(Param, EmptyValueTextFallsBackToTheNumber) {
  IEffectParam param;
  param.DefineInteger("I", 0, 0, 5, "ms", "");
  // An empty text counts as no text, so both the number and the unit stay visible.
  param.AddValueText(2, "");
  param.SetValue(2);
  EXPECT_EQ(Format(param, 2, false), "2");
  EXPECT_STREQ(param.UnitTextForHost(), "ms");
}

TEST(Param, NegatedDisplayKeepsTheUnnegatedLookup) {
  IEffectParam param;
  param.DefineInteger("I", 0, -5, 5, "", "");
  param.SetNegateDisplay(true);
  EXPECT_EQ(Format(param, 3.0, false), "-3");
  // The text is registered under 3, the stored value, not under the -3 that is displayed.
  param.AddValueText(3, "three");
  EXPECT_EQ(Format(param, 3.0, false), "three");
}

// Converting NaN or an out-of-range double to int is undefined behaviour in C++. NaN therefore
// leaves the value alone, and infinities end at the range limits.
TEST(Param, NonFiniteInputNeverReachesAnIntegerConversion) {
  IEffectParam param;
  param.DefineInteger("I", 4, 0, 10, "", "");
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  param.SetFromNormalized(nan);
  EXPECT_EQ(param.Value(), 4.0);  // ignored
  param.SetClamped(nan);
  EXPECT_EQ(param.Value(), 4.0);
  param.SetFromNormalized(inf);
  EXPECT_EQ(param.Value(), 10.0);
  param.SetFromNormalized(-inf);
  EXPECT_EQ(param.Value(), 0.0);
  param.SetFromNormalized(-0.5);  // below 0 counts as 0, never below the minimum
  EXPECT_EQ(param.Value(), 0.0);
  // Display of absurd values is defined and fits the buffer.
  EXPECT_EQ(Format(param, nan, false), "0");
  // Formatting doesn't clamp to the parameter's 0 to 10; it stops at the largest 32-bit int.
  EXPECT_EQ(Format(param, 1e300, false), "2147483647");
}

TEST(Param, LongTextsAreCutToTheirFields) {
  IEffectParam param;
  const std::string longName(100, 'n');
  param.DefineSwitch(longName.c_str(), false, longName.c_str(), "");
  param.AddValueText(5, longName.c_str());
  EXPECT_EQ(std::string(param.Name()), std::string(31, 'n'));
  EXPECT_EQ(std::string(param.Label()), std::string(31, 'n'));
  // ValueTextAt takes a position in the list, not a value: "off" and "on" hold 0 and 1, so the
  // text for value 5 is at 2.
  EXPECT_EQ(std::string(param.ValueTextAt(2)->text), std::string(31, 'n'));
  EXPECT_EQ(param.ValueTextAt(3), nullptr);
}

TEST(Param, ZeroStepSkipsRounding) {
  IEffectParam param;
  param.DefineInteger("I", 0, 0, 10, "", "");
  // With the integer's step of 1, the 5.5 below would be rounded to 6.
  param.DefineContinuous("I", "", "", 0, 0, 10, 0.0, 1.0);  // kind stays Int, step 0
  param.SetFromNormalized(0.55);
  EXPECT_DOUBLE_EQ(param.Value(), 5.5);
}

TEST(Param, CopiesOwnTheirValueTexts) {
  IEffectParam original;
  original.DefineSwitch("S", false, "", "");
  IEffectParam copy = original;
  // Added after the copy was made, so a list shared by both would show three texts in each.
  original.AddValueText(2, "extra");
  EXPECT_EQ(copy.ValueTextCount(), 2);
  EXPECT_EQ(original.ValueTextCount(), 3);
}
