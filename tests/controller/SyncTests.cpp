// Guards that the unit, the plug-in and the host never end on different values: the unit's
// value wins over what still waits to go to it, echoes are expected once per message that left
// and only for a while, deferred host values give way to newer ones, the hand-over outside
// process calls reads no setting the host is changing, and a restored state reaches the unit
// within 25 ms of audio. Then the property over random interleavings, in hosts that take MIDI
// outside process calls and hosts that drop it, with a unit that echoes and one that does not.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "controller/CCEchoFilter.h"
#include "controller/MidiOutputChoice.h"
#include "controller/QuenMarzelController.h"
#include "support/EmulatedWine.h"
#include "support/SyncProperty.h"
#include "support/UnitHost.h"
#include "support/UnitModel.h"

namespace {

constexpr int kDrive = 6;  // CC 14, 0..127
constexpr int kDriveCC = 14;
constexpr int kFramesPerMs = 45;  // 44.1 kHz, one millisecond rounded up

float DriveAt(int value) { return static_cast<float>(value) / 127.0f; }

// A host of either kind with the unit attached, running (resumed, one block processed).
struct Rig {
  Rig(UnitHost::Outside outside, bool echoes, int returnDelayMs = 0)
      : unit(echoes, returnDelayMs), host(unit, outside) {}
  // Blocks until the unit has sent everything back and the queue is empty, answering the
  // plug-in's automation as a host does.
  void Settle() {
    for (int block = 0; block < 40; ++block) {
      host.Advance(12);
      host.Process();
      host.RunAnswers();
    }
  }
  int Drive() { return static_cast<int>(host.Controller().GetParam(kDrive)->Value()); }
  int ToldDrive() { return static_cast<int>(host.Controller().GetParam(kDrive)->PlainValueFor(host.Told(kDrive))); }
  UnitModel unit;
  UnitHost host;
};

}  // namespace

// ---- Newest wins -------------------------------------------------------------------------

// The host sets Drive to 20; before that message leaves, the unit's knob goes to 70. The waiting
// 20 must not be sent: the unit, the plug-in and the host all end on 70.
TEST(SyncNewestWins, AValueStillWaitingDoesNotOverwriteTheUnitsNewerKnobMove) {
  struct Case {
    const char* name;
    UnitHost::Outside outside;
    bool suspended;
    bool transmit;  // the 20 waits in a "Transmit Controller State" run
  };
  const Case cases[] = {
      {"running", UnitHost::Outside::kTaken, false, false},
      {"running, behind a transmit", UnitHost::Outside::kTaken, false, true},
      {"suspended, host takes outside events", UnitHost::Outside::kTaken, true, false},
      {"suspended, host drops outside events", UnitHost::Outside::kDropped, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig(c.outside, false);
    rig.host.AnswerAutomation(true);
    rig.host.Resume();
    rig.host.Process();
    if (c.suspended) rig.host.Suspend();
    if (c.transmit) rig.host.Controller().TransmitState(false);
    rig.host.Set(kDrive, DriveAt(20));
    rig.unit.MoveKnob(0, kDriveCC, 70, UnitHost::Now());
    rig.host.DeliverFromUnit();
    EXPECT_EQ(rig.Drive(), 70);
    rig.host.Resume();
    rig.Settle();
    EXPECT_EQ(rig.unit.Value(0, kDriveCC), 70);
    EXPECT_EQ(rig.Drive(), 70);
    EXPECT_EQ(rig.ToldDrive(), 70);
  }
}

// ---- Echoes ------------------------------------------------------------------------------

// The plug-in sends Drive 64 to a unit that does not echo; the knob then turns 64, 65, 66, 65,
// 64. Every move is followed, the last 64 too.
TEST(SyncEchoes, AKnobMoveBackToAValueThatWasSentIsFollowed) {
  Rig rig(UnitHost::Outside::kTaken, false);
  rig.host.Resume();
  rig.host.Set(kDrive, DriveAt(64));
  rig.host.Process();
  ASSERT_EQ(rig.unit.Value(0, kDriveCC), 64);
  for (int value : {65, 66, 65, 64}) {
    rig.host.Advance(5);
    rig.unit.MoveKnob(0, kDriveCC, value, UnitHost::Now());
    rig.host.DeliverFromUnit();
    EXPECT_EQ(rig.Drive(), value);
  }
}

// A unit that does not echo, at 77 after the plug-in sent 0 and then 77: its knob turns back
// to 0. That looks like the echo of the 0 at first; when the 77's echo never comes, it is
// followed.
TEST(SyncEchoes, AKnobTurnedBackToAValueSentAMomentAgoIsFollowedWhenNoEchoComes) {
  Rig rig(UnitHost::Outside::kTaken, false);
  rig.host.Resume();
  rig.host.Set(kDrive, DriveAt(0));
  rig.host.Process();
  rig.host.Set(kDrive, DriveAt(77));
  rig.host.Process();
  rig.unit.MoveKnob(0, kDriveCC, 0, UnitHost::Now());
  rig.host.DeliverFromUnit();
  rig.Settle();
  EXPECT_EQ(rig.Drive(), 0);
  EXPECT_EQ(rig.ToldDrive(), 0);
  EXPECT_EQ(rig.unit.Value(0, kDriveCC), 0);
}

// An echo is expected on the channel its message left on, and only for the echo window.
TEST(SyncEchoes, AnExpectationHoldsForItsOwnChannelAndRunsOut) {
  {
    SCOPED_TRACE("another channel");
    Rig rig(UnitHost::Outside::kTaken, false);
    rig.host.Resume();
    rig.host.Set(kDrive, DriveAt(64));  // leaves on channel 1
    rig.host.Process();
    rig.host.Set(0, static_cast<float>(rig.host.Controller().GetParam(0)->NormalizedValue(2)));  // channel 2
    rig.host.Set(kDrive, DriveAt(30));
    rig.host.Process();
    ASSERT_EQ(rig.unit.Value(1, kDriveCC), 30);
    rig.unit.MoveKnob(1, kDriveCC, 64, UnitHost::Now());  // the knob, on channel 2
    rig.host.DeliverFromUnit();
    EXPECT_EQ(rig.Drive(), 64);
  }
  {
    SCOPED_TRACE("after the window");
    Rig rig(UnitHost::Outside::kTaken, false);
    rig.host.Resume();
    rig.host.Set(kDrive, DriveAt(20));
    rig.host.Process();
    rig.host.Set(kDrive, DriveAt(64));
    rig.host.Process();
    rig.host.Advance(static_cast<int>(CCEchoFilter::kWindowMs) + 1);
    rig.unit.MoveKnob(0, kDriveCC, 20, UnitHost::Now());
    rig.host.DeliverFromUnit();
    EXPECT_EQ(rig.Drive(), 20);
  }
}

// A change made while suspended is shown to the host outside a process call and sent again
// inside one: one departure. A unit behind a host that dropped the first echoes it once, and a
// later move back to that value is followed.
TEST(SyncEchoes, AMessageShownOutsideAndSentAgainInsideIsExpectedBackOnce) {
  Rig rig(UnitHost::Outside::kDropped, true, 3);
  rig.host.Resume();
  rig.host.Process();
  rig.host.Suspend();
  rig.host.Set(kDrive, DriveAt(40));  // shown, and dropped by this host
  rig.host.Resume();
  rig.host.Process();  // sent again
  EXPECT_EQ(rig.host.Controller().Echoes().Waiting(0xB0, kDriveCC, UnitHost::Now()), 1);
  rig.host.Advance(5);
  rig.host.Process();  // the echo comes back
  EXPECT_EQ(rig.host.Controller().Echoes().Waiting(0xB0, kDriveCC, UnitHost::Now()), 0);
  for (int value : {50, 40}) {
    rig.host.Advance(5);
    rig.unit.MoveKnob(0, kDriveCC, value, UnitHost::Now());
    rig.host.Advance(5);
    rig.host.DeliverFromUnit();
  }
  EXPECT_EQ(rig.Drive(), 40);
  EXPECT_EQ(rig.unit.Value(0, kDriveCC), 40);
}

TEST(SyncEchoes, TheFilterTakesEachEchoOnceInOrderAndForgetsOnARealMove) {
  CCEchoFilter filter;
  const std::int64_t t = 5000;
  // Two departures of 64 and one of 65: three echoes.
  filter.Expect(0xB0, 14, 64, t, false);
  filter.Expect(0xB0, 14, 65, t + 1, false);
  filter.Expect(0xB0, 14, 64, t + 2, false);
  EXPECT_TRUE(filter.TakeEcho(0xB0, 14, 64, t + 10));
  EXPECT_TRUE(filter.TakeEcho(0xB0, 14, 65, t + 10));
  EXPECT_TRUE(filter.TakeEcho(0xB0, 14, 64, t + 10));
  EXPECT_FALSE(filter.TakeEcho(0xB0, 14, 64, t + 10));
  // Another channel or number is another message.
  filter.Expect(0xB0, 14, 7, t, false);
  EXPECT_FALSE(filter.TakeEcho(0xB1, 14, 7, t + 1));
  EXPECT_FALSE(filter.TakeEcho(0xB0, 15, 7, t + 1));
  // A real move (no echo) forgets what was sent before it on its channel and number.
  EXPECT_FALSE(filter.TakeEcho(0xB0, 14, 9, t + 1));
  EXPECT_FALSE(filter.TakeEcho(0xB0, 14, 7, t + 2));
  // An echo forgets the ones that left before it: they are not coming back.
  filter.Expect(0xB0, 14, 1, t, false);
  filter.Expect(0xB0, 14, 2, t, false);
  EXPECT_TRUE(filter.TakeEcho(0xB0, 14, 2, t + 1));
  EXPECT_EQ(filter.Waiting(0xB0, 14, t + 1), 0);
  // A message shown (and taken) and sent again may come back twice, in order with what left
  // between; if the first echo never comes, the second is taken all the same.
  filter.Expect(0xB0, 14, 3, t, false);
  filter.Expect(0xB0, 14, 8, t + 1, false);
  filter.Expect(0xB0, 14, 3, t + 2, true);
  EXPECT_EQ(filter.Waiting(0xB0, 14, t + 2), 3);
  EXPECT_TRUE(filter.TakeEcho(0xB0, 14, 3, t + 3));
  EXPECT_TRUE(filter.TakeEcho(0xB0, 14, 8, t + 3));
  EXPECT_TRUE(filter.TakeEcho(0xB0, 14, 3, t + 3));
  EXPECT_FALSE(filter.TakeEcho(0xB0, 14, 3, t + 3));
  filter.Expect(0xB0, 14, 3, t, false);
  filter.Expect(0xB0, 14, 3, t + 1, true);
  EXPECT_TRUE(filter.TakeEcho(0xB0, 14, 3, t + 2));
  EXPECT_FALSE(filter.LateMoveDue(t + 1000));  // an echo that may not come leaves nothing owed
  filter.Expect(0xB0, 15, 4, t + 1, true);  // shown to a host that dropped it: expected once
  EXPECT_EQ(filter.Waiting(0xB0, 15, t + 1), 1);
  // The window.
  filter.Expect(0xB0, 16, 5, t, false);
  EXPECT_EQ(filter.Waiting(0xB0, 16, t + CCEchoFilter::kWindowMs), 1);
  EXPECT_EQ(filter.Waiting(0xB0, 16, t + CCEchoFilter::kWindowMs + 1), 0);
  EXPECT_FALSE(filter.TakeEcho(0xB0, 16, 5, t + CCEchoFilter::kWindowMs + 1));
  // A match of an older expectation is taken for an echo only until the newer ones' window runs
  // out: no newer echo came, so it was the unit's knob, handed out once.
  std::uint8_t status = 0, number = 0, value = 0;
  filter.Expect(0xB0, 18, 0, t, false);
  filter.Expect(0xB0, 18, 77, t + 1, false);
  EXPECT_TRUE(filter.TakeEcho(0xB0, 18, 0, t + 5));
  EXPECT_FALSE(filter.LateMoveDue(t + 1 + CCEchoFilter::kWindowMs));
  ASSERT_TRUE(filter.TakeLateMove(t + 2 + CCEchoFilter::kWindowMs, &status, &number, &value));
  EXPECT_EQ(status, 0xB0);
  EXPECT_EQ(number, 18);
  EXPECT_EQ(value, 0);
  EXPECT_FALSE(filter.TakeLateMove(t + 2 + CCEchoFilter::kWindowMs, &status, &number, &value));
  // ... but not when the newer echo comes, or something was sent since.
  filter.Expect(0xB0, 18, 0, t, false);
  filter.Expect(0xB0, 18, 77, t + 1, false);
  EXPECT_TRUE(filter.TakeEcho(0xB0, 18, 0, t + 5));
  EXPECT_TRUE(filter.TakeEcho(0xB0, 18, 77, t + 6));
  filter.Expect(0xB0, 18, 0, t, false);
  filter.Expect(0xB0, 18, 77, t + 1, false);
  EXPECT_TRUE(filter.TakeEcho(0xB0, 18, 0, t + 5));
  filter.Expect(0xB0, 18, 50, t + 6, false);
  EXPECT_FALSE(filter.LateMoveDue(t + 1000));
  // More departures than it keeps: the newest kKept stay.
  for (int i = 0; i < CCEchoFilter::kKept + 5; ++i) filter.Expect(0xB0, 17, static_cast<std::uint8_t>(i), t, false);
  EXPECT_EQ(filter.Waiting(0xB0, 17, t), CCEchoFilter::kKept);
  EXPECT_TRUE(filter.TakeEcho(0xB0, 17, CCEchoFilter::kKept + 4, t));
}

// ---- Deferred host values ------------------------------------------------------------------

// Inside a process call the host sets Drive to 20 while the editor holds the plug-in lock, so the
// value is deferred; a newer value then comes from the host's GUI thread or the editor. The
// newer one is what the plug-in, the host and the unit end with.
TEST(SyncDeferred, ANewerValueReplacesADeferredOlderOne) {
  SKIP_WHERE_THREADS_CANNOT_RUN_SIDE_BY_SIDE();  // the host's audio thread is a second thread
  for (const bool fromEditor : {false, true}) {
    SCOPED_TRACE(fromEditor ? "editor" : "host");
    Rig rig(UnitHost::Outside::kTaken, false);
    rig.host.Resume();
    rig.host.Process();
    rig.host.SetInsideNextProcess(kDrive, DriveAt(20));
    ASSERT_TRUE(rig.host.ProcessWhileLockHeld());
    if (fromEditor) {
      rig.host.Controller().ChangeParameterFromEditor(kDrive, DriveAt(90));
    } else {
      rig.host.Set(kDrive, DriveAt(90));
    }
    rig.Settle();
    EXPECT_EQ(rig.Drive(), 90);
    EXPECT_EQ(rig.ToldDrive(), 90);
    EXPECT_EQ(rig.unit.Value(0, kDriveCC), 90);
  }
}

// ---- Settings the hand-over reads ---------------------------------------------------------

// While suspended the host changes the sample rate on one thread and the block size, and sets
// values on another, whose messages are handed over at once, paced by the sample rate. Under
// ThreadSanitizer this shows any unguarded read.
TEST(SyncHandOver, ReadsNoSettingWhileTheHostChangesIt) {
  SKIP_WHERE_THREADS_CANNOT_RUN_SIDE_BY_SIDE();
  UnitModel unit(false, 0);
  UnitHost host(unit, UnitHost::Outside::kTaken);
  std::atomic<bool> stop{false};
  std::thread settings([&] {
    for (int i = 0; !stop; ++i) {
      host.Dispatch(effSetSampleRate, 0, 0, nullptr, i % 2 ? 48000.0f : 44100.0f);
      host.Dispatch(effSetBlockSize, 0, i % 2 ? 256 : 512);
    }
  });
  for (int i = 0; i < 2000; ++i) host.Effect()->setParameter(host.Effect(), kDrive, DriveAt(i % 128));
  stop = true;
  settings.join();
  EXPECT_EQ(unit.Value(0, kDriveCC), 1999 % 128);
}

// ---- Restore timing -------------------------------------------------------------------------

namespace {
// Frames from the start of the first process call after the restore to its last CC at the unit:
// outside events as a host that takes them applies them, to that first block.
long FramesUntilLastRestoredCC(UnitHost::Outside outside, bool midiOnlyInProcess, std::vector<long>* times) {
  UnitModel unit(false, 0);
  UnitHost host(unit, outside, midiOnlyInProcess);
  host.Set(kDrive, DriveAt(99));
  const std::vector<char> chunk = host.GetChunk();
  host.Set(kDrive, DriveAt(1));
  host.Resume();
  for (int i = 0; i < 8; ++i) host.Process();
  host.Suspend();
  host.ClearDeliveries();
  const long first = host.Blocks();
  host.SetChunk(chunk);
  host.Resume();
  for (int i = 0; i < 8; ++i) host.Process();
  // Each message counts when it first reached the unit; a repeat changes nothing there.
  std::map<UnitModel::Bytes, long> firstArrival;
  for (const UnitHost::Delivery& d : host.Deliveries()) {
    const long frame = (d.block < 0 ? 0 : (d.block - first) * UnitHost::kBlockFrames) + d.deltaFrames;
    times->push_back(frame);
    firstArrival.emplace(d.bytes, frame);
  }
  EXPECT_EQ(firstArrival.size(), 24u);
  long last = -1;
  for (const auto& arrival : firstArrival) last = std::max(last, arrival.second);
  EXPECT_EQ(unit.Value(0, kDriveCC), 99);
  return last;
}
}  // namespace

TEST(SyncRestore, ARestoredStateReachesTheUnitWithin25MsOfAudio) {
  struct Case {
    const char* name;
    UnitHost::Outside outside;
    bool midiOnlyInProcess;
  };
  const Case cases[] = {{"host drops outside events", UnitHost::Outside::kDropped, false},
                        {"host takes outside events", UnitHost::Outside::kTaken, false},
                        {"host takes MIDI only in process", UnitHost::Outside::kTaken, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<long> times;
    const long last = FramesUntilLastRestoredCC(c.outside, c.midiOnlyInProcess, &times);
    // The 24 messages of the state (Drive among them), 1 ms apart: the last at 23 ms.
    EXPECT_LE(last, 25 * kFramesPerMs);
    // Whatever reaches the unit twice never collides and keeps the pace, in this host's timeline.
    std::vector<long> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    for (std::size_t i = 1; i < sorted.size(); ++i) EXPECT_GE(sorted[i] - sorted[i - 1], kFramesPerMs) << i;
  }
}

// A host that takes MIDI only inside process calls is handed nothing outside one: changes made
// while suspended, and incoming MIDI passed through, wait for the first process call.
TEST(SyncRestore, AHostThatTakesMidiOnlyInProcessGetsNothingOutsideOne) {
  UnitModel unit(false, 0);
  UnitHost host(unit, UnitHost::Outside::kTaken, true);
  host.Set(kDrive, DriveAt(33));
  unit.MoveKnob(0, 19, 5, UnitHost::Now());  // CC 19 belongs to no parameter: only passed through
  host.DeliverFromUnit();
  EXPECT_TRUE(host.Deliveries().empty());
  EXPECT_TRUE(host.PassedOn().empty());
  host.Resume();
  host.Process();
  ASSERT_EQ(host.Deliveries().size(), 1u);
  EXPECT_EQ(host.Deliveries()[0].bytes, (UnitModel::Bytes{0xB0, kDriveCC, 33}));
  EXPECT_EQ(host.Deliveries()[0].block, 0);
  ASSERT_EQ(host.PassedOn().size(), 1u);
  EXPECT_EQ(host.PassedOn()[0].bytes, (UnitModel::Bytes{0xB0, 19, 5}));
  EXPECT_EQ(host.PassedOn()[0].block, 0);
}

// ---- The property -------------------------------------------------------------------------

namespace {
struct PropertyCase {
  const char* name;
  UnitHost::Outside outside;
  bool echoes;
};

class SyncProperty : public ::testing::TestWithParam<PropertyCase> {};

// Seeds per case: QMC_SYNC_SEEDS for a longer run, from QMC_SYNC_FIRST_SEED on (docs/testing.md).
int FromEnvironment(const char* name, int otherwise) {
  const char* text = std::getenv(name);
  const int number = text ? std::atoi(text) : 0;
  return number > 0 ? number : otherwise;
}
}  // namespace

TEST_P(SyncProperty, TheUnitThePluginAndTheHostEndOnTheSameValues) {
  SKIP_WHERE_THREADS_CANNOT_RUN_SIDE_BY_SIDE();  // deferred values need a second thread
  SyncRun run;
  run.outside = GetParam().outside;
  run.echoes = GetParam().echoes;
  const int first = FromEnvironment("QMC_SYNC_FIRST_SEED", 1);
  const int seeds = FromEnvironment("QMC_SYNC_SEEDS", 500);
  for (int seed = first; seed < first + seeds; ++seed) {
    const std::string failure = RunSyncSeed(run, static_cast<std::uint32_t>(seed));
    if (failure.empty()) continue;
    std::string trace;
    RunSyncSeed(run, static_cast<std::uint32_t>(seed), &trace);
    FAIL() << "seed " << seed << ":\n" << failure << "steps:\n" << trace;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, SyncProperty,
    ::testing::Values(PropertyCase{"TakesOutsideEventsEchoingUnit", UnitHost::Outside::kTaken, true},
                      PropertyCase{"TakesOutsideEventsSilentUnit", UnitHost::Outside::kTaken, false},
                      PropertyCase{"DropsOutsideEventsEchoingUnit", UnitHost::Outside::kDropped, true},
                      PropertyCase{"DropsOutsideEventsSilentUnit", UnitHost::Outside::kDropped, false}),
    [](const ::testing::TestParamInfo<PropertyCase>& info) { return std::string(info.param.name); });

// ---- Through the plug-in's own ports -------------------------------------------------------

namespace {
// The unit on the plug-in's own output port; the port's sender thread calls Send. The test can
// hold the sender inside a send, as a slow port does.
class UnitPort : public IMidiPort {
 public:
  UnitPort(UnitModel& unit, std::mutex& lock, std::atomic<bool>& held) : unit_(unit), lock_(lock), held_(held) {}
  bool Send(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) override {
    while (held_) std::this_thread::yield();
    std::lock_guard<std::mutex> guard(lock_);
    unit_.Receive({status, data1, data2}, UnitHost::Now());
    return true;
  }

 private:
  UnitModel& unit_;
  std::mutex& lock_;
  std::atomic<bool>& held_;
};

class UnitPortList : public IMidiPortList {
 public:
  UnitPortList(UnitModel& unit, std::mutex& lock, std::atomic<bool>& held) : unit_(unit), lock_(lock), held_(held) {}
  std::vector<std::string> Names() override { return {"Unit"}; }
  std::unique_ptr<IMidiPort> Open(const std::string&) override { return std::make_unique<UnitPort>(unit_, lock_, held_); }

 private:
  UnitModel& unit_;
  std::mutex& lock_;
  std::atomic<bool>& held_;
};

// The stand-alone program's arrangement: the plug-in's own output port to the unit, and the
// unit's messages back in from an input port, handed over by effProcessEvents before a block.
struct PortRig {
  PortRig() : unit(false, 0), host(unit, UnitHost::Outside::kDropped) {
    host.DisconnectHostRoute();
    host.Controller().MidiOutput().SetPortList(std::make_unique<UnitPortList>(unit, lock, held));
    EXPECT_TRUE(host.Controller().MidiOutput().ChoosePort("Unit"));
    host.Resume();
    host.Process();
  }
  ~PortRig() { host.Controller().MidiOutput().StopForClose(); }
  int Drive() { return static_cast<int>(host.Controller().GetParam(kDrive)->Value()); }
  int AtUnit(int number) {
    std::lock_guard<std::mutex> guard(lock);
    return unit.Value(0, number);
  }
  void KnobToPlugin(int number, int value) {
    {
      std::lock_guard<std::mutex> guard(lock);
      unit.MoveKnob(0, number, value, UnitHost::Now());
    }
    UnitModel::Bytes message;
    for (;;) {
      {
        std::lock_guard<std::mutex> guard(lock);
        if (!unit.TakeDue(UnitHost::Now(), &message)) break;
      }
      host.Process();  // wakes the plug-in as the program's audio thread does, then the event:
      SendToPlugin(message);
    }
  }
  void SendToPlugin(const UnitModel::Bytes& message) {
    VstMidiEvent event = {};
    event.type = kVstMidiType;
    event.byteSize = sizeof(event);
    for (int i = 0; i < 3; ++i) event.midiData[i] = static_cast<char>(message[static_cast<std::size_t>(i)]);
    VstEvents events = {};
    events.numEvents = 1;
    events.events[0] = reinterpret_cast<VstEvent*>(&event);
    host.Dispatch(effProcessEvents, 0, 0, &events);
  }
  template <class Condition>
  bool WaitFor(Condition condition) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > limit) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  std::mutex lock;
  std::atomic<bool> held{false};
  UnitModel unit;
  UnitHost host;
};
}  // namespace

// Newest wins at the port too: while the sender is held in a send, the host's Drive 20 waits;
// the unit's knob then goes to 70, and the 20 never reaches the port.
TEST(SyncPorts, AValueWaitingForThePortDoesNotOverwriteTheUnitsKnobMove) {
  SKIP_WHERE_THREADS_CANNOT_RUN_SIDE_BY_SIDE();  // the port sender is a thread
  PortRig rig;
  rig.held = true;
  rig.host.Set(2, 1.0f);  // Bypass: the sender takes it and is held sending it
  rig.host.Set(kDrive, DriveAt(20));
  rig.KnobToPlugin(kDriveCC, 70);
  rig.held = false;
  ASSERT_TRUE(rig.WaitFor([&] { return rig.AtUnit(28) == 65 && rig.host.Controller().ControlChangeQueue().Empty(); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(rig.AtUnit(kDriveCC), 70);
  EXPECT_EQ(rig.Drive(), 70);
  rig.host.Process();
  EXPECT_EQ(static_cast<int>(rig.host.Controller().GetParam(kDrive)->PlainValueFor(rig.host.Told(kDrive))), 70);
}

// Echoes at the port: a unit that does not echo, after the plug-in sent Drive 64 to the port,
// turns its knob 65, 66, 65, 64; every move is followed.
TEST(SyncPorts, KnobMovesBackToAValueSentToThePortAreFollowed) {
  SKIP_WHERE_THREADS_CANNOT_RUN_SIDE_BY_SIDE();
  PortRig rig;
  rig.host.Set(kDrive, DriveAt(64));
  ASSERT_TRUE(rig.WaitFor([&] { return rig.AtUnit(kDriveCC) == 64; }));
  for (int value : {65, 66, 65, 64}) {
    rig.KnobToPlugin(kDriveCC, value);
    EXPECT_EQ(rig.Drive(), value);
  }
}
