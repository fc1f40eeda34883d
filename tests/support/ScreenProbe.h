// What a test sees of an editor on a real X screen, and of the editors' threads: to tell
// an editor that runs on the host's loop (painted only once the loop runs, no thread of its
// own) from one that runs on a thread of its own. Linux only.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

// A host's top-level window at (x, y), white, mapped before this returns (no window manager
// stands between: the server maps it at once).
inline Window MappedHostWindow(Display* display, int x, int y, int width, int height) {
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), x, y, width, height, 0, 0,
                                            WhitePixel(display, DefaultScreen(display)));
  XSelectInput(display, window, StructureNotifyMask);
  XMapWindow(display, window);
  for (XEvent event;;) {
    XWindowEvent(display, window, StructureNotifyMask, &event);
    if (event.type == MapNotify) break;
  }
  return window;
}

// The share of the only child window of `parent` (the editor's window) that is not black, its
// background before the editor paints, over the part of it the parent shows; 0 when parent has
// no single child.
inline double PaintedShareOfOnlyChild(Display* display, Window parent) {
  Window root = 0, up = 0, *children = nullptr;
  unsigned int count = 0;
  XQueryTree(display, parent, &root, &up, &children, &count);
  const Window child = count == 1 ? children[0] : 0;
  if (children) XFree(children);
  XWindowAttributes shown, outer;
  if (child == 0 || !XGetWindowAttributes(display, child, &shown) || !XGetWindowAttributes(display, parent, &outer))
    return 0.0;
  const int width = std::min(shown.width, outer.width - shown.x);
  const int height = std::min(shown.height, outer.height - shown.y);
  if (width <= 0 || height <= 0) return 0.0;
  XImage* image = XGetImage(display, child, 0, 0, width, height, AllPlanes, ZPixmap);
  if (!image) return 0.0;
  long painted = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) painted += (XGetPixel(image, x, y) & 0xFFFFFF) != 0;
  XDestroyImage(image);
  return static_cast<double>(painted) / (static_cast<double>(width) * height);
}

// The editors' screen threads running in this process (the layer names each "editor screen").
inline int EditorScreenThreads() {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(entry.path() / "comm");
    std::string name;
    std::getline(comm, name);
    count += name == "editor screen";
  }
  return count;
}
