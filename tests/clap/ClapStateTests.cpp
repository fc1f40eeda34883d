// Guards the CLAP state through the built module: save writes the VST2 chunk whole and load
// restores it, whatever pieces the host's stream moves per call (one byte at a time too); a
// damaged, foreign, empty or failing stream is refused with nothing changed or sent; an
// accepted one tells the host to read the values again and sends the whole state once.
#include <gtest/gtest.h>

#include <vector>

#include "ClapTestHost.h"

using namespace clap_abi;

namespace {
// Id used for both the event and get_value. In the sent state this parameter is the third message,
// with 14 as its first data byte and the plain value as its second.
constexpr clap_id kDrive = 6;

class ClapState : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(host.plugin(), nullptr) << ClapModuleFile::BuiltPath();
    params = host.Ext<clap_plugin_params>(CLAP_EXT_PARAMS);
    state = host.Ext<clap_plugin_state>(CLAP_EXT_STATE);
    ASSERT_TRUE(host.ActivateAndStart());
    // Drains whatever the start makes the plug-in send, so later counts hold only what the test
    // itself caused.
    host.ProcessUntilQuiet();
  }
  void SetDrive(double plain) {
    // The value goes in as a host event through process, then its MIDI is drained, so a following
    // Load is the only source of new messages.
    ClapEventLists events;
    events.in.push_back(ParamValueEvent(kDrive, plain, 0));
    host.Process(events);
    host.ProcessUntilQuiet();
  }
  double Drive() {
    // No test sets -1, so a get_value that writes nothing fails the comparison instead of passing
    // by chance.
    double value = -1.0;
    params->get_value(host.plugin(), kDrive, &value);
    return value;
  }
  std::vector<std::uint8_t> Save(std::size_t piece = SIZE_MAX) {
    ClapMemoryStreams streams;
    streams.piece = piece;
    EXPECT_TRUE(state->save(host.plugin(), &streams.ostream));
    return streams.written;
  }
  bool Load(const std::vector<std::uint8_t>& bytes, std::size_t piece = SIZE_MAX, int failAt = -1) {
    ClapMemoryStreams streams;
    streams.toRead = bytes;
    streams.piece = piece;
    streams.readFailsAt = failAt;
    return state->load(host.plugin(), &streams.istream);
  }

  // Declared before host so that it is destroyed after it: the plug-in and entry must be gone
  // before the module is unloaded.
  ClapModuleFile module{ClapModuleFile::BuiltPath()};
  ClapTestHost host{module.Entry()};
  const clap_plugin_params* params = nullptr;
  const clap_plugin_state* state = nullptr;
};

TEST_F(ClapState, SavedPiecewiseAndLoadedPiecewiseRestoresEveryValueAndSendsTheWholeState) {
  SetDrive(33.0);
  const std::vector<std::uint8_t> whole = Save();
  ASSERT_FALSE(whole.empty());
  EXPECT_EQ(Save(1), whole) << "a stream that takes one byte per call";
  EXPECT_EQ(Save(7), whole);
  for (std::size_t piece : {std::size_t(1), std::size_t(3), SIZE_MAX}) {
    SCOPED_TRACE(piece);
    // Moves the value away on each pass, so 33 can only come back through the load.
    SetDrive(90.0);
    const int rescans = host.rescans.load();
    ASSERT_TRUE(Load(whole, piece));
    EXPECT_EQ(Drive(), 33.0);
    EXPECT_GT(host.rescans.load(), rescans) << "params rescan on the main thread";
    // 24 messages at least 45 frames apart span 23 * 45 = 1035 frames, more than four blocks of
    // 256, so they must be collected over several blocks.
    const std::vector<SentMidi> sent = host.ProcessUntilQuiet();
    ASSERT_EQ(sent.size(), 24u) << "the whole state, once, in table order";
    EXPECT_EQ(sent[0].bytes[1], 28);
    EXPECT_EQ(sent[2].bytes[1], 14);
    EXPECT_EQ(sent[2].bytes[2], 33);
    for (std::size_t i = 1; i < sent.size(); ++i) EXPECT_GE(sent[i].frame - sent[i - 1].frame, 45u);
  }
}

TEST_F(ClapState, ABadStreamOrChunkIsRefusedWithNothingChangedOrSent) {
  SetDrive(33.0);
  const std::vector<std::uint8_t> whole = Save();
  SetDrive(90.0);
  std::vector<std::uint8_t> damaged = whole;
  damaged[0] ^= 0x5A;  // the chunk's mark
  const std::vector<std::uint8_t> foreign(200, 'x');
  const std::vector<std::vector<std::uint8_t>> refused = {
      {}, std::vector<std::uint8_t>(whole.begin(), whole.begin() + whole.size() / 2), foreign, damaged};
  // Pieces of 5 bytes make the loader gather a bad chunk over several reads before it can judge
  // it.
  for (const auto& bytes : refused) EXPECT_FALSE(Load(bytes, 5)) << bytes.size() << " bytes";
  // Reads count from 0, so the fourth fails, after at most 3 * 16 = 48 bytes were handed over.
  EXPECT_FALSE(Load(whole, 16, 3)) << "a read error part way";
  EXPECT_FALSE(state->load(host.plugin(), nullptr));
  ClapMemoryStreams noFunction;
  noFunction.istream.read = nullptr;
  EXPECT_FALSE(state->load(host.plugin(), &noFunction.istream));
  EXPECT_EQ(Drive(), 90.0);
  EXPECT_TRUE(host.ProcessUntilQuiet().empty());
  // The same bytes still load after all the refusals, so none of them left the plug-in stuck.
  ASSERT_TRUE(Load(whole));
  EXPECT_EQ(Drive(), 33.0);
}

TEST_F(ClapState, ASaveToAFailingOrStalledStreamIsReportedAsFailed) {
  ClapMemoryStreams failing;
  failing.piece = 4;
  // Writes 0 and 1 take 4 bytes each and the third answers -1, so the error comes after 8 bytes
  // were accepted.
  failing.writeFailsAt = 2;
  EXPECT_FALSE(state->save(host.plugin(), &failing.ostream));
  ClapMemoryStreams stalled;
  stalled.piece = 0;  // takes nothing: would never finish
  EXPECT_FALSE(state->save(host.plugin(), &stalled.ostream));
  EXPECT_FALSE(state->save(host.plugin(), nullptr));
}
}  // namespace
