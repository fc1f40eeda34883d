// Guards the VST3 editor on Windows (under Wine in the Windows suite): the view opens as a child
// of the host's HWND and closes again, and the host sizes it to the nearest size it can take
// (the user's GuiScale.ini is put back after).
#if defined(_WIN32)
#include <windows.h>

#include <gtest/gtest.h>

#include "Vst3PluginFixture.h"
#include "support/KeptGuiScale.h"

using namespace vst3;

namespace vst3test {
namespace {

HWND HostWindow(int width, int height) {
  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"Vst3EditorTestHost";
  RegisterClassW(&windowClass);
  return CreateWindowExW(0, L"Vst3EditorTestHost", L"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, width + 40,
                         height + 60, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

TEST_F(Vst3PluginTest, TheEditorOpensAsAChildOfTheHostsWindowAndTheHostSizesIt) {
  const KeptGuiScale keptScale;  // the host's sizes change the user's scale
  Create();
  IPlugView* view = controller->createView(kViewTypeEditor);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeHwnd), kResultTrue);
  EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowId), kResultFalse);
  ViewRect size{};
  ASSERT_EQ(view->getSize(&size), kResultOk);
  ASSERT_GT(size.right, 100);
  EXPECT_EQ(view->canResize(), kResultTrue);
  HWND host = HostWindow(size.right, size.bottom);
  ASSERT_TRUE(host);
  PlugFrame frame;
  ASSERT_EQ(view->setFrame(&frame), kResultOk);
  ASSERT_EQ(view->attached(host, kPlatformTypeHwnd), kResultOk);
  ServeUiThread();
  HWND editor = GetWindow(host, GW_CHILD);
  EXPECT_TRUE(editor) << "the editor's window inside the host's";
  // The host sizes it, bigger and smaller: the nearest size it can take, and its window follows.
  for (ViewRect wanted : {ViewRect{0, 0, size.right * 2 + 3, size.bottom * 2}, ViewRect{0, 0, size.right * 3 / 4, size.bottom}}) {
    ASSERT_EQ(view->checkSizeConstraint(&wanted), kResultTrue);
    EXPECT_EQ(view->onSize(&wanted), kResultOk);
    ViewRect now{};
    ASSERT_EQ(view->getSize(&now), kResultOk);
    EXPECT_EQ(now.right, wanted.right);
    EXPECT_EQ(now.bottom, wanted.bottom);
    RECT client = {};
    ASSERT_TRUE(GetClientRect(editor, &client));
    EXPECT_EQ(client.right, wanted.right);
    EXPECT_EQ(client.bottom, wanted.bottom);
  }
  EXPECT_TRUE(frame.resizes.empty()) << "the host chose these sizes: its frame is not asked to follow";
  EXPECT_EQ(view->removed(), kResultOk);
  ServeUiThread();
  EXPECT_FALSE(GetWindow(host, GW_CHILD));
  view->setFrame(nullptr);
  view->release();
  DestroyWindow(host);
}

}  // namespace
}  // namespace vst3test
#endif
