/*
 * Gives a plug-in editor a bare X11 window to live in. The constructor opens its own display
 * connection and maps the window, Idle keeps that connection and the run loop served, and the
 * destructor destroys the window before closing the connection.
 */
#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>

#include "tools/hostcheck/Vst3EditorParent.h"

Vst3EditorParent::Vst3EditorParent(vst3host::RunLoop& runLoop) : runLoop_(runLoop) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return;
  owner_ = display;
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 640, 600, 0, 0, 0);
  XMapWindow(display, window);
  // XMapWindow only queues its request; XSync waits until the server has handled it, so the window
  // exists before its id is handed out.
  XSync(display, False);
  handle_ = reinterpret_cast<void*>(window);
}

Vst3EditorParent::~Vst3EditorParent() {
  if (!owner_) return;
  Display* display = static_cast<Display*>(owner_);
  if (handle_) XDestroyWindow(display, static_cast<Window>(reinterpret_cast<std::uintptr_t>(handle_)));
  XCloseDisplay(display);
}

const char* Vst3EditorParent::PlatformType() const { return vst3::kPlatformTypeX11EmbedWindowId; }

void Vst3EditorParent::Idle(int milliseconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  // The test comes last, so even 0 milliseconds gives one pass over the X events and one turn of
  // the run loop.
  do {
    if (owner_) {
      Display* display = static_cast<Display*>(owner_);
      while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
      }
    }
    runLoop_.Turn(2);
  } while (std::chrono::steady_clock::now() < until);
}
