// The slider row: areas, painting, pointer and wheel handling.
#include "gui/VOZSliderControl.h"

#include <algorithm>
#include <cmath>

#include "core/IEffectBase.h"
#include "core/IEffectParam.h"
#include "gui/IGraphics.h"

namespace {

const IRgba kHoverColour(255, 0, 90, 128);

// Truncates each edge on its own, so a scaled width can differ by a pixel from the width times the
// scale.
IBounds Scaled(const IBounds& b, double s) {
  return IBounds{static_cast<int32_t>(b.left * s), static_cast<int32_t>(b.top * s), static_cast<int32_t>(b.right * s),
                 static_cast<int32_t>(b.bottom * s)};
}

}  // namespace

VOZSliderControl::VOZSliderControl(IEffectBase* plugin, const IBounds& bounds, int32_t paramIndex,
                                   const ITextStyle& style, int32_t nameWidth, int32_t valueWidth, int32_t, int32_t)
    : IControl(plugin, paramIndex, bounds, 0, 1.0f), valueWidth_(valueWidth) {
  promptDisabled_ = false;
  designStyle_ = style;
  textStyle_ = style;
  // Drawing is left-aligned whatever the caller's style says; designStyle_ keeps the original,
  // whose size ApplyScale reads.
  textStyle_.alignment = kAlignLeft;
  hoverStyle_ = textStyle_;
  hoverStyle_.colour = kHoverColour;
  const int32_t L = bounds.left, T = bounds.top, R = bounds.right, B = bounds.bottom;
  designNameArea_ = IBounds{L, T, L + nameWidth, B};
  designValueArea_ = IBounds{R - valueWidth, T, R, B};
  // A gap of 2 units separates the track from both texts: a row from 0 to 400 with name width 120
  // and value width 80 gives a track from 122 to 318.
  designTrack_ = IBounds{L + nameWidth + 2, T, R - valueWidth - 2, B};
  designEntryArea_ = designValueArea_;
  // The name is copied once here; without a plug-in or parameter it stays empty.
  IEffectParam* param = plugin != nullptr ? plugin->GetParam(paramIndex) : nullptr;
  if (param != nullptr && param->Name() != nullptr) name_ = param->Name();
  // Derives the pixel rectangles from the design ones, so it must come after all of those are set.
  ApplyScale(1.0);
}

VOZSliderControl::~VOZSliderControl() = default;

void VOZSliderControl::ApplyScale(double scale) {
  scale_ = scale;
  // The size comes from the design style, not the current one, so successive scales do not
  // compound.
  int32_t size = static_cast<int32_t>(designStyle_.size * scale);
  textStyle_ = textStyle_.Resized(size);
  hoverStyle_ = hoverStyle_.Resized(size);
  track_ = Scaled(designTrack_, scale);
  valueArea_ = Scaled(designValueArea_, scale);
  nameArea_ = Scaled(designNameArea_, scale);
  // The factor 0.98 applies to the right coordinate, not the width: a right edge of 400 at scale 1
  // becomes 392.
  entryArea_ = IBounds{static_cast<int32_t>(designEntryArea_.left * scale),
                       static_cast<int32_t>(designEntryArea_.top * scale),
                       static_cast<int32_t>(designEntryArea_.right * scale * 0.98),
                       static_cast<int32_t>(designEntryArea_.bottom * scale)};
}

// The cast comes before the multiplication, so the width moves in steps of 10: scale 1.9 gives 10,
// scale 2 gives 20 and scale 0.75 gives 0.
int32_t VOZSliderControl::HandleWidth() const { return static_cast<int32_t>(scale_) * 10; }

// The handle keeps 4 pixels above and below it in a full-size row; a smaller row keeps less, so
// the handle stays as tall as the text beside it instead of vanishing.
int32_t VOZSliderControl::HandleInset() const { return (std::min)(4, static_cast<int32_t>(4 * scale_)); }

int32_t VOZSliderControl::HandleLeft() const {
  int32_t w = (std::max)(HandleWidth(), 5);
  // With a track from 122 to 318 and a handle 10 wide, value 0.5 gives 122 + trunc(187 x 0.5) =
  // 215.
  return track_.left + static_cast<int32_t>((track_.right - track_.left - w + 1) * value_);
}

bool VOZSliderControl::Paint(IGraphics* editor) {
  ITextStyle& nameStyle = hovered_ ? hoverStyle_ : textStyle_;
  IBounds nameArea = nameArea_;
  editor->DrawTextInBounds(nameStyle, name_.c_str(), nameArea, false);

  float y = static_cast<float>(track_.top + track_.bottom) * 0.5f;
  editor->DrawStraightLine(lineColour_, static_cast<float>(track_.left), y, static_cast<float>(track_.right), y,
                           &blend_, false);

  int32_t w = (std::max)(HandleWidth(), 5);
  int32_t x = HandleLeft();
  editor->FillRoundedBounds(hovered_ ? hoverStyle_.colour : lineColour_,
                            IBounds{x, bounds_.top + HandleInset(), x + w, bounds_.bottom - HandleInset()}, &blend_);

  IEffectParam* param = plugin_ != nullptr ? plugin_->GetParam(paramIndex_) : nullptr;
  if (param != nullptr) {
    // The text follows the slider's own value, which the host's threads hand over through the
    // editor: the parameter itself may be changing on another thread while this paints.
    const double plain = param->PlainValueFor(value_);
    char display[IEffectParam::kTextSize] = {0};
    param->FormatForHost(plain, false, display, true);
    valueText_ = display;
    valueText_ += ' ';
    const char* unit = param->UnitTextForHost(plain);
    if (unit != nullptr) valueText_ += unit;
    IBounds valueArea = valueArea_;
    editor->DrawTextInBounds(textStyle_, valueText_.c_str(), valueArea, false);
  }
  return true;
}

void VOZSliderControl::SetFromPointer(int x) {
  int32_t w = HandleWidth();  // the grab test has no minimum width
  int32_t hx = track_.left + static_cast<int32_t>((track_.right - track_.left - w + 1) * value_);
  IBounds grab{hx, bounds_.top + HandleInset(), hx + w, bounds_.bottom - HandleInset()};
  bool onHandle = grab.Contains(pressX_, pressY_);
  if (!onHandle && !track_.IsEmpty() && track_.left <= x && x < track_.right && track_.Height() > 3) {
    float v = static_cast<float>(x - track_.left - 2) / static_cast<float>(track_.right - track_.left - 4);
    value_ = v < 0.0f ? 0.0 : (v > 1.0f ? 1.0 : static_cast<double>(v));
  }
  pressX_ = pressY_ = -1;
  MarkChanged(true);
}

void VOZSliderControl::OnPress(int x, int y, const IMouseFlags&) {
  pressX_ = x;
  pressY_ = y;
  // The value text is tested first and always ends the press here, so the slider does not move
  // even when prompting is disabled.
  if (!valueArea_.IsEmpty() && valueArea_.Contains(x, y)) {
    if (paramIndex_ >= 0 && !promptDisabled_ && plugin_ != nullptr) {
      IGraphics* editor = Editor();
      IEffectParam* param = plugin_->GetParam(paramIndex_);
      if (editor != nullptr) editor->PromptForParameter(this, param, &entryArea_);
      redrawPending_ = true;
    }
    return;
  }
  SetFromPointer(x);
}

// Forgets a press on the value text, which returns before SetFromPointer could clear it.
void VOZSliderControl::OnRelease(int, int, const IMouseFlags&) { pressX_ = pressY_ = -1; }

// A pointer beyond either end of the track leaves the value as it was.
void VOZSliderControl::OnDragTo(int x, int, int, int, const IMouseFlags&) { SetFromPointer(x); }

void VOZSliderControl::OnWheel(int x, int, const IMouseFlags& flags, int notches) {
  // The wheel also works to the right of the track, over a strip valueWidth_ wide, but not over
  // the name.
  if (x < track_.left || x >= track_.right + valueWidth_ || track_.Height() <= 3) return;
  IEffectParam* param = plugin_ != nullptr ? plugin_->GetParam(paramIndex_) : nullptr;
  if (param == nullptr) return;
  const IParamKind kind = param->Kind();
  if (kind == kParamBool) {
    // For a switch only the direction counts, not the number of notches.
    value_ = notches > 0 ? 1.0 : 0.0;
  } else if (kind == kParamInt || kind == kParamEnum || kind == kParamDouble) {
    double increment = param->Step() * notches;
    if (flags.control && flags.shift) {
      if (increment > 1.0) increment = notches > 0 ? increment / 2.0 : increment * 2.0;
    } else if (flags.control) {
      // Control alone makes steps five times larger: step 1 and two notches give 10.
      increment *= 5.0;
    }
    double lo = param->Minimum(), hi = param->Maximum();
    // Steps in plain units from the parameter's own value, not from value_, and is then held
    // within its limits.
    double target = param->Value() + increment;
    target = target < lo ? lo : (target > hi ? hi : target);
    // Maps the plain value back to the 0 to 1 slider position through the inverse of the shape:
    // limits 0 and 100, target 25 and shape 2 give 0.25 ^ 0.5 = 0.5. Equal limits would divide by
    // zero, so value_ is kept.
    if (hi > lo) value_ = std::pow((target - lo) / (hi - lo), 1.0 / param->Shape());
  }
  MarkChanged(true);
}

void VOZSliderControl::OnHover(int, int, const IMouseFlags&) {
  // Paint reads this flag to choose the colour of the name and handle, hence the redraw request.
  hovered_ = true;
  redrawPending_ = true;
}

void VOZSliderControl::OnHoverEnd() {
  hovered_ = false;
  redrawPending_ = true;
}
