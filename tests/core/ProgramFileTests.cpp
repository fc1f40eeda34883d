// Guards controller-state files: exact bytes written, faithful reload, and refusal of
// files that are foreign, short or damaged without changing anything.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "controller/QuenMarzelController.h"
#include "support/FakeHost.h"

namespace {
// Drives the controller through a fake host and a real file on disk. A typical test sets
// parameters, saves, reads the bytes back, patches a copy, writes it to the same path and loads
// it. Snapshots from Values() taken before a load are compared with those after it, while the
// host's records show which MIDI and host calls the load caused. The offsets used throughout
// follow one layout: a 56-byte header whose big-endian value count sits in bytes 24 to 27, then
// either 4-byte big-endian floats or a sized chunk.
class ProgramFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host.Load();
    host.Open();
    // The process id keeps test processes running side by side from overwriting each other's file.
    path = ::testing::TempDir() + "qmc_state_" + std::to_string(::getpid()) + ".fxp";
  }
  void TearDown() override { std::remove(path.c_str()); }
  // Returns the raw bytes, whitespace included; a file that cannot be opened gives an empty
  // vector.
  std::vector<std::uint8_t> ReadFile() {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
  void WriteFile(const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  std::vector<double> Values() {
    std::vector<double> values;
    for (int i = 0; i < Plugin().NumParams(); ++i) values.push_back(Plugin().GetParam(i)->Value());
    return values;
  }
  QuenMarzelController& Plugin() { return *host.Controller(); }
  FakeHost host;
  std::string path;
};
}  // namespace

TEST_F(ProgramFileTest, FreshPluginWritesThePublishedBytes) {
  ASSERT_TRUE(Plugin().SaveStateToFile(path.c_str()));
  // 56 + 4 x 58: every parameter record, the unconfigured ones as 0.0; a fresh plug-in's
  // values are all at the bottom of their ranges.
  std::vector<std::uint8_t> expected = {0x43, 0x63, 0x6E, 0x4B, 0, 0, 0, 0, 0x46, 0x78, 0x43, 0x6B, 0, 0, 0, 1,
                                        0x49, 0x70, 0x65, 0x66, 0, 0, 0x27, 0x10, 0, 0, 0, 0x3A};
  // Zeroes the rest of the header, bytes 28 to 55, and all 58 values after it.
  expected.resize(288, 0);
  EXPECT_EQ(ReadFile(), expected);

  Plugin().GetParam(2)->SetValue(1);  // "Bypass" ON: the top of its range
  ASSERT_TRUE(Plugin().SaveStateToFile(path.c_str()));
  const auto bytes = ReadFile();
  // 1.0 as a big-endian 32-bit float. Record 2 starts at 56 + 4 x 2 = 64, so bytes 64 to 67 are
  // compared.
  const std::vector<std::uint8_t> on = {0x3F, 0x80, 0, 0};
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 56 + 4 * 2, bytes.begin() + 56 + 4 * 3), on);
}

TEST_F(ProgramFileTest, ReloadRestoresEveryRecordWithoutSending) {
  // Pairs of parameter index and plain value.
  const int settings[][2] = {{0, 9}, {4, 1}, {6, 77}, {25, 7}, {26, 1}, {28, 5}, {30, 2}, {31, 4}, {32, 3}};
  for (const auto& s : settings) Plugin().GetParam(s[0])->SetValue(s[1]);
  const auto saved = Values();
  ASSERT_TRUE(Plugin().SaveStateToFile(path.c_str()));
  Plugin().TransmitState(true);
  // Drops the messages of the TransmitState call above, so the empty MIDI list below speaks for
  // the load alone.
  host.ClearRecords();
  ASSERT_TRUE(Plugin().LoadStateFromFile(path.c_str()));
  EXPECT_EQ(Values(), saved);
  EXPECT_TRUE(host.Midi().empty());
  EXPECT_EQ(host.CountCalls(audioMasterUpdateDisplay), 1);
  Plugin().TransmitState(false);
  // Has to be an ASSERT: back() on an empty list would be undefined.
  ASSERT_EQ(host.MidiBytes().size(), 24u);
  // Parameter 0 was set to 9, and the status byte counts channels from zero: 0xB0 + 9 - 1 = 0xB8.
  EXPECT_EQ(host.MidiBytes().back(), (std::array<std::uint8_t, 3>{0xB8, 38, 77}));  // 6 steps, channel 9
}

TEST_F(ProgramFileTest, RefusedFilesChangeNothing) {
  Plugin().GetParam(6)->SetValue(33);
  ASSERT_TRUE(Plugin().SaveStateToFile(path.c_str()));
  const auto good = ReadFile();
  // Differs from the 33 in the file, so a load that let values through before refusing would show
  // up in Values().
  Plugin().GetParam(6)->SetValue(11);
  const auto before = Values();

  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<Case> cases = {{"empty", {}}, {"short header", {good.begin(), good.begin() + 40}}};
  // Works on a fresh copy each time, so a case differs from the good file in one byte and tests
  // one header check.
  auto patched = [&](int offset, std::uint8_t byte) {
    auto bytes = good;
    bytes[static_cast<std::size_t>(offset)] = byte;
    return bytes;
  };
  cases.push_back({"other plug-in", patched(19, 0x67)});
  cases.push_back({"chunk variant", patched(11, 'h')});  // FPCh-like magic
  cases.push_back({"format version 2", patched(15, 2)});
  cases.push_back({"bad magic", patched(0, 'X')});
  for (const auto& c : cases) {
    WriteFile(c.bytes);
    // Declared inside the loop so that a reason left by the previous case cannot satisfy the check
    // below.
    std::string refusal;
    EXPECT_FALSE(Plugin().LoadStateFromFile(path.c_str(), &refusal)) << c.what;
    EXPECT_FALSE(refusal.empty()) << c.what;  // the reason the user is shown
    EXPECT_EQ(Values(), before) << c.what;
  }
  EXPECT_FALSE(Plugin().LoadStateFromFile(""));
  EXPECT_FALSE(Plugin().LoadStateFromFile((path + ".missing").c_str()));
  EXPECT_FALSE(Plugin().SaveStateToFile(""));
  EXPECT_FALSE(Plugin().SaveStateToFile("/nonexistent-folder/x.fxp"));
}

TEST_F(ProgramFileTest, EveryWholeCountLoadsTheValuesItHolds) {
  for (int i = 0; i < Plugin().NumParams(); ++i) Plugin().GetParam(i)->SetValue(Plugin().GetParam(i)->Maximum());
  ASSERT_TRUE(Plugin().SaveStateToFile(path.c_str()));
  const auto full = ReadFile();
  ASSERT_EQ(full.size(), 288u);
  // Builds a file whose length and header count agree. For 300 records it needs 56 + 1200 = 1256
  // bytes: 288 are copied from the full file and 968 are zero padding.
  auto withCount = [&](int count) {
    // The limit of 288 keeps the range inside the full file when the count exceeds 58.
    std::vector<std::uint8_t> bytes(full.begin(), full.begin() + std::min<long>(56 + 4L * count, 288));
    bytes.resize(56 + 4 * static_cast<std::size_t>(count), 0);  // a longer file: zero records past ours
    // High byte first: 300 is 0x012C, stored as 1 and 44. Bytes 24 and 25 stay zero, so counts up
    // to 65535 fit.
    bytes[26] = static_cast<std::uint8_t>(count >> 8);
    bytes[27] = static_cast<std::uint8_t>(count);
    return bytes;
  };
  const struct {
    const char* what;
    int count;  // the file is 56 + 4 x count bytes
    int loaded;  // values taken from the file, from index 0
  } cases[] = {
      {"one value", 1, 1},
      {"a host's own file: its 25 parameters (156 bytes)", 25, 25},
      {"the last build's 33 values (188 bytes)", 33, 33},
      {"ours and earlier ones: 58 records (288 bytes)", 58, 58},
      {"more records than ours", 300, 58},
  };
  for (const auto& c : cases) {
    // The file holds maxima, so starting from 0.0 tells a loaded value from an untouched one.
    for (int i = 0; i < Plugin().NumParams(); ++i) Plugin().GetParam(i)->SetValue(0.0);
    Plugin().GetParam(0)->SetValue(1.0);
    WriteFile(withCount(c.count));
    std::string refusal;
    ASSERT_TRUE(Plugin().LoadStateFromFile(path.c_str(), &refusal)) << c.what << ": " << refusal;
    for (int i = 2; i < Plugin().NumParams(); ++i) {
      const IEffectParam* param = Plugin().GetParam(i);
      if (param->Kind() == kParamNone) continue;
      // With a count of 25, index 24 must reach its maximum while index 25 keeps the 0.0 set
      // above.
      EXPECT_EQ(param->Value(), i < c.loaded ? param->Maximum() : 0.0) << c.what << " " << i;
    }
  }
}

TEST_F(ProgramFileTest, CutEmptyAndInconsistentFilesAreRefusedWithAReason) {
  Plugin().GetParam(6)->SetValue(33);
  ASSERT_TRUE(Plugin().SaveStateToFile(path.c_str()));
  const auto good = ReadFile();
  Plugin().GetParam(6)->SetValue(11);
  const auto before = Values();
  std::vector<std::uint8_t> noValues(good.begin(), good.begin() + 56);
  // Bytes 24 to 26 are already zero, so the count becomes 0 and matches the 56-byte length; the
  // file is not short, merely without values.
  noValues[27] = 0;
  std::vector<std::uint8_t> nanValue = good;
  // 0x7F 0xC0 at bytes 80 and 81 sets all exponent bits and the top fraction bit of record 6, a
  // quiet NaN.
  nanValue[56 + 4 * 6] = 0x7F;
  nanValue[56 + 4 * 6 + 1] = 0xC0;
  std::vector<std::uint8_t> trailing = good;
  trailing.push_back(0);
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
    // A fragment that the reason must contain, which ties each refusal to its own cause.
    const char* says;
  } cases[] = {
      {"empty", {}, "The file is empty"},
      {"cut in the last value", {good.begin(), good.end() - 2}, "The file is cut short: 286 bytes where its header calls for 288"},
      {"the count says more than the file holds", {good.begin(), good.begin() + 56 + 4 * 20}, "cut short"},
      {"no values", noValues, "holds no values"},
      {"a value that is not a number", nanValue, "is damaged: the value of 'Drive' is NaN"},
      {"a byte after the last value", trailing, "has 1 bytes after its end"},
  };
  for (const auto& c : cases) {
    WriteFile(c.bytes);
    std::string refusal;
    EXPECT_FALSE(Plugin().LoadStateFromFile(path.c_str(), &refusal)) << c.what;
    EXPECT_NE(refusal.find(c.says), std::string::npos) << c.what << ": " << refusal;
    EXPECT_EQ(Values(), before) << c.what;
  }
  EXPECT_TRUE(host.Midi().empty());
}

namespace {
// A host's preset file of a plug-in that announces chunks: the program header with FPCh,
// then the chunk's byte count and the chunk.
std::vector<std::uint8_t> ChunkPresetFile(const std::vector<std::uint8_t>& chunk) {
  std::vector<std::uint8_t> file = {0x43, 0x63, 0x6E, 0x4B, 0, 0, 0, 0, 0x46, 0x50, 0x43, 0x68, 0, 0, 0, 1,
                                    0x49, 0x70, 0x65, 0x66, 0, 0, 0x27, 0x10, 0, 0, 0, 1};
  file.resize(56, 0);
  const std::uint32_t size = static_cast<std::uint32_t>(chunk.size());
  // The size goes in high byte first: 340 becomes 0, 0, 1, 0x54.
  for (int shift = 24; shift >= 0; shift -= 8) file.push_back(static_cast<std::uint8_t>(size >> shift));
  file.insert(file.end(), chunk.begin(), chunk.end());
  return file;
}
}  // namespace

TEST_F(ProgramFileTest, AHostsChunkPresetLoadsThroughTheCheckedReader) {
  Plugin().GetParam(6)->SetValue(90);
  Plugin().GetParam(31)->SetValue(3);
  void* data = nullptr;
  const VstIntPtr length = host.Dispatch(effGetChunk, 1, 0, &data);
  // Copied at once, because the memory behind the pointer belongs to the plug-in and may change
  // with later calls.
  const std::vector<std::uint8_t> chunk(static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + length);
  // Moves both parameters off their saved values, so 90 and 3 can come back only from the file.
  Plugin().GetParam(6)->SetValue(0);
  Plugin().GetParam(31)->SetValue(0);
  WriteFile(ChunkPresetFile(chunk));
  host.ClearRecords();
  std::string refusal;
  ASSERT_TRUE(Plugin().LoadStateFromFile(path.c_str(), &refusal)) << refusal;
  EXPECT_EQ(Plugin().GetParam(6)->Value(), 90.0);
  EXPECT_EQ(Plugin().GetParam(31)->Value(), 3.0);
  EXPECT_TRUE(host.Midi().empty());  // the menu sends the state afterwards

  const auto before = Values();
  std::vector<std::uint8_t> cut = ChunkPresetFile(chunk);
  // The size field still states the full length, one byte more than is left.
  cut.pop_back();
  // The header and size are consistent here, so the refusal has to come from the chunk's contents.
  std::vector<std::uint8_t> foreign = ChunkPresetFile(std::vector<std::uint8_t>(340, 'A'));
  for (const auto& bad : {cut, foreign}) {
    WriteFile(bad);
    EXPECT_FALSE(Plugin().LoadStateFromFile(path.c_str(), &refusal));
    EXPECT_EQ(Values(), before) << refusal;
  }
}
