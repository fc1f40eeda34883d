// Our own description of the CLAP 1.x binary interface, as far as this plug-in uses it: the
// entry, the plug-in factory, the plug-in and host records, events, the process call, and the
// extensions audio-ports, note-ports, params, state, gui, timer-support, posix-fd-support,
// latency and thread-check. Names follow the published C records; they live in a namespace so
// a test can hold them beside another copy. Each function pointer carries its thread and state:
// "main" is the host's main thread, "audio" the thread making the process call.
// The static_asserts at the end pin sizes and offsets for 64-bit builds and for 32-bit Windows
// (the only 32-bit target: there a double inside a record is aligned to 8 bytes).
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
#define CLAP_ABI __cdecl
#define QMC_CLAP_EXPORT __declspec(dllexport)
#else
#define CLAP_ABI
#define QMC_CLAP_EXPORT __attribute__((visibility("default")))
#endif

namespace clap_abi {
extern "C" {

typedef std::uint32_t clap_id;
constexpr clap_id CLAP_INVALID_ID = UINT32_MAX;

// Buffer sizes of the texts the host hands us to fill.
enum : std::uint32_t { CLAP_NAME_SIZE = 256, CLAP_PATH_SIZE = 1024 };

struct clap_version {
  std::uint32_t major;
  std::uint32_t minor;
  std::uint32_t revision;
};
typedef clap_version clap_version_t;
// The version this plug-in is written against; a host of any 1.x takes it.
constexpr clap_version CLAP_VERSION = {1, 1, 1};
constexpr bool clap_version_is_compatible(const clap_version& version) { return version.major >= 1; }

// ---- Entry and factory.

// The module's one export, named clap_entry.
struct clap_plugin_entry {
  clap_version_t clap_version;
  bool(CLAP_ABI* init)(const char* plugin_path);                // [main, once before anything else]
  void(CLAP_ABI* deinit)(void);                                 // [main, once after everything]
  const void*(CLAP_ABI* get_factory)(const char* factory_id);  // [any thread, between init and deinit]
};

constexpr const char CLAP_PLUGIN_FACTORY_ID[] = "clap.plugin-factory";

struct clap_plugin_descriptor {
  clap_version_t clap_version;
  const char* id;  // reverse-domain, stable forever
  const char* name;
  const char* vendor;
  const char* url;
  const char* manual_url;
  const char* support_url;
  const char* version;
  const char* description;
  const char* const* features;  // null-terminated
};

// Feature texts of the descriptor.
constexpr const char CLAP_PLUGIN_FEATURE_AUDIO_EFFECT[] = "audio-effect";
constexpr const char CLAP_PLUGIN_FEATURE_NOTE_EFFECT[] = "note-effect";
constexpr const char CLAP_PLUGIN_FEATURE_UTILITY[] = "utility";
constexpr const char CLAP_PLUGIN_FEATURE_STEREO[] = "stereo";

struct clap_host;
struct clap_plugin;

struct clap_plugin_factory {
  std::uint32_t(CLAP_ABI* get_plugin_count)(const clap_plugin_factory* factory);  // [thread-safe]
  // Null for an index out of range. [thread-safe]
  const clap_plugin_descriptor*(CLAP_ABI* get_plugin_descriptor)(const clap_plugin_factory* factory,
                                                                 std::uint32_t index);
  // The new plug-in, not yet initialised; null for an unknown id. [thread-safe]
  const clap_plugin*(CLAP_ABI* create_plugin)(const clap_plugin_factory* factory, const clap_host* host,
                                              const char* plugin_id);
};

// ---- Events.

struct clap_event_header {
  std::uint32_t size;  // of the whole event
  std::uint32_t time;  // frame in the block
  std::uint16_t space_id;
  std::uint16_t type;
  std::uint32_t flags;
};
constexpr std::uint16_t CLAP_CORE_EVENT_SPACE_ID = 0;
enum : std::uint32_t { CLAP_EVENT_IS_LIVE = 1 << 0, CLAP_EVENT_DONT_RECORD = 1 << 1 };
enum : std::uint16_t {
  CLAP_EVENT_NOTE_ON = 0,
  CLAP_EVENT_NOTE_OFF = 1,
  CLAP_EVENT_NOTE_CHOKE = 2,
  CLAP_EVENT_NOTE_END = 3,
  CLAP_EVENT_NOTE_EXPRESSION = 4,
  CLAP_EVENT_PARAM_VALUE = 5,
  CLAP_EVENT_PARAM_MOD = 6,
  CLAP_EVENT_PARAM_GESTURE_BEGIN = 7,
  CLAP_EVENT_PARAM_GESTURE_END = 8,
  CLAP_EVENT_TRANSPORT = 9,
  CLAP_EVENT_MIDI = 10,
  CLAP_EVENT_MIDI_SYSEX = 11,
  CLAP_EVENT_MIDI2 = 12,
};

struct clap_event_param_value {
  clap_event_header header;
  clap_id param_id;
  void* cookie;
  std::int32_t note_id;  // -1: not per note
  std::int16_t port_index;
  std::int16_t channel;
  std::int16_t key;
  double value;  // plain value
};

struct clap_event_param_gesture {
  clap_event_header header;
  clap_id param_id;
};

struct clap_event_midi {
  clap_event_header header;
  std::uint16_t port_index;
  std::uint8_t data[3];
};

struct clap_event_transport;  // read by nobody here

struct clap_input_events {
  void* ctx;
  std::uint32_t(CLAP_ABI* size)(const clap_input_events* list);  // [audio or main, as the call that hands it]
  // Events in time order; null for an index out of range. [as size]
  const clap_event_header*(CLAP_ABI* get)(const clap_input_events* list, std::uint32_t index);
};

struct clap_output_events {
  void* ctx;
  // False when the host took nothing. [as the call that hands the list]
  bool(CLAP_ABI* try_push)(const clap_output_events* list, const clap_event_header* event);
};

// ---- Process.

struct clap_audio_buffer {
  float** data32;
  double** data64;
  std::uint32_t channel_count;
  std::uint32_t latency;
  std::uint64_t constant_mask;
};

struct clap_process {
  std::int64_t steady_time;  // -1 when unknown
  std::uint32_t frames_count;
  const clap_event_transport* transport;
  const clap_audio_buffer* audio_inputs;
  clap_audio_buffer* audio_outputs;
  std::uint32_t audio_inputs_count;
  std::uint32_t audio_outputs_count;
  const clap_input_events* in_events;
  const clap_output_events* out_events;
};

typedef std::int32_t clap_process_status;
enum : clap_process_status {
  CLAP_PROCESS_ERROR = 0,
  CLAP_PROCESS_CONTINUE = 1,
  CLAP_PROCESS_CONTINUE_IF_NOT_QUIET = 2,
  CLAP_PROCESS_TAIL = 3,
  CLAP_PROCESS_SLEEP = 4,
};

// ---- The plug-in and the host.
//
// Call order: create_plugin ─▶ init ─▶ [activate ─▶ [start_processing ─▶ process* ─▶
// stop_processing]* ─▶ deactivate]* ─▶ destroy.

struct clap_plugin {
  const clap_plugin_descriptor* desc;
  void* plugin_data;
  bool(CLAP_ABI* init)(const clap_plugin* plugin);      // [main, once after create]
  void(CLAP_ABI* destroy)(const clap_plugin* plugin);   // [main, inactive]
  bool(CLAP_ABI* activate)(const clap_plugin* plugin, double sample_rate, std::uint32_t min_frames_count,
                           std::uint32_t max_frames_count);  // [main, inactive]
  void(CLAP_ABI* deactivate)(const clap_plugin* plugin);     // [main, active]
  bool(CLAP_ABI* start_processing)(const clap_plugin* plugin);  // [audio, active, not processing]
  void(CLAP_ABI* stop_processing)(const clap_plugin* plugin);   // [audio, active, processing]
  void(CLAP_ABI* reset)(const clap_plugin* plugin);             // [audio, active]
  clap_process_status(CLAP_ABI* process)(const clap_plugin* plugin,
                                         const clap_process* process);  // [audio, active, processing]
  const void*(CLAP_ABI* get_extension)(const clap_plugin* plugin, const char* id);  // [thread-safe]
  void(CLAP_ABI* on_main_thread)(const clap_plugin* plugin);  // [main] after host request_callback
};

struct clap_host {
  clap_version_t clap_version;
  void* host_data;
  const char* name;
  const char* vendor;
  const char* url;
  const char* version;
  const void*(CLAP_ABI* get_extension)(const clap_host* host, const char* extension_id);  // [thread-safe]
  void(CLAP_ABI* request_restart)(const clap_host* host);   // [thread-safe]
  void(CLAP_ABI* request_process)(const clap_host* host);   // [thread-safe] activate and process
  void(CLAP_ABI* request_callback)(const clap_host* host);  // [thread-safe] call on_main_thread
};

// ---- Extension: audio ports.

constexpr const char CLAP_EXT_AUDIO_PORTS[] = "clap.audio-ports";
constexpr const char CLAP_PORT_STEREO[] = "stereo";
enum : std::uint32_t {
  CLAP_AUDIO_PORT_IS_MAIN = 1 << 0,
  CLAP_AUDIO_PORT_SUPPORTS_64BITS = 1 << 1,
  CLAP_AUDIO_PORT_PREFERS_64BITS = 1 << 2,
  CLAP_AUDIO_PORT_REQUIRES_COMMON_SAMPLE_SIZE = 1 << 3,
};

struct clap_audio_port_info {
  clap_id id;
  char name[CLAP_NAME_SIZE];
  std::uint32_t flags;
  std::uint32_t channel_count;
  const char* port_type;
  clap_id in_place_pair;  // CLAP_INVALID_ID: none
};

struct clap_plugin_audio_ports {
  std::uint32_t(CLAP_ABI* count)(const clap_plugin* plugin, bool is_input);  // [main]
  bool(CLAP_ABI* get)(const clap_plugin* plugin, std::uint32_t index, bool is_input,
                      clap_audio_port_info* info);  // [main]
};

// ---- Extension: note ports.

constexpr const char CLAP_EXT_NOTE_PORTS[] = "clap.note-ports";
enum : std::uint32_t {
  CLAP_NOTE_DIALECT_CLAP = 1 << 0,
  CLAP_NOTE_DIALECT_MIDI = 1 << 1,
  CLAP_NOTE_DIALECT_MIDI_MPE = 1 << 2,
  CLAP_NOTE_DIALECT_MIDI2 = 1 << 3,
};

struct clap_note_port_info {
  clap_id id;
  std::uint32_t supported_dialects;
  std::uint32_t preferred_dialect;
  char name[CLAP_NAME_SIZE];
};

struct clap_plugin_note_ports {
  std::uint32_t(CLAP_ABI* count)(const clap_plugin* plugin, bool is_input);  // [main]
  bool(CLAP_ABI* get)(const clap_plugin* plugin, std::uint32_t index, bool is_input,
                      clap_note_port_info* info);  // [main]
};

// ---- Extension: parameters.

constexpr const char CLAP_EXT_PARAMS[] = "clap.params";
enum : std::uint32_t {
  CLAP_PARAM_IS_STEPPED = 1 << 0,
  CLAP_PARAM_IS_PERIODIC = 1 << 1,
  CLAP_PARAM_IS_HIDDEN = 1 << 2,
  CLAP_PARAM_IS_READONLY = 1 << 3,
  CLAP_PARAM_IS_BYPASS = 1 << 4,
  CLAP_PARAM_IS_AUTOMATABLE = 1 << 5,
  CLAP_PARAM_REQUIRES_PROCESS = 1 << 15,
};
enum : std::uint32_t {
  CLAP_PARAM_RESCAN_VALUES = 1 << 0,
  CLAP_PARAM_RESCAN_TEXT = 1 << 1,
  CLAP_PARAM_RESCAN_INFO = 1 << 2,
  CLAP_PARAM_RESCAN_ALL = 1 << 3,
};

struct clap_param_info {
  clap_id id;
  std::uint32_t flags;
  void* cookie;
  char name[CLAP_NAME_SIZE];
  char module[CLAP_PATH_SIZE];  // a group path, "Filter"
  double min_value;             // plain values
  double max_value;
  double default_value;
};

struct clap_plugin_params {
  std::uint32_t(CLAP_ABI* count)(const clap_plugin* plugin);  // [main]
  bool(CLAP_ABI* get_info)(const clap_plugin* plugin, std::uint32_t param_index,
                           clap_param_info* param_info);  // [main]
  bool(CLAP_ABI* get_value)(const clap_plugin* plugin, clap_id param_id, double* value);  // [main]
  bool(CLAP_ABI* value_to_text)(const clap_plugin* plugin, clap_id param_id, double value, char* display,
                                std::uint32_t size);  // [main]
  bool(CLAP_ABI* text_to_value)(const clap_plugin* plugin, clap_id param_id, const char* display,
                                double* value);  // [main]
  // Parameter changes while not processing. [active ? audio : main], never during process
  void(CLAP_ABI* flush)(const clap_plugin* plugin, const clap_input_events* in, const clap_output_events* out);
};

struct clap_host_params {
  void(CLAP_ABI* rescan)(const clap_host* host, std::uint32_t flags);                 // [main]
  void(CLAP_ABI* clear)(const clap_host* host, clap_id param_id, std::uint32_t flags);  // [main]
  void(CLAP_ABI* request_flush)(const clap_host* host);  // [thread-safe, not the audio thread]
};

// ---- Extension: state.

constexpr const char CLAP_EXT_STATE[] = "clap.state";

struct clap_istream {
  void* ctx;
  // Bytes read, 0 at the end, -1 on error; may be fewer than asked for. [as the caller]
  std::int64_t(CLAP_ABI* read)(const clap_istream* stream, void* buffer, std::uint64_t size);
};

struct clap_ostream {
  void* ctx;
  // Bytes written, -1 on error; may be fewer than asked for. [as the caller]
  std::int64_t(CLAP_ABI* write)(const clap_ostream* stream, const void* buffer, std::uint64_t size);
};

struct clap_plugin_state {
  bool(CLAP_ABI* save)(const clap_plugin* plugin, const clap_ostream* stream);  // [main]
  bool(CLAP_ABI* load)(const clap_plugin* plugin, const clap_istream* stream);  // [main]
};

struct clap_host_state {
  void(CLAP_ABI* mark_dirty)(const clap_host* host);  // [main]
};

// ---- Extension: gui.
//
// Call order: is_api_supported ─▶ create ─▶ set_scale? ─▶ get_size ─▶ set_parent ─▶ show ─▶
// [set_size | hide | show]* ─▶ destroy.

constexpr const char CLAP_EXT_GUI[] = "clap.gui";
constexpr const char CLAP_WINDOW_API_WIN32[] = "win32";
constexpr const char CLAP_WINDOW_API_X11[] = "x11";

struct clap_window {
  const char* api;
  union {
    void* cocoa;
    unsigned long x11;
    void* win32;
    void* ptr;
    std::uintptr_t uptr;
  };
};

struct clap_gui_resize_hints {
  bool can_resize_horizontally;
  bool can_resize_vertically;
  bool preserve_aspect_ratio;
  std::uint32_t aspect_ratio_width;
  std::uint32_t aspect_ratio_height;
};

struct clap_plugin_gui {
  bool(CLAP_ABI* is_api_supported)(const clap_plugin* plugin, const char* api, bool is_floating);  // [main]
  bool(CLAP_ABI* get_preferred_api)(const clap_plugin* plugin, const char** api, bool* is_floating);  // [main]
  bool(CLAP_ABI* create)(const clap_plugin* plugin, const char* api, bool is_floating);  // [main]
  void(CLAP_ABI* destroy)(const clap_plugin* plugin);                                   // [main]
  bool(CLAP_ABI* set_scale)(const clap_plugin* plugin, double scale);                   // [main]
  bool(CLAP_ABI* get_size)(const clap_plugin* plugin, std::uint32_t* width, std::uint32_t* height);  // [main]
  bool(CLAP_ABI* can_resize)(const clap_plugin* plugin);  // [main]
  bool(CLAP_ABI* get_resize_hints)(const clap_plugin* plugin, clap_gui_resize_hints* hints);  // [main]
  bool(CLAP_ABI* adjust_size)(const clap_plugin* plugin, std::uint32_t* width, std::uint32_t* height);  // [main]
  bool(CLAP_ABI* set_size)(const clap_plugin* plugin, std::uint32_t width, std::uint32_t height);  // [main]
  bool(CLAP_ABI* set_parent)(const clap_plugin* plugin, const clap_window* window);     // [main]
  bool(CLAP_ABI* set_transient)(const clap_plugin* plugin, const clap_window* window);  // [main]
  void(CLAP_ABI* suggest_title)(const clap_plugin* plugin, const char* title);          // [main]
  bool(CLAP_ABI* show)(const clap_plugin* plugin);                                      // [main]
  bool(CLAP_ABI* hide)(const clap_plugin* plugin);                                      // [main]
};

struct clap_host_gui {
  void(CLAP_ABI* resize_hints_changed)(const clap_host* host);  // [thread-safe]
  // True when accepted; off the main thread only acknowledged. [thread-safe]
  bool(CLAP_ABI* request_resize)(const clap_host* host, std::uint32_t width, std::uint32_t height);
  bool(CLAP_ABI* request_show)(const clap_host* host);                // [thread-safe]
  bool(CLAP_ABI* request_hide)(const clap_host* host);                // [thread-safe]
  void(CLAP_ABI* closed)(const clap_host* host, bool was_destroyed);  // [thread-safe]
};

// ---- Extension: timer support (the host's main loop calls us back).

constexpr const char CLAP_EXT_TIMER_SUPPORT[] = "clap.timer-support";

struct clap_plugin_timer_support {
  void(CLAP_ABI* on_timer)(const clap_plugin* plugin, clap_id timer_id);  // [main]
};

struct clap_host_timer_support {
  bool(CLAP_ABI* register_timer)(const clap_host* host, std::uint32_t period_ms, clap_id* timer_id);  // [main]
  bool(CLAP_ABI* unregister_timer)(const clap_host* host, clap_id timer_id);                          // [main]
};

// ---- Extension: POSIX file descriptors watched by the host's main loop.

constexpr const char CLAP_EXT_POSIX_FD_SUPPORT[] = "clap.posix-fd-support";
typedef std::uint32_t clap_posix_fd_flags;
enum : clap_posix_fd_flags { CLAP_POSIX_FD_READ = 1 << 0, CLAP_POSIX_FD_WRITE = 1 << 1, CLAP_POSIX_FD_ERROR = 1 << 2 };

struct clap_plugin_posix_fd_support {
  void(CLAP_ABI* on_fd)(const clap_plugin* plugin, int fd, clap_posix_fd_flags flags);  // [main]
};

struct clap_host_posix_fd_support {
  bool(CLAP_ABI* register_fd)(const clap_host* host, int fd, clap_posix_fd_flags flags);  // [main]
  bool(CLAP_ABI* modify_fd)(const clap_host* host, int fd, clap_posix_fd_flags flags);    // [main]
  bool(CLAP_ABI* unregister_fd)(const clap_host* host, int fd);                           // [main]
};

// ---- Extension: latency.

constexpr const char CLAP_EXT_LATENCY[] = "clap.latency";

struct clap_plugin_latency {
  std::uint32_t(CLAP_ABI* get)(const clap_plugin* plugin);  // [main, active]
};

struct clap_host_latency {
  void(CLAP_ABI* changed)(const clap_host* host);  // [main]
};

// ---- Extension: thread check (offered by the host).

constexpr const char CLAP_EXT_THREAD_CHECK[] = "clap.thread-check";

struct clap_host_thread_check {
  bool(CLAP_ABI* is_main_thread)(const clap_host* host);   // [thread-safe]
  bool(CLAP_ABI* is_audio_thread)(const clap_host* host);  // [thread-safe]
};

}  // extern "C"

// ---- Layout checks: these records cross the host boundary byte for byte.
namespace layout {
constexpr std::size_t kPtr = sizeof(void*);
constexpr bool k64 = kPtr == 8;
#if !defined(_WIN32)
static_assert(k64, "32-bit builds are for Windows only: its records align doubles to 8 bytes");
#endif
static_assert(kPtr == 4 || kPtr == 8, "32-bit or 64-bit builds only");
static_assert(sizeof(clap_version) == 12, "clap_version size");
static_assert(offsetof(clap_plugin_entry, init) == (k64 ? 16 : 12), "clap_plugin_entry layout");
static_assert(sizeof(clap_plugin_entry) == (k64 ? 40 : 24), "clap_plugin_entry size");
static_assert(offsetof(clap_plugin_descriptor, id) == (k64 ? 16 : 12), "clap_plugin_descriptor layout");
static_assert(offsetof(clap_plugin_descriptor, features) == (k64 ? 80 : 44), "clap_plugin_descriptor layout");
static_assert(sizeof(clap_plugin_descriptor) == (k64 ? 88 : 48), "clap_plugin_descriptor size");
static_assert(sizeof(clap_plugin_factory) == 3 * kPtr, "clap_plugin_factory size");
static_assert(offsetof(clap_plugin, on_main_thread) == 11 * kPtr, "clap_plugin layout");
static_assert(sizeof(clap_plugin) == 12 * kPtr, "clap_plugin size");
static_assert(offsetof(clap_host, host_data) == (k64 ? 16 : 12), "clap_host layout");
static_assert(offsetof(clap_host, get_extension) == (k64 ? 56 : 32), "clap_host layout");
static_assert(sizeof(clap_host) == (k64 ? 88 : 48), "clap_host size");
static_assert(sizeof(clap_event_header) == 16, "clap_event_header size");
static_assert(offsetof(clap_event_header, type) == 10, "clap_event_header layout");
static_assert(offsetof(clap_event_param_value, cookie) == (k64 ? 24 : 20), "clap_event_param_value layout");
static_assert(offsetof(clap_event_param_value, note_id) == (k64 ? 32 : 24), "clap_event_param_value layout");
static_assert(offsetof(clap_event_param_value, key) == (k64 ? 40 : 32), "clap_event_param_value layout");
static_assert(offsetof(clap_event_param_value, value) == (k64 ? 48 : 40), "clap_event_param_value layout");
static_assert(sizeof(clap_event_param_value) == (k64 ? 56 : 48), "clap_event_param_value size");
static_assert(sizeof(clap_event_param_gesture) == 20, "clap_event_param_gesture size");
static_assert(offsetof(clap_event_midi, data) == 18, "clap_event_midi layout");
static_assert(sizeof(clap_event_midi) == 24, "clap_event_midi size");
static_assert(sizeof(clap_input_events) == 3 * kPtr, "clap_input_events size");
static_assert(sizeof(clap_output_events) == 2 * kPtr, "clap_output_events size");
static_assert(offsetof(clap_audio_buffer, channel_count) == 2 * kPtr, "clap_audio_buffer layout");
static_assert(offsetof(clap_audio_buffer, constant_mask) == (k64 ? 24 : 16), "clap_audio_buffer layout");
static_assert(sizeof(clap_audio_buffer) == (k64 ? 32 : 24), "clap_audio_buffer size");
static_assert(offsetof(clap_process, transport) == (k64 ? 16 : 12), "clap_process layout");
static_assert(offsetof(clap_process, audio_inputs_count) == (k64 ? 40 : 24), "clap_process layout");
static_assert(offsetof(clap_process, in_events) == (k64 ? 48 : 32), "clap_process layout");
static_assert(sizeof(clap_process) == (k64 ? 64 : 40), "clap_process size");
static_assert(offsetof(clap_audio_port_info, flags) == 260, "clap_audio_port_info layout");
static_assert(offsetof(clap_audio_port_info, port_type) == (k64 ? 272 : 268), "clap_audio_port_info layout");
static_assert(sizeof(clap_audio_port_info) == (k64 ? 288 : 276), "clap_audio_port_info size");
static_assert(offsetof(clap_note_port_info, name) == 12, "clap_note_port_info layout");
static_assert(sizeof(clap_note_port_info) == 268, "clap_note_port_info size");
static_assert(offsetof(clap_param_info, name) == (k64 ? 16 : 12), "clap_param_info layout");
static_assert(offsetof(clap_param_info, min_value) == 1296, "clap_param_info layout");
static_assert(sizeof(clap_param_info) == 1320, "clap_param_info size");
static_assert(sizeof(clap_plugin_params) == 6 * kPtr, "clap_plugin_params size");
static_assert(sizeof(clap_host_params) == 3 * kPtr, "clap_host_params size");
static_assert(sizeof(clap_istream) == 2 * kPtr && sizeof(clap_ostream) == 2 * kPtr, "stream sizes");
static_assert(sizeof(clap_window) == 2 * kPtr, "clap_window size");
static_assert(offsetof(clap_gui_resize_hints, aspect_ratio_width) == 4, "clap_gui_resize_hints layout");
static_assert(sizeof(clap_gui_resize_hints) == 12, "clap_gui_resize_hints size");
static_assert(sizeof(clap_plugin_gui) == 15 * kPtr, "clap_plugin_gui size");
static_assert(sizeof(clap_host_gui) == 5 * kPtr, "clap_host_gui size");
static_assert(sizeof(clap_host_posix_fd_support) == 3 * kPtr, "clap_host_posix_fd_support size");
static_assert(sizeof(clap_host_timer_support) == 2 * kPtr, "clap_host_timer_support size");
}  // namespace layout
}  // namespace clap_abi
