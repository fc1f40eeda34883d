/*
 * Turns the words after the program's name into one command's run and an exit code. Run answers
 * help and version itself and looks any other first word up in the Commands table; RunCommand then
 * parses the remaining words by that entry's options and checks their number before it calls the
 * entry's function. The functions that take a saved state load it into a fresh DeviceState, whose
 * parameters then supply the texts or messages. Results go to out, and errors go to err as a line
 * beginning with "qmctl: ".
 */
#include "tools/qmctl/QmctlCommands.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>

#include "controller/ProductIdentity.h"
#include "controller/QuenMarzelController.h"
#include "controller/PortReasons.h"
#include "controller/WinMidiOutPorts.h"
#include "tools/qmctl/CommandLine.h"
#include "tools/qmctl/DeviceState.h"
#include "tools/qmctl/MidiFileWriter.h"
#include "tools/qmctl/PortSend.h"
#include "tools/qmctl/SavedStateReader.h"
#include "tools/qmctl/TextMatch.h"

namespace Qmctl {
namespace {

// The summaries in Commands spell out "1 ms", so they must follow a change here.
constexpr int kTransmitSpacingMs = 1;  // the plug-in's pacing of CC messages
// ParseChannel and the error in ChannelOf use these two limits, but the help text of
// kChannelOption spells the range out and must be changed with them.
constexpr int kLowestChannel = 1;
constexpr int kHighestChannel = 16;
// 1048576 bytes, which the error in ReadTextFile words as 1 MiB. A text of exactly this size is
// still accepted.
constexpr long kMaxTextBytes = 1 << 20;

const CommandLine::Option kChannelOption = {"--channel", "N", "send on MIDI channel N (1 to 16) in place of the state's own"};
const CommandLine::Option kPortOption = {"--port", "NAME", "the MIDI output port, as qmctl ports lists it (case ignored)"};

// The words are copies but the streams are references, so an Invocation must not outlive the
// streams given to Run. RunCommand has matched the number of positional words to the command's
// arguments, which is why the commands index positional without a test.
struct Invocation {
  std::vector<std::string> positional;
  std::map<std::string, std::string> options;
  std::ostream& out;
  std::ostream& err;
};

// A row of the command table. The size of arguments is the exact number of positional words
// accepted, and their texts appear in the usage line and in the error for a missing word.
struct Command {
  const char* name;
  std::vector<const char*> arguments;  // positional words, all required
  std::vector<CommandLine::Option> options;
  const char* summary;
  int (*run)(const Invocation&);
};

// Hands code back so that a caller can report and return in one statement.
int Refuse(std::ostream& err, const std::string& line, int code) {
  err << "qmctl: " << line << "\n";
  return code;
}
int WrongWords(std::ostream& err, const std::string& line) { return Refuse(err, line, kExitUsage); }
int BadInput(std::ostream& err, const std::string& where, const std::string& reason) {
  return Refuse(err, where + ": " + reason, kExitBadInput);
}

// The exit code from BadInput is dropped here; a caller that gets false returns kExitBadInput
// itself.
bool ReadOrReport(const std::string& path, DeviceState& state, SavedStateSummary* summary, std::ostream& err) {
  std::string error;
  if (ReadSavedState(path, state, summary, &error)) return true;
  BadInput(err, path, error);
  return false;
}

// Strict 1..16: digits only.
bool ParseChannel(const std::string& text, int* channel) {
  // Two characters at most keep value below 100, so the sum cannot overflow. "07" gives 7, while
  // "016" is refused for its length and "00" for its range.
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

// The state's messages, on the channel the user chose if any. The override goes through the
// plug-in's own channel rule: the "MIDI Channel" setting.
std::vector<IMidiMessage> MessagesOnChannel(DeviceState& state, int channel) {
  // 0 means that no channel was chosen and leaves the saved one; it lies outside 1 to 16, so it
  // cannot be mistaken for a choice. The override changes state itself, so texts read from it
  // afterwards show the new channel.
  if (channel != 0) state.Plugin().GetParam(state.FindSetting(QuenMarzelController::kChannelParamName))->SetValue(channel);
  return state.TransmitMessages();
}

// The channel option's value, 0 when it is not given; false after reporting a wrong one.
bool ChannelOf(const Invocation& call, int* channel) {
  *channel = 0;
  const auto given = call.options.find(kChannelOption.name);
  // ParseChannel runs only when the option was given, and it writes channel only on success.
  if (given == call.options.end() || ParseChannel(given->second, channel)) return true;
  WrongWords(call.err, std::string(kChannelOption.name) + " must be " + std::to_string(kLowestChannel) + " to " +
                           std::to_string(kHighestChannel) + ", got " + TextMatch::Escaped(given->second));
  return false;
}

// An output that names the input file itself would replace what is being read.
bool RefuseOverwritingInput(const Invocation& call, const std::string& input, const std::string& output) {
  std::error_code ignored;
  // Compares the files themselves, not the spelling of the paths, so "a.mid" and "./a.mid" count
  // as the same. When the output does not exist yet the call gives an error and false, which lets
  // the command go on. Callers must ask before they write anything.
  if (!std::filesystem::equivalent(input, output, ignored)) return false;
  WrongWords(call.err, output + " is the input file; give another output path (nothing was written)");
  return true;
}

// Must be called right after the failing call, since a later library call may change errno.
std::string SystemReason() { return std::strerror(errno); }

int Show(const Invocation& call) {
  DeviceState state;
  SavedStateSummary summary;
  if (!ReadOrReport(call.positional[0], state, &summary, call.err)) return kExitBadInput;
  const std::vector<int> settings = state.SettingIndexes();
  call.out << "# " << SavedStateKindName(summary.kind) << ", " << summary.valueCount << " values";
  if (summary.viewStateCount > 0) call.out << " and " << summary.viewStateCount << " view-state values";
  // Values are stored by parameter index, so a count no greater than the last setting's index
  // stops short of that setting. With a last index of 40, 40 values cover 0 to 39 and setting 40
  // keeps the default it got from DeviceState's constructor. The test for empty guards back().
  if (!settings.empty() && summary.valueCount <= settings.back()) {
    call.out << " (older form: the settings after the first " << summary.valueCount << " are at their defaults)";
  }
  call.out << "; " << summary.byteCount << " bytes read once, checked whole: " << summary.checked << "\n";
  for (int index : settings) {
    call.out << state.Plugin().GetParam(index)->Name() << " = " << state.DisplayText(index) << "\n";
  }
  return kExitOk;
}

// The words are checked before the input is read, so a wrong channel gives kExitUsage even when
// the input is damaged too.
int Midi(const Invocation& call) {
  int channel = 0;
  if (!ChannelOf(call, &channel)) return kExitUsage;
  const std::string& input = call.positional[0];
  const std::string& output = call.positional[1];
  if (RefuseOverwritingInput(call, input, output)) return kExitUsage;
  DeviceState state;
  SavedStateSummary summary;
  if (!ReadOrReport(input, state, &summary, call.err)) return kExitBadInput;
  const auto bytes = MidiFileWriter::Encode(MessagesOnChannel(state, channel), kTransmitSpacingMs);
  std::string reason;
  if (!MidiFileWriter::WriteFile(output, bytes, &reason)) return BadInput(call.err, output, "cannot be written: " + reason);
  return kExitOk;
}

int Send(const Invocation& call) {
  int channel = 0;
  if (!ChannelOf(call, &channel)) return kExitUsage;
  const auto port = call.options.find(kPortOption.name);
  if (port == call.options.end()) {
    return WrongWords(call.err, std::string("send needs ") + kPortOption.name + " NAME (qmctl ports lists them)");
  }
  DeviceState state;
  SavedStateSummary summary;
  if (!ReadOrReport(call.positional[0], state, &summary, call.err)) return kExitBadInput;
  // The ports are looked at only after the whole state has been read and accepted, so a refused
  // file sends nothing.
  WinMidiOutPorts ports;
  std::string error;
  if (!PortSend::Send(ports, port->second, MessagesOnChannel(state, channel), &error)) {
    return Refuse(call.err, error, kExitBadInput);
  }
  return kExitOk;
}

int Ports(const Invocation& call) {
  WinMidiOutPorts ports;
  const std::vector<std::string> names = ports.Names();
  for (const std::string& name : names) call.out << TextMatch::Escaped(name) << "\n";
  // Having no ports is an answer and not a failure: out stays empty, the reason goes to err and
  // the exit code is still kExitOk.
  if (names.empty())
    call.err << "qmctl: " << (ports.ServiceAvailable() ? PortReasons::kNoOutputsLine : PortReasons::kNoServiceLine)
             << "\n";
  return kExitOk;
}

// The carriage return counts as space because ReadTextFile reads in binary mode and getline leaves
// it at the end of a Windows line. For " ab " first is 1 and the last kept position is 2, which
// gives a length of 2.
std::string Trim(const std::string& text) {
  const char* space = " \t\r\n";
  const std::size_t first = text.find_first_not_of(space);
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(space) - first + 1);
}

// Appends to text and judges success by error being empty, so both must be empty on entry.
bool ReadTextFile(const std::string& path, std::string* text, std::string* error) {
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) {
    *error = "cannot be opened: " + SystemReason();
    return false;
  }
  char block[4096];
  std::size_t got;
  // fread gives 0 at the end of the file and on an error alike; ferror tells them apart after the
  // loop.
  while ((got = std::fread(block, 1, sizeof(block), in)) > 0) {
    text->append(block, got);
    // One byte over the limit settles the matter, so reading stops there and text never grows more
    // than one block past it.
    if (static_cast<long>(text->size()) > kMaxTextBytes) break;
  }
  // Comes before fclose, which ends the use of in and may change errno.
  if (std::ferror(in)) *error = "cannot be read: " + SystemReason();
  std::fclose(in);
  if (static_cast<long>(text->size()) > kMaxTextBytes) *error = "is larger than 1 MiB";
  return error->empty();
}

// What a setting accepts, for the error that names a text it does not, with the nearest
// texts of a list.
std::string AcceptedTexts(DeviceState& state, int index, const std::string& given) {
  // A parameter without value texts is described by its range, as in "a whole number from 1 to
  // 16"; one with texts has them all listed.
  const IEffectParam& param = *state.Plugin().GetParam(index);
  if (param.ValueTextCount() == 0) {
    return "a whole number from " + std::to_string(static_cast<int>(param.Minimum())) + " to " +
           std::to_string(static_cast<int>(param.Maximum()));
  }
  const std::vector<std::string> texts = state.ValueTexts(index);
  std::string accepted = "one of";
  for (std::size_t i = 0; i < texts.size(); ++i) accepted += (i ? ", " : " ") + texts[i];
  return accepted + TextMatch::DidYouMean(given, texts);
}

std::string Quoted(const std::string& text) { return "'" + TextMatch::Escaped(text) + "'"; }

// Starts from the defaults, so a setting that no line names keeps its default. The first wrong
// line ends the command, and the output is written only after every line has been accepted.
int Make(const Invocation& call) {
  const std::string& textPath = call.positional[0];
  const std::string& outPath = call.positional[1];
  if (RefuseOverwritingInput(call, textPath, outPath)) return kExitUsage;
  std::string text;
  std::string error;
  if (!ReadTextFile(textPath, &text, &error)) return BadInput(call.err, textPath, error);

  // Editors on Windows may begin a UTF-8 text with a byte-order mark; it is not part of a name.
  const std::string byteOrderMark = "\xEF\xBB\xBF";
  // A text shorter than the mark compares as unequal, so an empty file passes through here
  // unchanged.
  if (text.compare(0, byteOrderMark.size(), byteOrderMark) == 0) text.erase(0, byteOrderMark.size());

  DeviceState state;
  std::map<int, int> lineOfSetting;
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    const std::string content = Trim(line);
    // "#" starts a comment only as the first character after trimming; later in a line it belongs
    // to the name or value. Skipped lines still count in number, so errors give the line an editor
    // shows.
    if (content.empty() || content[0] == '#') continue;
    const std::string where = textPath + ":" + std::to_string(number);
    // The first equals sign divides the line: "A = B = C" gives the name "A" and the value "B =
    // C".
    const std::size_t equals = content.find('=');
    if (equals == std::string::npos) return BadInput(call.err, where, "not a line of the form Name = Text");
    const std::string name = Trim(content.substr(0, equals));
    const std::string value = Trim(content.substr(equals + 1));
    const int index = state.FindSetting(name);
    if (index < 0) {
      return BadInput(call.err, where, "unknown setting " + Quoted(name) + TextMatch::DidYouMean(name, state.SettingNames()));
    }
    // The name as the table spells it, which may differ in case from the one typed.
    const std::string known = state.Plugin().GetParam(index)->Name();
    const auto earlier = lineOfSetting.find(index);
    // Keyed by index and not by the typed name, so two spellings that find the same setting count
    // as a repeat.
    if (earlier != lineOfSetting.end()) {
      return BadInput(call.err, where, "'" + known + "' is set again (first on line " + std::to_string(earlier->second) + ")");
    }
    lineOfSetting[index] = number;
    if (!state.SetFromDisplayText(index, value)) {
      return BadInput(call.err, where, "'" + known + "' has no setting " + Quoted(value) + ": " + AcceptedTexts(state, index, value));
    }
  }
  // The plug-in's own writer, as "Save Controller State" writes the file; its failure is the
  // sentence the plug-in's message box shows, with the system's reason.
  std::string failure;
  if (!state.Plugin().SaveStateToFile(outPath.c_str(), &failure)) return BadInput(call.err, outPath, failure);
  return kExitOk;
}

const std::vector<Command>& Commands() {
  // Built on the first call and kept until the program ends, so the pointers FindCommand gives
  // stay valid. The order of the rows is the order in the help.
  static const std::vector<Command> commands = {
      {"show", {"FILE"}, {}, "print what a saved state is, then its settings as \"Name = Text\"", &Show},
      {"midi", {"FILE", "OUT.mid"}, {kChannelOption}, "write the state's CC messages, 1 ms apart, as a MIDI file", &Midi},
      {"make", {"TEXT", "OUT"}, {}, "write a controller-state file from \"Name = Text\" lines", &Make},
      {"send", {"FILE"}, {kPortOption, kChannelOption}, "send the state's CC messages to a MIDI output port, 1 ms apart",
       &Send},
      {"ports", {}, {}, "list the MIDI output ports", &Ports},
  };
  return commands;
}

std::string UsageLine(const Command& command) {
  std::string line = std::string("qmctl ") + command.name;
  for (const char* argument : command.arguments) line += std::string(" ") + argument;
  for (const CommandLine::Option& option : command.options) {
    // Compares pointers and not characters, which works because the table's options are copies of
    // kPortOption and share its name pointer. Send enforces what this shows: "qmctl send FILE
    // --port NAME [--channel N]".
    const bool required = option.name == kPortOption.name;
    line += std::string(" ") + (required ? "" : "[") + option.name + " " + option.valueName + (required ? "" : "]");
  }
  return line;
}

// One help line: the words, padded to a column, then what they do.
void PrintHelpLine(std::ostream& out, const std::string& words, const std::string& what, std::size_t column) {
  // Words that reach the column still get one space. "--port NAME" has 11 characters, so 3 spaces
  // bring it to column 14.
  out << "  " << words << std::string(words.size() < column ? column - words.size() : 1, ' ') << what << "\n";
}

constexpr std::size_t kOptionColumn = 14;
// The longest entry, "send FILE --port NAME [--channel N]", has 35 characters; a longer one would
// push its summary out of line.
constexpr std::size_t kCommandColumn = 38;

void PrintOptions(std::ostream& out, const std::vector<CommandLine::Option>& options) {
  for (const CommandLine::Option& option : options) {
    PrintHelpLine(out, std::string(option.name) + " " + option.valueName, option.help, kOptionColumn);
  }
}

int Help(std::ostream& out) {
  out << "qmctl: shows, converts and sends the controller's saved states without a host\n\n"
         "commands:\n";
  // substr(6) drops the leading "qmctl " of the usage line.
  for (const Command& command : Commands()) PrintHelpLine(out, UsageLine(command).substr(6), command.summary, kCommandColumn);
  PrintHelpLine(out, "help [COMMAND]", "print this help, or one command's", kCommandColumn);
  out << "\noptions:\n";
  // This list is written by hand, so an option added to a command must be added here too.
  PrintOptions(out, {kChannelOption, kPortOption});
  PrintHelpLine(out, "-h, --help", "print help and exit (also after a command)", kOptionColumn);
  PrintHelpLine(out, "--version", "print the version and exit", kOptionColumn);
  PrintHelpLine(out, "--", "end of options: later words are files even when they begin with -", kOptionColumn);
  out << "\nFILE is a controller-state file, a host's preset file with a state chunk, or a state chunk.\n"
         "exit codes: 0 done; 1 wrong words (one line names the word and what is allowed);\n"
         "            2 an input refused, an output not written, or a port missing or failing (one line)\n";
  return kExitOk;
}

int CommandHelp(const Command& command, std::ostream& out) {
  out << "usage: " << UsageLine(command) << "\n" << command.summary << "\n";
  if (!command.options.empty()) {
    out << "options:\n";
    PrintOptions(out, command.options);
  }
  return kExitOk;
}

const Command* FindCommand(const std::string& name) {
  for (const Command& command : Commands()) {
    if (name == command.name) return &command;
  }
  return nullptr;
}

// "help" has no row in the table because Run handles it, so it is added here for the hints to
// suggest it.
std::vector<std::string> CommandNames() {
  std::vector<std::string> names = {"help"};
  for (const Command& command : Commands()) names.push_back(command.name);
  return names;
}

int UnknownCommand(const std::string& word, std::ostream& err) {
  // A lone "-" is treated as a command name and not as an option.
  if (word.size() > 1 && word[0] == '-') {
    return WrongWords(err, "unknown option " + TextMatch::Escaped(word) +
                               TextMatch::DidYouMean(word, {"--help", "--version"}) + " before the command");
  }
  // The names are spelled out here, apart from the table, and must follow it when a command is
  // added.
  return WrongWords(err, "unknown command " + Quoted(word) + TextMatch::DidYouMean(word, CommandNames()) +
                             "; the commands are show, midi, make, send, ports, help");
}

int RunCommand(const Command& command, const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
  CommandLine::ParsedWords parsed;
  std::string error;
  if (!CommandLine::Parse(words, command.options, &parsed, &error)) return WrongWords(err, error);
  // Help comes before the count of words, so "qmctl midi --help" works without any file.
  if (parsed.help) return CommandHelp(command, out);
  const std::size_t wanted = command.arguments.size();
  if (parsed.positional.size() < wanted) {
    // The number of words given is also the index of the first one missing: "midi" with one word
    // reports OUT.mid.
    return WrongWords(err, std::string(command.name) + " is missing " + command.arguments[parsed.positional.size()] +
                               " (usage: " + UsageLine(command) + ")");
  }
  if (parsed.positional.size() > wanted) {
    return WrongWords(err, std::string(command.name) + " does not take " + Quoted(parsed.positional[wanted]) +
                               " (usage: " + UsageLine(command) + ")");
  }
  return command.run(Invocation{parsed.positional, parsed.options, out, err});
}

}  // namespace

int Run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  if (arguments.empty()) return WrongWords(err, "no command given; qmctl --help lists them");
  const std::string& first = arguments[0];
  // begin() + 1 is valid because an empty list has been refused above.
  const std::vector<std::string> words(arguments.begin() + 1, arguments.end());
  if (first == "--version") {
    out << "qmctl " << ProductIdentity::kVersionText << "\n";
    return kExitOk;
  }
  if (first == "--help" || first == "-h" || first == "help") {
    // "--help" and "-h" print the whole help whatever follows them; only the word "help" looks at
    // a command name.
    if (words.empty() || first != "help") return Help(out);
    const Command* command = FindCommand(words[0]);
    if (!command || words.size() > 1) {
      // An unknown name is reported ahead of a surplus word, so "help foo bar" complains about
      // foo.
      return command ? WrongWords(err, "help takes one COMMAND") : UnknownCommand(words[0], err);
    }
    return CommandHelp(*command, out);
  }
  const Command* command = FindCommand(first);
  if (!command) return UnknownCommand(first, err);
  return RunCommand(*command, words, out, err);
}

}  // namespace Qmctl
