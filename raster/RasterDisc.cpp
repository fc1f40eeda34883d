// FillDisc: Wu's anti-aliased circle around the centre pixel. The inside is filled with one
// span per row, so every pixel is blended once; the rim pixels just outside the exact circle
// get the fractional coverage.
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "raster/PixelBlend.h"
#include "raster/PlotCanvas.h"
#include "raster/RasterOps.h"

using namespace pixel_blend;

namespace {
struct RimPixel {
  int64_t dx, dy;
  int weight;
  bool operator<(const RimPixel& other) const {
    return dy != other.dy ? dy < other.dy : dx < other.dx;
  }
  bool operator==(const RimPixel& other) const { return dx == other.dx && dy == other.dy; }
};

}  // namespace

void FillDisc(GFX_IBitmap* bitmap, float cx, float cy, float radius, PackedColour colour,
              float opacity, int32_t mode) {
  if (!bitmap || !bitmap->PixelData() || !KnownFormula(mode)) return;
  if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(radius)) return;
  if (std::fabs(cx) > kMaxDiscCoordinate || std::fabs(cy) > kMaxDiscCoordinate ||
      radius > kMaxDiscCoordinate)
    return;
  int a = OpacityToWeight(opacity);
  int64_t width = bitmap->Width(), height = bitmap->Height();
  if (a == 0 || width < 1 || height < 1 || radius < 0) return;
  int64_t icx = int64_t(cx), icy = int64_t(cy), ir = int64_t(radius);
  if (icx + ir < -2 || icy + ir < -2 || icx - ir > width + 2 || icy - ir > height + 2) return;

  PlotCanvas canvas{bitmap->PixelData(), width, height, bitmap->RowStride(), colour, mode & 0xFF};
  int64_t px = int64_t(cx + 0.5f), py = int64_t(cy + 0.5f);
  double r2 = double(radius) * double(radius);

  // inner[i]: the last offset inside the circle at distance i along the other axis, for the
  // octant steps; the rows beyond the last step take their extent from the columns.
  std::vector<int64_t> inner;
  std::vector<RimPixel> rim;
  for (int64_t i = 0; i <= ir; ++i) {
    double h = std::sqrt(std::max(0.0, r2 - double(i) * double(i)));
    if (int64_t(h + 0.5) < i) break;
    int64_t j = int64_t(h);
    inner.push_back(j);
    int weight = int(a * (h - double(j)));
    for (int sx : {-1, 1})
      for (int sy : {-1, 1})
        for (RimPixel pixel : {RimPixel{sx * i, sy * (j + 1), weight}, RimPixel{sx * (j + 1), sy * i, weight}})
          if (px + pixel.dx >= 0 && px + pixel.dx < width && py + pixel.dy >= 0 && py + pixel.dy < height)
            rim.push_back(pixel);
  }
  int64_t steps = int64_t(inner.size()) - 1;
  auto extentOfRow = [&](int64_t dy) -> int64_t {  // -1: nothing inside on this row
    dy = std::llabs(dy);
    if (dy <= steps) return inner[dy];
    // inner never grows with the step, so the columns reaching this row form a prefix.
    auto end = std::upper_bound(inner.begin(), inner.end(), dy, std::greater<int64_t>());
    return int64_t(end - inner.begin()) - 1;
  };
  int64_t reach = inner.empty() ? 0 : inner[0];
  for (int64_t dy = -reach; dy <= reach; ++dy) {
    if (py + dy < 0 || py + dy >= height) continue;
    int64_t extent = extentOfRow(dy);
    if (extent >= 0) canvas.Span(py + dy, px - extent, px + extent, a);
  }
  std::sort(rim.begin(), rim.end());
  rim.erase(std::unique(rim.begin(), rim.end()), rim.end());
  for (const RimPixel& pixel : rim)
    if (std::llabs(pixel.dx) > extentOfRow(pixel.dy))
      canvas.Plot(px + pixel.dx, py + pixel.dy, pixel.weight);
}
