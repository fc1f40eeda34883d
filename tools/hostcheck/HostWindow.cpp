/*
 * Owns one parent window for editors and drives the time that passes for them. The constructor
 * registers the window class if needed and creates the window; the destructor destroys it and then
 * idles once, so messages left by the teardown are handled. With the layer, idling advances a
 * simulated clock; on Windows it pumps the calling thread's queue.
 */
#include "tools/hostcheck/HostWindow.h"

#include <windows.h>

#include <chrono>
#include <thread>

#ifndef _WIN32  // the Linux layer's hooks
#include "qmc_layer.h"
#define HOSTCHECK_LAYER 1
#endif

namespace {
const char* const kFrameClass = "HostcheckFrame";

LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

void RegisterFrameClass() {
#if defined(HOSTCHECK_LAYER)
  // Several HostWindow objects may be made in one process, and a class name can be registered only
  // once.
  if (QmcLayerIsClassRegistered(kFrameClass)) return;
#else
  WNDCLASSA existing;
  if (GetClassInfoA(GetModuleHandleA(nullptr), kFrameClass, &existing)) return;
#endif
  WNDCLASSA cls = {};
  cls.lpfnWndProc = FrameProc;
  cls.hInstance = GetModuleHandleA(nullptr);
  cls.lpszClassName = kFrameClass;
  RegisterClassA(&cls);
}
}  // namespace

HostWindow::HostWindow() {
  RegisterFrameClass();
  window_ = CreateWindowExA(0, kFrameClass, "hostcheck", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 600, nullptr,
                            nullptr, GetModuleHandleA(nullptr), nullptr);
}

HostWindow::~HostWindow() {
  if (window_) DestroyWindow(static_cast<HWND>(window_));
  Idle(0);
}

void HostWindow::Idle(int milliseconds) {
#if defined(HOSTCHECK_LAYER)
  QmcLayerAdvanceClock(static_cast<DWORD>(milliseconds));
  // The layer's clock is the test's own; a little real time lets the other threads run too.
  if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
#else
  // The unsigned tick difference stays right when the counter wraps. The body runs before the
  // test, so Idle(0) still empties the queue once.
  const DWORD start = GetTickCount();
  do {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    if (milliseconds > 0) Sleep(1);
  } while (static_cast<int>(GetTickCount() - start) < milliseconds);
#endif
}

long HostWindow::LiveObjects() {
#if defined(HOSTCHECK_LAYER)
  return QmcLayerWindowCount() + QmcLayerLiveGdiObjects();
#else
  // A sum of two handle counts for the whole process, so only the difference between two readings
  // tells anything.
  return static_cast<long>(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS) +
                           GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS));
#endif
}
