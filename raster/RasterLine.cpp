// DrawLineSegment: clipped with Cohen-Sutherland, then straight, diagonal or Wu-stepped.
#include <algorithm>
#include <cstdlib>

#include "raster/PixelBlend.h"
#include "raster/PlotCanvas.h"
#include "raster/RasterOps.h"

using namespace pixel_blend;

namespace {
// A segment still unsettled after this many rounds counts as outside and is not drawn.
constexpr int kMaxClipRounds = 32;
enum Outside { kLeft = 1, kRight = 2, kAbove = 4, kBelow = 8 };


// Zero means inside. Two codes that share a bit lie beyond the same edge, so the segment between
// them cannot touch the bitmap.
int OutCode(int64_t x, int64_t y, int64_t maxX, int64_t maxY) {
  return (x < 0 ? kLeft : x > maxX ? kRight : 0) | (y < 0 ? kAbove : y > maxY ? kBelow : 0);
}

// Cuts the segment to 0..maxX x 0..maxY; false when nothing of it is inside.
bool ClipSegment(int64_t& x1, int64_t& y1, int64_t& x2, int64_t& y2, int64_t maxX, int64_t maxY) {
  for (int round = 0; round < kMaxClipRounds; ++round) {
    int code1 = OutCode(x1, y1, maxX, maxY), code2 = OutCode(x2, y2, maxX, maxY);
    if (!(code1 | code2)) return true;
    if (code1 & code2) return false;
    int code = code1 ? code1 : code2;
    double dx = double(x2 - x1), dy = double(y2 - y1);
    int64_t x, y;
    // The division has no zero divisor: the other end lacks this bit, or the shared-bit test would
    // have returned, so the two ends differ on this axis.
    if (code & (kAbove | kBelow)) {
      y = (code & kAbove) ? 0 : maxY;
      // From (0, -10) to (20, 10), the cut at y = 0 gives x = 0 + 20 * 10 / 20 = 10.
      x = x1 + int64_t(dx * double(y - y1) / dy);
    } else {
      x = (code & kLeft) ? 0 : maxX;
      y = y1 + int64_t(dy * double(x - x1) / dx);
    }
    if (code == code1) x1 = x, y1 = y;
    else x2 = x, y2 = y;
  }
  return false;
}

void DrawDiagonal(const PlotCanvas& canvas, int64_t x, int64_t y, int64_t steps, int sx, int sy, int a,
                  bool antialias) {
  if (!antialias) {
    for (int64_t k = 0; k <= steps; ++k) canvas.Plot(x + k * sx, y + k * sy, a);
    return;
  }
  // 3/4 on the line, 1/4 on the two pixels of the corner toward the next step; at full copy
  // strength these weights come out as the exact shift forms.
  int main = a * 3 / 4, side = a / 4;
  // With a = 256 the weights are 192 and 64. From (5, 5) stepping by +1, +1 this plots (5, 5) at
  // 192, then (6, 5) and (5, 6) at 64. The last pixel gets no corner pair, so nothing is plotted
  // past the end point.
  for (int64_t k = 0; k <= steps; ++k) {
    int64_t px = x + k * sx, py = y + k * sy;
    canvas.Plot(px, py, main);
    if (k < steps) {
      canvas.Plot(px + sx, py, side);
      canvas.Plot(px, py + sy, side);
    }
  }
}

// Steps along the major axis from both ends toward the middle with a 16.16 minor position.
void DrawStepped(const PlotCanvas& canvas, int64_t x1, int64_t y1, int64_t x2, int64_t y2, int a,
                 bool antialias) {
  bool steep = std::llabs(y2 - y1) > std::llabs(x2 - x1);
  int64_t major1 = steep ? y1 : x1, major2 = steep ? y2 : x2;
  int64_t minor1 = steep ? x1 : y1, minor2 = steep ? x2 : y2;
  // Both loops below need the major axis to ascend, so the ends trade places as pairs. The caller
  // handles straight and diagonal lines elsewhere, which leaves length above zero for the
  // division.
  if (major1 > major2) std::swap(major1, major2), std::swap(minor1, minor2);
  int64_t length = major2 - major1;
  // Minor change per major step in 1/65536 units: a rise of 1 over a length of 2 gives 32768.
  int64_t increment = int64_t(double(minor2 - minor1) / double(length) * 65536.0);
  auto plot = [&](int64_t major, int64_t minor, int weight) {
    if (steep) canvas.Plot(minor, major, weight);
    else canvas.Plot(major, minor, weight);
  };
  int64_t front = minor1 << 16, back = minor2 << 16;
  // A length of 4 runs k = 0, 1, 2, and at k = 2 both ends meet in column 2. That column is then
  // drawn from the front position alone, since blending it twice would make it too strong.
  for (int64_t k = 0; major1 + k <= major2 - k; ++k, front += increment, back -= increment) {
    int64_t frontMajor = major1 + k, backMajor = major2 - k;
    bool sameColumn = frontMajor == backMajor;
    // Anti-aliased end points are drawn at full weight on their exact pixels. Without
    // anti-aliasing, adding 0x8000 rounds the position to the nearest pixel instead of cutting it
    // down.
    if (!antialias || k == 0) {
      plot(frontMajor, antialias ? minor1 : (front + 0x8000) >> 16, a);
      if (!sameColumn) plot(backMajor, antialias ? minor2 : (back + 0x8000) >> 16, a);
      continue;
    }
    const int64_t positions[2] = {front, back};
    const int64_t majors[2] = {frontMajor, backMajor};
    for (int end = 0; end < (sameColumn ? 1 : 2); ++end) {
      // The top 8 fraction bits split the weight between two neighbouring pixels. Position 0x18000
      // is row 1 with fraction 128, so a = 256 gives 127 to row 1 and 128 to row 2.
      int fraction = int((positions[end] >> 8) & 0xFF);
      plot(majors[end], positions[end] >> 16, (255 - fraction) * a / 256);
      plot(majors[end], (positions[end] >> 16) + 1, fraction * a / 256);
    }
  }
}
}  // namespace

void DrawLineSegment(GFX_IBitmap* bitmap, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                     PackedColour colour, float opacity, int32_t mode, bool antialias) {
  if (!bitmap || !bitmap->PixelData() || !KnownFormula(mode)) return;
  int a = OpacityToWeight(opacity);
  if (a == 0 || bitmap->Width() < 1 || bitmap->Height() < 1) return;
  int64_t ax = x1, ay = y1, bx = x2, by = y2;
  // Clipping comes before the choice of drawing method, so the loops run only over the part inside
  // the bitmap and the slope comes from the clipped ends.
  if (!ClipSegment(ax, ay, bx, by, bitmap->Width() - 1, bitmap->Height() - 1)) return;
  PlotCanvas canvas{bitmap->PixelData(), bitmap->Width(), bitmap->Height(), bitmap->RowStride(), colour,
                mode & 0xFF};
  int64_t dx = bx - ax, dy = by - ay;
  if (dx == 0 || dy == 0) {
    int64_t steps = std::max(std::llabs(dx), std::llabs(dy));
    // An axis without movement gets step 0. A single point has steps = 0 and is plotted once.
    int sx = dx > 0 ? 1 : dx < 0 ? -1 : 0, sy = dy > 0 ? 1 : dy < 0 ? -1 : 0;
    for (int64_t k = 0; k <= steps; ++k) canvas.Plot(ax + k * sx, ay + k * sy, a);
  } else if (std::llabs(dx) == std::llabs(dy)) {
    DrawDiagonal(canvas, ax, ay, std::llabs(dx), dx > 0 ? 1 : -1, dy > 0 ? 1 : -1, a, antialias);
  } else {
    DrawStepped(canvas, ax, ay, bx, by, a, antialias);
  }
}
