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
  std::vector<IMainMenuItem> submenu;  // not empty: the item opens these items instead

  static IMainMenuItem Separator() { return {}; }
};

class IBasicMainMenu : public IBasicPopupMenu {
 public:
  IBasicMainMenu(QuenMarzelController* controller, std::vector<IMainMenuItem> items);
  ~IBasicMainMenu() override;
  // Shows the popup; a chosen item flips its check mark when it toggles, then its command
  // runs. A dismissed popup or an item without a command does nothing.
  void RunAction() override;

  IMenuList& Menu() { return menu_; }

 private:
  QuenMarzelController* controller_;
  std::vector<IMainMenuItem> items_;
  IMenuList menu_;
};
