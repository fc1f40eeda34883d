// The plug-in's VST3 class ID, fixed forever since hosts save it with every project:
//   bytes 0-3   "VST3"
//   bytes 4-7   the VST2 unique ID 0x49706566 ("Ipef"), most significant byte first
//   bytes 8-15  "Plumvane", a fixed text (not read from the maker's name, which may change)
// so "VST3IpefPlumvane". The bytes are used as they stand on every platform, so a project
// moves between Windows and Linux with its plug-in. A test pins them.
#pragma once

#include <array>
#include <cstdint>

#include "seam/ControllerSeam.h"

namespace vst3classid {

inline std::array<char, 16> ClassId() {
  const auto id = static_cast<std::uint32_t>(ControllerSeam::UniqueId());
  return {{'V', 'S', 'T', '3', static_cast<char>(id >> 24), static_cast<char>(id >> 16 & 0xFF),
           static_cast<char>(id >> 8 & 0xFF), static_cast<char>(id & 0xFF), 'P', 'l', 'u', 'm', 'v', 'a', 'n', 'e'}};
}

}  // namespace vst3classid
