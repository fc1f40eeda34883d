/*
 * Sorts a command's words into positional words, option values and a help flag in one pass from
 * left to right. Parse looks each option up in the command's own table, and UnknownOption builds
 * its message from that same table. Results are added to what parsed already holds, so callers
 * pass a fresh one.
 */
#include "tools/qmctl/CommandLine.h"

#include "tools/qmctl/TextMatch.h"

namespace CommandLine {
namespace {

const Option* FindOption(const std::string& name, const std::vector<Option>& options) {
  for (const Option& option : options) {
    if (name == option.name) return &option;
  }
  return nullptr;
}

std::string UnknownOption(const std::string& word, const std::vector<Option>& options) {
  std::vector<std::string> names = {"--help"};
  for (const Option& option : options) names.push_back(option.name);
  std::string error = "unknown option " + TextMatch::Escaped(word);
  const std::string hint = TextMatch::DidYouMean(word, names);
  if (!hint.empty()) return error + hint;
  if (options.empty()) return error + " (this command takes none but --help)";
  error += " (this command takes";
  for (std::size_t i = 0; i < options.size(); ++i) error += std::string(i ? ", " : " ") + options[i].name;
  return error + ")";
}

}  // namespace

bool Parse(const std::vector<std::string>& words, const std::vector<Option>& options, ParsedWords* parsed,
           std::string* error) {
  bool optionsEnded = false;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    // An empty word and a lone "-" are too short to be options and count as positional.
    if (optionsEnded || word.size() < 2 || word[0] != '-') {
      parsed->positional.push_back(word);
      continue;
    }
    if (word == "--") {
      optionsEnded = true;
      continue;
    }
    if (word == "-h" || word == "--help") {
      parsed->help = true;
      continue;
    }
    const std::size_t equals = word.find('=');
    // Without "=" the position is npos, and substr then takes the whole word.
    const std::string name = word.substr(0, equals);
    const Option* option = FindOption(name, options);
    if (!option) {
      *error = UnknownOption(name, options);
      return false;
    }
    if (parsed->options.count(name)) {
      *error = name + " is given twice";
      return false;
    }
    if (equals != std::string::npos) {
      // Split at the first "=": "--port=a=b" gives "a=b", and "--port=" an empty value.
      parsed->options[name] = word.substr(equals + 1);
    } else if (i + 1 < words.size()) {
      // The next word is taken whatever it looks like, even one that begins with "-".
      parsed->options[name] = words[++i];
    } else {
      *error = name + " needs a value: " + name + " " + option->valueName;
      return false;
    }
  }
  return true;
}

}  // namespace CommandLine
