// Draws the knob film strip (60 frames of 200 x 200, stacked vertically) with the raster
// operations and writes it as an 8-bit RGBA PNG. Usage: qmc_knobgen <output.png>
#include <png.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "raster/GFX_MemBitmap.h"
#include "raster/RasterOps.h"

namespace {
// DrawFrame's radii are plain pixel numbers chosen to fit this side, so a change here needs them
// changed as well.
constexpr int kFrameSide = 200;
constexpr int kFrames = 60;
constexpr float kSweepDegrees = 270.0f;  // from 7:30 round to 4:30
constexpr float kPi = 3.14159265358979f;

// The y axis of the bitmap points down, so growing degrees turn clockwise: 90 degrees become 0
// radians, the point to the right of the centre.
void PointAt(float centreX, float centreY, float radius, float degrees, float& x, float& y) {
  float radians = (degrees - 90.0f) * kPi / 180.0f;  // 0 degrees points straight up
  x = centreX + radius * std::cos(radians);
  y = centreY + radius * std::sin(radians);
}

// A thick anti-aliased stroke made of discs laid one pixel apart.
void Stroke(GFX_IBitmap* bitmap, float x1, float y1, float x2, float y2, float halfWidth,
            PackedColour colour) {
  float length = std::hypot(x2 - x1, y2 - y1);
  // The added 1 keeps steps above zero, so a stroke of no length does not divide by zero, and
  // keeps the gap between discs under a pixel: a length of 10.5 gives 11 steps and 12 discs, both
  // ends included.
  int steps = static_cast<int>(length) + 1;
  for (int k = 0; k <= steps; ++k) {
    float t = static_cast<float>(k) / static_cast<float>(steps);
    FillDisc(bitmap, x1 + (x2 - x1) * t, y1 + (y2 - y1) * t, halfWidth, colour, 1.0f, BlendCopy);
  }
}

// Draws from back to front, each layer over the ones before, so the order of the calls matters.
// The discs go into the whole strip, not into a clipped frame: frame 2 is centred at y = 500, and
// the farthest mark, a tick end at 97 plus 1.2, stays within the 100 pixels to the frame's edge.
void DrawFrame(GFX_IBitmap* strip, int frame) {
  float cx = kFrameSide / 2.0f, cy = frame * kFrameSide + kFrameSide / 2.0f;
  FillDisc(strip, cx + 1, cy + 3, 88, 0x50000000, 1.0f, BlendCopy);  // soft shadow
  FillDisc(strip, cx, cy, 84, 0xFF24272C, 1.0f, BlendCopy);          // outer ring
  // The face: lighter discs stacked toward the upper left suggest light from there.
  for (int ring = 0; ring < 12; ++ring) {
    // Over the 12 rings the shade runs from 56 to 100, so even the blue part, 106 at most, fits a
    // byte. The radius shrinks by 3 a ring while the centre moves about 1.3, so each disc lies
    // inside the one before.
    int shade = 0x38 + ring * 4;
    PackedColour colour = PackColour(0xFF, shade, shade + 2, shade + 6);
    float shift = ring * 0.9f;
    FillDisc(strip, cx - shift, cy - shift, 74.0f - ring * 3.0f, colour, 1.0f, BlendCopy);
  }
  // Eleven ticks, 27 degrees apart from -135 to 135; tick 5 is straight up.
  for (int tick = 0; tick <= 10; ++tick) {
    float angle = -kSweepDegrees / 2 + kSweepDegrees * tick / 10.0f;
    float x1, y1, x2, y2;
    PointAt(cx, cy, 89, angle, x1, y1);
    PointAt(cx, cy, 97, angle, x2, y2);
    Stroke(strip, x1, y1, x2, y2, 1.2f, 0xFFB4B8C0);
  }
  // Divided by one less than the frame count so that frame 0 stands at -135 and frame 59 exactly
  // at 135, on the first and last ticks.
  float angle = -kSweepDegrees / 2 + kSweepDegrees * frame / float(kFrames - 1);
  float x1, y1, x2, y2;
  PointAt(cx, cy, 22, angle, x1, y1);
  PointAt(cx, cy, 68, angle, x2, y2);
  Stroke(strip, x1, y1, x2, y2, 3.5f, 0xFFFF9A2E);  // the pointer
  FillDisc(strip, cx, cy, 12, 0xFF1E2024, 1.0f, BlendCopy);
}

bool WritePng(GFX_IBitmap* bitmap, const char* path) {
  FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // Made before setjmp, so it is already alive when a libpng error jumps back and is freed by the
  // normal return.
  std::vector<png_byte> row(static_cast<size_t>(bitmap->Width()) * 4);
  // A missing png leaves info null too, and the test then stops before png_jmpbuf touches it.
  // Errors in the libpng calls below come back to this line with a non-zero value and take the
  // same way out.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, bitmap->Width(), bitmap->Height(), 8, PNG_COLOR_TYPE_RGB_ALPHA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < bitmap->Height(); ++y) {
    // RowStride counts pixels, as it steps a PackedColour pointer.
    const PackedColour* pixels = bitmap->PixelData() + static_cast<ptrdiff_t>(y) * bitmap->RowStride();
    for (int x = 0; x < bitmap->Width(); ++x) {
      // Turns a packed pixel with alpha in its top byte into R, G, B, A bytes: 0xFFFF9A2E becomes
      // FF 9A 2E FF.
      row[x * 4 + 0] = static_cast<png_byte>(pixels[x] >> 16);
      row[x * 4 + 1] = static_cast<png_byte>(pixels[x] >> 8);
      row[x * 4 + 2] = static_cast<png_byte>(pixels[x]);
      row[x * 4 + 3] = static_cast<png_byte>(pixels[x] >> 24);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Closing writes out what is still buffered, so a full disk may show up here first.
  return std::fclose(file) == 0;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output.png>\n", argv[0]);
    return 2;
  }
  GFX_MemBitmap strip(kFrameSide, kFrameSide * kFrames);
  if (!strip.PixelData()) return 1;
  FillRectangle(&strip, 0, 0, strip.Width(), strip.Height(), 0x00000000, 1.0f, BlendCopy);
  for (int frame = 0; frame < kFrames; ++frame) DrawFrame(&strip, frame);
  if (!WritePng(&strip, argv[1])) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
    return 1;
  }
  return 0;
}
