// Bounded text helpers shared by the core and the binding: every copy stops at its buffer.
#pragma once

#include <cstddef>
#include <cstring>

// Copies text into a buffer of capacity bytes, cutting it so the terminator always fits.
// A null source writes the empty text; a capacity of 0 writes nothing.
inline void CopyText(char* destination, const char* source, std::size_t capacity) {
  if (!destination || capacity == 0) return;
  std::size_t length = 0;
  if (source) {
    while (length + 1 < capacity && source[length] != '\0') ++length;
    std::memcpy(destination, source, length);
  }
  destination[length] = '\0';
}

template <std::size_t N>
inline void CopyText(char (&destination)[N], const char* source) {
  CopyText(destination, source, N);
}
