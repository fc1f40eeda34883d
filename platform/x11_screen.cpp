// The X11 screen: a window whose parent is a window of the X server (the host's editor
// window) is created there as a real child window. Each such window has a ScreenLoop: its
// own X connection and a thread that reads the connection, turns X input into window
// messages, runs the window's timers on real time and dispatches its messages, so the
// editor runs without the host pumping it; or, where the host lends its UI thread's loop
// (QmcScreenHostLoop), the host's loop watches the connection and runs that work instead. Surfaces are put on the screen with MIT-SHM
// when the server is local and has it, else with XPutImage. Popup menus and message boxes
// are X windows drawn with the layer's own GDI; helper programs (file dialogs) run modally.
#include "platform/screen_backend.h"

#include "platform/file_dialog_model.h"
#include "platform/kernel_sync.h"
#include "platform/user_state.h"

#include <qmc_layer.h>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/XShm.h>
#include <X11/keysym.h>

// Connects the layer's windows to an X server through one ScreenLoop per top-level window.
// ScreenOpen makes the connection and the window; ScreenStart launches the thread, which waits for
// work, takes the shared critical sections, handles one batch of events, timers, messages and
// painting, and lets go again. Other threads reach the same connection to present, place or forget
// windows, so Xlib calls run under xlock_, taken after the layer lock when both are needed. Menus,
// boxes, the file dialog and helpers run nested loops that release the caller's sections while
// they wait. Forgetting the top window stops the thread and closes the connection.
extern char** environ;

namespace qmcuser {

namespace {

// ---- X errors ------------------------------------------------------------------------------
// Xlib reports errors to one process-wide handler whose default ends the process. Errors on
// our own connections are recorded instead; every other connection's errors go on to the
// handler that was installed before ours (the host's, or Xlib's default).
struct ErrorTrap {
  std::mutex mutex;
  // Being a key here is what marks a connection as ours. A newer error overwrites an older one.
  std::map<Display*, int> lastError;  // our connections, with the last error code seen
  XErrorHandler previous = nullptr;
};

ErrorTrap& Trap() {
  static ErrorTrap* trap = new ErrorTrap();  // never destroyed: X callbacks may come late
  return *trap;
}

// The lock ends with the inner block, before the older handler runs. That handler may do as it
// likes, even end the process or raise another X error, without meeting a mutex this thread still
// holds.
int OnXError(Display* display, XErrorEvent* error) {
  XErrorHandler previous;
  {
    ErrorTrap& trap = Trap();
    std::lock_guard<std::mutex> lock(trap.mutex);
    auto it = trap.lastError.find(display);
    if (it != trap.lastError.end()) {
      it->second = error->error_code;
      return 0;
    }
    previous = trap.previous;
  }
  return previous != nullptr ? previous(display, error) : 0;
}

// The process-wide handler is swapped once, however many loops open. Swapping again would make
// OnXError its own predecessor and send a foreign connection's error round in circles. The last
// line registers the connection, with no error seen yet.
void TrapErrorsOf(Display* display) {
  static std::once_flag installed;
  std::call_once(installed, [] {
    XErrorHandler previous = XSetErrorHandler(OnXError);
    std::lock_guard<std::mutex> lock(Trap().mutex);
    Trap().previous = previous;
  });
  std::lock_guard<std::mutex> lock(Trap().mutex);
  Trap().lastError[display] = Success;
}

// The last error on the connection since the previous call (Success for none).
int TakeError(Display* display) {
  // Xlib delivers most errors some time after the request that caused them. To judge earlier
  // requests a caller first needs a round trip such as XSync; otherwise their errors turn up in a
  // later call. The subscript would also add an unknown display to the map, so this belongs
  // between TrapErrorsOf and ForgetErrorsOf.
  std::lock_guard<std::mutex> lock(Trap().mutex);
  int error = Trap().lastError[display];
  Trap().lastError[display] = Success;
  return error;
}

// Comes before XCloseDisplay: the key is an address, and a connection the host opens later could
// be given the same one and have its errors swallowed here.
void ForgetErrorsOf(Display* display) {
  std::lock_guard<std::mutex> lock(Trap().mutex);
  Trap().lastError.erase(display);
}

thread_local ScreenLoop* currentLoop = nullptr;
// The host loop the next screen window made on this thread runs on (QmcLayerUseHostLoopForNextScreen).
thread_local QmcScreenHostLoop nextHostLoop = {};
thread_local bool nextHostLoopSet = false;

// The editors of one process share state that their code guards with no lock of its own (the
// font cache's fonts, the recorded layout, GuiScale.ini), as on Windows, where a host runs
// every editor on its one GUI thread. The screen loops' threads therefore take turns: each
// batch holds this section too, and modal loops let go of it like the others.
LPCRITICAL_SECTION GuiThreadSection() {
  // C++ runs the initialiser of a local static once even when threads race for it, so loops
  // starting together share one section.
  static LPCRITICAL_SECTION section = [] {
    auto* created = new CRITICAL_SECTION();  // never deleted: loops may run until exit
    InitializeCriticalSection(created);
    return created;
  }();
  return section;
}

// A connection can fail for a moment without fault: a busy server's listen queue is full
// (EAGAIN), or the server is resetting because its last client just left (ECONNRESET; an X
// server started without -noreset does that). Anything else fails at once.
Display* OpenDisplay() {
  // The pause grows by 10 ms per attempt: 10, 20 and so on up to 200 ms. A server that stays busy
  // costs the caller about 2.1 seconds before null is returned.
  constexpr int kAttempts = 20;
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    // Cleared first because a failing XOpenDisplay need not set errno; a leftover EAGAIN from
    // earlier work would be taken for a busy server.
    errno = 0;
    Display* display = XOpenDisplay(nullptr);
    if (display != nullptr || (errno != EAGAIN && errno != ECONNRESET)) return display;
    // With no descriptors to watch, poll is a plain sleep in milliseconds.
    poll(nullptr, 0, 10 * attempt);
  }
  return nullptr;
}

constexpr int kDoubleClickMs = 500;
constexpr int kDoubleClickDistance = 4;
constexpr int kLongestWaitMs = 50;
constexpr int kLongestHostTimerMs = 1000;
constexpr char kThreadName[] = "editor screen";  // at most 15 characters

// Milliseconds on a clock that setting the time of day does not move: 3 s and 250,000,000 ns give
// 3250. The count is cut to 32 bits, and ScreenClockMs hands it out as a DWORD that wraps after
// about 49.7 days, so times are compared by their unsigned difference.
int Monotonic() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

// An id outside the table gets the arrow, so SetCursorShape has a shape for whatever it is given.
unsigned int FontCursorFor(int stockId) {
  switch (stockId) {
    case 32513: return XC_xterm;               // IDC_IBEAM
    case 32514: return XC_watch;               // IDC_WAIT
    case 32515: return XC_crosshair;           // IDC_CROSS
    case 32516: return XC_sb_up_arrow;         // IDC_UPARROW
    case 32642: return XC_bottom_right_corner; // IDC_SIZENWSE
    case 32643: return XC_bottom_left_corner;  // IDC_SIZENESW
    case 32644: return XC_sb_h_double_arrow;   // IDC_SIZEWE
    case 32645: return XC_sb_v_double_arrow;   // IDC_SIZENS
    case 32646: return XC_fleur;               // IDC_SIZEALL
    case 32648: return XC_X_cursor;            // IDC_NO
    case 32649: return XC_hand2;               // IDC_HAND
    case 32650: return XC_watch;               // IDC_APPSTARTING
    case 32651: return XC_question_arrow;      // IDC_HELP
    default: return XC_left_ptr;               // IDC_ARROW
  }
}

// Virtual key of an X key symbol; 0 for keys with no virtual key here.
int VirtualKeyOf(KeySym symbol) {
  // The ranges rely on X numbering letters, digits, keypad digits and function keys consecutively.
  // Letters of both cases give the capital's code, which is the Windows virtual key: XK_c is 2
  // past XK_a and becomes 'C'.
  if (symbol >= XK_a && symbol <= XK_z) return 'A' + static_cast<int>(symbol - XK_a);
  if (symbol >= XK_A && symbol <= XK_Z) return 'A' + static_cast<int>(symbol - XK_A);
  if (symbol >= XK_0 && symbol <= XK_9) return '0' + static_cast<int>(symbol - XK_0);
  if (symbol >= XK_KP_0 && symbol <= XK_KP_9) return VK_NUMPAD0 + static_cast<int>(symbol - XK_KP_0);
  if (symbol >= XK_F1 && symbol <= XK_F12) return VK_F1 + static_cast<int>(symbol - XK_F1);
  switch (symbol) {
    case XK_space: return VK_SPACE;
    case XK_Up: return VK_UP;
    case XK_Down: return VK_DOWN;
    case XK_Left: return VK_LEFT;
    case XK_Right: return VK_RIGHT;
    case XK_Return:
    case XK_KP_Enter: return VK_RETURN;
    case XK_Escape: return VK_ESCAPE;
    case XK_BackSpace: return VK_BACK;
    case XK_Delete: return VK_DELETE;
    case XK_Home: return VK_HOME;
    case XK_End: return VK_END;
    case XK_Tab: return VK_TAB;
    case XK_Shift_L:
    case XK_Shift_R: return VK_SHIFT;
    case XK_Control_L:
    case XK_Control_R: return VK_CONTROL;
    case XK_Alt_L:
    case XK_Alt_R: return VK_MENU;
    default: return 0;
  }
}

// X counts the middle button as 2 and the right one as 3, hence the crossed order. The result
// describes the state as given; HandleButton first corrects it for the button that is changing.
WPARAM MouseKeys(unsigned int state) {
  WPARAM keys = 0;
  if (state & Button1Mask) keys |= MK_LBUTTON;
  if (state & Button3Mask) keys |= MK_RBUTTON;
  if (state & Button2Mask) keys |= MK_MBUTTON;
  if (state & ShiftMask) keys |= MK_SHIFT;
  if (state & ControlMask) keys |= MK_CONTROL;
  return keys;
}

// Zero tells HandleButton to drop the event, as for side buttons, which have no message here.
unsigned int ButtonMask(unsigned int button) {
  switch (button) {
    case Button1: return Button1Mask;
    case Button2: return Button2Mask;
    case Button3: return Button3Mask;
    default: return 0;
  }
}

// Windows get double clicks only when their class asks for them.
bool WantsDoubleClicks(HWND handle) {
  // A window keeps its class by name, so the table is searched entry by entry. An unknown window
  // or class counts as not asking for double clicks.
  Lock lock(Layer().mutex);
  Window* window = Find(handle);
  if (window == nullptr) return false;
  for (auto& entry : Layer().classes)
    if (entry.second.name == window->className) return (entry.second.style & CS_DBLCLKS) != 0;
  return false;
}

// Going through WORD keeps the low 16 bits, so a negative coordinate during a drag outside the
// window survives: -5 travels as 0xFFFB and reads as -5 again when taken as a signed short.
LPARAM ClientPoint(int x, int y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }

// 32-bit pixels drawn with the layer's GDI, for menus and message boxes.
struct Canvas {
  int width = 0, height = 0;
  std::vector<DWORD> pixels;
  HDC dc = nullptr;
  HFONT font = nullptr;
  // The DC draws straight into the pixel vector, so the vector must keep its size and place while
  // the DC lives. The start colour is an opaque light grey. The last argument for the surface is
  // the row length in bytes, four per pixel.
  Canvas(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, 0xFFF0F0F0u) {
    dc = QmcLayerCreateSurfaceDC(pixels.data(), w, h, w * 4);
    font = CreateFontA(15, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "DejaVu Sans");
    if (dc != nullptr && font != nullptr) SelectObject(dc, font);
    if (dc != nullptr) SetBkMode(dc, TRANSPARENT);
  }
  // The DC goes first because the font is still selected into it, and GDI does not delete an
  // object while a DC uses it.
  ~Canvas() {
    if (dc != nullptr) DeleteDC(dc);
    if (font != nullptr) DeleteObject(font);
  }
  // Right and bottom are exclusive, and the rectangle is clipped to the canvas. It must still
  // touch the canvas across its width, because std::fill needs a start that is not past its end.
  void Fill(int left, int top, int right, int bottom, DWORD colour) {
    left = std::max(left, 0), top = std::max(top, 0);
    right = std::min(right, width), bottom = std::min(bottom, height);
    for (int y = top; y < bottom; ++y)
      std::fill(pixels.begin() + static_cast<size_t>(y) * width + left,
                pixels.begin() + static_cast<size_t>(y) * width + right, colour);
  }
  void Frame(DWORD colour) {
    Fill(0, 0, width, 1, colour), Fill(0, height - 1, width, height, colour);
    Fill(0, 0, 1, height, colour), Fill(width - 1, 0, width, height, colour);
  }
  // Measures with the font that Text draws with, so a layout made on a 1 by 1 canvas fits a larger
  // one. Without a DC the width is 0.
  int TextWidth(const std::string& text) {
    std::u16string wide = Utf8ToUtf16(text);
    SIZE size = {0, 0};
    if (dc != nullptr) GetTextExtentPoint32W(dc, reinterpret_cast<LPCWSTR>(wide.c_str()), static_cast<int>(wide.size()), &size);
    return size.cx;
  }
  void Text(const std::string& text, RECT r, DWORD colour, UINT format) {
    if (dc == nullptr) return;
    std::u16string wide = Utf8ToUtf16(text);
    // Canvas colours are 0xAARRGGBB while a COLORREF has red in its lowest byte, so the channels
    // are taken apart and packed again: 0xFF3070D0 becomes RGB(0x30, 0x70, 0xD0).
    SetTextColor(dc, RGB((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF));
    // DT_NOPREFIX shows "&" as it is, which file names need; menu texts have had their key marks
    // removed by ShownMenuText.
    DrawTextW(dc, reinterpret_cast<LPCWSTR>(wide.c_str()), static_cast<int>(wide.size()), &r,
              format | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
};

}  // namespace

// ---- the loop ------------------------------------------------------------------------------

class ScreenLoop : public std::enable_shared_from_this<ScreenLoop> {
 public:
  // Only the pipe is left to close here, since Shutdown has dealt with the X side. The pipe lives
  // as long as the object so that Wake works at any point before. The running thread owns a share
  // of the loop, so this cannot run under it.
  ~ScreenLoop() {
    if (wake_[0] >= 0) close(wake_[0]);
    if (wake_[1] >= 0) close(wake_[1]);
  }

  bool Open(HWND handle, HWND foreignParent, int x, int y, int width, int height);
  void Start();
  void AddChild(HWND child, HWND parent, int x, int y, int width, int height);
  void Place(HWND handle, int x, int y, int width, int height);
  void Present(HWND handle, const RECT& area);
  void Forget(HWND handle);
  void Wake();
  void SetCursorShape(int stockId);
  int RunMenu(HMENU menu, int x, int y);
  int ShowBox(const std::string& text, const std::string& caption, UINT type);
  bool RunHelper(const std::vector<std::string>& arguments, std::string* output);
  FileChooserAnswer ChooseFile(const FileChooserRequest& request);
  bool WaitWhile(int fd, const std::function<bool()>& pending);
  unsigned long TopWindowId() const { return topXid_; }
  // Before Start: run on this host loop rather than a thread of its own, if it takes us.
  void OfferHostLoop(const QmcScreenHostLoop& host) { hostLoop_ = host, hostLoopOffered_ = true; }
  bool RunsOnHostLoop(void* context) const { return hosted_ && hostLoop_.context == context; }
  // On the host's UI thread, from its watch or timer callback.
  void RunHosted(bool fromTimer);

  // Screen position of the foreign parent's corner. Open asks the server for it, and NotePointer
  // corrects it when pointer events show that the host's window has moved.
  POINT parentOrigin = {0, 0};  // layer lock

 private:
  void Run();
  void Shutdown();
  bool WaitForWork();
  bool TakeSerialisation();
  void LeaveSerialisation();
  void RunBatch(int earlyTimerMs = 0);
  void DrainWake();
  bool StartOnHostLoop();
  void StopHostedOnce();
  void RetuneHostTimer(bool fromTimer);
  unsigned int WantedHostTimerMs();
  std::vector<XEvent> TakeEvents();
  void HandleEvent(XEvent& event);
  void HandleButton(HWND target, const XButtonEvent& button, bool press);
  void HandleKey(const XKeyEvent& key, bool press);
  void NotePointer(HWND target, int x, int y, int rootX, int rootY, unsigned int state);
  HWND HandleOf(::Window xid);
  ::Window XidOf(HWND handle);
  // Modal loops: waits for X input (or the helper's output) while letting go of the held
  // critical sections; screen exposures of the loop's windows are answered meanwhile.
  bool WaitModal(int extraFd, int timeoutMs);
  void AnswerExposure(const XEvent& event);
  // A centred top-level window of fixed size for a modal box; 0 once the loop is shut.
  ::Window OpenModalWindow(int width, int height, const std::string& caption, long events);
  void CloseModalWindow(::Window window);
  void PutCanvas(::Window xid, Canvas& canvas);
  bool EnsureImage(int width, int height);
  void DropImage();

  Display* display_ = nullptr;
  int screen_ = 0;
  Visual* visual_ = nullptr;
  int depth_ = 0;
  ::Window parentXid_ = 0;
  ::Window topXid_ = 0;
  HWND top_ = nullptr;
  GC gc_ = nullptr;
  std::mutex xlock_;  // every Xlib call on display_; taken after the layer lock, never before
  std::map<HWND, ::Window> xids_;
  std::map<int, Cursor> cursors_;
  // The image that carries surfaces to the server.
  XImage* image_ = nullptr;
  XShmSegmentInfo shm_ = {};
  bool shmAvailable_ = false;
  bool shmAttached_ = false;
  Atom deleteWindow_ = 0;
  // The thread.
  std::thread thread_;
  std::atomic<bool> stop_{false};
  bool started_ = false;
  bool shut_ = false;
  int wake_[2] = {-1, -1};
  std::vector<LPCRITICAL_SECTION> serialisedBy_;
  // Run by a host's loop instead of the thread.
  QmcScreenHostLoop hostLoop_ = {};
  bool hostLoopOffered_ = false;
  bool hosted_ = false;                      // set once in Start
  unsigned int hostTimerMs_ = 0;             // [host's UI thread] the period the host's timer has
  std::mutex hostedRun_;                     // held by a hosted batch
  std::atomic<std::thread::id> hostedRunner_{};  // the thread in a hosted batch
  std::atomic<bool> hostedStopped_{false};
  // Double clicks: the last left press.
  Time lastClickTime_ = 0;
  int lastClickX_ = 0, lastClickY_ = 0;
  HWND lastClickWindow_ = nullptr;
};

// Runs on the creating thread before any loop thread exists. Once the connection is open, failing
// steps go through Shutdown, so a false result leaves no connection or window behind.
bool ScreenLoop::Open(HWND handle, HWND foreignParent, int x, int y, int width, int height) {
  if (std::getenv("DISPLAY") == nullptr) return false;
  display_ = OpenDisplay();
  if (display_ == nullptr) return false;
  TrapErrorsOf(display_);
  screen_ = DefaultScreen(display_);
  visual_ = DefaultVisual(display_, screen_);
  depth_ = DefaultDepth(display_, screen_);
  // The handle's value is itself the X window id of the host's window; it is not looked up as a
  // window of the layer.
  parentXid_ = static_cast<::Window>(reinterpret_cast<uintptr_t>(foreignParent));
  top_ = handle;
  // Surfaces are 0x00RRGGBB words: the screen must take those as they are.
  bool plainPixels = (depth_ == 24 || depth_ == 32) && visual_->red_mask == 0xFF0000 &&
                     visual_->green_mask == 0xFF00 && visual_->blue_mask == 0xFF;
  XWindowAttributes parentAttributes;
  // A stale or wrong id makes this return 0 and raises an error that the trap records, where
  // Xlib's default handler would have ended the host.
  bool parentExists = XGetWindowAttributes(display_, parentXid_, &parentAttributes) != 0;
  if (!plainPixels || !parentExists || TakeError(display_) != Success) {
    Shutdown();
    return false;
  }
  XSetWindowAttributes attributes = {};
  attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask |
                          KeyReleaseMask | LeaveWindowMask | FocusChangeMask;
  attributes.background_pixel = BlackPixel(display_, screen_);
  // X refuses a window of zero width or height, so both are raised to at least 1. The window is
  // not mapped yet; Start does that.
  topXid_ = XCreateWindow(display_, parentXid_, x, y, std::max(width, 1), std::max(height, 1), 0, CopyFromParent,
                          InputOutput, CopyFromParent, CWEventMask | CWBackPixel, &attributes);
  gc_ = XCreateGC(display_, topXid_, 0, nullptr);
  ::Window child;
  int rootX = 0, rootY = 0;
  XTranslateCoordinates(display_, parentXid_, RootWindow(display_, screen_), 0, 0, &rootX, &rootY, &child);
  deleteWindow_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
  // The create requests above are only queued. This round trip makes the server carry them out and
  // report, so the check that follows sees their failures.
  XSync(display_, False);
  if (TakeError(display_) != Success) {
    Shutdown();
    return false;
  }
  parentOrigin = {rootX, rootY};
  xids_[handle] = topXid_;
  // A name such as ":0" has no host part and passes the test below. One such as "box:10" names a
  // host and does not, and another machine could not attach a segment made here.
  const char* name = DisplayString(display_);
  int major = 0, minor = 0;
  Bool pixmaps = False;
  // Shared memory works only with a server on this machine.
  shmAvailable_ = name != nullptr && name[0] == ':' && XShmQueryVersion(display_, &major, &minor, &pixmaps);
  // Neither end blocks: a drain loop ends when the pipe is empty, and Wake returns at once when it
  // is full. Close-on-exec keeps the ends out of helper programs.
  if (pipe2(wake_, O_NONBLOCK | O_CLOEXEC) != 0) {
    Shutdown();
    return false;
  }
  return true;
}

void ScreenLoop::Start() {
  {
    std::lock_guard<std::mutex> x(xlock_);
    XMapWindow(display_, topXid_);
    XFlush(display_);
  }
  for (const auto& held : qmckernel::SectionsHeldByThisThread())
    if (held.section != GuiThreadSection()) serialisedBy_.push_back(held.section);
  serialisedBy_.push_back(GuiThreadSection());
  started_ = true;
  if (hostLoopOffered_ && StartOnHostLoop()) return;
  thread_ = std::thread([self = shared_from_this()] { self->Run(); });
  pthread_setname_np(thread_.native_handle(), kThreadName);  // what a debugger or top shows of it
}

// The parent must have been added already; a child of an unknown window is ignored. The position
// is relative to the parent's X window.
void ScreenLoop::AddChild(HWND child, HWND parent, int x, int y, int width, int height) {
  std::lock_guard<std::mutex> x_(xlock_);
  if (shut_) return;
  auto it = xids_.find(parent);
  if (it == xids_.end()) return;
  XSetWindowAttributes attributes = {};
  // Motion and keys are left out on purpose: X passes an event that a window has not selected up
  // to the nearest ancestor that has. Pointer moves over a child therefore reach the top window,
  // in the top window's coordinates.
  attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask;
  attributes.background_pixel = WhitePixel(display_, screen_);
  ::Window xid = XCreateWindow(display_, it->second, x, y, std::max(width, 1), std::max(height, 1), 0,
                               CopyFromParent, InputOutput, CopyFromParent, CWEventMask | CWBackPixel, &attributes);
  xids_[child] = xid;
  XMapWindow(display_, xid);
  XFlush(display_);
}

// A zero size becomes 1 by 1, as in Open. A handle without an X window here is ignored.
void ScreenLoop::Place(HWND handle, int x, int y, int width, int height) {
  std::lock_guard<std::mutex> x_(xlock_);
  auto it = xids_.find(handle);
  if (shut_ || it == xids_.end()) return;
  XMoveResizeWindow(display_, it->second, x, y, std::max(width, 1), std::max(height, 1));
  XFlush(display_);
}

// The caller holds xlock_. The image grows and does not shrink: with 400 by 100 in place, a
// request for 300 by 200 makes 400 by 200, so windows of different shapes do not keep replacing
// it. When false is returned, image_ is null.
bool ScreenLoop::EnsureImage(int width, int height) {
  if (image_ != nullptr && image_->width >= width && image_->height >= height) return true;
  width = std::max(width, image_ != nullptr ? image_->width : 0);
  height = std::max(height, image_ != nullptr ? image_->height : 0);
  DropImage();
  if (shmAvailable_) {
    // This makes the header without pixels; the segment is sized from its bytes_per_line. The
    // image keeps a pointer to shm_, which is why that is a member and not a local.
    image_ = XShmCreateImage(display_, visual_, depth_, ZPixmap, nullptr, &shm_, width, height);
    if (image_ != nullptr) {
      shm_.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image_->bytes_per_line) * height, IPC_CREAT | 0600);
      shm_.shmaddr = shm_.shmid >= 0 ? static_cast<char*>(shmat(shm_.shmid, nullptr, 0)) : reinterpret_cast<char*>(-1);
      if (shm_.shmaddr != reinterpret_cast<char*>(-1)) {
        image_->data = shm_.shmaddr;
        shm_.readOnly = False;
        XShmAttach(display_, &shm_);
        // The attach is only a request until the server has processed it. Waiting makes sure the
        // server has tried before the segment is marked for removal, and brings a refusal in for
        // TakeError.
        XSync(display_, False);
        shmctl(shm_.shmid, IPC_RMID, nullptr);  // goes when both sides detach
        if (TakeError(display_) == Success) {
          shmAttached_ = true;
          return true;
        }
        shmdt(shm_.shmaddr);
      } else if (shm_.shmid >= 0) {
        shmctl(shm_.shmid, IPC_RMID, nullptr);
      }
      // The pointer is cleared so that destroying the image cannot touch memory that belonged to
      // the segment.
      image_->data = nullptr;
      XDestroyImage(image_);
      image_ = nullptr;
    }
    shmAvailable_ = false;  // the server refused: plain images from now on
  }
  // The plain path: four bytes per pixel from the C heap, because XDestroyImage later frees them
  // with the image. If no image is made, nobody owns the block and it is freed here.
  char* data = static_cast<char*>(std::calloc(static_cast<size_t>(width) * height, 4));
  if (data == nullptr) return false;
  image_ = XCreateImage(display_, visual_, depth_, ZPixmap, 0, data, width, height, 32, width * 4);
  if (image_ == nullptr) std::free(data);
  return image_ != nullptr;
}

// The caller holds xlock_. For a shared image the server detaches first, confirmed by XSync, and
// then this side; the segment was marked for removal when made, so it goes with the last detach.
void ScreenLoop::DropImage() {
  if (image_ == nullptr) return;
  if (shmAttached_) {
    XShmDetach(display_, &shm_);
    XSync(display_, False);
    shmdt(shm_.shmaddr);
    image_->data = nullptr;
    shmAttached_ = false;
  }
  XDestroyImage(image_);  // frees a plain image's pixels
  image_ = nullptr;
}

// Copies the changed part of a window's surface into the carrier image and sends it. Holding the
// layer lock keeps the surface from changing or vanishing during the copy, and xlock_ keeps two
// threads from using the one image together.
void ScreenLoop::Present(HWND handle, const RECT& area) {
  Lock lock(Layer().mutex);
  Window* window = Find(handle);
  int width = 0, height = 0, stride = 0;
  const DWORD* rows = window != nullptr ? SurfaceRows(*window, &width, &height, &stride) : nullptr;
  if (rows == nullptr) return;
  // Clipped to the surface, since callers may pass exposure rectangles that reach past it after a
  // resize. An empty rest sends nothing.
  RECT r = {std::max<LONG>(area.left, 0), std::max<LONG>(area.top, 0), std::min<LONG>(area.right, width),
            std::min<LONG>(area.bottom, height)};
  if (r.right <= r.left || r.bottom <= r.top) return;
  std::lock_guard<std::mutex> x(xlock_);
  auto it = xids_.find(handle);
  // Pixels sit in the image where they sit in the window, so the image must reach to the right and
  // bottom edges. An area of {10, 20, 110, 60} needs at least 110 by 60, and 40 rows of 400 bytes
  // are copied.
  if (shut_ || it == xids_.end() || !EnsureImage(r.right, r.bottom)) return;
  // The two row lengths differ in unit: bytes_per_line counts bytes, while stride counts DWORDs
  // because rows is a DWORD pointer.
  for (LONG y = r.top; y < r.bottom; ++y)
    std::memcpy(image_->data + static_cast<size_t>(y) * image_->bytes_per_line + r.left * 4,
                rows + static_cast<size_t>(y) * stride + r.left, static_cast<size_t>(r.right - r.left) * 4);
  if (shmAttached_) {
    XShmPutImage(display_, it->second, gc_, image_, r.left, r.top, r.left, r.top, r.right - r.left,
                 r.bottom - r.top, False);
    XSync(display_, False);  // the server has read the segment before it is written again
  } else {
    XPutImage(display_, it->second, gc_, image_, r.left, r.top, r.left, r.top, r.right - r.left, r.bottom - r.top);
    // XPutImage has already copied the pixels into the connection, so the image can be reused
    // without waiting for the server.
    XFlush(display_);
  }
}

void ScreenLoop::Forget(HWND handle) {
  if (handle != top_) {
    std::lock_guard<std::mutex> x(xlock_);
    auto it = xids_.find(handle);
    if (it == xids_.end()) return;
    if (!shut_) {
      XDestroyWindow(display_, it->second);
      XFlush(display_);
    }
    xids_.erase(it);
    return;
  }
  if (!started_) {
    Shutdown();
    return;
  }
  stop_ = true;
  if (hosted_) {
    // Closed from its own messages: the batch that runs them ends it.
    if (hostedRunner_.load() == std::this_thread::get_id()) return;
    // A batch may be running on the host's thread: let it end, letting go of our sections.
    std::vector<qmckernel::HeldSection> held = qmckernel::LeaveAllHeld();
    { std::lock_guard<std::mutex> run(hostedRun_); }
    qmckernel::RetakeHeld(held);
    StopHostedOnce();
    return;
  }
  Wake();
  if (std::this_thread::get_id() == thread_.get_id()) {
    thread_.detach();  // closed from its own messages: the thread ends after this batch
    return;
  }
  // The thread may be waiting for a section this thread holds: let go of them meanwhile.
  std::vector<qmckernel::HeldSection> held = qmckernel::LeaveAllHeld();
  thread_.join();
  qmckernel::RetakeHeld(held);
}

// May be called more than once; later calls find shut_ set and return. The flag and display_
// change under one hold of the lock, so no other thread can see a closed connection as open.
void ScreenLoop::Shutdown() {
  std::lock_guard<std::mutex> x(xlock_);
  if (shut_ || display_ == nullptr) return;
  shut_ = true;
  DropImage();
  for (auto& cursor : cursors_) XFreeCursor(display_, cursor.second);
  if (gc_ != nullptr) XFreeGC(display_, gc_);
  if (topXid_ != 0) XDestroyWindow(display_, topXid_);  // its children go with it
  // Brings in errors of the requests above while the connection is still registered. After
  // ForgetErrorsOf they would go to the host's handler.
  XSync(display_, False);
  ForgetErrorsOf(display_);
  XCloseDisplay(display_);
  display_ = nullptr;
}

// Callable from any thread without a lock. The byte's value means nothing, and a failed write to a
// full pipe loses nothing, because the bytes already there will wake the thread.
void ScreenLoop::Wake() {
  char byte = 1;
  if (wake_[1] >= 0) (void)!write(wake_[1], &byte, 1);
}

HWND ScreenLoop::HandleOf(::Window xid) {
  // The lock is gone when the handle is returned, so the caller can send messages to it. Null
  // means a window that is not the layer's or was forgotten while its event was queued.
  std::lock_guard<std::mutex> x(xlock_);
  for (auto& entry : xids_)
    if (entry.second == xid) return entry.first;
  return nullptr;
}

::Window ScreenLoop::XidOf(HWND handle) {
  // Zero means the handle has no X window in this loop, and HandleKey and HandleEvent use that to
  // tell whether the focus is in this editor.
  std::lock_guard<std::mutex> x(xlock_);
  auto it = xids_.find(handle);
  return it != xids_.end() ? it->second : 0;
}

// ---- the thread ----------------------------------------------------------------------------

void ScreenLoop::Run() {
  while (!stop_) {
    if (!WaitForWork()) continue;
    if (stop_) break;
    if (!TakeSerialisation()) {
      pollfd wake = {wake_[0], POLLIN, 0};
      poll(&wake, 1, 1);
      continue;
    }
    currentLoop = this;
    RunBatch();
    currentLoop = nullptr;
    LeaveSerialisation();
  }
  Shutdown();
}

// Waits for X input, a wake-up or the next timer; false when woken without anything to do.
bool ScreenLoop::WaitForWork() {
  int timeout = MsUntilNextTimerOf(this, kLongestWaitMs);
  int fd;
  {
    std::lock_guard<std::mutex> x(xlock_);
    if (XPending(display_) > 0) return true;
    fd = ConnectionNumber(display_);
  }
  if (timeout > 0) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    poll(fds, 2, timeout);
  }
  DrainWake();
  return true;
}

void ScreenLoop::DrainWake() {
  char drain[64];
  while (read(wake_[0], drain, sizeof drain) > 0) {
  }
}

// Takes the sections the creating thread held, without blocking: a thread that holds one
// and waits for this thread (closing the window) must not wait forever.
bool ScreenLoop::TakeSerialisation() {
  for (size_t i = 0; i < serialisedBy_.size(); ++i) {
    if (TryEnterCriticalSection(serialisedBy_[i])) continue;
    while (i > 0) LeaveCriticalSection(serialisedBy_[--i]);
    return false;
  }
  return true;
}

void ScreenLoop::LeaveSerialisation() {
  for (auto it = serialisedBy_.rbegin(); it != serialisedBy_.rend(); ++it) LeaveCriticalSection(*it);
}

std::vector<XEvent> ScreenLoop::TakeEvents() {
  std::vector<XEvent> events;
  // Events are copied out under the lock and handled without it, because handlers come back to
  // functions that take xlock_, and a std::mutex cannot be taken twice by one thread.
  std::lock_guard<std::mutex> x(xlock_);
  // The limit keeps a flood of input from holding off timers and painting; the rest waits for the
  // next batch.
  while (events.size() < 256 && XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    // Only the last of a run of pointer moves matters.
    if (event.type == MotionNotify && !events.empty() && events.back().type == MotionNotify &&
        events.back().xmotion.window == event.xmotion.window)
      events.back() = event;
    else
      events.push_back(event);
  }
  return events;
}

void ScreenLoop::RunBatch(int earlyTimerMs) {
  for (XEvent& event : TakeEvents()) {
    if (stop_) return;
    HandleEvent(event);
  }
  QueueDueTimersOf(this, earlyTimerMs);
  MSG msg;
  while (!stop_ && TakeMessageFor(this, &msg)) DispatchMessageA(&msg);
  if (!stop_) PaintInvalidWindowsOf(this);
}

// ---- on a host's loop ----------------------------------------------------------------------

namespace {

struct HostedLoops {
  std::mutex mutex;
  std::vector<std::weak_ptr<ScreenLoop>> loops;
};

HostedLoops& Hosted() {
  static auto* hosted = new HostedLoops();  // never deleted: hosts may call until exit
  return *hosted;
}

std::vector<std::shared_ptr<ScreenLoop>> HostedLoopsOf(void* context) {
  std::vector<std::shared_ptr<ScreenLoop>> found;
  HostedLoops& hosted = Hosted();
  std::lock_guard<std::mutex> lock(hosted.mutex);
  for (auto it = hosted.loops.begin(); it != hosted.loops.end();) {
    std::shared_ptr<ScreenLoop> loop = it->lock();
    if (!loop) {
      it = hosted.loops.erase(it);
      continue;
    }
    if (loop->RunsOnHostLoop(context)) found.push_back(std::move(loop));
    ++it;
  }
  return found;
}

void ForgetHosted(const ScreenLoop* gone) {
  HostedLoops& hosted = Hosted();
  std::lock_guard<std::mutex> lock(hosted.mutex);
  hosted.loops.erase(std::remove_if(hosted.loops.begin(), hosted.loops.end(),
                                    [gone](const std::weak_ptr<ScreenLoop>& loop) {
                                      auto held = loop.lock();
                                      return !held || held.get() == gone;
                                    }),
                     hosted.loops.end());
}

}  // namespace

// The host watches the connection and the wake pipe and runs one timer; all or nothing.
bool ScreenLoop::StartOnHostLoop() {
  const QmcScreenHostLoop& host = hostLoop_;
  if (!host.watchFd || !host.unwatchFd || !host.startTimer || !host.stopTimer) return false;
  int connection;
  {
    std::lock_guard<std::mutex> x(xlock_);
    connection = ConnectionNumber(display_);
  }
  if (!host.watchFd(host.context, connection)) return false;
  if (!host.watchFd(host.context, wake_[0])) {
    host.unwatchFd(host.context, connection);
    return false;
  }
  const unsigned int period = WantedHostTimerMs();
  if (!host.startTimer(host.context, period)) {
    host.unwatchFd(host.context, wake_[0]);
    host.unwatchFd(host.context, connection);
    return false;
  }
  hostTimerMs_ = period;
  hosted_ = true;
  {
    std::lock_guard<std::mutex> lock(Hosted().mutex);
    Hosted().loops.push_back(shared_from_this());
  }
  Wake();  // the first paint comes at the host's next look, not its first timer
  return true;
}

void ScreenLoop::RunHosted(bool fromTimer) {
  if (hostedRunner_.load() == std::this_thread::get_id()) return;  // the host's loop, re-entered
  std::unique_lock<std::mutex> run(hostedRun_, std::try_to_lock);
  if (!run.owns_lock() || stop_) return;
  DrainWake();
  // Busy sections: the host looks again (the connection stays readable, the timer fires).
  if (!TakeSerialisation()) return;
  hostedRunner_ = std::this_thread::get_id();
  ScreenLoop* outer = currentLoop;
  currentLoop = this;
  RunBatch(static_cast<int>(hostTimerMs_ / 8 + 1));
  currentLoop = outer;
  hostedRunner_ = std::thread::id();
  LeaveSerialisation();
  run.unlock();
  if (stop_) {
    StopHostedOnce();  // closed from its own messages
    return;
  }
  // The batch ran what was posted during it; a wake-up left for that would only bring the
  // host back for nothing. What is still waiting (posted since, or due) asks again.
  DrainWake();
  RetuneHostTimer(fromTimer);
  // Events Xlib read from the connection meanwhile leave it unreadable: look again soon.
  bool queued;
  {
    std::lock_guard<std::mutex> x(xlock_);
    queued = XEventsQueued(display_, QueuedAlready) > 0;
  }
  if (queued || MsUntilNextTimerOf(this, 1) == 0) Wake();
}

// The host's timer follows the windows' fastest timer, so an idle editor wakes the host no
// more often than its own thread would wake. The host's timer is never changed from inside its
// own callback: the wake pipe brings a watch callback that changes it.
void ScreenLoop::RetuneHostTimer(bool fromTimer) {
  const unsigned int wanted = WantedHostTimerMs();
  if (wanted == hostTimerMs_) return;
  if (fromTimer) {
    Wake();
    return;
  }
  if (hostLoop_.startTimer(hostLoop_.context, wanted)) hostTimerMs_ = wanted;
}

// The thread looks at least every kLongestWaitMs; on a host's loop nothing needs looking at
// between the windows' own timers (posts and input come through the watched descriptors).
unsigned int ScreenLoop::WantedHostTimerMs() {
  return static_cast<unsigned int>(std::max(1, ShortestTimerPeriodOf(this, kLongestHostTimerMs)));
}

void ScreenLoop::StopHostedOnce() {
  if (hostedStopped_.exchange(true)) return;
  int connection;
  {
    std::lock_guard<std::mutex> x(xlock_);
    connection = display_ != nullptr ? ConnectionNumber(display_) : -1;
  }
  hostLoop_.stopTimer(hostLoop_.context);
  hostLoop_.unwatchFd(hostLoop_.context, wake_[0]);
  if (connection >= 0) hostLoop_.unwatchFd(hostLoop_.context, connection);
  ForgetHosted(this);
  Shutdown();
}

void ScreenLoop::NotePointer(HWND target, int x, int y, int rootX, int rootY, unsigned int state) {
  Lock lock(Layer().mutex);
  State& layer = Layer();
  layer.cursor = {rootX, rootY};
  // Modifiers are read from the pointer event too, since a key pressed while another window has
  // the keyboard does not come through HandleKey.
  layer.keysDown[VK_SHIFT] = (state & ShiftMask) != 0;
  layer.keysDown[VK_CONTROL] = (state & ControlMask) != 0;
  layer.keysDown[VK_MENU] = (state & Mod1Mask) != 0;
  // The host may have moved its window: the pointer tells where ours is now.
  if (Window* window = Find(target)) {
    POINT origin = ClientOrigin(*window);
    // Root position less window position is where the window's corner really is; the difference
    // from the layer's idea is added to the parent's origin. An event at root x 250 and window x
    // 30 puts the corner at 220; if ClientOrigin says 100, the origin moves by 120. When they
    // agree, 0 is added.
    parentOrigin.x += rootX - x - origin.x;
    parentOrigin.y += rootY - y - origin.y;
  }
}

void ScreenLoop::HandleEvent(XEvent& event) {
  HWND target = HandleOf(event.xany.window);
  // Also drops what was still queued for a window when it was forgotten.
  if (target == nullptr) return;
  switch (event.type) {
    case Expose:
      AnswerExposure(event);
      break;
    case ButtonPress:
    case ButtonRelease:
      NotePointer(target, event.xbutton.x, event.xbutton.y, event.xbutton.x_root, event.xbutton.y_root,
                  event.xbutton.state);
      HandleButton(target, event.xbutton, event.type == ButtonPress);
      break;
    case MotionNotify:
      NotePointer(target, event.xmotion.x, event.xmotion.y, event.xmotion.x_root, event.xmotion.y_root,
                  event.xmotion.state);
      SendMessageA(target, WM_MOUSEMOVE, MouseKeys(event.xmotion.state), ClientPoint(event.xmotion.x, event.xmotion.y));
      break;
    case LeaveNotify:
      // Crossings caused by grabs are not real moves of the pointer. With a button held, X keeps
      // sending motion to the window, so a drag that leaves it is still in progress and is not
      // reported as gone.
      if (event.xcrossing.mode == NotifyNormal && (event.xcrossing.state & (Button1Mask | Button2Mask | Button3Mask)) == 0)
        QmcLayerPointerLeft(target);
      break;
    case KeyPress:
    case KeyRelease:
      HandleKey(event.xkey, event.type == KeyPress);
      break;
    case FocusOut:
      // The host took the keyboard: whatever had it here loses it (an entry box commits).
      if (event.xfocus.mode == NotifyNormal && event.xfocus.detail != NotifyInferior &&
          event.xfocus.detail != NotifyPointer) {
        // The focus may be in another loop's editor, which this event does not concern, so it is
        // cleared only for a window of this loop. The test above has already set aside moves into
        // an X child of the same window.
        HWND focus = GetFocus();
        if (focus != nullptr && XidOf(focus) != 0) SetFocus(nullptr);
      }
      break;
    default:
      break;
  }
}

void ScreenLoop::HandleButton(HWND target, const XButtonEvent& button, bool press) {
  // X reports a wheel notch as a press and a release of button 4 or 5. The press carries the step,
  // and the release is dropped so that a notch does not count twice.
  if (button.button == Button4 || button.button == Button5) {
    if (!press) return;
    int delta = button.button == Button4 ? WHEEL_DELTA : -WHEEL_DELTA;
    // The step is signed and sits in the high word: one notch down is -120, stored as 0xFF88.
    WPARAM wParam = MAKEWPARAM(MouseKeys(button.state), static_cast<WORD>(static_cast<short>(delta)));
    // Unlike the button messages, WM_MOUSEWHEEL carries screen coordinates, hence the root
    // position.
    SendMessageA(target, WM_MOUSEWHEEL, wParam, ClientPoint(button.x_root, button.y_root));
    return;
  }
  unsigned int mask = ButtonMask(button.button);
  if (mask == 0) return;
  if (press) {
    std::lock_guard<std::mutex> x(xlock_);
    // Typing does not follow a click into an embedded window by itself, so the loop asks for the
    // keyboard on each press. It goes to the top window even for a child; HandleKey then finds the
    // layer's focus.
    XSetInputFocus(display_, topXid_, RevertToParent, CurrentTime);
  }
  // X gives the buttons as they were before the event, Windows as they are after it. A left press
  // arrives with no button in the state and is sent with MK_LBUTTON; its release arrives with the
  // button set and is sent without.
  WPARAM keys = MouseKeys(press ? (button.state | mask) : (button.state & ~mask));
  UINT message;
  if (button.button == Button1) {
    message = press ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    if (press) {
      // Presses at 1000 and 1400 ms, at (10, 10) and (13, 12), are a pair: 400 ms apart and 3 and
      // 2 pixels off, within 500 and 4. Both must hit the same window.
      bool twice = target == lastClickWindow_ && button.time - lastClickTime_ <= kDoubleClickMs &&
                   std::abs(button.x - lastClickX_) <= kDoubleClickDistance &&
                   std::abs(button.y - lastClickY_) <= kDoubleClickDistance;
      if (twice && WantsDoubleClicks(target)) message = WM_LBUTTONDBLCLK;
      lastClickWindow_ = twice ? nullptr : target;  // a third press starts a new pair
      lastClickTime_ = button.time;
      lastClickX_ = button.x;
      lastClickY_ = button.y;
    }
  } else if (button.button == Button3) {
    message = press ? WM_RBUTTONDOWN : WM_RBUTTONUP;
  } else {
    message = press ? WM_MBUTTONDOWN : WM_MBUTTONUP;
  }
  // Sent with neither lock held by this function, since the handler may run a menu, draw or close
  // the window.
  SendMessageA(target, message, keys, ClientPoint(button.x, button.y));
}

void ScreenLoop::HandleKey(const XKeyEvent& key, bool press) {
  // XLookupString takes a pointer to a non-const event, so it gets a copy.
  XKeyEvent copy = key;
  char text[16] = {0};
  KeySym symbol = NoSymbol;
  int length = XLookupString(&copy, text, sizeof text - 1, &symbol, nullptr);
  int virtualKey = VirtualKeyOf(symbol);
  HWND target = GetFocus();
  // Without a focused window in this loop, keys go to the top window.
  if (target == nullptr || XidOf(target) == 0) target = top_;
  {
    Lock lock(Layer().mutex);
    // Recorded before any message is sent, so a handler that asks for the key's state sees this
    // event in it.
    if (virtualKey != 0) Layer().keysDown[virtualKey] = press;
  }
  if (virtualKey == 0 && length == 0) return;
  if (!press) {
    if (virtualKey != 0) SendMessageA(target, WM_KEYUP, virtualKey, 0);
    return;
  }
  if (virtualKey != 0) SendMessageA(target, WM_KEYDOWN, virtualKey, 1);
  // Characters: Latin-1 key symbols are their own code points; backspace counts too.
  if (!IsWindow(target)) return;
  // With Control held no character is sent, so Ctrl+A arrives as a key-down alone; Backspace is
  // sent in any case.
  if (symbol == XK_BackSpace)
    SendMessageW(target, WM_CHAR, VK_BACK, 1);
  else if (length > 0 && symbol >= 0x20 && symbol < 0x100 && !(key.state & ControlMask))
    SendMessageW(target, WM_CHAR, static_cast<WPARAM>(symbol), 1);
}

void ScreenLoop::AnswerExposure(const XEvent& event) {
  HWND target = HandleOf(event.xexpose.window);
  if (target == nullptr) return;
  // X gives a corner and a size, while RECT wants the edges, right and bottom exclusive.
  RECT area = {event.xexpose.x, event.xexpose.y, event.xexpose.x + event.xexpose.width,
               event.xexpose.y + event.xexpose.height};
  Present(target, area);  // the surface holds what the window shows
}

void ScreenLoop::SetCursorShape(int stockId) {
  std::lock_guard<std::mutex> x(xlock_);
  if (shut_) return;
  unsigned int shape = FontCursorFor(stockId);
  auto it = cursors_.find(static_cast<int>(shape));
  // Each shape is made on first use and kept until Shutdown frees it.
  if (it == cursors_.end()) it = cursors_.emplace(static_cast<int>(shape), XCreateFontCursor(display_, shape)).first;
  // Set on the top window alone: an X window without a cursor of its own shows its parent's, so
  // the children follow.
  XDefineCursor(display_, topXid_, it->second);
  XFlush(display_);
}

// ---- modal loops ---------------------------------------------------------------------------

bool ScreenLoop::WaitModal(int extraFd, int timeoutMs) {
  // Like WaitForWork but without timers, and it does not dispatch messages. Both exits return
  // true, so callers learn what happened from TakeEvents, from stop_ and from their own
  // descriptor.
  int fd;
  {
    std::lock_guard<std::mutex> x(xlock_);
    if (XPending(display_) > 0) return true;
    fd = ConnectionNumber(display_);
  }
  pollfd fds[3] = {{fd, POLLIN, 0}, {wake_[0], POLLIN, 0}, {extraFd, POLLIN, 0}};
  // The third entry counts only when there is a descriptor to watch. The timeout lets the callers
  // look at stop_ again even if nothing arrives.
  poll(fds, extraFd >= 0 ? 3 : 2, timeoutMs);
  char drain[64];
  while (read(wake_[0], drain, sizeof drain) > 0) {
  }
  return true;
}

// A canvas has the same 32-bit pixel layout as a surface, so the image can point straight at its
// pixels. XPutImage copies them out, and the canvas may go as soon as this returns.
void ScreenLoop::PutCanvas(::Window xid, Canvas& canvas) {
  std::lock_guard<std::mutex> x(xlock_);
  XImage* image = XCreateImage(display_, visual_, depth_, ZPixmap, 0, reinterpret_cast<char*>(canvas.pixels.data()),
                               canvas.width, canvas.height, 32, canvas.width * 4);
  if (image == nullptr) return;
  XPutImage(display_, xid, gc_, image, 0, 0, 0, 0, canvas.width, canvas.height);
  image->data = nullptr;  // the canvas keeps its pixels
  XDestroyImage(image);
  XFlush(display_);
}

namespace {

struct MenuLine {
  std::string text;
  UINT_PTR id = 0;
  HMENU submenu = nullptr;  // a line that opens a submenu
  bool back = false;        // the line that goes back to the menu above
  bool separator = false;
  bool enabled = true;
  bool checked = false;
  // Pixel rows in the menu window, bottom exclusive, so neighbouring lines share an edge without
  // overlapping.
  int top = 0, bottom = 0;
};

constexpr int kMenuItemHeight = QMC_SCREEN_MENU_ITEM_HEIGHT;
constexpr int kMenuSeparatorHeight = QMC_SCREEN_MENU_SEPARATOR_HEIGHT;

// A menu text as shown: "&" marks the next letter as the item's key and is not shown; "&&" is one "&".
std::string ShownMenuText(const std::string& text) {
  std::string shown;
  for (size_t i = 0; i < text.size(); ++i) {
    // Skipping the mark and then copying what follows covers both cases: "Cut && &Paste" becomes
    // "Cut & Paste". A "&" at the very end has nothing to mark and is kept.
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    shown += text[i];
  }
  return shown;
}

// The lines of one menu level; a submenu's level starts with a line back to the level above.
std::vector<MenuLine> MenuLinesOf(HMENU handle, bool withBack) {
  std::vector<MenuLine> lines;
  int top = QMC_SCREEN_MENU_TOP;
  // Stacks each line under the one before and moves the running top down by its height.
  auto add = [&](MenuLine line) {
    line.top = top;
    top += line.separator ? kMenuSeparatorHeight : kMenuItemHeight;
    line.bottom = top;
    lines.push_back(line);
  };
  if (withBack) {
    MenuLine back;
    back.text = "\u25C2 Back";
    back.back = true;
    add(back);
  }
  // The items are copied under the lock, so the menu can be drawn and used afterwards while other
  // threads use the layer.
  Lock lock(Layer().mutex);
  auto it = Layer().menus.find(handle);
  // A handle that is no longer a menu gives no items: an empty list at the first level, for which
  // RunMenu returns -1, or just the Back line in a submenu.
  if (it == Layer().menus.end()) return lines;
  for (const MenuItem& item : it->second.items) {
    MenuLine line;
    line.separator = (item.flags & MF_SEPARATOR) != 0;
    line.text = ShownMenuText(item.text);
    line.id = item.id;
    line.checked = (item.flags & MF_CHECKED) != 0;
    // A separator counts as disabled, so clicks and arrow keys pass over it with the same test as
    // greyed items.
    line.enabled = !line.separator && !(item.flags & (MF_GRAYED | MF_DISABLED));
    if (item.flags & MF_POPUP) {
      line.submenu = item.submenu;
      line.text += "  \u25B8";
    }
    add(line);
  }
  return lines;
}

}  // namespace

// A submenu opens in the menu's own window, in place of its parent's items, with a line back
// to them first (one window at a time keeps the grab and the modal loop simple).
int ScreenLoop::RunMenu(HMENU handle, int x, int y) {
  // The stack holds the path from the first menu to the level on show. The result is the picked
  // item's id, or -1 when the menu is dismissed or cannot be shown.
  std::vector<HMENU> levels = {handle};
  std::vector<MenuLine> lines = MenuLinesOf(handle, false);
  if (lines.empty()) return -1;
  int width = 0, height = 0;
  auto measureLevel = [&] {
    Canvas measure(1, 1);
    width = 80;
    // Text starts at 24, which leaves a column for the tick, and the rest of the 48 is room at the
    // right. A text 100 wide asks for 148; narrow menus get at least 80.
    for (const MenuLine& line : lines) width = std::max(width, measure.TextWidth(line.text) + 48);
    height = lines.back().bottom + QMC_SCREEN_MENU_TOP;
  };
  measureLevel();
  ::Window menu;
  {
    std::lock_guard<std::mutex> lockX(xlock_);
    if (shut_) return -1;
    int screenWidth = DisplayWidth(display_, screen_), screenHeight = DisplayHeight(display_, screen_);
    // Pushed back on the screen: at x 1800 on a screen 1920 wide, a menu 200 wide opens at 1720. A
    // menu larger than the screen starts at 0, so its beginning is in view.
    x = std::max(0, std::min(x, screenWidth - width));
    y = std::max(0, std::min(y, screenHeight - height));
    XSetWindowAttributes attributes = {};
    // The window manager leaves such a window alone, giving it no frame and no other position.
    attributes.override_redirect = True;
    attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask;
    menu = XCreateWindow(display_, RootWindow(display_, screen_), x, y, width, height, 0, CopyFromParent, InputOutput,
                         CopyFromParent, CWOverrideRedirect | CWEventMask, &attributes);
    XMapRaised(display_, menu);
    // Every press, release and key goes to the menu, wherever the pointer is.
    XGrabPointer(display_, menu, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                 GrabModeAsync, None, None, CurrentTime);
    XGrabKeyboard(display_, menu, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    XFlush(display_);
  }
  // Index of the highlighted line, -1 for none.
  int hover = -1;
  auto draw = [&] {
    Canvas canvas(width, height);
    canvas.Frame(0xFF808080u);
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
      const MenuLine& line = lines[i];
      if (line.separator) {
        int middle = (line.top + line.bottom) / 2;
        canvas.Fill(4, middle, width - 4, middle + 1, 0xFFB0B0B0u);
        continue;
      }
      DWORD colour = line.enabled ? 0xFF000000u : 0xFF909090u;
      if (i == hover && line.enabled) {
        canvas.Fill(2, line.top, width - 2, line.bottom, 0xFF3070D0u);
        colour = 0xFFFFFFFFu;
      }
      if (line.checked) canvas.Text("\u2713", {6, line.top, 24, line.bottom}, colour, DT_LEFT);
      canvas.Text(line.text, {24, line.top, width - 8, line.bottom}, colour, DT_LEFT);
    }
    PutCanvas(menu, canvas);
  };
  auto lineAt = [&](int px, int py) {
    if (px < 0 || px >= width) return -1;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i)
      if (py >= lines[i].top && py < lines[i].bottom) return i;
    return -1;
  };
  // Shows another level in the same window; the keyboard starts on its first item.
  auto showLevel = [&](HMENU level) {
    // Whether there is a Back line depends on the depth of the stack, so callers push or pop
    // before they call this.
    lines = MenuLinesOf(level, levels.size() > 1);
    measureLevel();
    hover = lines.size() > 1 ? 1 : 0;
    std::lock_guard<std::mutex> lockX(xlock_);
    if (shut_) return;
    XResizeWindow(display_, menu, width, height);
    XFlush(display_);
  };
  auto enterSubmenu = [&](const MenuLine& line) {
    levels.push_back(line.submenu);
    showLevel(line.submenu);
    draw();
  };
  auto goBack = [&] {
    // False at the first level, which the Escape key reads as a wish to leave the menu altogether.
    if (levels.size() < 2) return false;
    levels.pop_back();
    showLevel(levels.back());
    draw();
    return true;
  };
  // A line picked by click or key: opens, goes back, or ends the menu with its command.
  int chosen = -1;
  bool done = false;
  auto pick = [&](int index) {
    if (index < 0 || !lines[index].enabled) return;
    // A copy, because opening or leaving a level replaces the vector the line lives in.
    const MenuLine line = lines[index];
    if (line.back) {
      goBack();
    } else if (line.submenu != nullptr) {
      enterSubmenu(line);
    } else {
      chosen = static_cast<int>(line.id);
      done = true;
    }
  };
  // The menu is modal: the host keeps running meanwhile.
  std::vector<qmckernel::HeldSection> held = qmckernel::LeaveAllHeld();
  while (!done && !stop_) {
    WaitModal(-1, 100);
    for (XEvent& event : TakeEvents()) {
      // Input meant for the editor's own windows is dropped while the menu is up; their exposures
      // are still answered, so they do not stay blank.
      if (event.xany.window != menu) {
        if (event.type == Expose) AnswerExposure(event);
        continue;
      }
      if (event.type == Expose) {
        draw();
      } else if (event.type == MotionNotify) {
        int now = lineAt(event.xmotion.x, event.xmotion.y);
        if (now != hover) hover = now, draw();
      } else if (event.type == ButtonPress && lineAt(event.xbutton.x, event.xbutton.y) < 0) {
        done = true;  // a press outside dismisses the menu
      } else if (event.type == ButtonRelease) {
        // Picking on release lets both a click and a press dragged to the item work.
        pick(lineAt(event.xbutton.x, event.xbutton.y));
      } else if (event.type == KeyPress) {
        KeySym symbol = XLookupKeysym(&event.xkey, 0);
        // Escape goes up one level, and ends the menu from the first.
        if (symbol == XK_Escape && !goBack()) done = true;
        if (symbol == XK_Left) goBack();
        if ((symbol == XK_Return || symbol == XK_Right) && hover >= 0 && hover < static_cast<int>(lines.size()) &&
            (symbol == XK_Return || lines[hover].submenu != nullptr))
          pick(hover);
        const int count = static_cast<int>(lines.size());
        int step = symbol == XK_Down ? 1 : symbol == XK_Up ? -1 : 0;
        // Set just outside the list so that the step below lands on an end: Down takes -1 to 0,
        // and Up takes count to count - 1.
        if (step != 0 && hover < 0) hover = step > 0 ? -1 : count;  // the first key picks an end
        // At most one full round, so a menu with nothing enabled does not loop forever. The added
        // count keeps the index from going negative: in five lines, Up from 0 gives (0 - 1 + 5) %
        // 5 = 4.
        for (int n = 0; step != 0 && n < count; ++n) {
          hover = (hover + step + count) % count;
          if (lines[hover].enabled) break;
        }
        if (step != 0) draw();
      }
      if (done) break;
    }
  }
  {
    std::lock_guard<std::mutex> lockX(xlock_);
    if (!shut_) {
      XUngrabPointer(display_, CurrentTime);
      XUngrabKeyboard(display_, CurrentTime);
      XDestroyWindow(display_, menu);
      XFlush(display_);
    }
  }
  // The caller held these sections when it opened the menu and relies on holding them again when
  // it gets the answer.
  qmckernel::RetakeHeld(held);
  return chosen;
}

namespace {

struct BoxButton {
  const char* label;
  int answer;
  RECT place;
};

// Order matters: buttons are laid out left to right as listed, Enter gives the first one's answer,
// and DismissAnswer may fall back on the last. The list has at least one entry for any type.
std::vector<BoxButton> ButtonsOf(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{"OK", IDOK, {}}, {"Cancel", IDCANCEL, {}}};
    case MB_ABORTRETRYIGNORE: return {{"Abort", IDABORT, {}}, {"Retry", IDRETRY, {}}, {"Ignore", IDIGNORE, {}}};
    case MB_YESNOCANCEL: return {{"Yes", IDYES, {}}, {"No", IDNO, {}}, {"Cancel", IDCANCEL, {}}};
    case MB_YESNO: return {{"Yes", IDYES, {}}, {"No", IDNO, {}}};
    case MB_RETRYCANCEL: return {{"Retry", IDRETRY, {}}, {"Cancel", IDCANCEL, {}}};
    default: return {{"OK", IDOK, {}}};
  }
}

// What closing the box without a button means: Cancel where there is one, else the last button.
int DismissAnswer(const std::vector<BoxButton>& buttons) {
  // For a Yes/No box this gives IDNO.
  for (const BoxButton& button : buttons)
    if (button.answer == IDCANCEL) return IDCANCEL;
  return buttons.back().answer;
}

std::vector<std::string> TextLines(const std::string& text) {
  // Starts with one empty line, so empty text still makes a line. Carriage returns are dropped, so
  // "a\r\nb" gives two clean lines, and a tab becomes four spaces because the text is drawn as
  // single lines.
  std::vector<std::string> lines(1);
  for (char c : text) {
    if (c == '\n') {
      lines.emplace_back();
    } else if (c == '\t') {
      lines.back() += "    ";
    } else if (c != '\r') {
      lines.back() += c;
    }
  }
  return lines;
}

// Breaks each line at spaces so that none is wider than maxWidth; a word wider than that on its
// own is broken between characters (never inside a UTF-8 sequence). A box wider than the screen
// would put its buttons out of reach.
template <typename Measure>
std::vector<std::string> WrapLines(const std::vector<std::string>& lines, int maxWidth, Measure width) {
  std::vector<std::string> wrapped;
  for (const std::string& line : lines) {
    std::string current;
    size_t start = 0;
    // The test allows start to equal the size, so an empty line goes round once and comes out as
    // an empty line. At one unit per character and a limit of 10, "hello big world" gives "hello
    // big", 9 wide, and then "world".
    while (start <= line.size()) {
      size_t end = line.find(' ', start);
      if (end == std::string::npos) end = line.size();
      std::string word = line.substr(start, end - start);
      std::string candidate = current.empty() ? word : current + " " + word;
      if (width(candidate) <= maxWidth) {
        current = candidate;
      } else {
        if (!current.empty()) wrapped.push_back(current);
        current.clear();
        for (char c : word) {
          // Bytes of the form 10xxxxxx continue a UTF-8 character. A break is allowed before any
          // other byte, so a character stays whole even if that makes the piece slightly too wide.
          const bool continuation = (static_cast<unsigned char>(c) & 0xC0) == 0x80;
          if (!continuation && !current.empty() && width(current + c) > maxWidth) {
            wrapped.push_back(current);
            current.clear();
          }
          current += c;
        }
      }
      start = end + 1;
    }
    wrapped.push_back(current);
  }
  return wrapped;
}

}  // namespace

int ScreenLoop::ShowBox(const std::string& text, const std::string& caption, UINT type) {
  std::vector<BoxButton> buttons = ButtonsOf(type);
  Canvas measure(1, 1);
  constexpr int kLine = 20, kMargin = 16, kButtonWidth = 84, kButtonHeight = 26, kMaxTextWidth = 600;
  std::vector<std::string> lines =
      WrapLines(TextLines(text), kMaxTextWidth, [&](const std::string& line) { return measure.TextWidth(line); });
  // Wide enough for the row of buttons even with a short text: three buttons take 3 * 92 + 32 =
  // 308.
  int width = static_cast<int>(buttons.size()) * (kButtonWidth + 8) + 2 * kMargin;
  for (const std::string& line : lines) width = std::max(width, measure.TextWidth(line) + 2 * kMargin);
  int height = kMargin + static_cast<int>(lines.size()) * kLine + kMargin + kButtonHeight + kMargin;
  // Sets the buttons against the right margin. At width 308 with three of them, left is 24 and
  // they span 24 to 108, 116 to 200 and 208 to 292, which is 16 short of the edge.
  int left = width - kMargin - static_cast<int>(buttons.size()) * (kButtonWidth + 8) + 8;
  for (BoxButton& button : buttons) {
    button.place = {left, height - kMargin - kButtonHeight, left + kButtonWidth, height - kMargin};
    left += kButtonWidth + 8;
  }
  const ::Window box = OpenModalWindow(width, height, caption, ExposureMask | ButtonPressMask | ButtonReleaseMask | KeyPressMask);
  // The loop is already shut, so the question is answered as if the box had been closed.
  if (box == 0) return DismissAnswer(buttons);
  auto draw = [&] {
    Canvas canvas(width, height);
    for (size_t i = 0; i < lines.size(); ++i)
      canvas.Text(lines[i], {kMargin, kMargin + static_cast<int>(i) * kLine, width - kMargin, kMargin + static_cast<int>(i + 1) * kLine},
                  0xFF000000u, DT_LEFT);
    for (const BoxButton& button : buttons) {
      // A dark rectangle with a lighter one a pixel inside makes the button's border.
      canvas.Fill(button.place.left, button.place.top, button.place.right, button.place.bottom, 0xFF707070u);
      canvas.Fill(button.place.left + 1, button.place.top + 1, button.place.right - 1, button.place.bottom - 1, 0xFFE4E4E4u);
      canvas.Text(button.label, button.place, 0xFF000000u, DT_CENTER);
    }
    PutCanvas(box, canvas);
  };
  std::vector<qmckernel::HeldSection> held = qmckernel::LeaveAllHeld();
  // Zero is free to mean no answer yet, because the button ids start at 1.
  int answer = 0;
  while (answer == 0 && !stop_) {
    WaitModal(-1, 100);
    for (XEvent& event : TakeEvents()) {
      if (event.xany.window != box) {
        if (event.type == Expose) AnswerExposure(event);
        continue;
      }
      // The server may report one exposure as several rectangles; count is how many are still to
      // come, so the box is drawn once, at the last.
      if (event.type == Expose && event.xexpose.count == 0) draw();
      if (event.type == ButtonRelease)
        for (const BoxButton& button : buttons)
          if (event.xbutton.x >= button.place.left && event.xbutton.x < button.place.right &&
              event.xbutton.y >= button.place.top && event.xbutton.y < button.place.bottom)
            answer = button.answer;
      if (event.type == KeyPress) {
        KeySym symbol = XLookupKeysym(&event.xkey, 0);
        if (symbol == XK_Return || symbol == XK_KP_Enter) answer = buttons.front().answer;
        if (symbol == XK_Escape) answer = DismissAnswer(buttons);
      }
      if (event.type == ClientMessage && static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow_)
        answer = DismissAnswer(buttons);
    }
  }
  // Reached without an answer when the loop is told to stop while the box is open.
  if (answer == 0) answer = DismissAnswer(buttons);
  CloseModalWindow(box);
  qmckernel::RetakeHeld(held);
  return answer;
}

::Window ScreenLoop::OpenModalWindow(int width, int height, const std::string& caption, long events) {
  std::lock_guard<std::mutex> lockX(xlock_);
  if (shut_) return 0;
  int x = (DisplayWidth(display_, screen_) - width) / 2, y = (DisplayHeight(display_, screen_) - height) / 2;
  XSetWindowAttributes attributes = {};
  attributes.event_mask = events;
  ::Window window = XCreateWindow(display_, RootWindow(display_, screen_), x, y, width, height, 0, CopyFromParent,
                                  InputOutput, CopyFromParent, CWEventMask, &attributes);
  XStoreName(display_, window, caption.c_str());
  // Asks the window manager to send a message when the user closes the window. Without it the
  // manager may cut the whole connection, and the editor with it.
  XSetWMProtocols(display_, window, &deleteWindow_, 1);
  XSizeHints hints = {};
  hints.flags = PMinSize | PMaxSize | PPosition;
  hints.x = x, hints.y = y;
  // Equal minimum and maximum sizes keep the window from being resized, which matters because the
  // layouts are computed once for this size.
  hints.min_width = hints.max_width = width;
  hints.min_height = hints.max_height = height;
  XSetWMNormalHints(display_, window, &hints);
  XMapRaised(display_, window);
  XFlush(display_);
  return window;
}

void ScreenLoop::CloseModalWindow(::Window window) {
  std::lock_guard<std::mutex> lockX(xlock_);
  // After Shutdown the window has gone with the connection.
  if (shut_) return;
  XDestroyWindow(display_, window);
  XFlush(display_);
}

namespace {

// The file dialog's layout, in pixels.
constexpr int kFileBoxWidth = 560, kFileBoxHeight = 440, kFileMargin = 12, kFileRow = 20, kFileRows = 15;
constexpr int kFileListTop = 40, kFileListBottom = kFileListTop + kFileRows * kFileRow;
// Each row hangs from the one above: the list runs from 40 to 340, the problem line starts at 344,
// the name field at 368 and the buttons at 404. They end at 430, inside the height of 440.
constexpr int kFileProblemTop = kFileListBottom + 4, kFileNameTop = kFileProblemTop + 24, kFileFieldHeight = 24;
constexpr int kFileButtonTop = kFileNameTop + kFileFieldHeight + 12, kFileButtonWidth = 84, kFileButtonHeight = 26;
constexpr int kFileDoubleClickMs = 400;

// Counts from the right edge: 0 spans 464 to 548 and 1 spans 372 to 456.
RECT FileButton(int fromRight) {
  const int right = kFileBoxWidth - kFileMargin - fromRight * (kFileButtonWidth + 8);
  return {right - kFileButtonWidth, kFileButtonTop, right, kFileButtonTop + kFileButtonHeight};
}

// Right and bottom are outside, so a click on a shared edge belongs to one rectangle.
bool Inside(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

}  // namespace

// The layer's own file dialog: the folder's sub-folders and matching files, a name field and
// two buttons. A click on a folder enters it, on a file takes its name; Enter (or the button)
// answers with the named file; Escape, Cancel or closing the window cancels.
FileChooserAnswer ScreenLoop::ChooseFile(const FileChooserRequest& request) {
  // The model keeps the folder, the entries, the selection and the name; this function feeds it
  // input and draws its state after each event.
  FileDialogModel model(request);
  const std::string action = request.save ? "Save" : "Open";
  const RECT accept = FileButton(1), cancel = FileButton(0);
  const ::Window box = OpenModalWindow(kFileBoxWidth, kFileBoxHeight, request.title.empty() ? action : request.title,
                                       ExposureMask | ButtonPressMask | ButtonReleaseMask | KeyPressMask);
  if (box == 0) return FileChooserAnswer::Cancelled();
  {
    // Typing goes to the name field from the start, as in any dialog that just opened (with a
    // window manager the window may not be shown yet: then the first exposure does it).
    std::lock_guard<std::mutex> lockX(xlock_);
    XSetInputFocus(display_, box, RevertToParent, CurrentTime);
    XSync(display_, False);
    TakeError(display_);  // a window not shown yet refuses the focus; that is no fault
  }
  int top = 0;  // the first line shown
  auto keepSelectionShown = [&] {
    const int selected = model.Selected();
    if (selected >= 0 && selected < top) top = selected;
    // Scrolls just far enough: with 15 rows and entry 20 selected, top becomes 6 and rows 6 to 20
    // show.
    if (selected >= top + kFileRows) top = selected - kFileRows + 1;
    // Keeps the last page full. With fewer entries than rows the upper limit is negative, and the
    // outer max brings it back to 0.
    top = std::max(0, std::min(top, static_cast<int>(model.Entries().size()) - kFileRows));
  };
  auto draw = [&] {
    Canvas canvas(kFileBoxWidth, kFileBoxHeight);
    canvas.Text("Folder: " + model.Folder(), {kFileMargin, 8, kFileBoxWidth - kFileMargin, 32}, 0xFF000000u, DT_LEFT);
    canvas.Fill(kFileMargin, kFileListTop, kFileBoxWidth - kFileMargin, kFileListBottom, 0xFF808080u);
    canvas.Fill(kFileMargin + 1, kFileListTop + 1, kFileBoxWidth - kFileMargin - 1, kFileListBottom - 1, 0xFFFFFFFFu);
    const std::vector<FileDialogModel::Entry>& entries = model.Entries();
    for (int row = 0; row < kFileRows && top + row < static_cast<int>(entries.size()); ++row) {
      const int index = top + row;
      const FileDialogModel::Entry& entry = entries[static_cast<std::size_t>(index)];
      const int y = kFileListTop + row * kFileRow;
      DWORD colour = 0xFF000000u;
      if (index == model.Selected()) {
        canvas.Fill(kFileMargin + 2, y + 1, kFileBoxWidth - kFileMargin - 2, y + kFileRow - 1, 0xFF3070D0u);
        colour = 0xFFFFFFFFu;
      }
      const std::string shown = entry.name == ".." ? "\u25B4 .. (folder above)" : entry.folder ? entry.name + "/" : entry.name;
      canvas.Text(shown, {kFileMargin + 8, y, kFileBoxWidth - kFileMargin - 8, y + kFileRow}, colour, DT_LEFT);
    }
    canvas.Text(model.Problem(), {kFileMargin, kFileProblemTop, kFileBoxWidth - kFileMargin, kFileProblemTop + 20},
                0xFFB00000u, DT_LEFT);
    canvas.Text("Name:", {kFileMargin, kFileNameTop, kFileMargin + 56, kFileNameTop + kFileFieldHeight}, 0xFF000000u,
                DT_LEFT);
    const RECT field = {kFileMargin + 60, kFileNameTop, kFileBoxWidth - kFileMargin, kFileNameTop + kFileFieldHeight};
    canvas.Fill(field.left, field.top, field.right, field.bottom, 0xFF707070u);
    canvas.Fill(field.left + 1, field.top + 1, field.right - 1, field.bottom - 1, 0xFFFFFFFFu);
    canvas.Text(model.Name() + "|", {field.left + 6, field.top, field.right - 6, field.bottom}, 0xFF000000u, DT_LEFT);
    for (const auto& button : {std::make_pair(accept, action), std::make_pair(cancel, std::string("Cancel"))}) {
      const RECT& r = button.first;
      canvas.Fill(r.left, r.top, r.right, r.bottom, 0xFF707070u);
      canvas.Fill(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1, 0xFFE4E4E4u);
      canvas.Text(button.second, r, 0xFF000000u, DT_CENTER);
    }
    PutCanvas(box, canvas);
  };
  // A file that is there already is replaced only when the user says so.
  auto confirmed = [&] {
    // An error from access is taken to mean that there is no such file, so there is nothing to ask
    // about.
    if (!request.confirmOverwrite || access(model.Chosen().c_str(), F_OK) != 0) return true;
    const std::string name = model.Chosen().substr(model.Chosen().find_last_of('/') + 1);
    const bool replace = ShowBox("\"" + name + "\" already exists.\n\nReplace it?", action, MB_YESNO | MB_ICONWARNING) == IDYES;
    // The nested box takes events from the same connection and drops this dialog's exposures, so
    // the part it covered has to be drawn again here.
    draw();
    return replace;
  };
  std::vector<qmckernel::HeldSection> held = qmckernel::LeaveAllHeld();
  FileChooserAnswer answer = FileChooserAnswer::Cancelled();
  bool done = false;
  Time lastClick = 0;
  int lastClickIndex = -1;
  bool focused = false;
  auto tryAccept = [&] {
    // A step other than kAccept, or a No to replacing the file, leaves the dialog open. The
    // question is asked only after the model has accepted.
    if (model.Accept() == FileDialogModel::Step::kAccept && confirmed()) {
      answer = FileChooserAnswer::Chosen(model.Chosen());
      done = true;
    }
    keepSelectionShown();
  };
  while (!done && !stop_) {
    WaitModal(-1, 100);
    for (XEvent& event : TakeEvents()) {
      if (event.xany.window != box) {
        if (event.type == Expose) AnswerExposure(event);
        continue;
      }
      if (event.type == Expose && !focused) {
        std::lock_guard<std::mutex> lockX(xlock_);
        // The first exposure shows that the window is on the screen, where the server can give it
        // the focus. TakeError clears a refusal so that it is not charged to later requests.
        if (!shut_) XSetInputFocus(display_, box, RevertToParent, CurrentTime), XSync(display_, False), TakeError(display_);
        focused = true;
      }
      if (event.type == ButtonPress && (event.xbutton.button == Button4 || event.xbutton.button == Button5)) {
        // Three rows per notch, then limited as in keepSelectionShown. The selection is left alone
        // and may scroll out of sight.
        top += event.xbutton.button == Button4 ? -3 : 3;
        top = std::max(0, std::min(top, static_cast<int>(model.Entries().size()) - kFileRows));
      } else if (event.type == ButtonRelease && event.xbutton.button == Button1) {
        const int x = event.xbutton.x, y = event.xbutton.y;
        if (Inside(accept, x, y)) {
          tryAccept();
        } else if (Inside(cancel, x, y)) {
          done = true;
        } else if (x >= kFileMargin && x < kFileBoxWidth - kFileMargin && y >= kFileListTop && y < kFileListBottom) {
          // Rows are counted from the list's top: y 105 with top at 6 is row (105 - 40) / 20 = 3,
          // entry 9. Below the last entry the index is past the end, which the size test below
          // allows for.
          const int index = top + (y - kFileListTop) / kFileRow;
          const bool twice = index == lastClickIndex && event.xbutton.time - lastClick < kFileDoubleClickMs;
          lastClick = event.xbutton.time, lastClickIndex = index;
          // Looked up before Pick, because picking a folder may replace the entries the index
          // refers to.
          const bool wasFile = index < static_cast<int>(model.Entries().size()) &&
                               !model.Entries()[static_cast<std::size_t>(index)].folder;
          model.Pick(index);
          // The remembered row is cleared as well, or a quick second click on the same row would
          // count as a double click on an entry of the new folder.
          if (!wasFile) top = 0, lastClickIndex = -1;  // a new folder
          if (wasFile && twice) tryAccept();
        }
      } else if (event.type == KeyPress) {
        char text[16] = {};
        KeySym symbol = 0;
        const int length = XLookupString(&event.xkey, text, sizeof text - 1, &symbol, nullptr);
        if (symbol == XK_Return || symbol == XK_KP_Enter) {
          tryAccept();
        } else if (symbol == XK_Escape) {
          done = true;
        } else if (symbol == XK_BackSpace) {
          model.Erase();
        } else if (symbol == XK_Up || symbol == XK_Down) {
          model.Move(symbol == XK_Down ? 1 : -1);
          keepSelectionShown();
        } else if (length > 0) {
          model.Type(std::string(text, static_cast<std::size_t>(length)));
        }
      } else if (event.type == ClientMessage && static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow_) {
        done = true;
      }
      if (done) break;
      // The dialog is redrawn whole after each event it was sent; for a run of exposures, just
      // after the last.
      if (event.type != Expose || event.xexpose.count == 0) draw();
    }
  }
  CloseModalWindow(box);
  qmckernel::RetakeHeld(held);
  return answer;
}

// Waits, answering the screen meanwhile, while `pending` says so after each look at `fd`.
// False when the loop is told to stop first.
bool ScreenLoop::WaitWhile(int fd, const std::function<bool()>& pending) {
  // `pending` runs without the sections the caller held, so it must guard for itself whatever it
  // shares with other threads.
  std::vector<qmckernel::HeldSection> held = qmckernel::LeaveAllHeld();
  bool ended = false;
  while (!stop_) {
    // Asked before the first wait, so work that is already finished returns true at once.
    if (!pending()) {
      ended = true;
      break;
    }
    WaitModal(fd, 100);
    // Other events are taken and dropped, so input made during the wait does not reach the editor
    // afterwards.
    for (XEvent& event : TakeEvents())
      if (event.type == Expose) AnswerExposure(event);
  }
  qmckernel::RetakeHeld(held);
  return ended;
}

namespace {

// A helper dialog (zenity, kdialog) left open this long is taken as abandoned or hung: it is
// ended and counts as a cancel. Long enough for any browsing a user does in a file dialog;
// the host is not held meanwhile (the wait lets go of the plug-in's locks), only this
// editor's window waits.
constexpr int kDefaultHelperTimeLimitMs = 10 * 60 * 1000;
std::atomic<int> helperTimeLimitMs{kDefaultHelperTimeLimitMs};
// The answer is one path: a few KiB at most. More than this is no file dialog's answer.
constexpr std::size_t kHelperOutputLimit = 64 * 1024;
// After SIGTERM a helper has this long to end before SIGKILL.
constexpr int kHelperEndGraceMs = 2000;

// Ends the helper and everything it started (its own process group), then reaps it.
void EndHelper(pid_t child) {
  kill(-child, SIGTERM);
  int status = 0;
  for (int waited = 0; waited < kHelperEndGraceMs; waited += 10) {
    if (waitpid(child, &status, WNOHANG) == child) {
      kill(-child, SIGKILL);  // what it started and left behind
      return;
    }
    usleep(10 * 1000);
  }
  kill(-child, SIGKILL);
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

bool ScreenLoop::RunHelper(const std::vector<std::string>& arguments, std::string* output) {
  if (arguments.empty()) return false;
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return false;
  // The helper gets only what it needs: no input (/dev/null), the answer pipe as its output,
  // the host's error output; every other descriptor of the host is closed in it, close-on-exec
  // or not. It runs in a process group of its own, so ending it ends what it started too.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  int spawned = posix_spawnp(&child, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  if (spawned != 0) {
    close(pipeFds[0]);
    return false;
  }
  fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
  std::vector<qmckernel::HeldSection> held = qmckernel::LeaveAllHeld();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(helperTimeLimitMs.load());
  bool open = true;
  bool cutOff = false;  // timed out, flooded or the loop stopping: ended, a cancel
  while (open && !cutOff) {
    if (stop_ || std::chrono::steady_clock::now() >= deadline) {
      cutOff = true;
      break;
    }
    WaitModal(pipeFds[0], 100);
    for (XEvent& event : TakeEvents())
      if (event.type == Expose) AnswerExposure(event);
    char buffer[512];
    for (;;) {
      ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
      if (n > 0) {
        output->append(buffer, static_cast<size_t>(n));
        if (output->size() > kHelperOutputLimit) {
          cutOff = true;
          break;
        }
        continue;
      }
      if (n == 0) open = false;
      break;
    }
  }
  close(pipeFds[0]);
  bool ok = false;
  if (cutOff) {
    EndHelper(child);
    output->clear();
  } else {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  qmckernel::RetakeHeld(held);
  return ok;
}

// ---- the seam ------------------------------------------------------------------------------

std::shared_ptr<ScreenLoop> ScreenOpen(HWND handle, HWND foreignParent, int x, int y, int width, int height) {
  auto loop = std::make_shared<ScreenLoop>();
  if (!loop->Open(handle, foreignParent, x, y, width, height)) return nullptr;
  if (nextHostLoopSet) loop->OfferHostLoop(nextHostLoop);
  nextHostLoopSet = false;
  return loop;
}

void ScreenStart(ScreenLoop& loop) { loop.Start(); }
void ScreenAddChild(ScreenLoop& loop, HWND child, HWND parent, int x, int y, int width, int height) {
  loop.AddChild(child, parent, x, y, width, height);
}
void ScreenPlace(ScreenLoop& loop, HWND handle, int x, int y, int width, int height) {
  loop.Place(handle, x, y, width, height);
}
void ScreenPresent(ScreenLoop& loop, HWND handle, const RECT& area) { loop.Present(handle, area); }
void ScreenForget(ScreenLoop& loop, HWND handle) { loop.Forget(handle); }
ScreenLoop* CurrentScreenLoop() { return currentLoop; }
// Takes no lock itself: the caller holds the layer lock, under which NotePointer changes the
// value.
POINT ScreenParentOrigin(const ScreenLoop& loop) { return loop.parentOrigin; }
DWORD ScreenClockMs() { return static_cast<DWORD>(Monotonic()); }
void ScreenWake(ScreenLoop& loop) { loop.Wake(); }
void ScreenSetCursor(ScreenLoop& loop, int stockCursorId) { loop.SetCursorShape(stockCursorId); }
int ScreenTrackPopupMenu(ScreenLoop& loop, HMENU menu, int x, int y) { return loop.RunMenu(menu, x, y); }
int ScreenMessageBox(ScreenLoop& loop, const std::string& text, const std::string& caption, UINT type) {
  return loop.ShowBox(text, caption, type);
}
bool ScreenRunHelper(ScreenLoop& loop, const std::vector<std::string>& arguments, std::string* output) {
  return loop.RunHelper(arguments, output);
}
FileChooserAnswer ScreenChooseFile(ScreenLoop& loop, const FileChooserRequest& request) {
  return loop.ChooseFile(request);
}
bool ScreenWaitWhile(ScreenLoop& loop, int fd, const std::function<bool()>& pending) {
  return loop.WaitWhile(fd, pending);
}
unsigned long ScreenTopWindowId(const ScreenLoop& loop) { return loop.TopWindowId(); }

}  // namespace qmcuser

extern "C" void QmcLayerUseHostLoopForNextScreen(const QmcScreenHostLoop* host) {
  qmcuser::nextHostLoopSet = host != nullptr;
  qmcuser::nextHostLoop = host != nullptr ? *host : QmcScreenHostLoop{};
}

extern "C" void QmcLayerRunHostLoop(void* context, BOOL fromTimer) {
  for (auto& loop : qmcuser::HostedLoopsOf(context)) loop->RunHosted(fromTimer != FALSE);
}

extern "C" void QmcLayerSetHelperTimeLimit(DWORD ms) {
  qmcuser::helperTimeLimitMs = ms == 0 ? qmcuser::kDefaultHelperTimeLimitMs : static_cast<int>(ms);
}
