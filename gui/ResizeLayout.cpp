#include "gui/ResizeLayout.h"

#include <algorithm>
#include <cmath>

#include "core/TruncateToInt.h"
#include "gui/GuiScaleFile.h"

namespace ResizeLayout {

int RoundHalfAway(double value) { return TruncateToInt(value >= 0.0 ? value + 0.5 : value - 0.5); }

double DragScale(double x, double y, double unscaledWidth, double unscaledHeight, double minimumScale,
                 double maximumScale) {
  const double diagonal = unscaledWidth + unscaledHeight;
  double scale = diagonal > 0.0 ? (x + y) / diagonal : 1.0;
  scale = std::min(std::max(scale, minimumScale), maximumScale);
  return GuiScaleFile::Limit(scale);
}

double LimitUnscaledSide(double side, double minimum, double maximum) {
  // Only NaN differs from itself; the min and max below would let it through.
  if (!(side == side)) side = minimum;
  side = std::min(std::max(side, minimum), maximum);
  return std::min(std::max(side, kMinimumUnscaledSide), kMaximumUnscaledSide);
}

IBounds ScaleRect(const IDesignBounds& layout, double scale) {
  return IBounds{TruncateToInt(layout.left * scale), TruncateToInt(layout.top * scale),
                   TruncateToInt(layout.right * scale), TruncateToInt(layout.bottom * scale)};
}

IBounds SquareGrip(const IBounds& grip, int minimumSide) {
  IBounds square = grip;
  const int side = std::min(grip.Width(), grip.Height());
  if (grip.Width() != grip.Height()) {
    square = IBounds{grip.right - side, grip.bottom - side, grip.right, grip.bottom};
  }
  // The test uses the shorter side of the original grip, and this square replaces the one above.
  if (side < minimumSide) {
    square = IBounds{grip.right - 16, grip.bottom - 16, grip.right, grip.bottom};
  }
  return square;
}

void MoveInLayout(IBounds& pixels, IDesignBounds& layout, double x, double y, double scale) {
  const double width = pixels.Width();
  const double height = pixels.Height();
  pixels = IBounds{RoundHalfAway(scale * x), RoundHalfAway(scale * y),
                     RoundHalfAway(scale * x + width), RoundHalfAway(scale * y + height)};
  layout = IDesignBounds{x, y, x + layout.Width(), y + layout.Height()};
}

}  // namespace ResizeLayout
