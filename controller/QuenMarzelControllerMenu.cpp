// The main menu's commands: stacking, default state, state files, transmit and About.
#include <windows.h>

#include <string>

#include "controller/ControllerMenu.h"
#include "controller/ProductIdentity.h"
#include "controller/QuenMarzelController.h"
#include "gui/IGraphics.h"
#include "gui/win/IGraphicsWin.h"

namespace {

const char kStateFileExtension[] = "fxp";
const char kLoadFailedCaption[] = "Load Controller State";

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
      {"&Quit"},            // likewise
      IMainMenuItem::Separator(),
      {"&About", kAbout},
  };
}

void QuenMarzelController::RunMenuCommand(int command) {
  IGraphics* editor = GetEditor();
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
      editor->AskForFile(fileName, kFileOpen, folder, kStateFileExtension);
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
      if (!fileName.empty()) SaveStateToFile(fileName.c_str());
      break;
    }
    case ControllerMenu::kTransmitState:
      TransmitState(false);
      break;
    case ControllerMenu::kAbout: {
      const std::string text =
          std::string(ProductIdentity::kEffectName) + "\n\nVersion:\t\t" + ProductIdentity::kVersionText;
      editor->ShowMessageBox(text.c_str(), ProductIdentity::kEffectName, MB_TOPMOST);
      break;
    }
    default:
      break;
  }
}
