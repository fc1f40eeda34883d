// One plug-in instance as a strict host holds it: made through the module's entry, driven
// through its effect record only, with a host callback that may be called from any thread.
// The callback allocates nothing, so the audio path can be counted while it runs.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "tools/host/ModuleLoader.h"

// One MIDI event the plug-in handed to the host.
struct ReceivedMidi {
  VstInt32 deltaFrames;
  std::array<std::uint8_t, 3> bytes;
};

class CheckHost {
 public:
  static constexpr int kMidiCapacity = 16384;  // events kept; further ones are only counted

  explicit CheckHost(PluginEntryProc entry);
  ~CheckHost();  // closes the instance if it is still open
  CheckHost(const CheckHost&) = delete;
  CheckHost& operator=(const CheckHost&) = delete;

  bool Valid() const { return effect_ != nullptr; }
  AEffect* Effect() const { return effect_; }
  int NumParams() const { return effect_->numParams; }

  VstIntPtr Dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f);
  // effOpen, sample rate, block size, processing on.
  void Open(float sampleRate = 44100.0f, int blockSize = 512);
  void Close();  // processing off, effClose

  // Runs processReplacing on a test block of the given length and tells whether the output
  // is the input bit for bit (numInputs and numOutputs from the record).
  bool PassesThrough(int frames, std::uint64_t seed);

  // MIDI received so far, in arrival order (first kMidiCapacity only), and the total count.
  long MidiCount() const { return midiCount_.load(); }
  std::vector<ReceivedMidi> Midi() const;
  void ClearMidi() { midiCount_ = 0; }
  long HostCallsAfterClose() const { return callsAfterClose_.load(); }

  // Behaviours some hosts have, switched on by the checks that need them.
  // audioMasterAutomate answered with setParameter on the same thread.
  std::atomic<bool> answerAutomation{false};
  // Process calls held inside their first host call (audioMasterWantMidi) while set;
  // processHeld tells that one is held.
  std::atomic<bool> holdProcess{false};
  std::atomic<bool> processHeld{false};
  // The instance was closed by an effClose the check made itself.
  void ForgetClosedInstance() { closed_ = true; }

  static VstIntPtr VSTCALLBACK Callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                        float opt);

 private:
  VstIntPtr Answer(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);
  void Record(const VstEvents* events);

  AEffect* effect_ = nullptr;
  std::atomic<bool> closed_{false};
  std::vector<ReceivedMidi> midi_;
  std::atomic<long> midiCount_{0};
  std::atomic<long> callsAfterClose_{0};
  VstTimeInfo time_ = {};
};
