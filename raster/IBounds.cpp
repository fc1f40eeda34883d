/*
 * Defines the rectangles' stream output once and instantiates it for both coordinate types, so the
 * header needs only <iosfwd>.
 */
#include "raster/IBounds.h"

#include <ostream>

template <typename Coordinate>
std::ostream& operator<<(std::ostream& out, const IRectangle<Coordinate>& bounds) {
  return out << '{' << bounds.left << ", " << bounds.top << ", " << bounds.right << ", " << bounds.bottom << '}';
}

template std::ostream& operator<<(std::ostream& out, const IBounds& bounds);
template std::ostream& operator<<(std::ostream& out, const IDesignBounds& bounds);
