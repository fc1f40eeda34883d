// Guards the state chunk: byte buffer, the state record's exact bytes, partial and hostile
// chunks through effSetChunk, and the preset bank.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "controller/ProductIdentity.h"
#include "controller/QuenMarzelController.h"
#include "core/IEditorResize.h"
#include "support/FakeHost.h"

namespace {
// Seven view-state values, as the editor's resize grip keeps them.
class FakeEditorResize : public IEditorResize {
 public:
  FakeEditorResize() {
    for (int i = 0; i < 7; ++i) params[i].DefineContinuous("view", "", "", 1.0 + i, 0, 100, 0.01, 1);
  }
  void AttachToEditor() override {}
  void RestoreOnEditorOpen() override {}
  int ViewStateParamCount() const override { return 7; }
  double ViewStateValue(int index) override { return index >= 0 && index < 7 ? params[index].Value() : 0.0; }
  void RestoreViewStateValue(int index, double value) override {
    if (index >= 0 && index < 7) params[index].SetClamped(value);
  }
  IEffectParam params[7];
};

std::vector<std::uint8_t> Bytes(std::initializer_list<std::int32_t> ints) {
  IStateChunk chunk;
  for (std::int32_t v : ints) chunk.PutInt(v);
  return std::vector<std::uint8_t>(chunk.Data(), chunk.Data() + chunk.Size());
}

class StateChunkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host.Load();
    host.Controller()->SetEditorResize(&resize);
    host.Open();
    host.ClearRecords();
  }
  void TearDown() override { host.Controller()->SetEditorResize(nullptr); }
  std::vector<std::uint8_t> GetChunk(VstInt32 index) {
    void* data = nullptr;
    const VstIntPtr length = host.Dispatch(effGetChunk, index, 0, &data);
    return std::vector<std::uint8_t>(static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + length);
  }
  VstIntPtr SetChunk(std::vector<std::uint8_t> bytes, VstInt32 index = 1) {
    return host.Dispatch(effSetChunk, index, static_cast<VstIntPtr>(bytes.size()), bytes.data());
  }
  IEffectParam& Param(int index) { return *host.Controller()->GetParam(index); }
  FakeEditorResize resize;
  FakeHost host;
};
}  // namespace

TEST(StateChunkBuffer, ReadsStayInsideTheData) {
  IStateChunk chunk;
  chunk.PutInt(-2);
  chunk.PutDouble(0.25);
  chunk.PutText("abc");
  EXPECT_EQ(chunk.Size(), 4 + 8 + 4 + 3);
  const std::uint8_t expected[] = {0xFE, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(std::memcmp(chunk.Data(), expected, 4), 0);
  std::int32_t i = 0;
  double d = 0;
  EXPECT_EQ(chunk.GetInt(&i, 0), 4);
  EXPECT_EQ(i, -2);
  EXPECT_EQ(chunk.GetDouble(&d, 4), 12);
  EXPECT_EQ(d, 0.25);
  EXPECT_EQ(chunk.GetInt(&i, 16), -1);   // 3 bytes left
  EXPECT_EQ(chunk.GetInt(&i, -1), -1);   // failures chain
  EXPECT_EQ(chunk.GetDouble(&d, 0x7ffffffc), -1);
}

TEST(StateChunkBuffer, GrowsByItsGranularityAndFreesAtZero) {
  IStateChunk state;
  state.PutInt(1);
  EXPECT_EQ(state.Capacity(), 4000);  // ((4 + 96 + 4096) rounded down to 4096) - 96
  IStateChunk text(IStateChunk::kTextGranularity);
  text.Resize(10);
  EXPECT_EQ(text.Capacity(), 10 + 128);
  text.Resize(-5);
  EXPECT_EQ(text.Size(), 0);
  EXPECT_EQ(text.Capacity(), 0);
  EXPECT_EQ(text.Data(), nullptr);
}

TEST_F(StateChunkTest, ProgramChunkHasItsExactBytes) {
  const auto chunk = GetChunk(1);
  ASSERT_EQ(chunk.size(), 340u);  // 8 + 12 + 7 view values + all 33 parameters
  const std::uint8_t header[] = {0x74, 0x66, 0x66, 0x70, 0x00, 0x00, 0x01, 0x00, 33, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0};
  EXPECT_EQ(std::memcmp(chunk.data(), header, sizeof(header)), 0);
  double value = 0;
  std::memcpy(&value, chunk.data() + 20, 8);
  EXPECT_EQ(value, 1.0);  // first view-state value
  std::memcpy(&value, chunk.data() + 20 + 56, 8);
  EXPECT_EQ(value, 1.0);  // "MIDI Channel"
  // Hosts mostly store the bank (index 0); without presets it carries the same state.
  EXPECT_EQ(GetChunk(0), chunk);
}

TEST_F(StateChunkTest, ChunkRoundTripRestoresAndSendsTheWholeStateOnce) {
  host.SetParameter(4, 1.0f);
  host.SetParameter(6, 0.5f);
  host.SetParameter(28, 1.0f);  // "Pitch Shift", beyond the 25 values older versions stored
  resize.params[3].SetValue(42.0);
  const auto saved = GetChunk(0);
  host.SetParameter(4, 0.0f);
  host.SetParameter(6, 0.0f);
  host.SetParameter(28, 0.0f);
  resize.params[3].SetValue(0.0);
  host.ClearRecords();
  EXPECT_EQ(SetChunk(saved, 0), 1);
  EXPECT_EQ(Param(4).Value(), 2.0);
  EXPECT_EQ(Param(6).Value(), 64.0);
  EXPECT_EQ(Param(28).Value(), 7.0);
  EXPECT_EQ(resize.params[3].Value(), 42.0);
  // Every handled parameter's CC once, in table order, paced by delta frames.
  const auto& midi = host.Midi();
  ASSERT_EQ(midi.size(), 24u);
  EXPECT_EQ(midi[0].bytes[1], 28);
  EXPECT_EQ(midi[1].bytes[1], 29);
  EXPECT_EQ(midi[1].bytes[2], 85);
  EXPECT_EQ(midi[20].bytes[1], 35);
  EXPECT_EQ(midi[20].bytes[2], 113);
  for (std::size_t i = 1; i < midi.size(); ++i) EXPECT_EQ(midi[i].deltaFrames - midi[i - 1].deltaFrames, 45) << i;
}

TEST_F(StateChunkTest, OlderChunksOf25ValuesStillLoad) {
  // A chunk as the plug-in wrote it before all 33 parameters were stored: 276 bytes. Hosts
  // may hand it back as a program (index 1) or as the bank (index 0).
  IStateChunk old;
  IEffectBase::WriteChunkHeader(old);
  old.PutInt(25);
  old.PutInt(0);
  old.PutInt(7);
  for (int i = 0; i < 7; ++i) old.PutDouble(5.0);
  for (int i = 0; i < 25; ++i) old.PutDouble(i == 6 ? 77.0 : Param(i).DefaultValue());
  ASSERT_EQ(old.Size(), 276);
  for (VstInt32 index : {1, 0}) {
    Param(6).SetValue(1.0);
    Param(25).SetValue(3.0);  // "Delay Feedback", which the old chunk lacks
    EXPECT_EQ(SetChunk(std::vector<std::uint8_t>(old.Data(), old.Data() + old.Size()), index), 1) << index;
    EXPECT_EQ(Param(6).Value(), 77.0) << index;
    EXPECT_EQ(Param(25).Value(), 3.0) << index;  // keeps its current setting
    EXPECT_EQ(resize.params[0].Value(), 5.0) << index;
  }
}

TEST_F(StateChunkTest, OlderBankWithoutPresetsLoadsAndChangesNothing) {
  // Earlier versions wrote the bank (index 0) of a plug-in without presets as the header
  // alone: tag and version, 8 bytes, with no values in it.
  const auto oldBank = Bytes({IEffectBase::kChunkTag, IEffectBase::kChunkVersion});
  ASSERT_EQ(oldBank.size(), 8u);
  Param(6).SetValue(50);
  EXPECT_EQ(SetChunk(oldBank, 0), 1);
  EXPECT_EQ(Param(6).Value(), 50.0);
  EXPECT_TRUE(host.Midi().empty());
}

TEST_F(StateChunkTest, RefusedChunksAnswerZeroChangeNothingAndSendNothing) {
  Param(6).SetValue(50);
  resize.params[0].SetValue(10);
  resize.params[1].SetValue(20);
  const std::vector<std::uint8_t> good = GetChunk(1);
  ASSERT_EQ(good.size(), 340u);

  // Counts 0, 0, 0 restore nothing and read up to just after the counts.
  IStateChunk zeroCounts;
  IEffectBase::WriteChunkHeader(zeroCounts);
  for (int i = 0; i < 3; ++i) zeroCounts.PutInt(0);
  EXPECT_EQ(host.Controller()->UnserializeParams(zeroCounts, 8), 20);
  host.ClearRecords();

  std::vector<std::uint8_t> viewCountEight = good;
  viewCountEight[16] = 8;  // one more view-state value than the editor keeps
  std::vector<std::uint8_t> nanValue = good;
  const double nan = std::nan("");
  std::memcpy(nanValue.data() + 20 + 7 * 8 + 6 * 8, &nan, 8);
  std::vector<std::uint8_t> halfStep = good;
  const double half = 1.5;
  std::memcpy(halfStep.data() + 20 + 7 * 8 + 6 * 8, &half, 8);
  std::vector<std::uint8_t> trailing = good;
  trailing.push_back(0);
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
    VstInt32 index;
  } refused[] = {
      {"340 bytes of the letter A, as a bank", std::vector<std::uint8_t>(340, 'A'), 0},
      {"340 bytes of the letter A, as a program", std::vector<std::uint8_t>(340, 'A'), 1},
      {"cut in the middle of a value", std::vector<std::uint8_t>(good.begin(), good.end() - 4), 1},
      {"cut right after the counts", Bytes({IEffectBase::kChunkTag, IEffectBase::kChunkVersion, 33, 0, 7}), 1},
      {"a view-state count of 8", viewCountEight, 1},
      {"a value that is not a number", nanValue, 1},
      {"a stepped value between steps", halfStep, 1},
      {"a byte after the record", trailing, 1},
      {"more first-run values than ours", Bytes({IEffectBase::kChunkTag, IEffectBase::kChunkVersion, 34, 0, 0}), 1},
      {"a second run, which we do not have", Bytes({IEffectBase::kChunkTag, IEffectBase::kChunkVersion, 0, 1, 0}), 1},
      {"another version", Bytes({IEffectBase::kChunkTag, 0x00020000, 0, 0, 0}), 1},
      {"the header alone as a program", Bytes({IEffectBase::kChunkTag, IEffectBase::kChunkVersion}), 1},
      {"length 0", {}, 1},
      {"a bare tag", Bytes({IEffectBase::kChunkTag}), 1},
      {"three bytes of junk", std::vector<std::uint8_t>(3, 0xAB), 1},
  };
  for (const auto& chunk : refused) {
    EXPECT_EQ(SetChunk(chunk.bytes, chunk.index), 0) << chunk.what;
    EXPECT_EQ(GetChunk(1), good) << chunk.what;  // every value and the view state as they were
    EXPECT_EQ(resize.params[0].Value(), 10.0) << chunk.what;
    EXPECT_TRUE(host.Midi().empty()) << chunk.what;
  }
  // Negative and absurd lengths read nothing from the pointer.
  std::uint8_t one = 0;
  EXPECT_EQ(host.Dispatch(effSetChunk, 1, -100, &one), 0);
  EXPECT_EQ(host.Dispatch(effSetChunk, 1, IEffectVST::kMaxChunkBytes + 1, &one), 0);
  EXPECT_EQ(GetChunk(1), good);
  EXPECT_TRUE(host.Midi().empty());
  // The good chunk still loads, and the unit is sent the state.
  EXPECT_EQ(SetChunk(good), 1);
  EXPECT_EQ(host.Midi().size(), 24u);
}

TEST_F(StateChunkTest, UntaggedChunksAreReadFromTheStartOnlyWhenWhole) {
  // States saved before the tag existed: the record from the first byte.
  std::vector<std::uint8_t> good = GetChunk(1);
  std::vector<std::uint8_t> untagged(good.begin() + 8, good.end());
  const double drive = 99.0;
  std::memcpy(untagged.data() + 12 + 7 * 8 + 6 * 8, &drive, 8);
  EXPECT_EQ(SetChunk(untagged), 1);
  EXPECT_EQ(Param(6).Value(), 99.0);
  untagged.pop_back();
  Param(6).SetValue(3);
  EXPECT_EQ(SetChunk(untagged), 0);
  EXPECT_EQ(Param(6).Value(), 3.0);
}

TEST_F(StateChunkTest, FewerStoredValuesThanOursSetThoseTheyHold) {
  IStateChunk chunk;
  IEffectBase::WriteChunkHeader(chunk);
  chunk.PutInt(30);
  chunk.PutInt(0);
  chunk.PutInt(0);
  for (int i = 0; i < 30; ++i) chunk.PutDouble(i == 6 ? 99.0 : Param(i).DefaultValue());
  Param(31).SetValue(2);
  EXPECT_EQ(SetChunk(std::vector<std::uint8_t>(chunk.Data(), chunk.Data() + chunk.Size())), 1);
  EXPECT_EQ(Param(6).Value(), 99.0);
  EXPECT_EQ(Param(31).Value(), 2.0);  // not stored: keeps its setting
}

namespace {
// A plug-in with preset slots, to exercise the bank paths this product leaves empty.
class PresetPlugin : public IEffectVST {
 public:
  static IEffectSettings Settings() {
    IEffectSettings s = ProductIdentity::ProductSettings();
    s.hostParamCount = 2;
    s.presetCount = 3;
    return s;
  }
  PresetPlugin() : IEffectVST(&FakeHost::Callback, Settings()) {
    GetParam(0)->DefineInteger("a", 0, 0, 10, "", "");
    GetParam(1)->DefineInteger("b", 0, 0, 10, "", "");
  }
};
}  // namespace

TEST(Presets, BankRoundTripAndUserNames) {
  FakeHost host;
  PresetPlugin* plugin = new PresetPlugin;
  host.Attach(plugin->Effect());
  plugin->FillEmptyPresets(nullptr, 1);
  EXPECT_STREQ(plugin->PresetNameAt(0), "Empty");
  plugin->GetParam(0)->SetValue(7);
  EXPECT_TRUE(plugin->SelectPreset(1));  // an empty slot takes the current state
  EXPECT_STREQ(plugin->PresetNameAt(1), "user preset 1");
  char name[256];
  plugin->NextUserPresetName(name, sizeof(name));
  EXPECT_STREQ(name, "user preset 2");
  host.Dispatch(effSetProgramName, 0, 0, const_cast<char*>("my user preset x"));
  EXPECT_TRUE(plugin->SelectPreset(2));
  plugin->NextUserPresetName(name, sizeof(name));
  EXPECT_STREQ(name, "user preset 3");

  void* data = nullptr;
  const VstIntPtr length = host.Dispatch(effGetChunk, 0, 0, &data);
  ASSERT_GT(length, 8);
  std::vector<std::uint8_t> bank(static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + length);
  plugin->GetParam(0)->SetValue(0);
  EXPECT_EQ(host.Dispatch(effSetChunk, 0, length, bank.data()), 1);
  EXPECT_EQ(plugin->GetParam(0)->Value(), 7.0);
  EXPECT_STREQ(plugin->PresetNameAt(1), "my user preset x");
  // A bank cut inside a name fails without reading past it.
  EXPECT_EQ(host.Dispatch(effSetChunk, 0, 14, bank.data()), 0);
  char indexed[64];
  EXPECT_EQ(host.Dispatch(effGetProgramNameIndexed, 2, 0, indexed), 1);
  EXPECT_STREQ(indexed, "user preset 2");
  EXPECT_EQ(host.Dispatch(effGetProgramNameIndexed, 3, 0, indexed), 0);
}
