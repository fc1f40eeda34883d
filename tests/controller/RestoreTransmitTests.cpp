// Guards "Transmit on Project/Preset Load": on (the default) a state the host restores reaches
// the unit whole; off it restores the values and sends nothing, while Transmit Controller
// State still sends; the choice lives in MidiOutput.ini with the other MIDI settings.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "controller/ControllerMenu.h"
#include "controller/MidiSettingsFile.h"
#include "controller/QuenMarzelController.h"
#include "support/FakeHost.h"
#include "support/TempFolder.h"

namespace {

constexpr std::size_t kHandledParams = 24;

class RestoreTransmitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host.Load();
    host.Open();
    Output().LoadSettings(folder.Path());  // this test's folder, never the user's file
    host.Dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
    host.Dispatch(effSetBlockSize, 0, 64);
    host.Dispatch(effMainsChanged, 0, 1);
  }
  MidiOutputChoice& Output() { return host.Controller()->MidiOutput(); }
  std::vector<std::uint8_t> ProgramChunk() {
    void* data = nullptr;
    const VstIntPtr length = host.Dispatch(effGetChunk, 1, 0, &data);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    return std::vector<std::uint8_t>(bytes, bytes + (length > 0 ? length : 0));
  }
  bool Restore(std::vector<std::uint8_t> chunk, int isPreset) {
    return host.Dispatch(effSetChunk, isPreset, static_cast<VstIntPtr>(chunk.size()), chunk.data()) == 1;
  }
  // Control changes the host got, inside and outside process calls, after enough blocks for
  // the whole state (1 ms apart).
  std::size_t ControlChangesAfterBlocks() {
    std::vector<float> in(64, 0.0f), out(64, 0.0f);
    float* inputs[] = {in.data(), in.data()};
    float* outputs[] = {out.data(), out.data()};
    for (int block = 0; block < 40; ++block) host.Effect()->processReplacing(host.Effect(), inputs, outputs, 64);
    std::size_t count = 0;
    for (const auto& bytes : host.MidiBytes()) count += (bytes[0] & 0xF0) == 0xB0;
    return count;
  }

  TempFolder folder;
  FakeHost host;
};

}  // namespace

TEST_F(RestoreTransmitTest, OffARestoredProjectOrPresetSendsNothingButTransmitStillSends) {
  host.Controller()->GetParam(6)->SetValue(90);
  const std::vector<std::uint8_t> chunk = ProgramChunk();
  EXPECT_TRUE(Output().SendOnRestore());  // the default
  ControlChangesAfterBlocks();

  // On: the whole state goes, for a program chunk (a preset) as for a bank (a project).
  for (int isPreset : {1, 0}) {
    host.ClearRecords();
    ASSERT_TRUE(Restore(chunk, isPreset));
    EXPECT_EQ(ControlChangesAfterBlocks(), kHandledParams) << "isPreset " << isPreset;
  }

  host.Controller()->RunMenuCommand(ControllerMenu::kSendOnRestore);
  EXPECT_FALSE(Output().SendOnRestore());
  host.Controller()->GetParam(6)->SetValue(0);
  for (int isPreset : {1, 0}) {
    host.ClearRecords();
    ASSERT_TRUE(Restore(chunk, isPreset));
    EXPECT_EQ(host.Controller()->GetParam(6)->Value(), 90.0);  // restored all the same
    EXPECT_EQ(ControlChangesAfterBlocks(), 0u) << "isPreset " << isPreset;
  }
  host.ClearRecords();
  host.Controller()->RunMenuCommand(ControllerMenu::kTransmitState);
  EXPECT_EQ(ControlChangesAfterBlocks(), kHandledParams);

  // A change the user makes is still sent: only the restore's whole state is left out.
  host.ClearRecords();
  host.SetParameter(6, 1.0f);
  EXPECT_EQ(ControlChangesAfterBlocks(), 1u);
}

TEST_F(RestoreTransmitTest, TheChoiceIsRememberedInMidiOutputIniAndTakenByTheNextInstance) {
  host.Controller()->RunMenuCommand(ControllerMenu::kSendOnRestore);  // off
  MidiSettingsFile file;
  file.SetFolder(folder.Path());
  EXPECT_FALSE(file.Read().sendOnRestore);
  EXPECT_NE(ReadBytes(file.Path()).find("restore_send=0\n"), std::string::npos) << ReadBytes(file.Path());

  FakeHost second;
  second.Load();
  second.Controller()->MidiOutput().LoadSettings(folder.Path());
  EXPECT_FALSE(second.Controller()->MidiOutput().SendOnRestore());
  EXPECT_FALSE(second.Controller()->MidiOutput().Current().sendOnRestore);

  host.Controller()->RunMenuCommand(ControllerMenu::kSendOnRestore);  // on again
  EXPECT_TRUE(file.Read().sendOnRestore);
}

TEST(MidiSettingsFile, OnlyAPlainZeroTurnsTransmitOnLoadOff) {
  const struct {
    const char* content;
    bool sends;
  } cases[] = {
      {"", true},
      {"[midi]\nfollow=1\n", true},
      {"[midi]\nrestore_send=0\n", false},
      {"[midi]\r\nrestore_send=0 \r\n", false},  // CRLF, a trailing blank
      {"[midi]\nrestore_send=1\n", true},
      {"[midi]\nrestore_send=no\n", true},
      {"[midi]\nrestore_send=\n", true},
      {"[other]\nrestore_send=0\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    TempFolder folder;
    MidiSettingsFile file;
    file.SetFolder(folder.Path());
    WriteBytes(file.Path(), c.content);
    EXPECT_EQ(file.Read().sendOnRestore, c.sends);
  }
}
