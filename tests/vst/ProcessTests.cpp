// Guards audio, MIDI through and host queries: pass-through in all three process forms,
// blocks larger than announced, incoming events, parameters, and transport questions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "controller/QuenMarzelController.h"
#include "support/FakeHost.h"
#include "support/WhilePluginLockHeld.h"

namespace {
// Opens a fresh plug-in instance for each test, with 64 frames announced as the block size.
// RunSingle leaves its buffers in the members, so a test can compare input and output after the
// call.
class ProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host.Load();
    host.Open();
    host.Dispatch(effSetBlockSize, 0, 64);
    // Comes last, so that calls recorded while opening do not count in the exact totals and lists
    // the tests expect.
    host.ClearRecords();
  }
  // Runs processReplacing (or the accumulating form) over frames of a ramp on both inputs.
  void RunSingle(int frames, bool accumulate, float outputStart) {
    // assign sets size and content anew, so a second run in one test sees nothing of the first.
    // outputStart shows what the call did with old output: replacing must wipe it out,
    // accumulating must keep it in the sum.
    in0.assign(frames, 0), in1.assign(frames, 0), out0.assign(frames, outputStart), out1.assign(frames, outputStart);
    for (int i = 0; i < frames; ++i) {
      // The channels differ in slope and sign, so swapped channels or shifted frames show up:
      // frame 10 holds 0.01 and -0.02.
      in0[i] = 0.001f * i;
      in1[i] = -0.002f * i;
    }
    float* inputs[] = {in0.data(), in1.data()};
    float* outputs[] = {out0.data(), out1.data()};
    AEffect* e = host.Effect();
    (accumulate ? e->process : e->processReplacing)(e, inputs, outputs, frames);
  }
  FakeHost host;
  std::vector<float> in0, in1, out0, out1;
};
}  // namespace

TEST_F(ProcessTest, ReplacingAndAccumulatingPassAudioThrough) {
  RunSingle(64, false, 9.0f);
  EXPECT_EQ(out0, in0);
  EXPECT_EQ(out1, in1);
  // Here the old output takes part: frame 10 of the first channel must end at 0.01 + 0.5 = 0.51.
  RunSingle(64, true, 0.5f);
  for (int i = 0; i < 64; ++i) {
    EXPECT_FLOAT_EQ(out0[i], in0[i] + 0.5f);
    EXPECT_FLOAT_EQ(out1[i], in1[i] + 0.5f);
  }
  EXPECT_EQ(host.CountCalls(audioMasterWantMidi), 2);  // asked on every block
}

TEST_F(ProcessTest, ReplacingCopiesEverySampleBitForBit) {
  // Only a comparison of bytes can check these, because -0 equals 0 and a NaN never equals itself.
  // 0x7FA00001 is a signalling NaN: a trip through double arithmetic would typically set its quiet
  // bit and give 0x7FE00001.
  const std::uint32_t odd[] = {0x80000000u, 0x00000001u, 0x7FA00001u, 0xFFC12345u, 0x7F800000u};  // -0, denormal, NaNs, inf
  std::vector<float> in(64, 0.5f), out(64, 9.0f), other(64, 0.25f), otherOut(64);
  std::memcpy(in.data(), odd, sizeof odd);
  float* inputs[] = {in.data(), other.data()};
  float* outputs[] = {out.data(), otherOut.data()};
  host.Effect()->processReplacing(host.Effect(), inputs, outputs, 64);
  EXPECT_EQ(std::memcmp(out.data(), in.data(), 64 * sizeof(float)), 0);
  // Input and output are the same memory now; out still holds the first pass and serves as the
  // reference.
  host.Effect()->processReplacing(host.Effect(), inputs, inputs, 64);  // in place
  EXPECT_EQ(std::memcmp(out.data(), in.data(), 64 * sizeof(float)), 0);
}

TEST_F(ProcessTest, BlocksLargerThanAnnouncedAndEmptyBlocksAreSafe) {
  RunSingle(5000, false, 9.0f);  // far more than the 64 announced
  EXPECT_EQ(out1, in1);
  // The controller must have taken over the larger size, not just survived the call.
  EXPECT_GE(host.Controller()->BlockSize(), 5000);
  RunSingle(0, false, 0.0f);
  // No buffers at all, a negative count: nothing to compare, the calls must only touch no
  // memory (meaningful under ASan).
  host.Effect()->processReplacing(host.Effect(), nullptr, nullptr, 16);
  host.Effect()->processReplacing(host.Effect(), nullptr, nullptr, -5);
}

TEST_F(ProcessTest, DoubleReplacingUsesTheHostBuffersDirectly) {
  std::vector<double> a(64), b(64), c(64, 7.0), d(64, 7.0);
  for (int i = 0; i < 64; ++i) a[i] = i, b[i] = -i;
  double* inputs[] = {a.data(), b.data()};
  double* outputs[] = {c.data(), d.data()};
  // A copy by value, compared after the call: the double form must leave the scratch buffer as it
  // was.
  const std::vector<double> scratchBefore = host.Controller()->Input(0).scratch;
  host.Effect()->processDoubleReplacing(host.Effect(), inputs, outputs, 64);
  EXPECT_EQ(c, a);
  EXPECT_EQ(d, b);
  EXPECT_EQ(host.Controller()->Input(0).scratch, scratchBefore);
  // In place works too.
  host.Effect()->processDoubleReplacing(host.Effect(), inputs, inputs, 64);
  EXPECT_EQ(a[5], 5.0);
}

TEST_F(ProcessTest, DisconnectedInputReadsSilenceAfterABlockSizeChange) {
  host.Controller()->ConnectInputs(1, 1, false);
  host.Dispatch(effSetBlockSize, 0, 128);  // the silent buffer moves; the channel must follow it
  std::vector<float> in(128, 0.25f), out0(128), out1(128, 3.0f);
  // Holds one pointer only, so reading an entry for the disconnected second channel would run past
  // the array.
  float* inputs[] = {in.data()};
  float* outputs[] = {out0.data(), out1.data()};
  host.Effect()->processReplacing(host.Effect(), inputs, outputs, 128);
  EXPECT_EQ(out0, in);
  EXPECT_EQ(out1, std::vector<float>(128, 0.0f));
}

TEST_F(ProcessTest, BaseProcessAudioSilencesOutputsWithoutInput) {
  IEffectBase& base = *host.Controller();
  double in0[3] = {1, 2, 3}, out0[3] = {}, out1[3] = {5, 5, 5};
  double* inputs[] = {in0, nullptr};
  double* outputs[] = {out0, out1};
  // The qualified name runs the base version even if the controller overrides it. The null second
  // input must turn the 5s in out1 into zeros, while the first channel is copied.
  base.IEffectBase::ProcessAudio(inputs, outputs, 3);
  EXPECT_EQ(out0[2], 3.0);
  EXPECT_EQ(out1[0], 0.0);
}

TEST_F(ProcessTest, IncomingMidiGoesStraightBackOutSysexIsDropped) {
  EXPECT_EQ(host.SendMidi(0x90, 60, 100, 17), 1);
  ASSERT_EQ(host.Midi().size(), 1u);
  EXPECT_EQ(host.Midi()[0].deltaFrames, 17);
  EXPECT_EQ(host.Midi()[0].byteSize, 32);
  EXPECT_EQ(host.MidiBytes()[0], (std::array<std::uint8_t, 3>{0x90, 60, 100}));

  // The casts are needed where char is signed: 0xF0 does not fit, and braces refuse a narrowing
  // constant.
  char dump[4] = {char(0xF0), 1, 2, char(0xF7)};
  VstMidiSysexEvent sysex;
  std::memset(&sysex, 0, sizeof(sysex));
  sysex.type = kVstSysExType;
  sysex.dumpBytes = 4;
  sysex.sysexDump = dump;
  VstEvent other;
  std::memset(&other, 0, sizeof(other));
  other.type = 99;
  // Laid out by hand to hold four entries: a sysex, an unknown type and two nulls. The count of 4
  // includes the nulls, so the plug-in has to step over them; the call still answers 1 and the
  // MIDI list stays at one message.
  struct {
    VstInt32 numEvents;
    VstIntPtr reserved;
    VstEvent* events[4];
  } list = {4, 0, {reinterpret_cast<VstEvent*>(&sysex), nullptr, &other, nullptr}};
  EXPECT_EQ(host.Dispatch(effProcessEvents, 0, 0, &list), 1);
  EXPECT_EQ(host.Midi().size(), 1u);
}

// The editor's thread holds the plug-in lock for a value change; the audio thread's calls
// (incoming events, then the process call) must go through meanwhile, never wait for it.
TEST_F(ProcessTest, AudioCallsDoNotWaitForThePluginLock) {
  host.Dispatch(effMainsChanged, 0, 1);
  // The lambda captures by reference, so RunSingle fills the fixture's own buffers and the result
  // can be checked afterwards.
  const bool finishedWhileHeld = FinishesWhilePluginLockHeld(*host.Controller(), [&] {
    host.SendMidi(0x90, 60, 100, 3);
    RunSingle(64, false, 0.0f);
  });
  EXPECT_TRUE(finishedWhileHeld) << "a process call waited for the plug-in lock";
  // The last frame went in as 0.063 and the output started at 0, so a call that returned early
  // without doing its work would fail here.
  EXPECT_EQ(out0[63], in0[63]);
}

TEST_F(ProcessTest, SysExAndRefusedMidiReachTheHostAsOneCallEach) {
  const std::uint8_t dump[3] = {0xF0, 0x7E, 0xF7};
  ISysExMessage message;
  message.size = 3;
  message.data = dump;
  message.offset = 4;
  EXPECT_TRUE(host.Controller()->SendSysExToHost(message));
  ASSERT_EQ(host.Midi().size(), 1u);
  EXPECT_EQ(host.Midi()[0].type, kVstSysExType);
  EXPECT_EQ(host.Midi()[0].sysexSize, 3);
  // Makes the fake host refuse events; SendMidiToHost must pass that refusal on as false.
  host.processEventsAnswer = 0;
  EXPECT_FALSE(host.Controller()->SendMidiToHost(IMidiMessage{}));
}

TEST_F(ProcessTest, ParameterCallbacksCheckTheirIndexAndValue) {
  // Sets, then reads back: the value must not stick. The -1 would slip past a check of the upper
  // bound alone.
  for (VstInt32 index : {-1, 58, 100000}) {
    host.SetParameter(index, 0.5f);
    EXPECT_EQ(host.GetParameter(index), 0.0f);
  }
  EXPECT_TRUE(host.Midi().empty());
  // Set on the parameter itself, not through the host's callback; the host then reads the
  // normalized value.
  host.Controller()->GetParam(2)->SetValue(1);
  EXPECT_EQ(host.GetParameter(2), 1.0f);
  EXPECT_EQ(host.GetParameter(40), 0.0f);  // unconfigured records answer too
  host.SetParameter(6, std::numeric_limits<float>::quiet_NaN());  // ignored: no change, no message
  EXPECT_EQ(host.Controller()->GetParam(6)->Value(), 0.0);
  EXPECT_TRUE(host.Midi().empty());
  // Infinity is clamped to the top of the range, while NaN, which has no nearest end, was dropped
  // above.
  host.SetParameter(6, std::numeric_limits<float>::infinity());
  EXPECT_EQ(host.Controller()->GetParam(6)->Value(), 127.0);
  host.SetParameter(0, -std::numeric_limits<float>::infinity());
  EXPECT_EQ(host.Controller()->GetParam(0)->Value(), 1.0);
  // One message for the whole test: only the change of parameter 6 to 127 went out, and the
  // clamped set of parameter 0 sent nothing.
  EXPECT_EQ(host.MidiBytes(), (std::vector<std::array<std::uint8_t, 3>>{{0xB0, 14, 127}}));
}

TEST_F(ProcessTest, HostNotifications) {
  IEffectBase& plugin = *host.Controller();
  plugin.BeginParameterEdit(3);
  plugin.NotifyHostOfParameter(3, 0.25);
  plugin.EndParameterEdit(3);
  plugin.RefreshHostDisplay();
  plugin.ResizeEditorWindow(100, 100);
  // Adds no entry to the expected calls; it shows only in initialDelay.
  plugin.SetLatencySamples(32);
  const std::vector<VstInt32> expected = {audioMasterBeginEdit, audioMasterAutomate, audioMasterEndEdit,
                                          audioMasterUpdateDisplay, audioMasterSizeWindow};
  // Stops the test on a wrong count, as the lines below index into the list.
  ASSERT_EQ(host.Calls().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(host.Calls()[i].opcode, expected[i]);
  EXPECT_EQ(host.Calls()[1].option, 0.25f);
  EXPECT_EQ(host.Effect()->initialDelay, 32);
  host.processLevel = kVstProcessLevelOffline;
  EXPECT_TRUE(plugin.IsOfflineRender());
}

TEST_F(ProcessTest, TransportQueriesTakeOnlyWhatTheHostMarksValid) {
  IEffectBase& plugin = *host.Controller();
  IHostTime time;
  // Marker values: they must survive as long as the host has nothing valid to offer.
  time.tempo = 1;
  time.transportRunning = true;
  EXPECT_EQ(plugin.GetHostTempo(), 0.0);  // no record
  plugin.GetHostTime(&time);
  EXPECT_EQ(time.tempo, 1.0);

  VstTimeInfo info;
  std::memset(&info, 0, sizeof(info));
  host.timeInfo = &info;
  // The record exists and holds tempo 120, but without a valid flag even its tempo must not be
  // taken over.
  info.flags = kVstTransportPlaying;  // none of the asked flags
  info.tempo = 120;
  plugin.GetHostTime(&time);
  EXPECT_EQ(time.tempo, 1.0);
  EXPECT_TRUE(time.transportRunning);

  // The playing flag is gone, so transportRunning must now turn false, while the cycle flag turns
  // loopEnabled on.
  info.flags = kVstTempoValid | kVstTimeSigValid | kVstPpqPosValid | kVstTransportCycleActive;
  info.samplePos = 99.6;
  info.ppqPos = 4;
  info.timeSigNumerator = 7;
  info.timeSigDenominator = 0;
  plugin.GetHostTime(&time);
  EXPECT_EQ(time.tempo, 120.0);
  EXPECT_EQ(time.quarterNotePosition, 4.0);
  EXPECT_EQ(time.numerator, 0);  // a signature with a 0 in it is ignored here
  EXPECT_FALSE(time.transportRunning);
  EXPECT_TRUE(time.loopEnabled);
  // Starting at -1 proves that both values were written, the 0 included.
  int numerator = -1, denominator = -1;
  plugin.GetHostTimeSignature(&numerator, &denominator);
  EXPECT_EQ(numerator, 7);
  EXPECT_EQ(denominator, 0);  // but accepted here
  EXPECT_EQ(plugin.GetHostTempo(), 120.0);
  // 99.6 is rounded to the nearest sample; cutting off the fraction would give 99.
  EXPECT_EQ(plugin.GetTransportSample(), 100);
  // Converting NaN to an integer is undefined in C++, so it has to be caught first and answered
  // with 0.
  info.samplePos = std::nan("");
  EXPECT_EQ(plugin.GetTransportSample(), 0);
}
