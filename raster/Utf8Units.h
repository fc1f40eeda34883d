// The glyph cache's walk over UTF-8 text: one UTF-16 unit per character.
#pragma once

#include <cstdint>

// Reads the character at text[position] (position < length) and moves past it. 2- and 3-byte
// sequences give their 16-bit value; a 4-byte sequence is consumed whole and read as a space,
// since one cached glyph holds one UTF-16 unit. Any other byte is a character of its own.
inline uint16_t NextGlyphUnit(const unsigned char* text, int64_t length, int64_t& position) {
  auto follows = [&](int64_t offset) {
    return position + offset < length && (text[position + offset] & 0xC0) == 0x80;
  };
  unsigned char lead = text[position];
  if (lead >= 0xC2 && lead <= 0xDF && follows(1)) {
    uint16_t unit = uint16_t(((lead & 0x1F) << 6) | (text[position + 1] & 0x3F));
    position += 2;
    return unit;
  }
  if (lead >= 0xE0 && lead <= 0xEF && follows(1) && follows(2)) {
    uint16_t unit = uint16_t(((lead & 0x0F) << 12) | ((text[position + 1] & 0x3F) << 6) |
                             (text[position + 2] & 0x3F));
    position += 3;
    return unit;
  }
  if (lead >= 0xF0 && lead <= 0xF4 && follows(1) && follows(2) && follows(3)) {
    position += 4;
    return 0x20;
  }
  position += 1;
  return lead;
}
