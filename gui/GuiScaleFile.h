// GuiScale.ini: the editor scale remembered for the user, shared by every instance.
//
// The file lives at <local application data>/<maker>/<effect>/GuiScale.ini and holds the key
// "guiscale" in section "gui". Nothing is cached: every read and write reloads the file, so
// the last instance to write wins and every editor takes that value when it next opens.
#pragma once

#include <string>

#include "gui/IniDocument.h"

class GuiScaleFile {
 public:
  // The scale is kept within these bounds wherever it comes from (file or drag): the layout
  // divides by it, and the back buffer grows with its square.
  static constexpr double kMinimumScale = 0.5;  // below it, the editor's text is no longer legible
  static constexpr double kMaximumScale = 4.0;
  static constexpr double kMissing = -1.0;

  // Builds the path; the folders are made by the first write, with every missing parent.
  // Separators and dot-only names in the names are replaced, so they stay one folder each.
  // An empty application-data folder leaves no path: reads give kMissing, writes do nothing.
  void SetLocation(const std::string& appDataFolder, const std::string& makerName,
                   const std::string& effectName);
  const std::string& Path() const { return path_; }
  // <appData>/<maker>/<effect>: the folder of every per-user settings file. Empty when the
  // application-data folder is.
  static std::string SettingsFolder(const std::string& appDataFolder, const std::string& makerName,
                                    const std::string& effectName);

  // The stored scale limited to the bounds, or kMissing when the file, the section or the key
  // is missing or the value is not a positive finite number.
  double Read();
  // Writes return false with the system's reason when the file could not be written (the
  // old file is then as it was); with no path they write nothing and return true.
  bool Write(double scale, std::string* reason = nullptr);
  // Read(); when the value is missing, writes 1 and returns 1.
  double ReadOrReset();
  // Writes the scale unless the file already holds it (to within 1e-10); one load serves
  // both the comparison and the rewrite. Runs on every drag step.
  bool Update(double scale, std::string* reason = nullptr);

  static double Limit(double scale);
  // One path component made safe: no separators, no "." or "..", never empty.
  static std::string SafeComponent(const std::string& name);

 private:
  double StoredInDocument() const;

  IniDocument document_;
  std::string path_;
};
