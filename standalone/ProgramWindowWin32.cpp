// The program's window on Windows: a top-level window whose client area holds the editor;
// closing it ends the program.
#include <windows.h>

#include "gui/Windows_UTF_Converter.h"
#include "standalone/ProgramWindow.h"

namespace {

// The window class is registered for the whole process under this name, so windows made by this
// program share it and its Procedure.
const wchar_t kClassName[] = L"QuenMarzelControllerProgram";
// There is no sizing border or maximize box, so the user cannot resize the window by its frame;
// Resize does that. Create and Resize must both give this style to AdjustWindowRect, or the
// computed frame would not match the real one.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

class ProgramWindowWin32 : public ProgramWindow {
 public:
  ~ProgramWindowWin32() override {
    // Null when Create was never called or failed.
    if (window_) DestroyWindow(window_);
  }

  bool Create(int width, int height, const std::string& title, std::string* reason) override {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = &Procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.lpszClassName = kClassName;
    RegisterClassW(&windowClass);  // a second window finds the class there already
    RECT frame = {0, 0, width, height};
    // Grows the rectangle from client area to outer frame. With 3-pixel side borders, a width of
    // 410 becomes left -3 and right 413, so the window is made 416 wide and the editor still gets
    // 410.
    AdjustWindowRect(&frame, kStyle, FALSE);
    window_ = CreateWindowExW(0, kClassName, L"", kStyle, CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
                              frame.bottom - frame.top, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!window_) {
      *reason = "the window could not be made";
      return false;
    }
    // Messages sent while CreateWindowExW runs come before this pointer is stored; Procedure then
    // reads null and leaves them to DefWindowProcW.
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetTitle(title);
    ShowWindow(window_, SW_SHOW);
    UpdateWindow(window_);
    return true;
  }

  void* EditorParent() override { return window_; }

  void SetTitle(const std::string& title) override {
    SetWindowTextW(window_, Windows_UTF_Converter::Utf8ToUtf16(title.c_str()).c_str());
  }

  void Resize(int width, int height) override {
    RECT frame = {0, 0, width, height};
    AdjustWindowRect(&frame, kStyle, FALSE);
    // The flags make the call ignore the null and the 0, 0: stacking order and position stay, and
    // the window does not take the focus.
    SetWindowPos(window_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  bool Pump(int waitMs) override {
    // With no handles to wait for, this returns on new input for the thread or after waitMs.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(waitMs), QS_ALLINPUT);
    MSG message;
    // The null window handle takes messages for all windows of this thread, so child windows on it
    // are served here too.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) closed_ = true;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    return !closed_;
  }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<ProgramWindowWin32*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Returning 0 keeps DefWindowProcW from destroying the window, so window_ stays valid until
    // the destructor.
    if (message == WM_CLOSE && self) {
      self->closed_ = true;  // the program closes the editor before the window goes
      return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }

  HWND window_ = nullptr;
  bool closed_ = false;
};

}  // namespace

std::unique_ptr<ProgramWindow> ProgramWindow::Make() { return std::make_unique<ProgramWindowWin32>(); }
