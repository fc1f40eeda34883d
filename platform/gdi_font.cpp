// Fonts: fontconfig picks the face file (falling back to its best match for a face that is
// not installed) and FreeType sizes and rasterises it. Glyphs are rendered once per font.
#include "gdi_objects.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>

#include <cmath>
#include <cstring>
#include <string>

namespace qmcgdi {
namespace {
constexpr int kDefaultCellHeight = 16;  // a height of 0 asks for the default size

// One FreeType instance serves all fonts and is never shut down. If it cannot start, the null
// result is remembered and MakeFont fails each time.
FT_Library Library() {
  static FT_Library library = [] {
    FT_Library made = nullptr;
    if (FT_Init_FreeType(&made) != 0) made = nullptr;
    return made;
  }();
  return library;
}

// Finds the file and face index fontconfig offers for the logical font.
bool MatchFaceFile(const LOGFONTA& logical, std::string& file, int& index) {
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return false;
  // One byte longer than the field, so a face name that fills lfFaceName completely is still
  // terminated.
  char face[LF_FACESIZE + 1] = {};
  std::memcpy(face, logical.lfFaceName, LF_FACESIZE);
  if (face[0]) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(face));
  // Added after the requested family and therefore weaker: it decides only when the first name
  // does not, or when no name was given.
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
  int weight = logical.lfWeight > 0 ? logical.lfWeight : FW_NORMAL;
  // Logical font weights follow the OpenType scale while fontconfig has its own; normal weight 400
  // becomes 80.
  FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
  FcPatternAddInteger(pattern, FC_SLANT, logical.lfItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  // Both substitutions must run before FcFontMatch, which expects a pattern with the
  // configuration's rules and the defaults already filled in.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return false;
  FcChar8* path = nullptr;
  bool found = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path;
  if (found) {
    // The path belongs to the match, so it is copied before the match is destroyed.
    file = reinterpret_cast<const char*>(path);
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
  }
  FcPatternDestroy(match);
  return found;
}

// Sizes the face so that a positive height is the cell (ascent + descent) and a negative one
// the em, as GDI does, and fills the text metrics from the face's Windows metrics.
bool SizeFace(Font& font) {
  FT_Face face = font.face;
  // Null when the face has no OS/2 table. The ascender and descender of the face then stand in, as
  // they do for a Windows metric of zero; the descender is negated because FreeType gives it as a
  // negative number.
  const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  double ascentUnits = os2 && os2->usWinAscent ? os2->usWinAscent : face->ascender;
  double descentUnits = os2 && os2->usWinDescent ? os2->usWinDescent : -face->descender;
  double units = face->units_per_EM ? face->units_per_EM : 1000;
  // Guards the division below, where this sum is the divisor.
  if (ascentUnits + descentUnits <= 0) return false;
  int requested = font.logical.lfHeight;
  if (requested == 0) requested = kDefaultCellHeight;
  if (requested > 16384 || requested < -16384) return false;
  // A height of 16 on a face with 2048 units per em, ascent 1875 and descent 525 gives 16 * 2048 /
  // 2400 = 13.65 pixels of em. A height of -12 gives an em of 12 directly.
  double em = requested > 0 ? requested * units / (ascentUnits + descentUnits) : -requested;
  // The size is passed in 1/64 point. At 72 dpi one point is one pixel, so the em goes in as
  // pixels, and a width of 0 means the same as the height.
  if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(em * 64)), 72, 72) != 0)
    return false;
  TEXTMETRICA& metrics = font.metrics;
  double scale = em / units;
  metrics.tmAscent = std::lround(ascentUnits * scale);
  // For a cell height the descent is what the ascent leaves, so the two add up to the request. In
  // the example above, 12.5 and 3.5 would round to 13 and 4, a cell of 17; subtracting gives 3 and
  // keeps 16.
  metrics.tmDescent = requested > 0 ? requested - metrics.tmAscent : std::lround(descentUnits * scale);
  metrics.tmHeight = metrics.tmAscent + metrics.tmDescent;
  metrics.tmInternalLeading = std::max<LONG>(0, metrics.tmHeight - static_cast<LONG>(std::lround(em)));
  metrics.tmExternalLeading = 0;
  metrics.tmAveCharWidth = std::lround((os2 ? os2->xAvgCharWidth : units / 2) * scale);
  metrics.tmMaxCharWidth = std::lround(face->max_advance_width * scale);
  metrics.tmWeight = font.logical.lfWeight > 0 ? font.logical.lfWeight : FW_NORMAL;
  metrics.tmDigitizedAspectX = metrics.tmDigitizedAspectY = 96;
  // The character range and the default and break characters are fixed values and are not read
  // from the face.
  metrics.tmFirstChar = 0x20;
  metrics.tmLastChar = 0xFF;
  metrics.tmDefaultChar = '?';
  metrics.tmBreakChar = ' ';
  metrics.tmItalic = font.logical.lfItalic ? 1 : 0;
  metrics.tmUnderlined = font.logical.lfUnderline ? 1 : 0;
  metrics.tmStruckOut = font.logical.lfStrikeOut ? 1 : 0;
  metrics.tmPitchAndFamily = 0x07;  // variable pitch, vector, TrueType
  metrics.tmCharSet = font.logical.lfCharSet;
  return true;
}

// Unpacks FreeType's bitmap into one byte per pixel with no padding between rows. DrawGlyph
// depends on that layout, as it steps through the rows by glyph.width.
void CopyCoverage(const FT_Bitmap& source, Glyph& glyph) {
  glyph.width = static_cast<int>(source.width);
  glyph.height = static_cast<int>(source.rows);
  glyph.coverage.assign(static_cast<size_t>(glyph.width) * glyph.height, 0);
  for (int y = 0; y < glyph.height; ++y) {
    const unsigned char* row = source.buffer + static_cast<ptrdiff_t>(y) * source.pitch;
    for (int x = 0; x < glyph.width; ++x) {
      // Monochrome rows hold eight pixels a byte, leftmost in the highest bit: x = 10 reads byte
      // 1, shifted right by 5. Set bits become 255, so blending treats both kinds of bitmap alike.
      uint8_t value = source.pixel_mode == FT_PIXEL_MODE_MONO
                          ? ((row[x >> 3] >> (7 - (x & 7))) & 1) * 255
                          : row[x];
      glyph.coverage[static_cast<size_t>(y) * glyph.width + x] = value;
    }
  }
}
}  // namespace

Font::~Font() {
  if (face) FT_Done_Face(face);
}

// Renders a character on first request and answers from the map afterwards. The reference stays
// valid while more glyphs are added, because std::map does not move its elements.
const Glyph& Font::GlyphFor(char32_t code) {
  auto found = glyphs.find(code);
  if (found != glyphs.end()) return found->second;
  // The entry is stored before anything can fail, so a character that cannot be loaded stays an
  // empty glyph with no advance and is not tried again.
  Glyph& glyph = glyphs[code];
  if (code < 0x20 || !face) return glyph;  // control characters take no room
  // FT_LOAD_RENDER leaves a finished bitmap in the slot; the target picks the hinting and decides
  // between 1-bit and grey output.
  FT_Int32 flags = FT_LOAD_RENDER | (monochrome ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_LIGHT);
  if (FT_Load_Char(face, code, flags) != 0) return glyph;
  FT_GlyphSlot slot = face->glyph;
  // Rounds from 1/64 pixel to whole pixels: 600 becomes 632 >> 6 = 9, and 610 becomes 642 >> 6 =
  // 10.
  glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
  glyph.left = slot->bitmap_left;
  glyph.top = slot->bitmap_top;
  // The face has a single slot that the next load overwrites, so the coverage has to be copied out
  // now.
  CopyCoverage(slot->bitmap, glyph);
  return glyph;
}

// Returns a font that is not registered yet, or null if no face file is found, opened and sized.
// The caller registers it, which is what turns it into a valid handle.
Font* MakeFont(const LOGFONTA& logical) {
  std::string file;
  int index = 0;
  if (!Library() || !MatchFaceFile(logical, file, index)) return nullptr;
  auto* font = new Font();
  font->logical = logical;
  font->monochrome = logical.lfQuality == NONANTIALIASED_QUALITY;
  if (FT_New_Face(Library(), file.c_str(), index, &font->face) != 0) {
    // Makes sure the destructor does not try to close a face that was never opened.
    font->face = nullptr;
    delete font;
    return nullptr;
  }
  if (!SizeFace(*font)) {
    delete font;
    return nullptr;
  }
  return font;
}

// Never null, which NewContext relies on. The first call registers the font, so it has to be made
// with Lock() held.
Font* StockFont() {
  static Font* stock = [] {
    LOGFONTA logical{};
    logical.lfHeight = kDefaultCellHeight;
    logical.lfWeight = FW_NORMAL;
    Font* font = MakeFont(logical);
    if (!font) font = new Font();  // no fonts at all: text measures and draws as empty
    font->isStock = true;
    Register(font);
    return font;
  }();
  return stock;
}

}  // namespace qmcgdi

using namespace qmcgdi;

extern "C" {

HFONT WINAPI CreateFontIndirectA(const LOGFONTA* logical) {
  if (!logical) return nullptr;
  // Taken before MakeFont, so the lock also covers the work with fontconfig and the shared
  // FreeType library.
  std::lock_guard<std::recursive_mutex> hold(Lock());
  Font* font = MakeFont(*logical);
  if (!font) return nullptr;
  Register(font);
  return reinterpret_cast<HFONT>(font);
}

HFONT WINAPI CreateFontA(int height, int width, int escapement, int orientation, int weight,
                         DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet,
                         DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                         DWORD pitchAndFamily, LPCSTR face) {
  // Width, escapement and orientation are kept but not applied: text is always drawn upright
  // at the face's own proportions.
  LOGFONTA logical{};
  logical.lfHeight = height;
  logical.lfWidth = width;
  logical.lfEscapement = escapement;
  logical.lfOrientation = orientation;
  logical.lfWeight = weight;
  // Compared with zero before narrowing: a value such as 0x100 cast straight to BYTE would turn
  // into 0.
  logical.lfItalic = static_cast<BYTE>(italic != 0);
  logical.lfUnderline = static_cast<BYTE>(underline != 0);
  logical.lfStrikeOut = static_cast<BYTE>(strikeOut != 0);
  logical.lfCharSet = static_cast<BYTE>(charSet);
  logical.lfOutPrecision = static_cast<BYTE>(outPrecision);
  logical.lfClipPrecision = static_cast<BYTE>(clipPrecision);
  logical.lfQuality = static_cast<BYTE>(quality);
  logical.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
  // The structure starts zeroed and at most LF_FACESIZE - 1 bytes are copied, so a longer name is
  // cut but still terminated.
  if (face) std::strncpy(logical.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirectA(&logical);
}

HFONT WINAPI CreateFontW(int height, int width, int escapement, int orientation, int weight,
                         DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet,
                         DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                         DWORD pitchAndFamily, LPCWSTR face) {
  // The name is passed on as UTF-8, the encoding fontconfig expects. If the conversion fails or
  // does not fit, the name is emptied and the match falls back to the generic family.
  char narrow[LF_FACESIZE * 4] = {};
  if (face && WideCharToMultiByte(CP_UTF8, 0, face, -1, narrow, sizeof narrow, nullptr, nullptr) == 0)
    narrow[0] = 0;
  return CreateFontA(height, width, escapement, orientation, weight, italic, underline, strikeOut,
                     charSet, outPrecision, clipPrecision, quality, pitchAndFamily, narrow);
}

BOOL WINAPI GetTextMetricsA(HDC dc, LPTEXTMETRICA metrics) {
  std::lock_guard<std::recursive_mutex> hold(Lock());
  auto* context = Find<DeviceContext>(dc, Kind::DeviceContext);
  if (!context || !metrics) return FALSE;
  *metrics = context->font->metrics;
  return TRUE;
}

}  // extern "C"

// fontconfig's configuration parser loses one small block while loading its files; tell the
// leak checker of sanitizer builds about it so our own leaks stay visible. Unused otherwise.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
  // LeakSanitizer looks this function up by name; the text holds one suppression per line, matched
  // here against the library in the allocation's stack.
  return "leak:libfontconfig.so\n";
}
