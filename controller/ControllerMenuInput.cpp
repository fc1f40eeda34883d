// The "MIDI Input" part of the main menu's table.
#include "controller/ControllerMenu.h"
#include "controller/PortReasons.h"

// Builds the menu rows for picking an input port. The fixed item holds a one-row placeholder
// submenu, while MidiInputItems makes the full list from the names it is given, so a command's
// number stands for a position in that list.
IMainMenuItem ControllerMenu::MidiInputItem() {
  return {"MIDI Input", kMidiInput, false, {{"None", kMidiInputNone, false, {}, false}}, false};
}

std::vector<IMainMenuItem> ControllerMenu::MidiInputItems(const std::vector<std::string>& portNames,
                                                          bool serviceAvailable, const std::string& chosenPort) {
  std::vector<IMainMenuItem> items;
  items.push_back({"None", kMidiInputNone, false, {}, chosenPort.empty()});
  // The third port (i = 2) gets 1002 + 2 = 1004. A chosen port that is not in the list leaves no
  // row checked, "None" included.
  for (std::size_t i = 0; i < portNames.size(); ++i)
    items.push_back({portNames[i].c_str(), kMidiInputPort + static_cast<int>(i), false, {}, portNames[i] == chosenPort});
  if (portNames.empty()) {
    const char* why = serviceAvailable ? PortReasons::kNoInputsLine : PortReasons::kNoServiceLine;
    items.push_back({why, IMainMenuItem::kNoCommand, false, {}, false, true});
  }
  return items;
}
