// A filled rectangle; the editor's white background.
#pragma once

#include "gui/IControl.h"

class IPanelControl : public IControl {
 public:
  IPanelControl(IEffectBase* plugin, const IBounds& bounds, const IRgba& colour);
  ~IPanelControl() override;
  bool Paint(IGraphics* editor) override;

  const IRgba& Colour() const { return colour_; }

 private:
  IRgba colour_;
};
