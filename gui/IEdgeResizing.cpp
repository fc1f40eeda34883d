/*
 * Lets a strip along one editor edge drag a single side of the unscaled size. A drag goes to the
 * axis-specific TakePointer, which hands the coordinate to the plug-in's corner grip, and then the
 * grip's ApplyWindowSize stores and lays out the result. The strips keep no size of their own, so
 * without a grip a drag changes only the cursor.
 */
#include "gui/IEdgeResizing.h"

#include "core/IEffectBase.h"
#include "gui/IEditorResizeControl.h"
#include "gui/IGraphics.h"

IEdgeResizing::IEdgeResizing(IEffectBase* plugin, IGraphics* editor, const IBounds& bounds, ICursorShape cursorShape)
    : IControl(plugin, -1, bounds, 0, 1.0f), editor_(editor), cursorShape_(cursorShape) {
  editor_->SetHoverTracking(true);
}

void IEdgeResizing::OnPress(int, int, const IMouseFlags&) { editor_->SetCursorShape(cursorShape_); }
void IEdgeResizing::OnHover(int, int, const IMouseFlags&) { editor_->SetCursorShape(cursorShape_); }
void IEdgeResizing::OnHoverEnd() { editor_->SetCursorShape(kCursorArrow); }
bool IEdgeResizing::Paint(IGraphics*) { return true; }

void IEdgeResizing::OnDragTo(int x, int y, int, int, const IMouseFlags&) {
  editor_->SetCursorShape(cursorShape_);
  auto* grip = plugin_ ? dynamic_cast<IEditorResizeControl*>(plugin_->GetEditorResize()) : nullptr;
  if (!grip) return;
  // TakePointer must run first, since ApplyWindowSize works from the side it sets. The overrides
  // use plugin_ without a null test and rely on the check above.
  TakePointer(x, y);
  grip->ApplyWindowSize();
}

HorisontalResizing::HorisontalResizing(IEffectBase* plugin, IGraphics* editor, int thickness)
    : IEdgeResizing(plugin, editor, IBounds{editor->Width() - thickness, 0, editor->Width(), editor->Height()},
                    kCursorResizeHorizontal) {}

void HorisontalResizing::TakePointer(int x, int) {
  if (auto* grip = dynamic_cast<IEditorResizeControl*>(plugin_->GetEditorResize())) grip->SetUnscaledWidthFromPointer(x);
}

VerticalResizing::VerticalResizing(IEffectBase* plugin, IGraphics* editor, int thickness)
    : IEdgeResizing(plugin, editor, IBounds{0, editor->Height() - thickness, editor->Width(), editor->Height()},
                    kCursorResizeVertical) {}

void VerticalResizing::TakePointer(int, int y) {
  if (auto* grip = dynamic_cast<IEditorResizeControl*>(plugin_->GetEditorResize())) grip->SetUnscaledHeightFromPointer(y);
}
