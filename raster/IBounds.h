// Rectangles, x growing right and y down; right and bottom are the first column and row
// outside. Only the all-zero rectangle counts as empty.
//   IBounds        integer editor pixels (and the raster code's text extents).
//   IDesignBounds  the same rectangle in design units (scale 1), held in doubles so that every
//                  rescaling starts again from it and rounding errors never accumulate.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iosfwd>

template <typename Coordinate>
struct IRectangle {
  Coordinate left = 0;
  Coordinate top = 0;
  Coordinate right = 0;
  Coordinate bottom = 0;

  bool IsEmpty() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
  Coordinate Width() const { return right - left; }
  Coordinate Height() const { return bottom - top; }
  bool operator==(const IRectangle& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
  bool operator!=(const IRectangle& o) const { return !(*this == o); }

  IRectangle Union(const IRectangle& other) const {
    if (IsEmpty()) return other;
    if (other.IsEmpty()) return *this;
    return IRectangle{(std::min)(left, other.left), (std::min)(top, other.top), (std::max)(right, other.right),
                      (std::max)(bottom, other.bottom)};
  }
  // Touching this rectangle's left or top edge with the other's right or bottom edge counts.
  bool Intersects(const IRectangle& other) const {
    if (IsEmpty() || other.IsEmpty()) return false;
    return right >= other.left && left < other.right && bottom >= other.top && top < other.bottom;
  }
  bool Contains(Coordinate x, Coordinate y) const {
    return !IsEmpty() && left <= x && x < right && top <= y && y < bottom;
  }
};

using IBounds = IRectangle<int32_t>;
using IDesignBounds = IRectangle<double>;

// "{left, top, right, bottom}": how test failures and traces show a rectangle.
template <typename Coordinate>
std::ostream& operator<<(std::ostream& out, const IRectangle<Coordinate>& bounds);
