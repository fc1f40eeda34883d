// The "Main Menu" button: its action shows the menu built from an item table and hands the
// chosen item's command to the command runner it was given.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "gui/IBasicPopupMenu.h"
#include "gui/IMenuList.h"

class IEffectBase;

// One item of the main menu, in popup order. The popup is built from a list of these, so
// positions are never kept by hand: a command is found by the item chosen, not by its place.
struct IMainMenuItem {
  static constexpr int kNoCommand = -1;

  const char* label = nullptr;      // null: a separator
  int command = kNoCommand;         // handed to the command runner when the item is chosen
  bool toggles = false;             // carries a check mark, cleared at start, flipped when chosen
  std::vector<IMainMenuItem> submenu = {};  // not empty: the item opens these items instead
  bool checked = false;             // the check mark when the item is built
  bool greyed = false;              // shown but cannot be chosen

  static IMainMenuItem Separator() { return IMainMenuItem{}; }
};

class IBasicMainMenu : public IBasicPopupMenu {
 public:
  // [editor thread, editor lock not held] Runs a chosen item's command.
  using CommandRunner = std::function<void(int command)>;
  // [editor thread] Brings items that show the owner's state up to date before the popup.
  using OpeningHook = std::function<void(IBasicMainMenu& menu)>;

  // Without a runner the chosen command goes nowhere.
  IBasicMainMenu(IEffectBase* plugin, std::vector<IMainMenuItem> items, CommandRunner runCommand = {},
                 OpeningHook onOpening = {});
  ~IBasicMainMenu() override;
  // Shows the popup; a chosen item flips its check mark when it toggles, then its command
  // runs. A dismissed popup or an item without a command does nothing.
  void RunAction() override;

  // Between popups, for items that show the controller's state: the check mark of the
  // top-level item with this command, and the items of its submenu (rebuilt in place).
  // False when no top-level item has the command.
  bool SetItemChecked(int command, bool checked);
  bool SetSubmenu(int command, std::vector<IMainMenuItem> items);

  IMenuList& Menu() { return menu_; }

 private:
  int FindCommand(int command) const;  // top-level position, or -1

  std::vector<IMainMenuItem> items_;
  CommandRunner runCommand_;
  OpeningHook onOpening_;
  IMenuList menu_;
};
