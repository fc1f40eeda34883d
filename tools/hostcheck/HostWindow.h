// The host's own window that plug-in editors open into, and the host's idle time: on Windows a
// real top-level window and its message loop; on Linux a window of our layer, whose clock the
// host advances.
#pragma once

class HostWindow {
 public:
  HostWindow();
  ~HostWindow();
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;

  void* Handle() const { return window_; }

  // Lets the window thread run for about this long: timers fire, messages are handled.
  static void Idle(int milliseconds);
  // Windows and GDI objects alive in the process (leak checks); -1 where unknown.
  static long LiveObjects();

 private:
  void* window_ = nullptr;
};
