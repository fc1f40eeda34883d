// Turns a stand-alone program's window loop while a test waits: the editor and the program's
// audio thread run on real time, so tests wait for a condition with a generous deadline
// (never a timed assertion). For the program's tests only, which link the program's parts.
#pragma once

#include <chrono>
#include <functional>

#include "standalone/StandaloneProgram.h"

// True once the condition holds; false when the deadline passed first.
inline bool TurnUntil(StandaloneProgram& program, const std::function<bool()>& condition,
                      std::chrono::milliseconds deadline) {
  const auto limit = std::chrono::steady_clock::now() + deadline;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    program.Turn(2);
  }
  return true;
}

// Lets the program's audio thread run this many more blocks.
inline bool TurnBlocks(StandaloneProgram& program, long blocks, std::chrono::milliseconds deadline) {
  const long until = program.Host().Blocks() + blocks;
  return TurnUntil(program, [&] { return program.Host().Blocks() >= until; }, deadline);
}
