// The arithmetic of the resizable editor, kept apart from controls and windows.
//
// Layout rectangles are in design units (scale 1) and held as doubles, so every step starts
// again from them and repeated scaling never accumulates rounding errors.
#pragma once

#include "raster/IBounds.h"

namespace ResizeLayout {

// Unscaled editor sizes are kept within these design units wherever they come from (a state
// chunk, an edge drag), so a window is never empty and never absurdly large.
constexpr double kMinimumUnscaledSide = 16.0;
constexpr double kMaximumUnscaledSide = 2048.0;

// trunc(v + 0.5) for v >= 0, trunc(v - 0.5) below.
int RoundHalfAway(double value);

// The scale that puts the grip's corner at (x, y) along the window's diagonal, limited to
// [minimumScale, maximumScale] and then to the scale file's safe bounds. The corner is a
// pointer position, or the middle of a window size's corner pixel when a host asks for a size.
double DragScale(double x, double y, double unscaledWidth, double unscaledHeight, double minimumScale,
                 double maximumScale);
double LimitUnscaledSide(double side, double minimum, double maximum);

// Each coordinate times the scale, truncated.
IBounds ScaleRect(const IDesignBounds& layout, double scale);

// The grip's rectangle made square in its bottom-right corner, and never smaller than
// minimumSide (then a 16-pixel square, as drawn at scale 1).
IBounds SquareGrip(const IBounds& grip, int minimumSide);

// Moves a control to design position (x, y): its pixel rectangle keeps its pixel size and its
// layout rectangle keeps its design size.
void MoveInLayout(IBounds& pixels, IDesignBounds& layout, double x, double y, double scale);

}  // namespace ResizeLayout
