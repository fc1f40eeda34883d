// The controller's editor: the editor window object with its white background, the control
// layout generated from the parameters, the main menu, and attaching it all to the core.
#include "controller/EditorLayout.h"
#include "controller/QuenMarzelController.h"
#include "gui/IBasicMainMenu.h"
#include "gui/win/CairoContextHolder.h"
#include "gui/win/IGraphicsWin.h"

void QuenMarzelController::BuildEditor() {
  auto* editor = new IGraphicsWin(this, IGraphics::kDefaultWidth, IGraphics::kDefaultHeight,
                                  IGraphics::kDefaultFrameRate);
  SetEditor(editor, new CairoContextHolder(this, IGraphicsWin::ModuleInstance()));
  editor->AttachBackgroundPanel();
  EditorLayout::LayOut(editor, this, EditorLayout::EditorTextStyle());
  editor->AttachControl(new IBasicMainMenu(this));
  AttachEditor(editor);
}
