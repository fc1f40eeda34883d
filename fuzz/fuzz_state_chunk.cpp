// effSetChunk with any bytes: the first byte picks the bank (even) or program (odd) chunk, the
// rest is the chunk. A refused chunk (answer 0) changes nothing and queues no CC message; an
// accepted one leaves every parameter within range, and the state the plug-in hands back is
// stable: setting it again gives the same chunk.
#include <cstring>
#include <vector>

#include "fuzz/FuzzPlugin.h"

namespace {
std::vector<std::uint8_t> GetChunk(AEffect* e, VstInt32 kind) {
  void* data = nullptr;
  const VstIntPtr length = e->dispatcher(e, effGetChunk, kind, 0, &data, 0.0f);
  if (length <= 0 || !data) return {};
  return std::vector<std::uint8_t>(static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + length);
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
  if (size < 1) return 0;
  AEffect* e = fuzz::Instance();
  IEffectVST* plugin = fuzz::Plugin();
  const VstInt32 kind = data[0] & 1;
  std::vector<std::uint8_t> chunk(data + 1, data + size);
  const std::vector<std::uint8_t> before = GetChunk(e, 1);
  plugin->SetMidiRoute(IMidiRoute::kPort);
  EmptyQueue(plugin);
  const VstIntPtr accepted =
      e->dispatcher(e, effSetChunk, kind, static_cast<VstIntPtr>(chunk.size()), chunk.empty() ? nullptr : chunk.data(), 0.0f);
  const bool queued = !plugin->ControlChangeQueue().Empty();
  EmptyQueue(plugin);
  plugin->SetMidiRoute(IMidiRoute::kHost);
  if (!accepted) {
    if (queued) fuzz::Finding("a refused chunk queued CC messages");
    if (GetChunk(e, 1) != before) fuzz::Finding("a refused chunk changed the state");
  }
  fuzz::ExpectParametersInRange();
  std::vector<std::uint8_t> first = GetChunk(e, kind);
  if (first.empty()) fuzz::Finding("no chunk after a set");
  if (!e->dispatcher(e, effSetChunk, kind, static_cast<VstIntPtr>(first.size()), first.data(), 0.0f)) {
    fuzz::Finding("the plug-in refused its own chunk");
  }
  if (GetChunk(e, kind) != first) fuzz::Finding("the plug-in's own chunk did not come back the same");
  return 0;
}
