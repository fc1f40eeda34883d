// The main menu's twelve items; the chosen position goes to the command runner.
#include "gui/IBasicMainMenu.h"

#include <utility>

#include "gui/IGraphics.h"

IBasicMainMenu::IBasicMainMenu(IEffectBase* plugin, CommandRunner runCommand)
    : IBasicPopupMenu(plugin), runCommand_(std::move(runCommand)) {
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
  IGraphics* editor = Editor();
  if (editor == nullptr) return;
  if (editor->RunPopupMenu(&menu_, bounds_) != &menu_) return;  // dismissed
  // Commands may show dialogs and pace messages for a while: the plug-in lock is not held
  // meanwhile, so the host's audio keeps running.
  IGraphics::UnlockedScope unlocked(editor);
  if (runCommand_) runCommand_(menu_.chosen);
}
