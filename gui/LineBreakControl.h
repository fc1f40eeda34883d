// A short separator line standing for an unconfigured entry of the parameter list.
#pragma once

#include "gui/IControl.h"

class LineBreakControl : public IControl {
 public:
  LineBreakControl(IEffectBase* plugin, const IBounds& bounds, int32_t paramIndex);
  ~LineBreakControl() override;
  bool Paint(IGraphics* editor) override;
  void ApplyScale(double scale) override;

  const IBounds& LineBounds() const { return line_; }

 private:
  double scale_ = 1.0;
  IBounds designLine_;
  IBounds line_;
};
