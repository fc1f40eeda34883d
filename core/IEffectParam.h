// One automatable parameter: plain value with range, step and response curve, its kind,
// name, unit label, group and an optional table that shows chosen values as words.
#pragma once

#include <vector>

enum IParamKind : int { kParamNone = 0, kParamBool = 1, kParamInt = 2, kParamEnum = 3, kParamDouble = 4 };

struct IValueText {
  int value = 0;
  char text[32] = {};
};

class IEffectParam {
 public:
  static constexpr int kTextSize = 32;  // name, label, group and value texts incl. terminator

  IEffectParam() = default;

  // Definitions. Texts longer than 31 bytes are cut. The outermost definition decides the
  // kind, because each one sets it only while it is still None.
  void DefineContinuous(const char* name, const char* label, const char* group, double defaultValue,
                        double minimum, double maximum, double step, double shape);
  void DefineInteger(const char* name, int defaultValue, int minimum, int maximum, const char* label,
                     const char* group);
  void DefineSwitch(const char* name, bool defaultOn, const char* label, const char* group);
  // choices: count texts shown for the values 0 .. count - 1.
  void DefineChoice(const char* name, int defaultIndex, const char* const* choices, int count,
                    const char* label, const char* group);
  void AddValueText(int value, const char* text);

  // Sets the value from a normalised number. NaN leaves the value as it is; anything outside
  // 0..1 (infinities included) counts as the nearer end.
  void SetFromNormalized(double normalized);
  // The plain value SetFromNormalized would set, without setting it.
  double PlainValueFor(double normalized) const;
  double NormalizedValue() const { return NormalizedValue(value_); }
  double NormalizedValue(double plainValue) const;
  // Sets the plain value limited to the range, without rounding. NaN leaves the value.
  void SetClamped(double plainValue);

  // Writes the display text (at most kTextSize bytes with the terminator) for value, which is
  // normalised or plain; value texts replace the number when useValueTexts is set.
  void FormatForHost(double value, bool normalized, char* text, bool useValueTexts) const;
  // The label to show beside the current value: empty when a value text already says it all.
  const char* UnitTextForHost() const { return UnitTextForHost(value_); }
  const char* UnitTextForHost(double plainValue) const;
  // Maps a display text back to its value (exact, case-sensitive); false when none matches.
  bool FindDisplayValue(const char* text, int* value) const;

  const char* Name() const { return name_; }
  const char* Label() const { return label_; }
  const char* Group() const { return group_; }
  IParamKind Kind() const { return kind_; }
  double Value() const { return value_; }
  void SetValue(double value) { value_ = value; }
  double Minimum() const { return minimum_; }
  double Maximum() const { return maximum_; }
  double Step() const { return step_; }
  double Shape() const { return shape_; }
  double DefaultValue() const { return defaultValue_; }
  int Precision() const { return precision_; }
  bool NegateDisplay() const { return negateDisplay_; }
  void SetNegateDisplay(bool negate) { negateDisplay_ = negate; }
  bool IsAutomatable() const { return automatable_; }
  void SetAutomatable(bool automatable) { automatable_ = automatable; }
  int ValueTextCount() const { return static_cast<int>(valueTexts_.size()); }
  const IValueText* ValueTextAt(int index) const;

 private:
  const IValueText* FindValueText(double value) const;

  double value_ = 0.0;
  double minimum_ = 0.0;
  double maximum_ = 1.0;
  double step_ = 1.0;
  double shape_ = 1.0;
  double defaultValue_ = 0.0;
  IParamKind kind_ = kParamNone;
  int precision_ = 0;
  char name_[kTextSize] = {};
  char label_[kTextSize] = {};
  char group_[kTextSize] = {};
  bool negateDisplay_ = false;
  bool automatable_ = true;
  std::vector<IValueText> valueTexts_;
};
