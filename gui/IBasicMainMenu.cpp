// The main menu's twelve items; the chosen position goes to the controller.
#include "gui/IBasicMainMenu.h"

#include "controller/QuenMarzelController.h"
#include "gui/IGraphics.h"

IBasicMainMenu::IBasicMainMenu(QuenMarzelController* controller)
    : IBasicPopupMenu(controller), controller_(controller) {
  menu_.Append("Always on top");
  menu_.AppendSeparator();
  menu_.Append("Init Controller State");
  menu_.Append("Load Controller State");
  menu_.Append("Save Controller State");
  menu_.AppendSeparator();
  menu_.Append("Transmit Controller State");
  menu_.AppendSeparator();
  menu_.Append("&Preferences...");
  menu_.Append("&Quit");
  menu_.AppendSeparator();
  menu_.Append("&About");
}

IBasicMainMenu::~IBasicMainMenu() = default;

void IBasicMainMenu::RunAction() {
  IGraphics* editor = controller_ != nullptr ? controller_->GetEditor() : nullptr;
  if (editor == nullptr) return;
  if (editor->RunPopupMenu(&menu_, bounds_) != &menu_) return;  // dismissed
  // Commands may show dialogs and pace messages for a while: the plug-in lock is not held
  // meanwhile, so the host's audio keeps running.
  IGraphics::UnlockedScope unlocked(editor);
  controller_->RunMenuCommand(menu_.chosen);
}
