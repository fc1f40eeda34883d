// Guards the host sizing the editor through the seam: the nearest size it can take by its
// grip's rules (a size it can take is its own answer, so host and editor never size each other
// in turn), SizeEditor taking it as a grip drag would (scale, GuiScale.ini, reopened and saved
// sizes), and neither the host's own sizing nor its answer to the grip's request resizing again.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "controller/QuenMarzelController.h"
#include "core/IEditorView.h"
#include "gui/IEditorResizeControl.h"
#include "seam/ControllerSeam.h"
#include "support/ScopedAppData.h"
#include "support/TempFolder.h"

namespace {
constexpr int kDesignWidth = 410, kDesignHeight = 485;  // the editor at scale 1

using Size = std::pair<int, int>;

struct SizingHost : ISeamHost {
  void PerformEdit(int, double) override {}
  void RescanValues() override {}
  void RequestProcess() override {}
  bool ResizeView(int width, int height) override {
    asked.push_back({width, height});
    if (answer) answer(width, height);
    return true;
  }
  std::vector<Size> asked;
  std::function<void(int, int)> answer;  // what the host does inside ResizeView
};

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

class SeamEditorSizeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSA hostClass{};
    hostClass.lpfnWndProc = HostProc;
    hostClass.lpszClassName = "QmcSeamSizeTestHost";
    RegisterClassA(&hostClass);  // a second registration fails harmlessly
    window_ = CreateWindowExA(0, "QmcSeamSizeTestHost", "Host", WS_OVERLAPPEDWINDOW, 0, 0, 2000, 2000, nullptr,
                              nullptr, nullptr, nullptr);
    seam_ = ControllerSeam::Create(host_);
    ASSERT_TRUE(seam_);
  }
  void TearDown() override {
    seam_.reset();
    DestroyWindow(window_);
  }
  Size Nearest(int width, int height) {
    Size nearest{-1, -1};
    EXPECT_TRUE(seam_->NearestEditorSize(width, height, &nearest.first, &nearest.second));
    return nearest;
  }
  Size Current() {
    Size size{-1, -1};
    EXPECT_TRUE(seam_->EditorSize(&size.first, &size.second));
    return size;
  }
  IEditorResizeControl* Grip() {
    auto* controller = static_cast<QuenMarzelController*>(IEffectVST::FromEffect(seam_->EffectForTests()));
    return dynamic_cast<IEditorResizeControl*>(controller->GetEditorResize());
  }
  // One step of the corner grip's drag, as the editor's window thread makes it.
  void DragGripTo(int x, int y) {
    auto* controller = static_cast<QuenMarzelController*>(IEffectVST::FromEffect(seam_->EffectForTests()));
    IEditorView::LockScope lock(controller->GetEditor());
    Grip()->OnDragTo(x, y, 0, 0, IMouseFlags{});
  }

  ScopedAppData appData_;
  SizingHost host_;
  HWND window_ = nullptr;
  std::unique_ptr<ControllerSeam> seam_;
};

TEST_F(SeamEditorSizeTest, TheNearestSizeKeepsTheRatioAndLimitsAndIsItsOwnAnswer) {
  const struct {
    Size asked;
    Size nearest;
  } rows[] = {
      {{kDesignWidth, kDesignHeight}, {kDesignWidth, kDesignHeight}},
      {{820, 970}, {820, 970}},          // scale 2
      {{1000, 500}, {687, 813}},         // off the ratio: along the diagonal, (1000.5 + 500.5) / 895
      {{0, 0}, {205, 242}},              // the smallest scale, 0.5
      {{-7, -100000}, {205, 242}},
      {{INT_MAX, INT_MAX}, {1640, 1940}},  // the largest, 4
      {{100000, -5}, {1640, 1940}},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(Nearest(row.asked.first, row.asked.second), row.nearest)
        << row.asked.first << " x " << row.asked.second;
  }
  // Every size the editor can take answers itself: asking again with an answer changes nothing.
  for (int step = 0; step <= 7000; ++step) {
    const double scale = 0.5 + step * 0.0005;
    const Size size{static_cast<int>(kDesignWidth * scale), static_cast<int>(kDesignHeight * scale)};
    ASSERT_EQ(Nearest(size.first, size.second), size) << "scale " << scale;
  }
  int ratioWidth = 0, ratioHeight = 0;
  ASSERT_TRUE(seam_->EditorAspectRatio(&ratioWidth, &ratioHeight));
  EXPECT_EQ(ratioWidth, kDesignWidth);
  EXPECT_EQ(ratioHeight, kDesignHeight);
}

TEST_F(SeamEditorSizeTest, TheHostSizesTheOpenEditorAsTheGripWouldAndTheSizeStays) {
  EXPECT_FALSE(seam_->SizeEditor(820, 970)) << "closed";
  EXPECT_EQ(Current(), Size(kDesignWidth, kDesignHeight));
  ASSERT_TRUE(seam_->OpenEditor(window_));

  EXPECT_TRUE(seam_->SizeEditor(820, 970));  // bigger
  EXPECT_EQ(Current(), Size(820, 970));
  EXPECT_DOUBLE_EQ(Grip()->CurrentScale(), 2.0);
  EXPECT_EQ(ReadBytes(appData_.GuiScaleIni()), "[gui]\nguiscale=2\n");
  EXPECT_FALSE(seam_->SizeEditor(300, 300)) << "not a size it can take";  // smaller
  const Size smaller = Nearest(300, 300);
  EXPECT_EQ(Current(), smaller);
  EXPECT_LT(smaller.first, kDesignWidth);
  EXPECT_TRUE(seam_->SizeEditor(smaller.first, smaller.second)) << "the same size again";
  EXPECT_TRUE(host_.asked.empty()) << "the host chose these sizes: it is not asked to follow";
  // The view state keeps the design size; the scale alone carries the size.
  EXPECT_DOUBLE_EQ(Grip()->ViewStateValue(1), kDesignWidth);
  EXPECT_DOUBLE_EQ(Grip()->ViewStateValue(2), kDesignHeight);

  seam_->CloseEditor();
  EXPECT_FALSE(seam_->SizeEditor(820, 970)) << "closed again";
  ASSERT_TRUE(seam_->OpenEditor(window_));
  EXPECT_EQ(Current(), smaller) << "reopened";
  const std::vector<std::uint8_t> state = seam_->SaveState();
  seam_->CloseEditor();

  SizingHost otherHost;
  std::unique_ptr<ControllerSeam> other = ControllerSeam::Create(otherHost);
  ASSERT_TRUE(other);
  ASSERT_TRUE(other->LoadState(state.data(), state.size()));
  ASSERT_TRUE(other->OpenEditor(window_));
  Size restored;
  ASSERT_TRUE(other->EditorSize(&restored.first, &restored.second));
  EXPECT_EQ(restored, smaller) << "another instance with the saved state";
  other->CloseEditor();
}

TEST_F(SeamEditorSizeTest, AHostFollowingTheGripInsideResizeViewStartsNoResize) {
  ASSERT_TRUE(seam_->OpenEditor(window_));
  // A host that answers the grip's request with its own sizing call: the size asked, or one of
  // its own (a host keeping its window a little larger). Neither resizes the editor again.
  std::vector<bool> answers;
  for (int extra : {0, 37}) {
    host_.asked.clear();
    host_.answer = [&](int width, int height) { answers.push_back(seam_->SizeEditor(width + extra, height + extra)); };
    for (int step = 1; step <= 5; ++step) DragGripTo(kDesignWidth + step * 30 + extra, kDesignHeight + step * 30);
    EXPECT_EQ(host_.asked.size(), 5u) << "once per step";
    EXPECT_EQ(Current(), host_.asked.back());
  }
  EXPECT_EQ(answers, (std::vector<bool>{true, true, true, true, true, false, false, false, false, false}));
  // The host's answer later, outside ResizeView, is the editor's size: no change either.
  host_.answer = nullptr;
  const std::size_t asked = host_.asked.size();
  const Size now = Current();
  EXPECT_TRUE(seam_->SizeEditor(now.first, now.second));
  EXPECT_EQ(Current(), now);
  EXPECT_EQ(host_.asked.size(), asked);
}

}  // namespace
