// Guards qmctl send and ports on the Linux layer's fake MIDI output ports: the state's own
// messages reach the port in order and paced, port names match ignoring case, and a port that
// is missing, cannot be opened or fails gives one line and exit code 2.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/include/qmc_layer.h"
#include "tools/QmctlRun.h"
#include "tools/qmctl/DeviceState.h"
#include "tools/qmctl/PortSend.h"
#include "tools/qmctl/QmctlCommands.h"

namespace {

// The status goes in the low byte, data1 in bits 8 to 15 and data2 in bits 16 to 23, the layout of
// a Windows short MIDI message: B0 0E 64 becomes 0x00640EB0.
DWORD Packed(const IMidiMessage& message) {
  return static_cast<DWORD>(message.status) | static_cast<DWORD>(message.data1) << 8 |
         static_cast<DWORD>(message.data2) << 16;
}

// Each test starts with one fake port and a saved state whose Drive is 100. expected_ comes from
// the same DeviceState that wrote the file, so a comparison with it covers both the reading of the
// file and the sending.
class QmctlSendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QmcLayerResetMidiPorts();
    unit_ = QmcLayerAddMidiPort("QM Unit");
    state_ = ::testing::TempDir() + "qmctl_send_" + std::to_string(::getpid()) + ".fxp";
    DeviceState state;
    state.Plugin().GetParam(state.FindSetting("Drive"))->SetValue(100);
    // A fatal failure here makes the test framework skip the test body, so no test runs with
    // expected_ left unset.
    ASSERT_TRUE(state.Plugin().SaveStateToFile(state_.c_str()));
    expected_ = state.TransmitMessages();
  }
  void TearDown() override {
    QmcLayerResetMidiPorts();
    std::remove(state_.c_str());
  }
  std::vector<QmcMidiPortMessage> Received(int port) {
    std::vector<QmcMidiPortMessage> messages(256);
    messages.resize(static_cast<std::size_t>(QmcLayerMidiPortReceived(port, messages.data(), 256)));
    return messages;
  }

  int unit_ = -1;
  std::string state_;
  std::vector<IMidiMessage> expected_;
};

TEST_F(QmctlSendTest, SendsTheStatesMessagesInOrderAtLeastOneMillisecondApart) {
  QmcLayerAddMidiPort("Other");
  for (const char* name : {"QM Unit", "qm unit"}) {
    // Each spelling of the name gets a port with nothing received yet, so the counts below are for
    // one send alone.
    QmcLayerResetMidiPorts();
    unit_ = QmcLayerAddMidiPort("QM Unit");
    const QmctlResult sent = RunQmctl({"send", state_, "--port", name});
    ASSERT_EQ(sent.code, Qmctl::kExitOk) << sent.err;
    EXPECT_EQ(sent.out + sent.err, "");
    const auto received = Received(unit_);
    ASSERT_EQ(received.size(), expected_.size());
    // The fixed count keeps two equally empty lists from passing as a match.
    ASSERT_EQ(received.size(), 24u);
    for (std::size_t i = 0; i < received.size(); ++i) {
      EXPECT_EQ(received[i].message, Packed(expected_[i])) << i;
      if (i > 0) {
        // Only the shortest gap is checked, since a busy machine may stretch it.
        EXPECT_GE(received[i].steadyMicroseconds - received[i - 1].steadyMicroseconds, 1000) << i;
      }
    }
    EXPECT_EQ(QmcLayerMidiPortOpenHandles(unit_), 0);  // closed again
  }
}

TEST_F(QmctlSendTest, ChannelOptionMovesEveryMessage) {
  ASSERT_EQ(RunQmctl({"send", state_, "--port", "QM Unit", "--channel", "16"}).code, Qmctl::kExitOk);
  const auto received = Received(unit_);
  ASSERT_EQ(received.size(), expected_.size());
  // The status is the low byte, so OR with 0x0F puts channel 16 in its low four bits whatever the
  // state's own channel was; the data bytes stay as they were.
  for (std::size_t i = 0; i < received.size(); ++i) EXPECT_EQ(received[i].message, Packed(expected_[i]) | 0x0F) << i;
}

TEST_F(QmctlSendTest, PortsListsTheOutputPorts) {
  QmcLayerAddMidiPort("Second \x1b[1m port");
  const QmctlResult listed = RunQmctl({"ports"});
  EXPECT_EQ(listed.code, Qmctl::kExitOk);
  EXPECT_EQ(listed.out, "QM Unit\nSecond \\x1B[1m port\n");
  // An empty list says why, as the plug-in's menu does.
  const struct {
    int standIn;
    const char* err;
  } cases[] = {
      {QMC_SEQUENCER_EMPTY, "qmctl: No MIDI output ports found\n"},
      {QMC_SEQUENCER_ABSENT, "qmctl: No MIDI ports: the ALSA sequencer is not available\n"},
  };
  // An empty list is still a success: the reason goes to the error stream and the output stays
  // empty.
  for (const auto& c : cases) {
    QmcLayerResetMidiPorts();
    QmcLayerStandInForSequencer(c.standIn);
    const QmctlResult none = RunQmctl({"ports"});
    EXPECT_EQ(none.code, Qmctl::kExitOk);
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err, c.err);
  }
}

TEST_F(QmctlSendTest, AMissingOrFailingPortGivesOneLineAndExitCodeTwo) {
  const std::string damaged = state_ + ".cut";
  {
    std::FILE* file = std::fopen(damaged.c_str(), "wb");
    // These four bytes open a valid program file, so the refusal must be about length and not
    // about a foreign format.
    std::fwrite("CcnK", 1, 4, file);
    std::fclose(file);
  }
  const struct {
    const char* what;
    std::vector<std::string> words;
    std::string err;
  } cases[] = {
      {"missing", {"send", state_, "--port", "Elsewhere"}, "qmctl: no MIDI output port 'Elsewhere' (the ports are 'QM Unit')"},
      {"near", {"send", state_, "--port", "QM Unti"}, "qmctl: no MIDI output port 'QM Unti' (did you mean QM Unit?)"},
      {"damaged file", {"send", damaged, "--port", "QM Unit"}, "qmctl: " + damaged + ": is cut short"},
  };
  for (const auto& c : cases) {
    const QmctlResult result = RunQmctl(c.words);
    EXPECT_EQ(result.code, Qmctl::kExitBadInput) << c.what;
    // rfind from position 0 can match only at the start, so this is a test for a prefix; the text
    // after it is left open.
    EXPECT_EQ(result.err.rfind(c.err, 0), 0u) << c.what << ": " << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_TRUE(Received(unit_).empty()) << c.what;
  }
  std::remove(damaged.c_str());

  // State file and port name are both good here, which leaves the opening itself as the one thing
  // that fails.
  QmcLayerSetMidiPortOpenFails(unit_, TRUE);
  const QmctlResult busy = RunQmctl({"send", state_, "--port", "QM Unit"});
  EXPECT_EQ(busy.code, Qmctl::kExitBadInput);
  EXPECT_EQ(busy.err, "qmctl: MIDI output port 'QM Unit' cannot be opened (it may be in use by another program)\n");

  const struct {
    int standIn;
    const char* err;
  } empty[] = {
      {QMC_SEQUENCER_EMPTY, "qmctl: no MIDI output port 'QM Unit' (there are no MIDI output ports)\n"},
      {QMC_SEQUENCER_ABSENT, "qmctl: no MIDI output port 'QM Unit' (the ALSA sequencer is not available)\n"},
  };
  for (const auto& c : empty) {
    QmcLayerResetMidiPorts();
    QmcLayerStandInForSequencer(c.standIn);
    const QmctlResult none = RunQmctl({"send", state_, "--port", "QM Unit"});
    EXPECT_EQ(none.code, Qmctl::kExitBadInput);
    EXPECT_EQ(none.err, c.err);
  }
}

// A port that goes away in the middle of a send (unplugged) stops it with a count of what left.
TEST(PortSendTest, APortThatFailsMidwayStopsTheSendAndSaysHowFarItGot) {
  // The counter belongs to the port list because Send may destroy the port it opened before the
  // test reads the count. Calls 1 to 3 succeed and the fourth fails.
  class FailingPort : public IMidiPort {
   public:
    explicit FailingPort(int* sends) : sends_(sends) {}
    bool Send(std::uint8_t, std::uint8_t, std::uint8_t) override { return ++*sends_ <= 3; }
   private:
    int* sends_;
  };
  class OnePortList : public IMidiPortList {
   public:
    std::vector<std::string> Names() override { return {"Unit"}; }
    std::unique_ptr<IMidiPort> Open(const std::string&) override { return std::make_unique<FailingPort>(&sends); }
    int sends = 0;
  } ports;
  const std::vector<IMidiMessage> messages(10);
  std::string error;
  // The name is given in lower case, yet the error must use the port's own spelling.
  EXPECT_FALSE(PortSend::Send(ports, "unit", messages, &error));
  EXPECT_EQ(error, "MIDI output port 'Unit' failed after 3 of 10 messages");
  // Three messages that left plus the one that failed: the other six are not tried.
  EXPECT_EQ(ports.sends, 4);
}

}  // namespace
