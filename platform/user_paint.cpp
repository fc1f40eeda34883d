// Invalid areas, painting and the pixels each window shows.
#include "platform/screen_backend.h"
#include "platform/user_state.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>

namespace qmcuser {

// The pixels of a window, 0xAARRGGBB, rows top-down, with a device context of the drawing
// half over them: BitBlt to the window's DC writes here, and tests read it.
// The block keeps its capacity: a window that shrinks keeps its rows where they are and a
// window that grows back within the block only blackens what it exposes, so a drag that
// resizes a window on every step neither allocates nor touches the unchanged pixels.
struct Surface {
  int width = 0;   // the shown size
  int height = 0;
  int stride = 0;  // words from one row to the next; the block's width
  int rows = 0;    // the block's height
  std::unique_ptr<DWORD[]> pixels;  // stride x rows; only the shown area is initialised
  std::vector<DWORD> packed;        // the shown area, width words per row, for readers
  HDC dc = nullptr;                 // over the shown area; none while it is empty
  ~Surface() {
    if (dc != nullptr) DeleteDC(dc);
  }
  DWORD* Row(int y) { return pixels.get() + static_cast<size_t>(y) * stride; }
};

constexpr DWORD kUnpaintedPixel = 0xFF000000u;

static bool IsEmptyRect(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

void InvalidArea::Add(const RECT& r) {
  if (IsEmptyRect(r)) return;
  Subtract(r);
  rects_.push_back(r);
}

void InvalidArea::Subtract(const RECT& cut) {
  if (IsEmptyRect(cut)) return;
  std::vector<RECT> kept;
  for (const RECT& r : rects_) {
    RECT overlap = {std::max(r.left, cut.left), std::max(r.top, cut.top), std::min(r.right, cut.right),
                    std::min(r.bottom, cut.bottom)};
    if (IsEmptyRect(overlap)) {
      kept.push_back(r);
      continue;
    }
    // Up to four bands remain: above, below, left and right of the overlap.
    RECT bands[4] = {{r.left, r.top, r.right, overlap.top},
                     {r.left, overlap.bottom, r.right, r.bottom},
                     {r.left, overlap.top, overlap.left, overlap.bottom},
                     {overlap.right, overlap.top, r.right, overlap.bottom}};
    for (const RECT& band : bands)
      if (!IsEmptyRect(band)) kept.push_back(band);
  }
  rects_.swap(kept);
}

RECT InvalidArea::Bounds() const {
  RECT bounds = {0, 0, 0, 0};
  bool first = true;
  for (const RECT& r : rects_) {
    if (first) {
      bounds = r;
      first = false;
      continue;
    }
    bounds.left = std::min(bounds.left, r.left);
    bounds.top = std::min(bounds.top, r.top);
    bounds.right = std::max(bounds.right, r.right);
    bounds.bottom = std::max(bounds.bottom, r.bottom);
  }
  return bounds;
}

static Surface* EnsureSurface(Window& window);
static void FillArea(Surface& surface, int left, int top, int right, int bottom, DWORD colour);

void DropSurface(Window& window) { window.surface.reset(); }

void FillSurface(Window& window, const RECT& area, DWORD colour) {
  Surface* surface = EnsureSurface(window);
  if (surface->width == 0 || surface->height == 0) return;
  FillArea(*surface, std::max<LONG>(area.left, 0), std::max<LONG>(area.top, 0), std::min<LONG>(area.right, surface->width),
           std::min<LONG>(area.bottom, surface->height), colour);
}

const DWORD* SurfaceRows(Window& window, int* width, int* height, int* stride) {
  if (!window.surface || window.surface->width == 0 || window.surface->height == 0) return nullptr;
  *width = window.surface->width;
  *height = window.surface->height;
  *stride = window.surface->stride;
  return window.surface->pixels.get();
}

static void FillArea(Surface& surface, int left, int top, int right, int bottom, DWORD colour) {
  if (right <= left) return;
  for (int y = top; y < bottom; ++y) std::fill(surface.Row(y) + left, surface.Row(y) + right, colour);
}

// Blackens the columns [left, right) of the rows [top, bottom).
static void FillUnpainted(Surface& surface, int left, int top, int right, int bottom) {
  FillArea(surface, left, top, right, bottom, kUnpaintedPixel);
}

// Gives the surface the size (width, height), as a resized window keeps what it showed at
// the top left and shows black where it grew. A block that is replaced goes to `retired`,
// for the caller to free once the DC no longer points into it. Returns false when the block
// cannot be had.
static bool ResizeSurface(Surface& surface, int width, int height, std::unique_ptr<DWORD[]>& retired) {
  const int keptWidth = std::min(width, surface.width), keptHeight = std::min(height, surface.height);
  if (width > surface.stride || height > surface.rows) {
    const int stride = std::max(width, surface.stride), rows = std::max(height, surface.rows);
    std::unique_ptr<DWORD[]> block(new (std::nothrow) DWORD[static_cast<size_t>(stride) * rows]);
    if (!block) return false;
    for (int y = 0; y < keptHeight; ++y)
      std::copy_n(surface.Row(y), keptWidth, block.get() + static_cast<size_t>(y) * stride);
    retired = std::move(surface.pixels);
    surface.pixels = std::move(block);
    surface.stride = stride;
    surface.rows = rows;
  }
  // Rows and columns outside the kept area may hold what the window showed before it last
  // shrank, or nothing at all: blacken what is now exposed.
  FillUnpainted(surface, keptWidth, 0, width, keptHeight);
  FillUnpainted(surface, 0, keptHeight, width, height);
  surface.width = width;
  surface.height = height;
  return true;
}

static Surface* EnsureSurface(Window& window) {
  if (!window.surface) window.surface = std::make_shared<Surface>();
  Surface& surface = *window.surface;
  if (surface.width == window.width && surface.height == window.height) return &surface;
  const int width = std::max(window.width, 0), height = std::max(window.height, 0);
  std::unique_ptr<DWORD[]> retired;
  if (width == 0 || height == 0 || !ResizeSurface(surface, width, height, retired)) {
    surface.width = surface.height = 0;
    if (surface.dc != nullptr) DeleteDC(surface.dc);
    surface.dc = nullptr;
    return &surface;
  }
  // The DC keeps its handle over the new size, as a window's DC does on Windows.
  const int strideBytes = surface.stride * static_cast<int>(sizeof(DWORD));
  DWORD* pixels = surface.pixels.get();
  if (surface.dc == nullptr || !QmcLayerRetargetSurfaceDC(surface.dc, pixels, width, height, strideBytes)) {
    if (surface.dc != nullptr) DeleteDC(surface.dc);
    surface.dc = QmcLayerCreateSurfaceDC(pixels, width, height, strideBytes);
  }
  return &surface;
}

// The shown area with width words per row: the block itself when its rows are that wide,
// else a copy taken now.
static const DWORD* PackedPixels(Surface& surface) {
  if (surface.width == 0 || surface.height == 0) return nullptr;
  if (surface.stride == surface.width) return surface.pixels.get();
  surface.packed.resize(static_cast<size_t>(surface.width) * surface.height);
  for (int y = 0; y < surface.height; ++y)
    std::copy_n(surface.Row(y), surface.width, surface.packed.data() + static_cast<size_t>(y) * surface.width);
  return surface.packed.data();
}

}  // namespace qmcuser

using namespace qmcuser;

extern "C" {

BOOL WINAPI InvalidateRect(HWND handle, const RECT* rect, BOOL) {
  Lock lock(Layer().mutex);
  Window* window = Find(handle);
  if (window == nullptr) return FALSE;
  RECT all = {0, 0, window->width, window->height};
  RECT r = rect ? *rect : all;
  r = {std::max<LONG>(r.left, 0), std::max<LONG>(r.top, 0), std::min(r.right, all.right), std::min(r.bottom, all.bottom)};
  window->invalid.Add(r);
  return TRUE;
}

BOOL WINAPI ValidateRect(HWND handle, const RECT* rect) {
  Lock lock(Layer().mutex);
  Window* window = Find(handle);
  if (window == nullptr) return FALSE;
  if (rect == nullptr)
    window->invalid.Clear();
  else
    window->invalid.Subtract(*rect);
  return TRUE;
}

BOOL WINAPI UpdateWindow(HWND handle) {
  bool dirty;
  {
    Lock lock(Layer().mutex);
    Window* window = Find(handle);
    if (window == nullptr) return FALSE;
    dirty = !window->invalid.Empty();
  }
  if (dirty) SendMessageA(handle, WM_PAINT, 0, 0);
  return TRUE;
}

BOOL WINAPI GetUpdateRect(HWND handle, LPRECT rect, BOOL) {
  Lock lock(Layer().mutex);
  Window* window = Find(handle);
  if (window == nullptr) return FALSE;
  RECT bounds = window->invalid.Bounds();
  if (rect != nullptr) *rect = bounds;
  return !window->invalid.Empty();
}

HDC WINAPI BeginPaint(HWND handle, LPPAINTSTRUCT paint) {
  Lock lock(Layer().mutex);
  Window* window = Find(handle);
  if (window == nullptr || paint == nullptr) return nullptr;
  *paint = PAINTSTRUCT();
  paint->hdc = EnsureSurface(*window)->dc;
  paint->rcPaint = window->invalid.Bounds();
  window->invalid.Clear();
  return paint->hdc;
}

BOOL WINAPI EndPaint(HWND handle, const PAINTSTRUCT* paint) {
  std::shared_ptr<ScreenLoop> screen;
  {
    Lock lock(Layer().mutex);
    Window* window = Find(handle);
    if (window == nullptr) return FALSE;
    screen = window->screen;
  }
  if (screen && paint != nullptr) ScreenPresent(*screen, handle, paint->rcPaint);
  return TRUE;
}

// GetDC(NULL) is the screen: a 1 x 1 surface that only answers GetDeviceCaps.
HDC WINAPI GetDC(HWND handle) {
  Lock lock(Layer().mutex);
  if (handle == nullptr) {
    static Surface* screen = nullptr;
    if (screen == nullptr) {
      screen = new Surface();
      screen->width = screen->height = screen->stride = screen->rows = 1;
      screen->pixels.reset(new DWORD[1]{0});
      screen->dc = QmcLayerCreateSurfaceDC(screen->pixels.get(), 1, 1, 4);
      Layer().screenDc = screen->dc;
    }
    return screen->dc;
  }
  Window* window = Find(handle);
  if (window == nullptr) return nullptr;
  return EnsureSurface(*window)->dc;
}

int WINAPI ReleaseDC(HWND, HDC dc) { return dc != nullptr ? 1 : 0; }

// Screen queries the drawing half leaves to the window half, which describes the screen.
int WINAPI GetDeviceCaps(HDC dc, int index) {
  Lock lock(Layer().mutex);
  if (dc == nullptr) return 0;
  switch (index) {
    case LOGPIXELSX:
      return Layer().dpiX;
    case LOGPIXELSY:
      return Layer().dpiY;
    case HORZRES:
      return Layer().workArea.right;
    case VERTRES:
      return Layer().workArea.bottom;
    default:
      return 0;
  }
}

HGDIOBJ WINAPI GetStockObject(int index) {
  // Stock objects are never deleted; only the DC brush is asked for, and nothing draws with it here.
  return index == DC_BRUSH ? reinterpret_cast<HGDIOBJ>(static_cast<uintptr_t>(0x5700 + index)) : nullptr;
}

const DWORD* QmcLayerWindowPixels(HWND handle, int* width, int* height) {
  Lock lock(Layer().mutex);
  Window* window = Find(handle);
  if (window == nullptr || !window->surface) return nullptr;
  if (width) *width = window->surface->width;
  if (height) *height = window->surface->height;
  return PackedPixels(*window->surface);
}

BOOL QmcLayerSaveWindowPng(HWND handle, LPCSTR path) {
  int width = 0, height = 0;
  const DWORD* pixels = QmcLayerWindowPixels(handle, &width, &height);
  if (pixels == nullptr || path == nullptr || width <= 0 || height <= 0) return FALSE;
  FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return FALSE;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  std::vector<png_byte> row(static_cast<size_t>(width) * 3);
  bool ok = png != nullptr && info != nullptr;
  if (ok && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        DWORD p = pixels[static_cast<size_t>(y) * width + x];
        row[x * 3] = static_cast<png_byte>(p >> 16);
        row[x * 3 + 1] = static_cast<png_byte>(p >> 8);
        row[x * 3 + 2] = static_cast<png_byte>(p);
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
  } else {
    ok = false;
  }
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  return std::fclose(file) == 0 && ok;
}

}  // extern "C"
