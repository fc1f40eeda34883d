// Guards the plug-in's own MIDI output and "Follow the Unit" against a test double of the
// ports (both targets): the port sender, "Both", a port that fails, the start-up fallback,
// MidiOutput.ini, and following the unit without echoes.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <array>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/TempFolder.h"
#include "controller/MidiOutputChoice.h"
#include "controller/MidiSettingsFile.h"
#include "controller/QuenMarzelController.h"
#include "controller/WinMidiOutPorts.h"
#include "support/EmulatedWine.h"
#include "support/FakeHost.h"
#include "support/WhilePluginLockHeld.h"

namespace {

using Bytes = std::array<std::uint8_t, 3>;
using Clock = std::chrono::steady_clock;

// What one double port received, and whether it fails from the next send on.
struct PortRecord {
  std::mutex lock;
  std::vector<Bytes> received;
  std::vector<Clock::time_point> times;
  int failAfter = -1;  // sends that succeed before every further one fails; -1 never
  bool refusesOpen = false;
};

class DoublePort : public IMidiPort {
 public:
  explicit DoublePort(std::shared_ptr<PortRecord> record) : record_(std::move(record)) {}
  bool Send(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) override {
    std::lock_guard<std::mutex> guard(record_->lock);
    if (record_->failAfter >= 0 && static_cast<int>(record_->received.size()) >= record_->failAfter) return false;
    record_->received.push_back({status, data1, data2});
    record_->times.push_back(Clock::now());
    return true;
  }

 private:
  std::shared_ptr<PortRecord> record_;
};

class DoublePortList : public IMidiPortList {
 public:
  explicit DoublePortList(std::map<std::string, std::shared_ptr<PortRecord>> ports) : ports_(std::move(ports)) {}
  std::vector<std::string> Names() override {
    std::vector<std::string> names;
    for (const auto& port : ports_) names.push_back(port.first);
    return names;
  }
  std::unique_ptr<IMidiPort> Open(const std::string& name) override {
    const auto found = ports_.find(name);
    if (found == ports_.end() || found->second->refusesOpen) return nullptr;
    return std::make_unique<DoublePort>(found->second);
  }

 private:
  std::map<std::string, std::shared_ptr<PortRecord>> ports_;
};

// Waits for the sender thread (real time by design) with a generous limit.
template <class Condition>
bool WaitFor(Condition condition) {
  const Clock::time_point limit = Clock::now() + std::chrono::seconds(10);
  while (!condition()) {
    if (Clock::now() > limit) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// The 24 CC messages of a transmit with every parameter at its default, channel 1.
std::vector<Bytes> DefaultTransmit() {
  return {{0xB0, 28, 1},  {0xB0, 29, 0},  {0xB0, 14, 0},  {0xB0, 15, 0},  {0xB0, 16, 0},  {0xB0, 17, 0},
          {0xB0, 18, 0},  {0xB0, 20, 0},  {0xB0, 21, 0},  {0xB0, 22, 0},  {0xB0, 23, 0},  {0xB0, 24, 0},
          {0xB0, 25, 0},  {0xB0, 26, 0},  {0xB0, 27, 0},  {0xB0, 30, 27}, {0xB0, 31, 1},  {0xB0, 32, 1},
          {0xB0, 33, 1},  {0xB0, 34, 0},  {0xB0, 35, 1},  {0xB0, 36, 0},  {0xB0, 37, 0},  {0xB0, 38, 0}};
}

MidiOutputSettings Settings(IMidiRoute route, const char* port, bool followUnit) {
  MidiOutputSettings settings;
  settings.route = route;
  settings.portName = port;
  settings.followUnit = followUnit;
  return settings;
}

class MidiOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host.Load();
    host.Open();
    // The settings go to a folder of this test, never the user's file other tests read.
    Output().LoadSettings(folder.Path());
    unit = std::make_shared<PortRecord>();
    Output().SetPortList(std::make_unique<DoublePortList>(
        std::map<std::string, std::shared_ptr<PortRecord>>{{"Unit", unit}, {"Other", std::make_shared<PortRecord>()}}));
    host.ClearRecords();
  }
  MidiOutputChoice& Output() { return host.Controller()->MidiOutput(); }
  std::vector<Bytes> PortReceived(PortRecord& port) {
    std::lock_guard<std::mutex> guard(port.lock);
    return port.received;
  }
  std::size_t PortCount(PortRecord& port) { return PortReceived(port).size(); }
  // Control changes the host got, in order.
  std::vector<Bytes> HostControlChanges() {
    std::vector<Bytes> changes;
    for (const auto& bytes : host.MidiBytes())
      if ((bytes[0] & 0xF0) == 0xB0) changes.push_back(bytes);
    return changes;
  }
  void Resume() {
    host.Dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
    host.Dispatch(effSetBlockSize, 0, 64);
    host.Dispatch(effMainsChanged, 0, 1);
  }
  void ProcessBlock() {
    std::vector<float> in(64, 0.0f), out(64, 0.0f);
    float* inputs[] = {in.data(), in.data()};
    float* outputs[] = {out.data(), out.data()};
    host.Effect()->processReplacing(host.Effect(), inputs, outputs, 64);
  }

  TempFolder folder;
  FakeHost host;
  std::shared_ptr<PortRecord> unit;
};

}  // namespace

TEST_F(MidiOutputTest, APortGetsEveryMessageInOrderAtLeastAMillisecondApartAndTheHostNone) {
  SKIP_WHERE_THREADS_CANNOT_RUN_SIDE_BY_SIDE();  // the port sender is a thread
  ASSERT_TRUE(Output().ChoosePort("Unit"));
  EXPECT_EQ(host.Controller()->MidiRoute(), IMidiRoute::kPort);
  host.Controller()->TransmitState(false);
  ASSERT_TRUE(WaitFor([&] { return PortCount(*unit) >= 24; }));
  EXPECT_EQ(PortReceived(*unit), DefaultTransmit());
  {
    std::lock_guard<std::mutex> guard(unit->lock);
    for (std::size_t i = 1; i < unit->times.size(); ++i)
      EXPECT_GE(unit->times[i] - unit->times[i - 1], std::chrono::milliseconds(1)) << "message " << i;
  }
  // No process call came: the port does not wait for the host.
  EXPECT_TRUE(HostControlChanges().empty());
  // Incoming MIDI still passes through to the host, unchanged.
  host.SendMidi(0x90, 60, 100, 5);
  ASSERT_EQ(host.MidiBytes().size(), 1u);
  EXPECT_EQ(host.MidiBytes()[0], (Bytes{0x90, 60, 100}));
}

TEST_F(MidiOutputTest, BothGivesEachMessageOnceToThePortAndOnceToTheHostPacedInBlocks) {
  SKIP_WHERE_THREADS_CANNOT_RUN_SIDE_BY_SIDE();  // the port sender is a thread
  ASSERT_TRUE(Output().ChoosePort("Unit"));
  ASSERT_TRUE(Output().SetBoth(true));
  EXPECT_EQ(host.Controller()->MidiRoute(), IMidiRoute::kBoth);
  Resume();
  ProcessBlock();
  host.ClearRecords();
  host.Controller()->TransmitState(false);
  host.SetParameter(6, 1.0f);  // Drive 127 while the transmit is still going out
  const Bytes drive127 = {0xB0, 14, 127};
  auto portHasAll = [&] {
    const std::vector<Bytes> port = PortReceived(*unit);
    return port.size() >= 24 && std::find(port.begin(), port.end(), drive127) != port.end();
  };
  const Clock::time_point limit = Clock::now() + std::chrono::seconds(10);
  long block = 0;
  while (!(portHasAll() && HostControlChanges().size() >= PortCount(*unit)) && Clock::now() < limit) {
    host.currentBlock = ++block;
    ProcessBlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Drive's two values may have met in the queue before the sender took Drive (then only the
  // newer leaves, in Drive's place). Whatever the port got, the host got too, in order.
  const std::vector<Bytes> port = PortReceived(*unit);
  ASSERT_TRUE(portHasAll());
  EXPECT_EQ(HostControlChanges(), port);
  // The host's copy is paced 1 ms of audio (45 frames at 44.1 kHz) apart within a block.
  const std::vector<HostMidiEvent>& events = host.Midi();
  for (std::size_t i = 1; i < events.size(); ++i) {
    if (events[i].block != events[i - 1].block) continue;
    EXPECT_GE(events[i].deltaFrames - events[i - 1].deltaFrames, 45) << "event " << i;
  }
  // Nothing more arrives later: each message reached each destination once.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  host.currentBlock = ++block;
  ProcessBlock();
  EXPECT_EQ(PortReceived(*unit), port);
  EXPECT_EQ(HostControlChanges(), port);
}

TEST_F(MidiOutputTest, APortThatStopsWorkingHandsTheRestToTheHostAndSaysSoOnce) {
  SKIP_WHERE_THREADS_CANNOT_RUN_SIDE_BY_SIDE();  // the port sender is a thread
  unit->failAfter = 10;
  ASSERT_TRUE(Output().ChoosePort("Unit"));
  host.Controller()->TransmitState(false);
  ASSERT_TRUE(WaitFor([&] { return host.Controller()->MidiRoute() == IMidiRoute::kHost; }));
  host.Controller()->SendWaitingMidiIfIdle();  // suspended: the host path sends at once
  std::vector<Bytes> delivered = PortReceived(*unit);
  EXPECT_EQ(delivered.size(), 10u);
  for (const Bytes& bytes : HostControlChanges()) delivered.push_back(bytes);
  // Nothing lost, nothing twice (the failed message lines up again behind the others).
  std::vector<Bytes> expected = DefaultTransmit();
  std::sort(delivered.begin(), delivered.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(delivered, expected);

  std::string port;
  EXPECT_EQ(Output().TakeNotice(&port), MidiOutputChoice::Notice::kPortLost);
  EXPECT_EQ(port, "Unit");
  EXPECT_EQ(Output().TakeNotice(&port), MidiOutputChoice::Notice::kNone);
  EXPECT_EQ(Output().Current().route, IMidiRoute::kHost);
  // Later messages take the host path as before.
  host.ClearRecords();
  host.SetParameter(6, 1.0f);
  EXPECT_EQ(HostControlChanges(), (std::vector<Bytes>{{0xB0, 14, 127}}));
}

TEST_F(MidiOutputTest, APortThatWillNotOpenLeavesTheOutputWithTheHostAndRemembersThat) {
  unit->refusesOpen = true;
  EXPECT_FALSE(Output().ChoosePort("Unit"));
  EXPECT_FALSE(Output().ChoosePort("Not there"));
  EXPECT_EQ(Output().Current().route, IMidiRoute::kHost);
  EXPECT_FALSE(Output().SetBoth(true));  // "Both" needs a port
  EXPECT_EQ(host.Controller()->MidiRoute(), IMidiRoute::kHost);
  host.SetParameter(6, 1.0f);
  EXPECT_EQ(HostControlChanges(), (std::vector<Bytes>{{0xB0, 14, 127}}));
  MidiSettingsFile file;
  file.SetFolder(folder.Path());
  EXPECT_EQ(file.Read().route, IMidiRoute::kHost);
}

TEST_F(MidiOutputTest, TheChoiceIsRememberedAndUsedByTheNextInstance) {
  SKIP_WHERE_THREADS_CANNOT_RUN_SIDE_BY_SIDE();  // the port sender is a thread
  ASSERT_TRUE(Output().ChoosePort("Unit"));
  ASSERT_TRUE(Output().SetBoth(true));
  Output().SetFollowUnit(true);
  MidiSettingsFile file;
  file.SetFolder(folder.Path());
  const MidiOutputSettings expected = Settings(IMidiRoute::kBoth, "Unit", true);
  EXPECT_EQ(file.Read(), expected);

  FakeHost second;
  second.Load();
  MidiOutputChoice& again = second.Controller()->MidiOutput();
  auto otherUnit = std::make_shared<PortRecord>();
  again.SetPortList(std::make_unique<DoublePortList>(std::map<std::string, std::shared_ptr<PortRecord>>{{"Unit", otherUnit}}));
  again.LoadSettings(folder.Path());
  EXPECT_EQ(again.Current(), expected);
  EXPECT_EQ(second.Controller()->MidiRoute(), IMidiRoute::kBoth);
  EXPECT_EQ(again.TakeNotice(nullptr), MidiOutputChoice::Notice::kNone);
}

TEST_F(MidiOutputTest, ARememberedPortThatIsGoneFallsBackToTheHostWithOneNotice) {
  MidiSettingsFile file;
  file.SetFolder(folder.Path());
  const MidiOutputSettings stored = Settings(IMidiRoute::kPort, "Gone", true);
  ASSERT_TRUE(file.Write(stored));
  Output().LoadSettings(folder.Path());
  EXPECT_EQ(Output().Current().route, IMidiRoute::kHost);
  EXPECT_TRUE(Output().FollowUnit());
  EXPECT_EQ(host.Controller()->MidiRoute(), IMidiRoute::kHost);
  std::string port;
  EXPECT_EQ(Output().TakeNotice(&port), MidiOutputChoice::Notice::kPortMissing);
  EXPECT_EQ(port, "Gone");
  EXPECT_EQ(Output().TakeNotice(&port), MidiOutputChoice::Notice::kNone);
  EXPECT_EQ(file.Read(), stored);  // tried again next time
  host.SetParameter(6, 1.0f);
  EXPECT_EQ(HostControlChanges(), (std::vector<Bytes>{{0xB0, 14, 127}}));
}

TEST(MidiSettingsFile, DamagedAndForeignFilesReadAsDefaultsAndLoseNothingWhenWritten) {
  struct Case {
    const char* content;
    IMidiRoute route;
    const char* port;
    bool follow;
  };
  const Case cases[] = {
      {"", IMidiRoute::kHost, "", false},
      {"[midi]\noutput=port\nport=Unit\nfollow=1\n", IMidiRoute::kPort, "Unit", true},
      {"[midi]\r\noutput=both\r\nport=Unit\r\nfollow=1\r\n", IMidiRoute::kHost, "", false},  // header keeps its CR
      {"[midi]\noutput=port\nport=\nfollow=2\n", IMidiRoute::kHost, "", false},                 // no port, odd follow
      {"[midi]\noutput=sideways\nport=Unit\n", IMidiRoute::kHost, "", false},
      {"just some text\nport=Unit\n", IMidiRoute::kHost, "", false},  // not ours
      {"\x01\x02\xff[\x00garbage", IMidiRoute::kHost, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    TempFolder folder;
    MidiSettingsFile file;
    file.SetFolder(folder.Path());
    const std::string original = std::string(c.content);
    WriteBytes(file.Path(), original);
    const MidiOutputSettings read = file.Read();
    EXPECT_EQ(read.route, c.route);
    EXPECT_EQ(read.portName, c.port);
    EXPECT_EQ(read.followUnit, c.follow);

    const MidiOutputSettings chosen = Settings(IMidiRoute::kPort, "Chosen", false);
    ASSERT_TRUE(file.Write(chosen));
    EXPECT_EQ(file.Read(), chosen);
    // Every line the file had is still there, in order.
    const std::string after = ReadBytes(file.Path());
    std::size_t from = 0;
    std::size_t start = 0;
    while (start < original.size()) {
      std::size_t end = original.find('\n', start);
      if (end == std::string::npos) end = original.size();
      const std::string line = original.substr(start, end - start);
      if (!line.empty() && line.rfind("output=", 0) != 0 && line.rfind("port=", 0) != 0 && line.rfind("follow=", 0) != 0) {
        const std::size_t at = after.find(line, from);
        EXPECT_NE(at, std::string::npos) << "lost: " << line;
        if (at != std::string::npos) from = at + line.size();
      }
      start = end + 1;
    }
  }
}

TEST(MidiSettingsFile, ANameThatCannotBeOneLineIsNotRemembered) {
  TempFolder folder;
  MidiSettingsFile file;
  file.SetFolder(folder.Path());
  const MidiOutputSettings chosen = Settings(IMidiRoute::kPort, "Two\nLines", false);
  ASSERT_TRUE(file.Write(chosen));
  EXPECT_EQ(file.Read().route, IMidiRoute::kHost);
  MidiSettingsFile nowhere;  // no folder: defaults, nothing written
  EXPECT_FALSE(nowhere.Write(chosen));
  EXPECT_EQ(nowhere.Read().route, IMidiRoute::kHost);
}

TEST(WinMidiOutPorts, TheSystemsPortsAreListedWithNamesThatFitTheCapsRecord) {
  // Under Wine and on these machines there are usually none; whatever there is must list
  // cleanly and a name that is not there must not open.
  WinMidiOutPorts ports;
  for (const std::string& name : ports.Names()) EXPECT_LE(name.size(), 31u * 3u);
  EXPECT_EQ(ports.Open("No port has this name 0123456789"), nullptr);
  EXPECT_EQ(ports.Open(""), nullptr);
}

// ---- Follow the Unit -----------------------------------------------------------------------

namespace {
class FollowTest : public MidiOutputTest {
 protected:
  void SetUp() override {
    MidiOutputTest::SetUp();
    Output().SetFollowUnit(true);
  }
  std::string Display(int index) { return host.ParamDisplay(index); }
  int AutomateCalls(int index) {
    int count = 0;
    for (const HostCall& call : host.Calls())
      if (call.opcode == audioMasterAutomate && call.index == index) ++count;
    return count;
  }
};
}  // namespace

TEST_F(FollowTest, AControlChangeOnTheUnitsChannelSetsItsParameter) {
  struct Case {
    std::uint8_t status, number, value;
    int index;
    const char* shown;
  };
  const Case cases[] = {
      {0xB0, 29, 43, 4, "BP"},    // "Filter Mode", exact
      {0xB0, 29, 70, 4, "HP"},    // nearest: 85
      {0xB0, 29, 21, 4, "LP"},    // nearest: 0
      {0xB0, 28, 40, 2, "ON"},    // "Bypass": 65 is nearer than 1
      {0xB0, 28, 33, 2, "OFF"},   // as near to 1 as to 65: the first item
      {0xB0, 14, 99, 6, "99"},    // "Drive": the value itself
      {0xB0, 31, 127, 22, "LO SQR O"},  // the last item (its text cut to the host's 8 characters)
      {0xB1, 14, 5, 6, "99"},     // another channel: nothing
      {0xB0, 19, 5, 6, "99"},     // CC 19 belongs to no parameter
      {0x90, 14, 5, 6, "99"},     // not a control change
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.status) << " " << int(c.number) << " " << int(c.value));
    host.ClearRecords();
    host.SendMidi(c.status, c.number, c.value);
    EXPECT_EQ(Display(c.index), c.shown);
    // Passed through unchanged, and nothing of the plug-in's own goes out.
    ASSERT_EQ(host.MidiBytes().size(), 1u);
    EXPECT_EQ(host.MidiBytes()[0], (Bytes{c.status, c.number, c.value}));
  }
  // Channel 10: the unit's messages come on 0xB9 now.
  host.SetParameter(0, 9.0f / 15.0f);
  host.SendMidi(0xB9, 14, 42);
  EXPECT_EQ(Display(6), "42");
  Output().SetFollowUnit(false);
  host.SendMidi(0xB9, 14, 7);
  EXPECT_EQ(Display(6), "42");
}

TEST_F(FollowTest, TheHostLearnsEachFollowedParameterOncePerBlock) {
  Resume();
  ProcessBlock();
  host.ClearRecords();
  host.SendMidi(0xB0, 14, 10);
  host.SendMidi(0xB0, 14, 20);  // a second list in the same block
  host.SendMidi(0xB0, 29, 85);
  EXPECT_EQ(AutomateCalls(6), 0);  // not inside effProcessEvents while audio runs
  ProcessBlock();
  EXPECT_EQ(AutomateCalls(6), 1);
  EXPECT_EQ(AutomateCalls(4), 1);
  float drive = 0.0f;
  for (const HostCall& call : host.Calls())
    if (call.opcode == audioMasterAutomate && call.index == 6) drive = call.option;
  EXPECT_FLOAT_EQ(drive, 20.0f / 127.0f);
  ProcessBlock();
  EXPECT_EQ(AutomateCalls(6), 1);  // nothing new, nothing again
  // While suspended there is no block: the host learns at the end of the event list.
  host.Dispatch(effMainsChanged, 0, 0);
  host.ClearRecords();
  host.SendMidi(0xB0, 14, 30);
  EXPECT_EQ(AutomateCalls(6), 1);
}

// The audio thread never waits for the plug-in lock: a CC that comes while another thread
// holds it is followed at the next block after the lock is free, the latest value per number.
TEST_F(FollowTest, AControlChangeThatFindsThePluginLockBusyIsFollowedAtTheNextBlock) {
  Resume();
  ProcessBlock();
  host.ClearRecords();
  const bool sentWhileHeld = FinishesWhilePluginLockHeld(*host.Controller(), [&] {
    host.SendMidi(0xB0, 14, 10);
    host.SendMidi(0xB0, 14, 33);
  });
  EXPECT_TRUE(sentWhileHeld) << "effProcessEvents waited for the plug-in lock";
  ProcessBlock();
  EXPECT_EQ(host.MidiBytes().size(), 2u);  // passed through all the same
  EXPECT_EQ(Display(6), "33");
  EXPECT_EQ(AutomateCalls(6), 1);
}

TEST_F(FollowTest, ALoopBackCarriesNoEchoAndMovesNothingBack) {
  SKIP_WHERE_THREADS_CANNOT_RUN_SIDE_BY_SIDE();  // the port sender is a thread
  ASSERT_TRUE(Output().ChoosePort("Unit"));
  // The user drags Drive; the port's output comes straight back in.
  for (int value : {10, 20, 30}) host.SetParameter(6, value / 127.0f);
  ASSERT_TRUE(WaitFor([&] { return !PortReceived(*unit).empty() && PortReceived(*unit).back()[2] == 30; }));
  const std::vector<Bytes> sent = PortReceived(*unit);
  for (const Bytes& bytes : sent) host.SendMidi(bytes[0], bytes[1], bytes[2]);
  EXPECT_EQ(Display(6), "30");  // no older value came back into force
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(PortReceived(*unit), sent);  // nothing was sent again
  EXPECT_EQ(HostControlChanges(), sent);  // passed through, and nothing of the plug-in's own

  // The unit's own knob: followed, told to the host, and the host's answer is not echoed.
  host.ClearRecords();
  host.SendMidi(0xB0, 14, 77);
  EXPECT_EQ(Display(6), "77");
  EXPECT_EQ(AutomateCalls(6), 1);
  host.SetParameter(6, 77.0f / 127.0f);  // as a host does after audioMasterAutomate
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(PortReceived(*unit), sent);
  // A later change of the user's own goes out again.
  host.SetParameter(6, 78.0f / 127.0f);
  ASSERT_TRUE(WaitFor([&] { return PortCount(*unit) == sent.size() + 1; }));
  EXPECT_EQ(PortReceived(*unit).back(), (Bytes{0xB0, 14, 78}));
}

TEST_F(FollowTest, ALoopBackThroughTheHostCarriesNoEchoEither) {
  // The host path needs no thread: the same loop runs under every Wine.
  for (int value : {10, 20, 30}) host.SetParameter(6, value / 127.0f);
  const std::vector<Bytes> sent = HostControlChanges();
  ASSERT_EQ(sent, (std::vector<Bytes>{{0xB0, 14, 10}, {0xB0, 14, 20}, {0xB0, 14, 30}}));
  host.ClearRecords();
  for (const Bytes& bytes : sent) host.SendMidi(bytes[0], bytes[1], bytes[2]);
  EXPECT_EQ(Display(6), "30");
  EXPECT_EQ(HostControlChanges(), sent);  // only the messages passed through
  EXPECT_EQ(AutomateCalls(6), 0);         // nothing was followed
}

// The echo filter remembers what left, not what was queued: the queue merges values, so with
// six changes per block only the last of them leaves, and its echo a block later must be known.
TEST_F(FollowTest, EchoesOfValuesThatLeftAreKnownHoweverManyChangesWereMerged) {
  Resume();
  ProcessBlock();
  std::vector<Bytes> sentLastBlock;
  int value = 0;
  for (int block = 0; block < 5; ++block) {
    for (int change = 0; change < 6; ++change) host.SetParameter(6, ++value / 127.0f);
    for (const Bytes& bytes : sentLastBlock) host.SendMidi(bytes[0], bytes[1], bytes[2]);  // the loop-back
    const std::size_t passedThrough = sentLastBlock.size();
    host.ClearRecords();
    ProcessBlock();
    // The loop-back passes through first (delta 0), then the plug-in's own message.
    const std::vector<Bytes> handed = HostControlChanges();
    ASSERT_EQ(handed.size(), passedThrough + 1);
    sentLastBlock = {handed.back()};
  }
  EXPECT_EQ(sentLastBlock.back(), (Bytes{0xB0, 14, 30}));
  EXPECT_EQ(Display(6), "30");
}

// A message on another channel must not take the place of the unit's while it waits for the
// plug-in lock.
TEST_F(FollowTest, AMessageOnAnotherChannelDoesNotReplaceTheUnitsWhileItWaits) {
  Resume();
  ProcessBlock();
  const bool sentWhileHeld = FinishesWhilePluginLockHeld(*host.Controller(), [&] {
    host.SendMidi(0xB0, 14, 10);
    host.SendMidi(0xB1, 14, 99);
  });
  EXPECT_TRUE(sentWhileHeld);
  ProcessBlock();
  EXPECT_EQ(Display(6), "10");
}

// Many distinct messages for "Both" while the host does not process: the host copy fills up.
// Stopping the sender then sends nothing to the port a second time.
TEST_F(MidiOutputTest, StoppingWithAFullHostCopySendsNothingToThePortTwice) {
  SKIP_WHERE_THREADS_CANNOT_RUN_SIDE_BY_SIDE();  // the port sender is a thread
  ASSERT_TRUE(Output().ChoosePort("Unit"));
  ASSERT_TRUE(Output().SetBoth(true));
  for (int i = 0; i < 300; ++i) host.Controller()->ControlChangeQueue().Push(static_cast<std::uint8_t>(0xB0 | (i / 128)), i % 128, 1);
  ASSERT_TRUE(WaitFor([&] { return PortCount(*unit) >= CCForwardRing::kCapacity; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(10));  // the sender now waits for room
  Output().StopForClose();
  const std::vector<Bytes> received = PortReceived(*unit);
  std::vector<Bytes> sorted = received;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "a message reached the port twice";
  EXPECT_EQ(received.size(), CCForwardRing::kCapacity);
}

// "Both" at effClose: the sender stops first, then the host copy is drained, so the host gets
// every message the port got.
TEST_F(MidiOutputTest, BothAtCloseGivesTheHostEveryMessageThePortGot) {
  SKIP_WHERE_THREADS_CANNOT_RUN_SIDE_BY_SIDE();  // the port sender is a thread
  ASSERT_TRUE(Output().ChoosePort("Unit"));
  ASSERT_TRUE(Output().SetBoth(true));
  Resume();
  ProcessBlock();
  host.ClearRecords();
  for (int i = 0; i < 22; ++i) host.Controller()->ControlChangeQueue().Push(0xB0, static_cast<std::uint8_t>(40 + i), 7);
  ASSERT_TRUE(WaitFor([&] { return PortCount(*unit) >= 2; }));
  host.Close();
  EXPECT_EQ(PortCount(*unit), 22u);
  EXPECT_EQ(HostControlChanges(), PortReceived(*unit));
}
