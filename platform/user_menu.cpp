// Popup menus: built like native menus, shown to a test script that answers for the user.
#include "platform/screen_backend.h"
#include "platform/user_state.h"

#include <cstring>

using namespace qmcuser;

namespace {

// Writes one line per item, indented by two spaces per level; a submenu's items follow its own
// line. A checked item with id 7 at the top level reads "Open [checked] #7". The caller must hold
// the layer lock.
void Describe(HMENU handle, int depth, std::string* out) {
  auto it = Layer().menus.find(handle);
  // A menu may contain itself, since AppendMenuA does not forbid it, so the depth limit is what
  // ends the recursion. A submenu already destroyed adds no lines.
  if (it == Layer().menus.end() || depth > 16) return;
  std::string indent(static_cast<size_t>(depth) * 2, ' ');
  for (const MenuItem& item : it->second.items) {
    if (item.flags & MF_SEPARATOR) {
      *out += indent + "-\n";
      continue;
    }
    if (item.flags & MF_POPUP) {
      *out += indent + "> " + item.text + "\n";
      Describe(item.submenu, depth + 1, out);
      continue;
    }
    *out += indent + item.text;
    if (item.flags & MF_CHECKED) *out += " [checked]";
    if (item.flags & MF_GRAYED) *out += " [grayed]";
    if (item.flags & MF_DISABLED) *out += " [disabled]";
    *out += " #" + std::to_string(item.id) + "\n";
  }
}

}  // namespace

extern "C" {

HMENU WINAPI CreatePopupMenu(void) {
  Lock lock(Layer().mutex);
  HMENU handle = reinterpret_cast<HMENU>(NewHandle());
  Layer().menus[handle] = Menu();
  return handle;
}

// For MF_POPUP the id argument is a menu handle and must name an existing menu, otherwise nothing
// is appended. For other items it is the command id.
BOOL WINAPI AppendMenuA(HMENU handle, UINT flags, UINT_PTR idNewItem, LPCSTR newItem) {
  Lock lock(Layer().mutex);
  auto it = Layer().menus.find(handle);
  if (it == Layer().menus.end()) return FALSE;
  MenuItem item;
  item.flags = flags;
  if (flags & MF_POPUP) {
    item.submenu = reinterpret_cast<HMENU>(idNewItem);
    if (Layer().menus.count(item.submenu) == 0) return FALSE;
  } else {
    item.id = idNewItem;
  }
  // The text is copied, so the caller's string need not outlive the call. Separators keep no text.
  if (!(flags & MF_SEPARATOR) && newItem != nullptr) item.text = newItem;
  it->second.items.push_back(item);
  return TRUE;
}

BOOL WINAPI DestroyMenu(HMENU handle) {
  Lock lock(Layer().mutex);
  auto it = Layer().menus.find(handle);
  if (it == Layer().menus.end()) return FALSE;
  std::vector<HMENU> submenus;
  for (const MenuItem& item : it->second.items)
    if (item.flags & MF_POPUP) submenus.push_back(item.submenu);
  // Erased before the submenus are destroyed, so a menu that contains itself is no longer found
  // and the recursion ends. The handles were collected first because the items go with the entry.
  // Each nested call locks again, which needs a mutex one thread can lock repeatedly.
  Layer().menus.erase(it);
  for (HMENU submenu : submenus) DestroyMenu(submenu);  // submenus go with their menu
  return TRUE;
}

// The scripted answer stands for the user (on a screen loop's thread, the user answers); the
// choice reaches the owner as WM_COMMAND, posted, unless TPM_RETURNCMD asks for it as the result.
BOOL WINAPI TrackPopupMenu(HMENU handle, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  std::shared_ptr<ScreenLoop> screen;
  {
    Lock lock(Layer().mutex);
    State& layer = Layer();
    Window* ownerWindow = Find(owner);
    if (layer.menus.count(handle) == 0 || ownerWindow == nullptr) return FALSE;
    ++layer.popupCount;
    // The description is made before any choice, so it shows the menu as the user would meet it,
    // even if a handler changes the menu later.
    layer.lastPopup.clear();
    Describe(handle, 0, &layer.lastPopup);
    layer.lastPopupPosition = {x, y};
    // A real menu is shown only when the owner belongs to the calling thread's loop. For a
    // headless owner on a thread without a loop both sides are null, so screen stays empty and the
    // script answers.
    if (ownerWindow->screen.get() == CurrentScreenLoop()) screen = ownerWindow->screen;
  }
  int choice = -1;
  // Runs without the lock, as the call lasts until the user has chosen and other threads need the
  // layer meanwhile.
  if (screen) choice = ScreenTrackPopupMenu(*screen, handle, x, y);
  Lock lock(Layer().mutex);
  State& layer = Layer();
  // Each popup uses up one scripted answer, in the order given. With none left, choice stays -1,
  // which stands for a menu closed without a choice.
  if (!screen && !layer.menuScript.empty()) {
    choice = layer.menuScript.front();
    layer.menuScript.pop_front();
  }
  // Without a choice the result is 0, so a caller using TPM_RETURNCMD cannot tell it from an item
  // with id 0.
  if (flags & TPM_RETURNCMD) return choice < 0 ? 0 : choice;
  if (choice >= 0 && !(flags & TPM_NONOTIFY)) PostMessageA(owner, WM_COMMAND, MAKEWPARAM(choice, 0), 0);
  return TRUE;
}

void QmcLayerScriptMenuChoice(int commandId) {
  Lock lock(Layer().mutex);
  Layer().menuScript.push_back(commandId);
}

int QmcLayerPopupCount(void) {
  Lock lock(Layer().mutex);
  return Layer().popupCount;
}

// Returns the full length without the terminator even when the copy is cut, so a first call with
// null and 0 tells the size needed: length + 1.
int QmcLayerLastPopupMenu(char* text, int size) {
  Lock lock(Layer().mutex);
  const std::string& last = Layer().lastPopup;
  if (text != nullptr && size > 0) {
    size_t n = std::min(last.size(), static_cast<size_t>(size - 1));
    std::memcpy(text, last.data(), n);
    text[n] = '\0';
  }
  return static_cast<int>(last.size());
}

POINT QmcLayerLastPopupPosition(void) {
  Lock lock(Layer().mutex);
  return Layer().lastPopupPosition;
}

}  // extern "C"
