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
class ProgramFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host.Load();
    host.Open();
    path = ::testing::TempDir() + "qmc_state_" + std::to_string(::getpid()) + ".fxp";
  }
  void TearDown() override { std::remove(path.c_str()); }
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

TEST_F(ProgramFileTest, FreshPluginWritesTheExactHeaderAndValues) {
  Plugin().GetParam(2)->SetValue(1);  // "Bypass" ON: the top of its range
  ASSERT_TRUE(Plugin().SaveStateToFile(path.c_str()));
  const auto bytes = ReadFile();
  ASSERT_EQ(bytes.size(), 188u);  // 56 + 4 x 33: every device setting, nothing unconfigured
  const std::vector<std::uint8_t> header = {0x43, 0x63, 0x6E, 0x4B, 0, 0, 0, 0, 0x46, 0x78, 0x43, 0x6B, 0, 0, 0, 1,
                                            0x49, 0x70, 0x65, 0x66, 0, 0, 0x27, 0x10, 0, 0, 0, 0x21};
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 28), header);
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 28, bytes.begin() + 56), std::vector<std::uint8_t>(28, 0));
  const std::vector<std::uint8_t> on = {0x3F, 0x80, 0, 0};
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 56 + 4 * 2, bytes.begin() + 56 + 4 * 3), on);
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 56 + 4 * 32, bytes.end()), std::vector<std::uint8_t>(4, 0));
}

TEST_F(ProgramFileTest, ReloadRestoresEveryRecordWithoutSending) {
  const int settings[][2] = {{0, 9}, {4, 1}, {6, 77}, {25, 7}, {26, 1}, {28, 5}, {30, 2}, {31, 4}, {32, 3}};
  for (const auto& s : settings) Plugin().GetParam(s[0])->SetValue(s[1]);
  const auto saved = Values();
  ASSERT_TRUE(Plugin().SaveStateToFile(path.c_str()));
  Plugin().TransmitState(true);
  host.ClearRecords();
  ASSERT_TRUE(Plugin().LoadStateFromFile(path.c_str()));
  EXPECT_EQ(Values(), saved);
  EXPECT_TRUE(host.Midi().empty());
  EXPECT_EQ(host.CountCalls(audioMasterUpdateDisplay), 1);
  Plugin().TransmitState(false);
  ASSERT_EQ(host.MidiBytes().size(), 24u);
  EXPECT_EQ(host.MidiBytes().back(), (std::array<std::uint8_t, 3>{0xB8, 38, 77}));  // 6 steps, channel 9
}

TEST_F(ProgramFileTest, RefusedFilesChangeNothing) {
  Plugin().GetParam(6)->SetValue(33);
  ASSERT_TRUE(Plugin().SaveStateToFile(path.c_str()));
  const auto good = ReadFile();
  Plugin().GetParam(6)->SetValue(11);
  const auto before = Values();

  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<Case> cases = {{"empty", {}}, {"short header", {good.begin(), good.begin() + 40}}};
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

TEST_F(ProgramFileTest, LongerFilesAreReadForOurOwnCount) {
  ASSERT_TRUE(Plugin().SaveStateToFile(path.c_str()));
  auto bytes = ReadFile();
  bytes[56 + 6 * 4] = 0x3F;  // "Drive" at 0.5: 3F 00 00 00
  bytes.resize(bytes.size() + 4000, 0xFF);  // extra values (NaNs) beyond ours are ignored
  bytes[27] = 0xFF;  // stored count not used
  WriteFile(bytes);
  EXPECT_TRUE(Plugin().LoadStateFromFile(path.c_str()));
  EXPECT_EQ(Plugin().GetParam(6)->Value(), 64.0);
}

TEST_F(ProgramFileTest, FilesWithFewerValuesLoadTheValuesTheyHave) {
  for (int i = 0; i < Plugin().NumParams(); ++i) Plugin().GetParam(i)->SetValue(Plugin().GetParam(i)->Maximum());
  ASSERT_TRUE(Plugin().SaveStateToFile(path.c_str()));
  const auto full = ReadFile();
  auto withCount = [&](int count, std::size_t size) {
    std::vector<std::uint8_t> bytes(full.begin(), full.begin() + static_cast<long>(std::min(size, full.size())));
    bytes.resize(size, 0);  // an older, longer file: zero records past ours
    bytes[27] = static_cast<std::uint8_t>(count);
    return bytes;
  };
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    int loaded;  // values taken from the file, from index 0
  };
  const Case cases[] = {
      {"a host's own file: its 25 parameters", withCount(25, 56 + 4 * 25), 25},
      {"the count says more than the file holds", withCount(33, 56 + 4 * 20 + 3), 20},
      {"an older file of 58 records (288 bytes)", withCount(58, 288), 33},
  };
  for (const Case& c : cases) {
    for (int i = 0; i < Plugin().NumParams(); ++i) Plugin().GetParam(i)->SetValue(0.0);
    Plugin().GetParam(0)->SetValue(1.0);
    WriteFile(c.bytes);
    ASSERT_TRUE(Plugin().LoadStateFromFile(path.c_str())) << c.what;
    for (int i = 2; i < Plugin().NumParams(); ++i) {
      const IEffectParam* param = Plugin().GetParam(i);
      if (param->Kind() == kParamNone) continue;
      EXPECT_EQ(param->Value(), i < c.loaded ? param->Maximum() : 0.0) << c.what << " " << i;
    }
  }
}
