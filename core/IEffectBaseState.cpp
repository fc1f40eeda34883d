// State chunks and the preset list of IEffectBase.
#include <cstdio>
#include <cstring>

#include "core/IEditorResize.h"
#include "core/IEffectBase.h"
#include "core/TextCopy.h"
#include "core/Trace.h"

namespace {
// Serves both as the text NextUserPresetName searches for and as the prefix it writes, so
// generated names are found by the next count.
constexpr const char* kUserPresetName = "user preset";
constexpr const char* kEmptyPresetName = "Empty";
}  // namespace

// Clears the chunk first, so the header sits at offset 0 and whatever the caller writes next
// follows it.
void IEffectBase::WriteChunkHeader(IStateChunk& chunk) {
  chunk.Clear();
  chunk.PutInt(kChunkTag);
  chunk.PutInt(kChunkVersion);
}

// Returns the stored version, or 0 when the tag is absent, differs, or the version is cut off.
// With a wrong tag *position keeps its old value; with a missing version it turns negative.
int IEffectBase::ReadChunkHeader(const IStateChunk& chunk, int* position) {
  std::int32_t tag = 0;
  const int afterTag = chunk.GetInt(&tag, *position);
  if (afterTag < 0 || tag != kChunkTag) return 0;
  std::int32_t version = 0;
  *position = chunk.GetInt(&version, afterTag);
  return *position < 0 ? 0 : version;
}

// Writes three counts, then the editor's view values, then the parameter values, all as doubles.
// The first failed write stops the rest and returns false, which can leave a partial record in the
// chunk.
bool IEffectBase::SerializeParams(IStateChunk& chunk) {
  ScopedLock lock(this);
  const int extensionCount = editorResize_ ? editorResize_->ViewStateParamCount() : 0;
  bool ok = chunk.PutInt(firstRunCount_) && chunk.PutInt(secondRunCount_) && chunk.PutInt(extensionCount);
  for (int i = 0; ok && i < extensionCount; ++i) ok = chunk.PutDouble(editorResize_->ViewStateValue(i));
  const int end = firstRunCount_ + secondRunCount_;
  for (int i = 0; ok && i < end; ++i) {
    // A missing parameter is written as 0.0 rather than skipped, so the number of doubles still
    // matches the counts written ahead of them.
    const IEffectParam* param = GetParam(i);
    const double value = param ? param->Value() : 0.0;
    ok = chunk.PutDouble(value) && chunk.Size() > 0;
    QMC_TRACE("IEffectBase::SerializeParams", "%d %s %f", i, param ? param->Name() : "", value);
  }
  return ok;
}

// The whole record is checked before any value is applied, so a refused one changes nothing and
// gives -1. On success the result is the offset just past the record.
int IEffectBase::UnserializeParams(const IStateChunk& chunk, int position) {
  CheckedStateRecord record;
  std::string reason;
  if (!IStateChunkReader::CheckStateRecord(chunk, position, *this, &record, &reason)) return -1;
  ApplyStateRecord(record);
  return record.end;
}

// Expects a record that has already passed the reader's check. Its lists may be shorter or longer
// than what the plug-in has: surplus values are ignored, and parameters without a stored value
// keep theirs.
void IEffectBase::ApplyStateRecord(const CheckedStateRecord& record) {
  ScopedLock lock(this);
  if (editorResize_) {
    const int own = editorResize_->ViewStateParamCount();
    for (int i = 0; i < own && i < static_cast<int>(record.viewState.size()); ++i) {
      editorResize_->RestoreViewStateValue(i, record.viewState[static_cast<std::size_t>(i)]);
    }
  }
  for (int i = 0; i < static_cast<int>(record.values.size()) && i < NumParams(); ++i) {
    IEffectParam& param = params_[static_cast<std::size_t>(i)];
    QMC_TRACE("IEffectBase::UnserializeParams", "%d %s %f", i, param.Name(), param.Value());
    param.SetClamped(record.values[static_cast<std::size_t>(i)]);
  }
  // Runs after all values are in place, so a handler that looks at other parameters sees the
  // restored set and not a mix. Parameters the record did not cover are announced too.
  for (int i = 0; i < NumParams(); ++i) OnParameterChanged(i, kChangeFromRestore);
}

IEffectBase::ChunkRestore IEffectBase::RestoreStateChunk(const IStateChunk& chunk, bool bank, std::string* reason) {
  std::string ignored;
  std::string& why = reason ? *reason : ignored;
  ScopedLock lock(this);
  int position = 0;
  const int version = ReadChunkHeader(chunk, &position);
  // Only a bank of the current version, for a plug-in with presets, is read as a preset list.
  // Anything else, including a bank of another version, is tried as a single state from the start
  // of the chunk.
  if (bank && NumPresets() > 0 && version == kChunkVersion) {
    if (UnserializePresets(chunk, position) < 0) {
      why = "is a preset bank that is cut short or damaged";
      return ChunkRestore::kRefused;
    }
    return ChunkRestore::kRestored;
  }
  CheckedStateChunk checked;
  if (!IStateChunkReader::CheckStateChunk(chunk, *this, &checked, &why)) return ChunkRestore::kRefused;
  if (checked.headerOnly) {
    // A bank without presets is the header alone; a program chunk always holds a record.
    if (bank) return ChunkRestore::kNoValues;
    why = "is a chunk header without values";
    return ChunkRestore::kRefused;
  }
  ApplyStateRecord(checked.record);
  // Copies the restored values into the current preset, so selecting it again does not bring back
  // the old ones. The null name keeps its present name.
  ModifyCurrentPreset(nullptr);
  return ChunkRestore::kRestored;
}

// Each preset is its name, one flag byte and, if the flag is 1, its state. Neither the number of
// presets nor a state's length is added here, so the reader must walk the list in the same order.
bool IEffectBase::SerializePresets(IStateChunk& chunk) {
  bool ok = true;
  for (std::size_t i = 0; ok && i < presets_.size(); ++i) {
    IPresetRecord& preset = *presets_[i];
    chunk.PutText(preset.name);
    QMC_TRACE("IEffectBase::SerializePresets", "%d %s", static_cast<int>(i), preset.name);
    const std::uint8_t initialised = preset.initialised ? 1 : 0;
    chunk.PutBytes(&initialised, 1);
    if (preset.initialised) chunk.PutBytes(preset.state.Data(), preset.state.Size());
    ok = chunk.Size() > 0;
  }
  return ok;
}

// Reads as many presets as the plug-in has. A negative position marks failure, ends the loop and
// becomes the result.
int IEffectBase::UnserializePresets(const IStateChunk& chunk, int position) {
  for (std::size_t i = 0; i < presets_.size() && position >= 0; ++i) {
    IPresetRecord& preset = *presets_[i];
    std::int32_t nameLength = 0;
    position = chunk.GetInt(&nameLength, position);
    // Names longer than the slot holds are cut; the reader still skips the whole stored name.
    char name[IPresetRecord::kNameSize] = {};
    if (position >= 0 && nameLength > 0) {
      // Compares with the bytes left instead of adding nameLength to position, which could
      // overflow for a huge stored length. With 30 bytes and position 20, a length of 12 exceeds
      // the 10 left and fails.
      if (nameLength <= chunk.Size() - position) {
        const int kept = nameLength < IPresetRecord::kNameSize ? nameLength : IPresetRecord::kNameSize - 1;
        chunk.GetBytes(name, kept, position);
        position += nameLength;
      } else {
        position = -1;
      }
    }
    CopyText(preset.name, name);
    QMC_TRACE("IEffectBase::UnserializePresets", "%d %s", static_cast<int>(i), preset.name);

    std::uint8_t initialised = 0;
    position = chunk.GetBytes(&initialised, 1, position);
    if (position < 0) break;
    preset.initialised = initialised != 0;
    if (preset.initialised) {
      // The live plug-in is the workspace: the state is loaded into it, then written back out as
      // the preset's own copy. If loading fails, the preset keeps its earlier state.
      const int next = ReadState(chunk, position);
      if (next > 0) {
        preset.state.Clear();
        WriteState(preset.state);
      }
      position = next;
    }
  }
  // The loop leaves the last loaded preset's values in the plug-in, so the current preset is
  // loaded again.
  SelectPreset(currentPreset_);
  return position;
}

void IEffectBase::ModifyCurrentPreset(const char* name) {
  if (currentPreset_ < 0 || currentPreset_ >= NumPresets()) return;
  IPresetRecord& preset = *presets_[static_cast<std::size_t>(currentPreset_)];
  preset.state.Clear();
  QMC_TRACE("IEffectBase::ModifyCurrentPreset", "%d %s", currentPreset_, preset.name);
  WriteState(preset.state);
  if (name && name[0] != '\0') CopyText(preset.name, name);
}

// Loads an initialised preset into the plug-in. An uninitialised one works the other way: it takes
// a generated name and captures the present values, so nothing audible has to change. The current
// index moves only on success.
bool IEffectBase::SelectPreset(int index) {
  if (index < 0 || index >= NumPresets()) return false;
  IPresetRecord& preset = *presets_[static_cast<std::size_t>(index)];
  bool ok;
  if (preset.initialised) {
    ok = ReadState(preset.state, 0) > 0;
  } else {
    preset.initialised = true;
    NextUserPresetName(preset.name, IPresetRecord::kNameSize);
    ok = WriteState(preset.state);
  }
  if (ok) {
    currentPreset_ = index;
    OnPresetListChanged();
    RefreshEditorControls();
  }
  return ok;
}

const char* IEffectBase::PresetNameAt(int index) const {
  if (index < 0 || index >= NumPresets()) return "";
  return presets_[static_cast<std::size_t>(index)]->name;
}

// Every slot filled gets the same live state. Marking a slot initialised is what makes the next
// pass move on to another, and the work ends early when none is left.
void IEffectBase::FillEmptyPresets(const char* name, int count) {
  for (int n = 0; n < count; ++n) {
    IPresetRecord* slot = nullptr;
    for (auto& preset : presets_) {
      if (!preset->initialised) {
        slot = preset.get();
        break;
      }
    }
    if (!slot) return;
    slot->initialised = true;
    CopyText(slot->name, name ? name : kEmptyPresetName);
    WriteState(slot->state);
  }
}

// Numbers by counting names that contain the prefix anywhere: with "Bright", "user preset 1" and
// "user preset 2" the result is "user preset 3".
void IEffectBase::NextUserPresetName(char* text, int capacity) const {
  if (!text || capacity <= 0) return;
  int count = 0;
  for (const auto& preset : presets_) {
    if (std::strstr(preset->name, kUserPresetName)) ++count;
  }
  std::snprintf(text, static_cast<std::size_t>(capacity), "%s %d", kUserPresetName, count + 1);
}
