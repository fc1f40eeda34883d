// How often the editor's timer ticks: at the editor's frame rate while anything happens, and
// slowly once nothing has for a while, so an editor left open on the screen costs next to
// nothing. Input from the user brings the brisk pace back at once; a value that changes from
// elsewhere (the host, the unit) is seen at the next slow tick at the latest, and the pace is
// brisk again from there.
#pragma once

class EditorTimerPace {
 public:
  static constexpr int kIdlePeriodMs = 100;
  static constexpr int kQuietTicksBeforeIdling = 30;  // a quarter of a second at 120 ticks a second

  explicit EditorTimerPace(int briskPeriodMs) : briskPeriodMs_(briskPeriodMs) {}

  int Period() const { return idling_ ? kIdlePeriodMs : briskPeriodMs_; }
  bool Idling() const { return idling_; }

  // After each tick, with whether it found anything to do; true when the period changed.
  bool AfterTick(bool busy) {
    if (busy) return Wake();
    if (idling_ || ++quietTicks_ < kQuietTicksBeforeIdling) return false;
    idling_ = briskPeriodMs_ < kIdlePeriodMs;
    return idling_;
  }

  // Input from the user; true when the period changed.
  bool Wake() {
    quietTicks_ = 0;
    if (!idling_) return false;
    idling_ = false;
    return true;
  }

 private:
  int briskPeriodMs_;
  int quietTicks_ = 0;
  bool idling_ = false;
};
