/*
 * Runs script lines as named commands against one HostSession. RunFile splits a line into words,
 * looks up the first in the table that AddCommands builds, checks the number of arguments and
 * calls the bound method, so the methods index their required words without checking. A method
 * that fails returns false with a reason; RunFile puts the file and line in front and stops.
 * Commands are refused once the plug-in is closed, which is why the methods use the effect record
 * directly. The block size is kept here as well as in the plug-in, because Process needs it for
 * its buffers.
 */
#include "tools/host/ScriptRunner.h"

#include "tools/host/EditorPicture.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {
// The whole word must be used up: "0.5" passes, "0.5x" and an empty word fail. strtod also reads
// "inf" and "nan", which isfinite turns away. errno is cleared first because a successful call
// leaves an old value in place.
bool ParseNumber(const std::string& word, double* value) {
  char* end = nullptr;
  errno = 0;
  *value = std::strtod(word.c_str(), &end);
  return !word.empty() && *end == '\0' && errno == 0 && std::isfinite(*value);
}

// Both limits are included. With base 16, "90" and "0x90" both give 144. The value is written even
// when the word is refused, so callers must look at the result first.
bool ParseInteger(const std::string& word, long minimum, long maximum, long* value, int base = 10) {
  char* end = nullptr;
  errno = 0;
  *value = std::strtol(word.c_str(), &end, base);
  return !word.empty() && *end == '\0' && errno == 0 && *value >= minimum && *value <= maximum;
}

// Leaves bank alone on failure. Callers start with false, so a missing word means program.
bool IsBankWord(const std::string& word, bool* bank, std::string* reason) {
  if (word == "bank" || word == "program") {
    *bank = word == "bank";
    return true;
  }
  *reason = "expected 'program' or 'bank', got '" + word + "'";
  return false;
}
}  // namespace

ScriptRunner::ScriptRunner(HostSession& session) : session_(session) { AddCommands(); }

void ScriptRunner::AddCommands() {
  using namespace std::placeholders;
  // The word counts leave out the command name itself.
  auto add = [this](const char* name, const char* arguments, std::size_t minWords, std::size_t maxWords,
                    bool (ScriptRunner::*method)(const Words&, std::string*)) {
    // The bound call holds this runner's address, so a copied runner's commands would still act on
    // the original.
    commands_[name] = Command{arguments, minWords, maxWords, std::bind(method, this, _1, _2)};
  };
  add("set", "PARAM NORMALISED", 2, 2, &ScriptRunner::Set);
  add("settext", "PARAM TEXT", 2, 2, &ScriptRunner::SetText);
  add("get", "PARAM", 1, 1, &ScriptRunner::Get);
  add("params", "", 0, 0, &ScriptRunner::Params);
  add("process", "BLOCKS [float|double|accumulate]", 1, 2, &ScriptRunner::Process);
  add("midi", "STATUS DATA1 DATA2 [DELTA]   (bytes in hex)", 3, 4, &ScriptRunner::Midi);
  add("savechunk", "FILE [program|bank]", 1, 2, &ScriptRunner::SaveChunk);
  add("loadchunk", "FILE [program|bank]", 1, 2, &ScriptRunner::LoadChunk);
  add("samplerate", "HZ", 1, 1, &ScriptRunner::SampleRate);
  add("blocksize", "FRAMES", 1, 1, &ScriptRunner::BlockSize);
  add("echo", "TEXT...", 0, 64, &ScriptRunner::Echo);
  add("close", "", 0, 0, &ScriptRunner::Close);
  add("editorpng", "FILE", 1, 1, &ScriptRunner::EditorPng);
  add("x11editor", "FILE", 1, 1, &ScriptRunner::X11Editor);
}

std::string ScriptRunner::Usage() const {
  std::string usage;
  // The map sorts by name, so help lists commands alphabetically, not in the order they were
  // added.
  for (const auto& entry : commands_) usage += "  " + entry.first + " " + entry.second.arguments + "\n";
  return usage + "  PARAM is an index or an exact name (quote names with spaces).\n";
}

bool ScriptRunner::SplitWords(const std::string& line, std::vector<std::string>* words) {
  words->clear();
  std::size_t i = 0;
  while (i < line.size()) {
    // Carriage returns count as blanks, so scripts with Windows line ends work on Linux.
    if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
      ++i;
      continue;
    }
    // Only a '#' at the start of a word begins a comment: "a#b" stays one word, and so does a
    // quoted "#1".
    if (line[i] == '#') break;
    std::string word;
    // Quotes group only at the start of a word, and there is no escape for a quote inside. A pair
    // of quotes with nothing between gives an empty word, and text straight after the closing
    // quote starts a new word.
    if (line[i] == '"') {
      const std::size_t close = line.find('"', i + 1);
      if (close == std::string::npos) return false;
      word = line.substr(i + 1, close - i - 1);
      i = close + 1;
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') word += line[i++];
    }
    words->push_back(word);
  }
  return true;
}

bool ScriptRunner::RunFile(const std::string& path) {
  std::ifstream in(path);
  if (!in) {
    error_ = "cannot read script " + path;
    return false;
  }
  std::string line;
  int lineNumber = 0;
  while (std::getline(in, line)) {
    // Blank and comment lines are counted too, so messages match the line numbers in an editor.
    ++lineNumber;
    const std::string where = path + ":" + std::to_string(lineNumber) + ": ";
    Words words;
    if (!SplitWords(line, &words)) {
      error_ = where + "unclosed quote";
      return false;
    }
    if (words.empty()) continue;
    const auto found = commands_.find(words[0]);
    if (found == commands_.end()) {
      error_ = where + "unknown command '" + words[0] + "'";
      return false;
    }
    const Command& command = found->second;
    const Words arguments(words.begin() + 1, words.end());
    if (arguments.size() < command.minWords || arguments.size() > command.maxWords) {
      error_ = where + "usage: " + words[0] + " " + command.arguments;
      return false;
    }
    // Checked on each line because a "close" command may have run earlier in the script. Even
    // "echo" is refused then.
    if (!session_.IsOpen()) {
      error_ = where + "the plug-in is already closed";
      return false;
    }
    // Printed before the command runs, so whatever the plug-in calls back with appears under its
    // line. The trim drops trailing blanks and the carriage return; the line has at least one word
    // here, so a last character is always found.
    std::fprintf(session_.Out(), "[%d] %s\n", lineNumber, line.substr(0, line.find_last_not_of(" \t\r") + 1).c_str());
    std::string reason;
    if (!command.run(arguments, &reason)) {
      error_ = where + reason;
      return false;
    }
  }
  return true;
}

// Gives -1 with the reason filled in, so callers can simply return false.
int ScriptRunner::ParamArgument(const std::string& word, std::string* reason) {
  const int index = session_.FindParam(word);
  if (index < 0) *reason = "no parameter '" + word + "'";
  return index;
}

bool ScriptRunner::Set(const Words& w, std::string* reason) {
  const int index = ParamArgument(w[0], reason);
  if (index < 0) return false;
  double value = 0;
  if (!ParseNumber(w[1], &value) || value < 0.0 || value > 1.0) {
    *reason = "normalised value must be a number from 0 to 1, got '" + w[1] + "'";
    return false;
  }
  session_.Effect()->setParameter(session_.Effect(), index, static_cast<float>(value));
  session_.PrintParam(index);
  return true;
}

bool ScriptRunner::SetText(const Words& w, std::string* reason) {
  const int index = ParamArgument(w[0], reason);
  if (index < 0) return false;
  // A copy, because the opcode takes a writable pointer and the script's words are const. Only an
  // answer of 1 counts as accepted.
  std::string text = w[1];
  if (session_.Dispatch(effString2Parameter, index, 0, &text[0]) != 1) {
    *reason = "parameter " + std::to_string(index) + " does not take the text '" + w[1] + "'";
    return false;
  }
  session_.PrintParam(index);
  return true;
}

bool ScriptRunner::Get(const Words& w, std::string* reason) {
  const int index = ParamArgument(w[0], reason);
  if (index < 0) return false;
  session_.PrintParam(index);
  return true;
}

bool ScriptRunner::Params(const Words&, std::string*) {
  for (int i = 0; i < session_.Effect()->numParams; ++i) session_.PrintParam(i);
  return true;
}

bool ScriptRunner::Process(const Words& w, std::string* reason) {
  long blocks = 0;
  if (!ParseInteger(w[0], 1, 100000, &blocks)) {
    *reason = "block count must be 1 to 100000, got '" + w[0] + "'";
    return false;
  }
  const std::string mode = w.size() > 1 ? w[1] : "float";
  if (mode != "float" && mode != "double" && mode != "accumulate") {
    *reason = "mode must be float, double or accumulate, got '" + mode + "'";
    return false;
  }
  AEffect* e = session_.Effect();
  // The larger count serves both sides, so every input channel has an output to be compared with:
  // 2 inputs and 4 outputs give 4 of each.
  const int channels = e->numInputs > e->numOutputs ? e->numInputs : e->numOutputs;
  const int frames = blockSize_;
  // Test signal: a 441 Hz sine on the first input, half as loud and inverted on the second.
  std::vector<std::vector<double>> in(static_cast<std::size_t>(channels), std::vector<double>(frames));
  std::vector<std::vector<double>> out(in);
  double maxDifference = 0.0, peak = 0.0;
  long position = 0;
  // Comes after the argument checks, so no early return can leave the plug-in switched on without
  // its Suspend.
  session_.Resume();
  for (long block = 0; block < blocks; ++block) {
    for (int c = 0; c < channels; ++c) {
      for (int i = 0; i < frames; ++i) {
        // position carries the phase over block borders: with 512 frames the second block starts
        // at sample 512, without a jump. The rate here is fixed, so one period is 100 samples even
        // after a "samplerate" command.
        const double phase = 2.0 * 3.14159265358979323846 * 441.0 * static_cast<double>(position + i) / 44100.0;
        // Channels beyond the second get the same signal as the second.
        in[c][i] = (c == 0 ? 0.5 : -0.25) * std::sin(phase);
        out[c][i] = 0.0;
      }
    }
    if (mode == "double") {
      std::vector<double*> inputs, outputs;
      for (int c = 0; c < channels; ++c) inputs.push_back(in[c].data()), outputs.push_back(out[c].data());
      e->processDoubleReplacing(e, inputs.data(), outputs.data(), frames);
    } else {
      // fout starts at zero for each block, because process adds to what is in the output while
      // processReplacing overwrites it.
      std::vector<std::vector<float>> fin(in.size(), std::vector<float>(frames)), fout(fin);
      std::vector<float*> inputs, outputs;
      for (int c = 0; c < channels; ++c) {
        for (int i = 0; i < frames; ++i) fin[c][i] = static_cast<float>(in[c][i]);
        inputs.push_back(fin[c].data());
        outputs.push_back(fout[c].data());
      }
      (mode == "accumulate" ? e->process : e->processReplacing)(e, inputs.data(), outputs.data(), frames);
      for (int c = 0; c < channels; ++c) {
        for (int i = 0; i < frames; ++i) {
          // The comparison uses the input as rounded to float, so a plug-in that passes audio
          // through shows a difference of exactly zero.
          in[c][i] = fin[c][i];
          out[c][i] = fout[c][i];
        }
      }
    }
    for (int c = 0; c < channels; ++c) {
      for (int i = 0; i < frames; ++i) {
        // Both figures cover all channels and blocks. A plug-in that doubles the first input and
        // silences the rest gives a peak of 1.0 and a difference of 0.5.
        maxDifference = std::fmax(maxDifference, std::fabs(out[c][i] - in[c][i]));
        peak = std::fmax(peak, std::fabs(out[c][i]));
      }
    }
    position += frames;
  }
  session_.Suspend();
  std::fprintf(session_.Out(), "  processed %ld blocks of %d frames (%s): output peak %.6f, largest difference from input %.6f\n",
               blocks, frames, mode.c_str(), peak, maxDifference);
  return true;
}

bool ScriptRunner::Midi(const Words& w, std::string* reason) {
  long bytes[3] = {};
  for (int i = 0; i < 3; ++i) {
    // Hex without a prefix, as in "midi 90 3C 7F"; the delta below is decimal.
    if (!ParseInteger(w[static_cast<std::size_t>(i)], 0, 255, &bytes[i], 16)) {
      *reason = "MIDI byte must be hex 00 to FF, got '" + w[static_cast<std::size_t>(i)] + "'";
      return false;
    }
  }
  long delta = 0;
  if (w.size() > 3 && !ParseInteger(w[3], 0, 1 << 20, &delta)) {
    *reason = "delta frames must be a number from 0, got '" + w[3] + "'";
    return false;
  }
  VstMidiEvent event;
  // Fields not set below reach the plug-in as zero.
  std::memset(&event, 0, sizeof(event));
  event.type = kVstMidiType;
  event.byteSize = sizeof(event);
  event.deltaFrames = static_cast<VstInt32>(delta);
  for (int i = 0; i < 3; ++i) event.midiData[i] = static_cast<char>(bytes[i]);
  VstEvents events;
  std::memset(&events, 0, sizeof(events));
  events.numEvents = 1;
  events.events[0] = reinterpret_cast<VstEvent*>(&event);
  // Printed before the event is sent, so MIDI the plug-in returns at once appears after it.
  std::fprintf(session_.Out(), "  MIDI in:  delta %ld: %02lX %02lX %02lX\n", delta, bytes[0], bytes[1], bytes[2]);
  // Both structs live on this stack frame, so they are valid for the plug-in only during the call.
  // It is suspended at this point, since only Process switches it on.
  session_.Dispatch(effProcessEvents, 0, 0, &events);
  return true;
}

bool ScriptRunner::SaveChunk(const Words& w, std::string* reason) {
  bool bank = false;
  if (w.size() > 1 && !IsBankWord(w[1], &bank, reason)) return false;
  void* data = nullptr;
  // Index 1 asks for the program and 0 for the bank. The plug-in points data at its own memory,
  // which is written out at once and not freed here.
  const VstIntPtr length = session_.Dispatch(effGetChunk, bank ? 0 : 1, 0, &data);
  if (length <= 0 || !data) {
    *reason = "the plug-in gave no chunk";
    return false;
  }
  std::ofstream out(w[0], std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(length));
  // Catches a file that could not be opened as well as a failed write, since writing to a failed
  // stream does nothing.
  if (!out) {
    *reason = "cannot write " + w[0];
    return false;
  }
  std::fprintf(session_.Out(), "  saved %s chunk: %ld bytes\n", bank ? "bank" : "program", static_cast<long>(length));
  return true;
}

bool ScriptRunner::LoadChunk(const Words& w, std::string* reason) {
  bool bank = false;
  if (w.size() > 1 && !IsBankWord(w[1], &bank, reason)) return false;
  std::ifstream in(w[0], std::ios::binary);
  if (!in) {
    *reason = "cannot read " + w[0];
    return false;
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  std::string data = bytes.str();
  // An empty file is still sent, as a null pointer with length 0. The answer is only printed, so a
  // plug-in that refuses the chunk does not stop the script.
  const VstIntPtr result = session_.Dispatch(effSetChunk, bank ? 0 : 1, static_cast<VstIntPtr>(data.size()),
                                             data.empty() ? nullptr : &data[0]);
  std::fprintf(session_.Out(), "  loaded %s chunk: %zu bytes, plug-in answered %ld\n", bank ? "bank" : "program",
               data.size(), static_cast<long>(result));
  return true;
}

bool ScriptRunner::SampleRate(const Words& w, std::string* reason) {
  double rate = 0;
  if (!ParseNumber(w[0], &rate) || rate <= 0) {
    *reason = "sample rate must be a positive number, got '" + w[0] + "'";
    return false;
  }
  session_.Dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(rate));
  return true;
}

bool ScriptRunner::BlockSize(const Words& w, std::string* reason) {
  long frames = 0;
  if (!ParseInteger(w[0], 1, 65536, &frames)) {
    *reason = "block size must be 1 to 65536, got '" + w[0] + "'";
    return false;
  }
  // Kept in step with what the plug-in is told, so Process never sends more frames than announced.
  blockSize_ = static_cast<int>(frames);
  session_.Dispatch(effSetBlockSize, 0, frames);
  return true;
}

bool ScriptRunner::Echo(const Words& w, std::string*) {
  std::string text;
  // Words are joined by single spaces, so quotes and wider gaps in the script are lost.
  for (const std::string& word : w) text += (text.empty() ? "" : " ") + word;
  std::fprintf(session_.Out(), "  %s\n", text.c_str());
  return true;
}

bool ScriptRunner::EditorPng(const Words& w, std::string* reason) {
  if (!session_.IsOpen()) {
    *reason = "no plug-in is loaded";
    return false;
  }
  if (!SaveEditorPicture(session_, w[0], reason)) return false;
  std::fprintf(session_.Out(), "  editor picture written\n");
  return true;
}

bool ScriptRunner::X11Editor(const Words& w, std::string* reason) {
  if (!session_.IsOpen()) {
    *reason = "no plug-in is loaded";
    return false;
  }
  if (!SaveX11EditorPicture(session_, w[0], reason)) return false;
  std::fprintf(session_.Out(), "  X11 editor picture written\n");
  return true;
}

bool ScriptRunner::Close(const Words&, std::string*) {
  // From here IsOpen is false: only blank and comment lines may follow, and main skips its own
  // close.
  session_.Close();
  return true;
}
