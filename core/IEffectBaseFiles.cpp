// Program files of IEffectBase: written in the parameter-list form, every record's
// normalised value as a big-endian float after a 56-byte header; read in that form with any
// whole count, or as a host's preset or bank file holding this plug-in's chunk.
#include <cstring>
#include <string>
#include <vector>

#include "core/IEffectBase.h"
#include "core/IStateChunkReader.h"
#include "core/ProgramFileLayout.h"
#include "core/SafeFile.h"
#include "core/TextCopy.h"

namespace {
using namespace ProgramFileLayout;

void PutBigEndian(IStateChunk& chunk, std::uint32_t value) {
  const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
                                 static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
  chunk.PutBytes(bytes, 4);
}

// "The file is cut short: ..." from the reader's "is cut short: ...".
std::string Sentence(const std::string& predicate) {
  std::string text = "The file " + predicate;
  if (!text.empty() && text.back() != '.') text += '.';
  return text;
}
}  // namespace

bool IEffectBase::SaveStateToFile(const char* path, std::string* failure) {
  std::string ignored;
  std::string& why = failure ? *failure : ignored;
  why.clear();
  if (!path || path[0] == '\0') {
    why = "No file was chosen.";
    return false;
  }
  IStateChunk file;
  {
    // The values are taken under the lock; the file is written after it is let go.
    ScopedLock lock(this);
    PutBigEndian(file, kChunkMagic);
    PutBigEndian(file, 0);  // byte size: left 0, as readers of this format expect
    PutBigEndian(file, kProgramMagic);
    PutBigEndian(file, kFormatVersion);
    PutBigEndian(file, static_cast<std::uint32_t>(uniqueId_));
    PutBigEndian(file, static_cast<std::uint32_t>(DecimalVersion()));
    PutBigEndian(file, static_cast<std::uint32_t>(NumParams()));
    char name[kProgramNameSize] = {};
    CopyText(name, PresetNameAt(currentPreset_));
    file.PutBytes(name, kProgramNameSize);
    for (const IEffectParam& param : params_) {
      const float value = static_cast<float>(param.NormalizedValue());
      std::uint32_t bits;
      std::memcpy(&bits, &value, 4);
      PutBigEndian(file, bits);
    }
  }
  if (file.Size() != kHeaderSize + 4 * NumParams()) {
    why = "There was not enough memory to build the file.";
    return false;
  }
  std::string reason;
  if (!SafeFile::Replace(path, SafeFile::PathText::kSystemCodePage, file.Data(), static_cast<std::size_t>(file.Size()),
                         SafeFile::Flush::kToDisk, &reason)) {
    why = "The file could not be written: " + reason + ".";
    return false;
  }
  return true;
}

bool IEffectBase::LoadStateFromFile(const char* path, std::string* refusal) {
  std::string ignored;
  std::string& why = refusal ? *refusal : ignored;
  why.clear();
  if (!path || path[0] == '\0') {
    why = "No file was chosen.";
    return false;
  }
  // Read once, checked whole, then applied from the same bytes.
  std::vector<std::uint8_t> bytes;
  std::string reason;
  switch (SafeFile::ReadWhole(path, SafeFile::PathText::kSystemCodePage, IStateChunkReader::kMaxSavedStateBytes,
                              &bytes, &reason)) {
    case SafeFile::ReadResult::kRead:
      break;
    case SafeFile::ReadResult::kTooLarge:
      why = Sentence("is larger than any saved state (over 1 MiB)");
      return false;
    default:
      why = "The file could not be opened: " + reason + ".";
      return false;
  }
  if (bytes.empty()) {
    why = Sentence("is empty: it holds no values");
    return false;
  }
  CheckedProgramFile checked;
  if (!IStateChunkReader::CheckProgramFile(bytes.data(), bytes.size(), *this, &checked, &reason)) {
    why = Sentence(reason);
    return false;
  }
  {
    ScopedLock lock(this);
    if (checked.HoldsChunk()) {
      ApplyStateRecord(checked.chunk.record);
    } else {
      // A file with fewer values than the plug-in has sets those it holds; the rest keep theirs.
      for (std::size_t i = 0; i < checked.normalized.size(); ++i) params_[i].SetFromNormalized(checked.normalized[i]);
    }
    ModifyCurrentPreset(checked.programName.c_str());
    SelectPreset(currentPreset_);
  }
  AnnounceAllParameters();
  return true;
}
