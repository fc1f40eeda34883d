// The two edge strips of the resize machinery: along the right edge (width) and along the
// bottom edge (height). Dragging one changes the editor's unscaled size on that axis through
// the plug-in's corner grip. In this product they are hidden and zero pixels thick.
#pragma once

#include "gui/IControl.h"

class IGraphics;
class IEffectBase;

class IEdgeResizing : public IControl {
 public:
  ~IEdgeResizing() override = default;
  void OnPress(int x, int y, const IMouseFlags& flags) override;
  void OnDragTo(int x, int y, int dx, int dy, const IMouseFlags& flags) override;
  void OnHover(int x, int y, const IMouseFlags& flags) override;
  void OnHoverEnd() override;
  bool Paint(IGraphics* editor) override;

 protected:
  IEdgeResizing(IEffectBase* plugin, IGraphics* editor, const IBounds& bounds, ICursorShape cursorShape);
  // Takes the pointer position on this strip's axis into the unscaled size.
  virtual void TakePointer(int x, int y) = 0;

  IGraphics* editor_;  // not owned

 private:
  ICursorShape cursorShape_;
};

class HorisontalResizing : public IEdgeResizing {
 public:
  HorisontalResizing(IEffectBase* plugin, IGraphics* editor, int thickness);

 protected:
  void TakePointer(int x, int y) override;
};

class VerticalResizing : public IEdgeResizing {
 public:
  VerticalResizing(IEffectBase* plugin, IGraphics* editor, int thickness);

 protected:
  void TakePointer(int x, int y) override;
};
