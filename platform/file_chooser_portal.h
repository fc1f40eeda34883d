// The desktop's own file chooser through the XDG desktop portal on the D-Bus session bus.
// Internal to platform/.
#pragma once

#include "platform/file_chooser.h"
#include "platform/screen_backend.h"

namespace qmcuser {

// On the loop's thread, modal. kUnavailable when there is no session bus or no portal on it
// (the caller then asks another way); otherwise what the user did.
FileChooserAnswer PortalChooseFile(ScreenLoop& loop, const FileChooserRequest& request);

}  // namespace qmcuser
