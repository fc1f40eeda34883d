// Guards clap/ClapAbi.h against Debian's copy of the official CLAP 1.1 headers (dpf-source):
// every record both hold has the same size and field offsets, and every extension id, event
// type, flag and size constant the same value. The official headers are read here only.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "clap/ClapAbi.h"

// The official feature texts are macros, which would replace our names of the same spelling:
// ours are taken before those headers come in.
namespace ours {
// These must stay above the CLAP includes. Once the macro is defined,
// clap_abi::CLAP_PLUGIN_FEATURE_AUDIO_EFFECT would become clap_abi:: followed by a string literal
// and no longer compile. The pointers stay good after the name is replaced, so the id test below
// can still reach our texts. A new feature text needs a constant here as well as a row in texts.
constexpr const char* kAudioEffect = clap_abi::CLAP_PLUGIN_FEATURE_AUDIO_EFFECT;
constexpr const char* kNoteEffect = clap_abi::CLAP_PLUGIN_FEATURE_NOTE_EFFECT;
constexpr const char* kUtility = clap_abi::CLAP_PLUGIN_FEATURE_UTILITY;
constexpr const char* kStereo = clap_abi::CLAP_PLUGIN_FEATURE_STEREO;
}  // namespace ours

#include <clap/entry.h>
#include <clap/events.h>
#include <clap/ext/audio-ports.h>
#include <clap/ext/gui.h>
#include <clap/ext/latency.h>
#include <clap/ext/note-ports.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/ext/thread-check.h>
#include <clap/ext/timer-support.h>
#include <clap/plugin-factory.h>
#include <clap/plugin-features.h>
#include <clap/process.h>
#include <clap/stream.h>
#include <clap/string-sizes.h>

namespace {
// The record has to be a bare struct tag, because the same token is put after clap_abi:: for our
// copy and after :: for the official one. EXPECT rather than ASSERT lets one run report each
// record that differs, by the name streamed in.
#define EXPECT_SAME_SIZE(record) EXPECT_EQ(sizeof(clap_abi::record), sizeof(::record)) << #record
// This is a macro because offsetof needs the field as a token, which a function could not be
// given. A field missing from either copy therefore stops the build instead of failing the test.
#define EXPECT_SAME_OFFSET(record, field) \
  EXPECT_EQ(offsetof(clap_abi::record, field), offsetof(::record, field)) << #record "." #field

// Size and offsets are both needed. Swapping init and deinit in clap_plugin_entry would leave its
// size alone but change both offsets, while a field left off the end may change only the size. The
// first field of a record has no line, as it sits at offset 0 in any standard-layout struct. The
// byte figures below are for a 64-bit build with 8-byte pointers.
TEST(ClapAbiLayout, RecordsHaveTheOfficialSizesAndOffsets) {
  // Three 32-bit numbers: 12 bytes, with revision at 8. The entry, descriptor and host records
  // hold this one by value at their start, so a mistake here would shift their fields too.
  EXPECT_SAME_SIZE(clap_version);
  EXPECT_SAME_OFFSET(clap_version, revision);
  EXPECT_SAME_SIZE(clap_plugin_entry);
  // The version before it ends at byte 12, and pointer alignment pads that to 16, where init lies.
  EXPECT_SAME_OFFSET(clap_plugin_entry, init);
  EXPECT_SAME_OFFSET(clap_plugin_entry, deinit);
  EXPECT_SAME_OFFSET(clap_plugin_entry, get_factory);
  EXPECT_SAME_SIZE(clap_plugin_factory);
  EXPECT_SAME_OFFSET(clap_plugin_factory, get_plugin_descriptor);
  EXPECT_SAME_OFFSET(clap_plugin_factory, create_plugin);
  EXPECT_SAME_SIZE(clap_plugin_descriptor);
  // The padded version puts id at 16. Each later pointer adds 8, so features lies at 80 and the
  // record takes 88 bytes.
  EXPECT_SAME_OFFSET(clap_plugin_descriptor, id);
  EXPECT_SAME_OFFSET(clap_plugin_descriptor, name);
  EXPECT_SAME_OFFSET(clap_plugin_descriptor, vendor);
  EXPECT_SAME_OFFSET(clap_plugin_descriptor, url);
  EXPECT_SAME_OFFSET(clap_plugin_descriptor, manual_url);
  EXPECT_SAME_OFFSET(clap_plugin_descriptor, support_url);
  EXPECT_SAME_OFFSET(clap_plugin_descriptor, version);
  EXPECT_SAME_OFFSET(clap_plugin_descriptor, description);
  EXPECT_SAME_OFFSET(clap_plugin_descriptor, features);
  // A table of pointers that the host calls through by position: two slots in the wrong order
  // would still link and load, but run the wrong function. Twelve pointers make 96 bytes, with
  // on_main_thread at 88.
  EXPECT_SAME_SIZE(clap_plugin);
  EXPECT_SAME_OFFSET(clap_plugin, plugin_data);
  EXPECT_SAME_OFFSET(clap_plugin, init);
  EXPECT_SAME_OFFSET(clap_plugin, destroy);
  EXPECT_SAME_OFFSET(clap_plugin, activate);
  EXPECT_SAME_OFFSET(clap_plugin, deactivate);
  EXPECT_SAME_OFFSET(clap_plugin, start_processing);
  EXPECT_SAME_OFFSET(clap_plugin, stop_processing);
  EXPECT_SAME_OFFSET(clap_plugin, reset);
  EXPECT_SAME_OFFSET(clap_plugin, process);
  EXPECT_SAME_OFFSET(clap_plugin, get_extension);
  EXPECT_SAME_OFFSET(clap_plugin, on_main_thread);
  // The same kind of table in the other direction: the host fills it and the plug-in calls through
  // it.
  EXPECT_SAME_SIZE(clap_host);
  EXPECT_SAME_OFFSET(clap_host, host_data);
  EXPECT_SAME_OFFSET(clap_host, name);
  EXPECT_SAME_OFFSET(clap_host, vendor);
  EXPECT_SAME_OFFSET(clap_host, url);
  EXPECT_SAME_OFFSET(clap_host, version);
  EXPECT_SAME_OFFSET(clap_host, get_extension);
  EXPECT_SAME_OFFSET(clap_host, request_restart);
  EXPECT_SAME_OFFSET(clap_host, request_process);
  EXPECT_SAME_OFFSET(clap_host, request_callback);

  // Every event starts with this header, so its layout decides whether the reader can tell what
  // follows. After the 32-bit size come time at 4, the 16-bit space_id at 8 and type at 10, then
  // flags at 12, 16 bytes in all.
  EXPECT_SAME_SIZE(clap_event_header);
  EXPECT_SAME_OFFSET(clap_event_header, time);
  EXPECT_SAME_OFFSET(clap_event_header, space_id);
  EXPECT_SAME_OFFSET(clap_event_header, type);
  EXPECT_SAME_OFFSET(clap_event_header, flags);
  // Alignment leaves two gaps here: param_id ends at 20 but the cookie pointer starts at 24, and
  // key ends at 42 but the double value starts at 48. Fields of another width could fill such a
  // gap without changing the total of 56 bytes.
  EXPECT_SAME_SIZE(clap_event_param_value);
  EXPECT_SAME_OFFSET(clap_event_param_value, param_id);
  EXPECT_SAME_OFFSET(clap_event_param_value, cookie);
  EXPECT_SAME_OFFSET(clap_event_param_value, note_id);
  EXPECT_SAME_OFFSET(clap_event_param_value, port_index);
  EXPECT_SAME_OFFSET(clap_event_param_value, channel);
  EXPECT_SAME_OFFSET(clap_event_param_value, key);
  EXPECT_SAME_OFFSET(clap_event_param_value, value);
  EXPECT_SAME_SIZE(clap_event_param_gesture);
  EXPECT_SAME_OFFSET(clap_event_param_gesture, param_id);
  // The 16-byte header, a 2-byte port_index and three data bytes end at 21, which is rounded up to
  // 24. The size alone would not notice data moving within that slack; its offset of 18 does.
  EXPECT_SAME_SIZE(clap_event_midi);
  EXPECT_SAME_OFFSET(clap_event_midi, port_index);
  EXPECT_SAME_OFFSET(clap_event_midi, data);
  EXPECT_SAME_SIZE(clap_input_events);
  EXPECT_SAME_OFFSET(clap_input_events, size);
  EXPECT_SAME_OFFSET(clap_input_events, get);
  EXPECT_SAME_SIZE(clap_output_events);
  EXPECT_SAME_OFFSET(clap_output_events, try_push);

  // Buffers are handed over as arrays, so this size is also the step from one port to the next: a
  // wrong one would misread the second port onward even with the first port right.
  EXPECT_SAME_SIZE(clap_audio_buffer);
  EXPECT_SAME_OFFSET(clap_audio_buffer, data64);
  EXPECT_SAME_OFFSET(clap_audio_buffer, channel_count);
  EXPECT_SAME_OFFSET(clap_audio_buffer, latency);
  EXPECT_SAME_OFFSET(clap_audio_buffer, constant_mask);
  // The 64-bit steady time comes first, which puts frames_count at 8; four bytes of padding then
  // bring transport to 16.
  EXPECT_SAME_SIZE(clap_process);
  EXPECT_SAME_OFFSET(clap_process, frames_count);
  EXPECT_SAME_OFFSET(clap_process, transport);
  EXPECT_SAME_OFFSET(clap_process, audio_inputs);
  EXPECT_SAME_OFFSET(clap_process, audio_outputs);
  EXPECT_SAME_OFFSET(clap_process, audio_inputs_count);
  EXPECT_SAME_OFFSET(clap_process, audio_outputs_count);
  EXPECT_SAME_OFFSET(clap_process, in_events);
  EXPECT_SAME_OFFSET(clap_process, out_events);

  // The name is an array inside the record, so its length moves all that follows: with 256
  // characters from byte 4, flags lies at 260. A wrong CLAP_NAME_SIZE would show up here as well
  // as in the constants test.
  EXPECT_SAME_SIZE(clap_audio_port_info);
  EXPECT_SAME_OFFSET(clap_audio_port_info, name);
  EXPECT_SAME_OFFSET(clap_audio_port_info, flags);
  EXPECT_SAME_OFFSET(clap_audio_port_info, channel_count);
  EXPECT_SAME_OFFSET(clap_audio_port_info, port_type);
  EXPECT_SAME_OFFSET(clap_audio_port_info, in_place_pair);
  EXPECT_SAME_SIZE(clap_plugin_audio_ports);
  EXPECT_SAME_OFFSET(clap_plugin_audio_ports, get);
  EXPECT_SAME_SIZE(clap_note_port_info);
  EXPECT_SAME_OFFSET(clap_note_port_info, supported_dialects);
  EXPECT_SAME_OFFSET(clap_note_port_info, preferred_dialect);
  EXPECT_SAME_OFFSET(clap_note_port_info, name);
  EXPECT_SAME_SIZE(clap_plugin_note_ports);
  EXPECT_SAME_OFFSET(clap_plugin_note_ports, get);

  // Two arrays are embedded here, name from 16 and module from 272. With 256 and 1024 characters
  // they put min_value at 1296, so an error in either length moves the three doubles.
  EXPECT_SAME_SIZE(clap_param_info);
  EXPECT_SAME_OFFSET(clap_param_info, flags);
  EXPECT_SAME_OFFSET(clap_param_info, cookie);
  EXPECT_SAME_OFFSET(clap_param_info, name);
  EXPECT_SAME_OFFSET(clap_param_info, module);
  EXPECT_SAME_OFFSET(clap_param_info, min_value);
  EXPECT_SAME_OFFSET(clap_param_info, max_value);
  EXPECT_SAME_OFFSET(clap_param_info, default_value);
  EXPECT_SAME_SIZE(clap_plugin_params);
  EXPECT_SAME_OFFSET(clap_plugin_params, get_info);
  EXPECT_SAME_OFFSET(clap_plugin_params, get_value);
  EXPECT_SAME_OFFSET(clap_plugin_params, value_to_text);
  EXPECT_SAME_OFFSET(clap_plugin_params, text_to_value);
  EXPECT_SAME_OFFSET(clap_plugin_params, flush);
  EXPECT_SAME_SIZE(clap_host_params);
  EXPECT_SAME_OFFSET(clap_host_params, clear);
  EXPECT_SAME_OFFSET(clap_host_params, request_flush);

  EXPECT_SAME_SIZE(clap_istream);
  EXPECT_SAME_OFFSET(clap_istream, read);
  EXPECT_SAME_SIZE(clap_ostream);
  EXPECT_SAME_OFFSET(clap_ostream, write);
  EXPECT_SAME_SIZE(clap_plugin_state);
  EXPECT_SAME_OFFSET(clap_plugin_state, load);
  // One function pointer is the whole record, so its size is all there is to compare.
  EXPECT_SAME_SIZE(clap_host_state);

  // The handles share a union after the api pointer, so x11 and win32 both have offset 8. Making
  // them separate fields would move one of them and enlarge the record.
  EXPECT_SAME_SIZE(clap_window);
  EXPECT_SAME_OFFSET(clap_window, x11);
  EXPECT_SAME_OFFSET(clap_window, win32);
  // Three one-byte flags come first, then a byte of padding, so aspect_ratio_width lies at 4 and
  // the whole takes 12 bytes.
  EXPECT_SAME_SIZE(clap_gui_resize_hints);
  EXPECT_SAME_OFFSET(clap_gui_resize_hints, can_resize_vertically);
  EXPECT_SAME_OFFSET(clap_gui_resize_hints, preserve_aspect_ratio);
  EXPECT_SAME_OFFSET(clap_gui_resize_hints, aspect_ratio_width);
  EXPECT_SAME_OFFSET(clap_gui_resize_hints, aspect_ratio_height);
  EXPECT_SAME_SIZE(clap_plugin_gui);
  EXPECT_SAME_OFFSET(clap_plugin_gui, get_preferred_api);
  EXPECT_SAME_OFFSET(clap_plugin_gui, create);
  EXPECT_SAME_OFFSET(clap_plugin_gui, destroy);
  EXPECT_SAME_OFFSET(clap_plugin_gui, set_scale);
  EXPECT_SAME_OFFSET(clap_plugin_gui, get_size);
  EXPECT_SAME_OFFSET(clap_plugin_gui, can_resize);
  EXPECT_SAME_OFFSET(clap_plugin_gui, get_resize_hints);
  EXPECT_SAME_OFFSET(clap_plugin_gui, adjust_size);
  EXPECT_SAME_OFFSET(clap_plugin_gui, set_size);
  EXPECT_SAME_OFFSET(clap_plugin_gui, set_parent);
  EXPECT_SAME_OFFSET(clap_plugin_gui, set_transient);
  EXPECT_SAME_OFFSET(clap_plugin_gui, suggest_title);
  EXPECT_SAME_OFFSET(clap_plugin_gui, show);
  EXPECT_SAME_OFFSET(clap_plugin_gui, hide);
  EXPECT_SAME_SIZE(clap_host_gui);
  EXPECT_SAME_OFFSET(clap_host_gui, request_resize);
  EXPECT_SAME_OFFSET(clap_host_gui, request_show);
  EXPECT_SAME_OFFSET(clap_host_gui, request_hide);
  EXPECT_SAME_OFFSET(clap_host_gui, closed);

  // The records here without an offset line hold a single function pointer; those with two have
  // the second one checked.
  EXPECT_SAME_SIZE(clap_plugin_timer_support);
  EXPECT_SAME_SIZE(clap_host_timer_support);
  EXPECT_SAME_OFFSET(clap_host_timer_support, unregister_timer);
  EXPECT_SAME_SIZE(clap_plugin_latency);
  EXPECT_SAME_SIZE(clap_host_latency);
  EXPECT_SAME_SIZE(clap_host_thread_check);
  EXPECT_SAME_OFFSET(clap_host_thread_check, is_audio_thread);
}

// Layout can match while a constant differs, so values are compared separately. A constant added
// to clap_abi is covered only once it has a row in one of these tables.
TEST(ClapAbiLayout, IdsAndConstantsHaveTheOfficialValues) {
  struct Text {
    const char* ours;
    const char* official;
  };
  // The feature rows differ from the rest: ours come through the constants taken earlier, and the
  // official ones have no :: because they are macros that expand to literals.
  const Text texts[] = {
      {clap_abi::CLAP_PLUGIN_FACTORY_ID, ::CLAP_PLUGIN_FACTORY_ID},
      {clap_abi::CLAP_EXT_AUDIO_PORTS, ::CLAP_EXT_AUDIO_PORTS},
      {clap_abi::CLAP_PORT_STEREO, ::CLAP_PORT_STEREO},
      {clap_abi::CLAP_EXT_NOTE_PORTS, ::CLAP_EXT_NOTE_PORTS},
      {clap_abi::CLAP_EXT_PARAMS, ::CLAP_EXT_PARAMS},
      {clap_abi::CLAP_EXT_STATE, ::CLAP_EXT_STATE},
      {clap_abi::CLAP_EXT_GUI, ::CLAP_EXT_GUI},
      {clap_abi::CLAP_WINDOW_API_X11, ::CLAP_WINDOW_API_X11},
      {clap_abi::CLAP_WINDOW_API_WIN32, ::CLAP_WINDOW_API_WIN32},
      {clap_abi::CLAP_EXT_TIMER_SUPPORT, ::CLAP_EXT_TIMER_SUPPORT},
      {clap_abi::CLAP_EXT_LATENCY, ::CLAP_EXT_LATENCY},
      {clap_abi::CLAP_EXT_THREAD_CHECK, ::CLAP_EXT_THREAD_CHECK},
      {ours::kAudioEffect, CLAP_PLUGIN_FEATURE_AUDIO_EFFECT},
      {ours::kNoteEffect, CLAP_PLUGIN_FEATURE_NOTE_EFFECT},
      {ours::kUtility, CLAP_PLUGIN_FEATURE_UTILITY},
      {ours::kStereo, CLAP_PLUGIN_FEATURE_STEREO},
  };
  // Compares the characters, since the two copies of a text may have different addresses. A
  // failure prints both texts, so no name is needed.
  for (const Text& text : texts) EXPECT_STREQ(text.ours, text.official);

  struct Number {
    // Wide enough to keep both signed and unsigned 32-bit values apart: CLAP_INVALID_ID stays
    // 4294967295 and would not equal a -1 on the other side.
    long long ours;
    long long official;
    // Inside the loop a failure would show just two numbers, so each row carries the text that
    // tells which constant differs.
    const char* name;
  };
  const Number numbers[] = {
      {clap_abi::CLAP_NAME_SIZE, ::CLAP_NAME_SIZE, "CLAP_NAME_SIZE"},
      {clap_abi::CLAP_PATH_SIZE, ::CLAP_PATH_SIZE, "CLAP_PATH_SIZE"},
      {clap_abi::CLAP_INVALID_ID, ::CLAP_INVALID_ID, "CLAP_INVALID_ID"},
      {clap_abi::CLAP_CORE_EVENT_SPACE_ID, ::CLAP_CORE_EVENT_SPACE_ID, "CLAP_CORE_EVENT_SPACE_ID"},
      {clap_abi::CLAP_EVENT_IS_LIVE, ::CLAP_EVENT_IS_LIVE, "CLAP_EVENT_IS_LIVE"},
      {clap_abi::CLAP_EVENT_DONT_RECORD, ::CLAP_EVENT_DONT_RECORD, "CLAP_EVENT_DONT_RECORD"},
      {clap_abi::CLAP_EVENT_NOTE_ON, ::CLAP_EVENT_NOTE_ON, "CLAP_EVENT_NOTE_ON"},
      {clap_abi::CLAP_EVENT_NOTE_OFF, ::CLAP_EVENT_NOTE_OFF, "CLAP_EVENT_NOTE_OFF"},
      {clap_abi::CLAP_EVENT_NOTE_CHOKE, ::CLAP_EVENT_NOTE_CHOKE, "CLAP_EVENT_NOTE_CHOKE"},
      {clap_abi::CLAP_EVENT_NOTE_END, ::CLAP_EVENT_NOTE_END, "CLAP_EVENT_NOTE_END"},
      {clap_abi::CLAP_EVENT_NOTE_EXPRESSION, ::CLAP_EVENT_NOTE_EXPRESSION, "CLAP_EVENT_NOTE_EXPRESSION"},
      {clap_abi::CLAP_EVENT_PARAM_VALUE, ::CLAP_EVENT_PARAM_VALUE, "CLAP_EVENT_PARAM_VALUE"},
      {clap_abi::CLAP_EVENT_PARAM_MOD, ::CLAP_EVENT_PARAM_MOD, "CLAP_EVENT_PARAM_MOD"},
      {clap_abi::CLAP_EVENT_PARAM_GESTURE_BEGIN, ::CLAP_EVENT_PARAM_GESTURE_BEGIN, "CLAP_EVENT_PARAM_GESTURE_BEGIN"},
      {clap_abi::CLAP_EVENT_PARAM_GESTURE_END, ::CLAP_EVENT_PARAM_GESTURE_END, "CLAP_EVENT_PARAM_GESTURE_END"},
      {clap_abi::CLAP_EVENT_TRANSPORT, ::CLAP_EVENT_TRANSPORT, "CLAP_EVENT_TRANSPORT"},
      {clap_abi::CLAP_EVENT_MIDI, ::CLAP_EVENT_MIDI, "CLAP_EVENT_MIDI"},
      {clap_abi::CLAP_EVENT_MIDI_SYSEX, ::CLAP_EVENT_MIDI_SYSEX, "CLAP_EVENT_MIDI_SYSEX"},
      {clap_abi::CLAP_EVENT_MIDI2, ::CLAP_EVENT_MIDI2, "CLAP_EVENT_MIDI2"},
      {clap_abi::CLAP_PROCESS_ERROR, ::CLAP_PROCESS_ERROR, "CLAP_PROCESS_ERROR"},
      {clap_abi::CLAP_PROCESS_CONTINUE, ::CLAP_PROCESS_CONTINUE, "CLAP_PROCESS_CONTINUE"},
      {clap_abi::CLAP_PROCESS_CONTINUE_IF_NOT_QUIET, ::CLAP_PROCESS_CONTINUE_IF_NOT_QUIET, "CONTINUE_IF_NOT_QUIET"},
      {clap_abi::CLAP_PROCESS_TAIL, ::CLAP_PROCESS_TAIL, "CLAP_PROCESS_TAIL"},
      {clap_abi::CLAP_PROCESS_SLEEP, ::CLAP_PROCESS_SLEEP, "CLAP_PROCESS_SLEEP"},
      {clap_abi::CLAP_AUDIO_PORT_IS_MAIN, ::CLAP_AUDIO_PORT_IS_MAIN, "CLAP_AUDIO_PORT_IS_MAIN"},
      {clap_abi::CLAP_AUDIO_PORT_SUPPORTS_64BITS, ::CLAP_AUDIO_PORT_SUPPORTS_64BITS, "SUPPORTS_64BITS"},
      {clap_abi::CLAP_AUDIO_PORT_PREFERS_64BITS, ::CLAP_AUDIO_PORT_PREFERS_64BITS, "PREFERS_64BITS"},
      {clap_abi::CLAP_AUDIO_PORT_REQUIRES_COMMON_SAMPLE_SIZE, ::CLAP_AUDIO_PORT_REQUIRES_COMMON_SAMPLE_SIZE,
       "REQUIRES_COMMON_SAMPLE_SIZE"},
      {clap_abi::CLAP_NOTE_DIALECT_CLAP, ::CLAP_NOTE_DIALECT_CLAP, "CLAP_NOTE_DIALECT_CLAP"},
      {clap_abi::CLAP_NOTE_DIALECT_MIDI, ::CLAP_NOTE_DIALECT_MIDI, "CLAP_NOTE_DIALECT_MIDI"},
      {clap_abi::CLAP_NOTE_DIALECT_MIDI_MPE, ::CLAP_NOTE_DIALECT_MIDI_MPE, "CLAP_NOTE_DIALECT_MIDI_MPE"},
      {clap_abi::CLAP_NOTE_DIALECT_MIDI2, ::CLAP_NOTE_DIALECT_MIDI2, "CLAP_NOTE_DIALECT_MIDI2"},
      {clap_abi::CLAP_PARAM_IS_STEPPED, ::CLAP_PARAM_IS_STEPPED, "CLAP_PARAM_IS_STEPPED"},
      {clap_abi::CLAP_PARAM_IS_PERIODIC, ::CLAP_PARAM_IS_PERIODIC, "CLAP_PARAM_IS_PERIODIC"},
      {clap_abi::CLAP_PARAM_IS_HIDDEN, ::CLAP_PARAM_IS_HIDDEN, "CLAP_PARAM_IS_HIDDEN"},
      {clap_abi::CLAP_PARAM_IS_READONLY, ::CLAP_PARAM_IS_READONLY, "CLAP_PARAM_IS_READONLY"},
      {clap_abi::CLAP_PARAM_IS_BYPASS, ::CLAP_PARAM_IS_BYPASS, "CLAP_PARAM_IS_BYPASS"},
      {clap_abi::CLAP_PARAM_IS_AUTOMATABLE, ::CLAP_PARAM_IS_AUTOMATABLE, "CLAP_PARAM_IS_AUTOMATABLE"},
      {clap_abi::CLAP_PARAM_REQUIRES_PROCESS, ::CLAP_PARAM_REQUIRES_PROCESS, "CLAP_PARAM_REQUIRES_PROCESS"},
      {clap_abi::CLAP_PARAM_RESCAN_VALUES, ::CLAP_PARAM_RESCAN_VALUES, "CLAP_PARAM_RESCAN_VALUES"},
      {clap_abi::CLAP_PARAM_RESCAN_TEXT, ::CLAP_PARAM_RESCAN_TEXT, "CLAP_PARAM_RESCAN_TEXT"},
      {clap_abi::CLAP_PARAM_RESCAN_INFO, ::CLAP_PARAM_RESCAN_INFO, "CLAP_PARAM_RESCAN_INFO"},
      {clap_abi::CLAP_PARAM_RESCAN_ALL, ::CLAP_PARAM_RESCAN_ALL, "CLAP_PARAM_RESCAN_ALL"},
  };
  for (const Number& number : numbers) EXPECT_EQ(number.ours, number.official) << number.name;
  // Only the major number has to agree; minor and revision may differ between the two copies.
  EXPECT_EQ(clap_abi::CLAP_VERSION.major, ::CLAP_VERSION.major);
  // Our own compatibility check must accept the version we declare ourselves.
  EXPECT_TRUE(clap_abi::clap_version_is_compatible(clap_abi::CLAP_VERSION));
}
#undef EXPECT_SAME_SIZE
#undef EXPECT_SAME_OFFSET
}  // namespace
