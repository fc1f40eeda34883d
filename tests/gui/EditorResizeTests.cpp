// Guards the corner grip as a user drives it: scale, window size, layout and GuiScale.ini.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "support/EditorProbe.h"
#include "support/EditorSession.h"
#include "support/ScopedAppData.h"
#include "controller/QuenMarzelController.h"
#include "core/IEffectParam.h"
#include "gui/IBasicMainMenu.h"
#include "gui/IEditorResizeControl.h"
#include "gui/IGraphics.h"
#include "gui/win/IGraphicsWin.h"
#include "platform/include/qmc_layer.h"

namespace {

class EditorResizeTest : public ::testing::Test {
 protected:
  void SetUp() override { QmcLayerShellReset(); }
  ScopedAppData appData_;
};

TEST_F(EditorResizeTest, FirstRunWritesScaleOneAndOpensAtDesignSize) {
  EditorSession session;
  EXPECT_EQ(ReadBytes(appData_.GuiScaleIni()), "[gui]\nguiscale=1\n");
  EXPECT_EQ(session.ClientWidth(), 410);
  EXPECT_EQ(session.ClientHeight(), 485);
  EXPECT_EQ(session.Grip()->Bounds(), (IBounds{394, 469, 410, 485}));

  // The grip shows as a dark triangle below its rising diagonal, fading toward the diagonal.
  int width = 0, height = 0;
  const DWORD* pixels = QmcLayerWindowPixels(session.EditorWindow(), &width, &height);
  ASSERT_NE(pixels, nullptr);
  auto red = [&](int x, int y) { return (pixels[y * width + x] >> 16) & 0xFF; };
  EXPECT_LT(red(409, 484), 0x60u);                // corner: nearly full strength
  EXPECT_GT(red(402, 484), red(409, 484));        // weaker toward the diagonal
  EXPECT_EQ(red(396, 471), 0xFFu);                // above the diagonal: background
}

TEST_F(EditorResizeTest, TheLastSeparatorIsDrawnBelowTheTable) {
  EditorSession session;
  int width = 0, height = 0;
  const DWORD* pixels = QmcLayerWindowPixels(session.EditorWindow(), &width, &height);
  ASSERT_NE(pixels, nullptr);
  auto red = [&](int x, int y) { return (pixels[y * width + x] >> 16) & 0xFF; };
  EXPECT_LT(red(60, 482), 0x80u);  // record 33's line, from x 10 to 430 / 3.7
  EXPECT_EQ(red(60, 479), 0xFFu);
  EXPECT_EQ(red(200, 482), 0xFFu);
}

TEST_F(EditorResizeTest, StoredScaleIsRestoredWhenTheEditorOpens) {
  {
    EditorSession first;  // creates the folders
  }
  WriteBytes(appData_.GuiScaleIni(), "; mine\n[gui]\nguiscale=1.5\n");
  EditorSession session;
  EXPECT_EQ(session.ClientWidth(), 615);
  EXPECT_EQ(session.ClientHeight(), 727);
  const IBounds grip = session.Grip()->Bounds();
  EXPECT_EQ(grip.right - grip.left, 24);
  EXPECT_EQ(grip.bottom - grip.top, 24);
  EXPECT_EQ(grip.right, 615);
  EXPECT_EQ(ReadBytes(appData_.GuiScaleIni()), "; mine\n[gui]\nguiscale=1.5\n");
}

TEST_F(EditorResizeTest, CornerDragScalesWindowControlsAndFile) {
  EditorSession session;
  IGraphics* editor = session.Editor();
  std::vector<IBounds> before;
  for (int i = 0; i < editor->NumControls(); ++i) before.push_back(editor->GetControl(i)->Bounds());

  session.DragGripTo(820, 970);
  EXPECT_DOUBLE_EQ(session.Grip()->CurrentScale(), 2.0);
  EXPECT_EQ(session.ClientWidth(), 820);
  EXPECT_EQ(session.ClientHeight(), 970);
  EXPECT_EQ(ReadBytes(appData_.GuiScaleIni()), "[gui]\nguiscale=2\n");
  // Every visible control but the grip sits at twice its design rectangle; the menu button
  // sizes its width to its caption measured at twice the text size, which glyph rounding
  // keeps near, not at, twice its width.
  for (int i = 0; i + 1 < editor->NumControls(); ++i) {
    IControl* control = editor->GetControl(i);
    if (control->IsHidden()) continue;
    const IBounds& b = before[static_cast<std::size_t>(i)];
    const IBounds& a = control->Bounds();
    const bool isMenu = dynamic_cast<IBasicMainMenu*>(control) != nullptr;
    EXPECT_EQ(a, (IBounds{2 * b.left, 2 * b.top, isMenu ? a.right : 2 * b.right, 2 * b.bottom}))
        << i << ": " << a.left << "," << a.top << "," << a.right << "," << a.bottom;
    if (isMenu) {
      EXPECT_NEAR(a.right - a.left, 2 * (b.right - b.left), (b.right - b.left) / 8) << a.right;
    }
  }
  EXPECT_EQ(session.Grip()->Bounds(), (IBounds{788, 938, 820, 970}));
  // The host was told the new size.
  EXPECT_GT(session.Host().CountCalls(audioMasterSizeWindow), 0);
  // The unscaled size travels in the view state, untouched by the scale.
  EXPECT_DOUBLE_EQ(session.Grip()->ViewStateValue(1), 410.0);
  EXPECT_DOUBLE_EQ(session.Grip()->ViewStateValue(2), 485.0);
}

TEST_F(EditorResizeTest, DragToOrBeyondTheCornerKeepsAUsableScale) {
  EditorSession session;
  session.DragGripTo(-50, -50);
  EXPECT_DOUBLE_EQ(session.Grip()->CurrentScale(), 0.5);  // the smallest legible scale
  EXPECT_EQ(session.ClientWidth(), 205);
  EXPECT_EQ(session.ClientHeight(), 242);
  EXPECT_EQ(ReadBytes(appData_.GuiScaleIni()), "[gui]\nguiscale=0.5\n");
  // Every slider's handle still has room in its row: it does not vanish at the smallest scale.
  int sliders = 0;
  for (int param = 0; param < session.Controller()->NumParams(); ++param) {
    const VOZSliderControl* slider = SliderOf(session.Editor(), param);
    if (!slider) continue;
    ++sliders;
    EXPECT_GE(slider->Bounds().Height() - 2 * slider->HandleInset(), 3) << "parameter " << param;
  }
  EXPECT_GT(sliders, 0);
  session.DragGripTo(30000, 30000);  // mouse coordinates are 16-bit
  EXPECT_DOUBLE_EQ(session.Grip()->CurrentScale(), 4.0);
  EXPECT_EQ(session.ClientWidth(), 1640);
}

TEST_F(EditorResizeTest, DoubleClickRestoresScaleOne) {
  EditorSession session;
  session.DragGripTo(615, 727);
  ASSERT_NE(session.ClientWidth(), 410);
  session.DoubleClickGrip();
  EXPECT_DOUBLE_EQ(session.Grip()->CurrentScale(), 1.0);
  EXPECT_EQ(session.ClientWidth(), 410);
  EXPECT_EQ(session.ClientHeight(), 485);
  EXPECT_EQ(ReadBytes(appData_.GuiScaleIni()), "[gui]\nguiscale=1\n");
  EXPECT_EQ(session.Grip()->Bounds(), (IBounds{394, 469, 410, 485}));
}

TEST_F(EditorResizeTest, TwoInstancesShareTheScaleOnTheirNextOpening) {
  EditorSession first;
  EditorSession second;
  first.DragGripTo(820, 970);
  EXPECT_EQ(second.ClientWidth(), 410);  // an open editor keeps its size
  second.CloseEditor();
  second.OpenEditor();
  EXPECT_EQ(second.ClientWidth(), 820);
  EXPECT_EQ(second.ClientHeight(), 970);
}

TEST_F(EditorResizeTest, UnusableStoredScalesOpenAtScaleOne) {
  {
    EditorSession first;
  }
  for (const char* bytes : {"[gui]\nguiscale=0\n", "[gui]\nguiscale=nan\n", "[gui]\nguiscale=-3\n",
                            "[gui]\nxguiscale=2\n", "no header\n"}) {
    WriteBytes(appData_.GuiScaleIni(), bytes);
    EditorSession session;
    EXPECT_EQ(session.ClientWidth(), 410) << bytes;
    EXPECT_DOUBLE_EQ(session.Grip()->CurrentScale(), 1.0) << bytes;
  }
}

TEST_F(EditorResizeTest, ViewStateFromAChunkSetsTheUnscaledSizeOnce) {
  EditorSession session(false);  // as after a project load: state first, then the editor
  IEditorResizeControl* grip = session.Grip();
  const double stored[] = {5, 500, 600, -1, -1, -1, -1};  // view mode 5 of one: limited to 0
  for (int i = 0; i < 7; ++i) grip->RestoreViewStateValue(i, stored[i]);
  session.OpenEditor();
  EXPECT_EQ(session.ClientWidth(), 500);
  EXPECT_EQ(session.ClientHeight(), 600);
  EXPECT_DOUBLE_EQ(grip->ViewStateValue(0), 5);  // read, not rewritten, until a resize

  // Restored values apply once per instance; later ones have no effect.
  grip->RestoreViewStateValue(1, 700);
  session.CloseEditor();
  session.OpenEditor();
  EXPECT_EQ(session.ClientWidth(), 500);
}

TEST_F(EditorResizeTest, HostileViewStateIsKeptWithinSaneSizes) {
  EditorSession session(false);
  IEditorResizeControl* grip = session.Grip();
  const double stored[] = {0, 1000000, 0, -1, -1, -1, -1};
  for (int i = 0; i < 7; ++i) grip->RestoreViewStateValue(i, stored[i]);
  session.OpenEditor();
  EXPECT_EQ(session.ClientWidth(), 2048);
  EXPECT_EQ(session.ClientHeight(), 16);
}

// The grip rewrites its view state on the window thread while the host saves a chunk on its
// own: each saved chunk holds a whole view state (run under ThreadSanitizer with -DQMC_TSAN=ON).
TEST_F(EditorResizeTest, ChunksSavedOnTheHostThreadWhileTheGripDrags) {
  EditorSession session;
  session.DragGripTo(615, 727);  // the first resize stores the view state
  FakeHost& host = session.Host();
  std::atomic<bool> dragging{true};
  std::atomic<int> wrongWidths{0}, saves{0};
  std::thread hostThread([&] {
    while (dragging || saves < 20) {
      void* data = nullptr;
      const VstIntPtr length = host.Dispatch(effGetChunk, 1, 0, &data);
      double width = 0.0;
      // Tag, version and three counts, then the view mode and the unscaled width.
      if (length < 36) ++wrongWidths;
      else std::memcpy(&width, static_cast<const char*>(data) + 28, sizeof width);
      if (width != 410.0) ++wrongWidths;
      ++saves;
    }
  });
  for (int i = 0; i < 20; ++i) session.DragGripTo(i % 2 ? 820 : 615, i % 2 ? 970 : 727);
  dragging = false;
  hostThread.join();
  EXPECT_EQ(wrongWidths, 0);
  EXPECT_DOUBLE_EQ(session.Grip()->ViewStateValue(1), 410.0);
}

}  // namespace
