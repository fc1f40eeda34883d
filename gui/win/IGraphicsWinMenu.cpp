// Popup menus: an IMenuList becomes a native popup menu with running command ids; the
// chosen id comes back as a WM_COMMAND message and is mapped to the menu that holds it.
#include "gui/win/IGraphicsWin.h"

namespace {

HMENU BuildNativeMenu(IMenuList* menu, int* counter) {
  HMENU native = CreatePopupMenu();
  int base = *counter;
  *counter += menu->Count();
  for (int i = 0; i < menu->Count(); ++i) {
    IMenuEntry* entry = menu->EntryAt(i);
    std::string shown = menu->ShownText(i);
    if (entry->flags & kMenuSeparator) {
      AppendMenuA(native, MF_SEPARATOR, 0, nullptr);
    } else if (entry->submenu != nullptr) {
      HMENU sub = BuildNativeMenu(entry->submenu.get(), counter);
      AppendMenuA(native, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), shown.c_str());
    } else {
      UINT flags = MF_STRING;
      if (entry->flags & kMenuGreyed) flags |= MF_GRAYED;
      if (entry->flags & kMenuDisabled) flags |= MF_DISABLED;
      if (entry->flags & kMenuChecked) flags |= MF_CHECKED;
      AppendMenuA(native, flags, static_cast<UINT_PTR>(base + i), shown.c_str());
    }
  }
  return native;
}

// The menu whose id range holds the id: this one first, then its submenus depth first.
IMenuList* FindChosen(IMenuList* menu, int id, int* counter) {
  int base = *counter;
  *counter += menu->Count();
  if (id >= base && id < base + menu->Count()) {
    menu->chosen = id - base;
    return menu;
  }
  for (int i = 0; i < menu->Count(); ++i) {
    IMenuEntry* entry = menu->EntryAt(i);
    if (entry->submenu == nullptr || (entry->flags & kMenuSeparator)) continue;
    if (IMenuList* found = FindChosen(entry->submenu.get(), id, counter)) return found;
  }
  return nullptr;
}

}  // namespace

IMenuList* IGraphicsWin::RunPopupMenu(IMenuList* menu, const IBounds& area) {
  ClearCapture();
  if (menu == nullptr || window_ == nullptr) return nullptr;
  int counter = 0;
  HMENU native = BuildNativeMenu(menu, &counter);
  POINT corner = {area.left, area.bottom};
  ClientToScreen(window_, &corner);
  IMenuList* result = nullptr;
  BOOL shown;
  {
    UnlockedScope unlocked(this);  // the menu is modal: the host keeps running meanwhile
    shown = TrackPopupMenu(native, TPM_LEFTBUTTON, corner.x, corner.y, 0, window_, nullptr);
  }
  MSG msg;
  if (shown && PeekMessageA(&msg, window_, WM_COMMAND, WM_COMMAND, PM_REMOVE) && msg.wParam <= 0xFFFF) {
    int start = 0;
    result = FindChosen(menu, static_cast<int>(msg.wParam), &start);
  }
  DestroyMenu(native);
  RECT all = {0, 0, width_, height_};
  InvalidateRect(window_, &all, FALSE);
  return result;
}
