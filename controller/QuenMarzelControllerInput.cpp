// The plug-in's side of a host that feeds it MIDI input from a port (the stand-alone program).
#include <windows.h>

#include <string>

#include "controller/QuenMarzelController.h"
#include "gui/IGraphics.h"

void QuenMarzelController::ShowHostNotices(IGraphics& editor) {
  std::string text, caption;
  while (hostPortInput_.TakeNotice(&text, &caption))
    editor.ShowMessageBox(text.c_str(), caption.c_str(), MB_OK | MB_ICONWARNING);
}
