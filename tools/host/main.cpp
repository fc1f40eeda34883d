// qmhost: loads a VST 2.4 plug-in module, prints its effect record, opens it and runs a
// script of host commands, printing every MIDI event the plug-in hands back.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include "tools/host/HostSession.h"
#include "tools/host/ModuleLoader.h"
#include "tools/host/ScriptRunner.h"

namespace {
void PrintUsage(std::FILE* out) {
  // This session is never started; it exists because the command help comes from a ScriptRunner,
  // which needs one. Its destructor finds no record and sends nothing.
  HostSession dummy(HostIdentity{}, out);
  std::fprintf(out,
               "usage: qmhost [--product NAME] [--vendor-version N] PLUGIN SCRIPT\n"
               "  --product NAME       product string the host reports (default \"qmhost\")\n"
               "  --vendor-version N   vendor version the host reports (default 10000)\n"
               "script commands, one per line ('#' starts a comment):\n%s",
               ScriptRunner(dummy).Usage().c_str());
}
}  // namespace

int main(int argc, char** argv) {
#if defined(_WIN32)
  // Byte for byte the same output as on Linux: no CR added before each line feed.
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  HostIdentity identity;
  std::string pluginPath, scriptPath;
  // The first plain argument is the plug-in and the second the script. A third, an unknown option,
  // or an option that lacks its value at the end falls through to the last branch.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      PrintUsage(stdout);
      return 0;
    } else if (arg == "--product" && i + 1 < argc) {
      identity.product = argv[++i];
    } else if (arg == "--vendor-version" && i + 1 < argc) {
      char* end = nullptr;
      identity.vendorVersion = std::strtol(argv[++i], &end, 10);
      if (*end != '\0') {
        std::fprintf(stderr, "qmhost: --vendor-version needs a number, got '%s'\n", argv[i]);
        // Exit code 2 means a bad command line, 1 a failure to load or run, and 0 success.
        return 2;
      }
    } else if (pluginPath.empty() && arg.rfind("--", 0) != 0) {
      pluginPath = arg;
    } else if (scriptPath.empty() && arg.rfind("--", 0) != 0) {
      scriptPath = arg;
    } else {
      std::fprintf(stderr, "qmhost: unexpected argument '%s'\n", arg.c_str());
      PrintUsage(stderr);
      return 2;
    }
  }
  if (pluginPath.empty() || scriptPath.empty()) {
    PrintUsage(stderr);
    return 2;
  }

  // Declared before the session so that it is destroyed after it: the session's destructor may
  // still send effClose, which needs the plug-in's code loaded.
  PluginModule module;
  std::string error;
  if (!module.Load(pluginPath, &error)) {
    std::fprintf(stderr, "qmhost: %s\n", error.c_str());
    return 1;
  }
  HostSession session(identity, stdout);
  if (!session.Start(module.Entry())) {
    std::fprintf(stderr, "qmhost: the plug-in's entry returned no effect record\n");
    return 1;
  }
  session.Open();
  ScriptRunner runner(session);
  const bool ok = runner.RunFile(scriptPath);
  // Runs after a failed script too. Closing here puts the "closed" line ahead of the flush, and
  // the flush puts all output ahead of the error message when both streams share a terminal.
  if (session.IsOpen()) session.Close();
  std::fflush(stdout);
  if (!ok) {
    std::fprintf(stderr, "qmhost: %s\n", runner.Error().c_str());
    return 1;
  }
  return 0;
}
