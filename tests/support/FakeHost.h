// A host for tests: loads plug-in instances, drives them through their effect record and
// records every callback the plug-in makes, MIDI bytes included, in order.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "vst/VstAbi.h"

class QuenMarzelController;

struct HostCall {
  VstInt32 opcode = 0;
  VstInt32 index = 0;
  VstIntPtr value = 0;
  float option = 0.0f;
};

// One event handed to the host through audioMasterProcessEvents.
struct HostMidiEvent {
  VstInt32 type = 0;
  VstInt32 byteSize = 0;
  VstInt32 deltaFrames = 0;
  std::array<std::uint8_t, 4> bytes = {};  // short messages: status, data 1, data 2, 0
  VstInt32 sysexSize = 0;                  // system-exclusive: the dump's length
  int eventsInCall = 0;                    // how many events the same call carried
  long block = -1;                         // FakeHost::currentBlock when it arrived
};

class FakeHost {
 public:
  FakeHost();
  ~FakeHost();  // closes a plug-in still loaded
  FakeHost(const FakeHost&) = delete;
  FakeHost& operator=(const FakeHost&) = delete;

  // Answers given to the plug-in.
  std::string productString;        // audioMasterGetProductString
  VstIntPtr vendorVersion = 0;      // audioMasterGetVendorVersion
  VstIntPtr processEventsAnswer = 1;
  VstIntPtr processLevel = 0;
  const VstTimeInfo* timeInfo = nullptr;  // audioMasterGetTime; null answers no record
  // A test that calls process from its own thread numbers its blocks here (-1 outside).
  std::atomic<long> currentBlock{-1};

  // Builds a controller instance through the module's entry and attaches to it.
  AEffect* Load();
  // Attaches to an effect built elsewhere (e.g. a test plug-in); the host then owns it.
  void Attach(AEffect* effect);
  AEffect* Effect() const { return effect_; }
  QuenMarzelController* Controller() const;

  VstIntPtr Dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                     float option = 0.0f);
  void Open() { Dispatch(effOpen); }
  void Close();  // effClose; the effect record is gone afterwards
  void SetParameter(VstInt32 index, float value) { effect_->setParameter(effect_, index, value); }
  float GetParameter(VstInt32 index) { return effect_->getParameter(effect_, index); }
  std::string ParamDisplay(VstInt32 index);
  std::string ParamName(VstInt32 index);
  std::string ParamLabel(VstInt32 index);
  // Sends one short MIDI message through effProcessEvents.
  VstIntPtr SendMidi(std::uint8_t status, std::uint8_t data1, std::uint8_t data2, VstInt32 deltaFrames = 0);

  // Recorded traffic, in order.
  const std::vector<HostCall>& Calls() const { return calls_; }
  const std::vector<HostMidiEvent>& Midi() const { return midi_; }
  std::vector<std::array<std::uint8_t, 3>> MidiBytes() const;
  int CountCalls(VstInt32 opcode) const;
  void ClearRecords();
  // Reserves room so recording allocates nothing (for allocation counts).
  void Reserve(std::size_t calls);

  static VstIntPtr VSTCALLBACK Callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                        void* ptr, float option);

 private:
  VstIntPtr Answer(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float option);

  std::mutex recordLock_;
  AEffect* effect_ = nullptr;
  std::vector<HostCall> calls_;
  std::vector<HostMidiEvent> midi_;
};
