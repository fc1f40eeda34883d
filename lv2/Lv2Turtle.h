// The bundle's Turtle, written from the seam's parameter table at build time (lv2/
// Lv2TurtleMain.cpp), so the ports hosts read and the ports the module has are one list.
#pragma once

#include <string>

#include "lv2/Lv2PortLayout.h"
#include "seam/ControllerSeam.h"

namespace Lv2Turtle {
// manifest.ttl: the plug-in and its editor, with the file that describes them.
std::string Manifest();
// The plug-in's description: identity, features, every port, the editor.
std::string Plugin(const ControllerSeam& seam, const Lv2PortLayout& layout);
// A port symbol made from a control's name: "MIDI Channel" -> "midi_channel".
std::string SymbolFor(const std::string& name);
}  // namespace Lv2Turtle
