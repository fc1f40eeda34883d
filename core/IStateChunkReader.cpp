/*
 * Checks saved state bytes against a plug-in and turns them into plain results that a caller can
 * apply. CheckProgramFile tests the file header, then hands the body either to the parameter-list
 * check or, through CheckChunkInFile, to CheckStateChunk and CheckStateRecord. Results are built
 * in a local object and moved out only on success, so a refused input leaves the caller's result
 * as it was. Reasons are predicates such as "is cut short", so that outer checks and callers can
 * put a subject in front.
 */
#include "core/IStateChunkReader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/IEditorResize.h"
#include "core/IEffectBase.h"
#include "core/IStateChunk.h"
#include "core/ProgramFileLayout.h"

namespace IStateChunkReader {
namespace {

using namespace ProgramFileLayout;

// The same text on every target for NaN and the infinities.
std::string Number(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  char text[32];
  // %g keeps six significant digits, so even a long negative exponent form fits the 32 bytes.
  std::snprintf(text, sizeof(text), "%g", value);
  return text;
}

// Takes the top byte first: 0x41420043 gives "AB?C". Bytes from 0x80 up become '?' whether char is
// signed or not, because they fail one or the other of the two limits.
std::string FourLetters(std::uint32_t code) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const char letter = static_cast<char>(code >> shift);
    text += (letter >= 0x20 && letter < 0x7F) ? letter : '?';
  }
  return text;
}

// Call only with sizes that differ. 60 bytes against 64 reads as cut short; 70 against 64 reads as
// 6 bytes after the end.
std::string SizeMismatch(std::size_t actual, std::size_t expected) {
  if (actual < expected) {
    return "is cut short: " + std::to_string(actual) + " bytes where its header calls for " + std::to_string(expected);
  }
  return "has " + std::to_string(actual - expected) + " bytes after its end";
}

std::string Who(IEffectParam& param, int index) {
  return param.Name()[0] ? std::string("'") + param.Name() + "'" : "record " + std::to_string(index);
}

// A stored plain value must be one the plug-in could have written: finite, inside the
// parameter's range and, for stepped parameters, whole.
bool CheckPlainValue(IEffectParam& param, int index, double value, std::string* reason) {
  // The finite test is needed for NaN, which compares false with both limits and would otherwise
  // pass. The limits themselves are accepted.
  if (!std::isfinite(value) || value < param.Minimum() || value > param.Maximum()) {
    *reason = "is damaged: the value of " + Who(param, index) + " is " + Number(value) + ", outside " +
              Number(param.Minimum()) + ".." + Number(param.Maximum());
    return false;
  }
  // Applies to every kind but kParamDouble: 2.0 passes and 2.5 is refused.
  if (param.Kind() != kParamDouble && value != std::floor(value)) {
    *reason = "is damaged: the value of " + Who(param, index) + " is " + Number(value) + ", not a whole number";
    return false;
  }
  return true;
}

// Bounds the counts before they size any buffer or enter any sum. Counts below the plug-in's own
// are accepted, so a chunk with fewer values still loads.
bool CheckCounts(std::int32_t firstRun, std::int32_t secondRun, std::int32_t viewStates, IEffectBase& plugin,
                 std::string* reason) {
  const int ownFirst = plugin.FirstRunParamCount();
  const int ownSecond = plugin.SecondRunParamCount();
  if (firstRun < 0 || firstRun > ownFirst || secondRun < 0 || secondRun > ownSecond) {
    *reason = "holds " + std::to_string(firstRun) + " and " + std::to_string(secondRun) +
              " values; a state chunk of this plug-in holds at most " + std::to_string(ownFirst) + " and " +
              std::to_string(ownSecond);
    return false;
  }
  if (viewStates < 0 || viewStates > IEditorResize::kViewStateParamCount) {
    *reason = "holds " + std::to_string(viewStates) + " view-state values; the editor keeps " +
              std::to_string(IEditorResize::kViewStateParamCount);
    return false;
  }
  return true;
}

}  // namespace

bool CheckStateRecord(const IStateChunk& chunk, int position, IEffectBase& plugin, CheckedStateRecord* record,
                      std::string* reason) {
  std::int32_t firstRun = 0, secondRun = 0, viewStates = 0;
  // A failed read gives -1, which makes the next reads fail too, so the single test below covers
  // all three counts.
  position = chunk.GetInt(&firstRun, position);
  position = chunk.GetInt(&secondRun, position);
  position = chunk.GetInt(&viewStates, position);
  if (position < 0) {
    *reason = "is cut short inside its value counts";
    return false;
  }
  if (!CheckCounts(firstRun, secondRun, viewStates, plugin, reason)) return false;
  // Position now stands after the three counts. Starting at 0 with 3 view-state values and runs of
  // 2 and 1, the record needs 12 + 8 * 6 = 60 bytes. Bytes beyond that are not refused here;
  // CheckStateChunk compares the end with the chunk's size.
  const long long needed = static_cast<long long>(position) + 8LL * (viewStates + firstRun + secondRun);
  if (needed > chunk.Size()) {
    *reason = SizeMismatch(static_cast<std::size_t>(chunk.Size()), static_cast<std::size_t>(needed));
    return false;
  }
  CheckedStateRecord found;
  found.viewState.resize(static_cast<std::size_t>(viewStates));
  for (int i = 0; i < viewStates; ++i) {
    double& value = found.viewState[static_cast<std::size_t>(i)];
    // The size test above guarantees that every double lies inside the data, so the reads in both
    // loops go untested.
    position = chunk.GetDouble(&value, position);
    if (!std::isfinite(value)) {
      *reason = "is damaged: view-state value " + std::to_string(i) + " is " + Number(value);
      return false;
    }
  }
  const int count = firstRun + secondRun;
  found.values.resize(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    double& value = found.values[static_cast<std::size_t>(i)];
    position = chunk.GetDouble(&value, position);
    // Values are numbered through both runs without a gap: with runs of 2 and 1, the second run's
    // only value is checked against parameter 2.
    IEffectParam* param = plugin.GetParam(i);
    if (!param) {  // the counts allow no more records than the plug-in has; kept for safety
      *reason = "holds a value for record " + std::to_string(i) + ", which this plug-in does not have";
      return false;
    }
    if (!CheckPlainValue(*param, i, value, reason)) return false;
  }
  found.firstRun = firstRun;
  found.end = position;
  *record = std::move(found);
  return true;
}

bool CheckStateChunk(const IStateChunk& chunk, IEffectBase& plugin, CheckedStateChunk* checked,
                     std::string* reason) {
  int position = 0;
  const int version = IEffectBase::ReadChunkHeader(chunk, &position);
  if (position < 0) {
    *reason = "is cut short inside its chunk header";
    return false;
  }
  // Position 0 means no tag was found. Such bytes skip the version test and are tried as a bare
  // record from the first byte.
  if (position > 0 && version != IEffectBase::kChunkVersion) {
    *reason = "is a state chunk of a version this plug-in does not know";
    return false;
  }
  CheckedStateChunk found;
  found.version = version;
  // A header with nothing after it is accepted with an empty record, so callers must look at
  // headerOnly before using the values.
  if (position > 0 && position == chunk.Size()) {
    found.headerOnly = true;
    *checked = std::move(found);
    return true;
  }
  if (!CheckStateRecord(chunk, position, plugin, &found.record, reason)) {
    // Without the tag the bytes may be anything: say so first.
    if (position == 0) *reason = "is not a state chunk of this plug-in: read as one, it " + *reason;
    return false;
  }
  // CheckStateRecord has already refused a record longer than the chunk, so a difference here
  // means bytes left over.
  if (found.record.end != chunk.Size()) {
    *reason = SizeMismatch(static_cast<std::size_t>(chunk.Size()), static_cast<std::size_t>(found.record.end));
    if (position == 0) *reason = "is not a state chunk of this plug-in: read as one, it " + *reason;
    return false;
  }
  *checked = std::move(found);
  return true;
}

bool CheckStateChunk(const std::uint8_t* bytes, std::size_t size, IEffectBase& plugin, CheckedStateChunk* checked,
                     std::string* reason) {
  IStateChunk chunk;
  // IStateChunk counts in int, so the size is tested before the cast.
  if (size > 0x7fffffff || !chunk.PutBytes(bytes, static_cast<int>(size))) {
    *reason = "cannot be held in memory";
    return false;
  }
  return CheckStateChunk(chunk, plugin, checked, reason);
}

// Tests the magic alone; a true result says nothing about the rest of the file. The size test
// comes first so that the four bytes are there to read.
bool LooksLikeProgramFile(const std::uint8_t* bytes, std::size_t size) {
  return size >= 4 && ReadBigEndian(bytes + kChunkMagicOffset) == kChunkMagic;
}

namespace {

// Relies on CheckProgramFile having made sure that the whole header is present, since the count is
// read without a size test.
bool CheckParameterList(const std::uint8_t* bytes, std::size_t size, IEffectBase& plugin,
                        CheckedProgramFile* found, std::string* reason) {
  const std::uint32_t stored = ReadBigEndian(bytes + kParamCountOffset);
  if (stored == 0) {
    *reason = "holds no values";
    return false;
  }
  // Computed in 64 bits because the count comes from the file: 0x40000000 values times 4 would
  // wrap to 0 in 32 bits. Three values after the 56-byte header call for exactly 68 bytes.
  const std::uint64_t expected = kValuesOffset + 4ull * stored;
  if (size != expected) {
    *reason = SizeMismatch(size, static_cast<std::size_t>(expected > SIZE_MAX ? SIZE_MAX : expected));
    return false;
  }
  const int count = static_cast<int>(stored);  // the exact size bounds it by the 1 MiB limit
  for (int i = 0; i < count; ++i) {
    // The float's bits are rebuilt from big-endian order, mirroring SaveStateToFile: 0x3F000000
    // becomes 0.5.
    const std::uint32_t bits = ReadBigEndian(bytes + kValuesOffset + 4 * i);
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    // Written as a negated range so that NaN, which fails both comparisons, is refused as well.
    if (!(value >= 0.0f && value <= 1.0f)) {
      // The file may hold more values than the plug-in has parameters, so the lookup can give
      // null; the message then names the record by number.
      IEffectParam* param = plugin.GetParam(i);
      *reason = "is damaged: the value of " + (param ? Who(*param, i) : "record " + std::to_string(i)) + " is " +
                Number(value) + ", outside 0..1";
      return false;
    }
    // Surplus values must still be in range but are dropped. LoadStateFromFile uses this list's
    // length to index its parameters, so it must not exceed NumParams().
    if (i < plugin.NumParams()) found->normalized.push_back(value);
  }
  found->storedCount = count;
  return true;
}

// The chunk's byte count at sizeOffset (FPCh: after the program header; FBCh: after the bank
// header), then exactly that many bytes of a chunk that holds values.
bool CheckChunkInFile(const std::uint8_t* bytes, std::size_t size, int sizeOffset, IEffectBase& plugin,
                      CheckedProgramFile* found, std::string* reason) {
  const std::size_t dataOffset = static_cast<std::size_t>(sizeOffset) + 4;
  // Without this test the count could be read past the end, and the unsigned subtraction below
  // would wrap to a huge number.
  if (size < dataOffset) {
    *reason = "is cut short before its chunk's byte count";
    return false;
  }
  const std::size_t chunkSize = ReadBigEndian(bytes + sizeOffset);
  // With the count at byte 56 the chunk starts at byte 60, so a count of 100 needs a file of
  // exactly 160 bytes.
  if (size - dataOffset != chunkSize) {
    *reason = SizeMismatch(size, dataOffset + chunkSize);
    return false;
  }
  if (!CheckStateChunk(bytes + dataOffset, chunkSize, plugin, &found->chunk, reason)) {
    *reason = "holds a chunk that " + *reason;
    return false;
  }
  // CheckStateChunk accepts a bare header, but a file must bring values to apply, so it is refused
  // here.
  if (found->chunk.headerOnly) {
    *reason = "holds an empty bank chunk: it holds no settings";
    return false;
  }
  return true;
}

}  // namespace

bool CheckProgramFile(const std::uint8_t* bytes, std::size_t size, IEffectBase& plugin, CheckedProgramFile* checked,
                      std::string* reason) {
  if (size > kMaxSavedStateBytes) {
    *reason = "is larger than any saved state (over 1 MiB)";
    return false;
  }
  // Every header field read below relies on this minimum. The chunk's byte count gets its own test
  // in CheckChunkInFile.
  if (size < static_cast<std::size_t>(kHeaderSize)) {
    *reason = "is cut short: " + std::to_string(size) + " bytes, shorter than a program file's " +
              std::to_string(kHeaderSize) + "-byte header";
    return false;
  }
  if (!LooksLikeProgramFile(bytes, size)) {
    *reason = "is not a program file";
    return false;
  }
  const std::uint32_t format = ReadBigEndian(bytes + kFormatMagicOffset);
  // Settled before the version test because banks may carry later versions than programs. An
  // unknown format is held to the program limit here and refused by the last branch below.
  const bool bank = format == kChunkBankMagic;
  const std::uint32_t version = ReadBigEndian(bytes + kFormatVersionOffset);
  if (version < kFormatVersion || version > (bank ? kLatestBankFormatVersion : kFormatVersion)) {
    *reason = std::string(bank ? "is a bank file" : "is a program file") + " of format version " +
              std::to_string(version) + ", which this plug-in does not know";
    return false;
  }
  const std::uint32_t id = ReadBigEndian(bytes + kPluginIdOffset);
  if (id != static_cast<std::uint32_t>(plugin.UniqueId())) {
    *reason = "belongs to another plug-in (ID " + FourLetters(id) + ")";
    return false;
  }
  CheckedProgramFile found;
  if (!bank) {
    const char* name = reinterpret_cast<const char*>(bytes + kProgramNameOffset);
    // The name may fill its field with no terminator, so the search stops at the field's end. For
    // a bank no name is read and programName stays as constructed.
    found.programName.assign(name, std::find(name, name + kProgramNameSize, '\0'));
  }
  if (format == kProgramMagic) {
    found.form = CheckedProgramFile::Form::kParameterList;
    if (!CheckParameterList(bytes, size, plugin, &found, reason)) return false;
  } else if (format == kChunkProgramMagic) {
    found.form = CheckedProgramFile::Form::kChunk;
    if (!CheckChunkInFile(bytes, size, kChunkSizeOffset, plugin, &found, reason)) return false;
  } else if (bank) {
    found.form = CheckedProgramFile::Form::kBankChunk;
    if (!CheckChunkInFile(bytes, size, kBankChunkSizeOffset, plugin, &found, reason)) return false;
  } else {
    *reason = "is a program file of a kind this plug-in does not read (" + FourLetters(format) + ")";
    return false;
  }
  *checked = std::move(found);
  return true;
}

}  // namespace IStateChunkReader
