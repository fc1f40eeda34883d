/*
 * Converts text between UTF-8 and UTF-16 one code point at a time. ToUtf16 decodes with
 * NextCodePoint and writes surrogate pairs above U+FFFF; FromUtf16 joins such pairs and encodes
 * with AppendUtf8. A cut-off UTF-8 sequence or a lone UTF-16 surrogate becomes U+FFFD and the
 * conversion goes on.
 */
#include "vst3/Vst3Text.h"

#include <cstdint>

namespace vst3text {

namespace {
// The code point at text[*at], moving *at past it; a broken sequence reads as U+FFFD.
std::uint32_t NextCodePoint(const std::string& text, std::size_t* at) {
  // Needs *at to be inside the text. At least one byte is consumed per call, so the caller's loop
  // ends.
  const auto lead = static_cast<unsigned char>(text[(*at)++]);
  if (lead < 0x80) return lead;
  // Counts the continuation bytes to follow; -1 marks a continuation byte with no lead.
  int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  if (more < 0) return 0xFFFD;
  // Keeps the lead's payload bits: 0xE2 has two bytes to follow, so the mask is 0x0F and leaves 2.
  std::uint32_t code = lead & (0x3F >> more);
  for (; more > 0; --more) {
    // The unfitting byte is not consumed: 0xE2 followed by A yields U+FFFD and then A.
    if (*at >= text.size() || (static_cast<unsigned char>(text[*at]) & 0xC0) != 0x80) return 0xFFFD;
    code = code << 6 | (static_cast<unsigned char>(text[(*at)++]) & 0x3F);
  }
  return code > 0x10FFFF ? 0xFFFD : code;
}

void AppendUtf8(std::uint32_t code, std::string* out) {
  if (code < 0x80) {
    out->push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    // U+00E9 becomes 0xC3 0xA9.
    out->push_back(static_cast<char>(0xC0 | code >> 6));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | code >> 12));
    out->push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | code >> 18));
    out->push_back(static_cast<char>(0x80 | (code >> 12 & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}
}  // namespace

void ToUtf16(const std::string& text, vst3::char16* out, std::size_t capacity) {
  if (!out || capacity == 0) return;
  std::size_t used = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::uint32_t code = NextCodePoint(text, &at);
    const std::size_t units = code >= 0x10000 ? 2 : 1;
    // Leaves a unit for the ending zero and never splits a pair.
    if (used + units >= capacity) break;
    if (units == 2) {
      // U+1F600 becomes 0xD83D 0xDE00.
      out[used++] = static_cast<vst3::char16>(0xD800 + ((code - 0x10000) >> 10));
      out[used++] = static_cast<vst3::char16>(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      out[used++] = static_cast<vst3::char16>(code);
    }
  }
  out[used] = 0;
}

std::string FromUtf16(const vst3::char16* text, std::size_t capacity) {
  std::string out;
  if (!text) return out;
  for (std::size_t i = 0; i < capacity && text[i] != 0; ++i) {
    std::uint32_t code = text[i];
    const bool high = code >= 0xD800 && code < 0xDC00;
    // The capacity test prevents reading past an array that has no ending zero.
    if (high && i + 1 < capacity && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      code = 0x10000 + ((code - 0xD800) << 10) + (text[++i] - 0xDC00u);
    } else if (code >= 0xD800 && code < 0xE000) {
      code = 0xFFFD;
    }
    AppendUtf8(code, &out);
  }
  return out;
}

}  // namespace vst3text
