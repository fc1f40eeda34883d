// Window classes, window creation and destruction, window data and the default procedure.
#include "platform/screen_backend.h"
#include "platform/user_state.h"

#include <algorithm>
#include <cstring>

namespace qmcuser {

// The State is built on the first call, and C++ makes that initialisation thread-safe. The call
// takes no lock itself: callers lock Layer().mutex before they touch the fields, and since the
// mutex is recursive, a function that holds it may call another that locks it again.
State& Layer() {
  static State* state = new State();  // never destroyed: windows may outlive static teardown
  return *state;
}

// Takes no lock, and the pointer it returns is owned by the window map. Use it only while the
// layer lock is held: once the lock is released, DestroyTree on another thread may erase the entry
// and free the Window. Keep the handle and look it up again instead.
Window* Find(HWND handle) {
  if (handle == nullptr) return nullptr;
  auto& windows = Layer().windows;
  auto it = windows.find(handle);
  // A window flagged as destroying is still in the map but counts as gone here; Deliver reads the
  // map directly and so still reaches it.
  if (it == windows.end() || it->second->destroying) return nullptr;
  return it->second.get();
}

// Call with the layer lock held, since the counter is a plain field. It starts at 0x1000 and is
// raised before use, so the first handle is 0x1004 and the next 0x1008; null is not handed out.
HWND NewHandle() {
  State& layer = Layer();
  layer.nextHandle += 4;
  return reinterpret_cast<HWND>(layer.nextHandle);
}

// Adds up the offsets of the parents for as long as the window reached is a child. A child at (10,
// 20) in a top-level window at (100, 50) gives (110, 70). A window without WS_CHILD is already
// placed in screen coordinates, so its parent adds nothing. Needs the layer lock for Find.
POINT ClientOrigin(const Window& window) {
  POINT origin = {window.x, window.y};
  const Window* outermost = &window;
  const Window* parent = Find(window.parent);
  while (parent != nullptr && (window.style & WS_CHILD)) {
    origin.x += parent->x;
    origin.y += parent->y;
    outermost = parent;
    // The position of a top-level window is already relative to the screen, so the walk ends once
    // it has been added.
    if (!(parent->style & WS_CHILD)) break;
    parent = Find(parent->parent);
  }
  // A window inside a screen window sits where that window is on the screen.
  if (outermost->screen && (outermost->style & WS_CHILD) && Find(outermost->parent) == nullptr) {
    POINT parentOrigin = ScreenParentOrigin(*outermost->screen);
    origin.x += parentOrigin.x;
    origin.y += parentOrigin.y;
  }
  return origin;
}

// Decodes one lead byte per turn, then folds in six bits from each byte that follows. E2 82 AC
// starts as 0x02, becomes 0x82 and ends as 0x20AC, the euro sign.
std::u16string Utf8ToUtf16(const std::string& text) {
  std::u16string out;
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // The replacement character stands unless a branch below accepts the lead byte. A stray 0x80
    // matches none, so it yields one U+FFFD and uses up one byte.
    uint32_t code = 0xFFFD;
    size_t extra = 0;
    if (c < 0x80) {
      code = c;
    } else if ((c & 0xE0) == 0xC0) {
      code = c & 0x1F, extra = 1;
    } else if ((c & 0xF0) == 0xE0) {
      code = c & 0x0F, extra = 2;
    } else if ((c & 0xF8) == 0xF0) {
      code = c & 0x07, extra = 3;
    }
    // Checked before the loop below reads text[i + k], which would otherwise run past the end. A
    // text that ends in E2 82 gives a single U+FFFD for both bytes.
    if (extra > 0 && i + extra >= text.size()) {  // truncated sequence
      out.push_back(0xFFFD);
      break;
    }
    for (size_t k = 1; k <= extra; ++k) code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    i += extra + 1;
    // Code points above 0xFFFF need a surrogate pair. 0x1F600 less 0x10000 is 0xF600: the upper
    // bits 0x3D give D83D and the lower ten bits 0x200 give DE00.
    if (code >= 0x10000) {
      code -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(code));
    }
  }
  return out;
}

std::string Utf16ToUtf8(const std::u16string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t code = text[i];
    // A high surrogate is joined with the unit after it only when that is a low surrogate. D83D
    // DE00 becomes 0x10000 + 0xF400 + 0x200 = 0x1F600, which is written below as F0 9F 98 80. The
    // extra ++i skips the second half.
    if (code >= 0xD800 && code < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    if (code < 0x80) {
      out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (code >> 6)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (code >> 12)));
      out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (code >> 18)));
      out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
  }
  return out;
}

// Call with the layer lock held. The check for EDIT makes repeated calls harmless, so
// RegisterClassA and CreateWindowCommon each call it first rather than rely on a separate start-up
// step.
void RegisterBuiltInClasses() {
  State& layer = Layer();
  if (layer.classes.count("EDIT") != 0) return;
  WindowClass edit;
  edit.name = "EDIT";
  edit.proc = EditProc;
  edit.builtIn = true;
  layer.classes["EDIT"] = edit;
}

// Makes the keys of the class map, so "Edit" and "EDIT" name the same class. Every lookup in the
// map must go through it. The cast to unsigned char is needed because toupper is undefined for
// negative values, which a plain char above 0x7F may have.
static std::string UpperCase(std::string text) {
  for (char& c : text) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  return text;
}

// Runs in stages, with the layer lock released between them: check the arguments and reserve a
// handle, open the screen if the parent is a foreign window, enter the window in the map, then
// send the creation messages. What was looked up under one lock must be looked up again under the
// next. Returns null on failure.
static HWND CreateWindowCommon(DWORD exStyle, const std::string& className, const std::u16string& title,
                               DWORD style, int x, int y, int width, int height, HWND parent, HMENU menu,
                               HINSTANCE instance, LPVOID param, bool unicode) {
  x = x == CW_USEDEFAULT ? 0 : x;
  y = y == CW_USEDEFAULT ? 0 : y;
  // The default is replaced before the clamp, because CW_USEDEFAULT is itself a negative int and
  // would otherwise turn into 0.
  width = std::max(0, width == CW_USEDEFAULT ? 640 : width);
  height = std::max(0, height == CW_USEDEFAULT ? 480 : height);
  HWND handle = nullptr;
  std::shared_ptr<ScreenLoop> screen;  // of the parent, or a new one for a screen parent
  bool ownLoop = false;
  {
    Lock lock(Layer().mutex);
    RegisterBuiltInClasses();
    // An unknown class is refused here, before ScreenOpen has anything to undo.
    if (Layer().classes.count(UpperCase(className)) == 0) return nullptr;
    if ((style & WS_CHILD) && parent == nullptr) return nullptr;
    handle = NewHandle();
    Window* parentWindow = Find(parent);
    // The shared pointer is copied so that the loop stays alive after the lock is released, even
    // if the parent is destroyed meanwhile.
    if (parentWindow != nullptr) screen = parentWindow->screen;
    ownLoop = parent != nullptr && parentWindow == nullptr;
  }
  // A parent that is no window here may be a window of the screen (the host's X11 window).
  if (ownLoop) {
    // Only a child can be placed inside a foreign window; a top-level window whose owner is
    // unknown here is refused.
    if (!(style & WS_CHILD)) return nullptr;
    screen = ScreenOpen(handle, parent, x, y, width, height);
    if (!screen) return nullptr;
  }
  {
    Lock lock(Layer().mutex);
    auto cls = Layer().classes.find(UpperCase(className));
    // Class and parent are checked a second time, as another thread may have unregistered or
    // destroyed them while the lock was free. The reserved handle is then dropped, and a screen
    // opened above is given back.
    if (cls == Layer().classes.end() || (!ownLoop && parent != nullptr && Find(parent) == nullptr)) {
      if (ownLoop) ScreenForget(*screen, handle);
      return nullptr;
    }
    auto window = std::make_unique<Window>();
    window->handle = handle;
    window->className = cls->second.name;
    // Built-in classes take UTF-16 whichever function created the window; Deliver converts the
    // text for ANSI senders.
    window->unicode = unicode || cls->second.builtIn;
    window->proc = cls->second.proc;
    window->style = style;
    window->exStyle = exStyle;
    window->parent = parent;
    window->instance = instance;
    // For a child, the menu argument carries the control id instead of a menu, as in the Windows
    // API.
    window->id = (style & WS_CHILD) ? reinterpret_cast<LONG_PTR>(menu) : 0;
    window->x = x;
    window->y = y;
    window->width = width;
    window->height = height;
    window->text = title;
    window->topmost = (exStyle & WS_EX_TOPMOST) != 0;
    window->screen = screen;
    Layer().windows[handle] = std::move(window);
    if (!(style & WS_CHILD)) Layer().creationOrder.push_back(handle);
  }
  if (screen && !ownLoop) ScreenAddChild(*screen, handle, parent, x, y, width, height);
  std::string nameUtf8 = Utf16ToUtf8(title);
  // The structure lists height before width and y before x. Its strings point into locals of this
  // function, so a window procedure that wants them after WM_CREATE must copy them.
  CREATESTRUCTA create = {param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style),
                          nameUtf8.c_str(), className.c_str(), exStyle};
  CREATESTRUCTW createW = {param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style),
                           title.c_str(), u"", exStyle};
  LPARAM createParam = unicode ? reinterpret_cast<LPARAM>(&createW) : reinterpret_cast<LPARAM>(&create);
  // The window is already in the map, so its handlers can use the handle. If WM_NCCREATE returns
  // 0, WM_CREATE is not sent; in either case of refusal DestroyWindow runs the normal teardown, so
  // the procedure also sees WM_DESTROY and WM_NCDESTROY.
  if (Deliver(handle, WM_NCCREATE, 0, createParam, unicode) == 0 ||
      Deliver(handle, WM_CREATE, 0, createParam, unicode) == -1) {
    DestroyWindow(handle);
    return nullptr;
  }
  {
    Lock lock(Layer().mutex);
    // The handlers ran without the lock and may have destroyed the window, so it is looked up
    // anew.
    Window* created = Find(handle);
    if (created == nullptr) return nullptr;
    // A visible window starts wholly invalid, which makes its first paint due.
    if (created->style & WS_VISIBLE) {
      RECT all = {0, 0, created->width, created->height};
      created->invalid.Add(all);
    }
  }
  if (ownLoop) ScreenStart(*screen);  // from now on its messages run on the loop's thread
  return handle;
}

// Copies the procedure and the text kind under the lock, then calls the procedure with this
// function's lock released, so that a handler may take its time or wait on another thread. Returns
// 0 when the window is gone or has no procedure. `fromUnicode` tells which encoding the sender's
// text pointers use.
LRESULT Deliver(HWND handle, UINT message, WPARAM wParam, LPARAM lParam, bool fromUnicode) {
  WNDPROC proc = nullptr;
  bool unicodeTarget = false;
  {
    Lock lock(Layer().mutex);
    auto it = Layer().windows.find(handle);
    if (it == Layer().windows.end()) return 0;
    proc = it->second->proc;
    unicodeTarget = it->second->unicode;
  }
  if (proc == nullptr) return 0;
  // Text crosses between an ANSI sender and a UTF-16 window (or back) converted.
  if (fromUnicode != unicodeTarget && (message == WM_SETTEXT || message == WM_GETTEXT)) {
    if (message == WM_SETTEXT) {
      if (fromUnicode) {
        std::string text = lParam ? Utf16ToUtf8(reinterpret_cast<const char16_t*>(lParam)) : std::string();
        // The converted text lives only until the procedure returns, so the receiver has to copy
        // it.
        return proc(handle, message, wParam, reinterpret_cast<LPARAM>(text.c_str()));
      }
      std::u16string text = lParam ? Utf8ToUtf16(reinterpret_cast<const char*>(lParam)) : std::u16string();
      return proc(handle, message, wParam, reinterpret_cast<LPARAM>(text.c_str()));
    }
    if (wParam == 0 || lParam == 0) return 0;
    if (fromUnicode) {
      // The sender's size counts UTF-16 units, while the window writes UTF-8 bytes. One unit needs
      // at most three bytes, so four per unit is enough: a size of 10 gives a buffer of 44 bytes.
      std::string buffer(wParam * 4 + 4, '\0');
      proc(handle, message, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()));
      std::u16string text = Utf8ToUtf16(buffer.c_str());
      // One unit is kept back for the terminator: with a size of 10, at most 9 units are copied.
      size_t n = std::min(text.size(), static_cast<size_t>(wParam - 1));
      std::memcpy(reinterpret_cast<char16_t*>(lParam), text.data(), n * sizeof(char16_t));
      reinterpret_cast<char16_t*>(lParam)[n] = 0;
      return static_cast<LRESULT>(n);
    }
    // Every UTF-16 unit yields at least one UTF-8 byte, so a buffer of about as many units as the
    // sender has bytes can fill the sender's buffer.
    std::u16string buffer(wParam + 1, u'\0');
    proc(handle, message, buffer.size(), reinterpret_cast<LPARAM>(&buffer[0]));
    std::string text = Utf16ToUtf8(buffer.c_str());
    size_t n = std::min(text.size(), static_cast<size_t>(wParam - 1));
    std::memcpy(reinterpret_cast<char*>(lParam), text.data(), n);
    reinterpret_cast<char*>(lParam)[n] = 0;
    return static_cast<LRESULT>(n);
  }
  return proc(handle, message, wParam, lParam);
}

// Sends the last messages in the order Windows does: WM_DESTROY to the parent, then the whole
// teardown of each child, then WM_NCDESTROY to the parent. The window stays in the map until the
// end, so handlers can still query it and its children.
static void DestroyTree(HWND handle) {
  std::vector<HWND> children;
  std::shared_ptr<ScreenLoop> screen;
  {
    Lock lock(Layer().mutex);
    Window* window = Find(handle);
    if (window == nullptr) return;
    screen = window->screen;
    // Handles are collected first because destroying a child erases it from this map. Only direct
    // children are listed; the recursion finds theirs.
    for (auto& entry : Layer().windows)
      if (entry.second->parent == handle && !entry.second->destroying) children.push_back(entry.first);
  }
  // A screen window leaves the screen first; for a loop's top window this ends the loop's
  // thread, so the window's last messages run here.
  if (screen) ScreenForget(*screen, handle);
  // WM_KILLFOCUS goes out while the window is still intact, before WM_DESTROY.
  if (GetFocus() == handle) {
    Deliver(handle, WM_KILLFOCUS, 0, 0, false);
    Lock lock(Layer().mutex);
    Layer().focus = nullptr;
  }
  Deliver(handle, WM_DESTROY, 0, 0, false);
  // A handler may already have destroyed a child; Find then fails in the nested call, which
  // returns at once.
  for (HWND child : children) DestroyTree(child);
  Deliver(handle, WM_NCDESTROY, 0, 0, false);
  Lock lock(Layer().mutex);
  State& layer = Layer();
  // No more messages are sent from here on, so whatever still refers to the handle is cleared.
  // Focus is checked again because a handler may have set it back during the teardown.
  if (layer.capture == handle) layer.capture = nullptr;
  if (layer.focus == handle) layer.focus = nullptr;
  auto& queue = layer.queue;
  queue.erase(std::remove_if(queue.begin(), queue.end(), [&](const MSG& m) { return m.hwnd == handle; }),
              queue.end());
  auto& order = layer.creationOrder;
  order.erase(std::remove(order.begin(), order.end(), handle), order.end());
  // Frees the Window and lets go of its shares in the surface and the screen loop.
  layer.windows.erase(handle);
}

}  // namespace qmcuser

using namespace qmcuser;

extern "C" {

// Returns 0 for a missing name or procedure and for a name already taken in any letter case. EDIT
// is registered first, so a program cannot claim that name.
ATOM WINAPI RegisterClassA(const WNDCLASSA* wndClass) {
  if (wndClass == nullptr || wndClass->lpszClassName == nullptr || wndClass->lpfnWndProc == nullptr) return 0;
  Lock lock(Layer().mutex);
  RegisterBuiltInClasses();
  std::string key = UpperCase(wndClass->lpszClassName);
  if (Layer().classes.count(key) != 0) return 0;
  WindowClass cls;
  cls.name = wndClass->lpszClassName;
  cls.style = wndClass->style;
  cls.proc = wndClass->lpfnWndProc;
  cls.instance = wndClass->hInstance;
  cls.cursor = wndClass->hCursor;
  Layer().classes[key] = cls;
  // The result is built from the class count: with EDIT present, the first class a program adds
  // gets 0xC002.
  return static_cast<ATOM>(0xC000 + Layer().classes.size());
}

BOOL WINAPI UnregisterClassA(LPCSTR className, HINSTANCE) {
  if (className == nullptr) return FALSE;
  Lock lock(Layer().mutex);
  std::string key = UpperCase(className);
  auto it = Layer().classes.find(key);
  if (it == Layer().classes.end() || it->second.builtIn) return FALSE;
  // A class stays as long as a window in the map was created from it. Window names keep the
  // spelling used at registration, so they are upper-cased for the comparison.
  for (auto& entry : Layer().windows)
    if (UpperCase(entry.second->className) == key) return FALSE;  // still in use
  Layer().classes.erase(it);
  return TRUE;
}

int WINAPI GetClassNameA(HWND handle, LPSTR className, int maxCount) {
  Lock lock(Layer().mutex);
  Window* window = Find(handle);
  if (window == nullptr || className == nullptr || maxCount <= 0) return 0;
  // Cuts the name to leave room for the terminator: "EDIT" with a maxCount of 4 gives "EDI" and
  // returns 3.
  int n = std::min(static_cast<int>(window->className.size()), maxCount - 1);
  std::memcpy(className, window->className.data(), n);
  className[n] = '\0';
  return n;
}

HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                            int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  if (className == nullptr) return nullptr;
  return CreateWindowCommon(exStyle, className, Utf8ToUtf16(windowName ? windowName : ""), style, x, y, width,
                            height, parent, menu, instance, param, false);
}

HWND WINAPI CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                            int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  if (className == nullptr) return nullptr;
  // The class map is keyed by UTF-8, so the class name is converted while the title stays UTF-16,
  // the form in which windows store it.
  return CreateWindowCommon(exStyle, Utf16ToUtf8(className), windowName ? windowName : u"", style, x, y, width,
                            height, parent, menu, instance, param, true);
}

BOOL WINAPI DestroyWindow(HWND handle) {
  {
    Lock lock(Layer().mutex);
    Window* window = Find(handle);
    if (window == nullptr) return FALSE;
  }
  // Called after the lock is released, since the teardown runs window procedures and may end a
  // screen loop's thread, which may itself need the lock.
  DestroyTree(handle);
  return TRUE;
}

BOOL WINAPI IsWindow(HWND handle) {
  Lock lock(Layer().mutex);
  return Find(handle) != nullptr;
}

// Shared by the A and W entry points; `unicode` only selects the encoding of the text messages.
// The stored text is UTF-16 in both cases.
static LRESULT DefaultProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam, bool unicode) {
  switch (message) {
    case WM_NCCREATE:
      return TRUE;
    case WM_CLOSE:
      DestroyWindow(handle);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      // BeginPaint empties the invalid area, so a window that does not paint itself is not asked
      // again for the same area.
      BeginPaint(handle, &paint);
      EndPaint(handle, &paint);
      return 0;
    }
    case WM_SETTEXT: {
      Lock lock(Layer().mutex);
      Window* window = Find(handle);
      if (window == nullptr) return FALSE;
      if (unicode)
        window->text = lParam ? reinterpret_cast<const char16_t*>(lParam) : u"";
      else
        window->text = Utf8ToUtf16(lParam ? reinterpret_cast<const char*>(lParam) : "");
      return TRUE;
    }
    case WM_GETTEXTLENGTH: {
      Lock lock(Layer().mutex);
      Window* window = Find(handle);
      if (window == nullptr) return 0;
      // Counted in the caller's units: a lone "é" is 1 in UTF-16 and 2 in UTF-8.
      return unicode ? window->text.size() : Utf16ToUtf8(window->text).size();
    }
    case WM_GETTEXT: {
      Lock lock(Layer().mutex);
      Window* window = Find(handle);
      if (window == nullptr || wParam == 0 || lParam == 0) return 0;
      if (unicode) {
        size_t n = std::min(window->text.size(), static_cast<size_t>(wParam - 1));
        std::memcpy(reinterpret_cast<char16_t*>(lParam), window->text.data(), n * sizeof(char16_t));
        reinterpret_cast<char16_t*>(lParam)[n] = 0;
        return static_cast<LRESULT>(n);
      }
      std::string text = Utf16ToUtf8(window->text);
      size_t n = std::min(text.size(), static_cast<size_t>(wParam - 1));
      std::memcpy(reinterpret_cast<char*>(lParam), text.data(), n);
      reinterpret_cast<char*>(lParam)[n] = 0;
      return static_cast<LRESULT>(n);
    }
    default:
      return 0;
  }
}

LRESULT WINAPI DefWindowProcA(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefaultProc(handle, message, wParam, lParam, false);
}

LRESULT WINAPI DefWindowProcW(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefaultProc(handle, message, wParam, lParam, true);
}

LRESULT WINAPI CallWindowProcA(WNDPROC proc, HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  return proc != nullptr ? proc(handle, message, wParam, lParam) : 0;
}

LRESULT WINAPI CallWindowProcW(WNDPROC proc, HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  return proc != nullptr ? proc(handle, message, wParam, lParam) : 0;
}

LONG_PTR WINAPI GetWindowLongPtrA(HWND handle, int index) {
  Lock lock(Layer().mutex);
  Window* window = Find(handle);
  if (window == nullptr) return 0;
  switch (index) {
    case GWLP_WNDPROC:
      return reinterpret_cast<LONG_PTR>(window->proc);
    case GWLP_HINSTANCE:
      return reinterpret_cast<LONG_PTR>(window->instance);
    case GWLP_HWNDPARENT:
      return reinterpret_cast<LONG_PTR>(window->parent);
    case GWLP_ID:
      return window->id;
    case GWL_STYLE:
      // Going through the signed LONG means a style with the top bit set, such as 0x80000000,
      // reads back as a negative number.
      return static_cast<LONG>(window->style);
    case GWL_EXSTYLE:
      return static_cast<LONG>(window->exStyle);
    case GWLP_USERDATA:
      return window->userData;
    default:
      return 0;
  }
}

// Returns the previous value, or 0 for an unknown window or an index that cannot be set; the
// instance and the parent can be read but not changed here. A new procedure takes effect from the
// next Deliver, and the old one returned here can be passed to CallWindowProcA to chain to it.
LONG_PTR WINAPI SetWindowLongPtrA(HWND handle, int index, LONG_PTR value) {
  Lock lock(Layer().mutex);
  Window* window = Find(handle);
  if (window == nullptr) return 0;
  // Locks the mutex a second time on this thread, which works only because it is recursive.
  LONG_PTR old = GetWindowLongPtrA(handle, index);
  switch (index) {
    case GWLP_WNDPROC:
      window->proc = reinterpret_cast<WNDPROC>(value);
      break;
    case GWLP_ID:
      window->id = value;
      break;
    case GWL_STYLE:
      window->style = static_cast<DWORD>(value);
      break;
    case GWL_EXSTYLE:
      window->exStyle = static_cast<DWORD>(value);
      break;
    case GWLP_USERDATA:
      window->userData = value;
      break;
    default:
      return 0;
  }
  return old;
}

LONG_PTR WINAPI GetWindowLongPtrW(HWND handle, int index) { return GetWindowLongPtrA(handle, index); }
LONG_PTR WINAPI SetWindowLongPtrW(HWND handle, int index, LONG_PTR value) {
  return SetWindowLongPtrA(handle, index, value);
}
// The result is narrowed to LONG, which suits styles and small ids; pointer-sized values such as
// the procedure need the Ptr form.
LONG WINAPI GetWindowLongA(HWND handle, int index) { return static_cast<LONG>(GetWindowLongPtrA(handle, index)); }
LONG WINAPI SetWindowLongA(HWND handle, int index, LONG value) {
  return static_cast<LONG>(SetWindowLongPtrA(handle, index, value));
}
LONG WINAPI GetWindowLongW(HWND handle, int index) { return GetWindowLongA(handle, index); }
LONG WINAPI SetWindowLongW(HWND handle, int index, LONG value) { return SetWindowLongA(handle, index, value); }

int WINAPI GetWindowTextA(HWND handle, LPSTR text, int maxCount) {
  // A negative count must stop here, because it would turn into a huge unsigned size as wParam.
  if (text == nullptr || maxCount <= 0) return 0;
  return static_cast<int>(SendMessageA(handle, WM_GETTEXT, maxCount, reinterpret_cast<LPARAM>(text)));
}

// Goes through a message so that the window's own procedure can act on it. A null text is read as
// empty by Deliver and DefaultProc.
BOOL WINAPI SetWindowTextA(HWND handle, LPCSTR text) {
  return static_cast<BOOL>(SendMessageA(handle, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)));
}

// Counts every entry in the map, children included, so a window is counted until the end of its
// DestroyTree.
QMC_LAYER_API int QmcLayerWindowCount(void) {
  Lock lock(Layer().mutex);
  return static_cast<int>(Layer().windows.size());
}

// Does not register the built-in classes itself, so EDIT is reported only once a call such as
// RegisterClassA or a window creation has added it.
QMC_LAYER_API BOOL QmcLayerIsClassRegistered(LPCSTR className) {
  Lock lock(Layer().mutex);
  return className != nullptr && Layer().classes.count(UpperCase(className)) != 0;
}

}  // extern "C"
