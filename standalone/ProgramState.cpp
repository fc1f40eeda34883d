/*
 * Loads and saves the controller state and the input port's name as files in one folder, whose
 * paths all derive from folder_. When folder_ is empty those paths are empty too, and loading,
 * saving and the port calls stop early on that. LoadSaved belongs before Save in a run: it moves a
 * refused file out of the way, or reports that it could not, in which case the caller must not
 * call Save. The IEffectBase passed in reads and writes the state file itself; the code here
 * decides what happens to the files around it.
 */
#include "standalone/ProgramState.h"

#include <windows.h>
#include <shlobj.h>

#include <filesystem>
#include <system_error>

#include "controller/ProductIdentity.h"
#include "core/IEffectBase.h"
#include "core/IStateChunkReader.h"
#include "core/SafeFile.h"
#include "gui/GuiScaleFile.h"
#include "gui/IniDocument.h"
#include "gui/Windows_UTF_Converter.h"

namespace {

const char kSection[] = "MIDI";
const char kInputKey[] = "in";

// The error_code overload does not throw when the query fails; it returns false, so such a path
// counts as absent.
bool Exists(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(std::filesystem::u8path(path), error);
}

}  // namespace

std::string SetAsideName(const std::string& path) {
  std::string name = path + ".damaged";
  // With "a.fxp.damaged" and "a.fxp.damaged-2" present, n goes from 2 to 3 and the name becomes
  // "a.fxp.damaged-3".
  for (int n = 2; Exists(name); ++n) name = path + ".damaged-" + std::to_string(n);
  return name;
}

std::string ProgramState::DefaultFolder() {
  WCHAR path[MAX_PATH] = {0};
  if (!SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, path))) return std::string();
  std::string appData = Windows_UTF_Converter::Utf16ToUtf8(path);
  // The file names are joined on with "/", so the folder uses it throughout: C:\Users\x becomes
  // C:/Users/x.
  for (char& c : appData)
    if (c == '\\') c = '/';
  return GuiScaleFile::SettingsFolder(appData, ProductIdentity::kMakerName, ProductIdentity::kEffectName);
}

std::string ProgramState::StatePath() const { return folder_.empty() ? std::string() : folder_ + "/" + kStateFileName; }

std::string ProgramState::PreviousStatePath() const {
  return folder_.empty() ? std::string() : folder_ + "/" + kPreviousStateFileName;
}

std::string ProgramState::SettingsPath() const {
  return folder_.empty() ? std::string() : folder_ + "/" + kSettingsFileName;
}

ProgramState::Restore ProgramState::LoadSaved(IEffectBase& plugin, std::string* message) const {
  const std::string path = StatePath();
  if (path.empty() || !Exists(path)) return Restore::kNothing;
  std::string refusal;
  if (plugin.LoadStateFromFile(path.c_str(), &refusal)) return Restore::kLoaded;
  *message = "The saved controller state \"" + path + "\" could not be read";
  if (!refusal.empty()) *message += " (" + refusal + ")";
  *message += ".";
  const std::string aside = SetAsideName(path);
  std::error_code error;
  // Once renamed, the refused file is out of reach of the next Save, which writes to the old path.
  std::filesystem::rename(std::filesystem::u8path(path), std::filesystem::u8path(aside), error);
  if (error) {
    *message += "\n\nIt could not be set aside (" + error.message() +
                "), so it is kept as it is and the state is not saved over it on exit.";
    return Restore::kRefusedKept;
  }
  *message += "\n\nIt was set aside as \"" + aside + "\"; the controller starts from its default state.";
  return Restore::kRefused;
}

bool ProgramState::LoadNamed(IEffectBase& plugin, const std::string& path, std::string* error) {
  std::string refusal;
  if (plugin.LoadStateFromFile(path.c_str(), &refusal)) return true;
  // The refusal is a sentence ("The file is cut short: ..."); one line for the terminal.
  while (!refusal.empty() && (refusal.back() == '.' || refusal.back() == '\n')) refusal.pop_back();
  // Line breaks inside the text become spaces after those at its end are dropped: "Cut short.\nTry
  // again.\n" gives "Cut short. Try again".
  for (char& c : refusal)
    if (c == '\n') c = ' ';
  *error = "cannot start from '" + path + "': " + (refusal.empty() ? "it is not a controller state" : refusal);
  return false;
}

bool ProgramState::Save(IEffectBase& plugin, std::string* message) const {
  const std::string path = StatePath();
  if (path.empty()) {
    *message = "There is no settings folder to save the controller state in.";
    return false;
  }
  std::vector<std::uint8_t> before, after;
  std::string reason;
  // The old bytes must be read before SaveStateToFile writes to the same path. A missing or
  // unreadable file leaves hadBefore false, and then there is nothing to keep.
  const bool hadBefore = SafeFile::ReadWhole(path, SafeFile::PathText::kUtf8, IStateChunkReader::kMaxSavedStateBytes,
                                             &before, &reason) == SafeFile::ReadResult::kRead;
  if (!plugin.SaveStateToFile(path.c_str(), &reason)) {
    *message = "The controller state could not be saved to \"" + path + "\"";
    if (!reason.empty()) *message += " (" + reason + ")";
    *message += ".";
    return false;
  }
  // A new file that cannot be read back counts as changed, so the old bytes are kept in doubt.
  const bool changed = SafeFile::ReadWhole(path, SafeFile::PathText::kUtf8, IStateChunkReader::kMaxSavedStateBytes,
                                           &after, &reason) != SafeFile::ReadResult::kRead ||
                       after != before;
  // Saving B over A makes A the previous state; saving B again changes nothing, so A stays there
  // instead of being replaced by B. A failure here returns false although the new state has
  // already been written.
  if (hadBefore && !before.empty() && changed &&
      !SafeFile::Replace(PreviousStatePath(), SafeFile::PathText::kUtf8, before.data(), before.size(),
                         SafeFile::Flush::kToDisk, &reason)) {
    *message = "The state before this run's changes could not be kept as \"" + PreviousStatePath() + "\" (" +
               reason + ").";
    return false;
  }
  return true;
}

std::string ProgramState::InputPort() const {
  if (folder_.empty()) return std::string();
  IniDocument document;
  document.SetFileName(SettingsPath());
  document.LoadFile(IniDocument::Headerless::kKeep);
  std::string name = document.GetText(kSection, kInputKey, "");
  if (!name.empty() && name.back() == '\r') name.pop_back();  // a file edited on Windows
  return name;
}

void ProgramState::SetInputPort(const std::string& name) const {
  if (folder_.empty()) return;
  IniDocument document;
  document.SetFileName(SettingsPath());
  // The file is loaded first so that the save starts from its present content and not from an
  // empty document.
  document.LoadFile(IniDocument::Headerless::kKeep);
  document.SetText(kSection, kInputKey, name);
  document.SaveFile();
}
