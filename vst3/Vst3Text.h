// Texts between the seam (UTF-8) and the format (UTF-16 in fixed arrays). Every copy ends
// within its array, cut where it must be.
#pragma once

#include <cstddef>
#include <string>

#include "vst3/Vst3Abi.h"

namespace vst3text {

// Copies UTF-8 text into a UTF-16 array of capacity units, ended with a zero unit.
void ToUtf16(const std::string& text, vst3::char16* out, std::size_t capacity);
// Reads a zero-ended UTF-16 text of at most capacity units as UTF-8; a null text is empty.
std::string FromUtf16(const vst3::char16* text, std::size_t capacity);

}  // namespace vst3text
