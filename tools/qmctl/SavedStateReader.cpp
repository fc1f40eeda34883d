/*
 * Turns a saved file into settings on a DeviceState, or into a one-line reason why it can't.
 * ReadSavedState loads the bytes under a size limit, then picks a path by the leading magic: a
 * program file goes through the shared header check to the parameter-list or the chunk-preset
 * reader, and other bytes are tried as a bare state chunk. Both chunk forms end in ReadChunk. Each
 * reader checks counts and exact size before it walks the values, and checks the values before it
 * applies them, so that order must stay. Error texts are phrases that follow on from a file's
 * name.
 */
#include "tools/qmctl/SavedStateReader.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "core/IEffectBase.h"
#include "core/IStateChunk.h"
#include "core/ProgramFileLayout.h"
#include "gui/IEditorResizeControl.h"
#include "tools/qmctl/DeviceState.h"

namespace {

using namespace ProgramFileLayout;

// Value counts a state chunk has held: the older 25 host parameters and today's 33.
constexpr int kOlderHostValueCount = 25;

// Closes the file on every return path of ReadWholeFile. unique_ptr doesn't call it for a null
// pointer, so a failed open needs no special case.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// Appends to bytes, so the caller passes an empty vector. On failure the vector may hold part of
// the file.
bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>* bytes, std::string* error) {
  std::unique_ptr<std::FILE, FileCloser> in(std::fopen(path.c_str(), "rb"));
  if (!in) {
    *error = "cannot be opened";
    return false;
  }
  std::uint8_t block[4096];
  for (;;) {
    const std::size_t got = std::fread(block, 1, sizeof(block), in.get());
    bytes->insert(bytes->end(), block, block + got);
    // Checked after each block, so an endless or huge input stops at most one block past the
    // limit. A file of exactly the limit passes. The bound also keeps the later casts of sizes to
    // int in range.
    if (static_cast<long>(bytes->size()) > kMaxSavedStateBytes) {
      *error = "is larger than any saved state (over 1 MiB)";
      return false;
    }
    if (got < sizeof(block)) break;
  }
  // A short read ends the loop both at end of file and on a read error. Without this test a
  // failing disk would look like a shorter file.
  if (std::ferror(in.get())) {
    *error = "cannot be read";
    return false;
  }
  return true;
}

// Goes from the highest byte down, so 0x4678436B gives "FxCk". Bytes outside printable ASCII
// become '?', which keeps control characters from a foreign file out of the error line. This holds
// whether char is signed or not.
std::string FourLetters(std::uint32_t code) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const char letter = static_cast<char>(code >> shift);
    text += (letter >= 0x20 && letter < 0x7F) ? letter : '?';
  }
  return text;
}

// The same text on every target for NaN and the infinities.
std::string Number(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  char text[32];
  std::snprintf(text, sizeof(text), "%g", value);
  return text;
}

// Call it only when the sizes differ: equal ones would be reported as 0 bytes too many. With 100
// and 104 it says cut short, with 104 and 100 it says 4 bytes after the end.
std::string SizeMismatch(std::size_t actual, std::size_t expected) {
  if (actual < expected) {
    return "is cut short: " + std::to_string(actual) + " bytes where its header calls for " + std::to_string(expected);
  }
  return "has " + std::to_string(actual - expected) + " bytes after its end";
}

bool IsKnownValueCount(int count, int ownCount) { return count == kOlderHostValueCount || count == ownCount; }

// A stored plain value must be one the plug-in could have written: finite, inside the
// parameter's range and, for stepped parameters, whole.
bool CheckPlainValue(const IEffectParam& param, int index, double value, std::string* error) {
  const std::string who = param.Name()[0] ? std::string("'") + param.Name() + "'" : "record " + std::to_string(index);
  // The finiteness test has to be there for NaN, which compares false with both limits and would
  // otherwise pass as in range.
  if (!std::isfinite(value) || value < param.Minimum() || value > param.Maximum()) {
    *error = "is damaged: the value of " + who + " is " + Number(value) + ", outside " + Number(param.Minimum()) +
             ".." + Number(param.Maximum());
    return false;
  }
  if (param.Kind() != kParamDouble && value != std::floor(value)) {
    *error = "is damaged: the value of " + who + " is " + Number(value) + ", not a whole number";
    return false;
  }
  return true;
}

// The chunk's state record after its header: counts, view-state values, parameter values.
bool ReadChunk(const IStateChunk& chunk, DeviceState& state, SavedStateSummary* summary, std::string* error) {
  IEffectBase& plugin = state.Plugin();
  int position = 0;
  const int version = IEffectBase::ReadChunkHeader(chunk, &position);
  // ReadChunkHeader reports through position: 0 means no header was recognised, a negative value
  // that the bytes ran out, and a positive one is where the record starts.
  if (position == 0) {
    *error = "is not a saved state of this plug-in";
    return false;
  }
  if (position < 0) {
    *error = "is cut short inside its chunk header";
    return false;
  }
  if (version != IEffectBase::kChunkVersion) {
    *error = "is a state chunk of a version this plug-in does not know";
    return false;
  }
  if (position == chunk.Size()) {
    *error = "is an empty bank chunk: it holds no settings";
    return false;
  }
  std::int32_t firstRun = 0, secondRun = 0, viewStates = 0;
  position = chunk.GetInt(&firstRun, position);
  position = chunk.GetInt(&secondRun, position);
  position = chunk.GetInt(&viewStates, position);
  // One test covers all three reads, which relies on GetInt handing a negative position on from
  // one call to the next.
  if (position < 0) {
    *error = "is cut short inside its value counts";
    return false;
  }
  if (!IsKnownValueCount(firstRun, plugin.FirstRunParamCount()) || secondRun != 0) {
    *error = "holds " + std::to_string(firstRun) + " and " + std::to_string(secondRun) +
             " values; a state chunk of this plug-in holds 25 or 33 and 0";
    return false;
  }
  // The lower bound matters for the size sum below: a negative count would wrap to a huge number
  // when cast to size_t.
  if (viewStates < 0 || viewStates > IEditorResizeControl::kViewStateParamCount) {
    *error = "holds " + std::to_string(viewStates) + " view-state values; the editor keeps " +
             std::to_string(IEditorResizeControl::kViewStateParamCount);
    return false;
  }
  // Each value is an 8-byte double, so 33 parameter values and no view-state values need 264 bytes
  // after the counts. Because the size must match exactly, the loops below can't run off the end
  // and don't test position again.
  const std::size_t expected = static_cast<std::size_t>(position) + 8u * static_cast<std::size_t>(viewStates + firstRun);
  if (static_cast<std::size_t>(chunk.Size()) != expected) {
    *error = SizeMismatch(static_cast<std::size_t>(chunk.Size()), expected);
    return false;
  }
  // View-state values come first and must be read to reach the parameters. They are checked for
  // being finite but not applied to state.
  for (int i = 0; i < viewStates; ++i) {
    double value = 0.0;
    position = chunk.GetDouble(&value, position);
    if (!std::isfinite(value)) {
      *error = "is damaged: view-state value " + std::to_string(i) + " is " + Number(value);
      return false;
    }
  }
  // Values wait here until the last one has passed. A chunk with 25 values sets the first 25
  // parameters and leaves later ones as they were.
  std::vector<double> values(static_cast<std::size_t>(firstRun));
  for (int i = 0; i < firstRun; ++i) {
    position = chunk.GetDouble(&values[static_cast<std::size_t>(i)], position);
    if (!CheckPlainValue(*plugin.GetParam(i), i, values[static_cast<std::size_t>(i)], error)) return false;
  }
  // Checked whole before anything is set, so a refused chunk changes nothing.
  for (int i = 0; i < firstRun; ++i) plugin.GetParam(i)->SetClamped(values[static_cast<std::size_t>(i)]);
  summary->valueCount = firstRun;
  summary->viewStateCount = viewStates;
  return true;
}

bool CheckProgramHeader(const std::vector<std::uint8_t>& bytes, const IEffectBase& plugin, std::string* error) {
  // Must come before the reads below, which index into the header without a check of their own.
  // The caller has already matched the leading magic.
  if (bytes.size() < static_cast<std::size_t>(kHeaderSize)) {
    *error = "is cut short: " + std::to_string(bytes.size()) + " bytes, shorter than a program file's " +
             std::to_string(kHeaderSize) + "-byte header";
    return false;
  }
  const std::uint32_t version = ReadBigEndian(bytes.data() + kFormatVersionOffset);
  if (version != kFormatVersion) {
    *error = "is a program file of format version " + std::to_string(version) + ", which this plug-in does not know";
    return false;
  }
  const std::uint32_t id = ReadBigEndian(bytes.data() + kPluginIdOffset);
  if (id != static_cast<std::uint32_t>(plugin.UniqueId())) {
    *error = "belongs to another plug-in (ID " + FourLetters(id) + ")";
    return false;
  }
  return true;
}

bool ReadParameterList(const std::string& path, const std::vector<std::uint8_t>& bytes, DeviceState& state,
                       SavedStateSummary* summary, std::string* error) {
  IEffectBase& plugin = state.Plugin();
  // A stored count with its top bit set turns negative in the cast and is refused together with
  // zero.
  const int count = static_cast<int>(ReadBigEndian(bytes.data() + kParamCountOffset));
  // Any whole count loads, as in the plug-in: 58 records now, 33 and 25 in older files.
  if (count <= 0) {
    *error = "holds no values";
    return false;
  }
  // The values are 4-byte floats here, not the 8-byte doubles of a chunk: 58 records take 232
  // bytes. The exact match keeps the loop's reads inside bytes.
  const std::size_t expected = static_cast<std::size_t>(kValuesOffset) + 4u * static_cast<std::size_t>(count);
  if (bytes.size() != expected) {
    *error = SizeMismatch(bytes.size(), expected);
    return false;
  }
  for (int i = 0; i < count; ++i) {
    // Rebuilds the float from its big-endian bits and copies them over, since a pointer cast would
    // break aliasing rules. For example, 0x3F000000 becomes 0.5.
    const std::uint32_t bits = ReadBigEndian(bytes.data() + kValuesOffset + 4 * i);
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    // Written as a negated range so that NaN, for which both comparisons are false, is refused
    // too.
    if (!(value >= 0.0f && value <= 1.0f)) {
      // The count may exceed the plug-in's parameters, so the lookup can give null. The message
      // then falls back to the record's zero-based number.
      const IEffectParam* param = plugin.GetParam(i);
      const std::string who = param && param->Name()[0] ? std::string("'") + param->Name() + "'"
                                                         : "record " + std::to_string(i);
      *error = "is damaged: the value of " + who + " is " + Number(value) + ", outside 0..1";
      return false;
    }
  }
  // The plug-in's own loader applies it, as "Load Controller State" would.
  std::string refusal;
  if (!plugin.LoadStateFromFile(path.c_str(), &refusal)) {
    *error = "was refused: " + refusal;
    return false;
  }
  summary->valueCount = count;
  return true;
}

bool ReadChunkPresetFile(const std::vector<std::uint8_t>& bytes, DeviceState& state, SavedStateSummary* summary,
                         std::string* error) {
  // Guards both the read of the byte count and the subtraction below, which is unsigned and would
  // wrap for a shorter file.
  if (bytes.size() < static_cast<std::size_t>(kChunkDataOffset)) {
    *error = "is cut short before its chunk's byte count";
    return false;
  }
  const std::size_t chunkSize = ReadBigEndian(bytes.data() + kChunkSizeOffset);
  // The chunk must fill the rest of the file exactly. The message gives whole-file sizes, header
  // included.
  if (bytes.size() - kChunkDataOffset != chunkSize) {
    *error = SizeMismatch(bytes.size(), kChunkDataOffset + chunkSize);
    return false;
  }
  IStateChunk chunk;
  if (!chunk.PutBytes(bytes.data() + kChunkDataOffset, static_cast<int>(chunkSize))) {
    *error = "cannot be held in memory";
    return false;
  }
  // ReadChunk's reasons start with a verb, so the prefix makes one sentence: "holds a chunk that
  // is cut short inside its value counts".
  if (!ReadChunk(chunk, state, summary, error)) {
    *error = "holds a chunk that " + *error;
    return false;
  }
  return true;
}

}  // namespace

const char* SavedStateKindName(SavedStateKind kind) {
  switch (kind) {
    case SavedStateKind::kControllerStateFile:
      return "controller-state file";
    case SavedStateKind::kChunkPresetFile:
      return "preset file with a state chunk";
    case SavedStateKind::kStateChunk:
      return "state chunk";
  }
  // Reached only for a value outside the enum. With no default case, compilers can warn when a new
  // kind is left out of the switch.
  return "";
}

bool ReadSavedState(const std::string& path, DeviceState& state, SavedStateSummary* summary, std::string* error) {
  std::vector<std::uint8_t> bytes;
  if (!ReadWholeFile(path, &bytes, error)) return false;
  if (bytes.empty()) {
    *error = "is empty";
    return false;
  }
  // Filled in locally and copied out at the end, so a failed read leaves the caller's summary as
  // it was.
  SavedStateSummary found;
  bool read = false;
  // Files under four bytes can't hold the magic and go to the chunk branch. That branch is the
  // fallback because a bare chunk doesn't start with this magic.
  if (bytes.size() >= 4 && ReadBigEndian(bytes.data() + kChunkMagicOffset) == kChunkMagic) {
    if (!CheckProgramHeader(bytes, state.Plugin(), error)) return false;
    const std::uint32_t format = ReadBigEndian(bytes.data() + kFormatMagicOffset);
    if (format == kProgramMagic) {
      found.kind = SavedStateKind::kControllerStateFile;
      read = ReadParameterList(path, bytes, state, &found, error);
    } else if (format == kChunkProgramMagic) {
      found.kind = SavedStateKind::kChunkPresetFile;
      read = ReadChunkPresetFile(bytes, state, &found, error);
    } else {
      *error = "is a program file of a kind this plug-in does not read (" + FourLetters(format) + ")";
    }
  } else {
    IStateChunk chunk;
    if (!chunk.PutBytes(bytes.data(), static_cast<int>(bytes.size()))) {
      *error = "cannot be held in memory";
      return false;
    }
    found.kind = SavedStateKind::kStateChunk;
    read = ReadChunk(chunk, state, &found, error);
  }
  if (read) *summary = found;
  return read;
}
