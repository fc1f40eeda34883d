#include "raster/IBounds.h"

#include <ostream>

std::ostream& operator<<(std::ostream& out, const IBounds& bounds) {
  return out << '{' << bounds.left << ", " << bounds.top << ", " << bounds.right << ", " << bounds.bottom << '}';
}
