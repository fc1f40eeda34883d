// Guards the VST3 editor on Windows (under Wine in the Windows suite): the view opens as a child
// of the host's HWND and closes again, and sizes itself.
#if defined(_WIN32)
#include <windows.h>

#include <gtest/gtest.h>

#include "Vst3PluginFixture.h"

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

TEST_F(Vst3PluginTest, TheEditorOpensAsAChildOfTheHostsWindowAndSizesItself) {
  Create();
  IPlugView* view = controller->createView(kViewTypeEditor);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeHwnd), kResultTrue);
  EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowId), kResultFalse);
  ViewRect size{};
  ASSERT_EQ(view->getSize(&size), kResultOk);
  ASSERT_GT(size.right, 100);
  EXPECT_EQ(view->canResize(), kResultFalse);
  HWND host = HostWindow(size.right, size.bottom);
  ASSERT_TRUE(host);
  PlugFrame frame;
  ASSERT_EQ(view->setFrame(&frame), kResultOk);
  ASSERT_EQ(view->attached(host, kPlatformTypeHwnd), kResultOk);
  ServeUiThread();
  EXPECT_TRUE(GetWindow(host, GW_CHILD)) << "the editor's window inside the host's";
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
