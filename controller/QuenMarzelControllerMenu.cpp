// The main menu's commands: stacking, default state, state files, transmit and About.
#include <windows.h>

#include <string>

#include "controller/ProductIdentity.h"
#include "controller/QuenMarzelController.h"
#include "gui/IBasicMainMenu.h"
#include "gui/IControl.h"
#include "gui/IGraphics.h"
#include "gui/win/IGraphicsWin.h"

namespace {

const char kStateFileExtension[] = "fxp";
const char kLoadFailedCaption[] = "Load Controller State";

IBasicMainMenu* FindMainMenu(IGraphics* editor) {
  for (int i = 0; i < editor->NumControls(); ++i) {
    if (auto* menu = dynamic_cast<IBasicMainMenu*>(editor->GetControl(i))) return menu;
  }
  return nullptr;
}

}  // namespace

void QuenMarzelController::RunMenuCommand(int position) {
  IGraphics* editor = Editor();
  if (!editor) return;
  switch (position) {
    case IBasicMainMenu::kAlwaysOnTop: {
      if (IBasicMainMenu* menu = FindMainMenu(editor)) menu->Menu().SetChecked(0, !menu->Menu().IsChecked(0));
      auto* window = dynamic_cast<IGraphicsWin*>(editor);
      ToggleAlwaysOnTop(window ? window->TopWindow() : nullptr);
      break;
    }
    case IBasicMainMenu::kInitState:
      TransmitState(true);
      AnnounceAllParameters();  // the sliders and the host show the defaults too
      break;
    case IBasicMainMenu::kLoadState: {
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
    case IBasicMainMenu::kSaveState: {
      std::string fileName;
      std::string folder;
      editor->AskForFile(fileName, kFileSave, folder, kStateFileExtension);
      if (!fileName.empty()) SaveStateToFile(fileName.c_str());
      break;
    }
    case IBasicMainMenu::kTransmitState:
      TransmitState(false);
      break;
    case IBasicMainMenu::kAbout: {
      const std::string text =
          std::string(ProductIdentity::kEffectName) + "\n\nVersion:\t\t" + ProductIdentity::kVersionText;
      editor->ShowMessageBox(text.c_str(), ProductIdentity::kEffectName, MB_TOPMOST);
      break;
    }
    default:  // separators, "&Preferences..." and "&Quit" do nothing
      break;
  }
}
