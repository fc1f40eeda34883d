// The controller's editor: background panel, resize grip, control layout and main menu.
#include "controller/QuenMarzelController.h"

void QuenMarzelController::BuildEditor() {}
