// Program files of IEffectBase: the parameter-list form, every record's normalised value as
// a big-endian float after a 56-byte header.
#include <cstdio>
#include <cstring>

#include "core/IEffectBase.h"
#include "core/TextCopy.h"

namespace {
constexpr std::uint32_t kChunkMagic = 0x43636E4B;   // CcnK
constexpr std::uint32_t kProgramMagic = 0x4678436B; // FxCk
constexpr std::uint32_t kFormatVersion = 1;
constexpr int kProgramNameSize = 28;
constexpr int kHeaderSize = 56;
constexpr int kValuesOffset = 56;

void PutBigEndian(IStateChunk& chunk, std::uint32_t value) {
  const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
                                 static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
  chunk.PutBytes(bytes, 4);
}

std::uint32_t GetBigEndian(const std::uint8_t* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
         static_cast<std::uint32_t>(bytes[2]) << 8 | bytes[3];
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
}  // namespace

bool IEffectBase::SaveStateToFile(const char* path) {
  if (!path || path[0] == '\0') return false;
  ScopedLock lock(this);
  IStateChunk file;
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
  if (file.Size() != kHeaderSize + 4 * NumParams()) return false;

  std::unique_ptr<std::FILE, FileCloser> out(std::fopen(path, "wb"));
  if (!out) return false;
  const bool written = std::fwrite(file.Data(), 1, static_cast<std::size_t>(file.Size()), out.get()) ==
                       static_cast<std::size_t>(file.Size());
  return std::fclose(out.release()) == 0 && written;
}

bool IEffectBase::LoadStateFromFile(const char* path) {
  if (!path || path[0] == '\0') return false;
  std::unique_ptr<std::FILE, FileCloser> in(std::fopen(path, "rb"));
  if (!in) return false;

  // Only the header and this plug-in's own values are read; a longer file's rest is ignored,
  // so a huge file costs no more than a fitting one.
  const long needed = kValuesOffset + 4L * NumParams();
  if (std::fseek(in.get(), 0, SEEK_END) != 0) return false;
  const long fileSize = std::ftell(in.get());
  if (fileSize < needed) return false;  // also refuses files that end inside the values
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(needed));
  if (std::fseek(in.get(), 0, SEEK_SET) != 0 ||
      std::fread(bytes.data(), 1, bytes.size(), in.get()) != bytes.size()) {
    return false;
  }
  in.reset();

  const std::uint8_t* data = bytes.data();
  if (GetBigEndian(data) != kChunkMagic || GetBigEndian(data + 12) != kFormatVersion ||
      GetBigEndian(data + 16) != static_cast<std::uint32_t>(uniqueId_) || GetBigEndian(data + 8) != kProgramMagic) {
    return false;
  }
  char name[kProgramNameSize + 1] = {};
  std::memcpy(name, data + 28, kProgramNameSize);

  ScopedLock lock(this);
  for (int i = 0; i < NumParams(); ++i) {
    const std::uint32_t bits = GetBigEndian(data + kValuesOffset + 4 * i);
    float value;
    std::memcpy(&value, &bits, 4);
    params_[static_cast<std::size_t>(i)].SetFromNormalized(value);
  }
  ModifyCurrentPreset(name);
  SelectPreset(currentPreset_);
  RefreshHostDisplay();
  return true;
}
