// Double-to-int truncation that every caller can trust, whatever the double holds.
#pragma once

#include <limits>

// Truncates toward zero like a cast, but defined for every double: NaN gives 0 and values
// beyond the int range give its ends (a plain cast of those is undefined behaviour).
inline int TruncateToInt(double value) {
  if (!(value == value)) return 0;
  if (value >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (value <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}
