// An integer rectangle in editor pixels, x growing right and y down; right and bottom are
// the first column and row outside. Only the all-zero rectangle counts as empty.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iosfwd>

struct IBounds {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  bool IsEmpty() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  bool operator==(const IBounds& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }

  IBounds Union(const IBounds& other) const {
    if (IsEmpty()) return other;
    if (other.IsEmpty()) return *this;
    return IBounds{std::min(left, other.left), std::min(top, other.top),
                   std::max(right, other.right), std::max(bottom, other.bottom)};
  }
  // Touching this rectangle's left or top edge with the other's right or bottom edge counts.
  bool Intersects(const IBounds& other) const {
    if (IsEmpty() || other.IsEmpty()) return false;
    return right >= other.left && left < other.right && bottom >= other.top && top < other.bottom;
  }
  bool Contains(int32_t x, int32_t y) const {
    return !IsEmpty() && left <= x && x < right && top <= y && y < bottom;
  }
};

// "{left, top, right, bottom}": how test failures and traces show a rectangle.
std::ostream& operator<<(std::ostream& out, const IBounds& bounds);
