// Standard MIDI Files of type 0 (one track) holding a list of short messages.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/IMidiMessage.h"

namespace MidiFileWriter {

// 500 ticks per quarter note at 500000 microseconds per quarter: one tick is exactly 1 ms.
constexpr int kTicksPerQuarter = 500;
constexpr int kMicrosecondsPerQuarter = 500000;

// The file's bytes: the tempo at tick 0, the messages spacingMs apart from tick 0 on, and the
// end of the track spacingMs after the last message.
std::vector<std::uint8_t> Encode(const std::vector<IMidiMessage>& messages, int spacingMs);

// Replaces the file at path by the bytes through a temporary file beside it; false with the
// system's reason when that fails, and the old file, if any, is then untouched.
bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string* reason);

}  // namespace MidiFileWriter
