// Guards the VST3 editor on Linux in a real X11 window (under xvfb-run): the view opens into the
// host's window and closes; the host sizes it to the nearest size it can take (checkSizeConstraint,
// onSize) and its X window follows, odd rects and calls out of order answered; the corner grip's
// new size reaches the host's frame through resizeView on the UI thread, once per step, the
// frame's onSize starting no resize of its own (also when it answers requests that waited for
// the UI thread); the editor runs on the frame's run loop (its descriptors and timer) when the
// frame has one, and on a thread of its own when the run loop refuses.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "Vst3PluginFixture.h"
#include "support/ScreenProbe.h"
#include "support/ScopedAppData.h"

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
  }

  // The host's window of the editor's size, mapped.
  void MakeWindow(int width, int height) {
    window_ = MappedHostWindow(display_, kFrameX, kFrameY, width, height);
  }
  int ChildCount() {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    XQueryTree(display_, window_, &root, &parent, &children, &count);
    if (children) XFree(children);
    return static_cast<int>(count);
  }
  // The editor's X window inside the host's as a rect from 0, 0; empty while there is none.
  ViewRect ChildSize() {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    ViewRect size{0, 0, 0, 0};
    XWindowAttributes attributes;
    if (XQueryTree(display_, window_, &root, &parent, &children, &count) && count == 1 &&
        XGetWindowAttributes(display_, children[0], &attributes))
      size = ViewRect{0, 0, attributes.width, attributes.height};
    if (children) XFree(children);
    return size;
  }
  ViewRect ViewSize() {
    ViewRect size{};
    EXPECT_EQ(view_->getSize(&size), kResultOk);
    return size;
  }
  // What checkSizeConstraint makes of a rect.
  ViewRect Constrained(ViewRect rect) {
    EXPECT_EQ(view_->checkSizeConstraint(&rect), kResultTrue);
    return rect;
  }
  // What a host's UI thread does while it waits: its run loop.
  bool WaitFor(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDeadlineMs);
    while (std::chrono::steady_clock::now() < deadline) {
      if (condition()) return true;
      runLoop.Turn(5);
    }
    return condition();
  }
  // The run loop for a while, as a host's UI thread between two user actions.
  void Serve(int ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) runLoop.Turn(5);
  }
  void PointerTo(int x, int y) {
    XTestFakeMotionEvent(display_, DefaultScreen(display_), kFrameX + x, kFrameY + y, CurrentTime);
    XSync(display_, False);
    Serve(20);
  }
  void Button(bool press) {
    XTestFakeButtonEvent(display_, 1, press ? True : False, CurrentTime);
    XSync(display_, False);
    Serve(20);
  }
  // The view, made and framed, and a host window with room for it to grow; size: the view's.
  void CreateViewWithRoomToGrow(ViewRect* size) {
    view_ = controller->createView(kViewTypeEditor);
    ASSERT_TRUE(view_);
    ASSERT_EQ(view_->getSize(size), kResultOk);
    MakeWindow(size->right + 400, size->bottom + 400);
    ASSERT_EQ(view_->setFrame(&frame_), kResultOk);
  }
  // Drags the corner grip 200 pixels right and down in ten steps.
  void DragGrip(const ViewRect& size) {
    PointerTo(size.right - 5, size.bottom - 5);
    Button(true);
    for (int step = 1; step <= 10; ++step) PointerTo(size.right - 5 + step * 20, size.bottom - 5 + step * 20);
    Button(false);
  }
  double PaintedShare() { return PaintedShareOfOnlyChild(display_, window_); }
  // The run loop's timers that are not the component's own (the UI calls' wake-up, 20 ms).
  std::vector<TimerInterval> EditorTimers() {
    std::vector<TimerInterval> periods;
    for (const RunLoop::Timer& timer : runLoop.timers)
      if (timer.ms != 20) periods.push_back(timer.ms);
    return periods;
  }

  ScopedAppData settings_;  // GuiScale.ini of this test's own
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
  EXPECT_EQ(view_->canResize(), kResultTrue);
  EXPECT_EQ(view_->getSize(nullptr), kInvalidArgument);
  // Before attached: the sizing rules answer already; onSize changes nothing.
  const ViewRect asked = Constrained(ViewRect{0, 0, size.right * 2, size.bottom * 2});
  EXPECT_EQ(asked.right, size.right * 2);
  EXPECT_EQ(asked.bottom, size.bottom * 2);
  ViewRect wanted{0, 0, size.right * 2, size.bottom * 2};
  EXPECT_EQ(view_->onSize(&wanted), kResultFalse);
  EXPECT_EQ(ViewSize().right, size.right);
  EXPECT_EQ(view_->onSize(nullptr), kInvalidArgument);
  EXPECT_EQ(view_->checkSizeConstraint(nullptr), kInvalidArgument);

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
  ViewRect late{0, 0, 800, 900};
  EXPECT_EQ(view_->onSize(&late), kResultFalse) << "after terminate";
  EXPECT_EQ(view_->checkSizeConstraint(&late), kResultFalse);
}

TEST_F(Vst3EditorTest, TheHostSizesTheViewToTheNearestSizeAndItsWindowFollows) {
  view_ = controller->createView(kViewTypeEditor);
  ASSERT_TRUE(view_);
  const ViewRect first = ViewSize();
  MakeWindow(first.right * 3, first.bottom * 3);
  ASSERT_EQ(view_->setFrame(&frame_), kResultOk);
  ASSERT_EQ(view_->attached(reinterpret_cast<void*>(window_), kPlatformTypeX11EmbedWindowId), kResultOk);
  ASSERT_TRUE(WaitFor([&] { return ChildCount() == 1; }));

  // Bigger, then smaller: checkSizeConstraint keeps left and top and gives a size the editor
  // takes exactly, which getSize and the editor's X window then have.
  for (const ViewRect& asked : {ViewRect{10, 20, 10 + first.right * 3 / 2 + 7, 20 + first.bottom * 3 / 2},
                                ViewRect{0, 0, first.right * 3 / 4, first.bottom}}) {
    ViewRect nearest = Constrained(asked);
    EXPECT_EQ(nearest.left, asked.left);
    EXPECT_EQ(nearest.top, asked.top);
    const ViewRect again = Constrained(nearest);
    EXPECT_EQ(again.right, nearest.right) << "a size the editor can take is its own answer";
    EXPECT_EQ(again.bottom, nearest.bottom);
    ASSERT_EQ(view_->onSize(&nearest), kResultOk);
    const ViewRect now = ViewSize();
    EXPECT_EQ(now.right, nearest.right - nearest.left);
    EXPECT_EQ(now.bottom, nearest.bottom - nearest.top);
    EXPECT_TRUE(WaitFor([&] { return ChildSize().right == now.right && ChildSize().bottom == now.bottom; }))
        << "the X window is " << ChildSize().right << " x " << ChildSize().bottom;
  }
  EXPECT_LT(ViewSize().right, first.right);
  // A size it cannot take: it takes the nearest instead and says so.
  ViewRect square{0, 0, 500, 500};
  const ViewRect nearest = Constrained(square);
  EXPECT_EQ(view_->onSize(&square), kResultFalse);
  EXPECT_EQ(ViewSize().right, nearest.right);
  EXPECT_EQ(ViewSize().bottom, nearest.bottom);
  // Odd rects: empty, reversed, spanning all of int32; each answered with a size, no crash.
  for (ViewRect odd : {ViewRect{0, 0, 0, 0}, ViewRect{300, 300, -20, 10}, ViewRect{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
                       ViewRect{INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX}}) {
    const ViewRect answer = Constrained(odd);
    EXPECT_GT(answer.right - static_cast<std::int64_t>(answer.left), 0);
    view_->onSize(&odd);
    EXPECT_GT(ViewSize().right, 0);
  }
  EXPECT_TRUE(frame_.resizes.empty()) << "the host chose every size: its frame is not asked to follow";
  EXPECT_EQ(view_->removed(), kResultOk);
  ViewRect afterRemoved{0, 0, first.right, first.bottom};
  const ViewRect before = ViewSize();
  EXPECT_EQ(view_->onSize(&afterRemoved), kResultFalse) << "after removed";
  EXPECT_EQ(ViewSize().right, before.right);
}

TEST_F(Vst3EditorTest, TheCornerGripsSizeReachesTheHostsFrameOnTheUiThread) {
  ViewRect size{};
  ASSERT_NO_FATAL_FAILURE(CreateViewWithRoomToGrow(&size));
  ASSERT_EQ(view_->attached(reinterpret_cast<void*>(window_), kPlatformTypeX11EmbedWindowId), kResultOk);
  ASSERT_TRUE(WaitFor([&] { return ChildCount() == 1; }));
  DragGrip(size);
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
  // The frame answers each request with onSize (the test host does so inside resizeView): each
  // step reached it once, and no answer started a resize of its own.
  ASSERT_GE(frame_.resizes.size(), 1u);
  EXPECT_LE(frame_.resizes.size(), 10u) << "at most one request per drag step";
  for (std::size_t i = 1; i < frame_.resizes.size(); ++i) {
    EXPECT_GT(frame_.resizes[i].right, frame_.resizes[i - 1].right) << "step " << i << ": the size only grows";
  }
  for (std::size_t i = 0; i < frame_.resizes.size(); ++i) {
    EXPECT_EQ(frame_.viewSizesAfterOnSize[i].right, frame_.resizes[i].right) << "the answer only confirmed step " << i;
    EXPECT_EQ(frame_.viewSizesAfterOnSize[i].bottom, frame_.resizes[i].bottom);
  }
  const std::size_t asked = frame_.resizes.size();
  Serve(200);  // the run loop turns on: nothing more is asked
  EXPECT_EQ(frame_.resizes.size(), asked);
  EXPECT_EQ(view_->removed(), kResultOk);
}

// On a thread of its own (the run loop refuses), the editor takes every drag step before the UI
// thread turns again: its requests wait, and the frame answers the older ones while the editor
// has its last size already. Answering one confirms it and never sizes the editor back.
TEST_F(Vst3EditorTest, OnItsOwnThreadTheGripsWaitingRequestsAreAnsweredWithoutSizingBack) {
  ViewRect size{};
  ASSERT_NO_FATAL_FAILURE(CreateViewWithRoomToGrow(&size));
  runLoop.refusals = 1;
  ASSERT_EQ(view_->attached(reinterpret_cast<void*>(window_), kPlatformTypeX11EmbedWindowId), kResultOk);
  ASSERT_TRUE(WaitFor([&] { return PaintedShare() > 0.5; }));
  // The pointer, with the UI thread idle meanwhile.
  auto pointerTo = [&](int x, int y) {
    XTestFakeMotionEvent(display_, DefaultScreen(display_), kFrameX + x, kFrameY + y, CurrentTime);
    XSync(display_, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  };
  auto button = [&](bool press) {
    XTestFakeButtonEvent(display_, 1, press ? True : False, CurrentTime);
    XSync(display_, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  };
  pointerTo(size.right - 5, size.bottom - 5);
  button(true);
  for (int step = 1; step <= 10; ++step) pointerTo(size.right - 5 + step * 20, size.bottom - 5 + step * 20);
  button(false);
  const double scale = (size.right + 195.0 + size.bottom + 195.0) / (size.right + size.bottom);
  const ViewRect expected{0, 0, static_cast<int>(size.right * scale), static_cast<int>(size.bottom * scale)};
  const auto editorAtExpected = [&] {
    ViewRect now{};
    return view_->getSize(&now) == kResultOk && now.right == expected.right && now.bottom == expected.bottom;
  };
  for (int waited = 0; waited < kDeadlineMs && !editorAtExpected(); waited += 5)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(editorAtExpected());
  EXPECT_TRUE(frame_.resizes.empty()) << "the requests wait for the UI thread";
  EXPECT_TRUE(WaitFor([&] { return !frame_.resizes.empty() && frame_.resizes.back().right == expected.right; }));
  EXPECT_GT(frame_.resizes.size(), 1u) << "older steps waited too";
  for (const ViewRect& after : frame_.viewSizesAfterOnSize) {
    EXPECT_EQ(after.right, expected.right);
    EXPECT_EQ(after.bottom, expected.bottom);
  }
  EXPECT_EQ(view_->removed(), kResultOk);
}

// The frame's run loop does the editor's work: no thread of its own, nothing painted until the
// loop runs, its timer as slow as the editor's when idle and brisk while it is dragged, never
// changed from inside the timer's own callback, and everything taken back when it is removed.
TEST_F(Vst3EditorTest, RunsOnTheFramesRunLoop) {
  ViewRect size{};
  ASSERT_NO_FATAL_FAILURE(CreateViewWithRoomToGrow(&size));
  const int threadsBefore = EditorScreenThreads();
  ASSERT_EQ(view_->attached(reinterpret_cast<void*>(window_), kPlatformTypeX11EmbedWindowId), kResultOk);
  EXPECT_EQ(EditorScreenThreads(), threadsBefore) << "the editor started a thread of its own";
  EXPECT_EQ(runLoop.watches.size(), 2u) << "the X connection and the editor's wake-up";
  ASSERT_EQ(EditorTimers().size(), 1u);
  XSync(display_, False);
  EXPECT_LT(PaintedShare(), 0.01) << "painted before the host's loop ran";
  EXPECT_TRUE(WaitFor([&] { return PaintedShare() > 0.5; })) << "the run loop painted the editor";
  Serve(300);
  ASSERT_EQ(EditorTimers().size(), 1u);
  const TimerInterval idle = EditorTimers()[0];
  EXPECT_GE(idle, 50u) << "an idle editor wakes the host's loop no more often than its own thread would";

  // The grip's drag: input from the X connection, the timer brisk meanwhile, the frame asked.
  TimerInterval briskest = idle;
  PointerTo(size.right - 5, size.bottom - 5);
  Button(true);
  for (int step = 1; step <= 10; ++step) {
    PointerTo(size.right - 5 + step * 20, size.bottom - 5 + step * 20);
    for (TimerInterval period : EditorTimers()) briskest = std::min(briskest, period);
  }
  Button(false);
  EXPECT_TRUE(WaitFor([&] { return !frame_.resizes.empty(); })) << "the grip reached the frame";
  EXPECT_LT(briskest, idle) << "the timer follows the editor's pace while it works";
  EXPECT_TRUE(WaitFor([&] { return EditorTimers().size() == 1 && EditorTimers()[0] == idle; }))
      << "back to the idle pace";
  EXPECT_EQ(runLoop.timerChangesInsideTimers, 0);
  EXPECT_EQ(runLoop.handlersRegisteredTwice, 0);
  EXPECT_EQ(EditorScreenThreads(), threadsBefore);

  EXPECT_EQ(view_->removed(), kResultOk);
  EXPECT_TRUE(runLoop.watches.empty()) << "removed takes the descriptors back";
  EXPECT_TRUE(EditorTimers().empty()) << "and the timer";
  EXPECT_EQ(ChildCount(), 0);
  runLoop.FireTimers();  // a host's late turn finds nothing of the editor
}

// A run loop that refuses the editor's descriptor leaves it as it was: the editor runs on a
// thread of its own and still answers the pointer.
TEST_F(Vst3EditorTest, ARunLoopThatRefusesLeavesTheEditorOnItsOwnThread) {
  ViewRect size{};
  ASSERT_NO_FATAL_FAILURE(CreateViewWithRoomToGrow(&size));
  const int threadsBefore = EditorScreenThreads();
  runLoop.refusals = 1;
  ASSERT_EQ(view_->attached(reinterpret_cast<void*>(window_), kPlatformTypeX11EmbedWindowId), kResultOk);
  EXPECT_TRUE(runLoop.watches.empty());
  EXPECT_TRUE(EditorTimers().empty());
  EXPECT_EQ(EditorScreenThreads(), threadsBefore + 1);
  EXPECT_TRUE(WaitFor([&] { return PaintedShare() > 0.5; }));
  DragGrip(size);
  EXPECT_TRUE(WaitFor([&] { return !frame_.resizes.empty(); }));
  EXPECT_EQ(view_->removed(), kResultOk);
  EXPECT_TRUE(WaitFor([&] { return EditorScreenThreads() == threadsBefore; }));
}

}  // namespace
}  // namespace vst3test
