// The controller's main menu: its commands and the table the popup is built from.
#pragma once

#include <string>
#include <vector>

#include "core/IEffectBase.h"

#include "gui/IBasicMainMenu.h"

struct ControllerMenu {
  // What QuenMarzelController::RunMenuCommand runs; the table below places them.
  // kMidiPort + i is the i-th port of the "MIDI Output" submenu as last shown.
  enum Command : int {
    kAlwaysOnTop,
    kInitState,
    kLoadState,
    kSaveState,
    kTransmitState,
    kAbout,
    kMidiOutput,  // the submenu itself: its items are made each time the menu opens
    kFollowUnit,
    kSendOnRestore,  // "Transmit on Project/Preset Load"
    kMidiThroughHost,
    kMidiBoth,
    kMidiPort,
    // The "MIDI Input" submenu, there only when the host feeds port input (the stand-alone
    // program); kMidiInputPort + i is its i-th port as last shown. Far from kMidiPort's range.
    kMidiInput = 1000,
    kMidiInputNone,
    kMidiInputPort,
    // "&Quit": ends the stand-alone program as closing its window does; in a plug-in the host
    // owns the window, and it does nothing.
    kQuit = 2000,
  };

  // The items in popup order. A new item, toggle or submenu is one more row here and, when it
  // has a command, one more case in RunMenuCommand.
  static std::vector<IMainMenuItem> Items();
  // The "MIDI Input" item (placed last) and its submenu: "None", then each port, the chosen one
  // checked (or, with none, a greyed line that says why). Labels point into portNames, which
  // must outlive the items.
  static IMainMenuItem MidiInputItem();
  static std::vector<IMainMenuItem> MidiInputItems(const std::vector<std::string>& portNames, bool serviceAvailable,
                                                   const std::string& chosenPort);
  // Who gets the messages besides a chosen port: a host (a plug-in), or nobody (the stand-alone
  // program, whose host drops them).
  enum class OutputHost { kHost, kNone };
  // The "MIDI Output" submenu for the current choice: "Through the host", each port (or, with
  // none, a greyed line that says why), then "Both" (the chosen port and the host), greyed
  // while no port is chosen. With no host: "None" in place of "Through the host", and no
  // "Both". Labels point into portNames, which must outlive the items.
  static std::vector<IMainMenuItem> MidiOutputItems(const std::vector<std::string>& portNames, bool serviceAvailable,
                                                    IMidiRoute route, const std::string& chosenPort,
                                                    OutputHost host = OutputHost::kHost);
};
