// qmctl: shows, converts to MIDI and makes the plug-in's saved states without a host.
#include <iostream>
#include <string>
#include <vector>

#include "tools/qmctl/QmctlCommands.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  const int code = Qmctl::Run(arguments, std::cout, std::cerr);
  std::cout.flush();
  return std::cout ? code : Qmctl::kExitBadInput;
}
