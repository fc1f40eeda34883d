// The "Main Menu" button: its action shows the menu and hands the chosen position to the
// command runner it was given.
#pragma once

#include <functional>

#include "gui/IBasicPopupMenu.h"
#include "gui/IMenuList.h"

class IEffectBase;

class IBasicMainMenu : public IBasicPopupMenu {
 public:
  // Menu positions of the items with a check mark or a command of their own.
  enum : int { kAlwaysOnTop = 0, kInitState = 2, kLoadState = 3, kSaveState = 4, kTransmitState = 6, kAbout = 11 };

  // [editor thread, editor lock not held] Runs the command at a menu position.
  using CommandRunner = std::function<void(int position)>;

  // Without a runner the chosen position goes nowhere.
  explicit IBasicMainMenu(IEffectBase* plugin, CommandRunner runCommand = {});
  ~IBasicMainMenu() override;
  void RunAction() override;

  IMenuList& Menu() { return menu_; }

 private:
  CommandRunner runCommand_;
  IMenuList menu_;
};
