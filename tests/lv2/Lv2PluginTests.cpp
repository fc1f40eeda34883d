// Guards the LV2 plug-in as a host drives it: a clean refusal without urid:map, audio passed
// exactly, host changes of a run sent in that run 1 ms apart in the controls' own units, MIDI
// passed through, Follow the Unit shown on the output ports, the state saved, restored whole
// and refused when damaged or foreign, ports written since the last run saved and sent once
// (also by a save during runs), ports written after a restore sent in the restored state's
// place, and changes made while deactivated sent after.
#include <gtest/gtest.h>

#include <lv2/instance-access/instance-access.h>
#include <lv2/midi/midi.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <thread>

#include "controller/ProductIdentity.h"
#include "lv2/Lv2Identity.h"
#include "support/TempFolder.h"
#include "tests/lv2/Lv2TestHost.h"

namespace {
constexpr std::uint32_t kBlock = 512;
constexpr std::int64_t kFramesPerMs = 48;  // 48 kHz

bool IsControlChange(const Lv2MidiEvent& event) { return event.bytes.size() == 3 && (event.bytes[0] & 0xF0) == 0xB0; }

std::vector<Lv2MidiEvent> ControlChanges(const std::vector<Lv2MidiEvent>& events) {
  std::vector<Lv2MidiEvent> ccs;
  for (const Lv2MidiEvent& event : events)
    if (IsControlChange(event)) ccs.push_back(event);
  return ccs;
}

void ExpectPacedOneMillisecondApart(const std::vector<Lv2MidiEvent>& ccs) {
  for (std::size_t i = 1; i < ccs.size(); ++i)
    EXPECT_GE(ccs[i].frame - ccs[i - 1].frame, kFramesPerMs) << "CC " << i << " follows too closely";
}

// The CC numbers of the table's controls, in table order.
std::vector<int> TableCcNumbers(const Lv2TestInstance& instance) {
  std::vector<int> numbers;
  for (int k = 0; k < instance.ControlCount(); ++k) {
    const int number = instance.Table().ParameterInfo(instance.IdOfControl(k)).ccNumber;
    if (number >= 0) numbers.push_back(number);
  }
  return numbers;
}

// Checks the CCs are the whole state, once, in table order, paced; gives each CC's value.
std::map<int, int> ExpectWholeStateOnce(const Lv2TestInstance& instance, const std::vector<Lv2MidiEvent>& ccs) {
  std::vector<int> sentNumbers;
  std::map<int, int> sentValues;
  for (const Lv2MidiEvent& cc : ccs) {
    sentNumbers.push_back(cc.bytes[1]);
    sentValues[cc.bytes[1]] = cc.bytes[2];
  }
  EXPECT_EQ(sentNumbers, TableCcNumbers(instance)) << "the whole state, once, in table order";
  ExpectPacedOneMillisecondApart(ccs);
  return sentValues;
}

// A store saved through one instance's host, its keys and types mapped by another's.
Lv2StateStore RemappedFor(Lv2TestInstance& to, const Lv2StateStore& saved) {
  const Lv2StateStore::Property& chunk = saved.properties.begin()->second;
  Lv2StateStore remapped;
  remapped.properties[to.Map().Map(Lv2Identity::kStateChunkUri)] =
      Lv2StateStore::Property{chunk.bytes, to.Map().Map(LV2_ATOM__Chunk), chunk.flags};
  return remapped;
}

class Lv2PluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(instance.Valid());
    instance.Activate();
    instance.RunBlocks();  // whatever the controller sends on start
  }
  // The state after the host set Drive to this value and ran.
  Lv2StateStore SavedWithDrive(float drive) {
    instance.Input(instance.ControlNamed("Drive")) = drive;
    instance.RunBlocks();
    Lv2StateStore store;
    EXPECT_EQ(instance.Save(store), LV2_STATE_SUCCESS);
    return store;
  }
  Lv2TestInstance instance;
};

TEST(Lv2Descriptor, OnePluginAndOneEditorUnderOurUris) {
  Lv2Module& module = Lv2Module::Get();
  ASSERT_NE(module.Plugin(), nullptr);
  EXPECT_STREQ(module.Plugin()->URI, Lv2Identity::kPluginUri);
  EXPECT_EQ(module.PluginAt(1), nullptr);
  ASSERT_NE(module.Editor(), nullptr);
  EXPECT_STREQ(module.Editor()->URI, Lv2Identity::kEditorUri);
  EXPECT_EQ(module.EditorAt(1), nullptr);
  EXPECT_NE(module.Plugin()->extension_data(LV2_STATE__interface), nullptr);
  EXPECT_EQ(module.Plugin()->extension_data("urn:nothing"), nullptr);
  EXPECT_EQ(module.Plugin()->extension_data(nullptr), nullptr);
}

TEST(Lv2Descriptor, AHostWithoutUridMapIsRefusedCleanly) {
  const LV2_Descriptor* plugin = Lv2Module::Get().Plugin();
  const char* bundle = QMC_LV2_BUNDLE_DIR;
  EXPECT_EQ(plugin->instantiate(plugin, 48000.0, bundle, nullptr), nullptr);
  const LV2_Feature* none[] = {nullptr};
  EXPECT_EQ(plugin->instantiate(plugin, 48000.0, bundle, none), nullptr);
  LV2_Feature unmapped = {LV2_URID__map, nullptr};
  const LV2_Feature* broken[] = {&unmapped, nullptr};
  EXPECT_EQ(plugin->instantiate(plugin, 48000.0, bundle, broken), nullptr);
}

TEST_F(Lv2PluginTest, AudioPassesExactlyInSeparateBuffersAndInPlace) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> sample(-2.0f, 2.0f);
  for (bool inPlace : {false, true}) {
    Lv2TestInstance host(inPlace);
    ASSERT_TRUE(host.Valid());
    host.Activate();
    std::vector<float> expected[2];
    for (std::uint32_t c = 0; c < 2; ++c) {
      for (std::uint32_t i = 0; i < kBlock; ++i) host.Audio(c)[i] = sample(random);
      host.Audio(c)[3] = 1e-40f;  // a denormal passes as it is too
      expected[c].assign(host.Audio(c), host.Audio(c) + kBlock);
    }
    host.Run(kBlock);
    const std::uint32_t firstOut = inPlace ? 0 : 2;
    for (std::uint32_t c = 0; c < 2; ++c)
      EXPECT_EQ(std::memcmp(host.Audio(firstOut + c), expected[c].data(), sizeof(float) * kBlock), 0)
          << "channel " << c << (inPlace ? " in place" : "");
  }
}

TEST_F(Lv2PluginTest, HostChangesGoOutInThatRunOneMillisecondApartInTheControlsOwnUnits) {
  const int drive = instance.ControlNamed("Drive");
  const int filterMode = instance.ControlNamed("Filter Mode");
  const int channel = instance.ControlNamed("MIDI Channel");
  instance.Input(channel) = 3;
  instance.Input(drive) = 100;
  instance.Input(filterMode) = 2;  // HP
  const std::vector<Lv2MidiEvent> ccs = ControlChanges(instance.Run(kBlock));
  ASSERT_EQ(ccs.size(), 2u);
  EXPECT_EQ(ccs[0].bytes, (std::vector<std::uint8_t>{0xB2, 29, 85})) << "Filter Mode HP (the unit's 85) on channel 3";
  EXPECT_EQ(ccs[1].bytes, (std::vector<std::uint8_t>{0xB2, 14, 100})) << "Drive";
  ExpectPacedOneMillisecondApart(ccs);
  EXPECT_EQ(instance.Output(drive), 100.0f);
  EXPECT_EQ(instance.Output(filterMode), 2.0f);
  EXPECT_EQ(instance.Output(channel), 3.0f);
  EXPECT_TRUE(instance.RunBlocks().empty()) << "an unchanged port sends nothing again";

  instance.Input(drive) = 127;
  instance.Input(channel) = 16;
  const std::vector<Lv2MidiEvent> top = ControlChanges(instance.Run(kBlock));
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(top[0].bytes, (std::vector<std::uint8_t>{0xBF, 14, 127}));
}

TEST_F(Lv2PluginTest, ManyChangesAtOnceAreAllSentPacedAcrossRuns) {
  for (int k = 0; k < instance.ControlCount(); ++k) {
    const SeamParameterInfo info = instance.Table().ParameterInfo(instance.IdOfControl(k));
    if (info.ccNumber >= 0) instance.Input(k) = static_cast<float>(info.maximum);
  }
  const std::vector<Lv2MidiEvent> ccs = ControlChanges(instance.RunBlocks(200, 64));
  EXPECT_EQ(ccs.size(), TableCcNumbers(instance).size());
  ExpectPacedOneMillisecondApart(ccs);
}

TEST_F(Lv2PluginTest, EveryBlockSizeGetsItsChangeWithinAMillisecondAndEveryEventInsideTheBlock) {
  const int drive = instance.ControlNamed("Drive");
  float value = 1;
  for (std::uint32_t frames : {1u, 3u, 17u, 255u, 511u, 513u, 4096u}) {
    SCOPED_TRACE(frames);
    instance.Input(drive) = value++;
    // A host's event time past the block or before it lands on the block's nearest frame.
    const std::vector<Lv2MidiEvent> in = {{-5, {0x90, 60, 1}}, {100000, {0x80, 60, 0}}};
    std::vector<Lv2MidiEvent> out = instance.Run(frames, in);
    EXPECT_EQ(out.size() - ControlChanges(out).size(), 2u) << "both passed through in their block";
    // The CC keeps 1 ms from the one before it, counted in the frames run since.
    std::size_t ccs = ControlChanges(out).size();
    for (std::uint32_t run = frames; run <= kFramesPerMs + frames; run += frames) {
      for (const Lv2MidiEvent& event : out) {
        EXPECT_GE(event.frame, 0);
        EXPECT_LT(event.frame, static_cast<std::int64_t>(frames));
      }
      out = instance.Run(frames);
      ccs += ControlChanges(out).size();
    }
    EXPECT_EQ(ccs, 1u);
  }
}

TEST_F(Lv2PluginTest, IncomingMidiPassesThroughUnchanged) {
  const std::vector<Lv2MidiEvent> in = {{17, {0x90, 60, 100}}, {200, {0xC1, 5}}, {300, {0x80, 60, 0}}};
  EXPECT_EQ(instance.Run(kBlock, in), in);
}

TEST_F(Lv2PluginTest, AStateGoesOutWholeInTableOrderAndTheHostsStalePortsAreNotSentOverIt) {
  const int drive = instance.ControlNamed("Drive");
  Lv2StateStore store = SavedWithDrive(90);
  ASSERT_EQ(store.properties.size(), 1u);
  const Lv2StateStore::Property& chunk = store.properties.begin()->second;
  EXPECT_EQ(chunk.type, instance.Map().Map(LV2_ATOM__Chunk));
  EXPECT_TRUE(chunk.flags & LV2_STATE_IS_PORTABLE);

  Lv2TestInstance restored;  // its ports still show the defaults, as a host's may
  ASSERT_TRUE(restored.Valid());
  Lv2StateStore remapped = RemappedFor(restored, store);
  ASSERT_EQ(restored.Restore(remapped), LV2_STATE_SUCCESS);
  restored.Activate();
  EXPECT_EQ(ExpectWholeStateOnce(restored, ControlChanges(restored.RunBlocks()))[14], 90) << "Drive";
  EXPECT_EQ(restored.Output(drive), 90.0f);
  EXPECT_TRUE(restored.RunBlocks().empty()) << "the default still on the input port is not a change";
}

TEST_F(Lv2PluginTest, AStateSavedBeforeTheNextRunHoldsThePortsTheHostWroteSinceTheLast) {
  const int drive = instance.ControlNamed("Drive");
  const int filterMode = instance.ControlNamed("Filter Mode");
  instance.Input(filterMode) = 2;  // HP
  instance.Input(drive) = 127;
  Lv2StateStore store;
  ASSERT_EQ(instance.Save(store), LV2_STATE_SUCCESS);  // no run since the writes
  Lv2StateStore again;
  ASSERT_EQ(instance.Save(again), LV2_STATE_SUCCESS);
  EXPECT_EQ(again.properties.begin()->second.bytes, store.properties.begin()->second.bytes);

  // The saving instance sends the two once, in its next run, as that run would have.
  const std::vector<Lv2MidiEvent> own = ControlChanges(instance.RunBlocks());
  ASSERT_EQ(own.size(), 2u);
  EXPECT_EQ(own[0].bytes, (std::vector<std::uint8_t>{0xB0, 29, 85})) << "Filter Mode HP";
  EXPECT_EQ(own[1].bytes, (std::vector<std::uint8_t>{0xB0, 14, 127})) << "Drive";
  EXPECT_EQ(instance.Output(filterMode), 2.0f);
  EXPECT_EQ(instance.Output(drive), 127.0f);

  // A host restores with its ports still at the defaults, or first set to the saved values.
  for (bool portsSetFirst : {false, true}) {
    SCOPED_TRACE(portsSetFirst ? "ports set first" : "ports at the defaults");
    Lv2TestInstance restored;
    ASSERT_TRUE(restored.Valid());
    if (portsSetFirst) {
      restored.Input(filterMode) = 2;
      restored.Input(drive) = 127;
    }
    Lv2StateStore remapped = RemappedFor(restored, store);
    ASSERT_EQ(restored.Restore(remapped), LV2_STATE_SUCCESS);
    // A save before the next run takes none of the ports: the restored chunk holds the truth.
    Lv2StateStore resaved;
    ASSERT_EQ(restored.Save(resaved), LV2_STATE_SUCCESS);
    EXPECT_EQ(resaved.properties.begin()->second.bytes, remapped.properties.begin()->second.bytes);

    restored.Activate();
    std::map<int, int> sent = ExpectWholeStateOnce(restored, ControlChanges(restored.RunBlocks()));
    EXPECT_EQ(sent[29], 85) << "Filter Mode HP";
    EXPECT_EQ(sent[14], 127) << "Drive";
    EXPECT_EQ(restored.Output(filterMode), 2.0f);
    EXPECT_EQ(restored.Output(drive), 127.0f);
    EXPECT_TRUE(restored.RunBlocks().empty()) << "the ports' values are no change after it";
  }
}

// LV2 lets a host save while the plug-in runs: whichever takes a port's move sends it, once.
TEST_F(Lv2PluginTest, ASaveDuringRunsTakesEachPortMoveExactlyOnce) {
  const int drive = instance.ControlNamed("Drive");
  for (int value = 1; value <= 40; ++value) {
    SCOPED_TRACE(value);
    instance.Input(drive) = static_cast<float>(value);  // before the thread starts: no race on it
    Lv2StateStore store;
    std::thread saver([&] { EXPECT_EQ(instance.Save(store), LV2_STATE_SUCCESS); });
    std::vector<Lv2MidiEvent> ccs;
    for (int run = 0; run < 4; ++run)
      for (const Lv2MidiEvent& cc : ControlChanges(instance.Run(64))) ccs.push_back(cc);
    saver.join();
    for (const Lv2MidiEvent& cc : ControlChanges(instance.RunBlocks(4))) ccs.push_back(cc);
    ASSERT_EQ(ccs.size(), 1u);
    EXPECT_EQ(ccs[0].bytes, (std::vector<std::uint8_t>{0xB0, 14, static_cast<std::uint8_t>(value)}));
    EXPECT_EQ(instance.Output(drive), static_cast<float>(value));
  }
}

// Some hosts hand the ports a preset's values only at the next run, after the restore; the
// chunk they saved may be older than those values. The unit gets what the host shows.
TEST_F(Lv2PluginTest, APortWrittenAfterARestoreGoesOutInTheStateInPlaceOfTheRestoredValue) {
  const int drive = instance.ControlNamed("Drive");
  const int filterMode = instance.ControlNamed("Filter Mode");
  Lv2StateStore store;
  ASSERT_EQ(instance.Save(store), LV2_STATE_SUCCESS);  // LP, Drive 0: the ports show the same
  ASSERT_EQ(instance.Restore(store), LV2_STATE_SUCCESS);
  instance.Input(filterMode) = 2;  // the preset's port values, HP and Drive 127
  instance.Input(drive) = 127;
  std::map<int, int> sent = ExpectWholeStateOnce(instance, ControlChanges(instance.RunBlocks()));
  EXPECT_EQ(sent[29], 85) << "Filter Mode HP";
  EXPECT_EQ(sent[14], 127) << "Drive";
  EXPECT_EQ(instance.Output(filterMode), 2.0f);
  EXPECT_EQ(instance.Output(drive), 127.0f);
}

TEST_F(Lv2PluginTest, AMissingMistypedDamagedOrForeignStateIsRefusedAndChangesNothing) {
  const int drive = instance.ControlNamed("Drive");
  Lv2StateStore good = SavedWithDrive(40);
  const LV2_URID key = instance.Map().Map(Lv2Identity::kStateChunkUri);
  const LV2_URID chunkType = instance.Map().Map(LV2_ATOM__Chunk);
  std::vector<std::uint8_t> damaged = good.properties[key].bytes;
  damaged.resize(damaged.size() / 2);
  std::vector<std::uint8_t> foreign = good.properties[key].bytes;
  for (std::size_t i = 0; i < 8 && i < foreign.size(); ++i) foreign[i] ^= 0x5A;

  struct Case {
    const char* what;
    Lv2StateStore store;
    LV2_State_Status status;
  };
  std::vector<Case> cases;
  cases.push_back({"missing", Lv2StateStore{}, LV2_STATE_ERR_NO_PROPERTY});
  Lv2StateStore mistyped;
  mistyped.properties[key] = {good.properties[key].bytes, instance.Map().Map(LV2_ATOM__String), 0};
  cases.push_back({"mistyped", mistyped, LV2_STATE_ERR_BAD_TYPE});
  Lv2StateStore cut;
  cut.properties[key] = {damaged, chunkType, 0};
  cases.push_back({"damaged", cut, LV2_STATE_ERR_UNKNOWN});
  Lv2StateStore other;
  other.properties[key] = {foreign, chunkType, 0};
  cases.push_back({"foreign", other, LV2_STATE_ERR_UNKNOWN});
  Lv2StateStore tiny;
  tiny.properties[key] = {{0x43}, chunkType, 0};
  cases.push_back({"one byte", tiny, LV2_STATE_ERR_UNKNOWN});

  for (Case& c : cases) {
    EXPECT_EQ(instance.Restore(c.store), c.status) << c.what;
    EXPECT_TRUE(instance.RunBlocks().empty()) << c.what << ": nothing is sent";
    EXPECT_EQ(instance.Output(drive), 40.0f) << c.what << ": nothing changes";
  }
  Lv2StateStore after;
  ASSERT_EQ(instance.Save(after), LV2_STATE_SUCCESS);
  EXPECT_EQ(after.properties[key].bytes, good.properties[key].bytes);
}

TEST_F(Lv2PluginTest, WhatChangesWhileDeactivatedGoesOutInTheFirstRunAfter) {
  const int drive = instance.ControlNamed("Drive");
  instance.Deactivate();
  instance.Input(drive) = 77;
  instance.Activate();
  const std::vector<Lv2MidiEvent> ccs = ControlChanges(instance.Run(kBlock));
  ASSERT_EQ(ccs.size(), 1u);
  EXPECT_EQ(ccs[0].bytes, (std::vector<std::uint8_t>{0xB0, 14, 77}));

  // A state restored while deactivated is owed whole.
  Lv2StateStore store;
  ASSERT_EQ(instance.Save(store), LV2_STATE_SUCCESS);
  instance.Deactivate();
  ASSERT_EQ(instance.Restore(store), LV2_STATE_SUCCESS);
  EXPECT_TRUE(ControlChanges(instance.Run(kBlock)).empty()) << "a run while deactivated sends nothing";
  instance.Activate();
  EXPECT_FALSE(ControlChanges(instance.RunBlocks()).empty());
}

TEST(Lv2Host, RunBeforeActivatePassesAudioAndSendsNothing) {
  Lv2TestInstance host;
  ASSERT_TRUE(host.Valid());
  host.Input(host.ControlNamed("Drive")) = 50;
  for (std::uint32_t i = 0; i < kBlock; ++i) host.Audio(0)[i] = static_cast<float>(i);
  EXPECT_TRUE(host.Run(kBlock).empty());
  EXPECT_EQ(host.Audio(2)[100], 100.0f);
  host.Activate();
  EXPECT_EQ(ControlChanges(host.Run(kBlock)).size(), 1u) << "the change is still owed";
}

TEST(Lv2Host, OddPortIndexesAndUnconnectedPortsAreSurvived) {
  UridMap map;
  const LV2_Feature* features[] = {map.Feature(), nullptr};
  const LV2_Descriptor* plugin = Lv2Module::Get().Plugin();
  LV2_Handle handle = plugin->instantiate(plugin, 44100.0, QMC_LV2_BUNDLE_DIR, features);
  ASSERT_NE(handle, nullptr);
  float value = 1.0f;
  plugin->connect_port(handle, 100000, &value);
  plugin->activate(handle);
  plugin->run(handle, 256);  // nothing connected at all
  plugin->run(handle, 0);
  plugin->deactivate(handle);
  plugin->cleanup(handle);
}

// Follow the Unit is a user setting kept in the settings folder; a scratch one turns it on.
class Lv2FollowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* previous = std::getenv("XDG_DATA_HOME");
    if (previous) previous_ = previous;
    hadPrevious_ = previous != nullptr;
    const std::string folder = data_.Path() + "/" + ProductIdentity::kMakerName;
    const std::string product = folder + "/" + ProductIdentity::kEffectName;
    std::filesystem::create_directories(product);
    WriteBytes(product + "/MidiOutput.ini", "[midi]\noutput=host\nfollow=1\n");
    setenv("XDG_DATA_HOME", data_.Path().c_str(), 1);
  }
  void TearDown() override {
    if (hadPrevious_) setenv("XDG_DATA_HOME", previous_.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
  }
  TempFolder data_;
  std::string previous_;
  bool hadPrevious_ = false;
};

TEST_F(Lv2FollowTest, AFollowedUnitMoveShowsOnTheOutputPortAndTheStaleInputPortSendsNothingBack) {
  Lv2TestInstance host;
  ASSERT_TRUE(host.Valid());
  host.Activate();
  host.RunBlocks();
  const int drive = host.ControlNamed("Drive");
  const std::vector<Lv2MidiEvent> in = {{5, {0xB0, 14, 70}}};
  EXPECT_EQ(host.Run(kBlock, in), in) << "only the passed-through message leaves";
  EXPECT_EQ(host.Output(drive), 70.0f);
  EXPECT_EQ(host.Input(drive), 0.0f);
  EXPECT_TRUE(host.RunBlocks().empty());
  Lv2StateStore store;
  ASSERT_EQ(host.Save(store), LV2_STATE_SUCCESS);
  EXPECT_EQ(host.Output(drive), 70.0f);
}
}  // namespace
