#include "gui/GuiScaleFile.h"

#include <windows.h>

#include <cmath>

#include "gui/Windows_UTF_Converter.h"

namespace {

const char kSection[] = "gui";
const char kKey[] = "guiscale";

// The folder may exist already; any failure shows up later as a file that cannot be written.
void CreateFolder(const std::string& utf8Path) {
  const Windows_UTF_Converter::WideText widePath = Windows_UTF_Converter::Utf8ToUtf16(utf8Path.c_str());
  if (!widePath.empty()) CreateDirectoryW(widePath.c_str(), nullptr);
}

}  // namespace

std::string GuiScaleFile::SafeComponent(const std::string& name) {
  std::string safe = name;
  for (char& c : safe) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || c == ':' || byte < 0x20) c = '_';
  }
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
  std::string folder = appDataFolder + "/" + SafeComponent(makerName);
  CreateFolder(folder);
  folder += "/" + SafeComponent(effectName);
  CreateFolder(folder);
  return folder;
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
  const double stored = document_.GetNumber(kSection, kKey, kMissing);
  // Zero, negative, infinite and non-numeric values count as missing.
  if (!std::isfinite(stored) || stored <= 0.0) return kMissing;
  return Limit(stored);
}

void GuiScaleFile::Write(double scale) {
  if (path_.empty()) return;
  document_.SetFileName(path_);
  document_.LoadFile();
  document_.SetNumber(kSection, kKey, scale);
  document_.SaveFile();
}

void GuiScaleFile::Update(double scale) {
  if (path_.empty()) return;
  document_.SetFileName(path_);
  document_.LoadFile();
  if (std::fabs(StoredInDocument() - scale) < 1e-10) return;
  document_.SetNumber(kSection, kKey, scale);
  document_.SaveFile();
}

double GuiScaleFile::ReadOrReset() {
  const double stored = Read();
  if (stored > 0.0) return stored;
  Write(1.0);
  return 1.0;
}
