// The stand-alone program's command line:
//   --list-ports      prints the input and output ports and exits
//   --out NAME        sends to this output port (remembered, as a menu choice is)
//   --in NAME         listens to this input port (remembered likewise)
//   --state FILE      starts from this saved controller state instead of the last run's
//   --help, -h        prints the usage on standard output and exits
// A port named with --out or --in is remembered even when it is not there now, as a port
// chosen in an earlier run is: it is tried again at the next start.
// Any other word, a missing NAME or FILE, or an option given twice is a usage error.
#pragma once

#include <string>
#include <vector>

struct ProgramOptions {
  bool help = false;
  bool listPorts = false;
  bool outGiven = false;
  std::string outPort;
  bool inGiven = false;
  std::string inPort;
  std::string statePath;  // empty: the state saved by the last run
};

// False with the reason (one line) for any word it does not take.
bool ParseProgramOptions(const std::vector<std::string>& words, ProgramOptions* options, std::string* error);
// The usage text, several lines, ending in a newline.
std::string ProgramUsage(const std::string& programName);
