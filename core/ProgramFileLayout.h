// The bytes of a program file, big-endian: the header that controller-state files share with
// hosts' program files, then either a parameter list (FxCk: one float per record) or a chunk
// (FPCh: its byte count, then the chunk). A host's bank file of a plug-in that announces
// chunks (FBCh) shares the first 28 bytes, then has 128 bytes of its own (in format version 2
// the current program, then reserved bytes) before the chunk's byte count and the chunk.
#pragma once

#include <cstdint>

namespace ProgramFileLayout {

constexpr std::uint32_t kChunkMagic = 0x43636E4B;     // CcnK
constexpr std::uint32_t kProgramMagic = 0x4678436B;   // FxCk: a parameter list
constexpr std::uint32_t kChunkProgramMagic = 0x46504368;  // FPCh: a chunk
constexpr std::uint32_t kChunkBankMagic = 0x46424368;     // FBCh: a bank as one chunk
constexpr std::uint32_t kFormatVersion = 1;
constexpr std::uint32_t kLatestBankFormatVersion = 2;  // banks are written as version 1 or 2
constexpr int kProgramNameSize = 28;

// Offsets of the header fields.
constexpr int kChunkMagicOffset = 0;
constexpr int kByteSizeOffset = 4;
constexpr int kFormatMagicOffset = 8;
constexpr int kFormatVersionOffset = 12;
constexpr int kPluginIdOffset = 16;
constexpr int kPluginVersionOffset = 20;
constexpr int kParamCountOffset = 24;
constexpr int kProgramNameOffset = 28;
constexpr int kHeaderSize = 56;
constexpr int kValuesOffset = kHeaderSize;           // FxCk: the values
constexpr int kChunkSizeOffset = kHeaderSize;        // FPCh: the chunk's byte count
constexpr int kChunkDataOffset = kHeaderSize + 4;    // FPCh: the chunk

// Bank files (FBCh): the count at 24 is the bank's program count.
constexpr int kBankReservedSize = 128;
constexpr int kBankHeaderSize = kProgramNameOffset + kBankReservedSize;  // 156
constexpr int kBankChunkSizeOffset = kBankHeaderSize;  // then the chunk

static_assert(kBankHeaderSize == 156, "the published bank header is 156 bytes");
static_assert(kProgramNameOffset + kProgramNameSize == kHeaderSize, "the name field ends the header");

inline std::uint32_t ReadBigEndian(const std::uint8_t* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
         static_cast<std::uint32_t>(bytes[2]) << 8 | bytes[3];
}

}  // namespace ProgramFileLayout
