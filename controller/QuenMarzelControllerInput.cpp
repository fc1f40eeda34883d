// The plug-in's side of a host that feeds it MIDI input from a port (the stand-alone program):
// the "MIDI Input" submenu, whose choice the host carries out, and the host's notices.
#include <windows.h>

#include <algorithm>
#include <string>

#include "controller/ControllerMenu.h"
#include "controller/QuenMarzelController.h"
#include "controller/WinMidiInPorts.h"
#include "gui/IGraphics.h"

namespace {

const char kInputCaption[] = "MIDI Input";

std::string InputOpenFailed(const std::string& port) {
  return "The MIDI input port \"" + port +
         "\" could not be opened (another program may be using it).\n\nThe controller does not follow the unit "
         "until a port is chosen again under Main Menu > MIDI Input.";
}

}  // namespace

void QuenMarzelController::ShowHostNotices(IGraphics& editor) {
  std::string text, caption;
  while (hostPortInput_.TakeNotice(&text, &caption))
    editor.ShowMessageBox(text.c_str(), caption.c_str(), MB_OK | MB_ICONWARNING);
}

std::vector<IMainMenuItem> QuenMarzelController::MainMenuItems() {
  std::vector<IMainMenuItem> items = ControllerMenu::Items();
  if (hostPortInput_.HostFeedsPortInput()) items.push_back(ControllerMenu::MidiInputItem());
  return items;
}

void QuenMarzelController::UpdateMidiInputMenu(IBasicMainMenu& menu) {
  if (!hostPortInput_.HostFeedsPortInput()) return;
  WinMidiInPorts ports;
  menuInputNames_ = ports.Names();
  // A name that cannot be told apart from nothing is no choice.
  menuInputNames_.erase(std::remove(menuInputNames_.begin(), menuInputNames_.end(), std::string()),
                        menuInputNames_.end());
  menu.SetSubmenu(ControllerMenu::kMidiInput,
                  ControllerMenu::MidiInputItems(menuInputNames_, ports.ServiceAvailable(), hostPortInput_.CurrentInput()));
}

bool QuenMarzelController::RunMidiInputCommand(int command) {
  if (command == ControllerMenu::kMidiInputNone) {
    hostPortInput_.ChooseInput(std::string());
    return true;
  }
  const std::size_t port = static_cast<std::size_t>(command - ControllerMenu::kMidiInputPort);
  if (command < ControllerMenu::kMidiInputPort) return false;
  if (port >= menuInputNames_.size()) return true;  // ours, but the list has changed since
  const std::string name = menuInputNames_[port];
  IGraphics* editor = Editor();
  if (!hostPortInput_.ChooseInput(name) && editor) {
    const std::string text = InputOpenFailed(name);
    editor->ShowMessageBox(text.c_str(), kInputCaption, MB_OK | MB_ICONWARNING);
  }
  return true;
}
