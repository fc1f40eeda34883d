// The editor window: creation and destruction, the window procedure, the redraw timer,
// presenting, geometry and cursors.
#include "gui/win/IGraphicsWin.h"

#include <algorithm>
#include <cstring>

#include "core/IEffectBase.h"
#include "gui/IControl.h"
#include "raster/GFX_SysBitmap.h"

namespace {

// The constructor copies this into instance_, so SetModuleInstance has to run before an editor is
// constructed; a later call does not reach editors that already exist.
HINSTANCE g_moduleInstance = nullptr;
// Number of holds on the window class, shared by all editors in the process. AttachToParent adds
// one and ReleaseClass takes one away; the step from 0 to 1 registers the class and the step from
// 1 to 0 unregisters it.
int g_classRegistrations = 0;
// Carries the frame rate from AttachToParent to OnCreate, which runs inside CreateWindowExA. It is
// process-wide and holds the rate of the editor opened last.
double g_timerFrameRate = IGraphics::kDefaultFrameRate;

constexpr int kInsetRight = 6;
constexpr int kInsetBottom = 23;

IBounds BoundsOf(const RECT& r) { return IBounds{r.left, r.top, r.right, r.bottom}; }

// The cast through short keeps the sign of a packed 16-bit coordinate: 0xFFFE becomes -2, not
// 65534. Captured drags need this when the pointer goes left of or above the window.
int SignedLow(LPARAM value) { return static_cast<short>(LOWORD(value)); }
int SignedHigh(LPARAM value) { return static_cast<short>(HIWORD(value)); }

// Virtual key to editor key; false for keys the editor does not take.
bool TranslateKey(WPARAM key, IEditorKey* out) {
  switch (key) {
    case VK_SPACE:
      *out = kKeySpace;
      return true;
    case VK_UP:
      *out = kKeyUp;
      return true;
    case VK_DOWN:
      *out = kKeyDown;
      return true;
    case VK_LEFT:
      *out = kKeyLeft;
      return true;
    case VK_RIGHT:
      *out = kKeyRight;
      return true;
    default:
      break;
  }
  // Digit and letter virtual keys equal their ASCII codes, so 0x35 gives kKeyDigit0 + 5 and 0x43
  // gives kKeyLetterA + 2. Both ranges rely on the editor keys being consecutive.
  if (key >= 0x30 && key <= 0x39) {
    *out = static_cast<IEditorKey>(kKeyDigit0 + static_cast<int>(key - 0x30));
    return true;
  }
  if (key >= 0x41 && key <= 0x5A) {
    *out = static_cast<IEditorKey>(kKeyLetterA + static_cast<int>(key - 0x41));
    return true;
  }
  // The output is left unwritten here, so a caller must test the result before reading it.
  return false;
}

LPCSTR StockCursor(ICursorShape shape) {
  switch (shape) {
    case kCursorTextBeam:
      return IDC_IBEAM;
    case kCursorBusy:
      return IDC_WAIT;
    case kCursorCross:
      return IDC_CROSS;
    case kCursorUpArrow:
      return IDC_UPARROW;
    case kCursorResizeNwSe:
      return IDC_SIZENWSE;
    case kCursorResizeNeSw:
      return IDC_SIZENESW;
    case kCursorResizeHorizontal:
      return IDC_SIZEWE;
    case kCursorResizeVertical:
      return IDC_SIZENS;
    case kCursorMove:
      return IDC_SIZEALL;
    case kCursorNotAllowed:
      return IDC_NO;
    case kCursorHand:
      return IDC_HAND;
    case kCursorArrowBusy:
      return IDC_APPSTARTING;
    case kCursorHelp:
      return IDC_HELP;
    case kCursorArrow:
    default:  // a code outside the list
      return IDC_ARROW;
  }
}

// SetEditorSize climbs through parents only while this holds, so the climb ends at a top-level or
// MDI child window.
bool IsPlainChild(HWND window) {
  LONG style = GetWindowLongA(window, GWL_STYLE);
  LONG exStyle = GetWindowLongA(window, GWL_EXSTYLE);
  return (style & WS_CHILD) != 0 && (exStyle & WS_EX_MDICHILD) == 0;
}

}  // namespace

IGraphicsWin::IGraphicsWin(IEffectBase* plugin)
    : IGraphics(plugin), instance_(g_moduleInstance) {}

// Closing the window first keeps its messages from reaching a half-destroyed object. With no
// window open, DetachFromParent returns at once.
IGraphicsWin::~IGraphicsWin() {
  DetachFromParent();
  delete[] customColours_;
  customColours_ = nullptr;
}

void IGraphicsWin::SetModuleInstance(HINSTANCE instance) { g_moduleInstance = instance; }
HINSTANCE IGraphicsWin::ModuleInstance() { return g_moduleInstance; }
int IGraphicsWin::ClassRegistrationCount() { return g_classRegistrations; }
const char* IGraphicsWin::BackendName() { return "Windows GDI"; }

// ---- opening and closing ----

void* IGraphicsWin::AttachToParent(void* parentWindow) {
  EditorLockScope lock(this);
  HWND parent = static_cast<HWND>(parentWindow);
  int x = 0, y = 0, w = width_, h = height_;
  parentWindow_ = parent;
  if (window_ != nullptr) {  // reopening keeps the placement and outer size
    RECT parentRect = {0, 0, 0, 0}, windowRect = {0, 0, 0, 0};
    GetWindowRect(parent, &parentRect);
    GetWindowRect(window_, &windowRect);
    // Both rectangles must be read before this call, which destroys the old window. The offset is
    // the difference of screen positions: a parent at left 100 and an editor at left 130 give x =
    // 30.
    DetachFromParent();
    x = windowRect.left - parentRect.left;
    y = windowRect.top - parentRect.top;
    w = windowRect.right - windowRect.left;
    h = windowRect.bottom - windowRect.top;
  }
  if (g_classRegistrations++ == 0) {
    WNDCLASSA cls = {};
    // Without this style Windows sends no double-click messages, and the WM_LBUTTONDBLCLK case
    // would not be reached.
    cls.style = CS_DBLCLKS;
    cls.lpfnWndProc = WindowProc;
    cls.hInstance = instance_;
    cls.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    cls.lpszClassName = kWindowClass;
    RegisterClassA(&cls);
  }
  // Must be set before CreateWindowExA, because WM_CREATE is handled before that call returns and
  // OnCreate reads the rate there.
  g_timerFrameRate = frameRate_;
  HWND created = CreateWindowExA(0, kWindowClass, "IEffect", WS_CHILD | WS_VISIBLE, x, y, w, h, parent, nullptr,
                                 instance_, this);
  if (created == nullptr) {
    window_ = nullptr;
    ReleaseClass();
    if (g_classRegistrations == 0) return nullptr;
  }
  window_ = created;
  for (const auto& control : controls_) control->OnWindowOpened();
  for (const auto& control : controls_) control->MarkChanged(false);
  return window_;
}

// The test for a positive count keeps it from going below zero.
void IGraphicsWin::ReleaseClass() {
  if (g_classRegistrations > 0 && --g_classRegistrations == 0) UnregisterClassA(kWindowClass, instance_);
}

// Works in two phases. Under the lock it tells the controls, drops the text entry and clears
// window_; then, with the lock given up, it destroys the window. A second call finds window_ null
// and does nothing.
void IGraphicsWin::DetachFromParent() {
  HWND window;
  {
    EditorLockScope lock(this);
    if (window_ == nullptr) return;
    // Controls are told while window_ is still set, so they can still use the window as they
    // close.
    for (const auto& control : controls_) control->OnWindowClosing();
    ForgetTextEntry();  // the box goes with its parent window
    window = window_;
    window_ = nullptr;  // from here on the window's messages no longer reach the editor
  }
  // A window in a host's X11 window runs its messages on a thread of its own, which the
  // window's end waits for; that thread may be inside a message, waiting for the editor lock.
  UnlockedScope unlocked(this);
  DestroyWindow(window);
  RemoveCrashDumpWriter();
  // Comes after DestroyWindow because Windows refuses to unregister a class while one of its
  // windows exists.
  ReleaseClass();
}

void IGraphicsWin::OnCreate() {
  InstallCrashDumpWriter();
  // The period is cut to whole milliseconds: a rate of 60 gives 16. The rate must be above zero.
  timerPace_ = EditorTimerPace(static_cast<int>(1000.0 / g_timerFrameRate));
  RepaceTimer();
}

void IGraphicsWin::RepaceTimer() { SetTimer(window_, kTimerId, static_cast<UINT>(timerPace_.Period()), nullptr); }

// ---- the window procedure ----

LRESULT CALLBACK IGraphicsWin::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The editor pointer arrives as the last argument of CreateWindowExA. Messages sent before
  // WM_CREATE find no stored pointer and take the default path below.
  if (message == WM_CREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
    auto* editor = static_cast<IGraphicsWin*>(create != nullptr ? create->lpCreateParams : nullptr);
    if (editor == nullptr) return DefWindowProcA(window, message, wParam, lParam);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(editor));
    // CreateWindowExA has not returned yet, so window_ is set here; OnCreate needs it to start the
    // timer.
    editor->window_ = window;
    editor->OnCreate();
    return 0;
  }
  auto* editor = reinterpret_cast<IGraphicsWin*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  // The stored pointer outlives a detach, but window_ is null by then, so the last messages of a
  // closing window go to the default handler.
  if (editor == nullptr || editor->window_ != window) return DefWindowProcA(window, message, wParam, lParam);
  if (editor->entryBox_ != nullptr && editor->entryState_ == kEntryFocused) {
    // While the box has the focus the editor only listens for a click that ends the entry.
    if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN) {
      // The click only records the request. The next timer message is no longer caught by this
      // branch and reaches TimerTick, which closes the box.
      editor->entryState_ = kEntryCancel;
      return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
  }
  return editor->HandleMessage(message, wParam, lParam);
}

namespace {
// What the user does in the window, which brings the timer's brisk pace back.
bool IsUserInput(UINT message) {
  switch (message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MOUSEWHEEL:
    case WM_MOUSELEAVE:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SIZE:
      return true;
    default:
      return false;
  }
}
}  // namespace

IMouseFlags IGraphicsWin::MouseFlags(WPARAM wParam) const {
  IMouseFlags flags;
  flags.left = (wParam & MK_LBUTTON) != 0;
  flags.right = (wParam & MK_RBUTTON) != 0;
  flags.shift = (wParam & MK_SHIFT) != 0;
  flags.control = (wParam & MK_CONTROL) != 0;
  // Mouse messages carry no Alt bit in wParam, so Alt is read from the keyboard state, where the
  // high bit means pressed.
  flags.alt = (GetKeyState(VK_MENU) & 0x8000) != 0;
  return flags;
}

LRESULT IGraphicsWin::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  HWND window = window_;
  // These are client coordinates for the button and move messages, but screen coordinates for the
  // wheel.
  int x = SignedLow(lParam), y = SignedHigh(lParam);
  // The timer is set again only when Wake asks for it. SetTimer restarts the countdown, so calling
  // it for every mouse move could keep putting off the tick.
  if (IsUserInput(message) && timerPace_.Wake()) RepaceTimer();
  switch (message) {
    case WM_SIZE:
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      return 0;
    case WM_PAINT: {
      RECT update;
      // GetUpdateRect only reads the pending area. BeginPaint in PresentArea is what clears it, so
      // a paint that does not get that far is requested again.
      if (GetUpdateRect(window, &update, FALSE) && update.right > update.left && update.bottom > update.top) {
        EditorLockScope lock(this);
        DrawDirtyControls(BoundsOf(update));
      }
      return 0;
    }
    case WM_CLOSE: {
      EditorLockScope lock(this);
      DetachFromParent();
      return 0;
    }
    case WM_KEYDOWN: {
      IEditorKey key;
      if (TranslateKey(wParam, &key)) {
        // Key messages carry no pointer position, so it is fetched and converted to client
        // coordinates for HandleKeyDown.
        POINT pointer = {0, 0};
        GetCursorPos(&pointer);
        ScreenToClient(window, &pointer);
        EditorLockScope lock(this);
        if (HandleKeyDown(pointer.x, pointer.y, key)) return 0;
      }
      // Keys the editor does not take go to the outermost window, so the host can still act on
      // them. The lock taken above has ended by now. Comparing root with window prevents the
      // editor from sending the message to itself without end.
      HWND root = GetAncestor(window, GA_ROOT);
      if (root != nullptr && root != window) SendMessageA(root, WM_KEYDOWN, wParam, lParam);
      return DefWindowProcA(window, message, wParam, lParam);
    }
    case WM_KEYUP: {
      HWND root = GetAncestor(window, GA_ROOT);
      if (root != nullptr && root != window) SendMessageA(root, WM_KEYUP, wParam, lParam);
      return DefWindowProcA(window, message, wParam, lParam);
    }
    case WM_TIMER:
      // AfterTick learns whether the tick found work and answers true when the timer needs a new
      // period.
      if (wParam == kTimerId && timerPace_.AfterTick(TimerTick())) RepaceTimer();
      return 0;
    // An edit box sends this to its parent before drawing, so the entry control's colours are put
    // into the device context the box is about to use.
    case WM_CTLCOLOREDIT: {
      if (entryControl_ == nullptr) return DefWindowProcA(window, message, wParam, lParam);
      HDC dc = reinterpret_cast<HDC>(wParam);
      const ITextStyle& style = entryControl_->TextStyle();
      SetBkColor(dc, RGB(style.entryBackground.red, style.entryBackground.green, style.entryBackground.blue));
      SetTextColor(dc, RGB(style.entryForeground.red, style.entryForeground.green, style.entryForeground.blue));
      SetBkMode(dc, OPAQUE);
      return reinterpret_cast<LRESULT>(GetStockObject(DC_BRUSH));
    }
    case WM_MOUSEMOVE: {
      EditorLockScope lock(this);
      if (wParam & (MK_LBUTTON | MK_RBUTTON)) {
        // A drag counts only if this window holds the capture, so a button pressed elsewhere and
        // moved over the editor does nothing.
        if (GetCapture() == window && entryBox_ == nullptr) HandleMouseDrag(x, y, MouseFlags(wParam));
      } else if (HandleHover(x, y, MouseFlags(wParam))) {
        // Windows reports a leave once per request, so tracking is asked for again whenever
        // HandleHover returns true.
        TRACKMOUSEEVENT track = {sizeof(TRACKMOUSEEVENT), TME_LEAVE, window, HOVER_DEFAULT};
        TrackMouseEvent(&track);
      }
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: {
      // Left and right clicks during the focused state were already taken by WindowProc. Here the
      // click is spent on ending the entry, and the next tick commits it.
      if (entryBox_ != nullptr) {
        entryState_ = kEntryCommit;
        return 0;
      }
      SetFocus(window);
      // Capture keeps moves and the button release coming when the pointer leaves the window
      // during a drag.
      SetCapture(window);
      EditorLockScope lock(this);
      HandleMouseDown(x, y, MouseFlags(wParam));
      return 0;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: {
      // Releasing any of the three buttons gives up the capture, so a drag stops even if another
      // button is still down.
      ReleaseCapture();
      EditorLockScope lock(this);
      HandleMouseUp(x, y, MouseFlags(wParam));
      return 0;
    }
    // The second press of a double click arrives as this message instead of WM_LBUTTONDOWN, so no
    // capture is taken for it.
    case WM_LBUTTONDBLCLK: {
      EditorLockScope lock(this);
      HandleDoubleClick(x, y, MouseFlags(wParam));
      return 0;
    }
    case WM_MOUSEWHEEL: {
      if (entryBox_ != nullptr) {
        entryState_ = kEntryCancel;
        return 0;
      }
      RECT rect = {0, 0, 0, 0};
      GetWindowRect(window, &rect);
      // The high word is a signed distance, with WHEEL_DELTA (120) per notch: -240 gives -2, while
      // a fine step of 60 gives 0.
      int notches = static_cast<short>(HIWORD(wParam)) / WHEEL_DELTA;
      EditorLockScope lock(this);
      // Subtracting the window's origin turns screen into client coordinates: x = 500 with the
      // window at left 420 gives 80.
      HandleWheel(x - rect.left, y - rect.top, MouseFlags(LOWORD(wParam)), notches);
      return 0;
    }
    case WM_MOUSELEAVE: {
      EditorLockScope lock(this);
      HandleMouseLeave();
      return 0;
    }
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

// Each tick either moves an open entry box along its states or redraws what changed; true
// when there was anything to do.
bool IGraphicsWin::TimerTick() {
  if (entryBox_ != nullptr && entryState_ != kEntryIdle) {
    if (entryState_ == kEntryCancel) {
      CloseTextEntry();
    } else if (entryState_ == kEntryCommit) {
      EditorLockScope lock(this);
      CommitTextEntry();
    } else if (entryState_ == kEntryRedrawn) {
      // The tick after a redraw only returns the state to idle, so with a box open the editor
      // redraws on every second tick at most.
      entryState_ = kEntryIdle;
    }
    return true;
  }
  if (Plugin()) Plugin()->OnEditorTimer();
  IBounds dirty{0, 0, 0, 0};
  bool any;
  {
    EditorLockScope lock(this);
    // Applied before the dirty areas are collected, so controls changed by these values are
    // redrawn in this same tick.
    ApplyWaitingValues();
    any = CollectDirtyBounds(dirty);
  }
  // An open box counts as work even when nothing changed, which is what the timer's pace is told.
  if (!any) return entryBox_ != nullptr;
  RECT r = {dirty.left, dirty.top, dirty.right, dirty.bottom};
  InvalidateRect(window_, &r, FALSE);
  if (entryBox_ != nullptr) {
    // The box covers the entry control: keep its pixels out of this paint.
    const IBounds& covered = entryControl_->Bounds();
    RECT keep = {covered.left, covered.top, covered.right, covered.bottom};
    ValidateRect(window_, &keep);
    UpdateWindow(window_);
    entryState_ = kEntryRedrawn;
    return true;
  }
  // Sends WM_PAINT straight to WindowProc if an area is pending, so drawing happens within this
  // tick instead of waiting for the message queue to empty.
  UpdateWindow(window_);
  return true;
}

// BeginPaint limits drawing to the pending area, so the part TimerTick validated under the entry
// box is not copied over. BeginPaint and EndPaint run even without a back buffer, which still
// clears the request.
bool IGraphicsWin::PresentArea(const IBounds& area) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window_, &paint);
  GFX_SysBitmap* buffer = backBuffer_.get();
  if (dc != nullptr && buffer != nullptr)
    BitBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, buffer->DeviceContext(),
           area.left, area.top, SRCCOPY);
  EndPaint(window_, &paint);
  return true;
}

// ---- size, geometry and cursors ----

void IGraphicsWin::SetEditorSize(int width, int height) {
  if (width == width_ && height == height_) return;
  // Taken before the base call, while width_ and height_ still hold the old size.
  int dw = width - width_, dh = height - height_;
  IGraphics::SetEditorSize(width, height);
  if (window_ == nullptr) return;
  // The editor and up to two enclosing windows grow by the same difference, which keeps the host's
  // borders: going from 400 to 500 wide turns a 420 wide parent into 520.
  HWND windows[3] = {window_, nullptr, nullptr};
  if (IsPlainChild(window_)) {
    windows[1] = GetParent(window_);
    if (windows[1] != nullptr && IsPlainChild(windows[1])) windows[2] = GetParent(windows[1]);
  }
  for (HWND w : windows) {
    RECT r;
    if (w == nullptr || !GetWindowRect(w, &r)) continue;
    SetWindowPos(w, nullptr, 0, 0, r.right - r.left + dw, r.bottom - r.top + dh,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  RECT all = {0, 0, width_, height_};
  InvalidateRect(window_, &all, FALSE);
  UpdateWindow(window_);
}

// Keeps the first top-level window of this process with the recorded class name.
BOOL CALLBACK IGraphicsWin::MatchTopWindow(HWND candidate, LPARAM param) {
  auto* editor = reinterpret_cast<IGraphicsWin*>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(candidate, &owner);
  char name[128] = {0};
  GetClassNameA(candidate, name, sizeof name);
  if (owner != editor->searchProcessId_ || editor->topWindowClass_ != name) return TRUE;
  editor->topWindow_ = candidate;
  return FALSE;
}

// Looked up again on every use: the host may re-parent or recreate its windows while the
// editor lives, and a kept handle would then name a window that is gone or another one.
HWND IGraphicsWin::TopWindow() {
  topWindow_ = nullptr;
  if (parentWindow_ != nullptr && IsWindow(parentWindow_)) {
    // For a top-level window GetParent can return its owner, so the walk passes through owners as
    // well.
    HWND walk = parentWindow_;
    while (HWND up = GetParent(walk)) walk = up;
    topWindow_ = walk;
    char name[128] = {0};
    GetClassNameA(walk, name, sizeof name);
    // Recorded so that the window can still be searched for by class name once parentWindow_ is no
    // longer valid.
    topWindowClass_ = name;
    return topWindow_;
  }
  if (topWindowClass_.empty()) return nullptr;
  searchProcessId_ = GetCurrentProcessId();
  // The callback reads searchProcessId_ and topWindowClass_ from this object. topWindow_ was
  // cleared on entry, so a search without a match returns null.
  EnumWindows(MatchTopWindow, reinterpret_cast<LPARAM>(this));
  return topWindow_;
}

void IGraphicsWin::GetInsetWindowBounds(IBounds& bounds) {
  RECT r;
  if (window_ == nullptr || !GetWindowRect(window_, &r)) {
    bounds = IBounds{0, 0, 0, 0};
    return;
  }
  // In screen coordinates; a window from (100, 100) to (500, 400) gives (100, 100) to (494, 377).
  bounds = IBounds{r.left, r.top, r.right - kInsetRight, r.bottom - kInsetBottom};
}

void IGraphicsWin::GetTopWindowBounds(IBounds& bounds) {
  RECT r;
  HWND top = TopWindow();
  if (top == nullptr || !GetWindowRect(top, &r)) {
    bounds = IBounds{0, 0, 0, 0};
    return;
  }
  bounds = BoundsOf(r);
}

// The work area is the primary monitor's screen without the taskbar. If the query fails, the
// zeroed rectangle is returned.
void IGraphicsWin::GetWorkArea(IBounds& bounds) {
  RECT r = {0, 0, 0, 0};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &r, 0);
  bounds = BoundsOf(r);
}

// 96 dots per inch counts as scale 1, so 144 gives 1.5. If the axes differ, the larger one
// decides.
double IGraphicsWin::GetScreenScale() {
  HDC screen = GetDC(nullptr);
  int dpi = (std::max)(GetDeviceCaps(screen, LOGPIXELSX), GetDeviceCaps(screen, LOGPIXELSY));
  ReleaseDC(nullptr, screen);
  return dpi / 96.0;
}

void IGraphicsWin::SetCursorShape(ICursorShape shape) { SetCursor(LoadCursorA(nullptr, StockCursor(shape))); }

void IGraphicsWin::HideCursorForDrag() {
  // ShowCursor keeps a count, so hiding twice and restoring once would leave the pointer
  // invisible. The flag keeps the calls paired and protects the saved position from being
  // overwritten.
  if (cursorHidden_) return;
  POINT p = {0, 0};
  GetCursorPos(&p);
  savedCursorX_ = p.x;
  savedCursorY_ = p.y;
  ShowCursor(FALSE);
  cursorHidden_ = true;
}

void IGraphicsWin::RestoreCursorAfterDrag() {
  if (!cursorHidden_) return;
  // The pointer is moved back before it is shown, so it reappears where the drag began.
  SetCursorPos(savedCursorX_, savedCursorY_);
  ShowCursor(TRUE);
  cursorHidden_ = false;
}

GFX_MemBitmap* IGraphicsWin::LoadImageResource(int, const char*) { return nullptr; }  // nothing loads images
