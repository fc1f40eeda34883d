// MIDI messages exchanged with the host, independent of the host interface.
#pragma once

#include <cstdint>

struct IMidiMessage {
  std::int32_t offset = 0;  // sample frame within the current block
  std::uint8_t status = 0;
  std::uint8_t data1 = 0;
  std::uint8_t data2 = 0;
};

struct ISysExMessage {
  std::int32_t offset = 0;
  std::int32_t size = 0;
  const std::uint8_t* data = nullptr;  // not owned; valid only during the call that hands it over
};
