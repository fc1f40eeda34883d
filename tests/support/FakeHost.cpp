/*
 * Plays the host's side of the plug-in interface in both directions. Calls to the plug-in go
 * through the effect record's dispatcher, while the plug-in's own calls arrive at the static
 * Callback, which finds the right FakeHost and passes them to Answer. Answer records the call
 * first and then replies from the public fields a test has set. Load or Attach must come before
 * any dispatch, and Close ends the use of the record.
 */
#include "support/FakeHost.h"

#include <cstring>
#include <mutex>

#include "controller/QuenMarzelController.h"
#include "vst/PluginEntry.h"

namespace {
// The host being loaded, for callbacks made before the effect record carries its host.
thread_local FakeHost* hostBeingLoaded = nullptr;
}  // namespace

FakeHost::FakeHost() { Reserve(256); }

FakeHost::~FakeHost() {
  if (effect_) Close();
}

AEffect* FakeHost::Load() {
  // The plug-in may call back while it is still being built, when its record has no user pointer
  // yet. Being thread-local, the fallback serves only callbacks made on this thread, and it is
  // cleared once Attach can take over.
  hostBeingLoaded = this;
  AEffect* effect = CreatePluginInstance(&Callback);
  hostBeingLoaded = nullptr;
  Attach(effect);
  return effect;
}

void FakeHost::Attach(AEffect* effect) {
  effect_ = effect;
  if (effect_) effect_->user = this;
}

QuenMarzelController* FakeHost::Controller() const {
  // The void pointer is read back as IEffectVST first and only then cast down, so the compiler can
  // adjust the address if that base doesn't sit at the start of the controller.
  return effect_ ? static_cast<QuenMarzelController*>(static_cast<IEffectVST*>(effect_->object)) : nullptr;
}

VstIntPtr FakeHost::Dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float option) {
  return effect_->dispatcher(effect_, opcode, index, value, ptr, option);
}

void FakeHost::Close() {
  Dispatch(effClose);
  // Clearing the pointer keeps the destructor from closing the same effect again.
  effect_ = nullptr;
}

std::string FakeHost::ParamDisplay(VstInt32 index) {
  // The zeroed buffer turns into an empty string when the plug-in writes nothing.
  char text[256] = {};
  Dispatch(effGetParamDisplay, index, 0, text);
  return text;
}

std::string FakeHost::ParamName(VstInt32 index) {
  char text[256] = {};
  Dispatch(effGetParamName, index, 0, text);
  return text;
}

std::string FakeHost::ParamLabel(VstInt32 index) {
  char text[256] = {};
  Dispatch(effGetParamLabel, index, 0, text);
  return text;
}

VstIntPtr FakeHost::SendMidi(std::uint8_t status, std::uint8_t data1, std::uint8_t data2, VstInt32 deltaFrames) {
  VstMidiEvent event;
  // Zeroing clears the fields not set below, including the fourth MIDI byte. Both records live on
  // this stack frame, so they are valid only during the dispatch.
  std::memset(&event, 0, sizeof(event));
  event.type = kVstMidiType;
  event.byteSize = sizeof(event);
  event.deltaFrames = deltaFrames;
  event.midiData[0] = static_cast<char>(status);
  event.midiData[1] = static_cast<char>(data1);
  event.midiData[2] = static_cast<char>(data2);
  VstEvents events;
  std::memset(&events, 0, sizeof(events));
  events.numEvents = 1;
  events.events[0] = reinterpret_cast<VstEvent*>(&event);
  return Dispatch(effProcessEvents, 0, 0, &events);
}

std::vector<std::array<std::uint8_t, 3>> FakeHost::MidiBytes() const {
  std::vector<std::array<std::uint8_t, 3>> bytes;
  for (const HostMidiEvent& event : midi_) {
    // Other event types are left out, so this list can be shorter than Midi() and its indexes need
    // not match.
    if (event.type == kVstMidiType) bytes.push_back({event.bytes[0], event.bytes[1], event.bytes[2]});
  }
  return bytes;
}

int FakeHost::CountCalls(VstInt32 opcode) const {
  int count = 0;
  for (const HostCall& call : calls_) count += call.opcode == opcode ? 1 : 0;
  return count;
}

void FakeHost::ClearRecords() {
  calls_.clear();
  midi_.clear();
}

void FakeHost::Reserve(std::size_t calls) {
  calls_.reserve(calls);
  midi_.reserve(calls);
}

VstIntPtr VSTCALLBACK FakeHost::Callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                         void* ptr, float option) {
  // The record's own host comes first, then the one being loaded; with neither, the plug-in gets 0
  // and nothing is recorded.
  FakeHost* host = effect && effect->user ? static_cast<FakeHost*>(effect->user) : hostBeingLoaded;
  return host ? host->Answer(opcode, index, value, ptr, option) : 0;
}

VstIntPtr FakeHost::Answer(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float option) {
  // Calls, Midi and the other readers don't take this lock, so read them once the calling threads
  // have finished.
  std::lock_guard<std::mutex> guard(recordLock_);  // a host-style test calls from two threads
  HostCall call;
  call.opcode = opcode;
  call.index = index;
  call.value = value;
  call.option = option;
  // Recorded before the switch, so CountCalls also sees opcodes that just get the default 0.
  calls_.push_back(call);
  switch (opcode) {
    case audioMasterProcessEvents: {
      const VstEvents* events = static_cast<const VstEvents*>(ptr);
      for (VstInt32 i = 0; events && i < events->numEvents; ++i) {
        const VstEvent* event = EventEntries(events)[i];
        // A null entry leaves no record but still counts in eventsInCall: three entries with one
        // null give two records, each saying 3.
        if (!event) continue;
        HostMidiEvent record;
        record.type = event->type;
        record.byteSize = event->byteSize;
        record.deltaFrames = event->deltaFrames;
        record.eventsInCall = events->numEvents;
        record.block = currentBlock.load();
        if (event->type == kVstMidiType) {
          std::memcpy(record.bytes.data(), reinterpret_cast<const VstMidiEvent*>(event)->midiData, 4);
        } else if (event->type == kVstSysExType) {
          // Only the dump's length is kept; the record's four bytes stay zero.
          record.sysexSize = reinterpret_cast<const VstMidiSysexEvent*>(event)->dumpBytes;
        }
        midi_.push_back(record);
      }
      return processEventsAnswer;
    }
    case audioMasterGetProductString:
      // At most 63 characters plus the terminator are written, 64 bytes in all; a name of 70
      // characters loses its last 7.
      if (ptr) std::strcpy(static_cast<char*>(ptr), productString.substr(0, 63).c_str());
      return productString.empty() ? 0 : 1;
    case audioMasterGetVendorVersion:
      return vendorVersion;
    case audioMasterGetTime:
      return reinterpret_cast<VstIntPtr>(timeInfo);
    case audioMasterGetCurrentProcessLevel:
      return processLevel;
    default:
      return 0;
  }
}
