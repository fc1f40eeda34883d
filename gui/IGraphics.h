// The editor, independent of the windowing system: the ordered control list, the back buffer
// the controls draw into, the dirty test and draw pass, event routing, the values travelling
// between the plug-in and the controls, and the drawing primitives controls use.
// The plug-in core and the VST binding see it only as an IEditorView (core/IEditorView.h):
// the members marked "core uses".
//
// Threads: event entries, the dirty test and the draw pass run on the editor window's thread
// and hold the editor's own lock (EditorLockScope), never the plug-in lock, so the audio
// thread never waits for a paint or a drag step. ShowParameterValue comes from any host
// thread: it updates the controls when the editor lock is free and otherwise leaves the value
// for the next timer tick, so a host thread never waits for the editor either. The lock is let
// go around host gestures and modal loops (UnlockedScope).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/IEditorView.h"
#include "gui/IGraphicsTypes.h"
#include "gui/IMenuList.h"

class IEffectBase;
class IEffectParam;
class IControl;
class GFX_IBitmap;
class GFX_SysBitmap;
class GFX_MemBitmap;

enum IFileAction : int32_t { kFileOpen = 0, kFileSave = 1 };

class IGraphics : public IEditorView {
 public:
  static constexpr int kDefaultWidth = 410;
  static constexpr int kDefaultHeight = 485;
  static constexpr int kDefaultFrameRate = 120;

  // The editor starts at kDefaultWidth x kDefaultHeight and kDefaultFrameRate.
  explicit IGraphics(IEffectBase* plugin);

  // Operating-system operations, in their fixed order.
  virtual bool PresentArea(const IBounds& area) = 0;
  virtual bool MeasureTextBounds(ITextStyle& style, const char* text, IBounds& bounds);
  virtual void CancelTextEntry() = 0;
  virtual void SetEditorSize(int width, int height);
  virtual bool HasWindow();
  virtual const char* BackendName();
  virtual int ShowMessageBox(const char* text, const char* caption, int flags) = 0;
  virtual IMenuList* RunPopupMenu(IMenuList* menu, const IBounds& area) = 0;
  virtual void StartTextEntry(IControl* control, const ITextStyle& style, const IBounds& area, const char* text,
                              IEffectParam* param) = 0;
  virtual void GetHostFolder(std::string& folder) = 0;
  virtual void GetPluginFolder(std::string& folder) = 0;
  virtual void GetDesktopFolder(std::string& folder) = 0;
  virtual void GetDocumentsFolder(std::string& folder) = 0;
  virtual void GetAppDataFolder(std::string& folder, bool allUsers) = 0;
  virtual void GetUserAppDataFolder(std::string& folder) = 0;
  virtual void AskForFile(std::string& fileName, IFileAction action, std::string& folder,
                          const char* extensions) = 0;
  virtual void AskForFolder(std::string& folder, const char* title) = 0;
  virtual bool AskForColour(IRgba& colour, const char* title) = 0;
  virtual bool OpenWebPage(const char* address, const char* caption, const char* confirmation,
                           const char* failure) = 0;
  // core uses: effEditOpen. The parent is the host's window handle (HWND).
  void* AttachToParent(void* parentWindow) override = 0;
  // core uses: effEditClose.
  void DetachFromParent() override = 0;
  virtual void* NativeWindow() = 0;
  virtual void GetInsetWindowBounds(IBounds& bounds) = 0;
  virtual void GetTopWindowBounds(IBounds& bounds) = 0;
  virtual void GetWorkArea(IBounds& bounds) = 0;
  virtual bool ReadClipboardText(std::string& text) = 0;
  ~IGraphics() override;  // core uses: the plug-in core deletes its editor
  virtual double GetScreenScale() = 0;
  virtual void SetCursorShape(ICursorShape shape);
  virtual void HideCursorForDrag();
  virtual void RestoreCursorAfterDrag();
  virtual GFX_MemBitmap* LoadImageResource(int resourceId, const char* fileName) = 0;

  int Width() const override { return width_; }    // core uses: effEditGetRect, AttachEditor
  int Height() const override { return height_; }  // core uses
  int FrameRate() const { return frameRate_; }
  IEffectBase* Plugin() const { return plugin_; }

  // core uses: host automation and state restores hand values to the controls. [any thread;
  // never waits for the editor lock]
  void ShowParameterValue(int index, double value, bool normalized) override;
  // [editor thread, editor lock held] Hands the values left while the editor was busy to the
  // controls; the timer tick calls it.
  void ApplyWaitingValues();
  // Values for parameter indexes from kMaxWaitingValues on are shown only when the lock is free.
  static constexpr int kMaxWaitingValues = 128;
  // core uses: AttachEditor.
  void CreateBackBuffer() override;
  // Appends a control, which the editor owns from now on; returns it, or null for null.
  IControl* AttachControl(std::unique_ptr<IControl> control);
  void RenumberControls();
  void AttachBackgroundPanel();
  void MarkAllControlsDirty();

  int NumControls() const { return static_cast<int>(controls_.size()); }
  IControl* GetControl(int index) const;
  // Puts a control of the list at index and the control that stood there in its old place,
  // so the list keeps every control exactly once (the GUI-resize machinery reorders by view
  // mode). False, and nothing moves, for an index out of range or a control not in the list.
  // The caller renumbers.
  bool MoveControlTo(int index, IControl* control);
  GFX_SysBitmap* BackBuffer() const override { return backBuffer_.get(); }  // core uses
  void SetHoverTracking(bool on) { hoverTracking_ = on; }
  bool HoverTracking() const { return hoverTracking_; }
  int CapturedIndex() const { return capturedIndex_; }
  int HoverIndex() const { return hoverIndex_; }
  void ClearCapture();

  // Asking the user for a value: a popup of value texts, or a text entry box.
  void PromptForParameter(IControl* control, IEffectParam* param, const IBounds* area);
  static std::string FormatValueForEntry(const IEffectParam& param);
  GFX_IFont* FindFont(ITextStyle& style);

  // Drawing primitives for controls; each draws into the back buffer and returns true.
  bool DrawStraightLine(const IRgba& colour, float x1, float y1, float x2, float y2, const IBlendStyle* blend,
                        bool antialias);
  bool FillBounds(const IRgba& colour, const IBounds& bounds, const IBlendStyle* blend);
  bool FillRoundedBounds(const IRgba& colour, const IBounds& bounds, const IBlendStyle* blend);
  bool DrawTextInBounds(ITextStyle& style, const char* text, IBounds& bounds, bool measure);

  // Event entries, in editor pixels relative to the window's client area.
  void HandleMouseDown(int x, int y, const IMouseFlags& flags);
  void HandleMouseUp(int x, int y, const IMouseFlags& flags);
  void HandleMouseDrag(int x, int y, const IMouseFlags& flags);
  void HandleDoubleClick(int x, int y, const IMouseFlags& flags);
  void HandleWheel(int x, int y, const IMouseFlags& flags, int notches);
  bool HandleHover(int x, int y, const IMouseFlags& flags);
  void HandleMouseLeave();
  bool HandleKeyDown(int x, int y, IEditorKey key);
  bool CollectDirtyBounds(IBounds& dirty);
  bool DrawDirtyControls(const IBounds& area);
  int FindControlAt(int x, int y);

  // core uses: holds the editor lock on the window thread while controls are touched.
  void EnterEditorLock() override;
  void LeaveEditorLock() override;
  using EditorLockScope = IEditorView::LockScope;
  // Lets go of every level of the editor lock this thread took through EditorLockScope, for
  // a host call, a modal loop or a window's end, and takes them back afterwards. A thread that
  // holds no level lets go of nothing.
  class UnlockedScope {
   public:
    explicit UnlockedScope(IGraphics* editor);
    ~UnlockedScope();
    UnlockedScope(const UnlockedScope&) = delete;
    UnlockedScope& operator=(const UnlockedScope&) = delete;

   private:
    IGraphics* editor_;
    int released_;
  };

 protected:
  void NoteToControls(const std::function<void(IControl*)>& note);
  IBounds ClippedToPass(const IBounds& bounds) const;
  bool CanBeSeen(IControl* control) const;
  double ResizeScale() const;  // scale of the GUI-resize extension, 1 without one

  IEffectBase* plugin_;
  std::vector<std::unique_ptr<IControl>> controls_;  // index 0 is drawn first and hit last
  int width_ = kDefaultWidth;
  int height_ = kDefaultHeight;
  int frameRate_ = kDefaultFrameRate;
  std::unique_ptr<GFX_SysBitmap> backBuffer_;
  int capturedIndex_ = -1;
  int hoverIndex_ = -1;
  int lastMouseX_ = 0;
  int lastMouseY_ = 0;
  bool hoverTracking_ = false;
  bool cursorHidden_ = false;
  int savedCursorX_ = -1;
  int savedCursorY_ = -1;
  // Guards the controls' values and flags between the window thread and host threads.
  std::recursive_mutex controlsLock_;
  int lockDepth_ = 0;  // levels of the editor lock its holder took through scopes
  std::atomic<std::thread::id> lockHolder_{};  // the thread holding those levels, or none
  struct WaitingValue {
    std::atomic<double> normalized{0.0};
    std::atomic<bool> waiting{false};
  };
  WaitingValue waitingValues_[kMaxWaitingValues];
  void ApplyValueToControls(int index, double normalized);
  // While a draw pass runs, fills stop at the redrawn rectangle: only it is presented, and
  // whatever lies outside is repainted by the pass that presents it.
  IBounds drawClip_;
};
