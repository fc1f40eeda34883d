#include <windows.h>

#include "tools/hostcheck/HostWindow.h"
#include "tools/hostcheck/Vst3EditorParent.h"

// The host's own top-level window serves; the run loop is Linux's only.
Vst3EditorParent::Vst3EditorParent(vst3host::RunLoop& runLoop) : runLoop_(runLoop) {
  HostWindow* window = new HostWindow();
  owner_ = window;
  handle_ = window->Handle();
}

Vst3EditorParent::~Vst3EditorParent() { delete static_cast<HostWindow*>(owner_); }

const char* Vst3EditorParent::PlatformType() const { return vst3::kPlatformTypeHwnd; }

void Vst3EditorParent::Idle(int milliseconds) { HostWindow::Idle(milliseconds); }
