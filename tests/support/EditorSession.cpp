/*
 * Drives a loaded plug-in's editor through real windows and mouse messages. The constructor loads
 * and opens the instance, makes a hidden host window with a child, and by default opens the editor
 * inside that child. Clicks and drags are sent to the editor's own window through the layer, at
 * points worked out from the bounds of the control concerned, so the editor must be open when they
 * are called. open_ pairs every effEditOpen with one effEditClose, and teardown goes editor,
 * plug-in, window.
 */
#include "support/EditorSession.h"


#include "controller/ControllerMenu.h"
#include "controller/QuenMarzelController.h"
#include "gui/IBasicMainMenu.h"
#include "gui/IEditorResizeControl.h"
#include "gui/IGraphics.h"
#include "gui/win/IGraphicsWin.h"
#include "platform/include/qmc_layer.h"

namespace {

const char kHostClass[] = "QmcSettingsTestHost";
const DWORD kFrameMs = 20;  // a little more than two ticks of the editor's timer

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

IBasicMainMenu* MainMenu(IGraphics* editor) {
  for (int i = 0; i < editor->NumControls(); ++i) {
    if (auto* menu = dynamic_cast<IBasicMainMenu*>(editor->GetControl(i))) return menu;
  }
  return nullptr;
}

// The item's index in ControllerMenu::Items serves as its native id, because the top-level ids
// count from 0. Items without a label are never matched but still take a number: with one at index
// 1, the item after it is 2. Returns -1 when nothing matches.
int MenuPosition(int command) {
  const std::vector<IMainMenuItem> items = ControllerMenu::Items();
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].label != nullptr && items[i].command == command) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace


HWND EditorSession::CreateHostWindows(HWND* child) {
  WNDCLASSA hostClass{};
  hostClass.lpfnWndProc = HostProc;
  hostClass.lpszClassName = kHostClass;
  RegisterClassA(&hostClass);  // a second registration fails harmlessly
  HWND top = CreateWindowExA(0, kHostClass, "Host", WS_OVERLAPPEDWINDOW, 100, 80, 800, 700, nullptr, nullptr,
                             nullptr, nullptr);
  *child = CreateWindowExA(0, kHostClass, "", WS_CHILD, 0, 0, 780, 680, top, nullptr, nullptr, nullptr);
  return top;
}

EditorSession::EditorSession(bool openEditor) {
  host_.Load();
  host_.Open();
  topWindow_ = CreateHostWindows(&hostChild_);
  if (openEditor) OpenEditor();
}

EditorSession::~EditorSession() {
  CloseEditor();
  host_.Close();
  // Destroying the top window destroys hostChild_ with it.
  DestroyWindow(topWindow_);
}

IGraphicsWin* EditorSession::Editor() { return dynamic_cast<IGraphicsWin*>(Controller()->GetEditor()); }

IEditorResizeControl* EditorSession::Grip() {
  return dynamic_cast<IEditorResizeControl*>(Controller()->GetEditorResize());
}

HWND EditorSession::EditorWindow() { return static_cast<HWND>(Editor()->NativeWindow()); }

void EditorSession::OpenEditor() {
  // A repeated call does nothing, so a test may call this whether or not the constructor opened
  // the editor.
  if (open_) return;
  host_.Dispatch(effEditOpen, 0, 0, hostChild_);
  open_ = true;
  QmcLayerAdvanceClock(kFrameMs);
}

void EditorSession::CloseEditor() {
  if (!open_) return;
  host_.Dispatch(effEditClose);
  open_ = false;
}

void EditorSession::ChooseMenuCommand(int command) { ChooseMenuItem(MenuPosition(command)); }

void EditorSession::ChooseMenuItem(int position) {
  IBasicMainMenu* menu = MainMenu(Editor());
  const IBounds button = menu->Bounds();
  const int x = (button.left + button.right) / 2;
  const int y = (button.top + button.bottom) / 2;
  // Set before the click, so that the choice is in place by the time the press is handled.
  QmcLayerScriptMenuChoice(position);
  QmcLayerSendMouse(EditorWindow(), WM_LBUTTONDOWN, x, y, MK_LBUTTON);
  QmcLayerSendMouse(EditorWindow(), WM_LBUTTONUP, x, y, 0);
  QmcLayerPump();
}

void EditorSession::DragGripTo(int x, int y) {
  const IBounds grip = Grip()->Bounds();
  const int startX = (grip.left + grip.right) / 2;
  const int startY = (grip.top + grip.bottom) / 2;
  QmcLayerSendMouse(EditorWindow(), WM_MOUSEMOVE, startX, startY, 0);
  QmcLayerSendMouse(EditorWindow(), WM_LBUTTONDOWN, startX, startY, MK_LBUTTON);
  // MK_LBUTTON marks the button as still held, which makes this move a drag.
  QmcLayerSendMouse(EditorWindow(), WM_MOUSEMOVE, x, y, MK_LBUTTON);
  QmcLayerSendMouse(EditorWindow(), WM_LBUTTONUP, x, y, 0);
  QmcLayerAdvanceClock(kFrameMs);  // the editor redraws on its next timer ticks
}

void EditorSession::DoubleClickGrip() {
  const IBounds grip = Grip()->Bounds();
  const int x = (grip.left + grip.right) / 2;
  const int y = (grip.top + grip.bottom) / 2;
  QmcLayerSendMouse(EditorWindow(), WM_LBUTTONDOWN, x, y, MK_LBUTTON);
  QmcLayerSendMouse(EditorWindow(), WM_LBUTTONUP, x, y, 0);
  // Windows reports the second press of a double click as WM_LBUTTONDBLCLK in place of another
  // WM_LBUTTONDOWN, and the sequence here does the same.
  QmcLayerSendMouse(EditorWindow(), WM_LBUTTONDBLCLK, x, y, MK_LBUTTON);
  QmcLayerSendMouse(EditorWindow(), WM_LBUTTONUP, x, y, 0);
  QmcLayerAdvanceClock(kFrameMs);
}

int EditorSession::ClientWidth() {
  RECT r{};
  GetClientRect(EditorWindow(), &r);
  return r.right - r.left;
}

int EditorSession::ClientHeight() {
  RECT r{};
  GetClientRect(EditorWindow(), &r);
  return r.bottom - r.top;
}
