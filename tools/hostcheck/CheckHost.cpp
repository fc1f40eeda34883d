/*
 * Makes one plug-in instance, drives it through its effect record and answers its calls back to
 * the host. Those calls arrive at the static Callback, which finds the host through the record's
 * user pointer, or through a thread-local while the entry is still running, and passes them to
 * Answer. MIDI goes on to Record, which claims slots in a preallocated buffer with an atomic
 * counter. Once closed_ is set, Dispatch no longer reaches the plug-in and further calls back are
 * counted.
 */
#include "tools/hostcheck/CheckHost.h"

#include <cstring>
#include <thread>

#include "tools/hostcheck/CheckList.h"

namespace {
// The instance whose entry call is running on this thread: the plug-in may call back before
// the host has its effect record.
thread_local CheckHost* hostStarting = nullptr;
}  // namespace

CheckHost::CheckHost(PluginEntryProc entry) : midi_(kMidiCapacity) {
  time_.sampleRate = 44100.0;
  time_.tempo = 120.0;
  time_.timeSigNumerator = 4;
  time_.timeSigDenominator = 4;
  time_.flags = kVstTransportPlaying | kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstTimeSigValid;
  hostStarting = this;
  AEffect* effect = entry ? entry(&Callback) : nullptr;
  hostStarting = nullptr;
  // A record with the wrong magic is not adopted: effect_ stays null and Valid returns false.
  if (!effect || effect->magic != kEffectMagic) return;
  effect_ = effect;
  // From here on Callback can find this host from any thread, not just the one that ran the entry.
  effect_->user = this;
}

CheckHost::~CheckHost() {
  if (effect_ && !closed_) Close();
}

VstIntPtr CheckHost::Dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  if (!effect_ || closed_) return 0;
  return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

// Rate and block size are set before processing is switched on, so the plug-in knows both when it
// resumes.
void CheckHost::Open(float sampleRate, int blockSize) {
  Dispatch(effOpen);
  Dispatch(effSetSampleRate, 0, 0, nullptr, sampleRate);
  Dispatch(effSetBlockSize, 0, blockSize);
  Dispatch(effMainsChanged, 0, 1);
}

void CheckHost::Close() {
  if (!effect_ || closed_) return;
  Dispatch(effMainsChanged, 0, 0);
  effect_->dispatcher(effect_, effClose, 0, 0, nullptr, 0.0f);
  // Set only after effClose returns, so calls the plug-in makes while closing are not counted as
  // calls after close.
  closed_ = true;
}

bool CheckHost::PassesThrough(int frames, std::uint64_t seed) {
  const int inputs = effect_->numInputs, outputs = effect_->numOutputs;
  Random random(seed);
  std::vector<std::vector<float>> in(static_cast<std::size_t>(inputs), std::vector<float>(static_cast<std::size_t>(frames)));
  // The filler value makes an output channel the plug-in never writes show up as a difference.
  std::vector<std::vector<float>> out(static_cast<std::size_t>(outputs), std::vector<float>(static_cast<std::size_t>(frames), 1234.5f));
  std::vector<float*> inPointers, outPointers;
  for (auto& channel : in) {
    for (float& sample : channel) sample = random.FiniteFloat();
    inPointers.push_back(channel.data());
  }
  for (auto& channel : out) outPointers.push_back(channel.data());
  effect_->processReplacing(effect_, inPointers.data(), outPointers.data(), frames);
  for (int c = 0; c < inputs && c < outputs; ++c) {
    // Compares bytes, so 0.0 and -0.0 count as different.
    if (std::memcmp(in[c].data(), out[c].data(), sizeof(float) * static_cast<std::size_t>(frames)) != 0) return false;
  }
  return true;
}

std::vector<ReceivedMidi> CheckHost::Midi() const {
  // The counter can run past the buffer: after 20000 events this returns the first 16384, while
  // MidiCount still says 20000.
  const long count = midiCount_.load();
  return std::vector<ReceivedMidi>(midi_.begin(), midi_.begin() + (count < kMidiCapacity ? count : kMidiCapacity));
}

VstIntPtr VSTCALLBACK CheckHost::Callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                          float opt) {
  CheckHost* host = effect && effect->user ? static_cast<CheckHost*>(effect->user) : hostStarting;
  return host ? host->Answer(opcode, index, value, ptr, opt) : 0;
}

VstIntPtr CheckHost::Answer(VstInt32 opcode, VstInt32 index, VstIntPtr, void* ptr, float opt) {
  if (closed_) ++callsAfterClose_;
  switch (opcode) {
    case audioMasterAutomate:
      // Re-enters the plug-in from inside its own call to the host, on the same thread.
      if (answerAutomation && effect_) effect_->setParameter(effect_, index, opt);
      return 0;
    case audioMasterWantMidi:
      if (holdProcess) {
        // Stays true after the hold ends; nothing here resets it.
        processHeld = true;
        while (holdProcess) std::this_thread::yield();
      }
      return 0;
    case audioMasterVersion:
      return kVstVersion;
    case audioMasterProcessEvents:
      Record(static_cast<const VstEvents*>(ptr));
      return 1;
    case audioMasterGetTime:
      // Points into this object, so it is valid only as long as the host is.
      return reinterpret_cast<VstIntPtr>(&time_);
    case audioMasterGetProductString:
      // The nominal product-string size; hosts pass 64 bytes and the terminator.
      if (ptr) std::memcpy(ptr, "hostcheck", 10);
      return 1;
    case audioMasterGetVendorVersion:
      return 10000;
    default:
      return 0;
  }
}

void CheckHost::Record(const VstEvents* events) {
  if (!events) return;
  for (VstInt32 i = 0; i < events->numEvents; ++i) {
    const VstEvent* event = EventEntries(events)[i];
    if (!event || event->type != kVstMidiType) continue;
    const VstMidiEvent* midi = reinterpret_cast<const VstMidiEvent*>(event);
    // Each event gets a slot of its own, even when several threads deliver at once.
    const long slot = midiCount_.fetch_add(1);
    if (slot < kMidiCapacity) {
      midi_[static_cast<std::size_t>(slot)] = ReceivedMidi{
          midi->deltaFrames,
          {static_cast<std::uint8_t>(midi->midiData[0]), static_cast<std::uint8_t>(midi->midiData[1]),
           static_cast<std::uint8_t>(midi->midiData[2])}};
    }
  }
}
