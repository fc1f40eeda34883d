// qmctl show on any bytes: it either refuses them with exit code 2 and exactly one line, or
// prints the kind line and every setting, and then make on what it printed gives a file that
// shows the same settings again.
#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/FuzzPlugin.h"
#include "tools/qmctl/QmctlCommands.h"

namespace {
int Run(const std::vector<std::string>& words, std::string* out, std::string* err) {
  std::ostringstream outStream, errStream;
  const int code = Qmctl::Run(words, outStream, errStream);
  *out = outStream.str();
  *err = errStream.str();
  return code;
}
std::string Settings(const std::string& shown) { return shown.substr(shown.find('\n') + 1); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = fuzz::WriteScratchFile(data, size, ".state");
  std::string out, err;
  const int code = Run({"show", path}, &out, &err);
  std::remove(path.c_str());
  if (code == Qmctl::kExitBadInput) {
    if (!out.empty() || std::count(err.begin(), err.end(), '\n') != 1) fuzz::Finding("a refusal that is not one line");
    return 0;
  }
  if (code != Qmctl::kExitOk || !err.empty()) fuzz::Finding("show neither succeeded nor refused");

  const std::string text = path + ".txt", made = path + ".made.fxp";
  std::FILE* file = std::fopen(text.c_str(), "wb");
  if (!file) fuzz::Finding("no scratch file for the shown text");
  std::fwrite(out.data(), 1, out.size(), file);
  std::fclose(file);
  std::string madeOut, madeErr, again;
  if (Run({"make", text, made}, &madeOut, &madeErr) != Qmctl::kExitOk) fuzz::Finding("make refused what show printed");
  if (Run({"show", made}, &again, &madeErr) != Qmctl::kExitOk || Settings(again) != Settings(out)) {
    fuzz::Finding("make did not give back the settings show printed");
  }
  std::remove(text.c_str());
  std::remove(made.c_str());
  return 0;
}
