// Internal records behind the GDI handles of the layer. Every handle points at one of these;
// a handle is valid while it is listed in the live-object table (see gdi_dc.cpp).
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

struct FT_FaceRec_;

namespace qmcgdi {

enum class Kind { DeviceContext, Bitmap, Font };

struct Object {
  explicit Object(Kind k) : kind(k) {}
  virtual ~Object() = default;
  Kind kind;
  int selections = 0;  // device contexts that have this object selected
};

// 32-bit pixels; row 0 is the top row wherever it lies in memory (stride may be negative).
struct Bitmap : Object {
  Bitmap() : Object(Kind::Bitmap) {}
  ~Bitmap() override;
  uint8_t* firstRow = nullptr;
  ptrdiff_t strideBytes = 0;
  int width = 0;
  int height = 0;
  int bitsPerPixel = 32;
  void* allocation = nullptr;   // owned pixel block, or none for a caller's surface
  bool isStock = false;         // the 1 x 1 monochrome bitmap of a new memory DC
  bool ownedByContext = false;  // a surface bitmap that lives and dies with its DC

  uint32_t* Row(int y) const { return reinterpret_cast<uint32_t*>(firstRow + y * strideBytes); }
  bool Drawable() const { return firstRow && bitsPerPixel == 32 && width > 0 && height > 0; }
};

struct Glyph {
  int advance = 0;  // whole pixels
  int left = 0;     // from the pen to the first column of the coverage map
  int top = 0;      // from the baseline up to the first row of the coverage map
  int width = 0;
  int height = 0;
  std::vector<uint8_t> coverage;  // width x height, 0..255
};

struct Font : Object {
  Font() : Object(Kind::Font) {}
  ~Font() override;
  LOGFONTA logical{};
  TEXTMETRICA metrics{};
  FT_FaceRec_* face = nullptr;
  bool monochrome = false;
  bool isStock = false;
  std::map<char32_t, Glyph> glyphs;  // rendered on first use

  const Glyph& GlyphFor(char32_t code);
};

struct DeviceContext : Object {
  DeviceContext() : Object(Kind::DeviceContext) {}
  Bitmap* bitmap = nullptr;
  Font* font = nullptr;
  COLORREF textColour = 0x000000;
  COLORREF backColour = 0xFFFFFF;
  int backMode = OPAQUE;
};

// One lock for every GDI call: objects are shared between threads only through handles.
std::recursive_mutex& Lock();
void Register(Object* object);
bool Unregister(Object* object);
template <typename T>
T* Find(const void* handle, Kind kind);
Object* FindAny(const void* handle);
Font* StockFont();
Bitmap* StockBitmap();
Font* MakeFont(const LOGFONTA& logical);

template <typename T>
T* Find(const void* handle, Kind kind) {
  Object* object = FindAny(handle);
  return object && object->kind == kind ? static_cast<T*>(object) : nullptr;
}

}  // namespace qmcgdi
