// The one reader of the plug-in's saved states: state chunks (effSetChunk's bytes, with or
// without the tag of older states) and program files (a parameter list, FxCk, or a chunk,
// FPCh). Every check runs over the whole input before anything changes: the tag and version
// where there is a tag, the counts, the sizes and every value's range. A checked input is
// returned as plain values, which IEffectBase applies in one step; a refused one leaves a
// one-line reason that reads after the input's name ("... is cut short: 200 bytes where its
// header calls for 340") and changes nothing. The plug-in, qmctl and the fuzz targets all use
// these checks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class IEffectBase;
class IStateChunk;

// A state record that passed every check.
struct CheckedStateRecord {
  std::vector<double> viewState;  // the editor's view-state values stored, in order
  std::vector<double> values;     // plain values of records 0, 1, ...: the first run, then the second
  int firstRun = 0;               // how many of values the first run held
  int end = -1;                   // the position just after the record
};

// A whole state chunk that passed every check.
struct CheckedStateChunk {
  int version = 0;          // 0: a chunk without the tag, read from its first byte
  bool headerOnly = false;  // the tagged header alone: a bank without presets, holding no values
  CheckedStateRecord record;
};

// A whole program file (or a host's bank file of this plug-in's chunk) that passed every check.
struct CheckedProgramFile {
  enum class Form { kParameterList, kChunk, kBankChunk };
  Form form = Form::kParameterList;
  int storedCount = 0;            // FxCk: the values the file holds (N)
  std::vector<float> normalized;  // FxCk: the values for records 0 .. min(N, own records) - 1
  std::string programName;        // the 28-byte name field up to its first zero byte; empty for a bank
  CheckedStateChunk chunk;        // FPCh, FBCh: the chunk it holds

  bool HoldsChunk() const { return form != Form::kParameterList; }
};

namespace IStateChunkReader {

// Program files larger than this are refused unread: the largest sound one is a few hundred
// bytes.
constexpr std::size_t kMaxSavedStateBytes = 1 << 20;

// The state record at position: counts within plugin's own (first run, second run and the
// view-state values a chunk carries), enough bytes for all of them, every view-state value
// finite and every parameter value finite, within its parameter's range and whole for stepped
// kinds. Bytes after the record are allowed (a preset bank's next slot follows).
bool CheckStateRecord(const IStateChunk& chunk, int position, IEffectBase& plugin, CheckedStateRecord* record,
                      std::string* reason);

// A whole chunk: the tagged header (version kChunkVersion) then one state record, or the
// header alone, or, without the tag, one state record from the first byte. Nothing may follow
// the record. Bank chunks with presets are read slot by slot instead (IEffectBase).
bool CheckStateChunk(const IStateChunk& chunk, IEffectBase& plugin, CheckedStateChunk* checked, std::string* reason);
bool CheckStateChunk(const std::uint8_t* bytes, std::size_t size, IEffectBase& plugin, CheckedStateChunk* checked,
                     std::string* reason);

// A whole program file of this plug-in: CcnK, format version 1, this plug-in's ID, then
// - FxCk: N at least 1 and exactly 56 + 4 x N bytes, every value a float from 0 to 1;
// - FPCh: the chunk's byte count, exactly that many bytes after it, and a chunk that
//   CheckStateChunk accepts and that holds values (not the header alone).
// A host's bank file (FBCh, format version 1 or 2, this plug-in's ID) is read as the program
// its chunk holds, under the same checks as FPCh; its chunk's byte count follows the 156-byte
// bank header. Banks of parameter lists (FxBk) are not this plug-in's and are refused.
bool CheckProgramFile(const std::uint8_t* bytes, std::size_t size, IEffectBase& plugin, CheckedProgramFile* checked,
                      std::string* reason);

// True when bytes begin like a program file (CcnK); anything else is read as a chunk.
bool LooksLikeProgramFile(const std::uint8_t* bytes, std::size_t size);

}  // namespace IStateChunkReader
