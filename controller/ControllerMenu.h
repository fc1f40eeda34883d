// The controller's main menu: its commands and the table the popup is built from.
#pragma once

#include <vector>

#include "gui/IBasicMainMenu.h"

struct ControllerMenu {
  // What QuenMarzelController::RunMenuCommand runs; the table below places them.
  enum Command : int { kAlwaysOnTop, kInitState, kLoadState, kSaveState, kTransmitState, kAbout };

  // The items in popup order. A new item, toggle or submenu is one more row here and, when it
  // has a command, one more case in RunMenuCommand.
  static std::vector<IMainMenuItem> Items();
};
