// Controller-state files: a refused file changes nothing and queues no CC message; whatever
// an accepted file holds, the state saved from it loads back to the very same file (nothing
// drifts between saves).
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

std::vector<double> Values(IEffectVST* plugin) {
  std::vector<double> values;
  for (int i = 0; i < plugin->NumParams(); ++i) values.push_back(plugin->GetParam(i)->Value());
  return values;
}

// While the route points at a port with no sender, the plug-in's CC messages stay in its
// queue, where the target can see whether a call made any.
void EmptyQueue(IEffectVST* plugin) {
  IMidiMessage message;
  while (plugin->ControlChangeQueue().Pop(&message)) {
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  IEffectVST* plugin = fuzz::Plugin();
  const std::string path = fuzz::WriteScratchFile(data, size, ".fxp");
  const std::vector<double> before = Values(plugin);
  plugin->SetMidiRoute(IMidiRoute::kPort);
  EmptyQueue(plugin);
  const bool loaded = plugin->LoadStateFromFile(path.c_str());
  const bool queued = !plugin->ControlChangeQueue().Empty();
  EmptyQueue(plugin);
  plugin->SetMidiRoute(IMidiRoute::kHost);
  if (!loaded) {
    if (queued) fuzz::Finding("a refused file queued CC messages");
    if (Values(plugin) != before) fuzz::Finding("a refused file changed a value");
  } else {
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
