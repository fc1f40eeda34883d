// The editor on the real Win32 API: a visible top-level window of our own holds the editor, the
// system's timer and message queue paint it, and posted mouse messages move a slider. The run
// also saves what the window shows as a PNG file when QMC_EDITOR_PICTURE names one.
// Windows only: the Linux layer's clock and input are driven by the gui tests instead.
#if defined(_WIN32)
#include <gtest/gtest.h>
#include <png.h>
#include <windows.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "controller/QuenMarzelController.h"
#include "gui/VOZSliderControl.h"
#include "gui/win/IGraphicsWin.h"
#include "raster/GFX_CachedFont.h"
#include "support/FakeHost.h"

namespace {

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

// Dispatches this thread's messages for about `ms` milliseconds, or until `done` says so.
template <typename Done>
bool PumpUntil(DWORD ms, Done done) {
  const DWORD start = GetTickCount();
  for (;;) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    if (done()) return true;
    if (GetTickCount() - start >= ms) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}
void Pump(DWORD ms) {
  PumpUntil(ms, [] { return false; });
}

// The client area of a window as the screen shows it, 0x00RRGGBB per pixel, rows top down.
struct Picture {
  int width = 0, height = 0;
  std::vector<DWORD> pixels;
  DWORD At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0xFF000000u;
    return pixels[static_cast<size_t>(y) * width + x] & 0xFFFFFFu;
  }
};

Picture Capture(HWND window) {
  Picture picture;
  RECT client;
  GetClientRect(window, &client);
  picture.width = client.right;
  picture.height = client.bottom;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = picture.width;
  info.bmiHeader.biHeight = -picture.height;  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC windowDc = GetDC(window);
  HDC memoryDc = CreateCompatibleDC(windowDc);
  HBITMAP dib = CreateDIBSection(windowDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (dib && bits) {
    HGDIOBJ previous = SelectObject(memoryDc, dib);
    BitBlt(memoryDc, 0, 0, picture.width, picture.height, windowDc, 0, 0, SRCCOPY);
    GdiFlush();
    const DWORD* p = static_cast<const DWORD*>(bits);
    picture.pixels.assign(p, p + static_cast<size_t>(picture.width) * picture.height);
    SelectObject(memoryDc, previous);
  }
  if (dib) DeleteObject(dib);
  DeleteDC(memoryDc);
  ReleaseDC(window, windowDc);
  return picture;
}

bool SavePng(const Picture& picture, const char* path) {
  FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = false;
  if (png && info && !setjmp(png_jmpbuf(png))) {
    png_init_io(png, file);
    png_set_IHDR(png, info, picture.width, picture.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<size_t>(picture.width) * 3);
    for (int y = 0; y < picture.height; ++y) {
      for (int x = 0; x < picture.width; ++x) {
        DWORD c = picture.At(x, y);
        row[3 * x] = static_cast<png_byte>(c >> 16);
        row[3 * x + 1] = static_cast<png_byte>(c >> 8);
        row[3 * x + 2] = static_cast<png_byte>(c);
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0 && ok;
}

VOZSliderControl* SliderNamed(IGraphics* editor, FakeHost& host, const std::string& name) {
  for (int i = 0; i < editor->NumControls(); ++i)
    if (auto* slider = dynamic_cast<VOZSliderControl*>(editor->GetControl(i)))
      if (host.ParamName(slider->ParamIndex()) == name) return slider;
  return nullptr;
}

TEST(EditorUnderWine, PaintsInARealWindowAndPostedMouseMovesASlider) {
  // Built into this program rather than loaded from the module: window class and instance
  // belong to the program, as they belong to the module inside a host.
  IGraphicsWin::SetModuleInstance(GetModuleHandleA(nullptr));
  WNDCLASSA cls = {};
  cls.lpfnWndProc = HostProc;
  cls.hInstance = GetModuleHandleA(nullptr);
  cls.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  cls.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
  cls.lpszClassName = "QmcWineHost";
  ASSERT_NE(RegisterClassA(&cls), 0);

  FakeHost host;
  ASSERT_NE(host.Load(), nullptr);
  host.Open();
  ERect* rect = nullptr;
  host.Dispatch(effEditGetRect, 0, 0, &rect);
  ASSERT_NE(rect, nullptr);
  const int editorWidth = rect->right - rect->left, editorHeight = rect->bottom - rect->top;
  ASSERT_GT(editorWidth, 0);
  ASSERT_GT(editorHeight, 0);

  // A host window whose client area fits the editor exactly, away from the display's pointer.
  RECT outer = {0, 0, editorWidth, editorHeight};
  AdjustWindowRect(&outer, WS_OVERLAPPEDWINDOW, FALSE);
  HWND top = CreateWindowExA(0, "QmcWineHost", "QuenMarzelController under Wine", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                             20, 20, outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(top, nullptr);
  UpdateWindow(top);
  Pump(100);

  ASSERT_EQ(host.Dispatch(effEditOpen, 0, 0, top), 1);
  auto* editor = static_cast<IGraphicsWin*>(host.Controller()->GetEditor());
  HWND window = static_cast<HWND>(editor->NativeWindow());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(GetParent(window), top);
  EXPECT_TRUE(IsWindowVisible(window));
  RECT placed;
  GetClientRect(window, &placed);
  EXPECT_EQ(placed.right, editorWidth);
  EXPECT_EQ(placed.bottom, editorHeight);

  VOZSliderControl* drive = SliderNamed(editor, host, "Drive");
  ASSERT_NE(drive, nullptr);
  const IBounds track = drive->Track();
  const int rowY = (drive->Bounds().top + drive->Bounds().bottom) / 2;
  const int handleTop = drive->Bounds().top + 5;

  // The first paint shows the whole editor: white background, black track line and handle.
  const int trackY = (track.top + track.bottom) / 2;
  const int startHandle = drive->HandleLeft();
  Picture shown;
  bool painted = PumpUntil(3000, [&] {
    shown = Capture(window);
    return shown.At(editorWidth - 5, 10) == 0xFFFFFFu && shown.At(track.left + 50, trackY) == 0 &&
           shown.At(startHandle + 5, handleTop) == 0;
  });
  ASSERT_TRUE(painted) << "background " << std::hex << shown.At(editorWidth - 5, 10) << ", track "
                       << shown.At(track.left + 50, trackY) << ", handle " << shown.At(startHandle + 5, handleTop);

  // Under Wine the fonts draw from their glyph cache: the painted name has cached glyphs.
  EXPECT_TRUE(GFX_CachedFont::RunningUnderWine());
  auto* font = dynamic_cast<GFX_CachedFont*>(editor->FindFont(drive->TextStyle()));
  ASSERT_NE(font, nullptr);
  GFX_CachedFont::GlyphRecord glyph;
  EXPECT_NE(font->CachedCoverage('D', &glyph), nullptr);

  // Drag the handle to the right end of the track with posted messages; only the timer's
  // tick repaints the moved handle.
  host.ClearRecords();
  auto post = [&](UINT message, int x, int y, WPARAM keys) {
    ASSERT_TRUE(PostMessageA(window, message, keys, MAKELPARAM(x, y)));
  };
  post(WM_LBUTTONDOWN, startHandle + 3, rowY, MK_LBUTTON);
  post(WM_MOUSEMOVE, (track.left + track.right) / 2, rowY, MK_LBUTTON);
  post(WM_MOUSEMOVE, track.right - 1, rowY, MK_LBUTTON);
  post(WM_LBUTTONUP, track.right - 1, rowY, 0);
  const int endHandle = track.left + (track.right - track.left - 10 + 1);
  painted = PumpUntil(3000, [&] {
    if (host.CountCalls(audioMasterEndEdit) == 0) return false;
    shown = Capture(window);
    return shown.At(endHandle + 5, handleTop) == 0 && shown.At(startHandle + 5, handleTop) == 0xFFFFFFu;
  });

  const auto sent = host.MidiBytes();
  ASSERT_FALSE(sent.empty());
  for (const auto& bytes : sent) {
    EXPECT_EQ(bytes[0], 0xB0);
    EXPECT_EQ(bytes[1], 14);
  }
  EXPECT_EQ(sent.back()[2], 127);
  EXPECT_EQ(host.CountCalls(audioMasterBeginEdit), 1);
  EXPECT_EQ(host.CountCalls(audioMasterEndEdit), 1);
  ASSERT_FALSE(host.Calls().empty());
  EXPECT_EQ(host.Calls().front().opcode, audioMasterBeginEdit);
  EXPECT_EQ(host.Calls().back().opcode, audioMasterEndEdit);
  EXPECT_EQ(host.GetParameter(drive->ParamIndex()), 1.0f);
  EXPECT_EQ(drive->HandleLeft(), endHandle);
  EXPECT_TRUE(painted) << "the moved handle was not repainted at the end of the track";

  // What the host window shows, editor included.
  if (const char* path = std::getenv("QMC_EDITOR_PICTURE"); path && *path) {
    Pump(50);
    EXPECT_TRUE(SavePng(Capture(top), path)) << path;
  }

  host.Dispatch(effEditClose);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(editor->NativeWindow(), nullptr);
  Pump(50);  // a tick already queued finds no window and does nothing
  host.Close();
  DestroyWindow(top);
  EXPECT_TRUE(UnregisterClassA("QmcWineHost", GetModuleHandleA(nullptr)));
  // The editor's class went with its last window.
  WNDCLASSA left = {};
  EXPECT_FALSE(GetClassInfoA(GetModuleHandleA(nullptr), "IEffectWndClass", &left));
}

}  // namespace
#endif
