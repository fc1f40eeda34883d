// Guards the kernel and GDI half of the Linux Win32 layer: UTF conversion, registry,
// resources, fonts and DrawText (measuring agrees with drawing).
#include <gtest/gtest.h>

#include <windows.h>
#include <qmc_layer.h>

#include <string>

#include "raster/GFX_SysBitmap.h"

namespace {
// Ink bounds of everything that differs from the background colour.
RECT InkBounds(GFX_SysBitmap& bitmap, PackedColour background) {
  // Starts inside out, so the first differing pixel sets all four edges and a blank bitmap keeps
  // right and bottom at -1. The top byte of a pixel is ignored in the comparison.
  RECT ink{bitmap.Width(), bitmap.Height(), -1, -1};
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x)
      if ((bitmap.PixelData()[y * bitmap.RowStride() + x] & 0xFFFFFF) != (background & 0xFFFFFF)) {
        ink.left = std::min<LONG>(ink.left, x), ink.top = std::min<LONG>(ink.top, y);
        // Right and bottom are exclusive: a single pixel at (3, 4) gives 3, 4, 4, 5.
        ink.right = std::max<LONG>(ink.right, x + 1), ink.bottom = std::max<LONG>(ink.bottom, y + 1);
      }
  return ink;
}

// Fills the whole storage, including any padding between the width and the row stride.
void Clear(GFX_SysBitmap& bitmap, PackedColour colour) {
  for (int k = 0; k < bitmap.RowStride() * bitmap.Height(); ++k) bitmap.PixelData()[k] = colour;
}
}  // namespace

TEST(Win32Layer, Utf8ToUtf16FollowsTheWin32Rules) {
  struct Case {
    const char* text;
    // With -1 the text runs to its zero byte, which is converted as well: "abc" gives four units.
    int length;
    DWORD flags;
    std::u16string expected;  // empty: the call fails
  } cases[] = {
      {"abc", -1, 0, std::u16string(u"abc") + u'\0'},
      {"abc", 2, 0, u"ab"},
      {"\xC3\xA9", 2, MB_ERR_INVALID_CHARS, u"\u00E9"},
      {"\xF0\x9F\x98\x80", 4, MB_ERR_INVALID_CHARS, u"\U0001F600"},
      {"\xC3\x28", 2, MB_ERR_INVALID_CHARS, u""},
      {"\xC3\x28", 2, 0, u"\uFFFD("},
      {"\xED\xA0\x80", 3, MB_ERR_INVALID_CHARS, u""},  // an encoded surrogate
      {"\xC0\xAF", 2, MB_ERR_INVALID_CHARS, u""},      // overlong
      {"\xE2\x82", 2, MB_ERR_INVALID_CHARS, u""},      // cut short
  };
  for (const Case& c : cases) {
    WCHAR out[16] = {};
    // The measuring call with no buffer must agree with the real conversion, including 0 for
    // rejected input.
    int needed = MultiByteToWideChar(CP_UTF8, c.flags, c.text, c.length, nullptr, 0);
    int written = MultiByteToWideChar(CP_UTF8, c.flags, c.text, c.length, out, 16);
    EXPECT_EQ(needed, int(c.expected.size())) << c.text;
    EXPECT_EQ(std::u16string(out, written > 0 ? written : 0), c.expected) << c.text;
  }
  // Three units do not fit in one, so the call returns 0 and sets the error instead of cutting the
  // text.
  WCHAR tiny[1];
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", 3, tiny, 1), 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
  // A length of zero is an invalid argument, not an empty text.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", 0, tiny, 1), 0);
}

TEST(Win32Layer, Utf16ToUtf8RoundTripsAndRejectsLoneSurrogates) {
  // One character for each UTF-8 length: 1 + 2 + 3 + 4 bytes plus the closing zero make the 11
  // expected below.
  const WCHAR text[] = u"a\u00E9\u20AC\U0001F600";
  char out[32] = {};
  int written = WideCharToMultiByte(CP_UTF8, 0, text, -1, out, sizeof out, nullptr, nullptr);
  EXPECT_EQ(std::string(out), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
  EXPECT_EQ(written, 11);
  const WCHAR lone[] = {0xD800, 'x', 0};
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, lone, -1, out, sizeof out, nullptr, nullptr), 0);
  // Without the strict flag the lone surrogate becomes U+FFFD: 3 bytes, then 1 for the x and 1 for
  // the zero.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, lone, -1, out, sizeof out, nullptr, nullptr), 5);
}

TEST(Win32Layer, RegistryHasNoWineKeyUnlessATestAddsOne) {
  HKEY key = nullptr;
  EXPECT_NE(RegOpenKeyA(HKEY_LOCAL_MACHINE, "Software\\Wine", &key), ERROR_SUCCESS);
  EXPECT_NE(RegOpenKeyA(HKEY_CURRENT_USER, "Software\\Wine", &key), ERROR_SUCCESS);
  QmcLayerSetRegistryKey(HKEY_LOCAL_MACHINE, "Software\\Wine", TRUE);
  // Opened with different letter case on purpose, because registry key names ignore case.
  ASSERT_EQ(RegOpenKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\wine", &key), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  // A handle can be closed once; the second close must report an error.
  EXPECT_NE(RegCloseKey(key), ERROR_SUCCESS);
  // The key lives in the layer's global state, so it is removed again before other tests ask for
  // it.
  QmcLayerSetRegistryKey(HKEY_LOCAL_MACHINE, "Software\\Wine", FALSE);
  EXPECT_NE(RegOpenKeyA(HKEY_LOCAL_MACHINE, "Software\\Wine", &key), ERROR_SUCCESS);
}

TEST(Win32Layer, ModuleServesTheEmbeddedKnobStrip) {
  HMODULE self = nullptr;
  // With this flag the name argument is taken as an address. A function of this test program
  // therefore has to lead to the program's own module.
  ASSERT_TRUE(GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                                 reinterpret_cast<LPCSTR>(&InkBounds), &self));
  EXPECT_EQ(self, GetModuleHandleA(nullptr));
  // The lower-case type must still find the resource, as resource type names ignore case.
  HRSRC found = FindResourceA(self, MAKEINTRESOURCEA(101), "png");
  ASSERT_NE(found, nullptr);
  EXPECT_GT(SizeofResource(self, found), 8u);
  const auto* bytes = static_cast<const unsigned char*>(LockResource(LoadResource(self, found)));
  ASSERT_NE(bytes, nullptr);
  // The second byte of the PNG signature is the letter P.
  EXPECT_EQ(bytes[1], 'P');
  // Number and type must both match: 102 does not exist, and 101 is not there as a BMP.
  EXPECT_EQ(FindResourceA(self, MAKEINTRESOURCEA(102), "PNG"), nullptr);
  EXPECT_EQ(FindResourceA(self, MAKEINTRESOURCEA(101), "BMP"), nullptr);
  EXPECT_EQ(LoadLibraryA("dbghelp.dll"), nullptr);
}

TEST(Win32Layer, FontsUseTheCellHeightAndFallBackToAnInstalledFace) {
  GFX_SysBitmap bitmap(8, 8);
  HDC dc = bitmap.DeviceContext();
  for (const char* face : {"DejaVu Sans", "Verdana", "No Such Face At All"}) {
    // A positive height asks for the cell height, ascent plus descent, so tmHeight must be exactly
    // 20 whichever face the fallback picks.
    HFONT font = CreateFontA(20, 0, 0, 0, FW_BOLD, TRUE, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face);
    ASSERT_NE(font, nullptr) << face;
    HGDIOBJ previous = SelectObject(dc, font);
    TEXTMETRICA metrics = {};
    ASSERT_TRUE(GetTextMetricsA(dc, &metrics));
    EXPECT_EQ(metrics.tmHeight, 20) << face;
    EXPECT_EQ(metrics.tmAscent + metrics.tmDescent, 20);
    EXPECT_EQ(metrics.tmWeight, FW_BOLD);
    EXPECT_FALSE(DeleteObject(font));  // still selected
    // The font must leave the device context before it can be deleted.
    SelectObject(dc, previous);
    EXPECT_TRUE(DeleteObject(font));
  }
}

TEST(Win32Layer, DrawTextInkStaysInsideTheMeasuredBoxForEveryAlignment) {
  GFX_SysBitmap bitmap(200, 60);
  HDC dc = bitmap.DeviceContext();
  HFONT font = CreateFontA(18, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "DejaVu Sans");
  HGDIOBJ previous = SelectObject(dc, font);
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkMode(dc, TRANSPARENT);
  const WCHAR text[] = u"Filter Mode \u00E9";
  RECT measured{0, 0, 0, 0};
  // DT_CALCRECT only measures: it grows the rectangle to the text size, and the draws below are
  // checked against that size.
  int height = DrawTextW(dc, text, -1, &measured, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  EXPECT_EQ(height, 18);
  EXPECT_EQ(measured.bottom, 18);
  // Wide enough that the 20 pixel rectangle further down really has to cut the text.
  ASSERT_GT(measured.right, 40);
  struct Case {
    // The box spans 10 to 190, so it is 180 wide. A text 90 wide would start at 10, at 55 when
    // centred and at 100 when right-aligned.
    UINT align;
    LONG expectedLeft;
  } cases[] = {{0, 10}, {DT_CENTER, 10 + (180 - measured.right) / 2}, {DT_RIGHT, 190 - measured.right}};
  for (const Case& c : cases) {
    Clear(bitmap, 0xFFFFFFFF);
    RECT box{10, 5, 190, 55};
    long calls = QmcLayerDrawTextCalls();
    DrawTextW(dc, text, -1, &box, c.align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(QmcLayerDrawTextCalls(), calls + 1);
    RECT ink = InkBounds(bitmap, 0xFFFFFFFF);
    // The 18 pixel line is centred in the 50 pixel box: 5 + 16 = 21, so ink may lie from 21 up to
    // 39.
    LONG top = 5 + (50 - 18) / 2;
    // One pixel of slack on either side allows for glyphs that reach slightly past their advance.
    EXPECT_GE(ink.left, c.expectedLeft - 1) << c.align;
    EXPECT_LE(ink.right, c.expectedLeft + measured.right + 1) << c.align;
    EXPECT_GE(ink.top, top);
    EXPECT_LE(ink.bottom, top + 18);
    EXPECT_EQ(bitmap.PixelData()[0], 0xFFFFFFFFu);  // alpha untouched, outside untouched
  }
  // Clipped to the rectangle unless DT_NOCLIP; lines break on LF without DT_SINGLELINE.
  Clear(bitmap, 0xFFFFFFFF);
  RECT narrow{0, 0, 20, 60};
  DrawTextW(dc, text, -1, &narrow, DT_NOPREFIX);
  EXPECT_LE(InkBounds(bitmap, 0xFFFFFFFF).right, 20);
  RECT lines{0, 0, 0, 0};
  // Three lines of 18 pixels; CR LF counts as one break.
  EXPECT_EQ(DrawTextA(dc, "ab\ncd\r\nef", -1, &lines, DT_CALCRECT), 54);
  RECT single{0, 0, 0, 0};
  EXPECT_EQ(DrawTextA(dc, "ab\ncd", -1, &single, DT_CALCRECT | DT_SINGLELINE), 18);
  RECT spaced{0, 0, 0, 0};
  DrawTextA(dc, "ab cd", -1, &spaced, DT_CALCRECT | DT_SINGLELINE);
  // With DT_SINGLELINE the line feed takes the width of a space and starts no new line.
  EXPECT_EQ(single.right, spaced.right);
  RECT prefixed{0, 0, 0, 0}, plain{0, 0, 0, 0};
  // Without DT_NOPREFIX the ampersand marks the next letter and takes no width of its own.
  DrawTextA(dc, "&Save", -1, &prefixed, DT_CALCRECT);
  DrawTextA(dc, "Save", -1, &plain, DT_CALCRECT);
  EXPECT_EQ(prefixed.right, plain.right);
  SelectObject(dc, previous);
  DeleteObject(font);
}
