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

  IMainMenuItem(const char* label, int command = kNoCommand, bool toggles = false,
                std::vector<IMainMenuItem> submenu = {})
      : label(label), command(command), toggles(toggles), submenu(std::move(submenu)) {}
  static IMainMenuItem Separator() { return IMainMenuItem(nullptr); }

  const char* label;                   // null: a separator
  int command;                         // handed to the controller when the item is chosen
  bool toggles;                        // carries a check mark, cleared at start, flipped when chosen
  std::vector<IMainMenuItem> submenu;  // not empty: the item opens these items instead
};

class IBasicMainMenu : public IBasicPopupMenu {
 public:
  // [editor thread, editor lock not held] Runs a chosen item's command.
  using CommandRunner = std::function<void(int command)>;

  // Without a runner the chosen command goes nowhere.
  IBasicMainMenu(IEffectBase* plugin, std::vector<IMainMenuItem> items, CommandRunner runCommand = {});
  ~IBasicMainMenu() override;
  // Shows the popup; a chosen item flips its check mark when it toggles, then its command
  // runs. A dismissed popup or an item without a command does nothing.
  void RunAction() override;

  IMenuList& Menu() { return menu_; }

 private:
  std::vector<IMainMenuItem> items_;
  CommandRunner runCommand_;
  IMenuList menu_;
};
