// The host program's script parser and commands with any script text, against a real
// instance. Commands that name files (chunks, pictures) become echo lines, and block counts
// and sizes are kept small, so an input can neither write files nor run for minutes. The
// instance lives on between inputs, as it does between the lines of one script.
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/FuzzPlugin.h"
#include "tools/host/HostSession.h"
#include "tools/host/ScriptRunner.h"
#include "vst/PluginEntry.h"

namespace {
std::string Tame(const std::string& script) {
  std::istringstream in(script);
  std::string line, out;
  std::vector<std::string> words;
  while (std::getline(in, line)) {
    if (ScriptRunner::SplitWords(line, &words) && !words.empty()) {
      const std::string& command = words[0];
      const bool namesFile = command == "savechunk" || command == "loadchunk" || command == "editorpng";
      const bool large = (command == "process" || command == "blocksize") && words.size() > 1 &&
                         (words[1].size() > 4 || std::atol(words[1].c_str()) > (command == "process" ? 8 : 4096));
      if (namesFile || large) line = "echo tamed";
    }
    out += line + "\n";
  }
  return out;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::FILE* sink = std::fopen("/dev/null", "w");
  const std::string script = Tame(std::string(reinterpret_cast<const char*>(data), size));
  const std::string path = fuzz::WriteScratchFile(reinterpret_cast<const std::uint8_t*>(script.data()), script.size(), ".hostscript");
  // One session for the whole run; a script that closed the plug-in gets a new one. The last
  // one stays open at exit on purpose: closing it from a static destructor would run after the
  // window layer's own statics are gone.
  static HostSession* session = nullptr;
  if (!session || !session->IsOpen()) {
    delete session;
    session = new HostSession(HostIdentity{}, sink);
    if (!session->Start(&CreatePluginInstance)) fuzz::Finding("the entry made no instance");
    session->Open();
  }
  ScriptRunner runner(*session);
  runner.RunFile(path);
  std::remove(path.c_str());
  return 0;
}
