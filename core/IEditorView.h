// The editor as the plug-in core and the VST binding see it. The GUI's editor implements it;
// the core owns the editor through it and never needs the GUI's headers.
#pragma once

class GFX_SysBitmap;

class IEditorView {
 public:
  virtual ~IEditorView() = default;  // the plug-in core deletes its editor

  // effEditOpen: the parent is the host's window handle (HWND); null when no window opened.
  virtual void* AttachToParent(void* parentWindow) = 0;
  virtual void DetachFromParent() = 0;  // effEditClose
  // Editor size in pixels: effEditGetRect, AttachEditor.
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // Host automation and state restores hand values to the controls. [any thread; never waits
  // for the editor lock] normalized: value is 0..1, otherwise in the parameter's own units.
  virtual void ShowParameterValue(int index, double value, bool normalized) = 0;
  // AttachEditor: makes the back buffer the controls draw into; the draw-context holder binds
  // to it (null before this call).
  virtual void CreateBackBuffer() = 0;
  virtual GFX_SysBitmap* BackBuffer() const = 0;

  // The editor's own lock, which the window thread holds for paints and drags; the binding
  // holds it for the editor opcodes. Re-entrant on one thread.
  virtual void EnterEditorLock() = 0;
  virtual void LeaveEditorLock() = 0;
  class LockScope {
   public:
    explicit LockScope(IEditorView* editor) : editor_(editor) { editor_->EnterEditorLock(); }
    ~LockScope() { editor_->LeaveEditorLock(); }
    LockScope(const LockScope&) = delete;
    LockScope& operator=(const LockScope&) = delete;

   private:
    IEditorView* editor_;
  };
};
