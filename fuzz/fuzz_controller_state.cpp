// Controller-state files: whatever a file holds, once loaded, the state saved from it loads
// back to the very same file (nothing drifts between saves).
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/FuzzPlugin.h"

namespace {
std::vector<char> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  IEffectVST* plugin = fuzz::Plugin();
  const std::string path = fuzz::WriteScratchFile(data, size, ".fxp");
  if (plugin->LoadStateFromFile(path.c_str())) {
    fuzz::ExpectParametersInRange();
    if (!plugin->SaveStateToFile(path.c_str())) fuzz::Finding("saving the loaded state failed");
    const std::vector<char> first = ReadAll(path);
    if (!plugin->LoadStateFromFile(path.c_str())) fuzz::Finding("the plug-in refused its own file");
    plugin->SaveStateToFile(path.c_str());
    if (ReadAll(path) != first) fuzz::Finding("a saved state changed on its way through load and save");
  }
  std::remove(path.c_str());
  return 0;
}
