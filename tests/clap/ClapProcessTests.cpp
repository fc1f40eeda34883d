// Guards the CLAP process call through the built module: host parameter events become the
// unit's CCs in that block, 1 ms apart; a change while inactive is owed, asked for with
// request_process and sent in the first process call; flush carries parameter events only;
// audio in 32 and 64 bits and incoming MIDI pass through exactly; and Follow the Unit reaches
// the host as parameter events with nothing sent back.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ClapTestHost.h"
#if !defined(_WIN32)
#include "support/ScopedAppData.h"
#endif

using namespace clap_abi;

namespace {
// Feeds events and audio to the built module as a host would and reads the MIDI and parameter
// events that come out. Tests that look at a single cause first run ProcessUntilQuiet after
// activation, so that nothing left from the start mixes with it; the test of an owed change leaves
// that out, because what waits is its subject. The Follow the Unit test has a fixture of its own,
// as its settings must exist before the module is loaded. One millisecond is 44.1 frames, so the
// smallest whole gap is 45.
constexpr std::uint32_t kFramesPerMs = 45;  // 44.1 kHz, one millisecond rounded up
constexpr clap_id kDrive = 6;               // 0..127, CC 14
// The plain values are 0, 1 and 2 in that order, but the CC carries a wider step: 2 leaves as 85.
constexpr clap_id kFilterMode = 4;          // LP, BP, HP: CC 29

using Bytes = std::array<std::uint8_t, 3>;
// Copies into a std::array, which gtest can compare and print whole.
Bytes BytesOf(const SentMidi& midi) { return {midi.bytes[0], midi.bytes[1], midi.bytes[2]}; }

class ClapProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(host.plugin(), nullptr) << ClapModuleFile::BuiltPath();
    params = host.Ext<clap_plugin_params>(CLAP_EXT_PARAMS);
  }
  // Starts at -1, below these parameters' ranges, so a refused read cannot pass for a real value.
  double Value(clap_id id) {
    double value = -1.0;
    params->get_value(host.plugin(), id, &value);
    return value;
  }
  ClapModuleFile module{ClapModuleFile::BuiltPath()};
  // Declared after module on purpose: members are destroyed in reverse order, so the host and its
  // plug-in go while the module is still there.
  ClapTestHost host{module.Entry()};
  const clap_plugin_params* params = nullptr;
};

TEST_F(ClapProcess, ParameterEventsLeaveAsCcsInTheirBlockOneMillisecondApart) {
  ASSERT_TRUE(host.ActivateAndStart());
  host.ProcessUntilQuiet();
  ClapEventLists events;
  events.in.push_back(ParamValueEvent(kDrive, 64.0, 0));
  // Due at frame 10, but the CC for kDrive leaves at frame 0, so this one has to wait until frame
  // 45 or later.
  events.in.push_back(ParamValueEvent(kFilterMode, 2.0, 10));
  ASSERT_EQ(host.Process(events), CLAP_PROCESS_CONTINUE);
  const std::vector<SentMidi> sent = ClapTestHost::MidiOf(events);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(BytesOf(sent[0]), (Bytes{0xB0, 14, 64}));
  EXPECT_EQ(BytesOf(sent[1]), (Bytes{0xB0, 29, 85}));
  EXPECT_EQ(sent[0].frame, 0u);
  EXPECT_GE(sent[1].frame - sent[0].frame, kFramesPerMs);
  // The wait must not push it into the next block.
  EXPECT_LT(sent[1].frame, ClapTestHost::kBlock);
  EXPECT_EQ(Value(kDrive), 64.0);
  EXPECT_EQ(Value(kFilterMode), 2.0);
  for (const ClapEventBytes& event : events.out)
    EXPECT_EQ(event.Header().type, CLAP_EVENT_MIDI) << "the host's own change is not told back to it";
  // Out-events come in time order, as CLAP asks.
  for (std::size_t i = 1; i < events.out.size(); ++i)
    EXPECT_LE(events.out[i - 1].Header().time, events.out[i].Header().time);
}

// The 200 events run through 0 to 127 and then 0 to 71, one frame apart, far faster than CCs 45
// frames apart can leave. Which values between are sent is left open; only the last one, 99, is
// fixed.
TEST_F(ClapProcess, ManyChangesOfOneParameterInABlockSendItsNewestValue) {
  ASSERT_TRUE(host.ActivateAndStart());
  host.ProcessUntilQuiet();
  ClapEventLists events;
  for (std::uint32_t i = 0; i < 200; ++i) events.in.push_back(ParamValueEvent(kDrive, i % 128, i));
  events.in.push_back(ParamValueEvent(kDrive, 99.0, 250));
  // These two follow the 99 in the list, so if either were taken for a real parameter the last CC
  // could be another.
  events.in.push_back(ParamValueEvent(1, 5.0, 250));    // a spacer: no parameter
  events.in.push_back(ParamValueEvent(500, 5.0, 250));  // no such id
  host.Process(events);
  std::vector<SentMidi> sent = ClapTestHost::MidiOf(events);
  // Collects what spilled over into later blocks, as the newest value may leave there.
  for (const SentMidi& more : host.ProcessUntilQuiet()) sent.push_back(more);
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(BytesOf(sent.back()), (Bytes{0xB0, 14, 99}));
  EXPECT_EQ(Value(kDrive), 99.0);
}

TEST_F(ClapProcess, AChangeWhileInactiveIsOwedAndLeavesInTheFirstProcessCall) {
  ClapEventLists flushed;
  flushed.in.push_back(ParamValueEvent(kDrive, 100.0, 0));
  // The plug-in was never activated here, so the value is taken at once but the CC has no block to
  // leave in.
  params->flush(host.plugin(), &flushed.input, &flushed.output);
  EXPECT_EQ(Value(kDrive), 100.0);
  EXPECT_GE(host.processRequests.load(), 1) << "request_process for the owed CC";
  for (const ClapEventBytes& event : flushed.out) EXPECT_NE(event.Header().type, CLAP_EVENT_MIDI) << "flush carries no MIDI";
  ASSERT_TRUE(host.ActivateAndStart());
  const std::vector<SentMidi> sent = host.ProcessUntilQuiet();
  // Exactly one message: activation itself must add no others to the owed CC.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(BytesOf(sent[0]), (Bytes{0xB0, 14, 100}));
  EXPECT_LT(sent[0].frame, ClapTestHost::kBlock) << "in the first process call";
}

TEST_F(ClapProcess, AChangeWhileActiveButNotProcessingIsOwedToo) {
  ASSERT_TRUE(host.ActivateAndStart());
  host.ProcessUntilQuiet();
  host.plugin()->stop_processing(host.plugin());
  // Activation and the blocks before may have made requests already, so only a rise above this
  // number counts.
  const int requests = host.processRequests.load();
  ClapEventLists flushed;
  flushed.in.push_back(ParamValueEvent(kFilterMode, 1.0, 0));
  params->flush(host.plugin(), &flushed.input, &flushed.output);  // the audio thread's, while active
  EXPECT_EQ(Value(kFilterMode), 1.0);
  EXPECT_GT(host.processRequests.load(), requests);
  for (const ClapEventBytes& event : flushed.out) EXPECT_NE(event.Header().type, CLAP_EVENT_MIDI) << "flush carries no MIDI";
  // Processing restarts without a new activate, so the owed CC must survive a stop and start.
  ASSERT_TRUE(host.plugin()->start_processing(host.plugin()));
  const std::vector<SentMidi> sent = host.ProcessUntilQuiet();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].bytes[1], 29);
}

TEST_F(ClapProcess, AudioInBothWidthsAndIncomingMidiPassThroughExactly) {
  ASSERT_TRUE(host.ActivateAndStart());
  host.ProcessUntilQuiet();
  constexpr std::uint32_t kFrames = 200;
  // Each channel and width gets its own ramp, so swapped channels show up. The tiny steps of the
  // 64-bit ramps would be lost if the samples went through float on the way.
  std::vector<float> in32[2] = {std::vector<float>(kFrames), std::vector<float>(kFrames)};
  std::vector<double> in64[2] = {std::vector<double>(kFrames), std::vector<double>(kFrames)};
  for (std::uint32_t i = 0; i < kFrames; ++i) {
    in32[0][i] = 0.001f * i - 0.1f;
    in32[1][i] = -0.5f + 1e-7f * i;
    in64[0][i] = 1e-12 * i - 0.3;
    in64[1][i] = 0.25 + 1e-15 * i;
  }
  for (bool wide : {false, true}) {
    SCOPED_TRACE(wide ? "64 bits" : "32 bits");
    // Filled with 9, which no input holds, so an output the plug-in leaves untouched fails the
    // comparison.
    std::vector<float> out32[2] = {std::vector<float>(kFrames, 9.0f), std::vector<float>(kFrames, 9.0f)};
    std::vector<double> out64[2] = {std::vector<double>(kFrames, 9.0), std::vector<double>(kFrames, 9.0)};
    float* inputs32[] = {in32[0].data(), in32[1].data()};
    float* outputs32[] = {out32[0].data(), out32[1].data()};
    double* inputs64[] = {in64[0].data(), in64[1].data()};
    double* outputs64[] = {out64[0].data(), out64[1].data()};
    // One of the two pointers is null, and that tells the plug-in which width the host is using.
    clap_audio_buffer input = {wide ? nullptr : inputs32, wide ? inputs64 : nullptr, 2, 0, 0};
    clap_audio_buffer output = {wide ? nullptr : outputs32, wide ? outputs64 : nullptr, 2, 0, 0};
    ClapEventLists events;
    events.in.push_back(MidiEvent(17, 0x91, 60, 100));
    // A program change has two bytes, so the third is not compared below.
    events.in.push_back(MidiEvent(30, 0xC2, 5, 0));
    ASSERT_EQ(host.Process(events, input, output, kFrames), CLAP_PROCESS_CONTINUE);
    for (int c = 0; c < 2; ++c) {
      if (wide)
        EXPECT_EQ(out64[c], in64[c]);
      else
        EXPECT_EQ(out32[c], in32[c]);
    }
    const std::vector<SentMidi> sent = ClapTestHost::MidiOf(events);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].frame, 17u);
    EXPECT_EQ(BytesOf(sent[0]), (Bytes{0x91, 60, 100}));
    EXPECT_EQ(sent[1].frame, 30u);
    EXPECT_EQ(sent[1].bytes[0], 0xC2);
    EXPECT_EQ(sent[1].bytes[1], 5);
  }
}

TEST_F(ClapProcess, InPlaceBuffersAndMissingChannelsAreTakenAsTheyCome) {
  ASSERT_TRUE(host.ActivateAndStart());
  std::vector<float> left(64), right(64);
  for (int i = 0; i < 64; ++i) left[i] = right[i] = 0.01f * i;
  // Copied before processing, because input and output share the same memory and the call could
  // overwrite the samples.
  const std::vector<float> expected = left;
  float* channels[] = {left.data(), right.data()};
  clap_audio_buffer same = {channels, nullptr, 2, 0, 0};
  // Points at the same arrays but shows one channel, so left is the whole input while right is
  // still the second output.
  clap_audio_buffer mono = {channels, nullptr, 1, 0, 0};
  clap_process process = {};
  process.frames_count = 64;
  process.audio_inputs = &same;
  process.audio_outputs = &same;
  process.audio_inputs_count = 1;
  process.audio_outputs_count = 1;
  ASSERT_EQ(host.plugin()->process(host.plugin(), &process), CLAP_PROCESS_CONTINUE);
  EXPECT_EQ(left, expected);
  EXPECT_EQ(right, expected);
  process.audio_inputs = &mono;  // one channel in: the second reads as silence
  ASSERT_EQ(host.plugin()->process(host.plugin(), &process), CLAP_PROCESS_CONTINUE);
  EXPECT_EQ(left, expected);
  // right held the ramp until now; zeros prove that silence was written and the old samples were
  // not left standing.
  EXPECT_EQ(right, std::vector<float>(64, 0.0f));
  // The buffer pointers stay set, so the counts of 0 must be what the plug-in goes by.
  process.audio_inputs_count = 0;
  process.audio_outputs_count = 0;
  EXPECT_EQ(host.plugin()->process(host.plugin(), &process), CLAP_PROCESS_CONTINUE);
}

#if !defined(_WIN32)
// Follow the Unit is a setting of the user's (MidiOutput.ini) that every instance reads when
// it is made; the test gives the module a settings folder of its own with it turned on. On
// Windows the folder is the user's profile, shared with every other test program: not there.
class ClapFollowTheUnit : public ::testing::Test {
 protected:
  // The folder comes first, since a stream does not create one. The stream is a temporary that
  // closes at the end of its statement, so the file is complete before the test body loads the
  // module.
  void SetUp() override {
    std::filesystem::create_directories(home_.SettingsFolder());
    std::ofstream(home_.MidiOutputIni()) << "[midi]\noutput=host\nfollow=1\n";
  }
  ScopedAppData home_;
};

TEST_F(ClapFollowTheUnit, TheUnitsMovesReachTheHostAsParameterEventsAndNothingIsSentBack) {
  // Made here and not as a fixture member, because members are built before SetUp has written the
  // settings.
  ClapModuleFile module(ClapModuleFile::BuiltPath());
  ClapTestHost host(module.Entry());
  ASSERT_NE(host.plugin(), nullptr);
  ASSERT_TRUE(host.ActivateAndStart());
  host.ProcessUntilQuiet();
  ClapEventLists events;
  // CC 14 with value 70 stands in for the unit's Drive being turned.
  events.in.push_back(MidiEvent(5, 0xB0, 14, 70));
  host.Process(events);
  std::vector<double> followed;
  for (const ClapEventBytes& event : events.out) {
    if (event.Header().type != CLAP_EVENT_PARAM_VALUE) continue;
    EXPECT_EQ(event.As<clap_event_param_value>().param_id, kDrive);
    followed.push_back(event.As<clap_event_param_value>().value);
  }
  // Comparing the whole list shows that the move is told once, not repeated.
  EXPECT_EQ(followed, (std::vector<double>{70.0})) << "the unit's Drive, as a plain value";
  const std::vector<SentMidi> sent = ClapTestHost::MidiOf(events);
  ASSERT_EQ(sent.size(), 1u) << "only the passed-through message leaves";
  EXPECT_EQ(sent[0].frame, 5u);
  // An echo would send the unit its own move again, so later blocks must stay empty too.
  EXPECT_TRUE(host.ProcessUntilQuiet().empty()) << "nothing echoed back to the unit";
  double value = 0.0;
  // The controller's own value has to follow as well, not just the event told to the host.
  ASSERT_TRUE(host.Ext<clap_plugin_params>(CLAP_EXT_PARAMS)->get_value(host.plugin(), kDrive, &value));
  EXPECT_EQ(value, 70.0);
}
#endif
}  // namespace
