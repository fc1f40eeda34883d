// What the stand-alone program keeps between runs, in the plug-in's settings folder: the
// whole controller state ("Standalone State.fxp", the plug-in's own controller-state file) and
// the chosen MIDI input port (Standalone.ini). The output port is the plug-in's own choice,
// which the plug-in keeps itself (MidiOutput.ini).
#pragma once

#include <string>

class IEffectBase;

class ProgramState {
 public:
  static constexpr const char* kStateFileName = "Standalone State.fxp";
  static constexpr const char* kSettingsFileName = "Standalone.ini";

  // The folder the files live in; empty keeps nothing (no application-data folder).
  explicit ProgramState(std::string folder) : folder_(std::move(folder)) {}
  // The plug-in's settings folder for this user, made if missing.
  static std::string DefaultFolder();

  std::string StatePath() const;
  std::string SettingsPath() const;

  enum class Restore {
    kNothing,   // no file: the plug-in keeps its defaults
    kLoaded,
    kRefused,   // the file is damaged or not a controller state; see the message
    kRefusedKept,  // likewise, and it could not be set aside: it must not be saved over
  };
  // Loads a saved state into the plug-in. A refused file is set aside under a new name
  // (setAside, for the program's own file) or left as it is (a file the user named); message
  // says what happened, for the user.
  Restore Load(IEffectBase& plugin, const std::string& path, bool setAside, std::string* message) const;
  // Writes the whole state to StatePath(); false (message says why) when it cannot.
  bool Save(IEffectBase& plugin, std::string* message) const;

  std::string InputPort() const;
  void SetInputPort(const std::string& name) const;

 private:
  std::string folder_;
};

// A name beside the file that no file has yet: "<path>.damaged", then "<path>.damaged-2" and
// so on.
std::string SetAsideName(const std::string& path);
