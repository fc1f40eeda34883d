// The editor bound to Win32: a child window of the host's window that redraws from a timer,
// turns window messages into editor events, presents the back buffer, and provides popup
// menus, the text entry box, cursors and window sizing. All of it runs on the thread that
// created the window.
#pragma once

#include <atomic>

#include <windows.h>

#include <string>

#include "gui/EditorTimerPace.h"
#include "gui/IGraphics.h"
#include "gui/Windows_UTF_Converter.h"

class IGraphicsWin : public IGraphics, public Windows_UTF_Converter {
 public:
  static constexpr const char* kWindowClass = "IEffectWndClass";
  static constexpr UINT_PTR kTimerId = 2;
  static constexpr int kEntryBoxId = 99;

  // Entry state of an open text entry box.
  enum EntryState : int { kEntryIdle = 0, kEntryFocused = 1, kEntryRedrawn = 2, kEntryCancel = 3, kEntryCommit = 4 };

  explicit IGraphicsWin(IEffectBase* plugin);
  ~IGraphicsWin() override;

  // The module's instance handle, stored by the module entry point; used for the window class.
  static void SetModuleInstance(HINSTANCE instance);
  static HINSTANCE ModuleInstance();
  // Registration count of the window class, process-wide.
  static int ClassRegistrationCount();

  bool PresentArea(const IBounds& area) override;
  void CancelTextEntry() override;
  void SetEditorSize(int width, int height) override;
  const char* BackendName() override;
  int ShowMessageBox(const char* text, const char* caption, int flags) override;
  IMenuList* RunPopupMenu(IMenuList* menu, const IBounds& area) override;
  void StartTextEntry(IControl* control, const ITextStyle& style, const IBounds& area, const char* text,
                      IEffectParam* param) override;
  void GetHostFolder(std::string& folder) override;
  void GetPluginFolder(std::string& folder) override;
  void GetDesktopFolder(std::string& folder) override;
  void GetDocumentsFolder(std::string& folder) override;
  void GetAppDataFolder(std::string& folder, bool allUsers) override;
  void GetUserAppDataFolder(std::string& folder) override;
  void AskForFile(std::string& fileName, IFileAction action, std::string& folder, const char* extensions) override;
  void AskForFolder(std::string& folder, const char* title) override;
  bool AskForColour(IRgba& colour, const char* title) override;
  bool OpenWebPage(const char* address, const char* caption, const char* confirmation,
                   const char* failure) override;
  void* AttachToParent(void* parentWindow) override;
  void DetachFromParent() override;
  void* NativeWindow() override { return window_; }
  void GetInsetWindowBounds(IBounds& bounds) override;
  void GetTopWindowBounds(IBounds& bounds) override;
  void GetWorkArea(IBounds& bounds) override;
  bool ReadClipboardText(std::string& text) override;
  double GetScreenScale() override;
  void SetCursorShape(ICursorShape shape) override;
  void HideCursorForDrag() override;
  void RestoreCursorAfterDrag() override;
  GFX_MemBitmap* LoadImageResource(int resourceId, const char* fileName) override;

  // The outermost window that contains the editor, looked up on each call; null when unknown.
  HWND TopWindow();
  HWND EntryBox() const { return entryBox_; }
  int EntryState() const { return entryState_; }

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK EntryProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam);
  static BOOL CALLBACK MatchTopWindow(HWND candidate, LPARAM param);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleEntryMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnCreate();
  bool TimerTick();
  // Sets the timer to the pace's period (SetTimer with the same id starts it over).
  void RepaceTimer();
  void CommitTextEntry();
  void CloseTextEntry();
  void ForgetTextEntry();
  void ReleaseClass();
  IMouseFlags MouseFlags(WPARAM wParam) const;
  // Installs the crash-dump writer as the process's unhandled-exception filter while this
  // window exists; the last window to close puts the previous filter back.
  void InstallCrashDumpWriter();
  void RemoveCrashDumpWriter();
  bool crashFilterInstalled_ = false;

  HINSTANCE instance_ = nullptr;
  // The host's thread opens and closes the window and its entry box while, in a host's X11
  // window, the window's own message thread reads both in the window procedures.
  std::atomic<HWND> window_{nullptr};
  EditorTimerPace timerPace_{1000 / kDefaultFrameRate};
  std::atomic<HWND> entryBox_{nullptr};
  HFONT entryFont_ = nullptr;
  IControl* entryControl_ = nullptr;
  IEffectParam* entryParam_ = nullptr;
  WNDPROC entrySavedProc_ = nullptr;
  int entryState_ = kEntryIdle;
  COLORREF* customColours_ = nullptr;  // sixteen, made by the colour chooser on first use
  DWORD searchProcessId_ = 0;
  HWND parentWindow_ = nullptr;
  HWND topWindow_ = nullptr;
  std::string topWindowClass_;
};
