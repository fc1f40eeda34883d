// Guards the CLAP editor through the built module on the real Win32 API: embedded in a window
// of the host's, resized by its corner grip (asked of the host through gui request_resize) and
// by the host (adjust_size, set_size), hidden, shown and destroyed cleanly. Windows only: on
// Linux ClapEditorTests.cpp shows it in an X11 window. The editor's scale is remembered in the
// user's GuiScale.ini, which every test program shares: the test puts the file back as it
// found it.
#if defined(_WIN32)
#include <gtest/gtest.h>
#include <windows.h>

#include <utility>

#include "ClapTestHost.h"
#include "support/KeptGuiScale.h"

using namespace clap_abi;

namespace {
constexpr int kWidth = 410, kHeight = 485;  // the editor at its first scale

HWND EditorOf(HWND frame) { return GetWindow(frame, GW_CHILD); }

std::pair<int, int> ClientSize(HWND window) {
  RECT client = {};
  if (!window || !GetClientRect(window, &client)) return {0, 0};
  return {client.right, client.bottom};
}

LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

class ClapEditorWin32 : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(host_.plugin(), nullptr) << ClapModuleFile::BuiltPath();
    gui_ = host_.Ext<clap_plugin_gui>(CLAP_EXT_GUI);
    static const char kClass[] = "ClapEditorWin32TestFrame";
    WNDCLASSA cls = {};
    cls.lpfnWndProc = DefWindowProcA;
    cls.hInstance = GetModuleHandleA(nullptr);
    cls.lpszClassName = kClass;
    RegisterClassA(&cls);
    frame_ = CreateWindowExA(0, kClass, "CLAP host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 700, 800, nullptr,
                             nullptr, cls.hInstance, nullptr);
    ASSERT_NE(frame_, nullptr);
  }
  void TearDown() override {
    host_.DestroyPlugin();  // with its editor open, if a test left it so
    if (frame_) DestroyWindow(frame_);
  }
  clap_window Frame() const {
    clap_window window = {};
    window.api = CLAP_WINDOW_API_WIN32;
    window.win32 = frame_;
    return window;
  }

  KeptGuiScale keptScale_;
  ClapModuleFile module_{ClapModuleFile::BuiltPath()};
  ClapTestHost host_{module_.Entry()};
  const clap_plugin_gui* gui_ = nullptr;
  HWND frame_ = nullptr;
};

TEST_F(ClapEditorWin32, OpensEmbeddedResizesByItsGripAndCloses) {
  const clap_plugin* plugin = host_.plugin();
  EXPECT_TRUE(gui_->is_api_supported(plugin, CLAP_WINDOW_API_WIN32, false));
  EXPECT_FALSE(gui_->is_api_supported(plugin, CLAP_WINDOW_API_X11, false));
  const char* api = nullptr;
  bool floating = true;
  ASSERT_TRUE(gui_->get_preferred_api(plugin, &api, &floating));
  EXPECT_STREQ(api, CLAP_WINDOW_API_WIN32);
  ASSERT_TRUE(gui_->create(plugin, CLAP_WINDOW_API_WIN32, false));
  std::uint32_t width = 0, height = 0;
  ASSERT_TRUE(gui_->get_size(plugin, &width, &height));
  const clap_window frame = Frame();
  ASSERT_TRUE(gui_->set_parent(plugin, &frame));
  ASSERT_TRUE(gui_->show(plugin));
  HWND editor = EditorOf(frame_);
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(ClientSize(editor), std::make_pair(static_cast<int>(width), static_cast<int>(height)));

  // The grip: a drag from the bottom-right corner to (615, 720) in the editor.
  const int fromX = static_cast<int>(width) - 5, fromY = static_cast<int>(height) - 5;
  SendMessageA(editor, WM_MOUSEMOVE, 0, At(fromX, fromY));
  SendMessageA(editor, WM_LBUTTONDOWN, MK_LBUTTON, At(fromX, fromY));
  for (int step = 1; step <= 10; ++step)
    SendMessageA(editor, WM_MOUSEMOVE, MK_LBUTTON, At(fromX + step * 21, fromY + step * 24));
  SendMessageA(editor, WM_LBUTTONUP, 0, At(fromX + 210, fromY + 240));
  ASSERT_FALSE(host_.Resizes().empty()) << "the grip asks the host for a size";
  const std::pair<std::uint32_t, std::uint32_t> asked = host_.Resizes().back();
  EXPECT_GT(asked.first, width);
  EXPECT_GT(asked.second, height);
  ASSERT_TRUE(gui_->get_size(plugin, &width, &height));
  EXPECT_EQ(std::make_pair(width, height), asked);
  EXPECT_TRUE(gui_->set_size(plugin, asked.first, asked.second)) << "the host confirms the grip's size";

  // The host sizes it, bigger and smaller: the nearest size it can take, and its window follows.
  EXPECT_TRUE(gui_->can_resize(plugin));
  const std::size_t requests = host_.Resizes().size();
  for (std::pair<std::uint32_t, std::uint32_t> wanted : {std::make_pair(900u, 1000u), std::make_pair(300u, 400u)}) {
    ASSERT_TRUE(gui_->adjust_size(plugin, &wanted.first, &wanted.second));
    EXPECT_TRUE(gui_->set_size(plugin, wanted.first, wanted.second));
    ASSERT_TRUE(gui_->get_size(plugin, &width, &height));
    EXPECT_EQ(std::make_pair(width, height), wanted);
    EXPECT_EQ(ClientSize(editor), std::make_pair(static_cast<int>(wanted.first), static_cast<int>(wanted.second)));
  }
  EXPECT_EQ(host_.Resizes().size(), requests) << "the host chose these sizes: it is not asked to follow";

  ASSERT_TRUE(gui_->hide(plugin));
  EXPECT_EQ(EditorOf(frame_), nullptr);
  ASSERT_TRUE(gui_->show(plugin));
  EXPECT_NE(EditorOf(frame_), nullptr);
  gui_->destroy(plugin);
  EXPECT_EQ(EditorOf(frame_), nullptr);
}
}  // namespace
#endif
