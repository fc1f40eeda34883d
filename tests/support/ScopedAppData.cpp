/*
 * Swaps XDG_DATA_HOME for the whole process and restores it on destruction; the paths come from
 * folder_ itself, not from the variable.
 */
#include "support/ScopedAppData.h"

#include <cstdlib>

#include "controller/ProductIdentity.h"
#include "gui/GuiScaleFile.h"

ScopedAppData::ScopedAppData() {
  // Copied before setenv, which may invalidate getenv's pointer. hadPrevious_ tells an empty
  // variable from an unset one.
  if (const char* old = std::getenv("XDG_DATA_HOME")) previous_ = old, hadPrevious_ = true;
  setenv("XDG_DATA_HOME", folder_.Path().c_str(), 1);
}

ScopedAppData::~ScopedAppData() {
  if (hadPrevious_) {
    setenv("XDG_DATA_HOME", previous_.c_str(), 1);
  } else {
    unsetenv("XDG_DATA_HOME");
  }
}

std::string ScopedAppData::SettingsFolder() const {
  return GuiScaleFile::SettingsFolder(folder_.Path(), ProductIdentity::kMakerName, ProductIdentity::kEffectName);
}

std::string ScopedAppData::GuiScaleIni() const { return SettingsFolder() + "/GuiScale.ini"; }

std::string ScopedAppData::MidiOutputIni() const { return SettingsFolder() + "/MidiOutput.ini"; }
