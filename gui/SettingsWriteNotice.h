// Tells the user that a settings file (GuiScale.ini, MidiOutput.ini) could not be written:
// one message box naming the file and the system's reason, once per file in the process, so
// a drag that rewrites the file on every step does not bury the user in boxes. The editor
// keeps working; the setting is then simply not remembered.
#pragma once

#include <string>

namespace SettingsWriteNotice {

constexpr const char* kCaption = "Settings not saved";

// [editor thread] Shows the box the first time path fails; later failures of the same path
// show nothing. Returns whether a box was shown.
bool Tell(const std::string& path, const std::string& reason);

// The box's text (UTF-8).
std::string Text(const std::string& path, const std::string& reason);

}  // namespace SettingsWriteNotice
