// The program's window on Linux: a plain X11 top-level window that the window manager frames;
// closing it (WM_DELETE_WINDOW) ends the program.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <cstdint>

#include "standalone/ProgramWindow.h"

namespace {

class ProgramWindowX11 : public ProgramWindow {
 public:
  ~ProgramWindowX11() override {
    // Without a connection there is no window either; with one, the window goes first because
    // destroying it needs the connection.
    if (!display_) return;
    if (window_) XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
  }

  bool Create(int width, int height, const std::string& title, std::string* reason) override {
    display_ = XOpenDisplay(nullptr);
    if (!display_) {
      *reason = "no X display (DISPLAY is not set or cannot be opened)";
      return false;
    }
    const int screen = DefaultScreen(display_);
    window_ = XCreateSimpleWindow(display_, RootWindow(display_, screen), 0, 0, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), 0, BlackPixel(display_, screen),
                                  WhitePixel(display_, screen));
    deleteWindow_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
    // Having registered this protocol, the window gets a ClientMessage when the user closes it.
    // Without it the window manager may cut the X connection, and no state would be saved.
    XSetWMProtocols(display_, window_, &deleteWindow_, 1);
    XClassHint hint = {const_cast<char*>("quenmarzel-controller"), const_cast<char*>("QuenMarzelController")};
    XSetClassHint(display_, window_, &hint);
    SetTitle(title);
    // Must come before XMapWindow: a MapNotify sent before the mask is set would be missed, and
    // the loop below would wait forever.
    XSelectInput(display_, window_, StructureNotifyMask);
    XMapWindow(display_, window_);
    for (XEvent event;;) {  // the editor goes into a window that is on the screen
      // Takes only events that match this mask. A ClientMessage matches no mask, so a close
      // request arriving now stays queued for Pump.
      XWindowEvent(display_, window_, StructureNotifyMask, &event);
      if (event.type == MapNotify) break;
    }
    return true;
  }

  // The pointer carries the X window's ID as a number; it is not an address and must not be
  // dereferenced.
  void* EditorParent() override { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(window_)); }

  void SetTitle(const std::string& title) override {
    const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
    const auto* bytes = reinterpret_cast<const unsigned char*>(title.c_str());
    const int length = static_cast<int>(title.size());
    // Format 8 means the length counts bytes, not characters, and the closing null is not
    // included.
    XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_NAME", False), utf8, 8, PropModeReplace, bytes,
                    length);
    XStoreName(display_, window_, title.c_str());  // for window managers that read only WM_NAME
    // Xlib buffers requests; without the flush the new title could wait until some later call
    // sends it.
    XFlush(display_);
  }

  void Resize(int width, int height) override {
    XResizeWindow(display_, window_, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XFlush(display_);
  }

  bool Pump(int waitMs) override {
    // Events that Xlib has already read into its own queue no longer make the socket readable, so
    // polling without this check could sleep through them. XPending also sends buffered requests.
    if (XPending(display_) == 0) {
      pollfd connection = {ConnectionNumber(display_), POLLIN, 0};
      // The result is not needed: after a timeout, or a signal that interrupts the wait, the loop
      // below finds nothing and Pump returns.
      poll(&connection, 1, waitMs);
    }
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      // Other events are taken off the queue and dropped. Once set, closed_ is not cleared, so
      // later calls return false as well.
      if (event.type == ClientMessage && static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow_) closed_ = true;
    }
    return !closed_;
  }

 private:
  Display* display_ = nullptr;
  Window window_ = 0;
  Atom deleteWindow_ = 0;
  bool closed_ = false;
};

}  // namespace

std::unique_ptr<ProgramWindow> ProgramWindow::Make() { return std::make_unique<ProgramWindowX11>(); }
