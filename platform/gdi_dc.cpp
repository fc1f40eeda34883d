// Device contexts, DIB sections, object selection and block transfers.
#include "gdi_objects.h"

#include <qmc_layer.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>

namespace qmcgdi {
namespace {
// The table holds plain pointers and owns nothing: whoever deletes an object must unregister it
// first, or its handle would still be found. Its callers hold Lock(), since the set has no locking
// of its own.
std::set<Object*>& LiveObjects() {
  static std::set<Object*> objects;
  return objects;
}
// The largest DIB section the layer hands out; larger requests fail as an allocation would.
constexpr size_t kMaxDibBytes = size_t(1) << 30;
}  // namespace

// The allocation is null for a caller's surface and for the stock bitmap, so in those cases this
// frees nothing.
Bitmap::~Bitmap() { std::free(allocation); }

// Recursive, so a thread already inside one GDI call can enter another without blocking on itself.
std::recursive_mutex& Lock() {
  static std::recursive_mutex lock;
  return lock;
}

void Register(Object* object) { LiveObjects().insert(object); }
// Tells whether the object was still listed, which lets DeleteDC delete a surface only if it was
// the one to take it off the list.
bool Unregister(Object* object) { return LiveObjects().erase(object) != 0; }

// The handle is only compared with the listed pointers and not followed, so a null or unknown
// value gives nullptr instead of a bad read. The cast relies on Object being the first base of
// each record, which makes the handle and the Object address the same.
Object* FindAny(const void* handle) {
  auto found = LiveObjects().find(static_cast<Object*>(const_cast<void*>(handle)));
  return found == LiveObjects().end() ? nullptr : *found;
}

// Made on first use and kept for the life of the process. It has no pixels, so Drawable() is false
// and drawing into a new memory DC changes nothing until a DIB section is selected.
Bitmap* StockBitmap() {
  static Bitmap* stock = [] {
    auto* bitmap = new Bitmap();
    bitmap->isStock = true;
    bitmap->width = bitmap->height = 1;
    bitmap->bitsPerPixel = 1;
    Register(bitmap);
    return bitmap;
  }();
  return stock;
}

}  // namespace qmcgdi

using namespace qmcgdi;

namespace {
DeviceContext* ContextOf(HDC dc) { return Find<DeviceContext>(dc, Kind::DeviceContext); }

// Call with Lock() held. Both selection counts go up here and come down in DeleteDC or
// SelectObject; DeleteObject relies on them to refuse an object that is still in use.
DeviceContext* NewContext(Bitmap* bitmap) {
  auto* context = new DeviceContext();
  context->bitmap = bitmap;
  context->font = StockFont();
  bitmap->selections++;
  context->font->selections++;
  Register(context);
  return context;
}
}  // namespace

extern "C" {

// The DC argument is ignored: the layer has one pixel format to be compatible with.
HDC WINAPI CreateCompatibleDC(HDC) {
  std::lock_guard<std::recursive_mutex> hold(Lock());
  return reinterpret_cast<HDC>(NewContext(StockBitmap()));
}

// Wraps the caller's pixels without copying them, so they must outlive the DC or be replaced
// through QmcLayerRetargetSurfaceDC. Rows run top down, and a stride shorter than width * 4 is
// refused because the rows would overlap.
HDC QmcLayerCreateSurfaceDC(void* pixels, int width, int height, int rowStrideBytes) {
  if (!pixels || width < 1 || height < 1 || rowStrideBytes < width * 4) return nullptr;
  std::lock_guard<std::recursive_mutex> hold(Lock());
  auto* surface = new Bitmap();
  surface->firstRow = static_cast<uint8_t*>(pixels);
  surface->strideBytes = rowStrideBytes;
  surface->width = width;
  surface->height = height;
  surface->ownedByContext = true;
  Register(surface);
  return reinterpret_cast<HDC>(NewContext(surface));
}

// Points an existing surface DC at another pixel block and keeps its font, colours and background
// mode.
BOOL QmcLayerRetargetSurfaceDC(HDC dc, void* pixels, int width, int height, int rowStrideBytes) {
  if (!pixels || width < 1 || height < 1 || rowStrideBytes < width * 4) return FALSE;
  std::lock_guard<std::recursive_mutex> hold(Lock());
  DeviceContext* context = ContextOf(dc);
  // Only a surface bitmap may be redirected. Doing this to a selected DIB section would separate
  // its rows from the allocation it owns.
  if (!context || !context->bitmap->ownedByContext) return FALSE;
  Bitmap* surface = context->bitmap;
  surface->firstRow = static_cast<uint8_t*>(pixels);
  surface->strideBytes = rowStrideBytes;
  surface->width = width;
  surface->height = height;
  return TRUE;
}

BOOL WINAPI DeleteDC(HDC dc) {
  std::lock_guard<std::recursive_mutex> hold(Lock());
  DeviceContext* context = ContextOf(dc);
  if (!context) return FALSE;
  Unregister(context);
  // Gives the selections back, so that a font or DIB section that was selected here can be deleted
  // afterwards with DeleteObject.
  context->font->selections--;
  context->bitmap->selections--;
  if (context->bitmap->ownedByContext && Unregister(context->bitmap)) delete context->bitmap;
  delete context;
  return TRUE;
}

HBITMAP WINAPI CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                                DWORD) {
  // Cleared first, so every failure below leaves the caller with a null pixel pointer.
  if (bits) *bits = nullptr;
  if (!info || usage != DIB_RGB_COLORS || section) return nullptr;
  const BITMAPINFOHEADER& header = info->bmiHeader;
  // Only uncompressed 32-bit sections are made. INT32_MIN is refused because the negation below
  // would overflow.
  if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biBitCount != 32 ||
      header.biCompression != BI_RGB || header.biPlanes != 1 || header.biWidth < 1 ||
      header.biHeight == 0 || header.biHeight == INT32_MIN)
    return nullptr;
  size_t width = static_cast<size_t>(header.biWidth);
  size_t height = static_cast<size_t>(header.biHeight < 0 ? -header.biHeight : header.biHeight);
  // Dividing instead of multiplying keeps the test itself from overflowing. With a width of 1000
  // the limit is 268435456 / 1000 = 268435 rows; a width above 268435456 gives 0, which refuses
  // any height.
  if (height > kMaxDibBytes / 4 / width) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // Zeroed memory, so a new section starts with every pixel at 0.
  void* pixels = std::calloc(width * height, 4);
  if (!pixels) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto* bitmap = new Bitmap();
  bitmap->allocation = pixels;
  bitmap->width = static_cast<int>(width);
  bitmap->height = static_cast<int>(height);
  ptrdiff_t stride = static_cast<ptrdiff_t>(width * 4);
  bool bottomUp = header.biHeight > 0;
  // A positive height means bottom-up storage, so the top row lies last in memory and the stride
  // is negative. For 2 x 3 pixels the stride is 8 bytes: firstRow is at offset 16, and Row(2)
  // comes back to offset 0.
  bitmap->firstRow = static_cast<uint8_t*>(pixels) + (bottomUp ? (height - 1) * stride : 0);
  bitmap->strideBytes = bottomUp ? -stride : stride;
  std::lock_guard<std::recursive_mutex> hold(Lock());
  Register(bitmap);
  // The caller gets the lowest address of the block, which for a bottom-up section is the bottom
  // row and not firstRow.
  if (bits) *bits = pixels;
  return reinterpret_cast<HBITMAP>(bitmap);
}

// Puts the object in the DC's bitmap or font slot and returns the one it replaces, which callers
// normally keep to select back later. Null means that nothing changed.
HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object) {
  std::lock_guard<std::recursive_mutex> hold(Lock());
  DeviceContext* context = ContextOf(dc);
  Object* target = FindAny(object);
  if (!context || !target) return nullptr;
  if (auto* bitmap = dynamic_cast<Bitmap*>(target)) {
    // A bitmap lives in one device context at a time.
    if (bitmap != context->bitmap && bitmap->selections > 0 && !bitmap->isStock) return nullptr;
    Bitmap* previous = context->bitmap;
    // The old count is lowered before the new one is raised, so selecting the current bitmap again
    // leaves its count as it was.
    previous->selections--;
    bitmap->selections++;
    context->bitmap = bitmap;
    return previous;
  }
  if (auto* font = dynamic_cast<Font*>(target)) {
    Font* previous = context->font;
    previous->selections--;
    font->selections++;
    context->font = font;
    return previous;
  }
  return nullptr;
}

// Deletes fonts and bitmaps only; device contexts go through DeleteDC. Stock objects report
// success but stay, since later contexts share them.
BOOL WINAPI DeleteObject(HGDIOBJ object) {
  std::lock_guard<std::recursive_mutex> hold(Lock());
  Object* target = FindAny(object);
  if (!target || target->kind == Kind::DeviceContext) return FALSE;
  if (auto* bitmap = dynamic_cast<Bitmap*>(target)) {
    if (bitmap->isStock) return TRUE;
    if (bitmap->ownedByContext || bitmap->selections > 0) return FALSE;  // still in use
  }
  if (auto* font = dynamic_cast<Font*>(target)) {
    if (font->isStock) return TRUE;
    if (font->selections > 0) return FALSE;
  }
  Unregister(target);
  delete target;
  return TRUE;
}

// With no buffer it returns the size needed. An unknown handle gives a null target, both casts
// then yield null, and the answer is 0.
int WINAPI GetObjectA(HGDIOBJ object, int size, LPVOID buffer) {
  std::lock_guard<std::recursive_mutex> hold(Lock());
  Object* target = FindAny(object);
  if (auto* bitmap = dynamic_cast<Bitmap*>(target)) {
    if (!buffer) return sizeof(BITMAP);
    if (size < static_cast<int>(sizeof(BITMAP))) return 0;
    BITMAP info{};
    info.bmWidth = bitmap->width;
    info.bmHeight = bitmap->height;
    // Always positive, even when the rows are stored bottom-up. The 1-bit stock bitmap reports 2
    // because GDI rows of this kind are padded to whole 16-bit words.
    info.bmWidthBytes = bitmap->bitsPerPixel == 32 ? bitmap->width * 4 : 2;
    info.bmPlanes = 1;
    info.bmBitsPixel = static_cast<WORD>(bitmap->bitsPerPixel);
    // Null for a surface, whose pixels belong to the caller, and for the stock bitmap.
    info.bmBits = bitmap->allocation;
    std::memcpy(buffer, &info, sizeof info);
    return sizeof(BITMAP);
  }
  if (auto* font = dynamic_cast<Font*>(target)) {
    if (!buffer) return sizeof(LOGFONTA);
    if (size < static_cast<int>(sizeof(LOGFONTA))) return 0;
    std::memcpy(buffer, &font->logical, sizeof(LOGFONTA));
    return sizeof(LOGFONTA);
  }
  return 0;
}

// Drawing calls write the pixels before they return, so nothing is ever queued.
BOOL WINAPI GdiFlush(void) { return TRUE; }

BOOL WINAPI BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX,
                   int sourceY, DWORD rop) {
  std::lock_guard<std::recursive_mutex> hold(Lock());
  DeviceContext* to = ContextOf(destination);
  DeviceContext* from = ContextOf(source);
  if (!to || !from || rop != SRCCOPY) return FALSE;
  Bitmap* target = to->bitmap;
  Bitmap* origin = from->bitmap;
  // A bitmap without pixels, such as the stock one, counts as a successful copy of nothing.
  if (!target->Drawable() || !origin->Drawable()) return TRUE;
  // Clip against both bitmaps, moving the other side's start along with each cut.
  long long left = x, top = y, srcLeft = sourceX, srcTop = sourceY;
  long long right = left + width, bottom = top + height;
  // Copying 10 columns to x = -3 from source column 0 gives left = 0 and srcLeft = 3 while right
  // stays 7, so source columns 3 to 9 land in columns 0 to 6.
  if (left < 0) srcLeft -= left, left = 0;
  if (top < 0) srcTop -= top, top = 0;
  if (srcLeft < 0) left -= srcLeft, srcLeft = 0;
  if (srcTop < 0) top -= srcTop, srcTop = 0;
  right = std::min<long long>({right, target->width, left + origin->width - srcLeft});
  bottom = std::min<long long>({bottom, target->height, top + origin->height - srcTop});
  if (right <= left || bottom <= top) return TRUE;
  size_t rowBytes = static_cast<size_t>(right - left) * 4;
  for (long long row = 0; row < bottom - top; ++row)
    std::memmove(target->Row(static_cast<int>(top + row)) + left,
                 origin->Row(static_cast<int>(srcTop + row)) + srcLeft, rowBytes);
  return TRUE;
}

COLORREF WINAPI SetTextColor(HDC dc, COLORREF colour) {
  std::lock_guard<std::recursive_mutex> hold(Lock());
  DeviceContext* context = ContextOf(dc);
  if (!context) return CLR_INVALID;
  COLORREF previous = context->textColour;
  // Dropping the top byte means a stored colour can never equal CLR_INVALID, the error answer.
  context->textColour = colour & 0xFFFFFF;
  return previous;
}

COLORREF WINAPI GetTextColor(HDC dc) {
  std::lock_guard<std::recursive_mutex> hold(Lock());
  DeviceContext* context = ContextOf(dc);
  return context ? context->textColour : CLR_INVALID;
}

COLORREF WINAPI SetBkColor(HDC dc, COLORREF colour) {
  std::lock_guard<std::recursive_mutex> hold(Lock());
  DeviceContext* context = ContextOf(dc);
  if (!context) return CLR_INVALID;
  COLORREF previous = context->backColour;
  context->backColour = colour & 0xFFFFFF;
  return previous;
}

COLORREF WINAPI GetBkColor(HDC dc) {
  std::lock_guard<std::recursive_mutex> hold(Lock());
  DeviceContext* context = ContextOf(dc);
  return context ? context->backColour : CLR_INVALID;
}

int WINAPI SetBkMode(HDC dc, int mode) {
  std::lock_guard<std::recursive_mutex> hold(Lock());
  DeviceContext* context = ContextOf(dc);
  // Zero is neither of the two modes, so callers can tell a failure from a previous mode.
  if (!context || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  int previous = context->backMode;
  context->backMode = mode;
  return previous;
}

int WINAPI GetBkMode(HDC dc) {
  std::lock_guard<std::recursive_mutex> hold(Lock());
  DeviceContext* context = ContextOf(dc);
  return context ? context->backMode : 0;
}

// Counts what callers have yet to delete; stock objects are left out because they are never freed.
// A surface DC counts as two, the context and its bitmap.
long QmcLayerLiveGdiObjects(void) {
  std::lock_guard<std::recursive_mutex> hold(Lock());
  long count = 0;
  for (Object* object : LiveObjects()) {
    auto* bitmap = dynamic_cast<Bitmap*>(object);
    auto* font = dynamic_cast<Font*>(object);
    if ((bitmap && bitmap->isStock) || (font && font->isStock)) continue;
    ++count;
  }
  return count;
}

}  // extern "C"
