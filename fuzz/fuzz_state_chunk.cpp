// effSetChunk with any bytes: the first byte picks the bank (even) or program (odd) chunk, the
// rest is the chunk. Afterwards every parameter is within range, and the state the plug-in
// hands back is stable: setting it again gives the same chunk.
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
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  AEffect* e = fuzz::Instance();
  const VstInt32 kind = data[0] & 1;
  std::vector<std::uint8_t> chunk(data + 1, data + size);
  e->dispatcher(e, effSetChunk, kind, static_cast<VstIntPtr>(chunk.size()), chunk.empty() ? nullptr : chunk.data(), 0.0f);
  fuzz::ExpectParametersInRange();
  std::vector<std::uint8_t> first = GetChunk(e, kind);
  if (first.empty()) fuzz::Finding("no chunk after a set");
  e->dispatcher(e, effSetChunk, kind, static_cast<VstIntPtr>(first.size()), first.data(), 0.0f);
  if (GetChunk(e, kind) != first) fuzz::Finding("the plug-in's own chunk did not come back the same");
  return 0;
}
