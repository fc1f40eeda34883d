// The main menu's commands, by the position of the chosen item.
#include "controller/QuenMarzelController.h"

void QuenMarzelController::RunMenuCommand(int) {}
