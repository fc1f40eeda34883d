// One plug-in instance with its editor open in a layer window under a host top window (tests
// keep its GuiScale.ini in a ScopedAppData of their own).
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "support/FakeHost.h"

class IEditorResizeControl;
class IGraphicsWin;
class QuenMarzelController;

class EditorSession {
 public:
  // Loads the instance and, unless told otherwise, opens its editor.
  explicit EditorSession(bool openEditor = true);
  ~EditorSession();

  FakeHost& Host() { return host_; }
  QuenMarzelController* Controller() { return host_.Controller(); }
  IGraphicsWin* Editor();
  IEditorResizeControl* Grip();
  HWND EditorWindow();
  HWND TopWindow() const { return topWindow_; }

  void OpenEditor();
  void CloseEditor();
  // Presses the "Main Menu" button and picks the popup's native command id: the top-level
  // items are numbered from 0, then each submenu's items continue the count.
  void ChooseMenuItem(int position);
  // The same for the top-level item of a ControllerMenu::Command.
  void ChooseMenuCommand(int command);
  // Drags the corner grip from its centre to (x, y) in editor pixels, as a mouse would.
  void DragGripTo(int x, int y);
  void DoubleClickGrip();
  int ClientWidth();
  int ClientHeight();

 private:
  static HWND CreateHostWindows(HWND* child);

  FakeHost host_;
  HWND topWindow_ = nullptr;
  HWND hostChild_ = nullptr;
  bool open_ = false;
};
