// The main menu: the popup is built from the controller's item table, and the chosen item's
// command goes to the command runner it was given.
#include "gui/IBasicMainMenu.h"

#include <memory>
#include <utility>

#include "gui/IGraphics.h"

namespace {

void AppendItems(IMenuList& menu, const std::vector<IMainMenuItem>& items) {
  for (const IMainMenuItem& item : items) {
    if (item.label == nullptr) {
      menu.AppendSeparator();
      continue;
    }
    IMenuEntry* entry = menu.Append(item.label, (item.checked ? kMenuChecked : 0) | (item.greyed ? kMenuGreyed : 0));
    if (!item.submenu.empty()) {
      entry->submenu = std::make_unique<IMenuList>();
      AppendItems(*entry->submenu, item.submenu);
    }
  }
}

// The item the popup reported: `chosenList` is the menu or one of its submenus, at any depth.
const IMainMenuItem* FindChosenItem(const std::vector<IMainMenuItem>& items, IMenuList* list, IMenuList* chosenList) {
  if (list == chosenList) {
    const int position = list->chosen;
    if (position < 0 || position >= static_cast<int>(items.size())) return nullptr;
    return &items[position];
  }
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].submenu.empty()) continue;
    IMenuList* submenu = list->EntryAt(static_cast<int>(i))->submenu.get();
    if (const IMainMenuItem* found = FindChosenItem(items[i].submenu, submenu, chosenList)) return found;
  }
  return nullptr;
}

}  // namespace

IBasicMainMenu::IBasicMainMenu(IEffectBase* plugin, std::vector<IMainMenuItem> items, CommandRunner runCommand,
                               OpeningHook onOpening)
    : IBasicPopupMenu(plugin),
      items_(std::move(items)),
      runCommand_(std::move(runCommand)),
      onOpening_(std::move(onOpening)) {
  AppendItems(menu_, items_);
}

IBasicMainMenu::~IBasicMainMenu() = default;

int IBasicMainMenu::FindCommand(int command) const {
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].label != nullptr && items_[i].command == command) return static_cast<int>(i);
  }
  return -1;
}

bool IBasicMainMenu::SetItemChecked(int command, bool checked) {
  const int position = FindCommand(command);
  return position >= 0 && menu_.SetChecked(position, checked);
}

bool IBasicMainMenu::SetSubmenu(int command, std::vector<IMainMenuItem> items) {
  const int position = FindCommand(command);
  if (position < 0) return false;
  IMenuEntry* entry = menu_.EntryAt(position);
  entry->submenu.reset();
  items_[static_cast<std::size_t>(position)].submenu = std::move(items);
  const std::vector<IMainMenuItem>& submenu = items_[static_cast<std::size_t>(position)].submenu;
  if (!submenu.empty()) {
    entry->submenu = std::make_unique<IMenuList>();
    AppendItems(*entry->submenu, submenu);
  }
  return true;
}

void IBasicMainMenu::RunAction() {
  IGraphics* editor = Editor();
  if (editor == nullptr) return;
  if (onOpening_) onOpening_(*this);
  IMenuList* chosenList = editor->RunPopupMenu(&menu_, bounds_);
  if (chosenList == nullptr) return;  // dismissed
  const IMainMenuItem* item = FindChosenItem(items_, &menu_, chosenList);
  if (item == nullptr) return;  // another menu's choice
  if (item->toggles) chosenList->SetChecked(chosenList->chosen, !chosenList->IsChecked(chosenList->chosen));
  if (item->command == IMainMenuItem::kNoCommand) return;
  // Commands may show dialogs and pace messages for a while: the plug-in lock is not held
  // meanwhile, so the host's audio keeps running.
  IGraphics::UnlockedScope unlocked(editor);
  if (runCommand_) runCommand_(item->command);
}
