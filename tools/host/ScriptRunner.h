// Runs a host script: one command per line, '#' starts a comment, double quotes group words.
// The first bad line stops the run with a message naming the file and line.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tools/host/HostSession.h"

class ScriptRunner {
 public:
  explicit ScriptRunner(HostSession& session);

  // Returns true when every line ran; otherwise the message is in Error().
  bool RunFile(const std::string& path);
  const std::string& Error() const { return error_; }
  // One line per command, for --help.
  std::string Usage() const;

  // Splits a line into words; false for an unclosed quote.
  static bool SplitWords(const std::string& line, std::vector<std::string>* words);

 private:
  using Words = std::vector<std::string>;
  struct Command {
    std::string arguments;  // shown in messages and help
    std::size_t minWords;
    std::size_t maxWords;
    std::function<bool(const Words&, std::string*)> run;  // false with a reason on failure
  };
  void AddCommands();
  int ParamArgument(const std::string& word, std::string* reason);

  bool Set(const Words& w, std::string* reason);
  bool SetText(const Words& w, std::string* reason);
  bool Get(const Words& w, std::string* reason);
  bool Params(const Words& w, std::string* reason);
  bool Process(const Words& w, std::string* reason);
  bool Midi(const Words& w, std::string* reason);
  bool SaveChunk(const Words& w, std::string* reason);
  bool LoadChunk(const Words& w, std::string* reason);
  bool SampleRate(const Words& w, std::string* reason);
  bool BlockSize(const Words& w, std::string* reason);
  bool Echo(const Words& w, std::string* reason);
  bool Close(const Words& w, std::string* reason);
  bool EditorPng(const Words& w, std::string* reason);
  bool X11Editor(const Words& w, std::string* reason);

  HostSession& session_;
  std::map<std::string, Command> commands_;
  std::string error_;
  int blockSize_ = 512;
};
