// The filled panel.
#include "gui/IPanelControl.h"

#include "gui/IGraphics.h"

// The panel passes -1 as its parameter index.
IPanelControl::IPanelControl(IEffectBase* plugin, const IBounds& bounds, const IRgba& colour)
    : IControl(plugin, -1, bounds, 0, 1.0f), colour_(colour) {}

IPanelControl::~IPanelControl() = default;

bool IPanelControl::Paint(IGraphics* editor) {
  // Fills whatever bounds_ holds at this paint, in the colour given at construction.
  editor->FillBounds(colour_, bounds_, &blend_);
  return true;
}
