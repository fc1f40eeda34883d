// Test doubles for the editor: a font with chosen text sizes, an editor without a window that
// records what it is asked to do, and a control that records the events it receives.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/IEditorResize.h"
#include "gui/IControl.h"
#include "gui/IGraphics.h"
#include "raster/GFX_IFont.h"
#include "raster/GFX_SysBitmap.h"

// Measures every text as defaultWidth x height, or as the width given for that exact text.
class SizedFont : public GFX_IFont {
 public:
  // Used for any text without an entry in widths; tests may change it between measurements.
  int defaultWidth = 50;
  int height = 15;
  std::map<std::string, int> widths;
  // Texts in the order they were rendered; measuring adds nothing here.
  std::vector<std::string> drawn;

  void AdoptGdiFont(HFONT, int32_t) override {}
  // The comma expression stores the colour for InkColour but returns 0, so callers do not get the
  // previous colour back.
  PackedColour SetInkColour(PackedColour colour) override { return ink_ = colour, 0; }
  PackedColour SetPaperColour(PackedColour) override { return 0; }
  PackedColour SetOutlineColour(PackedColour) override { return 0; }
  int32_t SetPaperMode(int32_t) override { return 1; }
  void SetCompositing(int32_t, float) override {}
  // The 0x400 bit selects measuring: right and bottom are set from left and top, so a rectangle at
  // 10,5 with width 41 and height 15 ends at 51,20. Without the bit the text is logged and the
  // rectangle stays untouched. The length argument is ignored, so text must be null-terminated.
  int32_t RenderText(GFX_IBitmap*, const char* text, int32_t, IBounds* rect, uint32_t format) override {
    if (format & 0x400) {
      auto it = widths.find(text);
      rect->right = rect->left + (it != widths.end() ? it->second : defaultWidth);
      rect->bottom = rect->top + height;
    } else {
      drawn.push_back(text);
    }
    return height;
  }
  PackedColour InkColour() override { return ink_; }
  HFONT GdiFontHandle() override { return nullptr; }
  int32_t LineHeight() override { return height; }

 private:
  PackedColour ink_ = 0;
};

// Replaces the window, dialog and folder calls of IGraphics, leaving its routing, dirty test and
// draw pass to run as they are.
class TestEditor : public IGraphics {
 public:
  // The back buffer is made here because no window is ever attached; Pixel reads from it. A
  // plug-in is needed only by tests that depend on one, such as the GUI scale test.
  explicit TestEditor(IEffectBase* plugin = nullptr) : IGraphics(plugin) { CreateBackBuffer(); }
  // One entry per PresentArea call, in call order, so tests can count how often the editor showed
  // something.
  std::vector<IBounds> presented;

  bool PresentArea(const IBounds& area) override {
    presented.push_back(area);
    return true;
  }
  // From here on the overrides return at once with fixed results and leave their string and
  // rectangle arguments unchanged, so no dialog can block a test run.
  void CancelTextEntry() override {}
  int ShowMessageBox(const char*, const char*, int) override { return 0; }
  IMenuList* RunPopupMenu(IMenuList*, const IBounds&) override { return nullptr; }
  void StartTextEntry(IControl*, const ITextStyle&, const IBounds&, const char*, IEffectParam*) override {}
  void GetHostFolder(std::string&) override {}
  void GetPluginFolder(std::string&) override {}
  void GetDesktopFolder(std::string&) override {}
  void GetDocumentsFolder(std::string&) override {}
  void GetAppDataFolder(std::string&, bool) override {}
  void GetUserAppDataFolder(std::string&) override {}
  void AskForFile(std::string&, IFileAction, std::string&, const char*) override {}
  void AskForFolder(std::string&, const char*) override {}
  bool AskForColour(IRgba&, const char*) override { return false; }
  bool OpenWebPage(const char*, const char*, const char*, const char*) override { return false; }
  void* AttachToParent(void*) override { return nullptr; }
  void DetachFromParent() override {}
  void* NativeWindow() override { return nullptr; }
  void GetInsetWindowBounds(IBounds&) override {}
  void GetTopWindowBounds(IBounds&) override {}
  void GetWorkArea(IBounds&) override {}
  bool ReadClipboardText(std::string&) override { return false; }
  double GetScreenScale() override { return 1.0; }
  GFX_MemBitmap* LoadImageResource(int, const char*) override { return nullptr; }

  // The stride counts pixels, not bytes, since it indexes PixelData directly. The mask drops the
  // top byte, so compare with 0xRRGGBB-sized values. x and y must lie inside the buffer.
  uint32_t Pixel(int x, int y) { return BackBuffer()->PixelData()[y * BackBuffer()->RowStride() + x] & 0xFFFFFF; }
};

// Records the events and paints it receives, in one shared log.
class RecordingControl : public IControl {
 public:
  // The log is not owned and must outlive the control; null turns recording off.
  RecordingControl(const char* name, const IBounds& bounds, std::vector<std::string>* log, int param = -1,
                   IEffectBase* plugin = nullptr)
      : IControl(plugin, param, bounds), name_(name), log_(log) {}
  void OnPress(int x, int y, const IMouseFlags& flags) override {
    Log("press");
    IControl::OnPress(x, y, flags);  // the base right-click prompt
  }
  void OnRelease(int, int, const IMouseFlags&) override { Log("release"); }
  // Logs the movement, not the position: a drag from 20,20 to 25,18 reads "drag 5,-2".
  void OnDragTo(int, int, int dx, int dy, const IMouseFlags&) override {
    Log("drag " + std::to_string(dx) + "," + std::to_string(dy));
  }
  void NoteDragAnywhere(int, int, int, int, const IMouseFlags&) override { Log("note-drag"); }
  // Returning true marks the key as used, which HandleKeyDown passes on to its caller.
  bool OnKey(int, int, IEditorKey) override {
    Log("key");
    return true;
  }
  // Draws no pixels; the log entry alone shows that the editor chose this control and in which
  // order.
  bool Paint(IGraphics*) override {
    Log("paint");
    return true;
  }
  void EnablePrompt() { promptDisabled_ = false; }

 private:
  void Log(const std::string& what) {
    if (log_) log_->push_back(name_ + " " + what);
  }
  std::string name_;
  // Sharing one vector between controls makes the order across them testable, as in "back paint"
  // before "b paint".
  std::vector<std::string>* log_;
};

// A GUI-resize extension reduced to what the editor reads from it.
class ScaleOnlyResize : public IEditorResize {
 public:
  // Can be changed at any time, as CurrentScale reads it on each call.
  double scale = 1.0;
  void AttachToEditor() override {}
  void RestoreOnEditorOpen() override {}
  // With a count of 0 there is no valid index for the two methods below, so their bodies can stay
  // trivial.
  int ViewStateParamCount() const override { return 0; }
  double ViewStateValue(int) override { return 0.0; }
  void RestoreViewStateValue(int, double) override {}
  double CurrentScale() const override { return scale; }
};
