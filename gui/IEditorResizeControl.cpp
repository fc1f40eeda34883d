/*
 * Lets the user resize the editor by dragging a grip in its bottom right corner, and lays the
 * controls out again for each new size. The size is held as an unscaled size in design units plus
 * a scale, and the window's pixels are their truncated product. A drag or a requested window size
 * becomes a SizePlan, which MoveCornerTo copies into the fields before ApplyWindowSize saves it,
 * reruns the layout passes and resizes the window. The scale is kept in the scale file; view mode,
 * unscaled size and limits go to viewState_ under its mutex. AttachToEditor has to fill the layout
 * records first, because the passes match controls to them by position.
 */
#include "gui/IEditorResizeControl.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/IEffectBase.h"
#include "core/TruncateToInt.h"
#include "gui/IEdgeResizing.h"
#include "gui/IGraphics.h"
#include "gui/SettingsWriteNotice.h"

namespace {

// The design layout of the first editor in the process; later editors take their rectangles
// from it by position, so every instance lays out alike whatever it was dragged to.
IEditorResizeControl::LayoutRecord& RecordedLayout() {
  static IEditorResizeControl::LayoutRecord recorded;
  return recorded;
}

// Copies the edges without dividing by a scale, so the rectangle passed in must still be the one
// for scale 1.
IDesignBounds ToLayout(const IBounds& bounds) {
  return IDesignBounds{static_cast<double>(bounds.left), static_cast<double>(bounds.top),
                    static_cast<double>(bounds.right), static_cast<double>(bounds.bottom)};
}


double LimitViewValue(double value) {
  // Only NaN differs from itself. It is caught here because min and max would not reliably limit
  // it, and it is stored as "nothing stored".
  if (!(value == value)) return IEditorResizeControl::kUnsetViewValue;
  return std::min(std::max(value, IEditorResizeControl::kUnsetViewValue), IEditorResizeControl::kMaximumViewValue);
}

}  // namespace

// The editor's size at this moment becomes the base size and the first unscaled size, so the
// editor must still have its design size here. The grip is not yet one of the editor's controls;
// AttachToEditor adds it.
IEditorResizeControl::IEditorResizeControl(IEffectBase* plugin, IGraphics* editor)
    : IControl(plugin, -1, IBounds{}, 0, 1.0f),
      viewModes_(1),
      layouts_(1),
      editor_(editor),
      unscaledWidth_(editor->Width()),
      unscaledHeight_(editor->Height()),
      baseWidth_(editor->Width()),
      baseHeight_(editor->Height()),
      windowWidth_(editor->Width()),
      windowHeight_(editor->Height()),
      viewState_(kViewStateParamCount) {
  editor_->SetHoverTracking(true);
  const IBounds grip{baseWidth_ - 16, baseHeight_ - 16, baseWidth_, baseHeight_};
  bounds_ = grip;
  targetBounds_ = grip;
  gripDesign_ = ToLayout(grip);

  std::string appData;
  editor_->GetAppDataFolder(appData, false);
  scaleFile_.SetLocation(appData, plugin ? plugin->MakerName() : "", plugin ? plugin->EffectName() : "");
  scale_ = scaleFile_.ReadOrReset();

  // -1 means "nothing stored"; the first is the view mode, the rest sizes in design units.
  viewState_[0].DefineInteger("", -1, -1, static_cast<int>(kMaximumViewValue), "", "");
  // Index order is a contract between StoreViewState and RestoreOnEditorOpen: 0 view mode, 1 and 2
  // unscaled width and height, 3 and 4 minimum and maximum width, 5 and 6 minimum and maximum
  // height.
  for (int i = 1; i < kViewStateParamCount; ++i) {
    viewState_[static_cast<std::size_t>(i)].DefineContinuous("", "", "", kUnsetViewValue, kUnsetViewValue,
                                                             kMaximumViewValue, 1.0, 1.0);
  }
  for (IEffectParam& param : viewState_) param.SetAutomatable(false);
}

IEditorResizeControl::~IEditorResizeControl() = default;

double IEditorResizeControl::ViewStateValue(int index) {
  if (index < 0 || index >= kViewStateParamCount) return 0.0;
  std::lock_guard<std::mutex> hold(viewStateLock_);
  return viewState_[static_cast<std::size_t>(index)].Value();
}

// Changes only the stored value; an index out of range is ignored. The fields that set the
// window's size take it over in the first RestoreOnEditorOpen.
void IEditorResizeControl::RestoreViewStateValue(int index, double value) {
  if (index < 0 || index >= kViewStateParamCount) return;
  std::lock_guard<std::mutex> hold(viewStateLock_);
  viewState_[static_cast<std::size_t>(index)].SetClamped(value);
}

// Run once, after the editor has its other controls: the strips are added behind them and the grip
// last. The editor takes ownership of this object at the end, so it must have been allocated with
// new and have no other owner.
void IEditorResizeControl::AttachToEditor() {
  IControl* vertical =
      editor_->AttachControl(std::make_unique<VerticalResizing>(plugin_, editor_, options_.edgeStripThickness));
  editor_->RenumberControls();
  IControl* horizontal =
      editor_->AttachControl(std::make_unique<HorisontalResizing>(plugin_, editor_, options_.edgeStripThickness));
  editor_->RenumberControls();
  // The layout records are still empty at this point, so HideInLayout only sets the controls' own
  // hidden flag. The recording below then picks that flag up.
  if (!options_.edgeStripsShown) {
    HideInLayout(vertical);
    HideInLayout(horizontal);
  }

  LayoutRecord& recorded = RecordedLayout();
  if (recorded.listA.empty()) {
    for (int i = 0; i < editor_->NumControls(); ++i) {
      IControl* control = editor_->GetControl(i);
      recorded.listA.push_back(control);
      recorded.listB.push_back(control);
      recorded.rects.push_back(ToLayout(control->Bounds()));
      recorded.targetRects.push_back(ToLayout(control->TargetBounds()));
      recorded.hidden.push_back(control->IsHidden() ? 1 : 0);
    }
    // The grip is not in the editor's list yet, so it is added by hand. It has to be the last
    // entry, since the code below takes back() for the grip's rectangles.
    recorded.listA.push_back(this);
    recorded.listB.push_back(this);
    recorded.rects.push_back(gripDesign_);
    recorded.targetRects.push_back(gripDesign_);
    recorded.hidden.push_back(0);
  }

  // This editor's controls, followed by the grip appended below, laid out by
  // position from the recorded rectangles. An editor with more controls than were recorded
  // keeps its own rectangles for the extra ones.
  LayoutRecord own;
  // One more than the editor holds: the last round of the loop stands for the grip, which is this
  // object.
  const int count = editor_->NumControls() + 1;
  for (int i = 0; i < count; ++i) {
    IControl* control = i + 1 < count ? editor_->GetControl(i) : this;
    own.listA.push_back(control);
    own.listB.push_back(control);
    const bool recordedHere = static_cast<std::size_t>(i) < recorded.rects.size();
    const bool isGrip = control == this;
    if (isGrip) {
      own.rects.push_back(recorded.rects.back());
      own.targetRects.push_back(recorded.targetRects.back());
      own.hidden.push_back(0);
    } else if (recordedHere && i + 1 < static_cast<int>(recorded.rects.size())) {
      own.rects.push_back(recorded.rects[static_cast<std::size_t>(i)]);
      own.targetRects.push_back(recorded.targetRects[static_cast<std::size_t>(i)]);
      own.hidden.push_back(recorded.hidden[static_cast<std::size_t>(i)]);
    } else {
      own.rects.push_back(ToLayout(control->Bounds()));
      own.targetRects.push_back(ToLayout(control->TargetBounds()));
      own.hidden.push_back(control->IsHidden() ? 1 : 0);
    }
  }
  // Every view mode starts from the same layout; later changes go to the current mode's record
  // only.
  for (LayoutRecord& record : layouts_) record = own;

  RescaleControls();
  // Created by the plug-in before the editor had its controls, the grip goes to the editor
  // like every control: from here on the editor owns it.
  editor_->AttachControl(std::unique_ptr<IControl>(this));
  editor_->RenumberControls();
}

void IEditorResizeControl::HideInLayout(IControl* control) {
  LayoutRecord& record = CurrentRecord();
  auto found = std::find(record.listA.begin(), record.listA.end(), control);
  if (found != record.listA.end()) record.hidden[static_cast<std::size_t>(found - record.listA.begin())] = 1;
  control->SetHidden(true);
}

// The stored view state is read on the first opening only; later openings keep the unscaled size
// this object already has. The scale is read from its file each time.
void IEditorResizeControl::RestoreOnEditorOpen() {
  const int previousWidth = windowWidth_;
  const int previousHeight = windowHeight_;
  if (!restored_) {
    auto stored = [this](int index, double& target) {
      const double value = ViewStateValue(index);
      // Unset is -1 and real values start at 0, so -0.5 separates them without an exact comparison
      // of doubles. An unset value leaves the target as it was.
      if (value > -0.5) target = value;
    };
    double mode = -1.0;
    stored(0, mode);
    if (mode > -0.5) {
      // A stored mode beyond the last one falls back to the last, so it can't index past
      // viewModes_.
      viewMode_ = std::min(static_cast<int>(mode), static_cast<int>(viewModes_.size()) - 1);
    }
    stored(1, unscaledWidth_);
    stored(2, unscaledHeight_);
    ViewModeLimits& limits = CurrentLimits();
    stored(3, limits.minimumWidth);
    stored(4, limits.maximumWidth);
    stored(5, limits.minimumHeight);
    stored(6, limits.maximumHeight);
    // A state chunk may carry any size: keep the editor within sensible design units.
    unscaledWidth_ = ResizeLayout::LimitUnscaledSide(unscaledWidth_, 0.0, 1e12);
    unscaledHeight_ = ResizeLayout::LimitUnscaledSide(unscaledHeight_, 0.0, 1e12);
    restored_ = true;
  }
  scale_ = scaleFile_.ReadOrReset();
  UpdateWindowSize();
  RunLayoutPasses();
  if (plugin_) plugin_->OnViewChanged(viewMode_, static_cast<int>(unscaledWidth_), static_cast<int>(unscaledHeight_));
  if (windowWidth_ != previousWidth || windowHeight_ != previousHeight) {
    editor_->SetEditorSize(windowWidth_, windowHeight_);
    RescaleControls();
  }
}

// Makes the current scale and unscaled size take effect. UpdateWindowSize must come before the
// layout passes, because PlaceResizeHandles works from the window's pixels.
void IEditorResizeControl::ApplyWindowSize() {
  std::string reason;
  // A failed write is only reported; the resize goes on with the new scale.
  if (!scaleFile_.Update(scale_, &reason)) SettingsWriteNotice::Tell(scaleFile_.Path(), reason);
  StoreViewState();
  UpdateWindowSize();
  RunLayoutPasses();
  if (plugin_) plugin_->OnViewChanged(viewMode_, static_cast<int>(unscaledWidth_), static_cast<int>(unscaledHeight_));
  editor_->SetEditorSize(windowWidth_, windowHeight_);
  RescaleControls();
  MarkAllChanged();
}

void IEditorResizeControl::StoreViewState() {
  const ViewModeLimits& limits = CurrentLimits();
  const double values[kViewStateParamCount] = {static_cast<double>(viewMode_), unscaledWidth_, unscaledHeight_,
                                               limits.minimumWidth, limits.maximumWidth,
                                               limits.minimumHeight, limits.maximumHeight};
  std::lock_guard<std::mutex> hold(viewStateLock_);
  for (int i = 0; i < kViewStateParamCount; ++i) {
    viewState_[static_cast<std::size_t>(i)].SetValue(LimitViewValue(values[i]));
  }
}

int IEditorResizeControl::WindowSide(double unscaledSide, double scale) {
  return TruncateToInt(unscaledSide * scale);
}

void IEditorResizeControl::UpdateWindowSize() {
  windowWidth_ = WindowSide(unscaledWidth_, scale_);
  windowHeight_ = WindowSide(unscaledHeight_, scale_);
}

void IEditorResizeControl::RunLayoutPasses() {
  MatchViewOrder();
  PlaceResizeHandles();
  FitBackground();
  ApplyLayout();
}

// Puts controls in the order of the reference view mode, as ApplyLayout pairs control and
// rectangle by position. It runs first among the passes for that reason.
void IEditorResizeControl::MatchViewOrder() {
  const LayoutRecord& current = CurrentRecord();
  const LayoutRecord& reference =
      layouts_[static_cast<std::size_t>(std::min<int>(options_.referenceViewMode, static_cast<int>(layouts_.size()) - 1))];
  const int count = editor_->NumControls();
  bool moved = false;
  for (int i = 1; i < count && static_cast<std::size_t>(i) < current.listB.size(); ++i) {
    if (editor_->GetControl(i)->IsHidden()) continue;
    auto found = std::find(reference.listA.begin(), reference.listA.end(), current.listB[static_cast<std::size_t>(i)]);
    const int j = static_cast<int>(found - reference.listA.begin());
    // Position 0 stays with the background, and the last three with the two strips and the grip
    // that AttachToEditor added.
    if (found == reference.listA.end() || j <= 0 || j >= count - 3) continue;
    IControl* control = current.listA[static_cast<std::size_t>(i)];
    if (editor_->GetControl(j) != control) {
      moved = editor_->MoveControlTo(j, control) || moved;
    }
  }
  if (moved) editor_->RenumberControls();
}

void IEditorResizeControl::PlaceResizeHandles() {
  LayoutRecord& record = CurrentRecord();
  auto found = std::find(record.listA.begin(), record.listA.end(), static_cast<IControl*>(this));
  if (found == record.listA.end()) return;
  const std::size_t index = static_cast<std::size_t>(found - record.listA.begin());
  // Window pixels go back to design units before the grip's side is taken off: a 750-pixel window
  // at scale 1.5 is 500 units, so a grip of 16 starts at 484.
  const double x = windowWidth_ / scale_ - options_.gripSize;
  const double y = windowHeight_ / scale_ - options_.gripSize;
  ResizeLayout::MoveInLayout(bounds_, record.rects[index], x, y, scale_);
  ResizeLayout::MoveInLayout(targetBounds_, record.targetRects[index], x, y, scale_);
  designBounds_ = record.rects[index];
}

// Control 0 is taken to be the background and is stretched over the whole window, whatever its
// record says. Its pixels are truncated as in WindowSide, so both sizes agree.
void IEditorResizeControl::FitBackground() {
  if (editor_->NumControls() == 0) return;
  IControl* background = editor_->GetControl(0);
  background->SetDesignBounds(IDesignBounds{0.0, 0.0, unscaledWidth_, unscaledHeight_});
  const IBounds pixels{0, 0, TruncateToInt(unscaledWidth_ * scale_),
                       TruncateToInt(unscaledHeight_ * scale_)};
  background->SetBounds(pixels);
  background->SetTargetBounds(pixels);
}

void IEditorResizeControl::ApplyLayout() {
  const LayoutRecord& record = CurrentRecord();
  const int count = std::min<int>(editor_->NumControls(), static_cast<int>(record.rects.size()));
  // Starts at 1 to leave the background as FitBackground set it. A control hidden by itself or by
  // the record is skipped and keeps its old rectangles.
  for (int i = 1; i < count; ++i) {
    IControl* control = editor_->GetControl(i);
    if (control->IsHidden() || record.hidden[static_cast<std::size_t>(i)] != 0) continue;
    const IDesignBounds& layout = record.rects[static_cast<std::size_t>(i)];
    control->SetDesignBounds(layout);
    control->SetBounds(ResizeLayout::ScaleRect(layout, scale_));
    control->SetTargetBounds(ResizeLayout::ScaleRect(record.targetRects[static_cast<std::size_t>(i)], scale_));
    control->SetHidden(false);
  }
  // Comes after the loop, which may have just rewritten the grip's own rectangles from the record.
  bounds_ = ResizeLayout::SquareGrip(bounds_, options_.gripMinimumSize);
  targetBounds_ = ResizeLayout::SquareGrip(targetBounds_, options_.gripMinimumSize);
}

void IEditorResizeControl::RescaleControls() {
  for (int i = 0; i < editor_->NumControls(); ++i) editor_->GetControl(i)->ApplyScale(scale_);
  MarkAllChanged();
}

void IEditorResizeControl::MarkAllChanged() {
  for (int i = 0; i < editor_->NumControls(); ++i) editor_->GetControl(i)->MarkChanged(false);
}

// Turns a pointer position into design units, then applies the current view mode's limits: x = 900
// at scale 2 asks for 450.
double IEditorResizeControl::UnscaledWidthAt(double x) const {
  const ViewModeLimits& limits = CurrentLimits();
  return ResizeLayout::LimitUnscaledSide(x / scale_, limits.minimumWidth, limits.maximumWidth);
}

double IEditorResizeControl::UnscaledHeightAt(double y) const {
  const ViewModeLimits& limits = CurrentLimits();
  return ResizeLayout::LimitUnscaledSide(y / scale_, limits.minimumHeight, limits.maximumHeight);
}

// Changes the unscaled width alone; the window follows at the next ApplyWindowSize.
void IEditorResizeControl::SetUnscaledWidthFromPointer(int x) { unscaledWidth_ = UnscaledWidthAt(x); }

void IEditorResizeControl::SetUnscaledHeightFromPointer(int y) { unscaledHeight_ = UnscaledHeightAt(y); }

// Works out a size without applying it. Scaling keeps the unscaled size and changes the scale;
// otherwise the scale stays and the unscaled size changes, within the limits.
IEditorResizeControl::SizePlan IEditorResizeControl::PlanForCorner(double x, double y, bool scaling) const {
  if (scaling) {
    return SizePlan{ResizeLayout::DragScale(x, y, unscaledWidth_, unscaledHeight_, options_.minimumScale,
                                            options_.maximumScale),
                    unscaledWidth_, unscaledHeight_};
  }
  return SizePlan{scale_, UnscaledWidthAt(x), UnscaledHeightAt(y)};
}

// Finds the plan whose window is closest to the wanted pixels. Without scaling, at scale 2 and
// within the limits, width 901 first gives 901.5 / 2 = 450.75, which is 901 pixels again; the
// second try gives 450.5, also 901, and is preferred.
IEditorResizeControl::SizePlan IEditorResizeControl::PlanForWindowSize(int width, int height) const {
  // The middle of the corner pixel: a side truncated from any scale comes back as itself.
  const SizePlan middle = PlanForCorner(width + 0.5, height + 0.5, options_.scaleOnDrag);
  const int nearestWidth = WindowSide(middle.unscaledWidth, middle.scale);
  const int nearestHeight = WindowSide(middle.unscaledHeight, middle.scale);
  // A drag to that size's corner gives the scale a user's drag makes (2, not 2.0011), when it
  // gives the same size.
  const SizePlan drag = PlanForCorner(nearestWidth, nearestHeight, options_.scaleOnDrag);
  const bool dragFits = WindowSide(drag.unscaledWidth, drag.scale) == nearestWidth &&
                        WindowSide(drag.unscaledHeight, drag.scale) == nearestHeight;
  return dragFits ? drag : middle;
}

// Uses the same plan as ApplyWindowSizeFor, so the size reported is the one that call would set.
// Either output may be null.
void IEditorResizeControl::NearestWindowSize(int width, int height, int* nearestWidth, int* nearestHeight) const {
  const SizePlan plan = PlanForWindowSize(width, height);
  if (nearestWidth) *nearestWidth = WindowSide(plan.unscaledWidth, plan.scale);
  if (nearestHeight) *nearestHeight = WindowSide(plan.unscaledHeight, plan.scale);
}

void IEditorResizeControl::ApplyWindowSizeFor(int width, int height) {
  const SizePlan plan = PlanForWindowSize(width, height);
  // The corner passed on is the plan's own, not the requested one, so the grip sits on the window
  // that results.
  MoveCornerTo(plan, WindowSide(plan.unscaledWidth, plan.scale), WindowSide(plan.unscaledHeight, plan.scale));
}

// True only when every drag scales. The sides are in design units, so only their ratio is
// meaningful to the caller; on false the outputs are left untouched.
bool IEditorResizeControl::KeepsAspectRatio(double* width, double* height) const {
  if (!options_.scaleOnDrag) return false;
  if (width) *width = unscaledWidth_;
  if (height) *height = unscaledHeight_;
  return true;
}

// The scale and both sides must be set before UpdateWindowSize and ApplyWindowSize, which read
// them from the fields.
void IEditorResizeControl::MoveCornerTo(const SizePlan& plan, int x, int y) {
  scale_ = plan.scale;
  unscaledWidth_ = plan.unscaledWidth;
  unscaledHeight_ = plan.unscaledHeight;
  UpdateWindowSize();
  // The grip scales with the editor but never gets smaller than gripMinimumSize, so it can still
  // be grabbed at small scales.
  const int edge = std::max(options_.gripMinimumSize, TruncateToInt(options_.gripSize * scale_));
  bounds_ = IBounds{x - edge, y - edge, x, y};
  targetBounds_ = bounds_;
  ApplyWindowSize();
}

void IEditorResizeControl::OnHover(int, int, const IMouseFlags&) {
  editor_->SetCursorShape(kCursorResizeNwSe);
}

void IEditorResizeControl::OnHoverEnd() {
  editor_->SetCursorShape(kCursorArrow);
}

void IEditorResizeControl::OnPress(int, int, const IMouseFlags& flags) {
  editor_->SetCursorShape(kCursorResizeNwSe);
  if (flags.right) OnGripRightClick();
}

void IEditorResizeControl::OnRelease(int, int, const IMouseFlags&) {
  editor_->SetCursorShape(kCursorArrow);
}

void IEditorResizeControl::OnDragTo(int x, int y, int, int, const IMouseFlags& flags) {
  editor_->SetCursorShape(kCursorResizeNwSe);
  const bool scaling = options_.scaleOnDrag || (options_.controlDragScales && flags.control);
  MoveCornerTo(PlanForCorner(x, y, scaling), x, y);
}

// Resets the scale alone; the unscaled size stays. An editor 450 units wide at scale 2 goes from
// 900 to 450 pixels, and ApplyWindowSize saves the scale of 1.
void IEditorResizeControl::OnDoubleClick(int, int, const IMouseFlags&) {
  scale_ = 1.0;
  bounds_ = IBounds{0, 0, baseWidth_, baseHeight_};
  targetBounds_ = bounds_;
  committing_ = true;
  ApplyLayout();
  RescaleControls();
  committing_ = false;
  MarkAllChanged();
  ApplyWindowSize();
}

// The grip is painted with the editor's full redraws only, never on its own.
bool IEditorResizeControl::NeedsDrawing() { return false; }

bool IEditorResizeControl::Paint(IGraphics* editor) {
  DrawCornerGrip(editor, bounds_);
  return true;
}

void IEditorResizeControl::DrawCornerGrip(IGraphics* editor, const IBounds& area) {
  // The triangle below the rising diagonal, fading in by the cube law toward the corner.
  const int width = area.right - area.left;
  const IRgba colour(255, 0x32, 0x32, 0x32);
  for (int i = 0; i < width; ++i) {
    const float t = static_cast<float>(width - i) / static_cast<float>(width);
    IBlendStyle blend;
    blend.kind = 0;
    blend.weight = 1.0f - t * t * t;
    editor->DrawStraightLine(colour, static_cast<float>(area.left + i), static_cast<float>(area.bottom),
                             static_cast<float>(area.right), static_cast<float>(area.bottom - (width - i)), &blend,
                             true);
  }
}

void IEditorResizeControl::FillCommitBackdrop(IGraphics* editor, const IBounds& area) {
  IBlendStyle blend;
  blend.kind = 0;
  blend.weight = 1.0f;
  editor->FillBounds(IRgba(255, 0x19, 0x19, 0x19), area, &blend);
}

// Called by OnPress for a right press on the grip; does nothing here.
void IEditorResizeControl::OnGripRightClick() {}
