// Recognises and checks the three forms a saved state of the plug-in takes, and applies a
// sound one to a DeviceState:
// - a controller-state file: a program file with a parameter list (FxCk), as "Save Controller
//   State" and hosts write it: 33 values now, 25 in the older form hosts saved, 58 records in
//   the plug-in's older files;
// - a preset file with a chunk (FPCh), as hosts save the plug-in's program now that it
//   announces chunks;
// - a state chunk (effGetChunk's bytes): 276 bytes in the older 25-value form, 340 now.
#pragma once

#include <string>

class DeviceState;

enum class SavedStateKind { kControllerStateFile, kChunkPresetFile, kStateChunk };

struct SavedStateSummary {
  SavedStateKind kind = SavedStateKind::kStateChunk;
  int valueCount = 0;      // parameter values stored
  int viewStateCount = 0;  // the editor's view-state values stored (chunks only)
};

// Files larger than this are refused unread: the largest sound one is a few hundred bytes.
constexpr long kMaxSavedStateBytes = 1 << 20;

// Reads the file at path, checks it whole and applies its values to state. A file that cannot
// be read, is damaged or is not this plug-in's gives false, a one-line reason in error (no
// path, no final full stop), and leaves state unchanged.
bool ReadSavedState(const std::string& path, DeviceState& state, SavedStateSummary* summary, std::string* error);

// "controller-state file", "preset file with a state chunk", "state chunk".
const char* SavedStateKindName(SavedStateKind kind);
