// Opens the plug-in's editor in a host window of our own, lets it paint once, and writes what
// the window shows to a PNG file.
#pragma once

#include <string>

#include "tools/host/HostSession.h"

// False with a reason when the editor does not open or the picture cannot be written.
bool SaveEditorPicture(HostSession& session, const std::string& path, std::string* reason);
