#include "vst3/Vst3StateStream.h"

namespace vst3stream {

namespace {
constexpr std::int32_t kReadStep = 4096;
}

bool ReadToEnd(vst3::IBStream* stream, std::size_t maxBytes, std::vector<std::uint8_t>* bytes) {
  if (!stream || !bytes) return false;
  bytes->clear();
  std::uint8_t step[kReadStep];
  for (;;) {
    std::int32_t got = 0;
    // Hosts end a stream either way: kResultOk with nothing read, or a failed read. What a
    // failed read leaves short is for the chunk's checked reader to refuse.
    const bool more = stream->read(step, kReadStep, &got) == vst3::kResultOk;
    if (got <= 0 || got > kReadStep) return true;
    if (bytes->size() + static_cast<std::size_t>(got) > maxBytes) {
      bytes->clear();
      return false;
    }
    bytes->insert(bytes->end(), step, step + got);
    if (!more) return true;
  }
}

bool WriteAll(vst3::IBStream* stream, const std::vector<std::uint8_t>& bytes) {
  if (!stream) return false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const std::size_t left = bytes.size() - done;
    const std::int32_t ask = left > 0x40000000u ? 0x40000000 : static_cast<std::int32_t>(left);
    std::int32_t written = 0;
    void* data = const_cast<std::uint8_t*>(bytes.data() + done);  // the format's signature is not const
    if (stream->write(data, ask, &written) != vst3::kResultOk || written <= 0 || written > ask) return false;
    done += static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace vst3stream
