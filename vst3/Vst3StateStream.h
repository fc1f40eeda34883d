// Whole byte runs through a host's IBStream, whose read and write may move fewer bytes than
// asked: both loop until the run is done, the stream ends or it moves nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "vst3/Vst3Abi.h"

namespace vst3stream {

// Reads from the stream's position to its end into bytes. False when it holds more than
// maxBytes (nothing of it is kept) or there is no stream.
bool ReadToEnd(vst3::IBStream* stream, std::size_t maxBytes, std::vector<std::uint8_t>* bytes);
// Writes every byte; false when the stream fails or stops taking them.
bool WriteAll(vst3::IBStream* stream, const std::vector<std::uint8_t>& bytes);

}  // namespace vst3stream
