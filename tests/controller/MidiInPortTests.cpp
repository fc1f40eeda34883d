// Guards MIDI input ports as the program opens them: WinMidiInPorts over the Linux layer's
// fake input ports (listing, names cut as the caps record cuts them, messages in order, a port
// that will not open, a port that vanishes while open, closing).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controller/WinMidiInPorts.h"
#include "platform/include/qmc_layer.h"

namespace {

class RecordingSink : public IMidiInputSink {
 public:
  void OnMidiInput(const IMidiMessage& message) override {
    messages.push_back(static_cast<DWORD>(message.status) | static_cast<DWORD>(message.data1) << 8 |
                       static_cast<DWORD>(message.data2) << 16);
  }
  void OnMidiInputGone() override { ++gone; }
  std::vector<DWORD> messages;
  int gone = 0;
};

class MidiInPortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QmcLayerResetMidiPorts();
    unit_ = QmcLayerAddMidiInPort("QM Unit");
    other_ = QmcLayerAddMidiInPort("Keyboard with a name too long for the record");
  }
  void TearDown() override { QmcLayerResetMidiPorts(); }

  WinMidiInPorts ports_;
  RecordingSink sink_;
  int unit_ = -1;
  int other_ = -1;
};

TEST_F(MidiInPortTest, ListsFakePortsInOrderWithLongNamesCut) {
  EXPECT_EQ(ports_.Names(), (std::vector<std::string>{"QM Unit", "Keyboard with a name too long f"}));
  QmcLayerRemoveMidiInPort(unit_);
  EXPECT_EQ(ports_.Names(), (std::vector<std::string>{"Keyboard with a name too long f"}));
}

TEST_F(MidiInPortTest, OpenPortHandsOnShortMessagesInOrderUntilClosed) {
  auto port = ports_.Open("QM Unit", sink_);
  ASSERT_NE(port, nullptr);
  EXPECT_EQ(QmcLayerMidiInPortOpenHandles(unit_), 1);
  EXPECT_EQ(QmcLayerPlayMidiIn(unit_, 0x7F0BB0), 1);
  EXPECT_EQ(QmcLayerPlayMidiIn(unit_, 0x000CB9), 1);
  EXPECT_EQ(QmcLayerPlayMidiIn(unit_, 0xF8), 1);  // a clock tick: nothing the plug-in follows
  EXPECT_EQ(QmcLayerPlayMidiIn(other_, 0x010BB0), 0);  // the port not opened
  port.reset();
  EXPECT_EQ(QmcLayerMidiInPortOpenHandles(unit_), 0);
  EXPECT_EQ(QmcLayerPlayMidiIn(unit_, 0x020BB0), 0);
  EXPECT_EQ(sink_.messages, (std::vector<DWORD>{0x7F0BB0, 0x000CB9}));
  EXPECT_EQ(sink_.gone, 0);  // our own close is no lost port
}

TEST_F(MidiInPortTest, PortsThatCannotBeOpenedGiveNoPort) {
  EXPECT_EQ(ports_.Open("No such port", sink_), nullptr);
  EXPECT_EQ(ports_.Open("", sink_), nullptr);
  QmcLayerSetMidiInPortOpenFails(unit_, TRUE);
  EXPECT_EQ(ports_.Open("QM Unit", sink_), nullptr);
  EXPECT_EQ(QmcLayerMidiInPortOpenHandles(unit_), 0);
}

TEST_F(MidiInPortTest, VanishedPortIsReportedOnceAndFallsSilent) {
  auto port = ports_.Open("QM Unit", sink_);
  ASSERT_NE(port, nullptr);
  QmcLayerRemoveMidiInPort(unit_);
  EXPECT_EQ(sink_.gone, 1);
  EXPECT_EQ(QmcLayerPlayMidiIn(unit_, 0x7F0BB0), 0);
  port.reset();
  EXPECT_EQ(sink_.gone, 1);
  EXPECT_TRUE(sink_.messages.empty());
}

}  // namespace
