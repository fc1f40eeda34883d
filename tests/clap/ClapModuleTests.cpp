// Guards the CLAP module as a host first meets it: the one export, the entry's and factory's
// calls in order, the descriptor, the extensions it offers and those it does not, and calls
// made out of order or with null pointers, answered without a crash and changing nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ClapTestHost.h"
#include "ProductVersion.h"

using namespace clap_abi;

namespace {
// Walks the built module's C interface from the outside in: entry, factory, plug-in record, then
// the extension tables that record hands out. The tests of the entry, the factory and misuse drive
// these records by hand, so they give back their own init calls with deinit; the other two let
// ClapTestHost make the plug-in and reach its tables through Ext. The module counts its init
// calls, so a count left standing could upset a later test that expects no factory before init.
class ClapModule : public ::testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body, which is why the bodies use the entry
  // without checking it again.
  void SetUp() override { ASSERT_NE(module.Entry(), nullptr) << "no clap_entry in " << ClapModuleFile::BuiltPath(); }
  ClapModuleFile module{ClapModuleFile::BuiltPath()};
};

// The count of inits runs 0, 2, 1, 0, stays at 0 after the surplus deinit, then goes 1 and 0; the
// factory must be there exactly while it is above 0.
TEST_F(ClapModule, TheEntryAnswersItsFactoryOnlyBetweenInitAndDeinit) {
  const clap_plugin_entry* entry = module.Entry();
  EXPECT_TRUE(clap_version_is_compatible(entry->clap_version));
  // The id is the right one, so only the missing init can make this null.
  EXPECT_EQ(entry->get_factory(CLAP_PLUGIN_FACTORY_ID), nullptr) << "before init";
  ASSERT_TRUE(entry->init("QuenMarzelController.clap"));
  ASSERT_TRUE(entry->init("QuenMarzelController.clap"));  // counted: a second host part may init too
  // Asked while the entry is initialised, so the null answers here come from the ids and not from
  // the count.
  EXPECT_EQ(entry->get_factory("clap.preset-discovery-factory"), nullptr);
  EXPECT_EQ(entry->get_factory(nullptr), nullptr);
  const auto* factory = static_cast<const clap_plugin_factory*>(entry->get_factory(CLAP_PLUGIN_FACTORY_ID));
  ASSERT_NE(factory, nullptr);
  entry->deinit();
  EXPECT_NE(entry->get_factory(CLAP_PLUGIN_FACTORY_ID), nullptr) << "one init still counts";
  entry->deinit();
  EXPECT_EQ(entry->get_factory(CLAP_PLUGIN_FACTORY_ID), nullptr) << "after the last deinit";
  // If this took the count to -1, the init below would only bring it back to 0 and the factory
  // would stay hidden.
  entry->deinit();  // one too many changes nothing
  ASSERT_TRUE(entry->init("QuenMarzelController.clap"));
  EXPECT_NE(entry->get_factory(CLAP_PLUGIN_FACTORY_ID), nullptr);
  entry->deinit();
}

// An empty path is enough for init here: the test expects the factory and its descriptor to work
// without a real one.
TEST_F(ClapModule, TheFactoryDescribesOnePlugInAndMakesItByItsIdOnly) {
  const clap_plugin_entry* entry = module.Entry();
  ASSERT_TRUE(entry->init(""));
  const auto* factory = static_cast<const clap_plugin_factory*>(entry->get_factory(CLAP_PLUGIN_FACTORY_ID));
  ASSERT_EQ(factory->get_plugin_count(factory), 1u);
  // With one plug-in the valid index is 0, so 1 is the first index past the end.
  EXPECT_EQ(factory->get_plugin_descriptor(factory, 1), nullptr);
  const clap_plugin_descriptor* descriptor = factory->get_plugin_descriptor(factory, 0);
  ASSERT_NE(descriptor, nullptr);
  EXPECT_TRUE(clap_version_is_compatible(descriptor->clap_version));
  EXPECT_STREQ(descriptor->id, "com.plumvane.quen-marzel-controller");
  EXPECT_STREQ(descriptor->name, "QUEN Marzel Controller");
  EXPECT_STREQ(descriptor->vendor, "Plumvane");
  EXPECT_STREQ(descriptor->version, QMC_VERSION_TEXT);
  std::vector<std::string> features;
  // The list has no length; a null pointer ends it, and without that end the loop would run past
  // the array. The comparison below also fixes the order of the features.
  for (const char* const* feature = descriptor->features; *feature; ++feature) features.emplace_back(*feature);
  EXPECT_EQ(features, (std::vector<std::string>{"audio-effect", "note-effect", "utility"}));
  for (const char* text : {descriptor->url, descriptor->manual_url, descriptor->support_url, descriptor->description})
    EXPECT_NE(text, nullptr) << "hosts read every text without checking";

  ClapTestHost good(nullptr);  // only for its host record
  // Each of these three calls has one wrong argument and the rest right, so each refusal has a
  // single cause: an unknown id, a null id, a null host.
  EXPECT_EQ(factory->create_plugin(factory, good.host(), "com.example.other"), nullptr);
  EXPECT_EQ(factory->create_plugin(factory, good.host(), nullptr), nullptr);
  EXPECT_EQ(factory->create_plugin(factory, nullptr, descriptor->id), nullptr);
  const clap_plugin* plugin = factory->create_plugin(factory, good.host(), descriptor->id);
  ASSERT_NE(plugin, nullptr);
  // Compares addresses, not texts: the plug-in must point at the very record the factory showed.
  EXPECT_EQ(plugin->desc, descriptor);
  // A host may drop a plug-in it never initialised, so destroy must not count on anything that
  // init sets up.
  plugin->destroy(plugin);  // destroyed without init
  entry->deinit();
}

// The tables are fetched from a plug-in that ClapTestHost made but that was never activated, so
// ports and latency must be known before activation.
TEST_F(ClapModule, OffersItsExtensionsWithTwoAudioPortsAndOneMidiPortEachWay) {
  ClapTestHost host(module.Entry());
  ASSERT_NE(host.plugin(), nullptr);
  // Ext is asked for void because only the presence of each table matters in this loop.
  for (const char* id : {CLAP_EXT_AUDIO_PORTS, CLAP_EXT_NOTE_PORTS, CLAP_EXT_PARAMS, CLAP_EXT_STATE, CLAP_EXT_GUI,
                         CLAP_EXT_LATENCY})
    EXPECT_NE(host.Ext<void>(id), nullptr) << id;
  EXPECT_EQ(host.Ext<void>("clap.voice-info"), nullptr);
  EXPECT_EQ(host.Ext<void>(nullptr), nullptr);

  const auto* audio = host.Ext<clap_plugin_audio_ports>(CLAP_EXT_AUDIO_PORTS);
  for (bool isInput : {true, false}) {
    ASSERT_EQ(audio->count(host.plugin(), isInput), 1u);
    clap_audio_port_info info = {};
    // Index 0 is the one valid port; further down index 1, the first past the count, and a null
    // record must both be refused.
    ASSERT_TRUE(audio->get(host.plugin(), 0, isInput, &info));
    EXPECT_EQ(info.channel_count, 2u);
    EXPECT_STREQ(info.port_type, CLAP_PORT_STEREO);
    EXPECT_EQ(info.in_place_pair, 0u) << "processing in place is allowed";
    EXPECT_TRUE(info.flags & CLAP_AUDIO_PORT_IS_MAIN);
    EXPECT_TRUE(info.flags & CLAP_AUDIO_PORT_SUPPORTS_64BITS);
    EXPECT_FALSE(audio->get(host.plugin(), 1, isInput, &info));
    EXPECT_FALSE(audio->get(host.plugin(), 0, isInput, nullptr));
  }
  const auto* notes = host.Ext<clap_plugin_note_ports>(CLAP_EXT_NOTE_PORTS);
  for (bool isInput : {true, false}) {
    ASSERT_EQ(notes->count(host.plugin(), isInput), 1u);
    clap_note_port_info info = {};
    ASSERT_TRUE(notes->get(host.plugin(), 0, isInput, &info));
    EXPECT_EQ(info.preferred_dialect, CLAP_NOTE_DIALECT_MIDI);
    // The supported dialects are a set of bits, so equality, unlike a test of one bit, proves that
    // no other dialect is offered beside MIDI.
    EXPECT_EQ(info.supported_dialects, CLAP_NOTE_DIALECT_MIDI);
    EXPECT_FALSE(notes->get(host.plugin(), 1, isInput, &info));
  }
  EXPECT_EQ(host.Ext<clap_plugin_latency>(CLAP_EXT_LATENCY)->get(host.plugin()), 0u);
}

// Positions and ids differ here: get_info takes a position from 0 to 24, while the other calls
// take the id, which skips the spacers. Id 1 is a spacer, so position 1 already holds a higher id.
TEST_F(ClapModule, ListsTheUnitsControlsWithStepsAndTextsAsVst2ShowsThem) {
  ClapTestHost host(module.Entry());
  ASSERT_NE(host.plugin(), nullptr);
  const auto* params = host.Ext<clap_plugin_params>(CLAP_EXT_PARAMS);
  ASSERT_EQ(params->count(host.plugin()), 25u) << "33 controls less 8 spacers";
  std::vector<clap_id> ids;
  for (std::uint32_t i = 0; i < params->count(host.plugin()); ++i) {
    clap_param_info info = {};
    ASSERT_TRUE(params->get_info(host.plugin(), i, &info));
    ids.push_back(info.id);
    EXPECT_TRUE(info.flags & CLAP_PARAM_IS_STEPPED) << info.name;
    EXPECT_TRUE(info.flags & CLAP_PARAM_IS_AUTOMATABLE) << info.name;
    EXPECT_GT(std::strlen(info.name), 0u);
    EXPECT_LT(info.min_value, info.max_value) << info.name;
    EXPECT_GE(info.default_value, info.min_value);
    EXPECT_LE(info.default_value, info.max_value);
  }
  // The strict comparison also rules out two parameters with the same id.
  for (std::size_t i = 1; i < ids.size(); ++i) EXPECT_LT(ids[i - 1], ids[i]) << "VST2 indexes, in order";
  EXPECT_EQ(ids.front(), 0u);
  clap_param_info info = {};
  ASSERT_TRUE(params->get_info(host.plugin(), 0, &info));
  EXPECT_STREQ(info.name, "MIDI Channel");
  EXPECT_EQ(info.min_value, 1.0);
  EXPECT_EQ(info.max_value, 16.0);
  EXPECT_FALSE(params->get_info(host.plugin(), 25, &info));
  EXPECT_FALSE(params->get_info(host.plugin(), 0, nullptr));

  struct TextCase {
    clap_id id;
    double plain;
    const char* text;
  };
  // Each row is checked both ways: 2.0 on id 4 must read "HP", and "HP" must read back as 2.0.
  // Rows with numbers show that whole values carry no decimals.
  const TextCase texts[] = {{4, 2.0, "HP"}, {4, 0.0, "LP"}, {6, 64.0, "64"}, {0, 3.0, "3"}};
  for (const TextCase& c : texts) {
    char display[CLAP_NAME_SIZE] = {};
    ASSERT_TRUE(params->value_to_text(host.plugin(), c.id, c.plain, display, sizeof display)) << c.text;
    EXPECT_STREQ(display, c.text);
    // Starts at -1, which is no row's value, so a call that returns true without writing is
    // caught.
    double back = -1.0;
    ASSERT_TRUE(params->text_to_value(host.plugin(), c.id, c.text, &back)) << c.text;
    EXPECT_DOUBLE_EQ(back, c.plain) << c.text;
  }
  // Filled with x so that the terminator has to be written by the call: "HP" needs three bytes,
  // two are given, and 'H' plus the zero remain.
  char small[2] = {'x', 'x'};
  ASSERT_TRUE(params->value_to_text(host.plugin(), 4, 2.0, small, sizeof small));
  EXPECT_STREQ(small, "H") << "cut to the buffer, always terminated";
  double value = 0.0;
  EXPECT_FALSE(params->text_to_value(host.plugin(), 4, "XX", &value));
  EXPECT_FALSE(params->text_to_value(host.plugin(), 1, "1", &value)) << "a spacer is no parameter";
  EXPECT_FALSE(params->text_to_value(host.plugin(), 6, nullptr, &value));
  EXPECT_FALSE(params->value_to_text(host.plugin(), 6, 1.0, nullptr, 10));
  // A size of 0 leaves no room even for the terminator, so it is refused and not cut.
  EXPECT_FALSE(params->value_to_text(host.plugin(), 6, 1.0, small, 0));
  EXPECT_FALSE(params->get_value(host.plugin(), 1, &value));
  EXPECT_FALSE(params->get_value(host.plugin(), 999, &value));
  EXPECT_FALSE(params->get_value(host.plugin(), 6, nullptr));
  ASSERT_TRUE(params->get_value(host.plugin(), 0, &value));
  EXPECT_EQ(value, 1.0) << "MIDI channel 1 by default";
}

// Follows one plug-in through its life and makes wrong calls at each stage; the right calls in
// between show that the wrong ones left its state alone.
TEST_F(ClapModule, CallsOutOfOrderOrWithNullPointersAreAnsweredAndChangeNothing) {
  const clap_plugin_entry* entry = module.Entry();
  ASSERT_TRUE(entry->init(""));
  const auto* factory = static_cast<const clap_plugin_factory*>(entry->get_factory(CLAP_PLUGIN_FACTORY_ID));
  ClapTestHost hostRecord(nullptr);
  const clap_plugin* plugin = factory->create_plugin(factory, hostRecord.host(), "com.plumvane.quen-marzel-controller");
  ASSERT_NE(plugin, nullptr);
  // Before init: nothing works, nothing breaks.
  clap_process process = {};
  // The same kind of arguments is good later on, so it is the missing init that refuses them.
  EXPECT_FALSE(plugin->activate(plugin, 44100.0, 1, 256));
  EXPECT_FALSE(plugin->start_processing(plugin));
  EXPECT_EQ(plugin->process(plugin, &process), CLAP_PROCESS_ERROR);
  const auto* params = static_cast<const clap_plugin_params*>(plugin->get_extension(plugin, CLAP_EXT_PARAMS));
  ASSERT_NE(params, nullptr);
  // The table can be had before init, but it lists nothing yet.
  EXPECT_EQ(params->count(plugin), 0u);
  params->flush(plugin, nullptr, nullptr);
  const auto* state = static_cast<const clap_plugin_state*>(plugin->get_extension(plugin, CLAP_EXT_STATE));
  ClapMemoryStreams streams;
  EXPECT_FALSE(state->save(plugin, &streams.ostream));
  const auto* gui = static_cast<const clap_plugin_gui*>(plugin->get_extension(plugin, CLAP_EXT_GUI));
  EXPECT_FALSE(gui->create(plugin, CLAP_WINDOW_API_X11, false));
  // These two return nothing, so surviving them is the check, together with the init that must
  // still succeed below.
  plugin->deactivate(plugin);
  plugin->stop_processing(plugin);

  ASSERT_TRUE(plugin->init(plugin));
  EXPECT_FALSE(plugin->init(plugin)) << "a second init";
  EXPECT_EQ(plugin->process(plugin, &process), CLAP_PROCESS_ERROR) << "process before activate";
  EXPECT_EQ(plugin->process(plugin, nullptr), CLAP_PROCESS_ERROR);
  EXPECT_FALSE(plugin->start_processing(plugin)) << "start before activate";
  EXPECT_FALSE(plugin->activate(plugin, 0.0, 1, 256)) << "no sample rate";
  EXPECT_FALSE(plugin->activate(plugin, -1.0, 1, 256));
  ASSERT_TRUE(plugin->activate(plugin, 48000.0, 1, 0)) << "no block size named: the plug-in picks one";
  EXPECT_FALSE(plugin->activate(plugin, 48000.0, 1, 256)) << "a second activate";
  ASSERT_TRUE(plugin->start_processing(plugin));
  // A process call with no buffers, no event lists and no frames.
  EXPECT_EQ(plugin->process(plugin, &process), CLAP_PROCESS_CONTINUE);
  // Null records and foreign records.
  EXPECT_EQ(plugin->process(nullptr, &process), CLAP_PROCESS_ERROR);
  // The copy keeps every field but init, plugin_data included, so the module cannot tell it from
  // its own by plugin_data alone.
  clap_plugin foreign = *plugin;
  foreign.init = [](const clap_plugin*) { return true; };
  EXPECT_EQ(plugin->process(&foreign, &process), CLAP_PROCESS_ERROR) << "a record not made by the module";
  EXPECT_EQ(params->count(nullptr), 0u);
  EXPECT_EQ(plugin->get_extension(nullptr, CLAP_EXT_PARAMS), nullptr);
  plugin->on_main_thread(nullptr);
  plugin->reset(plugin);
  // Destroyed while active and processing: the module winds down itself.
  const auto destroy = plugin->destroy;  // the record goes with the plug-in
  destroy(plugin);
  destroy(nullptr);
  // Comes last, since the plug-in has to be gone before its entry is closed.
  entry->deinit();
}
}  // namespace
