/*
 * Converts a parameter between its plain value and the 0 to 1 form along a power curve, limits
 * values as they are set, and turns them into text. The definition methods build on each other,
 * from switch or choice through integer to continuous, and the outermost call settles the kind
 * because later ones find it already set. Value texts added afterwards take the place of the
 * number, and of the unit, when a value is shown. No lock is taken here.
 */
#include "core/IEffectParam.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/TextCopy.h"
#include "core/TruncateToInt.h"

namespace {
constexpr int kMaxPrecision = 6;

// With shape 2 and a range of 0 to 10, 0.5 becomes 0.25 * 10 = 2.5. NormalizedValue is the
// inverse, so the two must change together.
double PlainFromNormalized(double normalized, double shape, double minimum, double maximum) {
  return std::pow(normalized, shape) * (maximum - minimum) + minimum;
}
}  // namespace

void IEffectParam::DefineContinuous(const char* name, const char* label, const char* group,
                                    double defaultValue, double minimum, double maximum, double step,
                                    double shape) {
  if (kind_ == kParamNone) kind_ = kParamDouble;
  CopyText(name_, name);
  CopyText(label_, label);
  CopyText(group_, group);
  minimum_ = minimum;
  value_ = defaultValue;
  defaultValue_ = defaultValue;
  step_ = step;
  precision_ = 0;
  maximum_ = std::fmax(maximum, minimum + step);  // a range is never shorter than one step

  // Decimals needed to show one step; steps like 1/3 never become whole and stop at the limit.
  // Each trial scales the step afresh and allows a tiny relative error, so the answer is the
  // same whether or not the machine keeps intermediate products with extra precision.
  while (precision_ < kMaxPrecision) {
    // A step of 0.25 gives 0.25, 2.5, then 25, which is whole, so two decimals are shown.
    const double scaled = step * std::pow(10.0, precision_);
    if (std::fabs(scaled - std::nearbyint(scaled)) <= 1e-9 * std::fmax(1.0, std::fabs(scaled))) break;
    ++precision_;
  }
  // Zero means keep the present shape; NormalizedValue divides by it.
  if (shape != 0.0) shape_ = shape;
}

void IEffectParam::DefineInteger(const char* name, int defaultValue, int minimum, int maximum,
                                 const char* label, const char* group) {
  if (kind_ == kParamNone) kind_ = kParamInt;
  DefineContinuous(name, label, group, defaultValue, minimum, maximum, 1.0, 1.0);
}

void IEffectParam::DefineSwitch(const char* name, bool defaultOn, const char* label, const char* group) {
  if (kind_ == kParamNone) kind_ = kParamBool;
  DefineInteger(name, defaultOn ? 1 : 0, 0, 1, label, group);
  AddValueText(0, "off");
  AddValueText(1, "on");
}

void IEffectParam::DefineChoice(const char* name, int defaultIndex, const char* const* choices, int count,
                                const char* label, const char* group) {
  if (kind_ == kParamNone) kind_ = kParamEnum;
  DefineInteger(name, defaultIndex, 0, count - 1, label, group);
  // Without a choices array the texts are empty, and the formatting methods then fall back to the
  // number.
  for (int i = 0; i < count; ++i) AddValueText(i, choices ? choices[i] : "");
}

void IEffectParam::AddValueText(int value, const char* text) {
  IValueText entry;
  entry.value = value;
  CopyText(entry.text, text);
  valueTexts_.push_back(entry);
}

void IEffectParam::SetFromNormalized(double normalized) {
  if (std::isnan(normalized)) return;
  value_ = PlainValueFor(normalized);
}

double IEffectParam::PlainValueFor(double normalized) const {
  // Tested before the clamp, because fmax and fmin drop a NaN and would turn it into the minimum.
  if (std::isnan(normalized)) return value_;
  normalized = std::fmin(std::fmax(normalized, 0.0), 1.0);
  double value = PlainFromNormalized(normalized, shape_, minimum_, maximum_);
  // A stepped parameter without a positive step has nothing to round to.
  if (kind_ != kParamDouble && step_ > 0.0) value = std::floor(value / step_ + 0.5) * step_;
  // Rounding to a step can overshoot: in a range of 0 to 10 with step 4, a normalised 1 rounds to
  // 12 and is brought back to 10.
  return value < maximum_ ? value : maximum_;
}

double IEffectParam::NormalizedValue(double plainValue) const {
  double clamped = plainValue < minimum_ ? minimum_ : std::fmin(plainValue, maximum_);
  if (!(maximum_ > minimum_)) return 0.0;  // only a zero step can leave an empty range
  return std::pow((clamped - minimum_) / (maximum_ - minimum_), 1.0 / shape_);
}

// Limits to the range but does not round to the step, unlike SetFromNormalized. NaN leaves the
// value as it was.
void IEffectParam::SetClamped(double plainValue) {
  if (std::isnan(plainValue)) return;
  value_ = plainValue < minimum_ ? minimum_ : std::fmin(plainValue, maximum_);
}

// AddValueText accepts duplicates, and the entry added first wins.
const IValueText* IEffectParam::FindValueText(double value) const {
  const int key = TruncateToInt(value);
  for (const IValueText& entry : valueTexts_) {
    if (entry.value == key) return &entry;
  }
  return nullptr;
}

// The buffer must hold kTextSize characters. A normalised input is converted without clamping or
// step rounding.
void IEffectParam::FormatForHost(double value, bool normalized, char* text, bool useValueTexts) const {
  if (!text) return;
  if (normalized) value = PlainFromNormalized(value, shape_, minimum_, maximum_);
  if (useValueTexts && !valueTexts_.empty()) {
    const IValueText* entry = FindValueText(value);
    if (entry && entry->text[0] != '\0') {
      CopyText(text, entry->text, kTextSize);
      return;
    }
  }
  // Comes after the text lookup, which needs the real value; only the printed number changes sign.
  if (negateDisplay_) value = -value;
  if (precision_ == 0) {
    std::snprintf(text, kTextSize, "%d", TruncateToInt(value));
  } else {
    std::snprintf(text, kTextSize, "%.*f", precision_, value);
  }
}

// Returns no unit exactly when a value text stands in for the number, so "off" is not followed by
// a label.
const char* IEffectParam::UnitTextForHost(double plainValue) const {
  if (valueTexts_.empty()) return label_;
  const IValueText* entry = FindValueText(plainValue);
  if (entry && entry->text[0] != '\0') return "";
  return label_;
}

// The match is exact and case-sensitive; *value is written only when one is found.
bool IEffectParam::FindDisplayValue(const char* text, int* value) const {
  if (!text) return false;
  for (const IValueText& entry : valueTexts_) {
    if (std::strcmp(entry.text, text) == 0) {
      if (value) *value = entry.value;
      return true;
    }
  }
  return false;
}

// The pointer leads into the list itself, so a later AddValueText can invalidate it.
const IValueText* IEffectParam::ValueTextAt(int index) const {
  if (index < 0 || index >= ValueTextCount()) return nullptr;
  return &valueTexts_[index];
}
