// Opens the plug-in's editor in a host window of our own, lets it paint once, and writes what
// the window shows to a PNG file.
#pragma once

#include <string>

#include "tools/host/HostSession.h"

// False with a reason when the editor does not open or the picture cannot be written.
bool SaveEditorPicture(HostSession& session, const std::string& path, std::string* reason);

// Opens the editor in a real top-level window of the X server (DISPLAY), passing that
// window's id to effEditOpen, runs the events for a while (the host window follows the
// editor's size requests), and writes what the window shows, read back from the server, to
// a PNG file. False with a reason when there is no display or nothing could be written.
bool SaveX11EditorPicture(HostSession& session, const std::string& path, std::string* reason);
