// The main menu's commands: stacking, default state, state files, transmit and About.
#include <windows.h>

#include <algorithm>
#include <string>

#include "controller/ControllerMenu.h"
#include "controller/PortReasons.h"
#include "controller/ProductIdentity.h"
#include "controller/QuenMarzelController.h"
#include "gui/IGraphics.h"
#include "gui/win/IGraphicsWin.h"

namespace {

const char kStateFileExtension[] = "fxp";
// Load also offers hosts' bank files, which hold this plug-in's chunk.
const char kLoadableFileExtensions[] = "fxp fxb";
const char kLoadFailedCaption[] = "Load Controller State";
const char kSaveFailedCaption[] = "Save Controller State";
const char kTransmitCaption[] = "Transmit Controller State";
const char kNoPortForTransmit[] =
    "No MIDI output port is chosen, so nothing was sent.\n\nChoose the unit's port under Main Menu > MIDI Output, "
    "then Transmit Controller State again.";

// The texts of the MIDI output's message boxes. toHost: the messages go through the host while
// no port is in use (a plug-in); otherwise nowhere (the stand-alone program, which has no host).
namespace MidiOutputNotice {
const char kCaption[] = "MIDI Output";
const char kChooseAgain[] = "under Main Menu > MIDI Output.";
std::string OpenFailed(const std::string& port, bool toHost) {  // a port the list showed
  return "The MIDI output port \"" + port + "\" could not be opened (another program may be using it).\n\n" +
         (toHost ? "The plug-in's messages go through the host." : std::string("Choose a port ") + kChooseAgain);
}
std::string Lost(const std::string& port, bool toHost) {
  return "The MIDI output port \"" + port + "\" stopped working (it may have been unplugged).\n\n" +
         (toHost ? "The plug-in's messages now go through the host."
                 : std::string("Nothing reaches the unit until a port is chosen again ") + kChooseAgain);
}
std::string Missing(const std::string& port, bool serviceAvailable, bool toHost) {
  return "The MIDI output port \"" + port + "\" chosen before is not available now" +
         (serviceAvailable ? std::string() : std::string(" (") + PortReasons::kNoService + ")") + ".\n\n" +
         (toHost ? "The plug-in's messages go through the host until a port is chosen again "
                 : "Nothing reaches the unit until it is back or a port is chosen ") +
         kChooseAgain;
}
}  // namespace MidiOutputNotice

}  // namespace

std::vector<IMainMenuItem> ControllerMenu::Items() {
  return {
      {"Always on top", kAlwaysOnTop, true},
      IMainMenuItem::Separator(),
      {"Init Controller State", kInitState},
      {"Load Controller State", kLoadState},
      {"Save Controller State", kSaveState},
      IMainMenuItem::Separator(),
      {"Transmit Controller State", kTransmitState},
      IMainMenuItem::Separator(),
      {"&Preferences..."},  // shown and choosable; does nothing
      {"&Quit", kQuit},
      IMainMenuItem::Separator(),
      {"&About", kAbout},
      IMainMenuItem::Separator(),
      {"MIDI Output", kMidiOutput, false, {{"Through the host", kMidiThroughHost, false, {}, false}}, false},
      {"Follow the Unit", kFollowUnit, true, {}, false},
      // Checked by default; off, a restored project or preset is not sent (several devices
      // on one port), and Transmit Controller State still sends it.
      {"Transmit on Project/Preset Load", kSendOnRestore, true, {}, true},
  };
}

std::vector<IMainMenuItem> ControllerMenu::MidiOutputItems(const std::vector<std::string>& portNames,
                                                           bool serviceAvailable, IMidiRoute route,
                                                           const std::string& chosenPort, OutputHost host) {
  std::vector<IMainMenuItem> items;
  const bool noPortChosen = route == IMidiRoute::kHost;
  const char* noPort = host == OutputHost::kHost ? "Through the host" : "None";
  items.push_back({noPort, kMidiThroughHost, false, {}, noPortChosen});
  for (std::size_t i = 0; i < portNames.size(); ++i) {
    const bool chosen = !noPortChosen && portNames[i] == chosenPort;
    items.push_back({portNames[i].c_str(), kMidiPort + static_cast<int>(i), false, {}, chosen});
  }
  // An empty list says why, so "no sequencer" and "nothing plugged in" look different.
  if (portNames.empty()) {
    const char* why = serviceAvailable ? PortReasons::kNoOutputsLine : PortReasons::kNoServiceLine;
    items.push_back({why, IMainMenuItem::kNoCommand, false, {}, false, true});
  }
  if (host == OutputHost::kNone) return items;  // no host to send to as well
  items.push_back(IMainMenuItem::Separator());
  // "Both" adds the host to a chosen port: with no port there is nothing to add to.
  items.push_back({"Both", kMidiBoth, false, {}, route == IMidiRoute::kBoth, noPortChosen});
  return items;
}

void QuenMarzelController::OnMainMenuOpening(IBasicMainMenu& menu) {
  const MidiOutputSettings& current = midiOutput_.Current();
  menuPortNames_ = midiOutput_.PortNames();
  // A name that cannot be told apart from nothing is no choice.
  menuPortNames_.erase(std::remove(menuPortNames_.begin(), menuPortNames_.end(), std::string()), menuPortNames_.end());
  const ControllerMenu::OutputHost host =
      hostPortInput_.HostFeedsPortInput() ? ControllerMenu::OutputHost::kNone : ControllerMenu::OutputHost::kHost;
  menu.SetSubmenu(ControllerMenu::kMidiOutput,
                  ControllerMenu::MidiOutputItems(menuPortNames_, midiOutput_.PortServiceAvailable(), current.route,
                                                  current.portName, host));
  menu.SetItemChecked(ControllerMenu::kFollowUnit, current.followUnit);
  menu.SetItemChecked(ControllerMenu::kSendOnRestore, current.sendOnRestore);
  UpdateMidiInputMenu(menu);
}

void QuenMarzelController::RunMidiOutputCommand(int command) {
  IGraphics* editor = Editor();
  switch (command) {
    case ControllerMenu::kMidiThroughHost:
      midiOutput_.ChooseHost();
      break;
    case ControllerMenu::kMidiBoth:
      midiOutput_.SetBoth(midiOutput_.Current().route != IMidiRoute::kBoth);
      break;
    case ControllerMenu::kFollowUnit:
      midiOutput_.SetFollowUnit(!midiOutput_.Current().followUnit);
      echoes_.Clear();  // values queued before following began are not waited for
      break;
    case ControllerMenu::kSendOnRestore:
      midiOutput_.SetSendOnRestore(!midiOutput_.Current().sendOnRestore);
      break;
    default: {
      const std::size_t port = static_cast<std::size_t>(command - ControllerMenu::kMidiPort);
      if (command < ControllerMenu::kMidiPort || port >= menuPortNames_.size()) break;
      const std::string name = menuPortNames_[port];
      if (!midiOutput_.ChoosePort(name) && editor) {
        const std::string text =
            MidiOutputNotice::OpenFailed(name, !hostPortInput_.HostFeedsPortInput());
        editor->ShowMessageBox(text.c_str(), MidiOutputNotice::kCaption, MB_OK | MB_ICONWARNING);
      }
      break;
    }
  }
}

void QuenMarzelController::OnEditorTimer() {
  // Waiting messages leave from here while no process call takes them (and stay owed).
  SendWaitingMidiIfIdle();
  IGraphics* editor = Editor();
  if (!editor) return;
  ShowHostNotices(*editor);
  std::string port;
  const MidiOutputChoice::Notice notice = midiOutput_.TakeNotice(&port);
  if (notice == MidiOutputChoice::Notice::kNone) return;
  const bool toHost = !hostPortInput_.HostFeedsPortInput();
  const std::string text = notice == MidiOutputChoice::Notice::kPortLost
                               ? MidiOutputNotice::Lost(port, toHost)
                               : MidiOutputNotice::Missing(port, midiOutput_.PortServiceAvailable(), toHost);
  editor->ShowMessageBox(text.c_str(), MidiOutputNotice::kCaption, MB_OK | MB_ICONWARNING);
}

void QuenMarzelController::RunMenuCommand(int command) {
  IGraphics* editor = Editor();
  if (!editor) return;
  switch (command) {
    case ControllerMenu::kAlwaysOnTop: {
      // The menu has already flipped the item's check mark.
      auto* window = dynamic_cast<IGraphicsWin*>(editor);
      ToggleAlwaysOnTop(window ? window->TopWindow() : nullptr);
      break;
    }
    case ControllerMenu::kInitState:
      TransmitState(true);
      AnnounceAllParameters();  // the sliders and the host show the defaults too
      break;
    case ControllerMenu::kLoadState: {
      std::string fileName;
      std::string folder;
      editor->AskForFile(fileName, kFileOpen, folder, kLoadableFileExtensions);
      if (!fileName.empty()) {
        std::string refusal;
        if (!LoadStateFromFile(fileName.c_str(), &refusal)) {
          // Nothing changed, so nothing is sent; the user learns why.
          const std::string text = "The controller state was not loaded.\n\n" + refusal;
          editor->ShowMessageBox(text.c_str(), kLoadFailedCaption, MB_OK | MB_ICONWARNING);
          break;
        }
      }
      // Send what the plug-in holds now: the loaded values, or the current ones when the
      // dialog was dismissed.
      TransmitState(false);
      break;
    }
    case ControllerMenu::kSaveState: {
      std::string fileName;
      std::string folder;
      editor->AskForFile(fileName, kFileSave, folder, kStateFileExtension);
      std::string failure;
      if (!fileName.empty() && !SaveStateToFile(fileName.c_str(), &failure)) {
        // The old file, if there was one, is as it was; the user learns why.
        const std::string text = "The controller state was not saved.\n\n" + failure;
        editor->ShowMessageBox(text.c_str(), kSaveFailedCaption, MB_OK | MB_ICONWARNING);
      }
      break;
    }
    case ControllerMenu::kTransmitState:
      // The stand-alone program has no host to send through: without a port nothing would
      // reach the unit, and the user learns where to choose one.
      if (hostPortInput_.HostFeedsPortInput() && midiOutput_.PortInUse().empty()) {
        editor->ShowMessageBox(kNoPortForTransmit, kTransmitCaption, MB_OK | MB_ICONWARNING);
        break;
      }
      TransmitState(false);
      break;
    case ControllerMenu::kQuit:
      hostPortInput_.RequestQuit();  // the program ends; a plug-in's host owns its window
      break;
    case ControllerMenu::kAbout: {
      const std::string text =
          std::string(ProductIdentity::kEffectName) + "\n\nVersion:\t\t" + ProductIdentity::kVersionText;
      editor->ShowMessageBox(text.c_str(), ProductIdentity::kEffectName, MB_TOPMOST);
      break;
    }
    default:
      if (!RunMidiInputCommand(command)) RunMidiOutputCommand(command);
      break;
  }
}
