/*
 * Keeps one number in an ini document and turns whatever is read back into a usable scale.
 * SetLocation has to come first, because without a path reads report a missing value and writes do
 * nothing. Reads apply the limits, while Write and Update store the number as given.
 */
#include "gui/GuiScaleFile.h"

#include <cmath>

namespace {

const char kSection[] = "gui";
const char kKey[] = "guiscale";

}  // namespace

std::string GuiScaleFile::SafeComponent(const std::string& name) {
  std::string safe = name;
  for (char& c : safe) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || c == ':' || byte < 0x20) c = '_';
  }
  // Separators are already underscores here, so only empty and dot-only names remain: "a/b" has
  // become "a_b", and ".." now becomes "_".
  if (safe.empty() || safe.find_first_not_of('.') == std::string::npos) safe = "_";
  return safe;
}

double GuiScaleFile::Limit(double scale) {
  if (!(scale >= kMinimumScale)) return kMinimumScale;  // NaN lands here too
  return scale > kMaximumScale ? kMaximumScale : scale;
}

std::string GuiScaleFile::SettingsFolder(const std::string& appDataFolder, const std::string& makerName,
                                         const std::string& effectName) {
  if (appDataFolder.empty()) return std::string();
  // Made on the first write (IniDocument::SaveFile), with every missing parent.
  return appDataFolder + "/" + SafeComponent(makerName) + "/" + SafeComponent(effectName);
}

void GuiScaleFile::SetLocation(const std::string& appDataFolder, const std::string& makerName,
                               const std::string& effectName) {
  path_.clear();
  const std::string folder = SettingsFolder(appDataFolder, makerName, effectName);
  if (!folder.empty()) path_ = folder + "/GuiScale.ini";
}

double GuiScaleFile::Read() {
  if (path_.empty()) return kMissing;
  document_.SetFileName(path_);
  document_.LoadFile();
  return StoredInDocument();
}

double GuiScaleFile::StoredInDocument() const {
  // The fallback is negative, so an absent key is caught by the same test as a stored zero.
  const double stored = document_.GetNumber(kSection, kKey, kMissing);
  // Zero, negative, infinite and non-numeric values count as missing.
  if (!std::isfinite(stored) || stored <= 0.0) return kMissing;
  return Limit(stored);
}

bool GuiScaleFile::Write(double scale, std::string* reason) {
  if (path_.empty()) return true;
  document_.SetFileName(path_);
  document_.LoadFile();
  document_.SetNumber(kSection, kKey, scale);
  return document_.SaveFile(reason);
}

bool GuiScaleFile::Update(double scale, std::string* reason) {
  if (path_.empty()) return true;
  document_.SetFileName(path_);
  document_.LoadFile();
  // A missing value compares as -1, so a positive scale differs from it and is written.
  if (std::fabs(StoredInDocument() - scale) < 1e-10) return true;
  document_.SetNumber(kSection, kKey, scale);
  return document_.SaveFile(reason);
}

double GuiScaleFile::ReadOrReset() {
  const double stored = Read();
  if (stored > 0.0) return stored;
  // The result is dropped: the caller gets 1 even when there is no path or the save fails.
  Write(1.0);
  return 1.0;
}
