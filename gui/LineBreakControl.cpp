// The separator line: it sits 5 pixels above its row and ends at the right edge's x / 3.7.
#include "gui/LineBreakControl.h"

#include "gui/IGraphics.h"

LineBreakControl::LineBreakControl(IEffectBase* plugin, const IBounds& bounds, int32_t paramIndex)
    : IControl(plugin, paramIndex, bounds, 0, 1.0f) {
  // Only the top edge moves, so the midpoint Paint draws at rises by half of it: a row from 100 to
  // 120 becomes 95 to 120 and y is 107.5.
  designLine_ = IBounds{bounds.left, bounds.top - 5, bounds.right, bounds.bottom};
  line_ = designLine_;
}

LineBreakControl::~LineBreakControl() = default;

void LineBreakControl::ApplyScale(double scale) {
  scale_ = scale;
  // Starts from the design rectangle so that repeated scaling never adds up truncation.
  line_ = IBounds{static_cast<int32_t>(designLine_.left * scale), static_cast<int32_t>(designLine_.top * scale),
                  static_cast<int32_t>(designLine_.right * scale), static_cast<int32_t>(designLine_.bottom * scale)};
}

bool LineBreakControl::Paint(IGraphics* editor) {
  float y = static_cast<float>(line_.top + line_.bottom) * 0.5f;
  // The division acts on the coordinate, not the width: left 10 and right 370 draw from 10 to 100.
  editor->DrawStraightLine(kOpaqueBlack, static_cast<float>(line_.left), y, static_cast<float>(line_.right) / 3.7f,
                           y, &blend_, false);
  return true;
}
