// Tells the plug-in's own CC messages apart when they come back in (a unit or a MIDI route
// that echoes its input, or a loop-back cable), so that a late echo of an older value does not
// move a parameter back while the user drags it, and never swallows a real move of the unit.
//
// Each message that left is expected back once, on its own channel and CC number, for
// kWindowMs; then it is forgotten, so a route that never echoes keeps nothing for long. Echoes
// come back in the order their messages left: an echo also forgets the expectations older than
// it (their echoes were lost). A message that is no echo is a move of the unit made after
// everything sent before it had reached the unit, so it forgets every expectation of its channel
// and number. A message shown to the host outside a process call counts only when the host took
// it; sent again inside one, it is expected once more, and the first expectation becomes one
// whose echo may come or not (the host may have dropped it after all).
//
// A message that matches an expectation while a newer one of another value is still expected
// for its channel and number is only taken for an echo for now: a unit that does not echo may
// have turned its knob back to a value sent a moment ago. When the newer echoes never come (their window runs out, with nothing
// sent since), it was a move of the unit after all, and TakeLateMove hands it out to be followed.
//
// Lock-free and allocation-free: Expect runs on the queue's consumer (one at a time), TakeEcho
// on the thread that follows the unit (one at a time, under the plug-in lock).
#pragma once

#include <atomic>
#include <cstdint>

class CCEchoFilter {
 public:
  static constexpr int kNumbers = 128;
  // Expectations kept per CC number (all channels together); when more are waiting within the
  // window, the oldest goes. One per 6 ms of the window: an editor drag sends one per 8 ms.
  static constexpr int kKept = 32;
  // How long a message that left is expected back: a round trip through a host with 2048-frame
  // buffers at 44.1 kHz (out, unit, in: about three blocks, 140 ms) with room to spare.
  static constexpr std::int64_t kWindowMs = 200;

  CCEchoFilter() { Clear(); }

  // The message left at nowMs (ms of a monotonic clock). repeat: it was shown before and leaves
  // again now.
  void Expect(std::uint8_t status, std::uint8_t number, std::uint8_t value, std::int64_t nowMs, bool repeat);
  // True (and forgotten) when the message is an expected echo; false for a move of the unit.
  bool TakeEcho(std::uint8_t status, std::uint8_t number, std::uint8_t value, std::int64_t nowMs);
  // A message taken for an echo that turned out to be a move of the unit (see above), once;
  // false when there is none at nowMs.
  bool TakeLateMove(std::int64_t nowMs, std::uint8_t* status, std::uint8_t* number, std::uint8_t* value);
  bool LateMoveDue(std::int64_t nowMs) const;
  // Expectations of the channel and number that have not run out at nowMs.
  int Waiting(std::uint8_t status, std::uint8_t number, std::int64_t nowMs) const;
  void Clear();

 private:
  // An entry: kUsed | kOptional | channel << 2 | value << 6 | order << 16 | time (ms, low 32
  // bits) << 32; 0 when free. order numbers departures, so that the oldest is known.
  static constexpr std::uint64_t kUsed = 1;
  static constexpr std::uint64_t kOptional = 2;  // its echo may never come

  static std::uint64_t Pack(int channel, int value, std::uint32_t order, std::int64_t nowMs);
  static bool Matches(std::uint64_t entry, int channel, std::int64_t nowMs);
  static int ValueOf(std::uint64_t entry) { return static_cast<int>(entry >> 6 & 0x7f); }
  static std::uint16_t OrderOf(std::uint64_t entry) { return static_cast<std::uint16_t>(entry >> 16); }
  // a left before b; orders wrap, and no more than kKept are compared at once.
  static bool Before(std::uint64_t a, std::uint64_t b) { return static_cast<std::int16_t>(OrderOf(a) - OrderOf(b)) < 0; }
  // The oldest (or newest) expectation of the channel and value in a row; -1 when none.
  static int Find(const std::atomic<std::uint64_t>* row, int channel, int value, std::int64_t nowMs, bool oldest,
                  std::uint64_t* found);
  // Frees the entry if it still holds what was read.
  static void Forget(std::atomic<std::uint64_t>& slot, std::uint64_t entry);

  // A message taken for an echo for now, per number: kUsed | channel << 2 | value << 6 | the
  // time its newer echoes are no longer waited for (ms, low 32 bits) << 32; 0 for none.
  static std::uint64_t PackTentative(int channel, int value, std::int64_t untilMs);
  static bool Due(std::uint64_t tentative, std::int64_t nowMs) {
    return (tentative & kUsed) &&
           static_cast<std::int32_t>(static_cast<std::uint32_t>(tentative >> 32) - static_cast<std::uint32_t>(nowMs)) < 0;
  }
  // Forgets the number's tentative message when it is of the channel.
  void DropTentative(int number, int channel);

  std::atomic<std::uint64_t> entries_[kNumbers][kKept];
  std::atomic<std::uint64_t> tentative_[kNumbers];
  std::atomic<std::uint32_t> nextOrder_{0};
};
