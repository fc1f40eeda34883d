// Guards the plug-in's own MIDI output on the Linux layer's ports (fake ones, through the
// WinMM functions): the "MIDI Output" submenu and "Follow the Unit" as a user picks them,
// names too long for the caps record, and the message box of every bad case.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/EditorSession.h"
#include "support/ScopedAppData.h"
#include "controller/ControllerMenu.h"
#include "controller/QuenMarzelController.h"
#include "controller/WinMidiOutPorts.h"
#include "platform/include/qmc_layer.h"

namespace {

// Native ids of the submenu: the main menu's items come first.
const int kSubmenuFirstId = static_cast<int>(ControllerMenu::Items().size());
const int kThroughHostId = kSubmenuFirstId;
int PortId(int port) { return kSubmenuFirstId + 1 + port; }
int BothId(int ports) { return kSubmenuFirstId + 1 + ports + 1; }  // after the separator

const char kLongName[] = "Port with a name far too long for the caps record";
const char kLongNameCut[] = "Port with a name far too long f";  // 31 UTF-16 units

class MidiPortLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QmcLayerShellReset();
    QmcLayerResetMidiPorts();
    unit_ = QmcLayerAddMidiPort("QM Unit");
    long_ = QmcLayerAddMidiPort(kLongName);
  }
  void TearDown() override { QmcLayerResetMidiPorts(); }

  std::string PopupText() {
    char text[4096] = {};
    QmcLayerLastPopupMenu(text, sizeof text);
    return text;
  }
  std::vector<QmcMidiPortMessage> Received(int port) {
    std::vector<QmcMidiPortMessage> messages(256);
    messages.resize(static_cast<std::size_t>(QmcLayerMidiPortReceived(port, messages.data(), 256)));
    return messages;
  }
  // The sender runs on real time: wait for it, with a generous limit.
  bool WaitForReceived(int port, std::size_t count) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Received(port).size() < count) {
      if (std::chrono::steady_clock::now() > limit) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  int MessageBoxes() { return QmcLayerMessageBoxCount(); }

  ScopedAppData appData_;
  int unit_ = -1;
  int long_ = -1;
};

}  // namespace

TEST_F(MidiPortLayerTest, TheLayerListsItsPortsWithNamesCutToTheCapsRecord) {
  WinMidiOutPorts ports;
  EXPECT_EQ(ports.Names(), (std::vector<std::string>{"QM Unit", kLongNameCut}));
  // A cut that would split a character's surrogate pair leaves the whole character out:
  // "Keys " and 25 accented letters are 30 units, the emoji behind them 2 more.
  std::string accented;
  for (int i = 0; i < 25; ++i) accented += "\xC3\xA9";
  QmcLayerAddMidiPort(("Keys " + accented + "\xF0\x9F\x8E\xB9").c_str());
  const std::vector<std::string> names = ports.Names();
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[2], "Keys " + accented);
  // The cut name opens the port.
  EXPECT_NE(ports.Open(names[2]), nullptr);
  QmcLayerRemoveMidiPort(unit_);
  EXPECT_EQ(ports.Names().size(), 2u);
  EXPECT_EQ(ports.Open("QM Unit"), nullptr);
}

TEST_F(MidiPortLayerTest, APortChosenInTheSubmenuGetsTheMessagesAMillisecondApartAndIsRemembered) {
  EditorSession session;
  session.ChooseMenuItem(PortId(0));
  EXPECT_EQ(session.Controller()->MidiRoute(), IMidiRoute::kPort);
  EXPECT_EQ(QmcLayerMidiPortOpenHandles(unit_), 1);
  session.Host().ClearRecords();
  session.ChooseMenuCommand(ControllerMenu::kTransmitState);
  ASSERT_TRUE(WaitForReceived(unit_, 24));
  const std::vector<QmcMidiPortMessage> received = Received(unit_);
  EXPECT_EQ(received[0].message, 0xB0u | 28u << 8 | 1u << 16);  // "Bypass" OFF first
  for (std::size_t i = 1; i < received.size(); ++i)
    EXPECT_GE(received[i].steadyMicroseconds - received[i - 1].steadyMicroseconds, 1000) << "message " << i;
  EXPECT_TRUE(session.Host().Midi().empty());

  // The popup shows the choice, and "Both" is not on.
  session.ChooseMenuItem(-1);
  const std::string popup = PopupText();
  EXPECT_NE(popup.find("> MIDI Output"), std::string::npos) << popup;
  EXPECT_NE(popup.find("  Through the host #" + std::to_string(kThroughHostId)), std::string::npos) << popup;
  EXPECT_NE(popup.find("  QM Unit [checked]"), std::string::npos) << popup;
  EXPECT_NE(popup.find(std::string("  ") + kLongNameCut + " #"), std::string::npos) << popup;
  EXPECT_NE(popup.find("  Both #" + std::to_string(BothId(2))), std::string::npos) << popup;
  EXPECT_NE(popup.find("Follow the Unit #"), std::string::npos) << popup;

  // The long name is chosen and remembered in its cut form; a new instance opens it again.
  session.ChooseMenuItem(PortId(1));
  EXPECT_EQ(QmcLayerMidiPortOpenHandles(unit_), 0);
  EXPECT_EQ(QmcLayerMidiPortOpenHandles(long_), 1);
  session.ChooseMenuItem(BothId(2));
  EXPECT_EQ(session.Controller()->MidiRoute(), IMidiRoute::kBoth);
  EXPECT_EQ(ReadBytes(appData_.MidiOutputIni()),
            std::string("[midi]\noutput=both\nport=") + kLongNameCut + "\nfollow=0\nrestore_send=1\n");
  {
    EditorSession second;
    EXPECT_EQ(second.Controller()->MidiRoute(), IMidiRoute::kBoth);
    EXPECT_EQ(QmcLayerMidiPortOpenHandles(long_), 2);
  }
  session.ChooseMenuItem(kThroughHostId);
  EXPECT_EQ(session.Controller()->MidiRoute(), IMidiRoute::kHost);
  EXPECT_EQ(QmcLayerMidiPortOpenHandles(long_), 0);
}

TEST_F(MidiPortLayerTest, AnOpenThatFailsSaysSoAndLeavesTheOutputWithTheHost) {
  EditorSession session;
  QmcLayerSetMidiPortOpenFails(unit_, TRUE);
  const int before = MessageBoxes();
  session.ChooseMenuItem(PortId(0));
  ASSERT_EQ(MessageBoxes(), before + 1);
  const QmcMessageBoxRecord box = QmcLayerLastMessageBox();
  EXPECT_STREQ(box.caption, "MIDI Output");
  EXPECT_NE(std::string(box.text).find("\"QM Unit\" could not be opened"), std::string::npos) << box.text;
  EXPECT_EQ(session.Controller()->MidiRoute(), IMidiRoute::kHost);
  session.Host().ClearRecords();
  session.ChooseMenuCommand(ControllerMenu::kTransmitState);
  EXPECT_EQ(session.Host().Midi().size(), 24u);
  session.ChooseMenuItem(-1);
  EXPECT_NE(PopupText().find("  Through the host [checked]"), std::string::npos) << PopupText();
}

TEST_F(MidiPortLayerTest, APortThatVanishesInUseFallsBackAndTheEditorSaysSoOnce) {
  EditorSession session;
  session.ChooseMenuItem(PortId(0));
  QmcLayerRemoveMidiPort(unit_);
  session.Host().ClearRecords();
  session.ChooseMenuCommand(ControllerMenu::kTransmitState);
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (session.Controller()->MidiRoute() != IMidiRoute::kHost && std::chrono::steady_clock::now() < limit)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  session.Controller()->SendWaitingMidiIfIdle();
  EXPECT_EQ(session.Host().Midi().size(), 24u);  // every message reached the host instead

  const int before = MessageBoxes();
  QmcLayerAdvanceClock(20);  // the editor's timer ticks
  ASSERT_EQ(MessageBoxes(), before + 1);
  EXPECT_NE(std::string(QmcLayerLastMessageBox().text).find("\"QM Unit\" stopped working"), std::string::npos);
  QmcLayerAdvanceClock(50);
  EXPECT_EQ(MessageBoxes(), before + 1);
  session.ChooseMenuItem(-1);
  EXPECT_NE(PopupText().find("  Through the host [checked]"), std::string::npos) << PopupText();
}

TEST_F(MidiPortLayerTest, APortGoneSinceLastTimeIsToldWhenTheEditorFirstOpens) {
  {
    EditorSession first;
    first.ChooseMenuItem(PortId(0));
  }
  QmcLayerRemoveMidiPort(unit_);
  EditorSession session(false);
  EXPECT_EQ(session.Controller()->MidiRoute(), IMidiRoute::kHost);
  const int before = MessageBoxes();
  session.OpenEditor();
  QmcLayerAdvanceClock(20);
  ASSERT_EQ(MessageBoxes(), before + 1);
  EXPECT_NE(std::string(QmcLayerLastMessageBox().text).find("\"QM Unit\" chosen before is not available now"),
            std::string::npos);
  session.CloseEditor();
  session.OpenEditor();
  QmcLayerAdvanceClock(20);
  EXPECT_EQ(MessageBoxes(), before + 1);  // once
  // The file still names the port, so it is used again once it is back.
  EXPECT_NE(ReadBytes(appData_.MidiOutputIni()).find("port=QM Unit"), std::string::npos);
}

TEST_F(MidiPortLayerTest, FollowTheUnitIsAToggleWithACheckMarkAndIsRemembered) {
  EditorSession session;
  session.ChooseMenuCommand(ControllerMenu::kFollowUnit);
  EXPECT_TRUE(session.Controller()->MidiOutput().FollowUnit());
  EXPECT_NE(ReadBytes(appData_.MidiOutputIni()).find("follow=1"), std::string::npos);
  session.ChooseMenuItem(-1);
  EXPECT_NE(PopupText().find("Follow the Unit [checked]"), std::string::npos) << PopupText();
  session.Host().SendMidi(0xB0, 29, 85);
  EXPECT_EQ(session.Host().ParamDisplay(4), "HP");
  session.ChooseMenuCommand(ControllerMenu::kFollowUnit);
  EXPECT_FALSE(session.Controller()->MidiOutput().FollowUnit());
}

// With nothing to list, the submenu says why instead of showing an empty list; "Both" stays
// greyed until a port is chosen.
TEST_F(MidiPortLayerTest, AnEmptyPortListSaysWhyAndBothWaitsForAPort) {
  struct Case {
    int standIn;
    const char* line;
  };
  const Case cases[] = {
      {QMC_SEQUENCER_ABSENT, "  No MIDI ports: the ALSA sequencer is not available [grayed]"},
      {QMC_SEQUENCER_EMPTY, "  No MIDI output ports found [grayed]"},
  };
  for (const Case& c : cases) {
    QmcLayerResetMidiPorts();
    QmcLayerStandInForSequencer(c.standIn);
    EditorSession session;
    session.ChooseMenuItem(-1);
    const std::string popup = PopupText();
    EXPECT_NE(popup.find(c.line), std::string::npos) << popup;
    EXPECT_NE(popup.find("  Both [grayed]"), std::string::npos) << popup;
    // Choosing it all the same changes nothing.
    session.ChooseMenuItem(BothId(1));  // the explanatory line stands where a port would
    EXPECT_EQ(session.Controller()->MidiRoute(), IMidiRoute::kHost);
  }
  // A port listed: no explanation, and "Both" can be chosen once the port is.
  QmcLayerStandInForSequencer(QMC_SEQUENCER_ABSENT);
  QmcLayerAddMidiPort("QM Unit");
  EditorSession session;
  session.ChooseMenuItem(-1);
  EXPECT_EQ(PopupText().find("No MIDI"), std::string::npos) << PopupText();
  EXPECT_NE(PopupText().find("  Both [grayed]"), std::string::npos) << PopupText();
  session.ChooseMenuItem(PortId(0));
  session.ChooseMenuItem(-1);
  EXPECT_NE(PopupText().find("  Both #" + std::to_string(BothId(1))), std::string::npos) << PopupText();
}
