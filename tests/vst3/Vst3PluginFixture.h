// One plug-in instance from the built module, created and initialized as a host does, with
// its processor, controller and MIDI-map faces, and one-block processing that returns what the
// block sent.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "Vst3TestHost.h"

namespace vst3test {

constexpr int kBlock = 256;
constexpr double kRate = 44100.0;
constexpr int kFramesPerMs = 45;  // 44.1 kHz, one millisecond rounded up
constexpr vst3::ParamID kFilterMode = 4;  // "Filter Mode", CC 29: LP, BP, HP
constexpr vst3::ParamID kDrive = 6;       // "Drive", CC 14, 0..127
constexpr int kDriveCc = 14;

class Vst3PluginTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Makes an instance: created, initialized, handler set, set up for kRate and kBlock.
  void Create();
  void Activate();    // setActive(true), setProcessing(true)
  void Deactivate();  // setProcessing(false), setActive(false)
  // One block of silence in 32-bit samples; returns the block's output events.
  std::vector<vst3::Event> Process(ParameterChanges* changes = nullptr, EventList* events = nullptr);
  // Blocks until one sends nothing, with every event's frame counted from the first block.
  std::vector<vst3::Event> ProcessUntilQuiet(int maxBlocks = 40);
  vst3::ParamID MidiMapId(int channel, int cc);
  // One turn of the host's UI thread: the run loop's timers on Linux, the message queue on Windows.
  void ServeUiThread();

  HostApplication application;
  RunLoop runLoop;
  ComponentHandler handler;
  Vst3Module module;
  vst3::IComponent* component = nullptr;
  vst3::IAudioProcessor* processor = nullptr;
  vst3::IEditController* controller = nullptr;
  vst3::IMidiMapping* midiMapping = nullptr;
  ParameterChanges lastOutputChanges;
};

// The legacy CC events among events, as (frame, CC number, value).
std::vector<std::array<int, 3>> CcsOf(const std::vector<vst3::Event>& events);

}  // namespace vst3test
