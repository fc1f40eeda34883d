// Reads a saved state of the plug-in once, checks it whole with the plug-in's own reader and
// applies a sound one to a DeviceState. Three forms:
// - a controller-state file: a program file with a parameter list (FxCk), as "Save Controller
//   State" and hosts write it: any whole count of values (58 records, 33 from the last build,
//   25 from a host);
// - a preset file with a chunk (FPCh), as hosts save the plug-in's program now that it
//   announces chunks;
// - a bank file with a chunk (FBCh), as hosts save the plug-in's bank, read as the program
//   its chunk holds;
// - a state chunk (effGetChunk's bytes), with or without the tag older states lack.
#pragma once

#include <cstddef>
#include <string>

class DeviceState;

enum class SavedStateKind { kControllerStateFile, kChunkPresetFile, kChunkBankFile, kStateChunk };

struct SavedStateSummary {
  SavedStateKind kind = SavedStateKind::kStateChunk;
  int valueCount = 0;           // parameter values stored
  int viewStateCount = 0;       // the editor's view-state values stored (chunks only)
  std::size_t byteCount = 0;    // the bytes read, once
  const char* checked = "";     // what was checked before the values were applied
};

// Reads the file at path, checks it whole and applies its values to state. A file that cannot
// be read, is damaged or is not this plug-in's gives false, a one-line reason in error (no
// path, no final full stop), and leaves state unchanged.
bool ReadSavedState(const std::string& path, DeviceState& state, SavedStateSummary* summary, std::string* error);

// "controller-state file", "preset file with a state chunk", "bank file with a state chunk",
// "state chunk".
const char* SavedStateKindName(SavedStateKind kind);
