// Runs qmctl's commands in-process, as its main() does, and keeps what they print.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "tools/qmctl/QmctlCommands.h"

struct QmctlResult {
  int code = -1;
  std::string out;
  std::string err;
};

inline QmctlResult RunQmctl(const std::vector<std::string>& arguments) {
  std::ostringstream out, err;
  QmctlResult result;
  result.code = Qmctl::Run(arguments, out, err);
  result.out = out.str();
  result.err = err.str();
  return result;
}
