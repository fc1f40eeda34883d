// A control's rectangle in design units: the pixel rectangle (IBounds) at scale 1, held in
// doubles so repeated scaling starts again from it and never accumulates rounding errors.
#pragma once

#include <algorithm>

struct IDesignBounds {
  double left = 0.0;
  double top = 0.0;
  double right = 0.0;
  double bottom = 0.0;

  bool IsEmpty() const { return left == 0.0 && top == 0.0 && right == 0.0 && bottom == 0.0; }
  double Width() const { return right - left; }
  double Height() const { return bottom - top; }
  IDesignBounds Union(const IDesignBounds& o) const {
    if (IsEmpty()) return o;
    if (o.IsEmpty()) return *this;
    return {(std::min)(left, o.left), (std::min)(top, o.top), (std::max)(right, o.right), (std::max)(bottom, o.bottom)};
  }
};
