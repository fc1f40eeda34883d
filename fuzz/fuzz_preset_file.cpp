// Preset files (the fxProgram layout) of any content through the file loader.
#include <cstdio>

#include "fuzz/FuzzPlugin.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = fuzz::WriteScratchFile(data, size, ".fxp");
  fuzz::Plugin()->LoadStateFromFile(path.c_str());
  fuzz::ExpectParametersInRange();
  std::remove(path.c_str());
  return 0;
}
