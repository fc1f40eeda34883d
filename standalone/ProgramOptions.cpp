/*
 * Reads the command line's words in one pass from left to right into a ProgramOptions, and builds
 * the usage text. An option with a value hands the loop's index to TakeValue, which moves it onto
 * the value, so the loop goes on behind it. The first word that does not fit ends the parse with a
 * reason in error, and options may then be partly filled.
 */
#include "standalone/ProgramOptions.h"

namespace {

// Takes the value after an option; false when there is none or the option came before.
bool TakeValue(const std::vector<std::string>& words, std::size_t* index, bool* given, std::string* value,
               std::string* error) {
  const std::string& option = words[*index];
  if (*given) {
    *error = option + " is given twice";
    return false;
  }
  // An empty word counts as no value, so --state "" is refused and an empty statePath can only
  // mean that --state was not given.
  if (*index + 1 >= words.size() || words[*index + 1].empty()) {
    *error = option + " needs a value";
    return false;
  }
  *given = true;
  *value = words[++*index];
  return true;
}

}  // namespace

bool ParseProgramOptions(const std::vector<std::string>& words, ProgramOptions* options, std::string* error) {
  *options = ProgramOptions();
  bool stateGiven = false;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    bool ok = true;
    // Repeating this one is accepted, and the words after it are still checked: "--help --foo"
    // fails.
    if (word == "--help" || word == "-h") {
      options->help = true;
    } else if (word == "--list-ports") {
      if (options->listPorts) {
        *error = word + " is given twice";
        return false;
      }
      options->listPorts = true;
    } else if (word == "--out") {
      // With "--out A --in B", i is 0 before this call and 1 after it; ++i then reaches --in at 2.
      ok = TakeValue(words, &i, &options->outGiven, &options->outPort, error);
    } else if (word == "--in") {
      ok = TakeValue(words, &i, &options->inGiven, &options->inPort, error);
    } else if (word == "--state") {
      ok = TakeValue(words, &i, &stateGiven, &options->statePath, error);
    } else {
      *error = "unknown word '" + word + "'";
      return false;
    }
    if (!ok) return false;
  }
  return true;
}

std::string ProgramUsage(const std::string& programName) {
  return "usage: " + programName +
         " [--list-ports] [--out PORT] [--in PORT] [--state FILE] [--help]\n"
         "  --list-ports   print the MIDI input and output ports, then exit\n"
         "  --out PORT     send the controller's messages to this MIDI output port\n"
         "  --in PORT      follow the unit through this MIDI input port\n"
         "  --state FILE   start from this saved controller state (.fxp) instead of the last run's\n"
         "  --help         print this text, then exit\n"
         "Ports named here are remembered for the next start, as a menu choice is.\n";
}
