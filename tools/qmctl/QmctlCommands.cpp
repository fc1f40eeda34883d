#include "tools/qmctl/QmctlCommands.h"

#include <cstdio>
#include <map>
#include <memory>
#include <sstream>

#include "controller/QuenMarzelController.h"
#include "tools/qmctl/DeviceState.h"
#include "tools/qmctl/MidiFileWriter.h"
#include "tools/qmctl/SavedStateReader.h"

namespace Qmctl {
namespace {

constexpr const char* kUsage =
    "usage: qmctl show FILE\n"
    "       qmctl midi FILE OUT.mid [--channel N]\n"
    "       qmctl make TEXT OUT\n";
constexpr int kTransmitSpacingMs = 1;  // the plug-in's pacing of CC messages
constexpr int kLowestChannel = 1;
constexpr int kHighestChannel = 16;
constexpr long kMaxTextBytes = 1 << 20;

int Usage(std::ostream& err) {
  err << kUsage;
  return kExitUsage;
}

int BadInput(std::ostream& err, const std::string& where, const std::string& reason) {
  err << "qmctl: " << where << ": " << reason << "\n";
  return kExitBadInput;
}

bool ReadOrReport(const std::string& path, DeviceState& state, SavedStateSummary* summary, std::ostream& err) {
  std::string error;
  if (ReadSavedState(path, state, summary, &error)) return true;
  BadInput(err, path, error);
  return false;
}

int Show(const std::string& path, std::ostream& out, std::ostream& err) {
  DeviceState state;
  SavedStateSummary summary;
  if (!ReadOrReport(path, state, &summary, err)) return kExitBadInput;
  out << "# " << SavedStateKindName(summary.kind) << ", " << summary.valueCount << " values";
  if (summary.viewStateCount > 0) out << " and " << summary.viewStateCount << " view-state values";
  if (summary.valueCount < state.Plugin().NumParams()) {
    out << " (older form: the settings after the first " << summary.valueCount << " are at their defaults)";
  }
  out << "\n";
  for (int index : state.SettingIndexes()) {
    out << state.Plugin().GetParam(index)->Name() << " = " << state.DisplayText(index) << "\n";
  }
  return kExitOk;
}

// Strict 1..16: digits only.
bool ParseChannel(const std::string& text, int* channel) {
  if (text.empty() || text.size() > 2) return false;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value < kLowestChannel || value > kHighestChannel) return false;
  *channel = value;
  return true;
}

int Midi(const std::vector<std::string>& words, std::ostream& err) {
  std::vector<std::string> paths;
  int channel = 0;  // 0: the state's own "MIDI Channel"
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (words[i] == "--channel") {
      if (channel != 0 || i + 1 >= words.size() || !ParseChannel(words[i + 1], &channel)) return Usage(err);
      ++i;
    } else {
      paths.push_back(words[i]);
    }
  }
  if (paths.size() != 2) return Usage(err);

  DeviceState state;
  SavedStateSummary summary;
  if (!ReadOrReport(paths[0], state, &summary, err)) return kExitBadInput;
  if (channel != 0) {
    // The override goes through the plug-in's own channel rule: the "MIDI Channel" setting.
    state.Plugin().GetParam(state.FindSetting(QuenMarzelController::kChannelParamName))->SetValue(channel);
  }
  const auto bytes = MidiFileWriter::Encode(state.TransmitMessages(), kTransmitSpacingMs);
  if (!MidiFileWriter::WriteFile(paths[1], bytes)) return BadInput(err, paths[1], "cannot be written");
  return kExitOk;
}

std::string Trim(const std::string& text) {
  const char* space = " \t\r\n";
  const std::size_t first = text.find_first_not_of(space);
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(space) - first + 1);
}

bool ReadTextFile(const std::string& path, std::string* text, std::string* error) {
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) {
    *error = "cannot be opened";
    return false;
  }
  char block[4096];
  std::size_t got;
  while ((got = std::fread(block, 1, sizeof(block), in)) > 0) {
    text->append(block, got);
    if (static_cast<long>(text->size()) > kMaxTextBytes) break;
  }
  const bool failed = std::ferror(in) != 0;
  std::fclose(in);
  if (failed) *error = "cannot be read";
  if (static_cast<long>(text->size()) > kMaxTextBytes) *error = "is larger than 1 MiB";
  return error->empty();
}

// What a setting accepts, for the error that names a text it does not.
std::string AcceptedTexts(const IEffectParam& param) {
  if (param.ValueTextCount() == 0) {
    return "a whole number from " + std::to_string(static_cast<int>(param.Minimum())) + " to " +
           std::to_string(static_cast<int>(param.Maximum()));
  }
  std::string texts;
  for (int i = 0; i < param.ValueTextCount(); ++i) {
    texts += (i == 0 ? "" : ", ") + std::string(param.ValueTextAt(i)->text);
  }
  return "one of " + texts;
}

int Make(const std::string& textPath, const std::string& outPath, std::ostream& err) {
  std::string text;
  std::string error;
  if (!ReadTextFile(textPath, &text, &error)) return BadInput(err, textPath, error);

  // Editors on Windows may begin a UTF-8 text with a byte-order mark; it is not part of a name.
  const std::string byteOrderMark = "\xEF\xBB\xBF";
  if (text.compare(0, byteOrderMark.size(), byteOrderMark) == 0) text.erase(0, byteOrderMark.size());

  DeviceState state;
  std::map<int, int> lineOfSetting;
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    const std::string content = Trim(line);
    if (content.empty() || content[0] == '#') continue;
    const std::string where = textPath + ":" + std::to_string(number);
    const std::size_t equals = content.find('=');
    if (equals == std::string::npos) return BadInput(err, where, "not a line of the form Name = Text");
    const std::string name = Trim(content.substr(0, equals));
    const std::string value = Trim(content.substr(equals + 1));
    const int index = state.FindSetting(name);
    if (index < 0) return BadInput(err, where, "unknown setting '" + name + "'");
    const auto earlier = lineOfSetting.find(index);
    if (earlier != lineOfSetting.end()) {
      return BadInput(err, where, "'" + name + "' is set again (first on line " + std::to_string(earlier->second) + ")");
    }
    lineOfSetting[index] = number;
    if (!state.SetFromDisplayText(index, value)) {
      return BadInput(err, where,
                      "'" + name + "' has no setting '" + value + "': " + AcceptedTexts(*state.Plugin().GetParam(index)));
    }
  }
  // The plug-in's own writer, as "Save Controller State" writes the file.
  if (!state.Plugin().SaveStateToFile(outPath.c_str())) return BadInput(err, outPath, "cannot be written");
  return kExitOk;
}

}  // namespace

int Run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  if (arguments.empty()) return Usage(err);
  const std::string& command = arguments[0];
  const std::vector<std::string> words(arguments.begin() + 1, arguments.end());
  if (command == "show" && words.size() == 1) return Show(words[0], out, err);
  if (command == "midi") return Midi(words, err);
  if (command == "make" && words.size() == 2) return Make(words[0], words[1], err);
  return Usage(err);
}

}  // namespace Qmctl
