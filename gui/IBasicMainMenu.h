// The "Main Menu" button: its action shows the controller's menu and runs the chosen command.
#pragma once

#include "gui/IBasicPopupMenu.h"
#include "gui/IMenuList.h"

class QuenMarzelController;

class IBasicMainMenu : public IBasicPopupMenu {
 public:
  // Menu positions of the items with a check mark or a command of their own.
  enum : int { kAlwaysOnTop = 0, kInitState = 2, kLoadState = 3, kSaveState = 4, kTransmitState = 6, kAbout = 11 };

  explicit IBasicMainMenu(QuenMarzelController* controller);
  ~IBasicMainMenu() override;
  void RunAction() override;

  IMenuList& Menu() { return menu_; }

 private:
  QuenMarzelController* controller_;
  IMenuList menu_;
};
