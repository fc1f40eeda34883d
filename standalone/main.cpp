// quenmarzel-controller / QuenMarzelController.exe: the controller without a DAW. See
// StandaloneProgram.h for what a run does, ProgramOptions.h for the command line.
#include <cstdio>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "controller/WinMidiInPorts.h"
#include "standalone/PortListing.h"
#include "standalone/ProgramOptions.h"
#include "standalone/StandaloneProgram.h"
#include "standalone/StopRequests.h"

namespace {

#ifdef _WIN32
const char kProgramName[] = "QuenMarzelController.exe";
// True when the standard handle leads somewhere: a file, a pipe or a console it was given.
bool HasStandardHandle(DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// A window program has no console of its own: started from one, it writes to that one. Output
// sent to a file or a pipe ("--list-ports > ports.txt") stays there.
void UseParentConsole() {
  const bool outputKept = HasStandardHandle(STD_OUTPUT_HANDLE);
  const bool errorsKept = HasStandardHandle(STD_ERROR_HANDLE);
  if ((outputKept && errorsKept) || !AttachConsole(ATTACH_PARENT_PROCESS)) return;
  if (!outputKept) std::freopen("CONOUT$", "w", stdout);
  if (!errorsKept) std::freopen("CONOUT$", "w", stderr);
}
#else
const char kProgramName[] = "quenmarzel-controller";
void UseParentConsole() {}
#endif

constexpr int kTurnMs = 250;  // the window loop's longest wait: effEditIdle and the title

}  // namespace

int main(int argc, char** argv) {
  CatchStopRequests();
  const std::string programName = kProgramName;
  if (argc > 1) UseParentConsole();
  ProgramOptions options;
  std::string error;
  if (!ParseProgramOptions(std::vector<std::string>(argv + 1, argv + argc), &options, &error)) {
    std::fprintf(stderr, "%s: %s\n%s", programName.c_str(), error.c_str(), ProgramUsage(programName).c_str());
    return 1;
  }
  if (options.help) {
    std::fputs(ProgramUsage(programName).c_str(), stdout);
    return 0;
  }
  if (options.listPorts) {
    std::fputs(PortListing().c_str(), stdout);
    return 0;
  }
  StandaloneProgram program(options, std::make_unique<WinMidiInPorts>(), ProgramState::DefaultFolder());
  if (!program.Start(&error) || !program.OpenWindow(&error)) {
    std::fprintf(stderr, "%s: %s\n", programName.c_str(), error.c_str());
    return 2;
  }
  while (!StopRequested() && program.Turn(kTurnMs)) {
  }
  program.Finish();
  StopHandled();
  return 0;
}
