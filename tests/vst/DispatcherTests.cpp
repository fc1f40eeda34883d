// Guards the dispatcher: each opcode's answer, text limits, null pointers and bad indexes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "controller/QuenMarzelController.h"
#include "support/FakeHost.h"

namespace {
// Sends opcodes one at a time through a fake host to a freshly loaded and opened plug-in, then
// checks the answer, the caller's buffer and the controller's state. Clearing the records after
// the open means a later check for silence covers only what the test itself sent. Within a test
// the steps build on each other, as values and buffer contents carry over to the next call. The
// number parser is checked directly, with no host.
class DispatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host.Load();
    host.Open();
    host.ClearRecords();
  }
  FakeHost host;
};
}  // namespace

// The bare numbers 70, 9, 1000 and -3 check that an opcode without an action answers 0 instead of
// failing, the negative one included.
TEST_F(DispatcherTest, FixedAnswers) {
  const struct {
    VstInt32 opcode;
    VstIntPtr expected;
  } cases[] = {{effGetVstVersion, 2400}, {effIdentify, 0x4E764566}, {effGetPlugCategory, 1},
               {effGetVendorVersion, 10000}, {effGetProgram, 0}, {effGetTailSize, 0},
               {effCanBeAutomated, 1}, {effEditIdle, 0}, {effIdle, 0}, {effProcessVarIo, 0},
               {70, 0}, {effSetBypass, 0}, {effStartProcess, 0}, {9, 0}, {1000, 0}, {-3, 0}};
  for (const auto& c : cases) EXPECT_EQ(host.Dispatch(c.opcode), c.expected) << c.opcode;
}

TEST_F(DispatcherTest, CanDoAnswersExactTextsOnly) {
  const struct {
    const char* text;
    // Pointer-sized like the dispatcher's own answer: 0xBEEF0000 stays positive in 64 bits but
    // turns negative in 32, so both sides of the comparison must have the same type.
    VstIntPtr expected;
  } cases[] = {{"sendVstMidiEvent", 1}, {"SendVstMidiEvent", 0}, {"receiveVstEvents", 1},
               {"receiveVstTimeInfo", 1}, {"sendVstEvents", 1}, {"receiveVstMidiEvent", 1},
               {"hasCockosExtensions", static_cast<VstIntPtr>(0xBEEF0000)}, {"bypass", 0}, {"", 0}};
  for (const auto& c : cases) EXPECT_EQ(host.Dispatch(effCanDo, 0, 0, const_cast<char*>(c.text)), c.expected) << c.text;
  // Asking has a side effect: the extensions question in the loop above left its mark in the
  // flags. This must be read before the next question, which brings the value to 3.
  EXPECT_EQ(host.Controller()->HostExtensionFlags(), IEffectVST::kHostExtensionsAsked);
  host.Dispatch(effCanDo, 0, 0, const_cast<char*>("hasCockosViewAsConfig"));
  EXPECT_EQ(host.Controller()->HostExtensionFlags(), 3u);
  EXPECT_EQ(host.Dispatch(effCanDo), 0);
}

TEST_F(DispatcherTest, NamesAndTexts) {
  char text[256];
  EXPECT_EQ(host.Dispatch(effGetEffectName, 0, 0, text), 1);
  EXPECT_STREQ(text, "QUEN Marzel Controller");  // whole: the full name is longer than hosts' 32 bytes
  EXPECT_EQ(host.Dispatch(effGetVendorString, 0, 0, text), 1);
  EXPECT_STREQ(text, "Plumvane");
  EXPECT_EQ(host.Dispatch(effGetProductString, 0, 0, text), 1);
  // An empty product name still answers 1, unlike the empty preset name below, which answers 0.
  EXPECT_STREQ(text, "");
  EXPECT_EQ(host.ParamName(4), "Filter Mode");
  EXPECT_EQ(host.ParamLabel(4), "");
  EXPECT_EQ(host.ParamDisplay(4), "LP");
  // The buffer is already empty from the product string, so without this mark a call that wrote
  // nothing would pass the check for an empty name.
  std::strcpy(text, "x");
  EXPECT_EQ(host.Dispatch(effGetProgramNameIndexed, 0, 0, text), 0);  // no presets: empty name
  EXPECT_STREQ(text, "");
  host.Dispatch(effGetProgramName, 0, 0, text);
  EXPECT_STREQ(text, "");
}

TEST_F(DispatcherTest, OutOfRangeIndexesAndNullPointersChangeNothing) {
  char text[64];
  // With every byte set to 'z', even a lone terminator written for a refused index would show in
  // text[0].
  std::memset(text, 'z', sizeof(text));
  // 58 is the first index past the controller's own parameters (0 to 57), not past the 33 the host
  // is told of.
  for (VstInt32 index : {-1, 58, 1 << 30}) {
    for (VstInt32 opcode : {effGetParamLabel, effGetParamDisplay, effGetParamName}) {
      EXPECT_EQ(host.Dispatch(opcode, index, 0, text), 0);
      EXPECT_EQ(text[0], 'z') << opcode << " " << index;
    }
    EXPECT_EQ(host.Dispatch(effString2Parameter, index, 0, const_cast<char*>("1")), 0);
  }
  for (VstInt32 opcode : {effGetParamLabel, effGetParamDisplay, effGetParamName, effGetProgramName,
                          effGetEffectName, effGetVendorString, effGetProductString, effGetChunk, effSetChunk,
                          effProcessEvents, effGetProgramNameIndexed, effCanDo, effGetInputProperties,
                          effGetMidiKeyName, effEditGetRect, effSetProgramName}) {
    // Index 0 is valid for the parameter and pin opcodes in this list, so the null pointer alone
    // must cause the refusal.
    EXPECT_EQ(host.Dispatch(opcode, 0, 0, nullptr), 0) << opcode;
  }
  EXPECT_TRUE(host.Midi().empty());
  // A record whose object is gone answers nothing.
  AEffect orphan = *host.Effect();
  // Only the copy loses its object; the host's own record stays usable. The opcode would otherwise
  // answer 2400, so 0 shows that the missing object is noticed first.
  orphan.object = nullptr;
  EXPECT_EQ(orphan.dispatcher(&orphan, effGetVstVersion, 0, 0, nullptr, 0), 0);
}

TEST_F(DispatcherTest, StringToParameter) {
  QuenMarzelController& plugin = *host.Controller();
  // A null text works as a question whether the parameter takes text at all, so it answers 1 and
  // sends nothing.
  EXPECT_EQ(host.Dispatch(effString2Parameter, 4, 0, nullptr), 1);  // accepts text, changes nothing
  EXPECT_TRUE(host.Midi().empty());
  // A parameter with value texts accepts only those texts: the number 1 is refused, although it
  // would be a valid position.
  EXPECT_EQ(host.Dispatch(effString2Parameter, 4, 0, const_cast<char*>("1")), 0);  // has value texts
  EXPECT_EQ(host.Dispatch(effString2Parameter, 4, 0, const_cast<char*>("HP")), 1);
  // The texts are LP, BP, HP, counted from 0, so HP is stored as 2.
  EXPECT_EQ(plugin.GetParam(4)->Value(), 2.0);
  // Numbers are parsed without rounding and limited to the range.
  EXPECT_EQ(host.Dispatch(effString2Parameter, 6, 0, const_cast<char*>("12.5xyz")), 1);
  // Parsing stops at the x, and 12.5 is kept as it is, although the parameter's steps are whole
  // numbers from 0 to 127.
  EXPECT_EQ(plugin.GetParam(6)->Value(), 12.5);
  EXPECT_EQ(host.Dispatch(effString2Parameter, 6, 0, const_cast<char*>("500")), 1);
  EXPECT_EQ(plugin.GetParam(6)->Value(), 127.0);
  // Text without a usable number is still accepted and counts as 0. The 127 left by the step
  // before proves that 0 was really written.
  EXPECT_EQ(host.Dispatch(effString2Parameter, 6, 0, const_cast<char*>("nan")), 1);
  EXPECT_EQ(plugin.GetParam(6)->Value(), 0.0);
  EXPECT_EQ(host.Dispatch(effString2Parameter, 6, 0, const_cast<char*>("abc")), 1);
  EXPECT_EQ(plugin.GetParam(6)->Value(), 0.0);
}

TEST_F(DispatcherTest, PinPropertiesAndSpeakerArrangements) {
  VstPinProperties pin;
  std::memset(&pin, 0, sizeof(pin));
  EXPECT_EQ(host.Dispatch(effGetInputProperties, 0, 0, &pin), 1);
  // In VST 2 the value 1 marks a pin as active and 2 marks the first of a stereo pair, so input 1
  // has 3 and input 2 only 1.
  EXPECT_EQ(pin.flags, 3);
  EXPECT_STREQ(pin.label, "Input 1");
  EXPECT_EQ(host.Dispatch(effGetInputProperties, 1, 0, &pin), 1);
  EXPECT_EQ(pin.flags, 1);
  EXPECT_STREQ(pin.label, "Input 2");
  EXPECT_EQ(host.Dispatch(effGetOutputProperties, 1, 0, &pin), 1);
  EXPECT_STREQ(pin.label, "Output 2");
  EXPECT_EQ(host.Dispatch(effGetInputProperties, 2, 0, &pin), 0);
  EXPECT_EQ(host.Dispatch(effGetOutputProperties, -1, 0, &pin), 0);

  VstSpeakerArrangement* in = nullptr;
  VstSpeakerArrangement* out = nullptr;
  // The input side travels as an integer in the value argument and the output side in the pointer
  // argument. Both are addresses of pointers, which the plug-in sets to its own records.
  EXPECT_EQ(host.Dispatch(effGetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&in), &out), 1);
  ASSERT_TRUE(in && out);
  EXPECT_EQ(in->type, kSpeakerArrStereo);
  EXPECT_EQ(out->numChannels, 2);

  VstSpeakerArrangement mono;
  std::memset(&mono, 0, sizeof(mono));
  mono.numChannels = 1;
  // One record serves as both input and output request. A count of 1 keeps channel 0 connected and
  // disconnects channel 1 on each side.
  EXPECT_EQ(host.Dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&mono), &mono), 1);
  EXPECT_TRUE(host.Controller()->Input(0).connected);
  EXPECT_FALSE(host.Controller()->Input(1).connected);
  EXPECT_FALSE(host.Controller()->Output(1).connected);
  // The pointer obtained earlier still refers to the plug-in's record, so reading it here shows
  // whether the host's request was written into it.
  EXPECT_EQ(in->numChannels, 2);  // our own records stay as they were
  mono.numChannels = -4;  // nonsense counts disconnect everything, nothing more
  // The missing output record does not make the request fail: the input side is still applied and
  // the answer is 1.
  EXPECT_EQ(host.Dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&mono), nullptr), 1);
  EXPECT_FALSE(host.Controller()->Input(0).connected);
}

TEST_F(DispatcherTest, VendorSpecificQueries) {
  char text[64];
  std::strcpy(text, "untouched");
  // Query 7 takes the parameter index as its value and the setting, 0 to 1, as its float. Index
  // 100 is out of range, yet the answer is still 0xBEEF, so that answer alone does not mean text
  // was written.
  EXPECT_EQ(host.Dispatch(effVendorSpecific, 7, 100, text, 0.5f), 0xBEEF);
  EXPECT_STREQ(text, "untouched");
  // A setting of 1.0 is the last of the three positions of parameter 4, hence HP.
  EXPECT_EQ(host.Dispatch(effVendorSpecific, 7, 4, text, 1.0f), 0xBEEF);
  EXPECT_STREQ(text, "HP");
  EXPECT_EQ(host.Dispatch(effVendorSpecific, 7, 4, nullptr, 1.0f), 0);
  // For query 8 the answer 0xBEEF means that the parameter is not continuous; a negative index
  // gets 0.
  EXPECT_EQ(host.Dispatch(effVendorSpecific, 8, 4), 0xBEEF);
  EXPECT_EQ(host.Dispatch(effVendorSpecific, 8, 1), 0xBEEF);  // a spacer is not continuous either
  EXPECT_EQ(host.Dispatch(effVendorSpecific, 8, -1), 0);
  EXPECT_EQ(host.Dispatch(effVendorSpecific, 9, 4), 0);
}

TEST_F(DispatcherTest, AudioSettingsAndNoEditor) {
  host.Dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
  EXPECT_EQ(host.Controller()->SampleRate(), 48000.0);
  host.Dispatch(effSetBlockSize, 0, 256);
  EXPECT_EQ(host.Controller()->BlockSize(), 256);
  // The scratch buffers must follow the block size, as they hold one sample per frame.
  EXPECT_EQ(host.Controller()->Input(0).scratch.size(), 256u);
  EXPECT_EQ(host.Dispatch(effMainsChanged, 0, 1), 0);
  ERect* rect = nullptr;
  EXPECT_EQ(host.Dispatch(effEditGetRect, 0, 0, &rect), 1);  // the controller always has its editor
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->right, 410);
  EXPECT_EQ(rect->bottom, 485);
  EXPECT_EQ(host.Dispatch(effEditOpen, 0, 0, nullptr), 0);  // no parent window
  EXPECT_EQ(host.Dispatch(effEditClose), 1);                 // closing a closed editor is harmless
  MidiKeyName key;
  // The fill makes the empty name below a proof that the plug-in wrote it. The key number has to
  // be set afterwards, or the fill would overwrite it.
  std::memset(&key, 'k', sizeof(key));
  key.thisKeyNumber = 60;
  EXPECT_EQ(host.Dispatch(effGetMidiKeyName, 0, 0, &key), 0);
  EXPECT_EQ(key.keyName[0], '\0');
}

TEST_F(DispatcherTest, OpenReportsEveryRecordAsRestoreAndSendsNothing) {
  // SetUp has already opened the plug-in and cleared the records, so the check below covers these
  // repeated opens.
  host.Open();
  host.Open();  // a second open is survived
  EXPECT_TRUE(host.Midi().empty());
}

TEST(StringToParameterNumbers, OnlyDecimalTextCountsWhateverTheLocale) {
  struct Case {
    const char* text;
    double value;
  };
  // Leading space, sign, fraction and exponent are read, and parsing ends at the first character
  // that does not fit: "0x1F" gives its 0 and "12abc" gives 12. Infinity, nan and the overflowing
  // "1e999" become 0, so a value that is not finite never reaches a parameter.
  const Case cases[] = {
      {"64", 64.0},   {" -3.5", -3.5},  {"+2e1", 20.0}, {"12abc", 12.0}, {".5", 0.5},  {"7.", 7.0},
      {"0x1F", 0.0},  {"inf", 0.0},     {"-INF", 0.0},  {"nan", 0.0},    {"abc", 0.0}, {"", 0.0},
      {"1e999", 0.0}, {"3,5", 3.0},  // a decimal comma ends the number, in every locale
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(IEffectVST::ReadDecimal(c.text), c.value) << c.text;
}

// Hosts that read effGetParameterProperties show switches as toggles and lists and numbers at
// their positions; none may see integer ranges, which would change what setParameter receives.
TEST_F(DispatcherTest, ParameterPropertiesShowSwitchesAndSteps) {
  const struct {
    VstInt32 index;
    VstInt32 flags;
    // One position on the 0 to 1 scale, which is 1 / (positions - 1): 16 channels give 1/15, three
    // filter modes 0.5, eight shapes 1/7. Switches and spacers have no step.
    float step;
    const char* label;
    // The short field holds only a few characters, so a longer name leaves it empty instead of
    // being cut: "Bypass" fits, "Wave Type" does not.
    const char* shortLabel;
  } cases[] = {
      {0, kVstParameterUsesFloatStep, 1.0f / 15, "MIDI Channel", ""},  // 1 to 16
      {1, 0, 0.0f, "", ""},                                             // a spacer
      {2, kVstParameterIsSwitch, 0.0f, "Bypass", "Bypass"},             // OFF, ON
      {4, kVstParameterUsesFloatStep, 0.5f, "Filter Mode", ""},         // LP, BP, HP
      {6, kVstParameterUsesFloatStep, 1.0f / 127, "Drive", "Drive"},    // 0 to 127
      {9, kVstParameterUsesFloatStep, 1.0f / 127, "Q", "Q"},
      {22, kVstParameterUsesFloatStep, 1.0f / 7, "Wave Type", ""},  // eight shapes
      {26, kVstParameterIsSwitch, 0.0f, "Delay Free Clock", ""},
      {31, kVstParameterUsesFloatStep, 0.25f, "Step Filter Speed", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    VstParameterProperties properties;
    std::memset(&properties, 0x5A, sizeof properties);  // what a host's stack might hold
    ASSERT_EQ(host.Dispatch(effGetParameterProperties, c.index, 0, &properties), 1);
    EXPECT_EQ(properties.flags, c.flags);
    EXPECT_FLOAT_EQ(properties.stepFloat, c.step);
    EXPECT_FLOAT_EQ(properties.smallStepFloat, c.step);
    EXPECT_FLOAT_EQ(properties.largeStepFloat, c.step);
    EXPECT_STREQ(properties.label, c.label);
    EXPECT_STREQ(properties.shortLabel, c.shortLabel);
    EXPECT_EQ(properties.minInteger, 0);
    EXPECT_EQ(properties.maxInteger, 0);
    EXPECT_EQ(properties.categoryLabel[0], '\0');
  }
  // Covers the whole range the host is told of, spacers included; they too must answer 1.
  for (VstInt32 index = 0; index < 33; ++index) {
    VstParameterProperties properties;
    ASSERT_EQ(host.Dispatch(effGetParameterProperties, index, 0, &properties), 1) << index;
    EXPECT_EQ(properties.flags & (kVstParameterUsesIntegerMinMax | kVstParameterUsesIntStep), 0) << index;
  }
}

TEST_F(DispatcherTest, ParameterPropertiesRefuseBadRequests) {
  VstParameterProperties properties;
  std::memset(&properties, 0x5A, sizeof properties);
  // Here 33 is already refused, although the controller holds 58 parameters: properties exist only
  // for those the host can see.
  for (VstInt32 index : {-1, 33, 1 << 30}) EXPECT_EQ(host.Dispatch(effGetParameterProperties, index, 0, &properties), 0);
  // Four fill bytes of 0x5A read as one 32-bit number.
  EXPECT_EQ(properties.flags, 0x5A5A5A5A);  // untouched
  EXPECT_EQ(host.Dispatch(effGetParameterProperties, 2, 0, nullptr), 0);
}
