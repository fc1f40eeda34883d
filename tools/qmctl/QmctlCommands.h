// The commands of qmctl, callable in-process: the program's main only hands its arguments and
// standard streams over.
//   show FILE                       what FILE is, then every setting as "Name = Text"
//   midi FILE OUT.mid [--channel N] the CC messages TransmitState sends for FILE's state,
//                                   1 ms apart, as a Standard MIDI File of type 0
//   make TEXT OUT                   a controller-state file from "Name = Text" lines
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace Qmctl {

constexpr int kExitOk = 0;
constexpr int kExitUsage = 1;     // wrong words: the usage goes to err
constexpr int kExitBadInput = 2;  // an input that is damaged, foreign or wrong, or an output not written:
                                  // one line to err

// arguments: the words after the program's name.
int Run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace Qmctl
