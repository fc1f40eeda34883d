// Guards the CLAP editor through the built module in a real X11 window: embedded in the
// host's window, resized by its corner grip (asked of the host through gui request_resize, once
// per step, the host's set_size answer asking nothing more), sized by the host to the nearest
// size it can take (resize hints, adjust_size, set_size) with its X window following, hidden,
// shown and destroyed cleanly, and calls out of order refused; on a host with timer-support and
// posix-fd-support the editor runs on the host's main loop, and on a thread of its own where
// the host refuses. Needs an X server (the
// test command runs the suite under xvfb-run); without DISPLAY the tests are skipped.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>
#include <utility>

#include "ClapTestHost.h"
#include "support/ScopedAppData.h"
#include "support/ScreenProbe.h"

using namespace clap_abi;

namespace {
constexpr int kFrameX = 100, kFrameY = 80;  // where the host window sits (no window manager)
constexpr int kWidth = 410, kHeight = 485;  // the editor at its first scale

class ClapEditor : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display: run the suite under xvfb-run";
    display_ = XOpenDisplay(nullptr);
    ASSERT_NE(display_, nullptr);
    ASSERT_NE(host_.plugin(), nullptr) << ClapModuleFile::BuiltPath();
    gui_ = host_.Ext<clap_plugin_gui>(CLAP_EXT_GUI);
    frame_ = MappedHostWindow(display_, kFrameX, kFrameY, kWidth, kHeight);
  }
  void TearDown() override {
    if (!display_) return;
    host_.DestroyPlugin();  // with its editor open, if a test left it so: the plug-in closes it
    XDestroyWindow(display_, frame_);
    XCloseDisplay(display_);
  }
  // The editor window's size inside the frame, {0, 0} while there is none.
  std::pair<int, int> EditorWindowSize() {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    std::pair<int, int> size{0, 0};
    if (XQueryTree(display_, frame_, &root, &parent, &children, &count) && count == 1) {
      XWindowAttributes attributes;
      if (XGetWindowAttributes(display_, children[0], &attributes) && attributes.map_state == IsViewable)
        size = {attributes.width, attributes.height};
    }
    if (children) XFree(children);
    return size;
  }
  // The editor runs on its own thread on real time: wait for a condition, with a generous
  // deadline (never a timed assertion).
  static bool WaitFor(const std::function<bool()>& condition) {
    for (int waited = 0; waited < 5000; waited += 5) {
      if (condition()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
  }
  void PointerToEditor(int x, int y) {
    XTestFakeMotionEvent(display_, DefaultScreen(display_), kFrameX + x, kFrameY + y, CurrentTime);
    XSync(display_, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  void Button(bool press) {
    XTestFakeButtonEvent(display_, 1, press ? True : False, CurrentTime);
    XSync(display_, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
  }
  clap_window Frame() {
    clap_window window = {};
    window.api = CLAP_WINDOW_API_X11;
    window.x11 = frame_;
    return window;
  }

  ScopedAppData home_;  // the editor's scale starts from its default, and the grip's stays here
  ClapModuleFile module_{ClapModuleFile::BuiltPath()};
  ClapTestHost host_{module_.Entry()};
  const clap_plugin_gui* gui_ = nullptr;
  Display* display_ = nullptr;
  Window frame_ = 0;
};

TEST_F(ClapEditor, OpensEmbeddedResizesByItsGripAndCloses) {
  const clap_plugin* plugin = host_.plugin();
  EXPECT_TRUE(gui_->is_api_supported(plugin, CLAP_WINDOW_API_X11, false));
  EXPECT_FALSE(gui_->is_api_supported(plugin, CLAP_WINDOW_API_X11, true)) << "embedded only";
  EXPECT_FALSE(gui_->is_api_supported(plugin, CLAP_WINDOW_API_WIN32, false));
  const char* api = nullptr;
  bool floating = true;
  ASSERT_TRUE(gui_->get_preferred_api(plugin, &api, &floating));
  EXPECT_STREQ(api, CLAP_WINDOW_API_X11);
  EXPECT_FALSE(floating);
  ASSERT_TRUE(gui_->create(plugin, CLAP_WINDOW_API_X11, false));
  EXPECT_FALSE(gui_->create(plugin, CLAP_WINDOW_API_X11, false)) << "created already";
  std::uint32_t width = 0, height = 0;
  ASSERT_TRUE(gui_->get_size(plugin, &width, &height));
  EXPECT_EQ(width, static_cast<std::uint32_t>(kWidth));
  EXPECT_EQ(height, static_cast<std::uint32_t>(kHeight));
  EXPECT_TRUE(gui_->can_resize(plugin));
  const clap_window frame = Frame();
  ASSERT_TRUE(gui_->set_parent(plugin, &frame));
  ASSERT_TRUE(gui_->show(plugin));
  ASSERT_TRUE(WaitFor([&] { return EditorWindowSize() == std::make_pair(kWidth, kHeight); }));

  // The grip: a drag from the bottom-right corner to (615, 720) in the editor scales it by
  // (615 + 720) / (410 + 485).
  PointerToEditor(kWidth - 5, kHeight - 5);
  Button(true);
  for (int step = 1; step <= 10; ++step) PointerToEditor(kWidth - 5 + step * 21, kHeight - 5 + step * 24);
  Button(false);
  const double scale = (615.0 + 720.0) / (410.0 + 485.0);
  const std::pair<std::uint32_t, std::uint32_t> expected{static_cast<std::uint32_t>(kWidth * scale),
                                                         static_cast<std::uint32_t>(kHeight * scale)};
  EXPECT_TRUE(WaitFor([&] { return !host_.Resizes().empty() && host_.Resizes().back() == expected; }))
      << "resizes asked for: " << host_.Resizes().size();
  EXPECT_TRUE(WaitFor([&] {
    return EditorWindowSize() == std::make_pair(static_cast<int>(expected.first), static_cast<int>(expected.second));
  }));
  ASSERT_TRUE(gui_->get_size(plugin, &width, &height));
  EXPECT_EQ(std::make_pair(width, height), expected);
  // Once per step: each request is for a larger size than the one before.
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> asked = host_.Resizes();
  EXPECT_LE(asked.size(), 10u);
  for (std::size_t i = 1; i < asked.size(); ++i) EXPECT_GT(asked[i].first, asked[i - 1].first) << "step " << i;
  // The host answers the last request with set_size: it confirms the size and asks nothing more.
  EXPECT_TRUE(gui_->set_size(plugin, expected.first, expected.second));
  ASSERT_TRUE(gui_->get_size(plugin, &width, &height));
  EXPECT_EQ(std::make_pair(width, height), expected);
  EXPECT_EQ(host_.Resizes().size(), asked.size());

  ASSERT_TRUE(gui_->hide(plugin));
  EXPECT_TRUE(WaitFor([&] { return EditorWindowSize() == std::make_pair(0, 0); }));
  ASSERT_TRUE(gui_->show(plugin));
  EXPECT_TRUE(WaitFor([&] { return EditorWindowSize().first > 0; }));
  gui_->destroy(plugin);
  EXPECT_TRUE(WaitFor([&] { return EditorWindowSize() == std::make_pair(0, 0); }));
  EXPECT_FALSE(gui_->show(plugin)) << "after destroy";
}

TEST_F(ClapEditor, CallsOutOfOrderAreRefused) {
  const clap_plugin* plugin = host_.plugin();
  const clap_window frame = Frame();
  std::uint32_t width = 0, height = 0;
  EXPECT_FALSE(gui_->set_parent(plugin, &frame)) << "before create";
  EXPECT_FALSE(gui_->get_size(plugin, &width, &height));
  EXPECT_FALSE(gui_->show(plugin));
  clap_gui_resize_hints hints = {};
  EXPECT_FALSE(gui_->get_resize_hints(plugin, &hints)) << "before create";
  EXPECT_FALSE(gui_->adjust_size(plugin, &width, &height));
  EXPECT_FALSE(gui_->set_size(plugin, kWidth, kHeight));
  EXPECT_FALSE(gui_->create(plugin, CLAP_WINDOW_API_WIN32, false));
  EXPECT_FALSE(gui_->create(plugin, nullptr, false));
  ASSERT_TRUE(gui_->create(plugin, CLAP_WINDOW_API_X11, false));
  EXPECT_FALSE(gui_->show(plugin)) << "no parent yet";
  EXPECT_FALSE(gui_->set_parent(plugin, nullptr));
  clap_window wrong = frame;
  wrong.api = CLAP_WINDOW_API_WIN32;
  EXPECT_FALSE(gui_->set_parent(plugin, &wrong));
  clap_window none = frame;
  none.x11 = 0;
  EXPECT_FALSE(gui_->set_parent(plugin, &none));
  EXPECT_FALSE(gui_->get_size(plugin, nullptr, &height));
  EXPECT_FALSE(gui_->set_transient(plugin, &frame));
  gui_->suggest_title(plugin, nullptr);
  EXPECT_FALSE(gui_->set_scale(plugin, 2.0)) << "the editor keeps its own scale";
  EXPECT_FALSE(gui_->set_size(plugin, kWidth * 2, kHeight * 2)) << "no parent yet: nothing to size";
  ASSERT_TRUE(gui_->set_parent(plugin, &frame));
  ASSERT_TRUE(WaitFor([&] { return EditorWindowSize().first > 0; }));
}

TEST_F(ClapEditor, TheHostSizesTheEditorToTheNearestSizeItCanTake) {
  const clap_plugin* plugin = host_.plugin();
  ASSERT_TRUE(gui_->create(plugin, CLAP_WINDOW_API_X11, false));
  clap_gui_resize_hints hints = {};
  ASSERT_TRUE(gui_->get_resize_hints(plugin, &hints));
  EXPECT_TRUE(hints.can_resize_horizontally);
  EXPECT_TRUE(hints.can_resize_vertically);
  EXPECT_TRUE(hints.preserve_aspect_ratio) << "the editor scales as a whole";
  EXPECT_EQ(std::make_pair(hints.aspect_ratio_width, hints.aspect_ratio_height),
            std::make_pair(static_cast<std::uint32_t>(kWidth), static_cast<std::uint32_t>(kHeight)));
  EXPECT_FALSE(gui_->get_resize_hints(plugin, nullptr));
  using Size = std::pair<std::uint32_t, std::uint32_t>;
  auto adjusted = [&](Size asked) {
    EXPECT_TRUE(gui_->adjust_size(plugin, &asked.first, &asked.second));
    return asked;
  };
  EXPECT_EQ(adjusted({kWidth * 2, kHeight * 2}), Size(kWidth * 2, kHeight * 2)) << "created, no parent yet";
  const clap_window frame = Frame();
  ASSERT_TRUE(gui_->set_parent(plugin, &frame));
  ASSERT_TRUE(gui_->show(plugin));
  ASSERT_TRUE(WaitFor([&] { return EditorWindowSize() == std::make_pair(kWidth, kHeight); }));

  // Bigger, then smaller: adjust_size gives a size set_size takes exactly, which get_size and
  // the editor's X window then have.
  for (const Size& asked : {Size{kWidth * 3 / 2 + 9, kHeight * 3 / 2}, Size{kWidth * 3 / 4, kHeight}}) {
    const Size nearest = adjusted(asked);
    EXPECT_EQ(adjusted(nearest), nearest) << "a size the editor can take is its own answer";
    ASSERT_TRUE(gui_->set_size(plugin, nearest.first, nearest.second));
    Size now;
    ASSERT_TRUE(gui_->get_size(plugin, &now.first, &now.second));
    EXPECT_EQ(now, nearest);
    EXPECT_TRUE(WaitFor([&] {
      return EditorWindowSize() == std::make_pair(static_cast<int>(nearest.first), static_cast<int>(nearest.second));
    }));
  }
  // A size it cannot take: it takes the nearest and answers false.
  const Size square = adjusted({500, 500});
  EXPECT_FALSE(gui_->set_size(plugin, 500, 500));
  Size now;
  ASSERT_TRUE(gui_->get_size(plugin, &now.first, &now.second));
  EXPECT_EQ(now, square);
  // Odd sizes: each adjusted to a real size; set_size never takes them.
  for (const Size& odd : {Size{0, 0}, Size{UINT32_MAX, UINT32_MAX}, Size{0, UINT32_MAX}}) {
    const Size answer = adjusted(odd);
    EXPECT_GT(answer.first, 0u);
    EXPECT_LT(answer.first, 100000u);
    EXPECT_FALSE(gui_->set_size(plugin, odd.first, odd.second));
  }
  std::uint32_t width = 0;
  EXPECT_FALSE(gui_->adjust_size(plugin, &width, nullptr));
  EXPECT_TRUE(host_.Resizes().empty()) << "the host chose every size: it is not asked to follow";

  // Hidden, nothing is sized; shown again, the editor keeps the last size the host gave it.
  ASSERT_TRUE(gui_->get_size(plugin, &now.first, &now.second));
  ASSERT_TRUE(gui_->hide(plugin));
  EXPECT_FALSE(gui_->set_size(plugin, kWidth * 2, kHeight * 2));
  ASSERT_TRUE(gui_->show(plugin));
  Size shown;
  ASSERT_TRUE(gui_->get_size(plugin, &shown.first, &shown.second));
  EXPECT_EQ(shown, now);
  gui_->destroy(plugin);
  EXPECT_FALSE(gui_->set_size(plugin, kWidth, kHeight)) << "after destroy";
  EXPECT_FALSE(gui_->adjust_size(plugin, &shown.first, &shown.second));
}

// A host with a main loop to lend: the editor's descriptors and one timer are registered with
// it, nothing runs or paints until the host turns its loop, the timer is brisk while the grip
// is dragged and idle after, never changed inside on_timer; hide, show and destroy register
// and unregister in step; calls for ids and descriptors that are not ours do nothing.
TEST_F(ClapEditor, RunsOnTheHostsMainLoop) {
  ClapTestHost loopHost{module_.Entry(), true, true};
  ASSERT_NE(loopHost.plugin(), nullptr);
  const clap_plugin* plugin = loopHost.plugin();
  const auto* gui = loopHost.Ext<clap_plugin_gui>(CLAP_EXT_GUI);
  const auto* timerSupport = loopHost.Ext<clap_plugin_timer_support>(CLAP_EXT_TIMER_SUPPORT);
  const auto* fdSupport = loopHost.Ext<clap_plugin_posix_fd_support>(CLAP_EXT_POSIX_FD_SUPPORT);
  ASSERT_TRUE(timerSupport && fdSupport);
  ClapMainLoop& loop = loopHost.mainLoop;
  auto serve = [&](int ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) loopHost.Turn(5);
  };
  auto serveUntil = [&](const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition() && std::chrono::steady_clock::now() < deadline) loopHost.Turn(5);
    return condition();
  };
  auto pointer = [&](int x, int y) {
    XTestFakeMotionEvent(display_, DefaultScreen(display_), kFrameX + x, kFrameY + y, CurrentTime);
    XSync(display_, False);
    serve(20);
  };
  auto button = [&](bool press) {
    XTestFakeButtonEvent(display_, 1, press ? True : False, CurrentTime);
    XSync(display_, False);
    serve(40);
  };

  ASSERT_TRUE(gui->create(plugin, CLAP_WINDOW_API_X11, false));
  const int threadsBefore = EditorScreenThreads();
  const clap_window frame = Frame();
  ASSERT_TRUE(gui->set_parent(plugin, &frame));
  EXPECT_EQ(EditorScreenThreads(), threadsBefore) << "the editor started a thread of its own";
  EXPECT_EQ(loop.fds.size(), 2u) << "the X connection and the editor's wake-up";
  ASSERT_EQ(loop.timers.size(), 1u);
  XSync(display_, False);
  EXPECT_LT(PaintedShareOfOnlyChild(display_, frame_), 0.01) << "painted before the host's loop ran";
  EXPECT_TRUE(serveUntil([&] { return PaintedShareOfOnlyChild(display_, frame_) > 0.5; }));
  serve(300);
  ASSERT_EQ(loop.timers.size(), 1u);
  const std::uint32_t idle = loop.timers[0].periodMs;
  EXPECT_GE(idle, 50u) << "an idle editor wakes the host's loop no more often than its own thread would";
  // Not ours: nothing happens.
  timerSupport->on_timer(plugin, loop.timers[0].id + 1000);
  fdSupport->on_fd(plugin, 0, CLAP_POSIX_FD_READ);

  std::uint32_t briskest = idle;
  pointer(kWidth - 5, kHeight - 5);
  button(true);
  for (int step = 1; step <= 10; ++step) {
    pointer(kWidth - 5 + step * 21, kHeight - 5 + step * 24);
    for (const ClapMainLoop::Timer& timer : loop.timers) briskest = std::min(briskest, timer.periodMs);
  }
  button(false);
  EXPECT_TRUE(serveUntil([&] { return !loopHost.Resizes().empty(); })) << "the grip asked the host";
  EXPECT_LT(briskest, idle) << "the timer follows the editor's pace while it works";
  EXPECT_TRUE(serveUntil([&] { return loop.timers.size() == 1 && loop.timers[0].periodMs == idle; }));
  EXPECT_EQ(loop.timerChangesInsideTimers, 0);
  EXPECT_EQ(loop.fdsRegisteredTwice, 0);

  ASSERT_TRUE(gui->hide(plugin));
  EXPECT_TRUE(loop.fds.empty() && loop.timers.empty()) << "hide takes everything back";
  ASSERT_TRUE(gui->show(plugin));
  EXPECT_EQ(loop.fds.size(), 2u);
  EXPECT_EQ(loop.timers.size(), 1u);
  EXPECT_TRUE(serveUntil([&] { return PaintedShareOfOnlyChild(display_, frame_) > 0.5; }));
  gui->destroy(plugin);
  EXPECT_TRUE(loop.fds.empty() && loop.timers.empty()) << "destroy takes everything back";
  loopHost.Turn(5);
  EXPECT_EQ(EditorScreenThreads(), threadsBefore);
}

// A host that refuses the editor's descriptor is left as it was, and the editor runs on a
// thread of its own.
TEST_F(ClapEditor, AHostThatRefusesItsLoopLeavesTheEditorOnItsOwnThread) {
  ClapTestHost loopHost{module_.Entry(), true, true};
  ASSERT_NE(loopHost.plugin(), nullptr);
  const clap_plugin* plugin = loopHost.plugin();
  const auto* gui = loopHost.Ext<clap_plugin_gui>(CLAP_EXT_GUI);
  loopHost.mainLoop.refusals = 1;
  ASSERT_TRUE(gui->create(plugin, CLAP_WINDOW_API_X11, false));
  const int threadsBefore = EditorScreenThreads();
  const clap_window frame = Frame();
  ASSERT_TRUE(gui->set_parent(plugin, &frame));
  EXPECT_TRUE(loopHost.mainLoop.fds.empty() && loopHost.mainLoop.timers.empty());
  EXPECT_EQ(EditorScreenThreads(), threadsBefore + 1);
  EXPECT_TRUE(WaitFor([&] { return PaintedShareOfOnlyChild(display_, frame_) > 0.5; }));
  gui->destroy(plugin);
  EXPECT_TRUE(WaitFor([&] { return EditorScreenThreads() == threadsBefore; }));
}
}  // namespace
