// One plug-in instance with its editor open in a layer window under a host top window, and
// GuiScale.ini kept in a temporary application-data folder.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "support/FakeHost.h"
#include "support/TempFolder.h"

class IEditorResizeControl;
class IGraphicsWin;
class QuenMarzelController;

// Points the user's application-data folder at a temporary folder while it lives.
class ScopedAppData {
 public:
  ScopedAppData();
  ~ScopedAppData();
  const TempFolder& Folder() const { return folder_; }
  std::string GuiScaleIni() const;
  std::string MidiOutputIni() const;  // beside GuiScale.ini

 private:
  TempFolder folder_;
  std::string previous_;
  bool hadPrevious_ = false;
};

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
