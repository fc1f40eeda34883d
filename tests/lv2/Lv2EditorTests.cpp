// Guards the LV2 editor: refused without ui:parent or instance-access or for another plug-in,
// opened as a child of the host's window, handing the host every value on its first idle (so
// the host's controls show what the controller holds) and a followed change on a later one,
// and closed again by cleanup. Needs an X display (the test command runs under xvfb-run).
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <lv2/instance-access/instance-access.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>
#include <map>
#include <utility>
#include <vector>

#include "lv2/Lv2Identity.h"
#include "support/ScopedAppData.h"
#include "tests/lv2/Lv2TestHost.h"

namespace {
struct Written {
  std::uint32_t port;
  float value;
};

class Lv2EditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display: run the suite under xvfb-run";
    plugin_.reset(new Lv2TestInstance);
    display_ = XOpenDisplay(nullptr);
    ASSERT_NE(display_, nullptr);
    XSetWindowAttributes attributes = {};
    attributes.override_redirect = True;  // placed where asked, with or without a window manager
    parent_ = XCreateWindow(display_, DefaultRootWindow(display_), kParentX, kParentY, 900, 900, 0, CopyFromParent,
                            InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
    XMapWindow(display_, parent_);
    XSync(display_, False);
    ASSERT_TRUE(plugin_->Valid());
    plugin_->Activate();
    parentFeature_.data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(parent_));
    instanceFeature_.data = plugin_->Handle();
  }
  static constexpr int kParentX = 40;
  static constexpr int kParentY = 30;
  static constexpr int kDeadlineMs = 5000;
  void TearDown() override {
    plugin_.reset();
    if (!display_) return;
    XDestroyWindow(display_, parent_);
    XCloseDisplay(display_);
  }

  static void Write(LV2UI_Controller controller, std::uint32_t port, std::uint32_t size, std::uint32_t protocol,
                    const void* buffer) {
    auto& self = *static_cast<Lv2EditorTest*>(controller);
    if (protocol == 0 && size == sizeof(float)) self.written_.push_back({port, *static_cast<const float*>(buffer)});
  }
  static int Resize(LV2UI_Feature_Handle handle, int width, int height) {
    static_cast<Lv2EditorTest*>(handle)->sizes_.emplace_back(width, height);
    return 0;
  }

  LV2UI_Handle Open(bool withParent, bool withInstance, const char* pluginUri = Lv2Identity::kPluginUri) {
    std::vector<const LV2_Feature*> features;
    if (withParent) features.push_back(&parentFeature_);
    if (withInstance) features.push_back(&instanceFeature_);
    features.push_back(&resizeFeature_);
    features.push_back(nullptr);
    const LV2UI_Descriptor* editor = Lv2Module::Get().Editor();
    return editor->instantiate(editor, pluginUri, QMC_LV2_BUNDLE_DIR, &Write, this, &widget_, features.data());
  }
  int Idle(LV2UI_Handle handle) {
    const auto* idle =
        static_cast<const LV2UI_Idle_Interface*>(Lv2Module::Get().Editor()->extension_data(LV2_UI__idleInterface));
    return idle->idle(handle);
  }
  void Close(LV2UI_Handle handle) { Lv2Module::Get().Editor()->cleanup(handle); }
  // Idles the editor as a host does until the condition holds or the deadline passes.
  bool IdleUntil(LV2UI_Handle handle, const std::function<bool()>& condition) {
    for (int waited = 0; waited < kDeadlineMs; waited += 5) {
      if (condition()) return true;
      Idle(handle);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
  }
  void PointerTo(int x, int y) {
    XTestFakeMotionEvent(display_, DefaultScreen(display_), kParentX + x, kParentY + y, CurrentTime);
    XSync(display_, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  void Button(bool press) {
    XTestFakeButtonEvent(display_, 1, press ? True : False, CurrentTime);
    XSync(display_, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::vector<Window> Children() {
    Window root = 0, parentOfParent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    XQueryTree(display_, parent_, &root, &parentOfParent, &children, &count);
    std::vector<Window> list(children, children + count);
    if (children) XFree(children);
    return list;
  }

  ScopedAppData settings_;  // the editor's remembered size (GuiScale.ini) starts afresh in each test
  Display* display_ = nullptr;
  Window parent_ = 0;
  std::unique_ptr<Lv2TestInstance> plugin_;
  LV2UI_Widget widget_ = nullptr;
  std::vector<Written> written_;
  std::vector<std::pair<int, int>> sizes_;
  LV2_Feature parentFeature_ = {LV2_UI__parent, nullptr};
  LV2_Feature instanceFeature_ = {LV2_INSTANCE_ACCESS_URI, nullptr};
  LV2UI_Resize resize_ = {this, &Resize};
  LV2_Feature resizeFeature_ = {LV2_UI__resize, &resize_};
};

TEST_F(Lv2EditorTest, IsRefusedWithoutItsRequiredFeaturesOrForAnotherPlugin) {
  EXPECT_EQ(Open(false, true), nullptr);
  EXPECT_EQ(Open(true, false), nullptr);
  EXPECT_EQ(Open(true, true, "urn:another:plugin"), nullptr);
  EXPECT_TRUE(Children().empty()) << "no window was left behind";

  LV2UI_Handle first = Open(true, true);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Open(true, true), nullptr) << "one editor per instance";
  EXPECT_EQ(Children().size(), 1u) << "the first editor stays open";
  EXPECT_EQ(Idle(first), 0);
  Close(first);
}

TEST_F(Lv2EditorTest, OpensInTheHostsWindowHandsTheHostEveryValueAndClosesAgain) {
  const int drive = plugin_->ControlNamed("Drive");
  plugin_->Input(drive) = 55;
  plugin_->RunBlocks(4);

  LV2UI_Handle editor = Open(true, true);
  ASSERT_NE(editor, nullptr);
  const std::vector<Window> children = Children();
  ASSERT_EQ(children.size(), 1u) << "the editor is a child of the host's window";
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(widget_), children[0]);
  ASSERT_FALSE(sizes_.empty()) << "the host hears the editor's size";
  EXPECT_GT(sizes_.back().first, 0);
  EXPECT_GT(sizes_.back().second, 0);

  EXPECT_EQ(Idle(editor), 0);
  std::map<std::uint32_t, float> values;
  for (const Written& w : written_) values[w.port] = w.value;
  EXPECT_EQ(values.size(), static_cast<std::size_t>(plugin_->ControlCount())) << "every input port, once";
  EXPECT_EQ(values[plugin_->Layout().InputPortOfControl(drive)], 55.0f);
  written_.clear();
  EXPECT_EQ(Idle(editor), 0);
  EXPECT_TRUE(written_.empty()) << "nothing changed, nothing written";

  // A state restored while the editor is open reaches the host's controls on the next idle:
  // only the value the host does not show already (its port notices say what it shows).
  Lv2StateStore saved;
  ASSERT_EQ(plugin_->Save(saved), LV2_STATE_SUCCESS);  // Drive 55
  plugin_->Input(drive) = 80;
  plugin_->RunBlocks();
  const LV2UI_Descriptor* descriptor = Lv2Module::Get().Editor();
  const float shown = 80.0f;
  descriptor->port_event(editor, plugin_->Layout().InputPortOfControl(drive), sizeof shown, 0, &shown);
  descriptor->port_event(editor, 100000, sizeof shown, 0, &shown);  // no such port: ignored
  EXPECT_EQ(Idle(editor), 0);
  written_.clear();
  ASSERT_EQ(plugin_->Restore(saved), LV2_STATE_SUCCESS);
  EXPECT_EQ(Idle(editor), 0);
  ASSERT_EQ(written_.size(), 1u) << "the host shows every other value already";
  EXPECT_EQ(written_[0].port, plugin_->Layout().InputPortOfControl(drive));
  EXPECT_EQ(written_[0].value, 55.0f);
  // Written back to the input port, the value the controller holds sends nothing more.
  plugin_->RunBlocks();
  plugin_->Input(drive) = written_[0].value;
  EXPECT_TRUE(plugin_->RunBlocks().empty());

  Close(editor);
  XSync(display_, False);
  EXPECT_TRUE(Children().empty()) << "cleanup closed the editor";
}
}  // namespace

namespace {
TEST_F(Lv2EditorTest, TheCornerGripAsksTheHostForTheNewSizeOnItsIdle) {
  LV2UI_Handle editor = Open(true, true);
  ASSERT_NE(editor, nullptr);
  ASSERT_FALSE(sizes_.empty());
  const std::pair<int, int> opened = sizes_.back();
  sizes_.clear();
  Idle(editor);
  PointerTo(opened.first - 5, opened.second - 5);  // the grip, in the editor's corner
  Button(true);
  for (int step = 1; step <= 10; ++step) PointerTo(opened.first - 5 + step * 20, opened.second - 5 + step * 20);
  Button(false);
  EXPECT_TRUE(IdleUntil(editor, [&] { return !sizes_.empty() && sizes_.back().first > opened.first; }))
      << "the host was asked for no larger size";
  if (!sizes_.empty()) {
    EXPECT_GT(sizes_.back().second, opened.second);
  }
  Close(editor);
}
}  // namespace
