/*
 * Loads a saved state into a DeviceState and reports what kind of data it was. The form of the
 * bytes picks one of two checkers, and values go into the state's plug-in object only after that
 * checker has accepted them. The summary is collected in a local and copied out at the end, so a
 * failed read leaves the caller's summary as it was.
 */
#include "tools/qmctl/SavedStateReader.h"

#include <cstdint>
#include <vector>

#include "core/IEffectBase.h"
#include "core/IStateChunkReader.h"
#include "core/SafeFile.h"
#include "tools/qmctl/DeviceState.h"

namespace {

// Paths as the command line gives them: UTF-8 on Linux, the system code page on Windows.
constexpr SafeFile::PathText kArgumentPathText = SafeFile::PathText::kSystemCodePage;

bool ReadOnce(const std::string& path, std::vector<std::uint8_t>* bytes, std::string* error) {
  std::string reason;
  switch (SafeFile::ReadWhole(path, kArgumentPathText, IStateChunkReader::kMaxSavedStateBytes, bytes, &reason)) {
    case SafeFile::ReadResult::kRead:
      return true;
    case SafeFile::ReadResult::kMissing:
      *error = "cannot be opened: " + reason;
      return false;
    // The sentence spells the size out, so it must follow a change of kMaxSavedStateBytes.
    case SafeFile::ReadResult::kTooLarge:
      *error = "is larger than any saved state (over 1 MiB)";
      return false;
    // Leaves the switch for the general read error below it.
    case SafeFile::ReadResult::kFailed:
      break;
  }
  *error = "cannot be read: " + reason;
  return false;
}

// Takes a file that CheckProgramFile has accepted and checks nothing again.
void ApplyProgramFile(const CheckedProgramFile& file, DeviceState& state, SavedStateSummary* summary) {
  IEffectBase& plugin = state.Plugin();
  if (file.HoldsChunk()) {
    plugin.ApplyStateRecord(file.chunk.record);
    summary->kind = file.form == CheckedProgramFile::Form::kBankChunk ? SavedStateKind::kChunkBankFile
                                                                       : SavedStateKind::kChunkPresetFile;
    summary->valueCount = static_cast<int>(file.chunk.record.values.size());
    summary->viewStateCount = static_cast<int>(file.chunk.record.viewState.size());
    summary->checked = "header, plug-in ID, chunk size, and in the chunk its counts, size and every value's range";
    return;
  }
  // A list with fewer values than the plug-in has sets those it holds; the rest keep theirs.
  for (std::size_t i = 0; i < file.normalized.size(); ++i) {
    // The position in the list is the parameter's index: three values set parameters 0 to 2.
    plugin.GetParam(static_cast<int>(i))->SetFromNormalized(file.normalized[i]);
  }
  summary->kind = SavedStateKind::kControllerStateFile;
  summary->valueCount = file.storedCount;
  summary->checked = "header, plug-in ID, size for its value count, every value within 0..1";
}

}  // namespace

// The empty name after the switch is reached only by a value that has no case.
const char* SavedStateKindName(SavedStateKind kind) {
  switch (kind) {
    case SavedStateKind::kControllerStateFile:
      return "controller-state file";
    case SavedStateKind::kChunkPresetFile:
      return "preset file with a state chunk";
    case SavedStateKind::kChunkBankFile:
      return "bank file with a state chunk";
    case SavedStateKind::kStateChunk:
      return "state chunk";
  }
  return "";
}

bool ReadSavedState(const std::string& path, DeviceState& state, SavedStateSummary* summary, std::string* error) {
  // Read once; the checks and the values applied come from these same bytes.
  std::vector<std::uint8_t> bytes;
  if (!ReadOnce(path, &bytes, error)) return false;
  if (bytes.empty()) {
    *error = "is empty";
    return false;
  }
  SavedStateSummary found;
  found.byteCount = bytes.size();
  // Whatever does not look like a program file is tried as a bare state chunk, so a foreign file
  // is refused with the error from CheckStateChunk.
  if (IStateChunkReader::LooksLikeProgramFile(bytes.data(), bytes.size())) {
    CheckedProgramFile file;
    if (!IStateChunkReader::CheckProgramFile(bytes.data(), bytes.size(), state.Plugin(), &file, error)) return false;
    ApplyProgramFile(file, state, &found);
  } else {
    CheckedStateChunk chunk;
    if (!IStateChunkReader::CheckStateChunk(bytes.data(), bytes.size(), state.Plugin(), &chunk, error)) return false;
    // Such a chunk passes the check but carries no settings. Accepting it would present the
    // defaults in state as if the file had held them.
    if (chunk.headerOnly) {
      *error = "is an empty bank chunk: it holds no settings";
      return false;
    }
    state.Plugin().ApplyStateRecord(chunk.record);
    found.kind = SavedStateKind::kStateChunk;
    found.valueCount = static_cast<int>(chunk.record.values.size());
    found.viewStateCount = static_cast<int>(chunk.record.viewState.size());
    found.checked = chunk.version == 0 ? "its counts, size and every value's range (an older chunk without the tag)"
                                       : "tag, version, counts, size and every value's range";
  }
  *summary = found;
  return true;
}
