// What the stand-alone program keeps between runs, in the plug-in's settings folder: the
// whole controller state ("Standalone State.fxp", the plug-in's own controller-state file),
// the state before the last change of it ("Standalone State.previous.fxp") and the chosen MIDI
// input port (Standalone.ini). The output port is the plug-in's own choice, which the plug-in
// keeps itself (MidiOutput.ini).
#pragma once

#include <string>

class IEffectBase;

class ProgramState {
 public:
  static constexpr const char* kStateFileName = "Standalone State.fxp";
  static constexpr const char* kPreviousStateFileName = "Standalone State.previous.fxp";
  static constexpr const char* kSettingsFileName = "Standalone.ini";

  // The folder the files live in; empty keeps nothing (no application-data folder).
  explicit ProgramState(std::string folder) : folder_(std::move(folder)) {}
  // The plug-in's settings folder for this user, made if missing.
  static std::string DefaultFolder();

  std::string StatePath() const;
  std::string PreviousStatePath() const;
  std::string SettingsPath() const;

  enum class Restore {
    kNothing,   // no file: the plug-in keeps its defaults
    kLoaded,
    kRefused,   // the file is damaged or not a controller state; see the message
    kRefusedKept,  // likewise, and it could not be set aside: it must not be saved over
  };
  // Loads the program's own saved state (StatePath()) into the plug-in. A refused file is set
  // aside under a new name; message says what happened, for the user.
  Restore LoadSaved(IEffectBase& plugin, std::string* message) const;
  // Loads a file the user named. False when it is missing, cannot be read or is refused, with
  // one line for the user naming the file and why; the plug-in and the file are then as they were.
  static bool LoadNamed(IEffectBase& plugin, const std::string& path, std::string* error);
  // Writes the whole state to StatePath(); false (message says why) when it cannot. When the
  // new state differs from the one saved before, the one before is kept as
  // PreviousStatePath(), so a state wiped by mistake can be had back.
  bool Save(IEffectBase& plugin, std::string* message) const;

  std::string InputPort() const;
  void SetInputPort(const std::string& name) const;

 private:
  std::string folder_;
};

// A name beside the file that no file has yet: "<path>.damaged", then "<path>.damaged-2" and
// so on.
std::string SetAsideName(const std::string& path);
