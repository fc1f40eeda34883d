// Control base: value bookkeeping, dirty flags, hit test and the default reactions.
#include "gui/IControl.h"

#include "core/IEffectBase.h"
#include "core/IEffectParam.h"
#include "gui/IGraphics.h"

// Gives controls a value, two redraw flags and default reactions for derived classes to override.
// A changed value from the plug-in or the user is stored and goes through MarkChanged, which
// clamps it and raises dirty_; only user changes are passed on to the plug-in. NeedsDrawing then
// reports true until MarkDrawn settles the flags. A negative parameter index means no parameter is
// bound, and that and a null plug-in are checked before the plug-in is called.
IControl::IControl(IEffectBase* plugin, int32_t paramIndex, const IBounds& bounds, int32_t blendKind,
                   float blendWeight)
    : plugin_(plugin), bounds_(bounds), targetBounds_(bounds), paramIndex_(paramIndex) {
  designBounds_ = {static_cast<double>(bounds.left), static_cast<double>(bounds.top),
                   static_cast<double>(bounds.right), static_cast<double>(bounds.bottom)};
  blend_.kind = blendKind;
  blend_.weight = blendWeight;
}

IControl::~IControl() = default;

void IControl::OnPress(int, int, const IMouseFlags& flags) {
  if (flags.right) PromptForValue();
}

void IControl::OnRelease(int, int, const IMouseFlags&) {}
void IControl::OnDragTo(int, int, int, int, const IMouseFlags&) {}

void IControl::OnDoubleClick(int, int, const IMouseFlags&) {
  // A negative default means no value has arrived from the plug-in yet, so there is nothing to
  // reset to.
  if (defaultValue_ < 0.0) return;
  value_ = defaultValue_;
  MarkChanged(true);
}

void IControl::OnWheel(int, int, const IMouseFlags&, int) {}
bool IControl::OnKey(int, int, IEditorKey) { return false; }
void IControl::NotePressAnywhere(int, int, const IMouseFlags&) {}
void IControl::NoteReleaseAnywhere(int, int, const IMouseFlags&) {}
void IControl::NoteDragAnywhere(int, int, int, int, const IMouseFlags&) {}
void IControl::NoteDoubleClickAnywhere(int, int, const IMouseFlags&) {}
void IControl::NoteWheelAnywhere(int, int, const IMouseFlags&, int) {}
bool IControl::NoteKeyAnywhere(int, int, IEditorKey) { return false; }
void IControl::OnHover(int, int, const IMouseFlags&) {}
void IControl::OnHoverEnd() {}
void IControl::ApplyScale(double) {}

void IControl::TakeValueFromPlugin(double normalized) {
  // Setting both makes the next test return, so the first value alone marks nothing for drawing.
  if (defaultValue_ < 0.0) value_ = defaultValue_ = normalized;  // the first value is the default
  if (value_ == normalized) return;
  value_ = normalized;
  MarkChanged(false);
  redrawPending_ = true;
}

void IControl::TakeValueFromUser(double normalized) {
  if (value_ == normalized) return;
  value_ = normalized;
  MarkChanged(true);
  redrawPending_ = true;
}

void IControl::TakeEnteredText(const char*) {}

void IControl::SetHidden(bool hidden) {
  hidden_ = hidden;
  redrawPending_ = true;
  MarkChanged(false);
}

void IControl::SetGreyed(bool greyed) {
  greyed_ = greyed;
  blend_.weight = greyed ? 0.25f : 1.0f;
  MarkChanged(false);
}

// Tests the target rectangle, not bounds_, so a control that moves bounds_ while painting keeps
// its hit area.
bool IControl::ContainsPoint(int x, int y) { return targetBounds_.Contains(x, y); }

void IControl::MarkChanged(bool notifyPlugin) {
  // Clamping comes before the notification, so the plug-in receives the limited value. NaN fails
  // both comparisons and becomes upperClamp_.
  value_ = value_ < lowerClamp_ ? lowerClamp_ : (value_ < upperClamp_ ? value_ : upperClamp_);
  dirty_ = true;
  if (notifyPlugin && plugin_ != nullptr && paramIndex_ >= 0) plugin_->ChangeParameterFromEditor(paramIndex_, value_);
}

void IControl::MarkDrawn() {
  // A pending redraw buys one extra pass: with both flags set, the first call leaves dirty_ true
  // and the second clears it.
  dirty_ = redrawPending_;
  redrawPending_ = false;
}

bool IControl::NeedsDrawing() { return dirty_; }
void IControl::OnWindowOpened() {}
void IControl::OnWindowClosing() {}

void IControl::TakeAuxValueFromPlugin(int position, double value) {
  // Positions without an auxiliary parameter are ignored, so the caller need not know how many
  // there are.
  if (position < 0 || position >= static_cast<int>(auxParams_.size())) return;
  if (auxParams_[position].value == value) return;
  auxParams_[position].value = value;
  MarkChanged(false);
  redrawPending_ = true;
}

// The plug-in core holds its editor as an IEditorView; in this GUI that is always an IGraphics.
IGraphics* IControl::Editor() const {
  return plugin_ != nullptr ? static_cast<IGraphics*>(plugin_->GetEditor()) : nullptr;
}

void IControl::PromptForValue() {
  if (paramIndex_ < 0 || promptDisabled_ || plugin_ == nullptr) return;
  IEffectParam* param = plugin_->GetParam(paramIndex_);
  IGraphics* editor = Editor();
  if (param == nullptr || editor == nullptr) return;
  IBounds prompt = bounds_;
  if (param->ValueTextCount() == 0) {
    // A 40 x 16 box centred on the control, the centre taken in single precision.
    int mx = static_cast<int>(static_cast<float>(bounds_.left + bounds_.right) * 0.5f);
    // Bounds of 3, 0, 93, 20 have their centre at 48, 10, which gives a box of 28, 2, 68, 18. A
    // parameter with value texts gets the control's own bounds instead.
    int my = static_cast<int>(static_cast<float>(bounds_.top + bounds_.bottom) * 0.5f);
    prompt = IBounds{mx - 20, my - 8, mx + 20, my + 8};
  }
  editor->PromptForParameter(this, param, &prompt);
  redrawPending_ = true;
}
