// MidiOutput.ini: where the plug-in's own CC messages go, whether it follows the unit and
// whether a restored project or preset is sent to the unit, remembered for the user beside
// GuiScale.ini and shared by every instance.
//
//   [midi]
//   output=host        host, port or both
//   port=NAME          the chosen port, by the name the system lists (up to 31 UTF-16 units;
//                      any character but a line end)
//   follow=0           1 turns "Follow the Unit" on
//   restore_send=1     0: a project or preset the host restores is not sent to the unit
//                      ("Transmit on Project/Preset Load" off)
//
// Reading never fails: a missing file, section or key, or a value that is not one of these,
// reads as the default (output through the host, no port, follow off, restores sent).
// Writing changes only these four lines: comments, other sections and unknown keys stay as they were; a file
// without any section header (not ours) keeps its lines and gets the section after them; a
// file that cannot be read or written is left untouched and the choice is not remembered.
// The file is replaced whole (a temporary file moved over it), and the first write makes the
// folder and its missing parents.
#pragma once

#include <string>

#include "core/IEffectBase.h"
#include "gui/IniDocument.h"

struct MidiOutputSettings {
  IMidiRoute route = IMidiRoute::kHost;
  std::string portName;  // empty while the route is kHost
  bool followUnit = false;
  bool sendOnRestore = true;  // a restored project or preset goes to the unit whole

  bool operator==(const MidiOutputSettings& other) const {
    return route == other.route && portName == other.portName && followUnit == other.followUnit &&
           sendOnRestore == other.sendOnRestore;
  }
};

class MidiSettingsFile {
 public:
  static constexpr const char* kFileName = "MidiOutput.ini";

  // The folder GuiScale.ini lives in; empty leaves no file (reads give defaults, writes do
  // nothing).
  void SetFolder(const std::string& folder);
  const std::string& Path() const { return path_; }

  MidiOutputSettings Read();
  // False, with the system's reason, when the file could not be written.
  bool Write(const MidiOutputSettings& settings, std::string* reason = nullptr);

 private:
  IniDocument document_;
  std::string path_;
};
