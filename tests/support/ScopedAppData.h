// Points the user's application-data folder (XDG_DATA_HOME) at a fresh temporary folder while
// it lives, and back after: the user settings one test writes (the editor's scale, Follow the
// Unit) never reach another test, nor the user's own.
#pragma once

#include <string>

#include "support/TempFolder.h"

class ScopedAppData {
 public:
  ScopedAppData();
  ~ScopedAppData();
  ScopedAppData(const ScopedAppData&) = delete;
  ScopedAppData& operator=(const ScopedAppData&) = delete;

  const TempFolder& Folder() const { return folder_; }
  const std::string& Path() const { return folder_.Path(); }
  std::string SettingsFolder() const;  // where the product keeps its files in it
  std::string GuiScaleIni() const;
  std::string MidiOutputIni() const;

 private:
  TempFolder folder_;
  std::string previous_;
  bool hadPrevious_ = false;
};
