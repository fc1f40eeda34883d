// The editor in a real X11 host window: what a Linux host does with the plug-in's editor,
// and a picture of it taken from the X server.
#include "tools/host/EditorPicture.h"

#ifndef _WIN32

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>
#include <poll.h>
#include <time.h>

#include <cstdio>
#include <vector>

namespace {

constexpr int kRunMs = 600;       // long enough for dozens of the editor's 8 ms timer ticks
constexpr int kIdleEveryMs = 20;  // effEditIdle, as hosts send it

// Monotonic, so a change of the system clock cannot stretch or cut the run. Only differences
// between two results mean anything.
int NowMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

bool WritePng(XImage* image, const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // Created before setjmp, so a jump back from a libpng error does not skip its construction or
  // destruction.
  std::vector<png_byte> row(static_cast<size_t>(image->width) * 3);
  bool ok = png != nullptr && info != nullptr;
  // libpng reports errors by jumping back here with a nonzero result, which leads to the else
  // branch and then to the common cleanup.
  if (ok && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, image->width, image->height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image->height; ++y) {
      for (int x = 0; x < image->width; ++x) {
        unsigned long pixel = XGetPixel(image, x, y);
        // The shifts fit masks with red in bits 16 to 23, green in 8 to 15 and blue lowest: pixel
        // 0x336699 gives 33, 66, 99.
        row[x * 3] = static_cast<png_byte>((pixel & image->red_mask) >> 16);
        row[x * 3 + 1] = static_cast<png_byte>((pixel & image->green_mask) >> 8);
        row[x * 3 + 2] = static_cast<png_byte>(pixel & image->blue_mask);
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
  } else {
    ok = false;
  }
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  // fclose stands first so the file is closed even after an error; a failed final flush also makes
  // the result false.
  return std::fclose(file) == 0 && ok;
}

}  // namespace

bool SaveX11EditorPicture(HostSession& session, const std::string& path, std::string* reason) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    *reason = "no X display (DISPLAY is not set or cannot be opened)";
    return false;
  }
  int width = 410, height = 485;
  ERect* rect = nullptr;
  // The plug-in sets rect to a rectangle of its own. If it gives none, the default size above
  // stays.
  if (session.Dispatch(effEditGetRect, 0, 0, &rect) != 0 && rect != nullptr) {
    width = rect->right - rect->left;
    height = rect->bottom - rect->top;
  }
  const int screen = DefaultScreen(display);
  Window frame = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, width, height, 0,
                                     BlackPixel(display, screen), WhitePixel(display, screen));
  XStoreName(display, frame, "qmhost");
  // Must be selected before mapping, or the MapNotify awaited below might never arrive and the
  // loop would not end.
  XSelectInput(display, frame, StructureNotifyMask);
  XMapWindow(display, frame);
  for (XEvent event;;) {  // the editor goes into a window that is on the screen
    XNextEvent(display, &event);
    if (event.type == MapNotify) break;
  }
  // The window's id itself travels in the pointer argument, not an address of it.
  if (session.Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(static_cast<uintptr_t>(frame))) == 0) {
    XDestroyWindow(display, frame);
    XCloseDisplay(display);
    *reason = "the editor did not open in the X11 window";
    return false;
  }
  const int start = NowMs();
  int lastIdle = start;
  while (NowMs() - start < kRunMs) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
    }
    int wantWidth = 0, wantHeight = 0;
    session.RequestedEditorSize(&wantWidth, &wantHeight);
    // Zero means no request yet. A size asked for during effEditOpen is picked up on the first
    // pass, and the new size also sets the extent of the picture.
    if (wantWidth > 0 && wantHeight > 0 && (wantWidth != width || wantHeight != height)) {
      width = wantWidth, height = wantHeight;
      XResizeWindow(display, frame, width, height);
    }
    if (NowMs() - lastIdle >= kIdleEveryMs) {
      session.Dispatch(effEditIdle);
      lastIdle = NowMs();
    }
    pollfd connection = {ConnectionNumber(display), POLLIN, 0};
    // Waits up to 5 ms for X events, which keeps the loop from spinning and is short enough for
    // the 20 ms idle calls.
    poll(&connection, 1, 5);
  }
  // Makes the server finish this connection's requests, a late resize included, before the picture
  // is read.
  XSync(display, False);
  XImage* image = XGetImage(display, frame, 0, 0, width, height, AllPlanes, ZPixmap);
  bool written = image != nullptr && WritePng(image, path);
  if (image != nullptr) XDestroyImage(image);
  // The editor closes while its host window still exists.
  session.Dispatch(effEditClose);
  XDestroyWindow(display, frame);
  XCloseDisplay(display);
  if (!written) *reason = "cannot write '" + path + "'";
  return written;
}

#else

// Lets the x11editor command build on Windows too, where it stops the script with this reason.
bool SaveX11EditorPicture(HostSession&, const std::string&, std::string* reason) {
  *reason = "X11 editor pictures are taken on Linux only";
  return false;
}

#endif
