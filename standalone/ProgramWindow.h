// The stand-alone program's top-level window, which holds the plug-in's editor: an X11 window
// on Linux (ProgramWindowX11.cpp), a Win32 window on Windows (ProgramWindowWin32.cpp).
#pragma once

#include <memory>
#include <string>

class ProgramWindow {
 public:
  virtual ~ProgramWindow() = default;
  // Creates and shows the window with this inner size; false (reason says why) when it cannot.
  virtual bool Create(int width, int height, const std::string& title, std::string* reason) = 0;
  // What effEditOpen takes as the editor's parent.
  virtual void* EditorParent() = 0;
  virtual void SetTitle(const std::string& title) = 0;
  virtual void Resize(int width, int height) = 0;
  // Handles what the window system sent, waiting up to waitMs for something to come; false
  // once the user has closed the window.
  virtual bool Pump(int waitMs) = 0;

  static std::unique_ptr<ProgramWindow> Make();
};
