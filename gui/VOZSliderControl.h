// One row of the editor: the parameter's name at the left, a horizontal slider in the middle
// and the value text at the right. Pressing on the value text asks for a value.
#pragma once

#include <string>

#include "gui/IControl.h"

class VOZSliderControl : public IControl {
 public:
  // The two trailing arguments are accepted and ignored.
  VOZSliderControl(IEffectBase* plugin, const IBounds& bounds, int32_t paramIndex, const ITextStyle& style,
                   int32_t nameWidth, int32_t valueWidth, int32_t unused1 = 0, int32_t unused2 = 0);
  ~VOZSliderControl() override;

  void OnPress(int x, int y, const IMouseFlags& flags) override;
  void OnRelease(int x, int y, const IMouseFlags& flags) override;
  void OnDragTo(int x, int y, int dx, int dy, const IMouseFlags& flags) override;
  void OnWheel(int x, int y, const IMouseFlags& flags, int notches) override;
  void OnHover(int x, int y, const IMouseFlags& flags) override;
  void OnHoverEnd() override;
  bool Paint(IGraphics* editor) override;
  void ApplyScale(double scale) override;

  const IBounds& Track() const { return track_; }
  const IBounds& ValueArea() const { return valueArea_; }
  const IBounds& NameArea() const { return nameArea_; }
  const IBounds& EntryArea() const { return entryArea_; }
  bool IsHovered() const { return hovered_; }
  // Left edge of the handle for the current value.
  int32_t HandleLeft() const;
  // Pixels between the handle and the row's top and bottom.
  int32_t HandleInset() const;

 private:
  void SetFromPointer(int x);
  int32_t HandleWidth() const;  // trunc(scale) x 10, at least 5 for drawing

  IRgba lineColour_ = kOpaqueBlack;
  int32_t valueWidth_;
  int32_t pressX_ = -1;
  int32_t pressY_ = -1;
  IBounds designTrack_, designValueArea_, designNameArea_, designEntryArea_;
  IBounds track_, valueArea_, nameArea_, entryArea_;
  std::string name_;
  std::string valueText_;
  ITextStyle designStyle_;
  double scale_ = 1.0;
  bool hovered_ = false;
  ITextStyle hoverStyle_;
};
