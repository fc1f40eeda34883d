// Guards when the plug-in's own CC messages count as delivered: only inside a process call.
// What the host is handed outside one (before the first process call, while suspended) is
// handed over again by the next process calls, paced 1 ms apart; a restored state goes whole,
// in table order; and the outgoing queue keeps one message per channel and CC number.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "controller/QuenMarzelController.h"
#include "support/FakeHost.h"

namespace {
using Bytes = std::array<std::uint8_t, 3>;

// The 24 CC messages of the whole state with every parameter at its default, channel 1, in
// table order.
std::vector<Bytes> DefaultState() {
  return {{0xB0, 28, 1},  {0xB0, 29, 0},  {0xB0, 14, 0},  {0xB0, 15, 0},  {0xB0, 16, 0},  {0xB0, 17, 0},
          {0xB0, 18, 0},  {0xB0, 20, 0},  {0xB0, 21, 0},  {0xB0, 22, 0},  {0xB0, 23, 0},  {0xB0, 24, 0},
          {0xB0, 25, 0},  {0xB0, 26, 0},  {0xB0, 27, 0},  {0xB0, 30, 27}, {0xB0, 31, 1},  {0xB0, 32, 1},
          {0xB0, 33, 1},  {0xB0, 34, 0},  {0xB0, 35, 1},  {0xB0, 36, 0},  {0xB0, 37, 0},  {0xB0, 38, 0}};
}

constexpr int kBlock = 64;
constexpr int kFramesPerMs = 45;  // 44.1 kHz, one millisecond rounded up

struct TimedCC {
  Bytes bytes;
  long frame;  // from the start of the first block
};

class DeliveryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host.Load();
    host.Open();
    host.Dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
    host.Dispatch(effSetBlockSize, 0, kBlock);
    host.ClearRecords();
  }
  void Resume() { host.Dispatch(effMainsChanged, 0, 1); }
  void Suspend() { host.Dispatch(effMainsChanged, 0, 0); }
  void ProcessBlocks(int count) {
    std::vector<float> in(kBlock, 0.0f), out(kBlock, 0.0f);
    float* inputs[] = {in.data(), in.data()};
    float* outputs[] = {out.data(), out.data()};
    for (int i = 0; i < count; ++i) {
      host.currentBlock = blocks_++;
      host.Effect()->processReplacing(host.Effect(), inputs, outputs, kBlock);
      host.currentBlock = -1;
    }
  }
  // Control changes handed over inside process calls, with their place in time.
  std::vector<TimedCC> InsideProcess() {
    std::vector<TimedCC> changes;
    for (const HostMidiEvent& event : host.Midi())
      if (event.block >= 0 && (event.bytes[0] & 0xF0) == 0xB0)
        changes.push_back({{event.bytes[0], event.bytes[1], event.bytes[2]}, event.block * kBlock + event.deltaFrames});
    return changes;
  }
  std::vector<Bytes> BytesOf(const std::vector<TimedCC>& changes) {
    std::vector<Bytes> bytes;
    for (const TimedCC& change : changes) bytes.push_back(change.bytes);
    return bytes;
  }
  int OutsideProcessCount() {
    int count = 0;
    for (const HostMidiEvent& event : host.Midi())
      if (event.block < 0) ++count;
    return count;
  }
  void ExpectPacedOneMsApart(const std::vector<TimedCC>& changes) {
    for (std::size_t i = 1; i < changes.size(); ++i) EXPECT_EQ(changes[i].frame - changes[i - 1].frame, kFramesPerMs) << i;
  }
  // A chunk of another instance whose Drive (parameter 6, CC 14) is at 50.
  static std::vector<std::uint8_t> ChunkWithDrive50() {
    FakeHost other;
    other.Load();
    other.Open();
    other.SetParameter(6, 50.0f / 127.0f);
    void* data = nullptr;
    const VstIntPtr length = other.Dispatch(effGetChunk, 0, 0, &data);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    return std::vector<std::uint8_t>(bytes, bytes + (length > 0 ? length : 0));
  }

  FakeHost host;
  long blocks_ = 0;
};
}  // namespace

// A project opening: the host restores the plug-in before any process call (setParameter,
// then the chunk). What the plug-in hands over then may be dropped by the host; the first
// process calls hand over the whole state, once, in table order, 1 ms apart, whatever was
// waiting before.
TEST_F(DeliveryTest, AStateRestoredBeforeTheFirstProcessCallReachesTheHostInsideProcessCalls) {
  const std::vector<std::uint8_t> chunk = ChunkWithDrive50();
  ASSERT_FALSE(chunk.empty());
  host.SetParameter(4, 1.0f);  // "Filter Mode" (CC 29) waits first
  host.SetParameter(6, 0.5f);  // "Drive" (CC 14)
  EXPECT_EQ(host.Dispatch(effSetChunk, 0, static_cast<VstIntPtr>(chunk.size()), const_cast<std::uint8_t*>(chunk.data())), 1);
  EXPECT_GT(OutsideProcessCount(), 0);  // handed over at once too, for hosts that take it
  Resume();
  ProcessBlocks(60);
  std::vector<Bytes> expected = DefaultState();
  expected[2] = {0xB0, 14, 50};
  const std::vector<TimedCC> inside = InsideProcess();
  EXPECT_EQ(BytesOf(inside), expected);
  ExpectPacedOneMsApart(inside);
}

// setParameter by setParameter, before the first process call: each CC still arrives.
TEST_F(DeliveryTest, ValuesSetBeforeTheFirstProcessCallAreHandedOverAgainInsideIt) {
  host.SetParameter(6, 20.0f / 127.0f);
  host.SetParameter(7, 30.0f / 127.0f);
  host.SetParameter(6, 21.0f / 127.0f);
  EXPECT_EQ(OutsideProcessCount(), 3);  // each handed over at once
  Resume();
  ProcessBlocks(10);
  const std::vector<TimedCC> inside = InsideProcess();
  EXPECT_EQ(BytesOf(inside), (std::vector<Bytes>{{0xB0, 14, 21}, {0xB0, 15, 30}}));
  ExpectPacedOneMsApart(inside);
  // Delivered now: later blocks repeat nothing.
  host.ClearRecords();
  ProcessBlocks(10);
  EXPECT_TRUE(host.Midi().empty());
}

// A host that applies events handed over outside a process call to its next block must not
// see a newer value of the next process call before an older one handed over earlier.
TEST_F(DeliveryTest, AfterAHandOverOutsideProcessTheNextBlockPacesBehindIt) {
  host.SetParameter(6, 20.0f / 127.0f);
  host.SetParameter(7, 30.0f / 127.0f);  // each handed over at delta frame 0
  Resume();
  ProcessBlocks(4);
  const std::vector<TimedCC> inside = InsideProcess();
  ASSERT_FALSE(inside.empty());
  EXPECT_GE(inside.front().frame, kFramesPerMs);
}

TEST_F(DeliveryTest, AChangeWhileSuspendedReachesTheHostInsideTheFirstBlocksAfterResuming) {
  Resume();
  ProcessBlocks(2);
  Suspend();
  host.ClearRecords();
  host.SetParameter(6, 99.0f / 127.0f);
  host.SetParameter(0, 1.0f / 15.0f);  // "MIDI Channel" 2: nothing of its own to send
  host.SetParameter(7, 5.0f / 127.0f);
  Resume();
  ProcessBlocks(10);
  EXPECT_EQ(BytesOf(InsideProcess()), (std::vector<Bytes>{{0xB0, 14, 99}, {0xB1, 15, 5}}));
}

// A message still waiting for the old channel is not replaced by the next message with that
// number on the new channel.
TEST_F(DeliveryTest, AChannelChangeKeepsTheMessageStillWaitingForTheOldChannel) {
  Resume();
  ProcessBlocks(1);
  host.ClearRecords();
  host.SetParameter(6, 10.0f / 127.0f);
  host.SetParameter(0, 1.0f / 15.0f);
  host.SetParameter(6, 11.0f / 127.0f);
  ProcessBlocks(4);
  EXPECT_EQ(BytesOf(InsideProcess()), (std::vector<Bytes>{{0xB0, 14, 10}, {0xB1, 14, 11}}));
}

// The editor's timer hands waiting messages over while no process call would.
TEST_F(DeliveryTest, TheEditorTimerHandsOverWaitingMessagesWhileNoProcessCallComes) {
  host.Controller()->ControlChangeQueue().Push(0xB0, 14, 3);
  host.Controller()->OnEditorTimer();
  ASSERT_EQ(host.MidiBytes().size(), 1u);
  EXPECT_EQ(host.MidiBytes()[0], (Bytes{0xB0, 14, 3}));
  host.Controller()->OnEditorTimer();
  EXPECT_EQ(host.MidiBytes().size(), 1u);  // handed over once until a process call takes it
}

// Incoming events kept for the next block are sent at effClose rather than lost.
TEST_F(DeliveryTest, IncomingEventsKeptForTheNextBlockAreSentAtClose) {
  Resume();
  ProcessBlocks(1);
  host.ClearRecords();
  host.SendMidi(0x90, 60, 100, 5);
  EXPECT_TRUE(host.Midi().empty());  // kept for the next block
  host.Close();
  ASSERT_EQ(host.MidiBytes().size(), 1u);
  EXPECT_EQ(host.MidiBytes()[0], (Bytes{0x90, 60, 100}));
}

// Once no process call has come for 100 ms, incoming events go out at once; one kept for the
// next block goes before them, not after.
TEST_F(DeliveryTest, AnIncomingEventKeptForTheNextBlockIsNotOvertakenOnceAudioStops) {
  Resume();
  ProcessBlocks(1);
  host.ClearRecords();
  host.SendMidi(0x90, 60, 100);  // kept for the next block
  // The idle rule reads the system's tick clock: past 100 ms (and a coarse tick) without a
  // process call, the plug-in counts audio as stopped.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  host.SendMidi(0x80, 60, 0);
  ASSERT_EQ(host.MidiBytes().size(), 2u);
  EXPECT_EQ(host.MidiBytes()[0], (Bytes{0x90, 60, 100}));
  EXPECT_EQ(host.MidiBytes()[1], (Bytes{0x80, 60, 0}));
}
