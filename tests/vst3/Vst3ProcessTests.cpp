// Guards the VST3 plug-in's parameters and processing through the built module: the controls
// with their steps and names, texts both ways, host changes leaving as LegacyMIDICCOutEvent
// CCs inside the process call at their offsets, 1 ms apart, a change made while inactive sent after activation,
// audio passed through exactly in 32 and 64 bits, notes through, the MIDI map and Follow the
// Unit (the parameter moves, nothing goes back), and the state saved, restored and refused.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "ProductVersion.h"
#include "Vst3PluginFixture.h"
#include "support/TempFolder.h"
#include "vst3/Vst3Text.h"

using namespace vst3;

namespace vst3test {
namespace {

// The 128 is the length of the fixed UTF-16 title field. The narrow string lets a failed check
// print the name readably.
std::string Title(const ParameterInfo& info) { return vst3text::FromUtf16(info.title, 128); }

// One pass over the parameter list splits it by the hidden flag. Hidden entries are checked for
// not being automatable and then left; visible ones are looked up by id in the table, and ids
// outside the table still count towards the total.
TEST_F(Vst3PluginTest, ShowsTheUnitsControlsWithTheirStepsAndTheHiddenMidiMap) {
  Create();
  const std::int32_t count = controller->getParameterCount();
  // A step count is one less than the number of values: 15 steps make the 16 channels, 2 steps the
  // three filter modes, 1 step an on/off switch and 127 steps the values 0 to 127.
  struct Expected {
    ParamID id;
    const char* title;
    int steps;
    bool list;
  };
  const Expected table[] = {{0, "MIDI Channel", 15, false}, {2, "Bypass", 1, false},
                            {kFilterMode, "Filter Mode", 2, true}, {kDrive, "Drive", 127, false}};
  int visible = 0;
  int hidden = 0;
  for (std::int32_t index = 0; index < count; ++index) {
    ParameterInfo info{};
    ASSERT_EQ(controller->getParameterInfo(index, info), kResultOk);
    if (info.flags & ParameterInfo::kIsHidden) {
      ++hidden;
      EXPECT_FALSE(info.flags & ParameterInfo::kCanAutomate) << Title(info);
      continue;
    }
    ++visible;
    EXPECT_TRUE(info.flags & ParameterInfo::kCanAutomate) << Title(info);
    EXPECT_NE(info.id, 1u) << "spacers are no VST3 parameters";
    for (const Expected& expected : table) {
      if (info.id != expected.id) continue;
      EXPECT_EQ(Title(info), expected.title);
      EXPECT_EQ(info.stepCount, expected.steps) << expected.title;
      EXPECT_EQ((info.flags & ParameterInfo::kIsList) != 0, expected.list) << expected.title;
    }
  }
  EXPECT_EQ(visible, 25);
  // The remainder alone would accept any number of complete sixteen-channel sets. The next check
  // fixes it at 24 CCs on 16 channels, which is 384 hidden parameters.
  EXPECT_EQ(hidden % 16, 0) << "every unit CC on every channel";
  EXPECT_EQ(hidden, 24 * 16);
}

// Values cross this interface normalized to 0..1, while texts and plain values use the user's
// numbering. Channels are shown from 1, so 0.0 reads "1" and 1.0 reads "16".
TEST_F(Vst3PluginTest, ConvertsValuesAndTextsBothWaysAsVst2Does) {
  Create();
  String128 text = {};
  ASSERT_EQ(controller->getParamStringByValue(kFilterMode, 1.0, text), kResultOk);
  EXPECT_EQ(vst3text::FromUtf16(text, 128), "HP");
  ASSERT_EQ(controller->getParamStringByValue(0, 0.0, text), kResultOk);
  EXPECT_EQ(vst3text::FromUtf16(text, 128), "1");
  ASSERT_EQ(controller->getParamStringByValue(0, 1.0, text), kResultOk);
  EXPECT_EQ(vst3text::FromUtf16(text, 128), "16");
  ASSERT_EQ(controller->getParamStringByValue(2, 1.0, text), kResultOk);
  EXPECT_EQ(vst3text::FromUtf16(text, 128), "ON");

  // "BP" is the middle of three modes, so index 1 of 2 steps gives 0.5. "500" lies above Drive's
  // 127 and is clamped to 1.0 instead of being refused.
  const struct {
    ParamID id;
    const char* text;
    double normalized;
  } readable[] = {{kFilterMode, "BP", 0.5}, {kDrive, "64", 64.0 / 127.0}, {kDrive, "500", 1.0}, {2, "OFF", 0.0}};
  for (const auto& row : readable) {
    vst3text::ToUtf16(row.text, text, 128);
    // Starts outside 0..1, so a call that reports success without writing a value fails the
    // comparison.
    double value = -1.0;
    ASSERT_EQ(controller->getParamValueByString(row.id, text, value), kResultOk) << row.text;
    EXPECT_NEAR(value, row.normalized, 1e-9) << row.text;
  }
  // A list takes just its own names: unlike a number out of range, an unknown word has no nearest
  // value and is refused.
  vst3text::ToUtf16("XX", text, 128);
  double value = -1.0;
  EXPECT_EQ(controller->getParamValueByString(kFilterMode, text, value), kResultFalse);
  // The plain channel is one-based as well: 1.0 covers 15 steps above channel 1, which gives 16.
  EXPECT_DOUBLE_EQ(controller->normalizedParamToPlain(0, 1.0), 16.0);
  EXPECT_DOUBLE_EQ(controller->plainParamToNormalized(kDrive, 127.0), 1.0);
}

TEST_F(Vst3PluginTest, HostChangesLeaveAsLegacyCcEventsAtTheirOffsetsOneMillisecondApart) {
  Create();
  Activate();
  // Drains whatever activation itself sends, so that the events counted below can come from the
  // test's own changes alone.
  ProcessUntilQuiet();
  ParameterChanges changes;
  // Drive's queue is added first although its change comes later in the block. The output
  // therefore has to be ordered by offset across the queues, not by the order in which the host
  // lists them.
  changes.Add(kDrive, 100, 64.0 / 127.0);
  changes.Add(kFilterMode, 10, 1.0);
  const std::vector<std::array<int, 3>> sent = CcsOf(Process(&changes));
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0][1], 29) << "Filter Mode changed first";
  EXPECT_EQ(sent[0][0], 10) << "at its change's offset";
  EXPECT_EQ(sent[1][1], kDriveCc);
  EXPECT_EQ(sent[1][2], 64);
  // The two changes are 90 frames apart, twice the 45-frame spacing, so neither has to be delayed.
  EXPECT_EQ(sent[1][0], 100) << "at its change's offset, which the pacing allows";
  EXPECT_LT(sent[1][0], kBlock);
  // Two changes closer than the pacing allows: the second leaves one millisecond after the first.
  ParameterChanges close;
  // Here the changes are 5 frames apart, so the second cannot keep offset 25. It has to move to
  // frame 64 or later, yet still leave within this block.
  close.Add(kDrive, 20, 10.0 / 127.0);
  close.Add(kFilterMode, 25, 0.0);
  const std::vector<std::array<int, 3>> paced = CcsOf(Process(&close));
  ASSERT_EQ(paced.size(), 2u);
  EXPECT_EQ(paced[0][0], 20);
  // One millisecond is 44.1 frames, so a gap rounded down to whole frames may be 44. The check
  // allows that one frame below kFramesPerMs.
  EXPECT_GE(paced[1][0] - paced[0][0], kFramesPerMs - 1);
  EXPECT_LT(paced[1][0], kBlock);
  // The host tells the controller side the same value too: it is no second change.
  EXPECT_EQ(controller->setParamNormalized(kDrive, 10.0 / 127.0), kResultOk);
  EXPECT_TRUE(CcsOf(ProcessUntilQuiet()).empty());
  EXPECT_NEAR(controller->getParamNormalized(kDrive), 10.0 / 127.0, 1e-6);
}

TEST_F(Vst3PluginTest, AChangeWhileInactiveLeavesAfterActivation) {
  Create();
  Activate();
  ProcessUntilQuiet();
  Deactivate();
  // No process call can carry the CC away at this point, so the plug-in has to hold the change
  // until it is active again.
  ASSERT_EQ(controller->setParamNormalized(kDrive, 100.0 / 127.0), kResultOk);
  Activate();
  const std::vector<std::array<int, 3>> sent = CcsOf(Process());
  // Exactly one event also shows that activating again does not resend the controls that stayed as
  // they were.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0][1], kDriveCc);
  EXPECT_EQ(sent[0][2], 100);
}

TEST_F(Vst3PluginTest, AudioPassesThroughExactlyIn32And64Bits) {
  Create();
  Activate();
  // The outputs start at 9, which the input with its peak near 0.7 never reaches, so a sample left
  // unwritten shows up in the comparison.
  std::vector<float> in32(kBlock), out32(kBlock, 9.0f);
  std::vector<double> in64(kBlock), out64(kBlock, 9.0);
  for (int i = 0; i < kBlock; ++i) {
    // At i = 0 the sine is zero and the tiny addend is the whole sample. 1e-38 is below the
    // smallest normal float, so flushing denormals to zero would change it; 1e-300 fits a double
    // but becomes zero on any detour through float.
    in32[i] = std::sin(i * 0.1f) * 0.7f + 1e-38f;
    in64[i] = std::sin(i * 0.1) * 0.7 + 1e-300;
  }
  for (int bits : {32, 64}) {
    SCOPED_TRACE(bits);
    if (bits == 64) {
      // The sample size is part of the processing setup, which the format lets a host change only
      // while the component is inactive. Hence the order: deactivate, set up, activate.
      Deactivate();
      ProcessSetup setup{kRealtime, kSample64, kBlock, kRate};
      ASSERT_EQ(processor->setupProcessing(setup), kResultOk);
      Activate();
    }
    // Both channels point at the same buffer, on the input side and on the output side, so one
    // comparison for each sample size covers left and right.
    float* ins32[] = {in32.data(), in32.data()};
    float* outs32[] = {out32.data(), out32.data()};
    double* ins64[] = {in64.data(), in64.data()};
    double* outs64[] = {out64.data(), out64.data()};
    AudioBusBuffers in{};
    AudioBusBuffers out{};
    in.numChannels = out.numChannels = 2;
    if (bits == 32) {
      in.channelBuffers32 = ins32;
      out.channelBuffers32 = outs32;
    } else {
      in.channelBuffers64 = ins64;
      out.channelBuffers64 = outs64;
    }
    ParameterChanges none;
    ProcessData data{};
    data.symbolicSampleSize = bits == 32 ? kSample32 : kSample64;
    data.numInputs = data.numOutputs = 1;
    data.inputs = &in;
    data.outputs = &out;
    data.inputParameterChanges = &none;
    // Each call starts at the beginning of the buffers, so the last one, a full block of 256,
    // leaves the output that is compared. The blocks of 1 and 100 frames check that lengths below
    // the maximum are accepted.
    for (int frames : {1, 100, kBlock}) {
      data.numSamples = frames;
      ASSERT_EQ(processor->process(data), kResultOk);
    }
  }
  // Comparing bytes rather than values leaves no tolerance: a rounding in the last bit or a
  // changed sign of zero fails.
  EXPECT_EQ(std::memcmp(in32.data(), out32.data(), sizeof(float) * kBlock), 0);
  EXPECT_EQ(std::memcmp(in64.data(), out64.data(), sizeof(double) * kBlock), 0);
}

TEST_F(Vst3PluginTest, NotesPassThroughAsNoteEvents) {
  Create();
  Activate();
  ProcessUntilQuiet();
  EventList input;
  Event on{};
  on.type = Event::kNoteOnEvent;
  on.sampleOffset = 17;
  on.noteOn.channel = 3;
  on.noteOn.pitch = 60;
  // The format carries velocity as a float from 0 to 1. The check below scales it back by 127 and
  // rounds, so it asks for the same MIDI value, 100, rather than the same float.
  on.noteOn.velocity = 100 / 127.0f;
  Event off{};
  off.type = Event::kNoteOffEvent;
  off.sampleOffset = 200;
  off.noteOff.channel = 3;
  off.noteOff.pitch = 60;
  input.events = {on, off};
  const std::vector<Event> sent = Process(nullptr, &input);
  // The size check comes first and stops the test, because the lines below index both events. It
  // also rules out extra events beside the two notes.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].type, Event::kNoteOnEvent);
  EXPECT_EQ(sent[0].sampleOffset, 17);
  EXPECT_EQ(sent[0].noteOn.pitch, 60);
  EXPECT_EQ(sent[0].noteOn.channel, 3);
  EXPECT_EQ(std::lround(sent[0].noteOn.velocity * 127.0f), 100);
  EXPECT_EQ(sent[1].type, Event::kNoteOffEvent);
  EXPECT_EQ(sent[1].sampleOffset, 200);
}

// The first half asks the map for ids and checks what it refuses; the second sends a value through
// a mapped id while Follow the Unit is off and expects no effect.
TEST_F(Vst3PluginTest, TheMidiMapTurnsUnitCcsOnEveryChannelIntoHiddenParameters) {
  Create();
  ParamID first = MidiMapId(0, kDriveCc);
  ParamID last = MidiMapId(15, kDriveCc);
  EXPECT_NE(first, last);
  // The map's ids lie above 32, apart from the ids of visible controls used here, such as 6 for
  // Drive.
  EXPECT_GT(first, 32u);
  ParamID id = 0;
  EXPECT_EQ(midiMapping->getMidiControllerAssignment(0, 0, 3, id), kResultFalse) << "not one of the unit's CCs";
  // Channels run from 0 to 15, so 16 is one too many. The next two lines ask for a second event
  // bus and for controller 129, which is pitch bend in the format's numbering and no CC.
  EXPECT_EQ(midiMapping->getMidiControllerAssignment(0, 16, kDriveCc, id), kResultFalse);
  EXPECT_EQ(midiMapping->getMidiControllerAssignment(1, 0, kDriveCc, id), kResultFalse);
  EXPECT_EQ(midiMapping->getMidiControllerAssignment(0, 0, 129, id), kResultFalse);
  String128 text = {};
  ASSERT_EQ(controller->getParamStringByValue(first, 1.0, text), kResultOk);
  EXPECT_EQ(vst3text::FromUtf16(text, 128), "127");
  // The host's idea of a map value changes nothing.
  EXPECT_EQ(controller->setParamNormalized(first, 0.5), kResultOk);
  EXPECT_EQ(controller->getParamNormalized(first), 0.0);
  // Without Follow the Unit a mapped CC moves nothing, and the unit's own message is not sent
  // back to it either.
  Activate();
  ProcessUntilQuiet();
  const double before = controller->getParamNormalized(kDrive);
  ParameterChanges changes;
  changes.Add(first, 7, 90.0 / 127.0);
  // The whole event list must be empty here, not just its CCs, and the next line expects no output
  // parameter change either.
  EXPECT_TRUE(Process(&changes).empty());
  EXPECT_TRUE(lastOutputChanges.queues.empty());
  EXPECT_EQ(controller->getParamNormalized(kDrive), before);
}

#if !defined(_WIN32)
// Follow the Unit is the user's setting in the settings folder (MidiOutput.ini), which on Linux
// follows XDG_DATA_HOME: here a folder of this test's own. (Wine's folders follow no variable.)
TEST_F(Vst3PluginTest, FollowTheUnitMovesTheParameterAndSendsNothingBack) {
  TempFolder data;
  const std::string folder = data.Path() + "/Plumvane/Plumvane's QUEN Marzel Controller v" QMC_VERSION_TEXT;
  std::filesystem::create_directories(folder);
  WriteBytes(folder + "/MidiOutput.ini", "[midi]\noutput=host\nfollow=1\n");
  const char* before = std::getenv("XDG_DATA_HOME");
  // Copied into a string because the pointer from getenv need not stay valid once setenv changes
  // the variable.
  const std::string saved = before ? before : "";
  // The variable has to be set before Create, as the plug-in finds its settings folder while it is
  // being made. It is put back right afterwards, so that other tests in the process see the old
  // environment.
  setenv("XDG_DATA_HOME", data.Path().c_str(), 1);
  Create();
  // A variable that was absent is removed again, since an empty value is not the same as none.
  if (before) setenv("XDG_DATA_HOME", saved.c_str(), 1); else unsetenv("XDG_DATA_HOME");
  Activate();
  ProcessUntilQuiet();

  // The host's MIDI map turns the unit's CC 14 = 70 on channel 1 into a hidden parameter.
  ParameterChanges changes;
  changes.Add(MidiMapId(0, kDriveCc), 5, 70.0 / 127.0);
  const std::vector<Event> sent = Process(&changes);
  EXPECT_TRUE(CcsOf(sent).empty()) << "the unit's own message is not sent back";
  ASSERT_EQ(lastOutputChanges.queues.size(), 1u) << "the parameter moves in the host";
  // The change is reported under the visible Drive id, not under the hidden id by which the CC
  // came in.
  EXPECT_EQ(lastOutputChanges.queues[0].id, kDrive);
  ASSERT_EQ(lastOutputChanges.queues[0].points.size(), 1u);
  EXPECT_NEAR(lastOutputChanges.queues[0].points[0].second, 70.0 / 127.0, 1e-6);
  EXPECT_NEAR(controller->getParamNormalized(kDrive), 70.0 / 127.0, 1e-6);
  // The host hands the moved value back both ways: still nothing goes to the unit.
  EXPECT_EQ(controller->setParamNormalized(kDrive, 70.0 / 127.0), kResultOk);
  ParameterChanges echo;
  echo.Add(kDrive, 0, 70.0 / 127.0);
  EXPECT_TRUE(CcsOf(Process(&echo)).empty());
  EXPECT_TRUE(CcsOf(ProcessUntilQuiet()).empty());
}
#endif

TEST_F(Vst3PluginTest, TheStateRoundTripsInShortStepsAndGoesOutOnceInTableOrder) {
  Create();
  Activate();
  ProcessUntilQuiet();
  // Moves Drive to a known value and drains its CC, so that the saved state holds 99 and nothing
  // is left waiting.
  ASSERT_EQ(controller->setParamNormalized(kDrive, 99.0 / 127.0), kResultOk);
  ProcessUntilQuiet();
  MemoryStream saved;
  saved.step = 7;  // a host stream that moves a few bytes per call
  ASSERT_EQ(component->getState(&saved), kResultOk);
  ASSERT_GT(saved.data.size(), 100u);
  MemoryStream controllerState;
  EXPECT_EQ(controller->getState(&controllerState), kResultOk);
  EXPECT_TRUE(controllerState.data.empty()) << "the component's state carries everything";

  // A different value makes the restore visible: without it Drive would still read 99 even if
  // setState did nothing.
  ASSERT_EQ(controller->setParamNormalized(kDrive, 5.0 / 127.0), kResultOk);
  ProcessUntilQuiet();
  const std::size_t handlerCallsBefore = handler.Calls().size();
  // getState left the position at the end of the data, so the stream is rewound before reading.
  // setState moves it again, hence the second rewind before the controller reads the same bytes.
  saved.position = 0;
  saved.step = 3;
  ASSERT_EQ(component->setState(&saved), kResultOk);
  saved.position = 0;
  ASSERT_EQ(controller->setComponentState(&saved), kResultOk);
  EXPECT_NEAR(controller->getParamNormalized(kDrive), 99.0 / 127.0, 1e-6);
  ServeUiThread();  // the rescan reaches the host after its restore has returned
  const std::vector<HandlerCall> calls = handler.Calls();
  ASSERT_GT(calls.size(), handlerCallsBefore);
  EXPECT_EQ(calls.back().kind, HandlerCall::kRestart);
  // The recorder keeps the restart flags in the id field. The mask lets the plug-in set other
  // flags as well.
  EXPECT_EQ(calls.back().id & kParamValuesChanged, static_cast<ParamID>(kParamValuesChanged));

  // With 24 CCs there are 23 gaps of at least 44 frames, 1012 in all, which does not fit one block
  // of 256. The frames are counted across blocks, so the spacing can be checked over block borders
  // too.
  const std::vector<std::array<int, 3>> sent = CcsOf(ProcessUntilQuiet());
  int driveCount = 0;
  for (const auto& cc : sent) driveCount += cc[1] == kDriveCc;
  // Component and controller were both given the same state, and this must still cause one send,
  // not two.
  EXPECT_EQ(driveCount, 1) << "the state goes out once";
  EXPECT_EQ(sent.size(), 24u) << "every CC of the unit";
  for (std::size_t i = 1; i < sent.size(); ++i) EXPECT_GE(sent[i][0] - sent[i - 1][0], kFramesPerMs - 1);
}

TEST_F(Vst3PluginTest, ADamagedOrForeignStateIsRefusedAndNothingChangesOrIsSent) {
  Create();
  Activate();
  ProcessUntilQuiet();
  MemoryStream saved;
  ASSERT_EQ(component->getState(&saved), kResultOk);
  const double before = controller->getParamNormalized(kDrive);
  std::vector<std::vector<std::uint8_t>> streams;
  // The refused streams are, in order: empty, a few foreign bytes, the first half of a real state,
  // and a full-length state with one byte changed.
  streams.push_back({});
  streams.push_back({1, 2, 3, 4});
  streams.push_back(std::vector<std::uint8_t>(saved.data.begin(), saved.data.begin() + saved.data.size() / 2));
  std::vector<std::uint8_t> flipped = saved.data;
  // XOR with a nonzero number is sure to change the byte. Length and beginning stay intact, so
  // finding the damage takes a check of the contents.
  flipped[flipped.size() / 2] ^= 0x5A;
  streams.push_back(flipped);
  for (const std::vector<std::uint8_t>& bytes : streams) {
    MemoryStream stream;
    stream.data = bytes;
    EXPECT_NE(component->setState(&stream), kResultOk) << bytes.size() << " bytes";
  }
  // Compared exactly, without tolerance, since a refused state must not touch the parameter at
  // all. The drain after it shows that nothing was queued for sending either.
  EXPECT_EQ(controller->getParamNormalized(kDrive), before);
  EXPECT_TRUE(CcsOf(ProcessUntilQuiet()).empty());

  MemoryStream full;
  // Makes each write fail, which getState has to pass on to the host instead of reporting a saved
  // state.
  full.failWrites = true;
  EXPECT_NE(component->getState(&full), kResultOk);
}

}  // namespace
}  // namespace vst3test
