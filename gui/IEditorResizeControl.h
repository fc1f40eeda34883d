// The corner grip that scales the whole editor, with the resize machinery behind it.
//
// It keeps every control's design rectangle at scale 1, turns a drag on the grip into a new
// scale, lays every control out again from the design rectangles, resizes the editor and its
// window, and remembers the scale in GuiScale.ini for every instance of the user. The unscaled
// window size and view mode travel per instance as seven view-state parameters.
//
// Call order: construction (the editor has its design size) -> AttachToEditor once, when the
// plug-in core attaches the editor -> RestoreOnEditorOpen on every opening of the window ->
// pointer events and ApplyWindowSize on the editor's thread, and a host's sizing calls
// (NearestWindowSize, ApplyWindowSizeFor) on its own thread, all under the editor lock. Owned by
// the editor as a control.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "core/IEditorResize.h"
#include "core/IEffectParam.h"
#include "gui/GuiScaleFile.h"
#include "gui/IControl.h"
#include "gui/ResizeLayout.h"

class IGraphics;
class IEffectBase;

class IEditorResizeControl : public IControl, public IEditorResize {
 public:
  using IEditorResize::kViewStateParamCount;  // the seven values a chunk carries
  static constexpr double kUnsetViewValue = -1.0;
  static constexpr double kMaximumViewValue = 1000000.0;

  struct Options {
    bool scaleOnDrag = false;
    bool controlDragScales = false;
    bool edgeStripsShown = false;
    int edgeStripThickness = 0;
    double minimumScale = 0.0;  // further limited by GuiScaleFile's bounds
    double maximumScale = 1000000000.0;
    int gripMinimumSize = 16;
    int gripSize = 16;
    int referenceViewMode = 0;
  };

  struct ViewModeLimits {
    double minimumWidth = 0.0;
    double minimumHeight = 0.0;
    double maximumWidth = 999999999999.0;
    double maximumHeight = 999999999999.0;
  };

  // One view mode's layout: the controls in editor order with their design rectangles.
  struct LayoutRecord {
    std::vector<IControl*> listA;  // not owned
    std::vector<IControl*> listB;
    std::vector<IDesignBounds> rects;
    std::vector<IDesignBounds> targetRects;
    std::vector<int> hidden;
  };

  IEditorResizeControl(IEffectBase* plugin, IGraphics* editor);
  ~IEditorResizeControl() override;

  // IControl
  void OnPress(int x, int y, const IMouseFlags& flags) override;
  void OnRelease(int x, int y, const IMouseFlags& flags) override;
  void OnDragTo(int x, int y, int dx, int dy, const IMouseFlags& flags) override;
  void OnDoubleClick(int x, int y, const IMouseFlags& flags) override;
  void OnHover(int x, int y, const IMouseFlags& flags) override;
  void OnHoverEnd() override;
  bool Paint(IGraphics* editor) override;
  bool NeedsDrawing() override;

  // IEditorResize
  void AttachToEditor() override;
  void RestoreOnEditorOpen() override;
  int ViewStateParamCount() const override { return kViewStateParamCount; }
  double ViewStateValue(int index) override;
  void RestoreViewStateValue(int index, double value) override;
  double CurrentScale() const override { return scale_; }
  bool IsCommitting() const override { return committing_; }
  // What the draw pass paints over the whole editor while a fast resize commits.
  void FillCommitBackdrop(IGraphics* editor, const IBounds& area);

  virtual void DrawCornerGrip(IGraphics* editor, const IBounds& area);
  virtual void OnGripRightClick();

  // Applies the current scale and unscaled size: stores the scale and view state, lays the
  // controls out and resizes the editor.
  void ApplyWindowSize();

  void SetScaleOnDrag(bool on) { options_.scaleOnDrag = on; }
  const Options& GetOptions() const { return options_; }
  double UnscaledWidth() const { return unscaledWidth_; }
  double UnscaledHeight() const { return unscaledHeight_; }
  // Used by the edge strips: sets one unscaled side within the view mode's limits.
  void SetUnscaledWidthFromPointer(int x);
  void SetUnscaledHeightFromPointer(int y);
  int WindowWidth() const { return windowWidth_; }
  int WindowHeight() const { return windowHeight_; }
  const std::string& SettingsPath() const { return scaleFile_.Path(); }

  // A size asked from outside the editor (its host's window), in pixels. The editor takes it as
  // a drag of the grip to the middle of that size's corner pixel: whole pixels, within the
  // grip's scale limits and in the design's aspect ratio while the grip scales. A size the
  // editor can take therefore maps to itself, so asking again with the answer changes nothing.
  // Any int is taken: zero, negative or huge sizes give the smallest or the largest size.
  // [editor lock held]
  void NearestWindowSize(int width, int height, int* nearestWidth, int* nearestHeight) const;
  // Takes NearestWindowSize(width, height) exactly as a grip drag there would: the scale,
  // GuiScale.ini, the view state, the layout and the editor's size. [editor lock held]
  void ApplyWindowSizeFor(int width, int height);
  // True when a size keeps the design's aspect ratio (the grip scales); *width : *height is it,
  // in design units.
  bool KeepsAspectRatio(double* width, double* height) const;

 private:
  // The scale and unscaled size a corner at (x, y) gives.
  struct SizePlan {
    double scale;
    double unscaledWidth;
    double unscaledHeight;
  };
  SizePlan PlanForCorner(double x, double y, bool scaling) const;
  SizePlan PlanForWindowSize(int width, int height) const;
  void MoveCornerTo(const SizePlan& plan, int x, int y);
  double UnscaledWidthAt(double x) const;
  double UnscaledHeightAt(double y) const;
  static int WindowSide(double unscaledSide, double scale);
  void HideInLayout(IControl* control);
  void RunLayoutPasses();
  void MatchViewOrder();
  void PlaceResizeHandles();
  void FitBackground();
  void ApplyLayout();
  void RescaleControls();
  void MarkAllChanged();
  void StoreViewState();
  void UpdateWindowSize();
  LayoutRecord& CurrentRecord() { return layouts_[static_cast<std::size_t>(viewMode_)]; }
  ViewModeLimits& CurrentLimits() { return viewModes_[static_cast<std::size_t>(viewMode_)]; }
  const ViewModeLimits& CurrentLimits() const { return viewModes_[static_cast<std::size_t>(viewMode_)]; }

  GuiScaleFile scaleFile_;
  int viewMode_ = 0;
  std::vector<ViewModeLimits> viewModes_;
  std::vector<LayoutRecord> layouts_;
  IGraphics* editor_;  // not owned
  double scale_ = 1.0;
  double unscaledWidth_;
  double unscaledHeight_;
  int baseWidth_;
  int baseHeight_;
  int windowWidth_;
  int windowHeight_;
  IDesignBounds gripDesign_;
  std::mutex viewStateLock_;  // guards viewState_, shared with the host's thread
  std::vector<IEffectParam> viewState_;
  Options options_;
  bool restored_ = false;
  bool committing_ = false;
};
