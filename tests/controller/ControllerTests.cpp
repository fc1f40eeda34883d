// Guards the device table and its CC messages: every change leaves as one exact CC message.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <string>

#include "support/FakeHost.h"
#include "controller/QuenMarzelController.h"

namespace {
using Bytes = std::array<std::uint8_t, 3>;

// A loaded and opened controller with a recording host.
class ControllerTest : public ::testing::Test {
 protected:
  // Clears what loading and opening recorded, so each test counts only the messages it causes
  // itself.
  void SetUp() override {
    host.Load();
    host.Open();
    host.ClearRecords();
  }
  QuenMarzelController& Plugin() { return *host.Controller(); }
  // Sets a parameter from the host by its plain value.
  void SetPlain(int index, double plain) {
    // The host side works with values from 0 to 1, so the parameter converts first: Drive at 127,
    // its top value, becomes 1.0.
    host.SetParameter(index, static_cast<float>(Plugin().GetParam(index)->NormalizedValue(plain)));
  }
  // Sets a list parameter from the host by its display text.
  void SetText(int index, const char* text) {
    // A failed ASSERT leaves only this helper, not the calling test; the text is printed to show
    // which setting was refused.
    ASSERT_EQ(host.Dispatch(effString2Parameter, index, 0, const_cast<char*>(text)), 1) << text;
  }
  FakeHost host;
};

// These are row positions in the parameter table, not CC numbers: Drive is row 6 but sends CC 14.
constexpr int kChannel = 0, kBypass = 2, kFilterMode = 4, kDrive = 6, kBit3 = 14, kFx = 21, kWaveType = 22,
              kDelayFeedback = 25, kStepNumber = 32;
}  // namespace

// Pins the layout that the other tests index into. A row added, removed or moved changes these
// counts and positions.
TEST_F(ControllerTest, TableHasItsNamesKindsAndHandlers) {
  QuenMarzelController& plugin = Plugin();
  EXPECT_EQ(plugin.NumParams(), 58);  // the 33 table rows, spacers included, then 25 unconfigured records
  EXPECT_EQ(host.Effect()->numParams, 33);  // the host sees the table
  EXPECT_EQ(plugin.HandlerCount(), 25);
  for (int i = 0; i < plugin.NumParams(); ++i) {  // a handler for each setting, none for a spacer
    const bool spacer = plugin.GetParam(i)->Kind() == kParamNone;
    EXPECT_EQ(plugin.HandlerAt(i) == nullptr, spacer) << i;
    if (spacer) {
      EXPECT_STREQ(plugin.GetParam(i)->Name(), "") << i;
    }
  }
  // A sample of rows from each group. CC numbers do not follow row order: Bypass in row 2 has 28,
  // while Drive in row 6 has 14. The channel has a handler, but its number is 0 and it sends no
  // message of its own.
  const struct {
    int index;
    const char* name;
    const char* group;
    IParamKind kind;
    int ccNumber;
  } rows[] = {{0, "MIDI Channel", "Global", kParamInt, 0},        {2, "Bypass", "Global", kParamEnum, 28},
              {4, "Filter Mode", "Filter", kParamEnum, 29},       {6, "Drive", "Global", kParamInt, 14},
              {10, "Clock", "Global", kParamInt, 18},             {12, "Bit 1", "Bits", kParamEnum, 20},
              {19, "Bit 8", "Bits", kParamEnum, 27},              {21, "FX", "FX", kParamEnum, 30},
              {22, "Wave Type", "Wave Shaping", kParamEnum, 31},  {24, "Delay Division", "Delay", kParamEnum, 32},
              {26, "Delay Free Clock", "Delay", kParamEnum, 34},  {28, "Pitch Shift", "Pitch Shift", kParamEnum, 35},
              {32, "Step Filter Number", "Step Filter", kParamEnum, 38}};
  for (const auto& row : rows) {
    const IEffectParam* param = plugin.GetParam(row.index);
    EXPECT_STREQ(param->Name(), row.name);
    EXPECT_STREQ(param->Group(), row.group) << row.name;
    EXPECT_STREQ(param->Label(), "") << row.name;
    EXPECT_EQ(param->Kind(), row.kind) << row.name;
    EXPECT_EQ(plugin.HandlerAt(row.index)->CCNumber(), row.ccNumber) << row.name;
  }
  EXPECT_EQ(plugin.GetParam(kChannel)->Value(), 1.0);
  EXPECT_EQ(plugin.GetParam(kChannel)->Maximum(), 16.0);
}

// A list parameter's value is a position, not the number on display: Step Filter Number at 3 reads
// "6".
TEST_F(ControllerTest, DisplayTextsComeFromTheTable) {
  Plugin().GetParam(kWaveType)->SetValue(3);
  Plugin().GetParam(kStepNumber)->SetValue(3);
  EXPECT_EQ(host.ParamDisplay(kWaveType), "MARZEL");
  EXPECT_EQ(host.ParamDisplay(kChannel), "1");
  // "Wave Shaping" keeps its first eight characters, the space included.
  EXPECT_EQ(host.ParamDisplay(kFx), "Wave Sha");  // host displays are cut to the nominal 8 + 0
  Plugin().GetParam(kChannel)->SetValue(16);
  EXPECT_EQ(host.ParamDisplay(kChannel), "16");
  char text[IEffectParam::kTextSize];
  Plugin().GetParam(kStepNumber)->FormatForHost(3, false, text, true);
  EXPECT_STREQ(text, "6");
}

// The first byte is 0xB0 plus the channel less one: channel 10 gives 0xB9, 16 gives 0xBF and 3
// gives 0xB2. The second is the CC number. The third is the plain value for a number, but for a
// list it comes from that parameter's own entries: "ON" is 65 for Bypass and 85 for Bit 3.
TEST_F(ControllerTest, HostChangesSendTheUnitsBytes) {
  const struct {
    int channel;
    int index;
    const char* text;  // list setting, or null for a plain value
    double plain;
    Bytes expected;
  } cases[] = {
      {1, kFilterMode, "BP", 0, {0xB0, 29, 43}},  {1, kFilterMode, "HP", 0, {0xB0, 29, 85}},
      {10, kDrive, nullptr, 127, {0xB9, 14, 127}}, {16, kDrive, nullptr, 5, {0xBF, 14, 5}},
      {1, kBit3, "INV", 0, {0xB0, 22, 43}},        {1, kBit3, "ON", 0, {0xB0, 22, 85}},
      {1, kBypass, "OFF", 0, {0xB0, 28, 1}},       {1, kBypass, "ON", 0, {0xB0, 28, 65}},
      {1, kFx, "Wave Shaping", 0, {0xB0, 30, 27}}, {1, kDelayFeedback, "100%", 0, {0xB0, 33, 113}},
      {3, kStepNumber, "6", 0, {0xB2, 38, 77}},
  };
  for (const auto& c : cases) {
    // The channel is set on the parameter itself and the records are cleared after it, so the
    // single message expected below can only come from the change under test.
    Plugin().GetParam(kChannel)->SetValue(c.channel);
    host.ClearRecords();
    if (c.text) {
      SetText(c.index, c.text);
    } else {
      SetPlain(c.index, c.plain);
    }
    // Must be an ASSERT: the lines below read element 0, which does not exist if nothing was sent.
    ASSERT_EQ(host.Midi().size(), 1u) << c.index;
    EXPECT_EQ(host.MidiBytes()[0], c.expected) << c.index << " " << (c.text ? c.text : "");
    EXPECT_EQ(host.Midi()[0].deltaFrames, 0);
    EXPECT_EQ(host.Midi()[0].eventsInCall, 1);
  }
}

// A normalized 1.0 picks the last entry of the list, "HP", whose byte is 85. The change reaches
// the host in one call.
TEST_F(ControllerTest, HostAutomationOfFilterModeFollowsTheTypicalRoad) {
  host.SetParameter(kFilterMode, 1.0f);
  EXPECT_EQ(host.ParamDisplay(kFilterMode), "HP");
  ASSERT_EQ(host.CountCalls(audioMasterProcessEvents), 1);
  EXPECT_EQ(host.MidiBytes()[0], (Bytes{0xB0, 29, 85}));
}

// A set is not compared with the old value, so repeating "SWAP" gives two equal messages. A
// channel change sends nothing itself; it alters the first byte of later messages.
TEST_F(ControllerTest, SameValueAgainSendsAgainButChannelSendsNothing) {
  SetText(kWaveType, "SWAP");
  SetText(kWaveType, "SWAP");
  EXPECT_EQ(host.MidiBytes(), (std::vector<Bytes>{{0xB0, 31, 65}, {0xB0, 31, 65}}));
  host.ClearRecords();
  SetPlain(kChannel, 7);
  EXPECT_TRUE(host.Midi().empty());
}

// The order matters here: the host hears of the change through audioMasterAutomate, with the
// normalized 1.0, before the CC message goes out with the plain 127.
TEST_F(ControllerTest, EditorChangeTellsTheHostFirstThenSends) {
  Plugin().ChangeParameterFromEditor(kDrive, 1.0);
  ASSERT_EQ(host.Calls().size(), 2u);
  EXPECT_EQ(host.Calls()[0].opcode, audioMasterAutomate);
  EXPECT_EQ(host.Calls()[0].index, kDrive);
  EXPECT_EQ(host.Calls()[0].option, 1.0f);
  EXPECT_EQ(host.Calls()[1].opcode, audioMasterProcessEvents);
  EXPECT_EQ(host.MidiBytes()[0], (Bytes{0xB0, 14, 127}));
}

TEST_F(ControllerTest, RestoresSendNothingAndTransmitSendsWhatWasRestored) {
  // Build a state with other values, then restore it through the chunk path.
  SetText(kFilterMode, "BP");
  SetPlain(kDrive, 100);
  void* data = nullptr;
  const VstIntPtr length = host.Dispatch(effGetChunk, 1, 0, &data);
  ASSERT_GT(length, 0);
  // The chunk's memory belongs to the plug-in, so the bytes are copied before further calls can
  // change or replace it. The ASSERT above keeps a failed call from reaching this copy.
  const std::vector<std::uint8_t> saved(static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + length);
  // Moves both settings away from the saved values, so 43 and 100 can appear below only if the
  // chunk was really read.
  SetText(kFilterMode, "LP");
  SetPlain(kDrive, 0);
  host.ClearRecords();

  // A restored chunk is a project being loaded: the unit gets the whole state once.
  EXPECT_EQ(host.Dispatch(effSetChunk, 1, length, const_cast<std::uint8_t*>(saved.data())), 1);
  auto bytes = host.MidiBytes();
  // One message for each of the 25 handlers except the channel's. They follow table order: Bypass
  // at 0, Filter Mode at 1, Drive at 2.
  ASSERT_EQ(bytes.size(), 24u);
  EXPECT_EQ(bytes[1], (Bytes{0xB0, 29, 43}));
  EXPECT_EQ(bytes[2], (Bytes{0xB0, 14, 100}));
  host.ClearRecords();
  host.Open();  // the reset at opening is a restore, and sends nothing
  EXPECT_TRUE(host.Midi().empty());

  // Sends the current values without a reset. The same 43 and 100 show that opening again kept
  // what the chunk had restored.
  Plugin().TransmitState(false);
  bytes = host.MidiBytes();
  ASSERT_EQ(bytes.size(), 24u);
  EXPECT_EQ(bytes[1], (Bytes{0xB0, 29, 43}));
  EXPECT_EQ(bytes[2], (Bytes{0xB0, 14, 100}));
}

// Sets the channel and two lists away from their defaults first, so the reset has something to
// undo. The channel must be reset before sending, since every message is expected on channel 1,
// not 5.
TEST_F(ControllerTest, TransmitWithResetSendsDefaultsOnChannelOne) {
  SetPlain(kChannel, 5);
  SetText(kFx, "Delay");
  SetText(kWaveType, "SWAP");
  host.ClearRecords();
  Plugin().TransmitState(true);

  const auto bytes = host.MidiBytes();
  ASSERT_EQ(bytes.size(), 24u);
  // The CC numbers in the order of their table rows, which is also the sending order; 19 is not
  // among them.
  const int expectedNumbers[] = {28, 29, 14, 15, 16, 17, 18, 20, 21, 22, 23, 24, 25, 26, 27, 30, 31, 32, 33, 34, 35, 36, 37, 38};
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    EXPECT_EQ(bytes[i][0], 0xB0) << i;
    EXPECT_EQ(bytes[i][1], expectedNumbers[i]) << i;
  }
  // Index 15 follows Bypass, Filter Mode, five numbers from 14 to 18 and eight bits. The FX
  // default is value 0 and yet sends 27, so a list's byte cannot be worked out from its position
  // alone.
  EXPECT_EQ(bytes[15], (Bytes{0xB0, 30, 27}));  // FX default "Wave Shaping"
  EXPECT_EQ(bytes[16], (Bytes{0xB0, 31, 1}));   // Wave Type default "HI RECT"
  EXPECT_EQ(Plugin().GetParam(kChannel)->Value(), 1.0);
  EXPECT_EQ(Plugin().GetParam(kFx)->Value(), 0.0);
  // Paced by delta frames, never by sleeping: 1 ms of audio (45 frames at 44.1 kHz) apart.
  for (std::size_t i = 0; i < host.Midi().size(); ++i) EXPECT_EQ(host.Midi()[i].deltaFrames, 45 * static_cast<int>(i));
  // The host is not told of the new values.
  EXPECT_EQ(host.CountCalls(audioMasterAutomate), 0);
}

// Two controllers live at once here; a change in one must not send through the other's host, which
// state shared between instances could cause.
TEST_F(ControllerTest, InstancesAreIndependent) {
  FakeHost other;
  other.Load();
  other.Open();
  other.ClearRecords();
  EXPECT_EQ(other.Controller()->NumParams(), 58);
  EXPECT_EQ(other.Controller()->HandlerAt(32)->ParamIndex(), 32);
  SetPlain(kDrive, 9);
  EXPECT_EQ(host.Midi().size(), 1u);
  EXPECT_TRUE(other.Midi().empty());
}

// The channels carry opposite signs and the outputs start at zero, so swapped, mixed or unwritten
// channels would show in the samples checked.
TEST_F(ControllerTest, ProcessAudioPassesBothChannelsThrough) {
  double in0[4] = {1, 2, 3, 4}, in1[4] = {-1, -2, -3, -4}, out0[4] = {}, out1[4] = {};
  double* inputs[] = {in0, in1};
  double* outputs[] = {out0, out1};
  Plugin().ProcessAudio(inputs, outputs, 4);
  EXPECT_EQ(out0[3], 4.0);
  EXPECT_EQ(out1[2], -3.0);
}
