// The controller's editor: the editor window object with its white background, the control
// layout generated from the parameters, the main menu, and attaching it all to the core.
#include <memory>
#include <utility>

#include "controller/ControllerMenu.h"
#include "controller/EditorLayout.h"
#include "controller/QuenMarzelController.h"
#include "gui/IBasicMainMenu.h"
#include "gui/IEditorResizeControl.h"
#include "gui/win/CairoContextHolder.h"
#include "gui/win/IGraphicsWin.h"

IGraphics* QuenMarzelController::Editor() { return static_cast<IGraphics*>(GetEditor()); }

void QuenMarzelController::BuildEditor() {
  auto owned = std::make_unique<IGraphicsWin>(this);
  IGraphicsWin* editor = owned.get();
  SetEditor(std::move(owned), std::make_unique<CairoContextHolder>(this, IGraphicsWin::ModuleInstance()));
  editor->AttachBackgroundPanel();
  // The corner grip scales the whole editor; AttachEditor appends it as the last control.
  auto* resize = new IEditorResizeControl(this, editor);
  resize->SetScaleOnDrag(true);
  SetEditorResize(resize);
  EditorLayout::LayOut(editor, this, EditorLayout::EditorTextStyle());
  editor->AttachControl(std::make_unique<IBasicMainMenu>(
      this, MainMenuItems(), [this](int command) { RunMenuCommand(command); },
      [this](IBasicMainMenu& menu) { OnMainMenuOpening(menu); }));
  AttachEditor(editor);
}
