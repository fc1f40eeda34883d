// The "Main Menu" button: its action shows the controller's menu and runs the chosen command.
#pragma once

#include <vector>

#include "gui/IBasicPopupMenu.h"
#include "gui/IMenuList.h"

class QuenMarzelController;

// One item of the main menu, in popup order. The popup is built from a list of these, so
// positions are never kept by hand: a command is found by the item chosen, not by its place.
struct IMainMenuItem {
  static constexpr int kNoCommand = -1;

  const char* label = nullptr;      // null: a separator
  int command = kNoCommand;         // handed to the controller when the item is chosen
  bool toggles = false;             // carries a check mark, cleared at start, flipped when chosen
  std::vector<IMainMenuItem> submenu = {};  // not empty: the item opens these items instead
  bool checked = false;             // the check mark when the item is built

  static IMainMenuItem Separator() { return {}; }
};

class IBasicMainMenu : public IBasicPopupMenu {
 public:
  IBasicMainMenu(QuenMarzelController* controller, std::vector<IMainMenuItem> items);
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

  QuenMarzelController* controller_;
  std::vector<IMainMenuItem> items_;
  IMenuList menu_;
};
