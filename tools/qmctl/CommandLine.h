// The words after a qmctl command: positional words and the command's options, each given
// once as "--name VALUE" or "--name=VALUE"; "-h" or "--help" anywhere asks for help; after
// "--" every word is positional (a file whose name begins with "-").
#pragma once

#include <map>
#include <string>
#include <vector>

namespace CommandLine {

struct Option {
  const char* name;       // "--channel"
  const char* valueName;  // "N"
  const char* help;       // one line for the help text
};

struct ParsedWords {
  std::vector<std::string> positional;
  std::map<std::string, std::string> options;  // by name, for the options given
  bool help = false;
};

// Splits words by the options the command takes. On a wrong word gives false and one line in
// error that names it and what is allowed (no "qmctl: " prefix, no line end).
bool Parse(const std::vector<std::string>& words, const std::vector<Option>& options, ParsedWords* parsed,
           std::string* error);

}  // namespace CommandLine
