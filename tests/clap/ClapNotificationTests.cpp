// Guards how the binding tells its host about changes the controller made itself, in-process
// on the binding's own ClapPlugin: outside process as gesture and value events taken by params
// flush after request_flush, inside process as out-events at the block's start; a values
// rescan on the main thread only (from any other thread through request_callback); the corner
// grip's size through gui request_resize; and a host without these extensions left alone.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "ClapTestHost.h"
#include "clap/ClapEntry.h"
#include "clap/ClapPlugin.h"

using namespace clap_abi;

namespace {
// Plays the controller's part by calling ClapPlugin directly, then reads what reached the host:
// counters and sizes kept by ClapTestHost, and events from a flush or a process call, which
// ParamEventsOf turns into Seen records to compare. Edits go in as fractions from 0 to 1 and come
// out in plain units, so 64/127 on kDrive is told as 64. The host's counters add up over a test,
// so the checks follow running totals.
constexpr int kDrive = 6;

// Lambdas without captures convert to the plain function pointers of the entry, so ClapTestHost
// can use the linked-in ClapEntry just as it uses a loaded module's.
const clap_plugin_entry kInProcessEntry = {
    CLAP_VERSION, [](const char* path) { return ClapEntry::Init(path); }, [] { ClapEntry::Deinit(); },
    [](const char* id) { return ClapEntry::Factory(id); }};

// One parameter event cut down to what the tests compare. Values are compared exactly, so the
// binding must give whole plain values without rounding remains.
struct Seen {
  std::uint16_t type;
  clap_id id;
  double value;
  bool operator==(const Seen& other) const { return type == other.type && id == other.id && value == other.value; }
};

// Keeps the order of the out-events and skips other types such as MIDI. The type is read first
// because it decides which struct the bytes may be read as; a gesture has no value and gets 0.0.
std::vector<Seen> ParamEventsOf(const ClapEventLists& events) {
  std::vector<Seen> seen;
  for (const ClapEventBytes& event : events.out) {
    const std::uint16_t type = event.Header().type;
    if (type == CLAP_EVENT_PARAM_VALUE)
      seen.push_back({type, event.As<clap_event_param_value>().param_id, event.As<clap_event_param_value>().value});
    else if (type == CLAP_EVENT_PARAM_GESTURE_BEGIN || type == CLAP_EVENT_PARAM_GESTURE_END)
      seen.push_back({type, event.As<clap_event_param_gesture>().param_id, 0.0});
  }
  return seen;
}

class ClapNotifications : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(host.plugin(), nullptr);
    // Turns the C record back into the object behind it, so that a test can call both sides of the
    // same plug-in.
    plugin = ClapPlugin::From(host.plugin());
    ASSERT_NE(plugin, nullptr);
    params = host.Ext<clap_plugin_params>(CLAP_EXT_PARAMS);
  }
  // Passes an empty in-list, so whatever comes out was waiting in the binding; flushing takes it,
  // and a second call finds nothing new.
  std::vector<Seen> Flush() {
    ClapEventLists events;
    params->flush(host.plugin(), &events.input, &events.output);
    return ParamEventsOf(events);
  }
  ClapTestHost host{&kInProcessEntry};
  ClapPlugin* plugin = nullptr;
  const clap_plugin_params* params = nullptr;
};

TEST_F(ClapNotifications, AnEditOutsideProcessIsAskedForAndFlushedAsAGesture) {
  plugin->BeginEdit(kDrive);
  // 40 is replaced by 64 before the host flushes, so one value event is expected and not two.
  plugin->PerformEdit(kDrive, 40.0 / 127.0);
  plugin->PerformEdit(kDrive, 64.0 / 127.0);
  plugin->EndEdit(kDrive);
  // At least one, since how many requests the four calls are merged into is left open.
  EXPECT_GE(host.flushRequests.load(), 1);
  const std::vector<Seen> expected = {{CLAP_EVENT_PARAM_GESTURE_BEGIN, kDrive, 0.0},
                                      {CLAP_EVENT_PARAM_VALUE, kDrive, 64.0},
                                      {CLAP_EVENT_PARAM_GESTURE_END, kDrive, 0.0}};
  EXPECT_EQ(Flush(), expected) << "the newest value, in plain units, inside its gesture";
  EXPECT_TRUE(Flush().empty()) << "taken once";
  plugin->PerformEdit(99, 0.5);  // no such parameter
  plugin->PerformEdit(1, 0.5);   // a spacer: no CLAP parameter
  EXPECT_TRUE(Flush().empty());
}

TEST_F(ClapNotifications, AnEditWhileProcessingLeavesInTheNextBlockAtItsStart) {
  ASSERT_TRUE(host.ActivateAndStart());
  host.ProcessUntilQuiet();
  plugin->PerformEdit(kDrive, 1.0);
  EXPECT_TRUE(Flush().empty()) << "the host flushes through process while processing";
  ClapEventLists events;
  // Placed at frame 9 so the order can be seen: the edit leaves at frame 0 although it was made
  // outside the block, and the MIDI message follows it.
  events.in.push_back(MidiEvent(9, 0x90, 60, 1));
  host.Process(events);
  ASSERT_GE(events.out.size(), 2u);
  EXPECT_EQ(ParamEventsOf(events), (std::vector<Seen>{{CLAP_EVENT_PARAM_VALUE, kDrive, 127.0}}));
  EXPECT_EQ(events.out[0].Header().type, CLAP_EVENT_PARAM_VALUE);
  EXPECT_EQ(events.out[0].Header().time, 0u);
  EXPECT_EQ(events.out.back().Header().type, CLAP_EVENT_MIDI);
}

// One thread edits while this one runs blocks. How many values are told depends on timing, so only
// the last is checked: 2000 % 128 = 80.
TEST_F(ClapNotifications, EditsFromAnotherThreadWhileProcessingAreAllToldTheNewestLast) {
  ASSERT_TRUE(host.ActivateAndStart(64));
  constexpr int kEdits = 2000;
  std::atomic<bool> done{false};
  std::thread editor([&] {
    for (int i = 1; i <= kEdits; ++i) plugin->PerformEdit(kDrive, (i % 128) / 127.0);
    done.store(true);
  });
  std::vector<double> told;
  auto take = [&] {
    ClapEventLists events;
    host.Process(events, 64);
    for (const Seen& seen : ParamEventsOf(events)) told.push_back(seen.value);
  };
  while (!done.load()) take();
  editor.join();
  // Edits made after the loop's last block are still waiting; once the thread is joined, one more
  // block must bring them out.
  take();
  ASSERT_FALSE(told.empty());
  EXPECT_EQ(told.back(), static_cast<double>(kEdits % 128)) << "the newest value is told last";
}

TEST_F(ClapNotifications, ValuesAreRescannedOnTheMainThreadOnly) {
  plugin->RescanValues();
  EXPECT_EQ(host.rescans.load(), 1);
  std::thread other([&] { plugin->RescanValues(); });
  // Joined before the counters are read, so the call from the other thread is surely over.
  other.join();
  EXPECT_EQ(host.rescans.load(), 1) << "not from another thread";
  EXPECT_EQ(host.callbackRequests.load(), 1);
  host.plugin()->on_main_thread(host.plugin());
  EXPECT_EQ(host.rescans.load(), 2);
  // Nothing is pending any more, so the host's extra call must not cause another rescan.
  host.plugin()->on_main_thread(host.plugin());
  EXPECT_EQ(host.rescans.load(), 2) << "once per request";
}

TEST_F(ClapNotifications, TheEditorsSizeIsAskedOfTheHostsGui) {
  EXPECT_TRUE(plugin->ResizeView(615, 727));
  // A width of 0 is refused before the host hears of it, so the list below holds one size.
  EXPECT_FALSE(plugin->ResizeView(0, 10));
  EXPECT_EQ(host.Resizes(), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{615, 727}}));
  EXPECT_EQ(plugin->HostName(), "CLAP test host");
}

// The false makes ClapTestHost withhold its extensions, so the binding has to do without each of
// them.
TEST(ClapNotificationsWithoutHostExtensions, NothingIsAskedOfAHostThatOffersNone) {
  ClapTestHost host(&kInProcessEntry, false);
  ASSERT_NE(host.plugin(), nullptr);
  ClapPlugin* plugin = ClapPlugin::From(host.plugin());
  plugin->BeginEdit(kDrive);
  plugin->PerformEdit(kDrive, 0.5);
  plugin->EndEdit(kDrive);
  plugin->RescanValues();
  EXPECT_FALSE(plugin->ResizeView(500, 600));
  EXPECT_EQ(host.flushRequests.load() + host.rescans.load() + host.callbackRequests.load(), 0);
  ASSERT_TRUE(host.ActivateAndStart());
  ClapEventLists events;
  host.Process(events);
  // Gesture begin, value and gesture end: the edit waited although no flush could be asked for.
  EXPECT_EQ(ParamEventsOf(events).size(), 3u) << "still told in the next block";
}
}  // namespace
