// Program files of IEffectBase: the parameter-list form, every record's normalised value as
// a big-endian float after a 56-byte header.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/IEffectBase.h"
#include "core/ProgramFileLayout.h"
#include "core/TextCopy.h"

namespace {
using namespace ProgramFileLayout;

void PutBigEndian(IStateChunk& chunk, std::uint32_t value) {
  const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
                                 static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
  chunk.PutBytes(bytes, 4);
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
}  // namespace

bool IEffectBase::SaveStateToFile(const char* path) {
  if (!path || path[0] == '\0') return false;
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
  if (file.Size() != kHeaderSize + 4 * NumParams()) return false;

  std::unique_ptr<std::FILE, FileCloser> out(std::fopen(path, "wb"));
  if (!out) return false;
  const bool written = std::fwrite(file.Data(), 1, static_cast<std::size_t>(file.Size()), out.get()) ==
                       static_cast<std::size_t>(file.Size());
  return std::fclose(out.release()) == 0 && written;
}

bool IEffectBase::LoadStateFromFile(const char* path, std::string* refusal) {
  std::string ignored;
  std::string& why = refusal ? *refusal : ignored;
  why.clear();
  if (!path || path[0] == '\0') {
    why = "No file was chosen.";
    return false;
  }
  std::unique_ptr<std::FILE, FileCloser> in(std::fopen(path, "rb"));
  if (!in) {
    why = "The file could not be opened.";
    return false;
  }

  // Only the header and at most this plug-in's own values are read; a longer file's rest is
  // ignored, so a huge file costs no more than a fitting one.
  if (std::fseek(in.get(), 0, SEEK_END) != 0) {
    why = "The file could not be read.";
    return false;
  }
  const long fileSize = std::ftell(in.get());
  if (fileSize < kValuesOffset) {
    why = "The file is too short to be a program file.";
    return false;
  }
  const long wanted = kValuesOffset + 4L * NumParams();
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(fileSize < wanted ? fileSize : wanted));
  if (std::fseek(in.get(), 0, SEEK_SET) != 0 ||
      std::fread(bytes.data(), 1, bytes.size(), in.get()) != bytes.size()) {
    why = "The file could not be read.";
    return false;
  }
  in.reset();

  const std::uint8_t* data = bytes.data();
  if (ReadBigEndian(data + kChunkMagicOffset) != kChunkMagic ||
      ReadBigEndian(data + kFormatMagicOffset) != kProgramMagic) {
    why = "The file is not a program file with a list of parameter values.";
    return false;
  }
  if (ReadBigEndian(data + kFormatVersionOffset) != kFormatVersion) {
    why = "The program file has a format version this plug-in does not know.";
    return false;
  }
  if (ReadBigEndian(data + kPluginIdOffset) != static_cast<std::uint32_t>(uniqueId_)) {
    why = "The program file belongs to another plug-in.";
    return false;
  }
  // Files with fewer values than ours (a host's own, with its parameter count) load the
  // values they have; the rest keep their settings. Values never come from past the end.
  const std::uint32_t stored = ReadBigEndian(data + kParamCountOffset);
  const long present = (static_cast<long>(bytes.size()) - kValuesOffset) / 4;
  const int count = static_cast<int>(stored < static_cast<std::uint32_t>(present) ? stored : present);
  char name[kProgramNameSize + 1] = {};
  std::memcpy(name, data + kProgramNameOffset, kProgramNameSize);

  {
    ScopedLock lock(this);
    for (int i = 0; i < count; ++i) {
      const std::uint32_t bits = ReadBigEndian(data + kValuesOffset + 4 * i);
      float value;
      std::memcpy(&value, &bits, 4);
      params_[static_cast<std::size_t>(i)].SetFromNormalized(value);
    }
    ModifyCurrentPreset(name);
    SelectPreset(currentPreset_);
  }
  AnnounceAllParameters();
  return true;
}
