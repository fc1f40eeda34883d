// The commands of qmctl, callable in-process: the program's main only hands its arguments and
// standard streams over.
//   show FILE                            what FILE is, then every setting as "Name = Text"
//   midi FILE OUT.mid [--channel N]      the CC messages TransmitState sends for FILE's state,
//                                        1 ms apart, as a Standard MIDI File of type 0
//   make TEXT OUT                        a controller-state file from "Name = Text" lines
//   send FILE --port NAME [--channel N]  the same messages straight to a MIDI output port,
//                                        1 ms apart
//   ports                                the MIDI output ports, one name a line
//   help [COMMAND], --help, -h           the help, on out; --version the product's version
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace Qmctl {

constexpr int kExitOk = 0;
constexpr int kExitUsage = 1;     // wrong words: one line to err naming the word and what is allowed
constexpr int kExitBadInput = 2;  // an input that cannot be read or is damaged, foreign or wrong, an
                                  // output not written, or a port that is missing or fails: one line
                                  // to err

// arguments: the words after the program's name.
int Run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace Qmctl
