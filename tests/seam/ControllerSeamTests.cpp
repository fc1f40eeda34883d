// Guards the seam every format but VST2 uses: the parameters as the table defines them, host
// changes sent inside the process call 1 ms apart, changes made while inactive owed and sent
// in the first process call, what waits for the host kept for the next process call however long
// none comes, the state refused or restored whole, audio and MIDI passed through
// alike by quiet blocks and busy ones, a host value that waited for the lock still sent, and
// Follow the Unit reaching the host as parameter changes with nothing sent back.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "controller/QuenMarzelController.h"
#include "seam/ControllerSeam.h"
#include "support/TempFolder.h"

namespace {
constexpr int kBlock = 256;
constexpr int kFramesPerMs = 45;  // 44.1 kHz, one millisecond rounded up
constexpr int kDrive = 6;         // "Drive", CC 14
constexpr int kFilterMode = 4;    // "Filter Mode", CC 29: LP, BP, HP

struct RecordingHost : ISeamHost {
  void BeginEdit(int) override {}
  void PerformEdit(int id, double normalized) override { edits.push_back({id, 0, normalized}); }
  void EndEdit(int) override {}
  void RescanValues() override { ++rescans; }
  void RequestProcess() override { ++processRequests; }
  bool ResizeView(int, int) override { return true; }
  std::vector<SeamParamChange> edits;
  int rescans = 0;
  int processRequests = 0;
};

struct SentCC {
  int frame;
  std::array<std::uint8_t, 3> bytes;
};

void SetChannels(SeamProcessCall& call, float** inputs, float** outputs) {
  call.inputs32 = inputs;
  call.outputs32 = outputs;
}
void SetChannels(SeamProcessCall& call, double** inputs, double** outputs) {
  call.inputs64 = inputs;
  call.outputs64 = outputs;
}

class ControllerSeamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    seam = ControllerSeam::Create(host);
    ASSERT_TRUE(seam);
    seam->Prepare(44100.0, kBlock);
  }
  // One block of silence with the given host changes and incoming MIDI; returns what left.
  std::vector<SentCC> Process(std::vector<SeamParamChange> changes = {}, std::vector<SeamMidiEvent> midi = {}) {
    std::vector<float> left(kBlock, 0.0f), right(kBlock, 0.0f);
    float* channels[] = {left.data(), right.data()};
    SeamProcessCall call;
    call.frames = kBlock;
    call.inputs32 = channels;
    call.outputs32 = channels;
    call.paramIn = changes.data();
    call.paramInCount = static_cast<int>(changes.size());
    call.midiIn = midi.data();
    call.midiInCount = static_cast<int>(midi.size());
    call.midiOut = midiOut.data();
    call.midiOutCapacity = static_cast<int>(midiOut.size());
    call.paramOut = paramOut.data();
    call.paramOutCapacity = static_cast<int>(paramOut.size());
    seam->Process(call);
    lastParamOut.assign(paramOut.begin(), paramOut.begin() + call.paramOutCount);
    std::vector<SentCC> sent;
    for (int i = 0; i < call.midiOutCount; ++i) sent.push_back({midiOut[i].frame, {midiOut[i].bytes[0], midiOut[i].bytes[1], midiOut[i].bytes[2]}});
    return sent;
  }
  std::vector<SentCC> ProcessUntilQuiet() {
    std::vector<SentCC> all;
    for (int block = 0; block < 20; ++block) {
      for (SentCC cc : Process()) all.push_back({cc.frame + block * kBlock, cc.bytes});
    }
    return all;
  }
  // One block over the given channels; with a note coming in, the controller's own block runs.
  template <class Sample>
  void ProcessChannels(Sample* in0, Sample* in1, Sample* out0, Sample* out1, bool withMidi) {
    Sample* inputs[] = {in0, in1};
    Sample* outputs[] = {out0, out1};
    const SeamMidiEvent note{3, {0x90, 60, 100}, 3};
    SeamProcessCall call;
    call.frames = kBlock;
    SetChannels(call, inputs, outputs);
    call.midiIn = &note;
    call.midiInCount = withMidi ? 1 : 0;
    call.midiOut = midiOut.data();
    call.midiOutCapacity = static_cast<int>(midiOut.size());
    seam->Process(call);
  }
  template <class Sample>
  void ExpectAudioPassesThrough(bool withMidi) {
    using Buffer = std::vector<Sample>;
    Buffer a(kBlock), b(kBlock), outA(kBlock, Sample(9)), outB(kBlock, Sample(9));
    for (int i = 0; i < kBlock; ++i) {
      a[i] = Sample(0.001) * Sample(i) - Sample(0.1);
      b[i] = Sample(0.5) - Sample(0.002) * Sample(i);
    }
    const Buffer originalA = a, originalB = b, silence(kBlock, Sample(0));
    ProcessChannels(a.data(), b.data(), outA.data(), outB.data(), withMidi);
    EXPECT_EQ(outA, a);
    EXPECT_EQ(outB, b);
    ProcessChannels(a.data(), b.data(), a.data(), b.data(), withMidi);  // in place
    EXPECT_EQ(a, originalA);
    EXPECT_EQ(b, originalB);
    // A null output takes nothing, and what it would have taken never turns up later as the
    // silence a null input reads.
    outA.assign(kBlock, Sample(9));
    ProcessChannels(a.data(), b.data(), outA.data(), static_cast<Sample*>(nullptr), withMidi);
    EXPECT_EQ(outA, a);
    outB.assign(kBlock, Sample(9));
    ProcessChannels(static_cast<Sample*>(nullptr), static_cast<Sample*>(nullptr), outA.data(), outB.data(), withMidi);
    EXPECT_EQ(outA, silence);
    EXPECT_EQ(outB, silence);
  }

  QuenMarzelController& Controller() {
    return *static_cast<QuenMarzelController*>(IEffectVST::FromEffect(seam->EffectForTests()));
  }

  RecordingHost host;
  std::unique_ptr<ControllerSeam> seam;
  std::array<SeamMidiEvent, ControllerSeam::kMaxMidiOutPerCall> midiOut{};
  std::array<SeamParamChange, ControllerSeam::kMaxParamOutPerCall> paramOut{};
  std::vector<SeamParamChange> lastParamOut;
};

TEST_F(ControllerSeamTest, DescribesTheUnitsControlsAsTheTableDefinesThem) {
  struct Expected {
    int id;
    SeamParamKind kind;
    const char* name;
    int minimum, maximum, ccNumber;
  };
  const Expected table[] = {{0, SeamParamKind::kNumber, "MIDI Channel", 1, 16, -1},
                            {1, SeamParamKind::kSpacer, "", 0, 0, -1},
                            {2, SeamParamKind::kSwitch, "Bypass", 0, 1, 28},
                            {kFilterMode, SeamParamKind::kList, "Filter Mode", 0, 2, 29},
                            {kDrive, SeamParamKind::kNumber, "Drive", 0, 127, 14}};
  for (const Expected& expected : table) {
    const SeamParameterInfo info = seam->ParameterInfo(expected.id);
    SCOPED_TRACE(expected.id);
    EXPECT_EQ(info.kind, expected.kind);
    EXPECT_EQ(info.name, expected.name);
    EXPECT_EQ(info.minimum, expected.minimum);
    EXPECT_EQ(info.maximum, expected.maximum);
    EXPECT_EQ(info.stepCount, expected.maximum - expected.minimum);
    EXPECT_EQ(info.ccNumber, expected.ccNumber);
  }
  EXPECT_EQ(seam->ParameterInfo(kFilterMode).valueNames, (std::vector<std::string>{"LP", "BP", "HP"}));
  EXPECT_EQ(seam->ParameterInfo(-1).kind, SeamParamKind::kSpacer);
  EXPECT_EQ(seam->ParameterInfo(ControllerSeam::kParameterCount).kind, SeamParamKind::kSpacer);
  int spacers = 0;
  for (int id = 0; id < ControllerSeam::kParameterCount; ++id) spacers += seam->ParameterInfo(id).kind == SeamParamKind::kSpacer;
  EXPECT_EQ(spacers, 8);
}

TEST_F(ControllerSeamTest, ConvertsValuesAndTextsBothWays) {
  EXPECT_EQ(seam->ValueText(kFilterMode, 1.0), "HP");
  EXPECT_EQ(seam->ValueText(kDrive, 64.0 / 127.0), "64");
  double normalized = -1.0;
  ASSERT_TRUE(seam->TextToNormalized(kFilterMode, "BP", &normalized));
  EXPECT_DOUBLE_EQ(normalized, 0.5);
  ASSERT_TRUE(seam->TextToNormalized(kDrive, "64", &normalized));
  EXPECT_NEAR(normalized, 64.0 / 127.0, 1e-9);
  ASSERT_TRUE(seam->TextToNormalized(kDrive, "500", &normalized));
  EXPECT_DOUBLE_EQ(normalized, 1.0);
  EXPECT_FALSE(seam->TextToNormalized(kFilterMode, "XX", &normalized));
  EXPECT_FALSE(seam->TextToNormalized(1, "1", &normalized));  // a spacer
  EXPECT_FALSE(seam->TextToNormalized(kDrive, nullptr, &normalized));
  EXPECT_DOUBLE_EQ(seam->PlainFromNormalized(0, 1.0), 16.0);
  EXPECT_DOUBLE_EQ(seam->NormalizedFromPlain(0, 1.0), 0.0);
}

TEST_F(ControllerSeamTest, HostChangesInABlockLeaveInThatBlockOneMillisecondApart) {
  seam->SetActive(true);
  ProcessUntilQuiet();
  const std::vector<SentCC> sent = Process({{kDrive, 0, 64.0 / 127.0}, {kFilterMode, 10, 1.0}});
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].bytes, (std::array<std::uint8_t, 3>{0xB0, 14, 64}));
  EXPECT_EQ(sent[1].bytes, (std::array<std::uint8_t, 3>{0xB0, 29, 85}));
  EXPECT_GE(sent[1].frame - sent[0].frame, kFramesPerMs);
  EXPECT_NEAR(seam->Normalized(kDrive), 64.0 / 127.0, 1e-6);
  EXPECT_TRUE(host.edits.empty());  // the host's own change is not told back to it
}

TEST_F(ControllerSeamTest, AChangeWhileInactiveIsOwedAndLeavesInTheFirstProcessCall) {
  seam->SetNormalizedFromHost(kDrive, 100.0 / 127.0);
  EXPECT_GE(host.processRequests, 1);
  seam->SetActive(true);
  const std::vector<SentCC> sent = ProcessUntilQuiet();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].bytes, (std::array<std::uint8_t, 3>{0xB0, 14, 100}));
}

TEST_F(ControllerSeamTest, WhatWaitsForTheHostWaitsForTheNextProcessCallHoweverLongNoneComes) {
  // A copy the port sender leaves for the host, while no process call has come yet (audio
  // counts as stopped); a change made meanwhile would hand it over at once to a VST2 host.
  seam->SetActive(true);
  IMidiMessage copy{};
  copy.status = 0xB0;
  copy.data1 = 20;
  copy.data2 = 99;
  ASSERT_TRUE(Controller().HostCopyRing().Push(copy));
  seam->SetNormalizedFromHost(kDrive, 40.0 / 127.0);
  const std::vector<SentCC> sent = ProcessUntilQuiet();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].bytes, (std::array<std::uint8_t, 3>{0xB0, 20, 99}));
  EXPECT_EQ(sent[1].bytes, (std::array<std::uint8_t, 3>{0xB0, 14, 40}));
}

TEST_F(ControllerSeamTest, AStateIsRestoredWholeOrRefusedWithNothingChangedOrSent) {
  seam->SetActive(true);
  seam->SetNormalizedFromHost(kDrive, 33.0 / 127.0);
  ProcessUntilQuiet();
  const std::vector<std::uint8_t> saved = seam->SaveState();
  ASSERT_FALSE(saved.empty());
  seam->SetNormalizedFromHost(kDrive, 90.0 / 127.0);
  ProcessUntilQuiet();

  const std::vector<std::uint8_t> cut(saved.begin(), saved.begin() + saved.size() / 2);
  EXPECT_FALSE(seam->LoadState(cut.data(), cut.size()));
  EXPECT_FALSE(seam->LoadState(nullptr, 10));
  const char foreign[] = "not a state of this plug-in at all, but long enough to look like one";
  EXPECT_FALSE(seam->LoadState(foreign, sizeof foreign));
  // The largest state the seam names, which a binding reads a host's stream up to: one byte
  // more is refused before the reader sees it, and every real state is within it.
  EXPECT_LE(saved.size(), ControllerSeam::MaxStateBytes());
  std::vector<std::uint8_t> oversized(saved);
  oversized.resize(ControllerSeam::MaxStateBytes() + 1);
  EXPECT_FALSE(seam->LoadState(oversized.data(), oversized.size()));
  EXPECT_TRUE(ProcessUntilQuiet().empty());
  EXPECT_NEAR(seam->Normalized(kDrive), 90.0 / 127.0, 1e-6);

  const int rescans = host.rescans;
  ASSERT_TRUE(seam->LoadState(saved.data(), saved.size()));
  EXPECT_NEAR(seam->Normalized(kDrive), 33.0 / 127.0, 1e-6);
  EXPECT_GT(host.rescans, rescans);
  const std::vector<SentCC> sent = ProcessUntilQuiet();
  ASSERT_EQ(sent.size(), 24u);  // the whole state, once, in table order
  EXPECT_EQ(sent[0].bytes[1], 28);
  EXPECT_EQ(sent[2].bytes, (std::array<std::uint8_t, 3>{0xB0, 14, 33}));
  for (std::size_t i = 1; i < sent.size(); ++i) EXPECT_GE(sent[i].frame - sent[i - 1].frame, kFramesPerMs);
}

TEST_F(ControllerSeamTest, AudioAndIncomingMidiPassThroughExactly) {
  seam->SetActive(true);
  ProcessUntilQuiet();
  std::vector<double> in(kBlock), out(kBlock, 9.0);
  for (int i = 0; i < kBlock; ++i) in[i] = 0.001 * i - 0.1;
  double* inputs[] = {in.data(), nullptr};  // a null channel reads as silence
  double* outputs[] = {out.data(), in.data()};
  const SeamMidiEvent note{17, {0x91, 60, 100}, 3};
  SeamProcessCall call;
  call.frames = kBlock;
  call.inputs64 = inputs;
  call.outputs64 = outputs;
  call.midiIn = &note;
  call.midiInCount = 1;
  call.midiOut = midiOut.data();
  call.midiOutCapacity = static_cast<int>(midiOut.size());
  std::vector<double> expected = in;
  seam->Process(call);
  EXPECT_EQ(out, expected);
  EXPECT_EQ(in, std::vector<double>(kBlock, 0.0));
  ASSERT_EQ(call.midiOutCount, 1);
  EXPECT_EQ(call.midiOut[0].frame, 17);
  EXPECT_EQ(std::memcmp(call.midiOut[0].bytes, note.bytes, 3), 0);
}

TEST_F(ControllerSeamTest, QuietAndBusyBlocksPassTheAudioAlike) {
  seam->SetActive(true);
  ProcessUntilQuiet();
  for (const bool withMidi : {false, true}) {
    SCOPED_TRACE(withMidi ? "a block with MIDI in" : "a quiet block");
    ExpectAudioPassesThrough<float>(withMidi);
    ExpectAudioPassesThrough<double>(withMidi);
  }
}

TEST_F(ControllerSeamTest, ACountOfChangesOrMidiWithoutItsListIsNothing) {
  seam->SetActive(true);
  ProcessUntilQuiet();
  std::vector<float> in(kBlock, 0.5f), out(kBlock, 0.0f);
  float* inputs[] = {in.data(), in.data()};
  float* outputs[] = {out.data(), out.data()};
  SeamProcessCall call;
  call.frames = kBlock;
  call.inputs32 = inputs;
  call.outputs32 = outputs;
  call.paramInCount = 3;  // and no list
  call.midiInCount = 2;
  call.midiOut = midiOut.data();
  call.midiOutCapacity = static_cast<int>(midiOut.size());
  seam->Process(call);
  EXPECT_EQ(out, in);
  EXPECT_EQ(call.midiOutCount, 0);
}

TEST_F(ControllerSeamTest, AHostValueThatWaitedForTheLockLeavesInTheBlocksAfter) {
  seam->SetActive(true);
  ProcessUntilQuiet();
  // Another thread holds the controller's lock through the block that brings the change, so
  // the value waits; the blocks after carry nothing of their own and must still send it.
  std::atomic<int> step{0};
  std::thread holder([&] {
    Controller().EnterLock();
    step.store(1);
    while (step.load() != 2) std::this_thread::yield();
    Controller().LeaveLock();
  });
  while (step.load() != 1) std::this_thread::yield();
  EXPECT_TRUE(Process({{kDrive, 0, 50.0 / 127.0}}).empty());
  step.store(2);
  holder.join();
  const std::vector<SentCC> sent = ProcessUntilQuiet();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].bytes, (std::array<std::uint8_t, 3>{0xB0, 14, 50}));
}

TEST_F(ControllerSeamTest, FollowedUnitMovesReachTheHostAsParameterChangesAndNothingIsSentBack) {
  TempFolder settings;  // the choice is written here, never into the user's settings
  Controller().MidiOutput().LoadSettings(settings.Path());
  Controller().MidiOutput().SetFollowUnit(true);
  seam->SetActive(true);
  ProcessUntilQuiet();
  const std::vector<SentCC> sent = Process({}, {SeamMidiEvent{5, {0xB0, 14, 70}, 3}});
  for (const SentCC& cc : sent) EXPECT_EQ(cc.frame, 5) << "only the passed-through message leaves";
  EXPECT_EQ(sent.size(), 1u);
  ASSERT_EQ(lastParamOut.size(), 1u);
  EXPECT_EQ(lastParamOut[0].id, kDrive);
  EXPECT_NEAR(lastParamOut[0].normalized, 70.0 / 127.0, 1e-6);
  EXPECT_NEAR(seam->Normalized(kDrive), 70.0 / 127.0, 1e-6);
  EXPECT_TRUE(ProcessUntilQuiet().empty());
}
}  // namespace
