// Guards the VST3 editor on Linux in a real X11 window (under xvfb-run): the view opens into the
// host's window and closes, it sizes itself (the host cannot, and asking gives its size), the
// corner grip's new size reaches the host's frame through resizeView on the UI thread (from the
// run loop's timer: the editor's own X thread makes the request).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "Vst3PluginFixture.h"
#include "support/TempFolder.h"

// Last: Xlib defines names (None, Bool) that other headers use.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

using namespace vst3;

namespace vst3test {
namespace {

constexpr int kFrameX = 60, kFrameY = 40;  // where the host window sits (no window manager)
constexpr int kDeadlineMs = 5000;

class Vst3EditorTest : public Vst3PluginTest {
 protected:
  void SetUp() override {
    Vst3PluginTest::SetUp();
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display: run the suite under xvfb-run";
    display_ = XOpenDisplay(nullptr);
    ASSERT_NE(display_, nullptr);
    // GuiScale.ini of this test's own.
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data) savedDataHome_ = data;
    setenv("XDG_DATA_HOME", settings_.Path().c_str(), 1);
    Create();
    frame_.runLoop = &runLoop;
  }
  void TearDown() override {
    if (view_) {
      view_->setFrame(nullptr);
      view_->release();
    }
    Vst3PluginTest::TearDown();
    if (window_) XDestroyWindow(display_, window_);
    if (display_) XCloseDisplay(display_);
    if (!savedDataHome_.empty()) setenv("XDG_DATA_HOME", savedDataHome_.c_str(), 1);
  }

  // The host's window of the editor's size, mapped.
  void MakeWindow(int width, int height) {
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), kFrameX, kFrameY, width, height, 0, 0,
                                  WhitePixel(display_, DefaultScreen(display_)));
    XSelectInput(display_, window_, StructureNotifyMask);
    XMapWindow(display_, window_);
    for (XEvent event;;) {
      XWindowEvent(display_, window_, StructureNotifyMask, &event);
      if (event.type == MapNotify) break;
    }
  }
  int ChildCount() {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    XQueryTree(display_, window_, &root, &parent, &children, &count);
    if (children) XFree(children);
    return static_cast<int>(count);
  }
  // What a host's UI thread does while it waits: its run loop's timers, and a process block.
  bool WaitFor(const std::function<bool()>& condition) {
    for (int waited = 0; waited < kDeadlineMs; waited += 5) {
      if (condition()) return true;
      runLoop.FireTimers();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
  }
  void PointerTo(int x, int y) {
    XTestFakeMotionEvent(display_, DefaultScreen(display_), kFrameX + x, kFrameY + y, CurrentTime);
    XSync(display_, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  void Button(bool press) {
    XTestFakeButtonEvent(display_, 1, press ? True : False, CurrentTime);
    XSync(display_, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }

  TempFolder settings_;
  std::string savedDataHome_;
  Display* display_ = nullptr;
  Window window_ = 0;
  PlugFrame frame_;
  IPlugView* view_ = nullptr;
};

TEST_F(Vst3EditorTest, OpensIntoTheHostsX11WindowAndSizesItself) {
  view_ = controller->createView(kViewTypeEditor);
  ASSERT_TRUE(view_);
  EXPECT_EQ(view_->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowId), kResultTrue);
  EXPECT_EQ(view_->isPlatformTypeSupported(kPlatformTypeHwnd), kResultFalse);
  EXPECT_EQ(view_->isPlatformTypeSupported(nullptr), kResultFalse);
  ViewRect size{};
  ASSERT_EQ(view_->getSize(&size), kResultOk);
  ASSERT_GT(size.right, 100);
  ASSERT_GT(size.bottom, 100);
  EXPECT_EQ(view_->canResize(), kResultFalse);
  ViewRect asked{0, 0, size.right + 300, size.bottom / 2};
  ASSERT_EQ(view_->checkSizeConstraint(&asked), kResultTrue);
  EXPECT_EQ(asked.right, size.right);
  EXPECT_EQ(asked.bottom, size.bottom);
  EXPECT_EQ(view_->getSize(nullptr), kInvalidArgument);

  MakeWindow(size.right, size.bottom);
  ASSERT_EQ(view_->setFrame(&frame_), kResultOk);
  EXPECT_NE(view_->attached(reinterpret_cast<void*>(window_), kPlatformTypeHwnd), kResultOk);
  EXPECT_NE(view_->attached(nullptr, kPlatformTypeX11EmbedWindowId), kResultOk);
  ASSERT_EQ(view_->attached(reinterpret_cast<void*>(window_), kPlatformTypeX11EmbedWindowId), kResultOk);
  EXPECT_NE(view_->attached(reinterpret_cast<void*>(window_), kPlatformTypeX11EmbedWindowId), kResultOk)
      << "attached twice";
  EXPECT_TRUE(WaitFor([&] { return ChildCount() == 1; })) << "the editor's window inside the host's";
  EXPECT_EQ(view_->removed(), kResultOk);
  EXPECT_TRUE(WaitFor([&] { return ChildCount() == 0; }));
  EXPECT_NE(view_->removed(), kResultOk) << "removed twice";
  // Open again, then the component terminates under the open view: the view survives it.
  ASSERT_EQ(view_->attached(reinterpret_cast<void*>(window_), kPlatformTypeX11EmbedWindowId), kResultOk);
  ASSERT_EQ(component->terminate(), kResultOk);
  EXPECT_NE(view_->getSize(&size), kResultOk);
  EXPECT_NE(view_->removed(), kResultOk);
}

TEST_F(Vst3EditorTest, TheCornerGripsSizeReachesTheHostsFrameOnTheUiThread) {
  view_ = controller->createView(kViewTypeEditor);
  ASSERT_TRUE(view_);
  ViewRect size{};
  ASSERT_EQ(view_->getSize(&size), kResultOk);
  MakeWindow(size.right + 400, size.bottom + 400);  // room to grow
  ASSERT_EQ(view_->setFrame(&frame_), kResultOk);
  ASSERT_EQ(view_->attached(reinterpret_cast<void*>(window_), kPlatformTypeX11EmbedWindowId), kResultOk);
  ASSERT_TRUE(WaitFor([&] { return ChildCount() == 1; }));
  PointerTo(size.right - 5, size.bottom - 5);
  Button(true);
  for (int step = 1; step <= 10; ++step) PointerTo(size.right - 5 + step * 20, size.bottom - 5 + step * 20);
  Button(false);
  // The pointer ends at (w + 195, h + 195) in the editor: the grip scales it by
  // (w + 195 + h + 195) / (w + h), and the frame is asked for that size last.
  const double scale = (size.right + 195.0 + size.bottom + 195.0) / (size.right + size.bottom);
  const ViewRect expected{0, 0, static_cast<int>(size.right * scale), static_cast<int>(size.bottom * scale)};
  auto lastAsked = [&] { return frame_.resizes.empty() ? ViewRect{} : frame_.resizes.back(); };
  EXPECT_TRUE(WaitFor([&] { return lastAsked().right == expected.right && lastAsked().bottom == expected.bottom; }))
      << "the frame was last asked for " << lastAsked().right << " x " << lastAsked().bottom << ", not "
      << expected.right << " x " << expected.bottom;
  ViewRect now{};
  ASSERT_EQ(view_->getSize(&now), kResultOk);
  EXPECT_EQ(now.right, expected.right);
  EXPECT_EQ(now.bottom, expected.bottom);
  EXPECT_EQ(view_->removed(), kResultOk);
}

}  // namespace
}  // namespace vst3test
