// One VST3 plug-in instance as a strict host holds it: made through the module's factory,
// initialized with the host application (and its run loop on Linux), the component handler set,
// and driven through its component, processor, controller and MIDI-map faces. Audio buffers and
// the host's lists for one process call live here too, so a check sets up a block in one line.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/hostcheck/CheckList.h"
#include "tools/vst3host/Vst3HostBuffers.h"
#include "tools/vst3host/Vst3HostObjects.h"

class Vst3Instance {
 public:
  static constexpr double kRate = 44100.0;
  static constexpr int kMaxBlock = 512;  // announced in setupProcessing

  // Created and, unless told otherwise, initialized with the handler set.
  explicit Vst3Instance(vst3::IPluginFactory* factory, bool initialize = true);
  ~Vst3Instance();  // inactive, terminated, every face released
  Vst3Instance(const Vst3Instance&) = delete;
  Vst3Instance& operator=(const Vst3Instance&) = delete;

  bool Valid() const { return component && processor && controller && midiMapping; }
  // setupProcessing for that sample size, then setActive(true), setProcessing(true).
  bool Start(std::int32_t sampleSize = vst3::kSample32, int maxBlock = kMaxBlock);
  void Stop();  // setProcessing(false), setActive(false)
  // Every face released as it is, active or not, as a careless host ends an instance.
  void ReleaseWithoutStopping();

  // One process call over random input, changes and events as given; true when it answered
  // kResultOk and every output channel holds its input bit for bit.
  bool PassesThrough(int frames, std::uint64_t seed, std::int32_t sampleSize = vst3::kSample32, bool inPlace = false,
                     vst3::IParameterChanges* changes = nullptr, vst3::IEventList* events = nullptr);
  // A realtime call's data over one input and one output bus, without lists.
  static vst3::ProcessData OneBusEachWay(vst3::AudioBusBuffers* in, vst3::AudioBusBuffers* out, int frames,
                                         std::int32_t sampleSize);
  // The plug-in's parameter ids, from getParameterInfo.
  std::vector<vst3::ParamID> ParameterIds();

  vst3host::HostApplication application;
  vst3host::RunLoop runLoop;
  vst3host::ComponentHandler handler;
  vst3::IComponent* component = nullptr;
  vst3::IAudioProcessor* processor = nullptr;
  vst3::IEditController* controller = nullptr;
  vst3::IMidiMapping* midiMapping = nullptr;
  bool initialized = false;
};

// A reference a C host passes as a null pointer (the ABI passes references as pointers). Made
// through a volatile pointer, so the compiler keeps the call as the host makes it, and out of
// the sanitizer's sight, which would stop the battery at the host's side of the call.
template <class T>
__attribute__((no_sanitize("null"))) T& NullReference() {
  T* volatile none = nullptr;
  return *none;
}

// Fails the check (naming `after`) unless every parameter reads back finite within 0..1 and
// has a terminated text, and a block passes through unchanged.
void ExpectVst3Healthy(CheckContext& context, Vst3Instance& instance, const char* after);
