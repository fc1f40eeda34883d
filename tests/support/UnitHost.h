// A host for the two-way sync tests: it runs the real plug-in against a UnitModel. What the
// plug-in hands over inside a process call reaches the unit; what it hands over outside one
// reaches the unit too in a host that takes it (answered 1), or is dropped (answered 0), as
// hosts of both kinds do. What the unit sends back comes in through effProcessEvents; the
// plug-in passes it through, and the host sends that on elsewhere, not back to the unit. The host
// keeps its own view of every parameter: what it set and what the plug-in told it.
//
// One thread at a time drives it (a test may hand it to another thread and back).
#pragma once

#include <atomic>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "support/TempFolder.h"
#include "support/UnitModel.h"
#include "vst/VstAbi.h"

class QuenMarzelController;

class UnitHost {
 public:
  enum class Outside { kTaken, kDropped };
  static constexpr int kBlockFrames = 512;
  static constexpr double kSampleRate = 44100.0;

  // One event the unit got, and when: inside a process call (the block and its delta frame) or
  // outside one (block -1).
  struct Delivery {
    UnitModel::Bytes bytes;
    long block;
    int deltaFrames;
  };

  UnitHost(UnitModel& unit, Outside outside, bool midiOnlyInProcess = false);
  ~UnitHost();  // closes the plug-in
  UnitHost(const UnitHost&) = delete;
  UnitHost& operator=(const UnitHost&) = delete;

  QuenMarzelController& Controller() const;
  AEffect* Effect() const { return effect_; }

  // The test's clock, which the plug-in's echo filter reads too.
  static std::int64_t Now() { return now_.load(std::memory_order_relaxed); }
  void Advance(int ms) { now_.fetch_add(ms, std::memory_order_relaxed); }

  VstIntPtr Dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f);
  void Suspend() { Dispatch(effMainsChanged, 0, 0); }
  void Resume() { Dispatch(effMainsChanged, 0, 1); }
  // The host's own setParameter, on this thread.
  void Set(int index, float normalized);
  // A setParameter the host makes from its audio thread inside the next process call.
  void SetInsideNextProcess(int index, float normalized) { insideNext_.push_back({index, normalized}); }
  // The host answers each audioMasterAutomate with a setParameter of that value, later.
  void AnswerAutomation(bool on) { answersAutomation_ = on; }
  // The plug-in's MIDI to the host goes nowhere, as in the stand-alone program, whose output is
  // the plug-in's own port.
  void DisconnectHostRoute() { hostRouteConnected_ = false; }
  void RunAnswers();
  bool AnswersWaiting() const { return !answers_.empty(); }
  // What the unit sent back whose time has come, through effProcessEvents.
  void DeliverFromUnit();
  // One block: the unit's messages first, then processReplacing.
  void Process();
  // One block on another thread (the host's audio thread) while this one holds the plug-in
  // lock, as the editor's thread does for a drag step; false when it waited for the lock.
  bool ProcessWhileLockHeld();
  std::vector<char> GetChunk();
  void SetChunk(std::vector<char> chunk);  // the host knows what it restored
  float Told(int index) const { return told_[static_cast<std::size_t>(index)]; }
  float Get(int index) { return effect_->getParameter(effect_, index); }
  long Blocks() const { return blocks_; }
  const std::vector<Delivery>& Deliveries() const { return deliveries_; }
  void ClearDeliveries() { deliveries_.clear(); }
  // The unit's messages the plug-in passed through, and when (not sent back to the unit).
  const std::vector<Delivery>& PassedOn() const { return passedOn_; }

  static VstIntPtr VSTCALLBACK Callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                        float opt);

 private:
  struct Value {
    int index;
    float normalized;
  };
  VstIntPtr Answer(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);

  static std::atomic<std::int64_t> now_;
  UnitModel& unit_;
  Outside outside_;
  bool midiOnlyInProcess_;
  bool answersAutomation_ = false;
  bool hostRouteConnected_ = true;
  bool processing_ = false;  // inside processReplacing
  long blocks_ = 0;
  AEffect* effect_ = nullptr;
  TempFolder settingsFolder_;
  std::vector<float> told_;
  std::vector<Value> insideNext_;
  std::vector<Value> answers_;
  std::vector<Delivery> deliveries_;
  std::vector<Delivery> passedOn_;
  std::multiset<UnitModel::Bytes> passedThrough_;  // from the unit, still to come out of the plug-in
};
