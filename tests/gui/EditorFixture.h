// A host window in the layer with one plug-in instance whose editor is open inside it; tests
// drive it only with window messages and the layer's clock.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "support/EditorProbe.h"
#include "support/FakeHost.h"
#include "controller/QuenMarzelController.h"
#include "gui/IControl.h"
#include "gui/VOZSliderControl.h"
#include "gui/win/IGraphicsWin.h"
#include "qmc_layer.h"

// Plays the host around the editor: a top window holds a child frame, and the editor opens inside
// that frame through the fake host's dispatcher. Tests then send input, advance the clock and read
// back pixels, MIDI bytes or host calls. Keys that reach a host window land in one static list
// shared by all tests, which SetUp clears.
struct HostWindowRecord {
  static std::vector<UINT>& Keys() {
    static std::vector<UINT> keys;
    return keys;
  }
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KEYDOWN) Keys().push_back(static_cast<UINT>(wParam));
    return DefWindowProcA(window, message, wParam, lParam);
  }
};

class EditorFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    QmcLayerResetUser();
    HostWindowRecord::Keys().clear();
    WNDCLASSA cls = {};
    cls.lpfnWndProc = HostWindowRecord::Proc;
    cls.lpszClassName = "HostFrame";
    RegisterClassA(&cls);
    top_ = CreateWindowExA(0, "HostFrame", "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 40, 900, 700, nullptr,
                           nullptr, nullptr, nullptr);
    frame_ = CreateWindowExA(0, "HostFrame", "", WS_CHILD | WS_VISIBLE, 0, 0, 500, 560, top_, nullptr, nullptr,
                             nullptr);
    host_.Load();
    host_.Open();
  }

  void TearDown() override {
    // The host closes first, so an editor still open goes away before the layer's state is reset.
    host_.Close();
    QmcLayerResetUser();
  }

  // Opens the editor in the host's frame and lets the first timer tick paint it.
  HWND OpenEditor() {
    // EXPECT rather than ASSERT, because an ASSERT can't be used in a function that returns a
    // value.
    EXPECT_EQ(host_.Dispatch(effEditOpen, 0, 0, frame_), 1);
    window_ = static_cast<HWND>(Editor()->NativeWindow());
    Tick();
    // Drops what opening itself sent, so tests count only their own traffic.
    host_.ClearRecords();
    return window_;
  }

  // One brisk timer period is 8 ms, so Tick(3) advances 24 ms.
  void Tick(int ticks = 1) { QmcLayerAdvanceClock(8 * ticks); }

  IGraphicsWin* Editor() { return static_cast<IGraphicsWin*>(host_.Controller()->GetEditor()); }

  // The slider row of a parameter.
  VOZSliderControl* SliderOf(int paramIndex) { return ::SliderOf(Editor(), paramIndex); }

  void Click(int x, int y, UINT down = WM_LBUTTONDOWN, UINT up = WM_LBUTTONUP, WPARAM keys = MK_LBUTTON) {
    QmcLayerSendMouse(window_, down, x, y, keys);
    QmcLayerSendMouse(window_, up, x, y, 0);
  }

  // Needs an open entry box, which is looked up again for each character.
  void Type(const char* text) {
    for (const char* c = text; *c != '\0'; ++c) SendMessageA(Editor()->EntryBox(), WM_CHAR, static_cast<WPARAM>(*c), 0);
  }

  DWORD PixelAt(int x, int y) {
    int w = 0, h = 0;
    const DWORD* pixels = QmcLayerWindowPixels(window_, &w, &h);
    // Points outside the window read as 0, the same as black.
    if (pixels == nullptr || x < 0 || y < 0 || x >= w || y >= h) return 0;
    return pixels[static_cast<size_t>(y) * w + x] & 0xFFFFFF;
  }

  std::vector<std::array<std::uint8_t, 3>> Sent() { return host_.MidiBytes(); }

  FakeHost host_;
  HWND top_ = nullptr;
  HWND frame_ = nullptr;
  // Set by OpenEditor; a test that dispatches effEditOpen itself must assign it before using the
  // mouse or pixel helpers.
  HWND window_ = nullptr;
};
