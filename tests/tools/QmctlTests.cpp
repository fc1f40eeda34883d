// Guards qmctl: it reads every saved-state form the plug-in and hosts write exactly as the
// plug-in does, sends the plug-in's own messages, refuses damaged and foreign files with one
// line, and makes files that show the same settings again.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "controller/ProductIdentity.h"
#include "controller/QuenMarzelController.h"
#include "support/FakeHost.h"
#include "support/HostBankFile.h"
#include "tools/QmctlRun.h"
#include "tools/qmctl/DeviceState.h"
#include "tools/qmctl/MidiFileWriter.h"
#include "tools/qmctl/QmctlCommands.h"
#include "tools/qmctl/TextMatch.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The highest byte goes first, as in the headers of program and bank files: 0x49706566 is stored
// as 49 70 65 66. shift must be signed, since the loop ends when it falls to -8.
void PutBigEndian(Bytes& bytes, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}
// Copies the value as it lies in memory, so the result follows the byte order of the machine.
// State chunks use it for their counts and doubles, unlike the big-endian program files around
// them.
void PutLittleEndian(Bytes& bytes, const void* value, std::size_t size) {
  const auto* data = static_cast<const std::uint8_t*>(value);
  bytes.insert(bytes.end(), data, data + size);  // the test machines are little-endian, as the format is
}
void PutInt(Bytes& bytes, std::int32_t value) { PutLittleEndian(bytes, &value, sizeof(value)); }
void PutDouble(Bytes& bytes, double value) { PutLittleEndian(bytes, &value, sizeof(value)); }
void PutFloat(Bytes& bytes, float value) {
  // memcpy takes the bit pattern without converting the number, so a NaN survives as well; 1.5 is
  // 0x3FC00000 and goes in as 3F C0 00 00.
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof(bits));
  PutBigEndian(bytes, bits);
}

// A program file header: CcnK, byte size, format, version, plug-in ID, plug-in version, count, name.
Bytes ProgramHeader(const char* format, std::uint32_t count, std::uint32_t id = 0x49706566, std::uint32_t version = 1) {
  // The byte size after the four letters stays 0. Tests load such files with success, so the
  // reader has to work out the length from the value count or chunk size instead.
  Bytes bytes = {'C', 'c', 'n', 'K', 0, 0, 0, 0};
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(format[i]));
  PutBigEndian(bytes, version);
  PutBigEndian(bytes, id);
  PutBigEndian(bytes, 10000);
  PutBigEndian(bytes, count);
  // An empty name of 28 bytes brings the header to 56: seven fields of four bytes come before it.
  // Offsets and expected sizes in the tests below count on the 56.
  bytes.resize(bytes.size() + 28, 0);
  return bytes;
}

// A state chunk with the given plain values and view-state values.
Bytes StateChunk(const std::vector<double>& values, int viewStates = 7) {
  // After these eight bytes come three 32-bit counts (values, a second count left at 0, view
  // states), then the view-state doubles and last the plain values.
  Bytes bytes = {0x74, 0x66, 0x66, 0x70, 0x00, 0x00, 0x01, 0x00};
  PutInt(bytes, static_cast<std::int32_t>(values.size()));
  PutInt(bytes, 0);
  PutInt(bytes, viewStates);
  for (int i = 0; i < viewStates; ++i) PutDouble(bytes, 1.0);
  for (double value : values) PutDouble(bytes, value);
  return bytes;
}

// A host's preset file around a chunk, with the chunk's byte count as given.
Bytes ChunkPresetFile(const Bytes& chunk, std::uint32_t statedSize) {
  Bytes bytes = ProgramHeader("FPCh", 33);
  // The stated size is separate from the real one so that a test can make them differ. It sits at
  // offset 56 and the chunk starts at 60.
  PutBigEndian(bytes, statedSize);
  bytes.insert(bytes.end(), chunk.begin(), chunk.end());
  return bytes;
}

// Settings as index and plain value, away from the defaults in every kind of setting.
const int kSettings[][2] = {{0, 10}, {2, 1}, {4, 2}, {6, 127}, {9, 64}, {14, 2}, {21, 3}, {22, 5}, {24, 4},
                            {25, 7}, {26, 1}, {28, 6}, {30, 1}, {31, 4}, {32, 3}};

// The tests write files, run qmctl on them in-process and compare with the real plug-in in host.
// folder is a prefix for file names, not a folder of its own; the process ID and test name in it
// keep tests that run side by side from sharing files.
class QmctlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = ::testing::TempDir() + "qmctl_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_";
  }
  void TearDown() override {
    for (const std::string& path : written) std::remove(path.c_str());
  }
  // The path is listed before the file exists, so it is removed even when the test stops halfway.
  // The copy returned stays valid when written grows and moves its strings.
  std::string Path(const std::string& name) {
    written.push_back(folder + name);
    return written.back();
  }
  std::string Write(const std::string& name, const Bytes& bytes) {
    const std::string path = Path(name);
    // Binary mode keeps line ends and zero bytes as given, and trunc drops the old content when a
    // loop uses a name again.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  std::string WriteText(const std::string& name, const std::string& text) {
    return Write(name, Bytes(text.begin(), text.end()));
  }
  // A file that is missing or cannot be opened reads as empty, which is how the tests check that a
  // command wrote nothing.
  static Bytes Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  // The show lines the plug-in itself would give: every handled parameter's name and display.
  static std::string PluginLines(QuenMarzelController& plugin) {
    std::string lines;
    for (int i = 0; i < plugin.NumParams(); ++i) {
      if (!plugin.HandlerAt(i)) continue;
      char text[IEffectParam::kTextSize];
      plugin.GetParam(i)->FormatForHost(plugin.GetParam(i)->Value(), false, text, true);
      lines += std::string(plugin.GetParam(i)->Name()) + " = " + text + "\n";
    }
    return lines;
  }
  // The text after the first line. With no line end in it, find gives npos, npos + 1 wraps to 0
  // and the whole text comes back.
  static std::string Body(const std::string& shown) { return shown.substr(shown.find('\n') + 1); }
  static std::string FirstLine(const std::string& shown) { return shown.substr(0, shown.find('\n')); }
  // Goes through the plug-in's own parameters with plain values, not 0..1 ones; the first entry
  // puts the MIDI channel at 10, which later tests count on.
  void LoadPluginWithSettings() {
    host.Load();
    host.Open();
    for (const auto& setting : kSettings) host.Controller()->GetParam(setting[0])->SetValue(setting[1]);
  }
  Bytes PluginChunk(int isPreset = 1) {
    // The plug-in keeps ownership of the chunk it points to, so the bytes are copied out at once.
    // isPreset 1 asks for the program's chunk and 0 for the bank's.
    void* data = nullptr;
    const VstIntPtr length = host.Dispatch(effGetChunk, isPreset, 0, &data);
    return Bytes(static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + length);
  }

  FakeHost host;
  std::string folder;
  std::vector<std::string> written;
};

}  // namespace

TEST_F(QmctlTest, ShowsEveryFormTheSettingsTheyHoldAsThePluginDisplaysThem) {
  LoadPluginWithSettings();
  const std::string expected = PluginLines(*host.Controller());
  const std::string stateFile = Path("menu.fxp");
  ASSERT_TRUE(host.Controller()->SaveStateToFile(stateFile.c_str()));
  const Bytes chunk = PluginChunk();
  const Bytes presetFile = ChunkPresetFile(chunk, static_cast<std::uint32_t>(chunk.size()));
  const Bytes bankFile = HostBankFile(PluginChunk(0));

  // kind is only the start of the first line. The sizes follow from the layouts: 56 + 58 x 4 = 288
  // for the state file, and a bank header of 160 with a chunk of 340 gives 500. The last case is
  // the bank in format version 1.
  struct Case {
    std::string path;
    std::string kind;
  } cases[] = {{stateFile, "# controller-state file, 58 values; 288 bytes read once"},
               {Write("chunk.bin", chunk), "# state chunk, 33 values"},
               {Write("host.fxp", presetFile), "# preset file with a state chunk, 33 values"},
               {Write("host.fxb", bankFile), "# bank file with a state chunk, 33 values and 7 view-state values; 500 bytes"},
               {Write("host-v1.fxb", HostBankFile(PluginChunk(0), 0x49706566, 1)), "# bank file with a state chunk"}};
  for (const Case& c : cases) {
    const QmctlResult shown = RunQmctl({"show", c.path});
    EXPECT_EQ(shown.code, Qmctl::kExitOk) << c.kind << shown.err;
    EXPECT_EQ(shown.err, "");
    EXPECT_EQ(FirstLine(shown.out).substr(0, c.kind.size()), c.kind);
    EXPECT_NE(FirstLine(shown.out).find(" bytes read once, checked whole: "), std::string::npos) << shown.out;
    EXPECT_EQ(Body(shown.out), expected) << c.kind;
  }
}

TEST_F(QmctlTest, OlderFormsShowTheirValuesAndDefaultsForTheRest) {
  // The older forms hold the first 25 values: a host's 25-value program file, the 276-byte
  // chunk, and the plug-in's older 58-record files (their first 33 count).
  std::vector<double> plain(25, 0.0);
  plain[0] = 3;   // MIDI Channel
  plain[4] = 1;   // Filter Mode BP
  plain[22] = 3;  // Wave Type MARZEL
  plain[24] = 5;  // Delay Division .1/16
  DeviceState reference;
  Bytes hostFile = ProgramHeader("FxCk", 25);
  // Program files hold each value as a float from 0 to 1, while chunks hold plain doubles, so the
  // plain values are converted through the plug-in's own parameters.
  for (int i = 0; i < 25; ++i) PutFloat(hostFile, static_cast<float>(reference.Plugin().GetParam(i)->NormalizedValue(plain[i])));
  Bytes olderFile = ProgramHeader("FxCk", 58);
  for (int i = 0; i < 58; ++i) {
    // Index 28 lies past the first 25, so it shows how far the reader goes: +1 OCT appears only if
    // that record is read too. The 25 records from 33 on are filler.
    const double value = i < 25 ? plain[i] : (i == 28 ? 7 : 0);  // Pitch Shift +1 OCT
    PutFloat(olderFile, i < 33 ? static_cast<float>(reference.Plugin().GetParam(i)->NormalizedValue(value)) : 0.0f);
  }
  const Bytes olderChunk = StateChunk(plain);
  // Eight bytes of start, 3 x 4 of counts, 7 x 8 of view states and 25 x 8 of values.
  ASSERT_EQ(olderChunk.size(), 276u);

  const QmctlResult host25 = RunQmctl({"show", Write("host25.fxp", hostFile)});
  const QmctlResult chunk25 = RunQmctl({"show", Write("old.bin", olderChunk)});
  const QmctlResult older58 = RunQmctl({"show", Write("older58.fxp", olderFile)});
  for (const QmctlResult* shown : {&host25, &chunk25, &older58}) {
    EXPECT_EQ(shown->code, Qmctl::kExitOk) << shown->err;
    const std::string body = Body(shown->out);
    for (const char* line : {"MIDI Channel = 3\n", "Filter Mode = BP\n", "Wave Type = MARZEL\n", "Delay Division = .1/16\n"}) {
      EXPECT_NE(body.find(line), std::string::npos) << line << shown->out;
    }
  }
  EXPECT_NE(FirstLine(host25.out).find("25 values (older form"), std::string::npos) << host25.out;
  EXPECT_NE(FirstLine(chunk25.out).find("state chunk, 25 values and 7 view-state values (older form"),
            std::string::npos) << chunk25.out;
  EXPECT_NE(Body(host25.out).find("Pitch Shift = -2 OCT\n"), std::string::npos);  // not stored: default
  EXPECT_NE(Body(older58.out).find("Pitch Shift = +1 OCT\n"), std::string::npos);
}

TEST_F(QmctlTest, MidiHoldsTheMessagesThePluginTransmitsForTheSameState) {
  // The lowest channel, a middle one and the highest: the low four bits of the status are 0, 9 and
  // 15.
  for (int channel : {1, 10, 16}) {
    FakeHost plugin;
    plugin.Load();
    plugin.Open();
    for (const auto& setting : kSettings) plugin.Controller()->GetParam(setting[0])->SetValue(setting[1]);
    // This must follow the loop, as kSettings itself sets the channel to 10.
    plugin.Controller()->GetParam(0)->SetValue(channel);
    const std::string path = Path("state" + std::to_string(channel) + ".fxp");
    ASSERT_TRUE(plugin.Controller()->SaveStateToFile(path.c_str()));
    // Drops whatever the changes above made the plug-in send, so that MidiBytes holds the one full
    // transmission and nothing more.
    plugin.ClearRecords();
    plugin.Controller()->TransmitState(false);
    const auto sent = plugin.MidiBytes();
    ASSERT_EQ(sent.size(), 24u);

    DeviceState state;
    ASSERT_TRUE(state.Plugin().LoadStateFromFile(path.c_str()));
    const auto messages = state.TransmitMessages();
    ASSERT_EQ(messages.size(), sent.size());
    for (std::size_t i = 0; i < sent.size(); ++i) {
      EXPECT_EQ((std::array<std::uint8_t, 3>{messages[i].status, messages[i].data1, messages[i].data2}), sent[i])
          << "channel " << channel << ", message " << i;
    }

    // The written file holds those bytes in order, one tick (1 ms) apart, every one in full.
    const std::string midi = Path("state" + std::to_string(channel) + ".mid");
    ASSERT_EQ(RunQmctl({"midi", path, midi}).code, Qmctl::kExitOk);
    EXPECT_EQ(Read(midi), MidiFileWriter::Encode(messages, 1));
  }
}

TEST_F(QmctlTest, ChannelOptionOverridesTheStatesChannelOnly) {
  LoadPluginWithSettings();  // its own channel is 10
  const std::string path = Path("state.fxp");
  ASSERT_TRUE(host.Controller()->SaveStateToFile(path.c_str()));
  const std::string own = Path("own.mid"), sixteen = Path("sixteen.mid");
  ASSERT_EQ(RunQmctl({"midi", path, own}).code, Qmctl::kExitOk);
  // The option stands before the file names here, so this also checks that its place in the line
  // does not matter.
  ASSERT_EQ(RunQmctl({"midi", "--channel", "16", path, sixteen}).code, Qmctl::kExitOk);
  Bytes expected = Read(own);
  // Two missing files would both read as empty and compare equal.
  ASSERT_FALSE(expected.empty());
  for (std::uint8_t& byte : expected) {
    if (byte == 0xB9) byte = 0xBF;  // no data byte or tempo byte of these files is 0xB9
  }
  EXPECT_EQ(Read(sixteen), expected);
}

TEST_F(QmctlTest, MidiFileBytesAreTypeZeroWithOneMillisecondTicks) {
  IMidiMessage first, second;
  first.status = 0xB0, first.data1 = 28, first.data2 = 1;
  second.status = 0xB0, second.data1 = 29, second.data2 = 85;
  // 500000 us for a quarter of 500 ticks makes one tick 1 ms. The track length of 19 is 7 bytes of
  // tempo and 3 x 4 for the two messages and the end mark, each with its delta time. The first
  // message has delta 0, the later events the step.
  const Bytes expected = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xF4,  // type 0, 1 track, 500 ticks
                          'M', 'T', 'r', 'k', 0, 0, 0, 19,
                          0, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,  // 500000 us per quarter
                          0, 0xB0, 28, 1,
                          1, 0xB0, 29, 85,
                          1, 0xFF, 0x2F, 0x00};
  EXPECT_EQ(MidiFileWriter::Encode({first, second}, 1), expected);
  // Delta times of more than seven bits take more bytes.
  const Bytes wide = MidiFileWriter::Encode({first, second}, 200);
  // Offset 33 is the second message's delta time: 14 bytes of file header, 8 of track header, 7 of
  // tempo and 4 for the first message. 200 is 1 x 128 + 72, which gives 0x81 (more follows) and
  // 0x48, and the status comes after them in full.
  EXPECT_EQ(Bytes(wide.begin() + 33, wide.begin() + 36), (Bytes{0x81, 0x48, 0xB0}));
}

TEST_F(QmctlTest, MakeRoundTripsWhatShowPrints) {
  LoadPluginWithSettings();
  const std::string original = Path("original.fxp");
  ASSERT_TRUE(host.Controller()->SaveStateToFile(original.c_str()));
  const QmctlResult shown = RunQmctl({"show", original});
  ASSERT_EQ(shown.code, Qmctl::kExitOk);

  const std::string made = Path("made.fxp");
  // The output of show is fed back unchanged: its first line starts with # and so counts as a
  // comment for make.
  const QmctlResult make = RunQmctl({"make", WriteText("shown.txt", shown.out), made});
  ASSERT_EQ(make.code, Qmctl::kExitOk) << make.err;
  EXPECT_EQ(make.err, "");
  // Whole outputs are compared, so the first line of show must not depend on the path of the file.
  EXPECT_EQ(RunQmctl({"show", made}).out, shown.out);
  EXPECT_EQ(Read(made), Read(original));  // the plug-in's own writer, byte for byte

  // The plug-in loads the made file to the same settings.
  FakeHost other;
  other.Load();
  other.Open();
  std::string refusal;
  ASSERT_TRUE(other.Controller()->LoadStateFromFile(made.c_str(), &refusal)) << refusal;
  // other was never given kSettings, so values away from the defaults can only come from the made
  // file.
  EXPECT_EQ(PluginLines(*other.Controller()), Body(shown.out));
}

TEST_F(QmctlTest, MakeTakesCommentsBlankLinesAndLooseSpacingAndKeepsDefaultsForUnnamedSettings) {
  const std::string made = Path("made.fxp");
  // A byte-order mark, Windows line ends, spaces and tabs around both sides, and no final line end.
  const std::string text = "\xEF\xBB\xBF# a comment\r\n\n   Filter Mode   =   HP  \r\n\tDrive=127\nFX = Pitch Shift";
  // The byte-order mark stands before the #, so the first line passes as a comment only if the
  // mark is skipped first. The inner space of Pitch Shift must survive the trimming.
  ASSERT_EQ(RunQmctl({"make", WriteText("in.txt", text), made}).code, Qmctl::kExitOk);
  const std::string body = Body(RunQmctl({"show", made}).out);
  DeviceState defaults;
  // Every setting is checked, not just the three named: the others must show the text of a fresh
  // DeviceState.
  for (int index : defaults.SettingIndexes()) {
    const std::string name = defaults.Plugin().GetParam(index)->Name();
    std::string value = defaults.DisplayText(index);
    if (name == "Filter Mode") value = "HP";
    if (name == "Drive") value = "127";
    if (name == "FX") value = "Pitch Shift";
    EXPECT_NE(body.find(name + " = " + value + "\n"), std::string::npos) << name;
  }
}

TEST_F(QmctlTest, MakeNamesTheLineOfEveryUnknownNameOrText) {
  const struct {
    const char* text;
    const char* error;  // after "TEXT:"
  } cases[] = {
      {"Bypass = ON\nVolume = 3\n", "2: unknown setting 'Volume'"},
      {"# c\n\nBypass = MAYBE\n", "3: 'Bypass' has no setting 'MAYBE': one of OFF, ON"},
      {"Drive = 128\n", "1: 'Drive' has no setting '128': a whole number from 0 to 127"},
      {"MIDI Channel = 0\n", "1: 'MIDI Channel' has no setting '0': a whole number from 1 to 16"},
      {"Drive = 7.5\n", "1: 'Drive' has no setting '7.5'"},
      {"Drive = \n", "1: 'Drive' has no setting ''"},
      {"Drvie = 3\n", "1: unknown setting 'Drvie' (did you mean Drive?)"},
      {"Bit 9 = ON\n", "1: unknown setting 'Bit 9' (did you mean Bit 1, Bit 2 or Bit 3?)"},
      {"Filter Mode = HX\n", "1: 'Filter Mode' has no setting 'HX': one of LP, BP, HP (did you mean HP?)"},
      {"Drive 3\n", "1: not a line of the form Name = Text"},
      {"Drive = 3\nQ = 1\nDrive = 4\n", "3: 'Drive' is set again (first on line 1)"},
  };
  for (const auto& c : cases) {
    const std::string input = WriteText("in.txt", c.text);
    const std::string made = Path("made.fxp");
    const QmctlResult result = RunQmctl({"make", input, made});
    EXPECT_EQ(result.code, Qmctl::kExitBadInput) << c.text;
    EXPECT_EQ(result.err.rfind("qmctl: " + input + ":" + c.error, 0), 0u) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_TRUE(Read(made).empty()) << "nothing is written for " << c.text;
  }
}

TEST_F(QmctlTest, DamagedAndForeignFilesGetOneLineAndExitCodeTwo) {
  DeviceState reference;
  // A well-formed file of 56 + 33 x 4 = 188 bytes with all values 0; several cases below differ
  // from it in one respect.
  Bytes sound = ProgramHeader("FxCk", 33);
  for (int i = 0; i < 33; ++i) PutFloat(sound, 0.0f);
  auto withValue = [&](int index, float value) {
    Bytes bytes = sound;
    Bytes encoded;
    PutFloat(encoded, value);
    // Record n starts at 56 + 4n, so Drive, with index 6, is at byte 80.
    std::copy(encoded.begin(), encoded.end(), bytes.begin() + 56 + 4 * index);
    return bytes;
  };
  std::vector<double> plain(33, 0.0);
  // The channel runs from 1 to 16, so a 0 here could be refused before the value a case is about.
  plain[0] = 1;
  auto chunkWith = [&](int index, double value) {
    std::vector<double> values = plain;
    values[static_cast<std::size_t>(index)] = value;
    return StateChunk(values);
  };
  Bytes longer = sound;
  longer.push_back(0);
  Bytes headerOnly = StateChunk(plain);
  // What stays is the start of the chunk without any counts: the form of a chunk that holds no
  // settings.
  headerOnly.resize(8);
  Bytes badVersion = StateChunk(plain);
  badVersion[4] = 2;
  // The chunk has 340 bytes but claims 400, so the file has 56 + 4 + 340 = 400 bytes where its
  // header calls for 460.
  const Bytes wrongChunkSize = ChunkPresetFile(StateChunk(plain), 400);
  Bytes bankWrongSize = HostBankFile(StateChunk(plain));
  // The count is big-endian in bytes 156 to 159. 340 is 0x0154, so adding 1 to the last byte gives
  // 341 without a carry.
  bankWrongSize[159] += 1;  // the chunk's byte count, one more than follows
  Bytes otherPlugin = ProgramHeader("FxCk", 33, 0x41424344);
  otherPlugin.resize(sound.size());

  // The order of checks shows in the expected reasons. The format version and FxBk cases are bare
  // headers with no values, yet the reason must be the version or kind, so those are checked
  // before the length. A count of 40 in such a header is refused for its length: 56 + 40 x 4 =
  // 216.
  const struct {
    const char* name;
    Bytes bytes;
    const char* reason;
  } cases[] = {
      {"empty", {}, "is empty"},
      {"text", {'h', 'e', 'l', 'l', 'o', '\n'}, "is not a state chunk of this plug-in"},
      {"short header", Bytes(sound.begin(), sound.begin() + 40), "is cut short: 40 bytes, shorter than"},
      {"short values", Bytes(sound.begin(), sound.begin() + 100), "is cut short: 100 bytes where its header calls for 188"},
      {"longer", longer, "has 1 bytes after its end"},
      {"other plug-in", otherPlugin, "belongs to another plug-in (ID ABCD)"},
      {"format version", ProgramHeader("FxCk", 33, 0x49706566, 2), "format version 2"},
      {"bank file", ProgramHeader("FxBk", 33), "a kind this plug-in does not read (FxBk)"},
      {"bank version", HostBankFile(StateChunk(plain), 0x49706566, 3), "is a bank file of format version 3"},
      {"bank of another", HostBankFile(StateChunk(plain), 0x41424344), "belongs to another plug-in (ID ABCD)"},
      {"bank chunk size", bankWrongSize, "is cut short: 500 bytes where its header calls for 501"},
      {"bank empty chunk", HostBankFile(headerOnly), "holds an empty bank chunk"},
      {"bank damaged chunk", HostBankFile(chunkWith(6, 200)), "holds a chunk that is damaged: the value of 'Drive' is 200"},
      {"value count", ProgramHeader("FxCk", 40), "is cut short: 56 bytes where its header calls for 216"},
      {"NaN value", withValue(6, std::nanf("")), "the value of 'Drive' is NaN, outside 0..1"},
      {"value above 1", withValue(1, 1.5f), "the value of record 1 is 1.5, outside 0..1"},
      {"chunk size", wrongChunkSize, "is cut short: 400 bytes where its header calls for 460"},
      {"chunk version", badVersion, "version this plug-in does not know"},
      {"empty bank", headerOnly, "holds no settings"},
      {"chunk count", StateChunk(std::vector<double>(40, 1.0)), "holds 40 and 0 values"},
      {"view states", StateChunk(plain, 9), "holds 9 view-state values"},
      {"chunk range", chunkWith(6, 200), "the value of 'Drive' is 200, outside 0..127"},
      {"chunk channel", chunkWith(0, 0), "the value of 'MIDI Channel' is 0, outside 1..16"},
      {"chunk step", chunkWith(4, 1.5), "the value of 'Filter Mode' is 1.5, not a whole number"},
      {"chunk infinity", chunkWith(9, INFINITY), "the value of 'Q' is inf, outside 0..127"},
  };
  for (const auto& c : cases) {
    const std::string path = Write(std::string(c.name) + ".bin", c.bytes);
    for (const char* command : {"show", "midi"}) {
      const std::string midi = Path("out.mid");
      // The first letter tells show from midi; only midi gets an output path, and it must stay
      // unwritten.
      const QmctlResult result = command[0] == 's' ? RunQmctl({"show", path}) : RunQmctl({"midi", path, midi});
      EXPECT_EQ(result.code, Qmctl::kExitBadInput) << c.name;
      EXPECT_EQ(result.out, "") << c.name;
      EXPECT_EQ(result.err.rfind("qmctl: " + path + ": ", 0), 0u) << c.name << ": " << result.err;
      EXPECT_NE(result.err.find(c.reason), std::string::npos) << c.name << ": " << result.err;
      EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << c.name << ": " << result.err;
      EXPECT_TRUE(Read(midi).empty()) << c.name;
    }
  }
  const QmctlResult missing = RunQmctl({"show", folder + "no-such-file"});
  EXPECT_EQ(missing.code, Qmctl::kExitBadInput);
  EXPECT_NE(missing.err.find("cannot be opened: No such file or directory"), std::string::npos);
}

TEST_F(QmctlTest, EveryTruncationOfEveryFormIsRefused) {
  LoadPluginWithSettings();
  const std::string stateFile = Path("menu.fxp");
  ASSERT_TRUE(host.Controller()->SaveStateToFile(stateFile.c_str()));
  const Bytes chunk = PluginChunk();
  const Bytes presetFile = ChunkPresetFile(chunk, static_cast<std::uint32_t>(chunk.size()));
  for (const Bytes& whole : {Read(stateFile), chunk, presetFile, HostBankFile(PluginChunk(0))}) {
    // Runs from the empty file up to one byte short of the whole, so cuts inside the header, in a
    // count and in the middle of a value all occur. The whole length is left out because that file
    // is valid.
    for (std::size_t length = 0; length < whole.size(); ++length) {
      const QmctlResult result = RunQmctl({"show", Write("cut.bin", Bytes(whole.begin(), whole.begin() + length))});
      EXPECT_EQ(result.code, Qmctl::kExitBadInput) << length << " of " << whole.size();
      EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    }
  }
}

TEST_F(QmctlTest, CommandLinesGiveTheirExitCodeAndFirstLine) {
  LoadPluginWithSettings();
  const std::string file = Path("state.fxp");
  ASSERT_TRUE(host.Controller()->SaveStateToFile(file.c_str()));
  // Not listed for removal: each case that names it must fail, which the last check of the test
  // confirms.
  const std::string out = folder + "out.mid";
  const std::string help = "qmctl: shows, converts and sends the controller's saved states without a host";
  struct Case {
    std::vector<std::string> words;
    int code;
    std::string firstLine;  // of out when the code is 0, else of err (the only line there)
  };
  // Code 1 stands for a mistake in the command line, 2 for a file that cannot be read or written.
  // Some cases fix which check comes first: -h gives the help of send although --port is missing,
  // and --channel 99 is refused before port A is looked for.
  std::vector<Case> cases = {
      {{"--help"}, 0, help},
      {{"-h"}, 0, help},
      {{"help"}, 0, help},
      {{"help", "midi"}, 0, "usage: qmctl midi FILE OUT.mid [--channel N]"},
      {{"midi", "--help"}, 0, "usage: qmctl midi FILE OUT.mid [--channel N]"},
      {{"send", file, "-h"}, 0, "usage: qmctl send FILE --port NAME [--channel N]"},
      {{"--version"}, 0, std::string("qmctl ") + ProductIdentity::kVersionText},
      {{}, 1, "qmctl: no command given; qmctl --help lists them"},
      {{"shw", file}, 1, "qmctl: unknown command 'shw' (did you mean show?); the commands are show, midi, make, send, ports, help"},
      {{"help", "mdi"}, 1, "qmctl: unknown command 'mdi' (did you mean midi?); the commands are show, midi, make, send, ports, help"},
      {{"--verison"}, 1, "qmctl: unknown option --verison (did you mean --version?) before the command"},
      {{"show"}, 1, "qmctl: show is missing FILE (usage: qmctl show FILE)"},
      {{"show", file, "extra"}, 1, "qmctl: show does not take 'extra' (usage: qmctl show FILE)"},
      {{"midi", file}, 1, "qmctl: midi is missing OUT.mid (usage: qmctl midi FILE OUT.mid [--channel N])"},
      {{"make", file}, 1, "qmctl: make is missing OUT (usage: qmctl make TEXT OUT)"},
      {{"midi", file, out, "--channel"}, 1, "qmctl: --channel needs a value: --channel N"},
      {{"midi", file, out, "--channel", "17"}, 1, "qmctl: --channel must be 1 to 16, got 17"},
      {{"midi", file, out, "--channel", "0"}, 1, "qmctl: --channel must be 1 to 16, got 0"},
      {{"midi", file, out, "--channel", "abc"}, 1, "qmctl: --channel must be 1 to 16, got abc"},
      {{"midi", file, out, "--channel", "+5"}, 1, "qmctl: --channel must be 1 to 16, got +5"},
      {{"midi", file, out, "--channel=\x1b[2J"}, 1, "qmctl: --channel must be 1 to 16, got \\x1B[2J"},
      {{"midi", file, out, "--channel", "5", "--channel=6"}, 1, "qmctl: --channel is given twice"},
      {{"midi", file, out, "--chanel", "3"}, 1, "qmctl: unknown option --chanel (did you mean --channel?)"},
      {{"midi", file, out, "--port", "x"}, 1, "qmctl: unknown option --port (this command takes --channel)"},
      {{"show", file, "--channel", "3"}, 1, "qmctl: unknown option --channel (this command takes none but --help)"},
      {{"send", file}, 1, "qmctl: send needs --port NAME (qmctl ports lists them)"},
      {{"send", file, "--prot", "A"}, 1, "qmctl: unknown option --prot (did you mean --port?)"},
      {{"send", file, "--port", "A", "--channel", "99"}, 1, "qmctl: --channel must be 1 to 16, got 99"},
      {{"show", folder + "missing.fxp"}, 2, "qmctl: " + folder + "missing.fxp: cannot be opened: No such file or directory"},
      {{"midi", file, folder + "no-folder/out.mid"}, 2, "qmctl: " + folder + "no-folder/out.mid: cannot be written: No such file or directory"},
  };
#ifndef _WIN32  // the system's own words for a folder differ on Windows
  cases.push_back({{"show", ::testing::TempDir()}, 2, "qmctl: " + ::testing::TempDir() + ": cannot be read: Is a directory"});
#endif
  for (const auto& c : cases) {
    const QmctlResult result = RunQmctl(c.words);
    std::string words;
    for (const std::string& word : c.words) words += word + " ";
    EXPECT_EQ(result.code, c.code) << words << result.err;
    // The text belongs on one stream only: output on success, error otherwise, and the other must
    // stay empty.
    const std::string& shown = c.code == 0 ? result.out : result.err;
    EXPECT_EQ(FirstLine(shown), c.firstLine) << words;
    EXPECT_EQ(c.code == 0 ? result.err : result.out, "") << words;
    if (c.code != 0) {
      EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << words << result.err;
    }
  }
  EXPECT_TRUE(Read(out).empty());
}

TEST_F(QmctlTest, HelpNamesEveryCommandAndOption) {
  const QmctlResult help = RunQmctl({"--help"});
  for (const char* word : {"\n  show FILE ", "\n  midi FILE OUT.mid [--channel N] ", "\n  make TEXT OUT ",
                           "\n  send FILE --port NAME [--channel N] ", "\n  ports ", "\n  help [COMMAND] ",
                           "--channel N", "--port NAME", "-h, --help", "--version", "exit codes"}) {
    EXPECT_NE(help.out.find(word), std::string::npos) << word;
  }
}

TEST_F(QmctlTest, AnOutputThatIsTheInputIsRefusedAndNothingIsWritten) {
  LoadPluginWithSettings();
  const std::string state = Path("same.fxp");
  ASSERT_TRUE(host.Controller()->SaveStateToFile(state.c_str()));
  const std::string text = WriteText("same.txt", "Drive = 3\n");
  const Bytes stateBefore = Read(state), textBefore = Read(text);
  // The same file by another spelling of its path is the same file.
  const std::filesystem::path prefix(folder);
  // Puts a /./ before the file name prefix, as in /tmp/./qmctl_, so comparing the path texts would
  // miss that both name one file.
  const std::string otherSpelling = (prefix.parent_path() / "." / prefix.filename()).string();
  const struct {
    std::vector<std::string> words;
    std::string output;
  } cases[] = {{{"midi", state, state}, state},
               {{"midi", state, otherSpelling + "same.fxp"}, otherSpelling + "same.fxp"},
               {{"make", text, text}, text}};
  for (const auto& c : cases) {
    const QmctlResult result = RunQmctl(c.words);
    EXPECT_EQ(result.code, Qmctl::kExitUsage);
    EXPECT_EQ(result.err, "qmctl: " + c.output + " is the input file; give another output path (nothing was written)\n");
  }
  // Opening a file for writing would empty it, so the refusal has to come before the output is
  // opened.
  EXPECT_EQ(Read(state), stateBefore);
  EXPECT_EQ(Read(text), textBefore);
}

TEST_F(QmctlTest, MakeMatchesNamesAndListValuesIgnoringCase) {
  const std::string made = Path("made.fxp");
  // Both sides of = are typed in another case than the plug-in's, but show must print the
  // plug-in's own spelling.
  const QmctlResult make = RunQmctl({"make", WriteText("in.txt", "bypass = on\nFILTER MODE = hp\nfx = pitch SHIFT\nbit 3 = inv\n"), made});
  ASSERT_EQ(make.code, Qmctl::kExitOk) << make.err;
  const std::string body = Body(RunQmctl({"show", made}).out);
  for (const char* line : {"Bypass = ON\n", "Filter Mode = HP\n", "FX = Pitch Shift\n", "Bit 3 = INV\n"}) {
    EXPECT_NE(body.find(line), std::string::npos) << line;
  }
}

TEST_F(QmctlTest, TextFromAnInputFileIsShownEscaped) {
  // Escape sequences and two bytes that are not valid UTF-8: printed raw, the name could change
  // the reader's terminal.
  const std::string input = WriteText("garbage.txt", "\x1b]0;owned\x07\x1b[2J\xff\xfe = 1\n");
  const QmctlResult result = RunQmctl({"make", input, Path("made.fxp")});
  EXPECT_EQ(result.code, Qmctl::kExitBadInput);
  EXPECT_EQ(result.err, "qmctl: " + input + ":1: unknown setting '\\x1B]0;owned\\x07\\x1B[2J\\xFF\\xFE'\n");
  // Whole UTF-8 characters stay as they are; a long name is cut to one readable line.
  const std::string accented = WriteText("accented.txt", "Dr\xC3\xAFve = 1\n");
  // C3 AF is one character in two bytes and is printed as it is. It also counts as a near miss for
  // Drive.
  EXPECT_EQ(RunQmctl({"make", accented, Path("made2.fxp")}).err,
            "qmctl: " + accented + ":1: unknown setting 'Dr\xC3\xAFve' (did you mean Drive?)\n");
  const std::string longName = WriteText("long.txt", std::string(200, 'x') + " = 1\n");
  // The cut keeps kShownCharacters characters and adds three dots; no similar name is offered.
  EXPECT_EQ(RunQmctl({"make", longName, Path("made3.fxp")}).err,
            "qmctl: " + longName + ":1: unknown setting '" + std::string(TextMatch::kShownCharacters, 'x') + "...'\n");
}

