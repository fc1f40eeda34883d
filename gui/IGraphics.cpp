// The editor core: control list, values between plug-in and controls, dirty test, draw pass,
// hit test and event routing.
#include "gui/IGraphics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/IEditorResize.h"
#include "core/IEffectBase.h"
#include "core/IEffectParam.h"
#include "core/TruncateToInt.h"
#include "gui/IControl.h"
#include "gui/IEditorResizeControl.h"
#include "gui/IPanelControl.h"
#include "raster/GFX_SysBitmap.h"

IGraphics::IGraphics(IEffectBase* plugin) : plugin_(plugin) {}

// The standard does not fix the order in which a vector destroys its elements, so the loop does.
IGraphics::~IGraphics() {
  while (!controls_.empty()) controls_.pop_back();  // last first
}

bool IGraphics::MeasureTextBounds(ITextStyle& style, const char* text, IBounds& bounds) {
  return DrawTextInBounds(style, text, bounds, true);
}

void IGraphics::SetEditorSize(int width, int height) {
  // Callers such as ApplyWindowSize may pass an unchanged size freely: the back buffer is kept and
  // the plug-in is not asked to resize its window.
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  // The old buffer is released before the new one is made, so the two never take up memory
  // together. CreateBackBuffer reads width_ and height_, which must already be set.
  backBuffer_.reset();
  CreateBackBuffer();
  if (plugin_ != nullptr) plugin_->ResizeEditorWindow(width, height);
}

bool IGraphics::HasWindow() { return NativeWindow() != nullptr; }
const char* IGraphics::BackendName() { return ""; }
void IGraphics::SetCursorShape(ICursorShape) {}
void IGraphics::HideCursorForDrag() {}
void IGraphics::RestoreCursorAfterDrag() {}

void IGraphics::CreateBackBuffer() { backBuffer_ = std::make_unique<GFX_SysBitmap>(width_, height_); }

// The editor takes ownership and returns a borrowed pointer. It stays valid while the list grows,
// because the vector moves only the owning pointers and not the controls. A null control is
// ignored.
IControl* IGraphics::AttachControl(std::unique_ptr<IControl> control) {
  if (control == nullptr) return nullptr;
  controls_.push_back(std::move(control));
  RenumberControls();
  return controls_.back().get();
}

void IGraphics::AttachBackgroundPanel() {
  // Goes in at the front because other code treats index 0 as the background: NoteToControls skips
  // it and HandleKeyDown sends it no keys. Every other control moves up by one, hence the
  // renumbering.
  controls_.insert(controls_.begin(), std::make_unique<IPanelControl>(plugin_, IBounds{0, 0, width_, height_}, kOpaqueWhite));
  RenumberControls();
}

void IGraphics::RenumberControls() {
  for (size_t i = 0; i < controls_.size(); ++i) controls_[i]->SetListPosition(static_cast<int32_t>(i));
}

void IGraphics::MarkAllControlsDirty() {
  for (const auto& control : controls_) control->MarkChanged(false);
}

IControl* IGraphics::GetControl(int index) const {
  if (index < 0 || index >= NumControls()) return nullptr;
  return controls_[index].get();
}

bool IGraphics::MoveControlTo(int index, IControl* control) {
  if (index < 0 || index >= NumControls() || control == nullptr) return false;
  const auto found = std::find_if(controls_.begin(), controls_.end(),
                                  [control](const std::unique_ptr<IControl>& owned) { return owned.get() == control; });
  if (found == controls_.end()) return false;
  // Swaps two places rather than shifting the ones between: moving C to 0 in A, B, C gives C, B,
  // A. List positions are left stale, so the caller runs RenumberControls after its last move.
  std::swap(*found, controls_[index]);
  return true;
}

void IGraphics::ClearCapture() {
  capturedIndex_ = -1;
  lastMouseX_ = lastMouseY_ = -1;
}

double IGraphics::ResizeScale() const {
  IEditorResize* resize = plugin_ != nullptr ? plugin_->GetEditorResize() : nullptr;
  return resize != nullptr ? resize->CurrentScale() : 1.0;
}

// ---- values between plug-in and controls ----

void IGraphics::ShowParameterValue(int index, double value, bool normalized) {
  // Maps a plain value to 0..1 by undoing the parameter's shape. With a range of 0 to 100 and
  // shape 2, a value of 25 becomes 0.25 to the power 1/2, which is 0.5. An empty range gives 0
  // instead of a division by zero.
  if (!normalized) {
    IEffectParam* param = plugin_ != nullptr ? plugin_->GetParam(index) : nullptr;
    if (param == nullptr) return;  // nothing shows a parameter that does not exist
    double lo = param->Minimum(), hi = param->Maximum();
    double clamped = value < lo ? lo : (value > hi ? hi : value);
    value = hi > lo ? std::pow((clamped - lo) / (hi - lo), 1.0 / param->Shape()) : 0.0;
  }
  // Only tries the lock, so a host thread never waits for the editor to finish drawing. If the
  // lock is taken, the value is parked in its slot for ApplyWaitingValues.
  std::unique_lock<std::recursive_mutex> lock(controlsLock_, std::try_to_lock);
  if (lock.owns_lock()) {
    // Drops an older parked value, which would otherwise overwrite this newer one later.
    if (index >= 0 && index < kMaxWaitingValues) waitingValues_[index].waiting.store(false);
    ApplyValueToControls(index, value);
  } else if (index >= 0 && index < kMaxWaitingValues) {
    // The value is written before the flag, so a reader that sees the flag finds this value or a
    // later one.
    waitingValues_[index].normalized.store(value);
    waitingValues_[index].waiting.store(true);
  }
}

void IGraphics::ApplyWaitingValues() {
  for (int i = 0; i < kMaxWaitingValues; ++i) {
    // The flag is cleared before the value is read. A value parked in between raises the flag
    // again and is applied on the next call instead of being lost.
    if (waitingValues_[i].waiting.exchange(false)) ApplyValueToControls(i, waitingValues_[i].normalized.load());
  }
}

void IGraphics::ApplyValueToControls(int index, double value) {
  for (const auto& control : controls_) {
    if (control->ParamIndex() == index) control->TakeValueFromPlugin(value);
    const auto& aux = control->AuxParams();
    for (size_t i = 0; i < aux.size(); ++i) {
      if (aux[i].paramIndex != index) continue;
      control->TakeAuxValueFromPlugin(static_cast<int>(i), value);
      // A control takes a parameter through its first matching auxiliary entry only, though it may
      // also take it as its main value above.
      break;
    }
  }
}

// ---- dirty test and draw pass ----

// A control that cannot be seen (hidden, or wholly outside the editor, like the later layout
// columns) is never painted, so it would stay dirty and ask for the same repaint on every tick.
// It is left out here and keeps its flags until it can be seen.
bool IGraphics::CanBeSeen(IControl* control) const {
  const IBounds& b = control->Bounds();
  // Touching an edge counts as outside: a strip of zero width at the right border has left equal
  // to width_ and is not seen.
  return !control->IsHidden() && b.left < width_ && b.right > 0 && b.top < height_ && b.bottom > 0;
}

bool IGraphics::CollectDirtyBounds(IBounds& dirty) {
  IEditorResize* resize = plugin_ != nullptr ? plugin_->GetEditorResize() : nullptr;
  bool any = false;
  IDesignBounds design;
  for (const auto& control : controls_) {
    if (!control->NeedsDrawing() || !CanBeSeen(control.get())) continue;
    any = true;
    if (resize != nullptr)
      design = design.Union(control->DesignBounds());
    else
      dirty = dirty.Union(control->Bounds());
  }
  if (resize != nullptr && any) {
    // The union is made in design units and scaled once, then rounded outwards so no edge pixel is
    // missed. At scale 1.5, a left side of 10.5 gives 15.75 and becomes 15, while a right side of
    // 20.3 gives 30.45 and becomes 31.
    double s = resize->CurrentScale();
    dirty = IBounds{TruncateToInt(design.left * s), TruncateToInt(design.top * s),
                    TruncateToInt(design.right * s + 0.9999999), TruncateToInt(design.bottom * s + 0.9999999)};
  }
  return any;
}

bool IGraphics::DrawDirtyControls(const IBounds& area) {
  IEditorResize* resize = plugin_ != nullptr ? plugin_->GetEditorResize() : nullptr;
  // During a commit only the backdrop is shown. The controls are not marked as drawn, so they are
  // still due in the next pass.
  if (resize != nullptr && resize->IsCommitting()) {
    IBounds whole{0, 0, width_, height_};
    if (auto* grip = dynamic_cast<IEditorResizeControl*>(resize)) grip->FillCommitBackdrop(this, whole);
    PresentArea(whole);
    return true;
  }
  if (controls_.empty()) return PresentArea(area);
  drawClip_ = area;
  // Paints in list order, so later controls cover earlier ones. Everything that meets the area is
  // painted, dirty or not, because its pixels may have been painted over.
  for (const auto& control : controls_) {
    if (control->IsHidden() || area.IsEmpty() || control->Bounds().IsEmpty()) continue;
    if (!area.Intersects(control->Bounds())) continue;
    // Comes before Paint, so a control that marks itself changed while painting keeps that mark
    // for the next pass.
    control->MarkDrawn();
    control->Paint(this);
  }
  drawClip_ = IBounds{0, 0, 0, 0};
  PresentArea(area);
  return true;
}

// ---- hit test and events ----

int IGraphics::FindControlAt(int x, int y) {
  // A captured control receives the events even when the pointer has left it. Otherwise the search
  // runs from the last control down, so the one painted on top wins.
  if (capturedIndex_ >= 0) return capturedIndex_;
  for (int i = NumControls() - 1; i >= 0; --i) {
    IControl* control = controls_[i].get();
    if (!control->IsHidden() && !control->IsGreyed() && control->ContainsPoint(x, y)) return i;
  }
  return -1;
}

void IGraphics::NoteToControls(const std::function<void(IControl*)>& note) {
  for (size_t i = 1; i < controls_.size(); ++i) note(controls_[i].get());  // every control but the first
}

// A gesture is framed for parameters the host knows; the host is called without the lock.
static bool IsHostParam(IEffectBase* plugin, int index) {
  return plugin != nullptr && index >= 0 && index < plugin->FirstRunParamCount();
}

void IGraphics::HandleMouseDown(int x, int y, const IMouseFlags& flags) {
  NoteToControls([&](IControl* c) { c->NotePressAnywhere(x, y, flags); });
  // Without this, FindControlAt would return the control of an earlier press instead of testing
  // the point.
  ClearCapture();
  int i = FindControlAt(x, y);
  if (i < 0) return;
  capturedIndex_ = i;
  lastMouseX_ = x;
  lastMouseY_ = y;
  IControl* control = controls_[i].get();
  int param = control->ParamIndex();
  if (IsHostParam(plugin_, param)) {
    // The host may wait for another thread that needs the editor lock, so it is released around
    // the call. The inner scope takes it back before OnPress runs.
    UnlockedScope unlocked(this);
    plugin_->BeginParameterEdit(param);
  }
  control->OnPress(x, y, flags);
}

void IGraphics::HandleMouseUp(int x, int y, const IMouseFlags& flags) {
  NoteToControls([&](IControl* c) { c->NoteReleaseAnywhere(x, y, flags); });
  // Looked up before the capture is cleared, so the release reaches the control that was pressed.
  // The edit is ended after OnRelease, which keeps a last value change inside the gesture.
  int i = FindControlAt(x, y);
  ClearCapture();
  if (i < 0 || i >= NumControls()) return;
  IControl* control = controls_[i].get();
  control->OnRelease(x, y, flags);
  int param = control->ParamIndex();
  if (IsHostParam(plugin_, param)) {
    UnlockedScope unlocked(this);
    plugin_->EndParameterEdit(param);
  }
}

void IGraphics::HandleMouseDrag(int x, int y, const IMouseFlags& flags) {
  NoteToControls([&](IControl* c) { c->NoteDragAnywhere(x, y, x - lastMouseX_, y - lastMouseY_, flags); });
  if (capturedIndex_ < 0 || capturedIndex_ >= NumControls()) return;
  if (x == lastMouseX_ && y == lastMouseY_) return;
  int dx = x - lastMouseX_, dy = y - lastMouseY_;
  // Updated before OnDragTo so that the next event measures its distance from here, whatever the
  // control does.
  lastMouseX_ = x;
  lastMouseY_ = y;
  controls_[capturedIndex_]->OnDragTo(x, y, dx, dy, flags);
}

void IGraphics::HandleDoubleClick(int x, int y, const IMouseFlags& flags) {
  NoteToControls([&](IControl* c) { c->NoteDoubleClickAnywhere(x, y, flags); });
  ClearCapture();
  int i = FindControlAt(x, y);
  if (i >= 0) controls_[i]->OnDoubleClick(x, y, flags);
}

void IGraphics::HandleWheel(int x, int y, const IMouseFlags& flags, int notches) {
  NoteToControls([&](IControl* c) { c->NoteWheelAnywhere(x, y, flags, notches); });
  int i = FindControlAt(x, y);
  if (i >= 0) controls_[i]->OnWheel(x, y, flags, notches);
}

bool IGraphics::HandleHover(int x, int y, const IMouseFlags& flags) {
  if (!hoverTracking_) return false;
  int i = FindControlAt(x, y);
  // The result tells whether hover tracking is on, not whether a control was hit.
  if (i < 0) return true;
  lastMouseX_ = x;
  lastMouseY_ = y;
  controls_[i]->OnHover(x, y, flags);
  if (hoverIndex_ != -1 && hoverIndex_ != i && hoverIndex_ < NumControls()) controls_[hoverIndex_]->OnHoverEnd();
  hoverIndex_ = i;
  return true;
}

void IGraphics::HandleMouseLeave() {
  // Sent to every control, not just the one last hovered, so none is left with a hover look.
  for (const auto& control : controls_) control->OnHoverEnd();
  hoverIndex_ = -1;
}

bool IGraphics::HandleKeyDown(int x, int y, IEditorKey key) {
  NoteToControls([&](IControl* c) { c->NoteKeyAnywhere(x, y, key); });
  int i = FindControlAt(x, y);
  if (i < 1) return false;  // nothing, or only the background panel, under the pointer
  return controls_[i]->OnKey(x, y, key);
}

// ---- asking the user for a value ----

void IGraphics::PromptForParameter(IControl* control, IEffectParam* param, const IBounds* area) {
  if (control == nullptr || param == nullptr || area == nullptr) return;
  const IParamKind kind = param->Kind();
  // Enumerations, and booleans that have value texts, get a popup; the rest get a text box filled
  // with the current value.
  bool listed = kind == kParamEnum || (kind == kParamBool && param->ValueTextCount() > 0);
  if (!listed) {
    StartTextEntry(control, control->TextStyle(), *area, FormatValueForEntry(*param).c_str(), param);
    return;
  }
  char current[IEffectParam::kTextSize] = {0};
  param->FormatForHost(param->Value(), false, current, true);
  IMenuList menu;
  // The chosen menu position is used as the parameter value, so item i must show the text for
  // value i. The texts may be stored in any order, such as 2, 0, 1, hence the search. A value
  // without a text still gets an empty item, so the later ones keep their places.
  for (int i = 0; i < param->ValueTextCount(); ++i) {
    const char* text = "";
    for (int k = 0; k < param->ValueTextCount(); ++k) {
      const IValueText* entry = param->ValueTextAt(k);
      if (entry != nullptr && entry->value == i) {
        text = entry->text;
        break;
      }
    }
    menu.Append(text, std::string(text) == current ? kMenuChecked : 0);
  }
  IMenuList* chosen = RunPopupMenu(&menu, *area);
  // A dismissed menu, null or with a negative choice, leaves the value alone.
  if (chosen != nullptr && chosen->chosen >= 0) control->TakeValueFromUser(param->NormalizedValue(chosen->chosen));
}

std::string IGraphics::FormatValueForEntry(const IEffectParam& param) {
  double value = param.NegateDisplay() ? -param.Value() : param.Value();
  char text[64];
  // With precision 2 a value of 0.5 becomes "0.50"; with precision 0 a value of 3.7 loses its
  // fraction and becomes "3".
  if (param.Precision() != 0) {
    std::snprintf(text, sizeof text, "%.*f", static_cast<int>(param.Precision()), value);
  } else {
    std::snprintf(text, sizeof text, "%d", TruncateToInt(value));
  }
  return text;
}

// ---- the editor lock on the window thread ----

void IGraphics::EnterEditorLock() {
  controlsLock_.lock();
  // A recursive mutex does not reveal how often it is held, so the depth is counted here for
  // UnlockedScope. The count is changed only while the lock is held.
  if (lockDepth_++ == 0) lockHolder_.store(std::this_thread::get_id());
}

void IGraphics::LeaveEditorLock() {
  if (--lockDepth_ == 0) lockHolder_.store(std::thread::id());
  controlsLock_.unlock();
}

IGraphics::UnlockedScope::UnlockedScope(IGraphics* editor)
    : editor_(editor),
      released_(editor->lockHolder_.load() == std::this_thread::get_id() ? editor->lockDepth_ : 0) {
  if (released_ == 0) return;
  editor_->lockDepth_ = 0;
  editor_->lockHolder_.store(std::thread::id());
  // Every level has to be released before another thread can enter: at depth 2 this unlocks twice,
  // and the destructor locks twice and restores the 2.
  for (int i = 0; i < released_; ++i) editor_->controlsLock_.unlock();
}

IGraphics::UnlockedScope::~UnlockedScope() {
  if (released_ == 0) return;
  // The lock is taken back first, because the depth and holder may be written only by the thread
  // that owns it.
  for (int i = 0; i < released_; ++i) editor_->controlsLock_.lock();
  editor_->lockDepth_ = released_;
  editor_->lockHolder_.store(std::this_thread::get_id());
}
