// The host window a VST3 editor opens into, and the host's UI-thread turn: on Linux an X11
// window (none without an X display) and the run loop the frame offers; on Windows the host's
// own top-level window and its message loop.
#pragma once

#include "tools/vst3host/Vst3HostObjects.h"

class Vst3EditorParent {
 public:
  explicit Vst3EditorParent(vst3host::RunLoop& runLoop);
  ~Vst3EditorParent();
  Vst3EditorParent(const Vst3EditorParent&) = delete;
  Vst3EditorParent& operator=(const Vst3EditorParent&) = delete;

  bool Valid() const { return handle_ != nullptr; }  // false: no display to open an editor on
  void* Handle() const { return handle_; }
  const char* PlatformType() const;
  // [UI] The UI thread's work for about this long: the run loop's descriptors and timers (also
  // without a display), or the window's messages.
  void Idle(int milliseconds);

 private:
  vst3host::RunLoop& runLoop_;
  void* handle_ = nullptr;
  void* owner_ = nullptr;  // what holds the window: the X connection (Linux), the HostWindow (Windows)
};
