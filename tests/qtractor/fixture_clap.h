/* The few CLAP 1.x records the test fixture module needs, written out from the format's public
 * description. Test-only: the product's CLAP binding has its own full ABI header. */
#ifndef QMC_TESTS_QTRACTOR_FIXTURE_CLAP_H
#define QMC_TESTS_QTRACTOR_FIXTURE_CLAP_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// These sizes are part of the record layouts below: another value would move the fields that
// follow the arrays, and host and module would no longer agree.
enum { FIXTURE_CLAP_NAME_SIZE = 256, FIXTURE_CLAP_PATH_SIZE = 1024 };
// This id and the extension ids below are agreed with the host and compared as text, so they must
// match to the letter.
#define FIXTURE_CLAP_PLUGIN_FACTORY_ID "clap.plugin-factory"
#define FIXTURE_CLAP_EXT_NOTE_PORTS "clap.note-ports"
#define FIXTURE_CLAP_EXT_AUDIO_PORTS "clap.audio-ports"
#define FIXTURE_CLAP_EXT_PARAMS "clap.params"
#define FIXTURE_CLAP_PORT_STEREO "stereo"

typedef uint32_t fixture_clap_id;
// Reserved to mean "no id", so a port or parameter must not use it as its own.
enum { FIXTURE_CLAP_INVALID_ID = UINT32_MAX };
// A bit, not an index: supported_dialects may combine several, while preferred_dialect names one.
enum { FIXTURE_CLAP_NOTE_DIALECT_MIDI = 1u << 1 };
enum { FIXTURE_CLAP_AUDIO_PORT_IS_MAIN = 1u << 0 };
// The two event types are numbered within space 0; the same number in another space is a different
// event.
enum { FIXTURE_CLAP_CORE_EVENT_SPACE_ID = 0, FIXTURE_CLAP_EVENT_PARAM_VALUE = 5, FIXTURE_CLAP_EVENT_MIDI = 10 };
// Bits to be combined: the fixture's parameter sets both, 1 | 32 = 33.
enum { FIXTURE_CLAP_PARAM_IS_STEPPED = 1u << 0, FIXTURE_CLAP_PARAM_IS_AUTOMATABLE = 1u << 5 };
// Returned by process to say the block succeeded and processing should go on.
enum { FIXTURE_CLAP_PROCESS_CONTINUE = 1 };

typedef struct fixture_clap_version { uint32_t major, minor, revision; } fixture_clap_version;

// Holds pointers, not copies, so the strings and the feature list must outlive the host's use of
// them; the fixture's are static.
typedef struct fixture_clap_plugin_descriptor {
    fixture_clap_version clap_version;
    const char *id, *name, *vendor, *url, *manual_url, *support_url, *version, *description;
    const char *const *features; /* null-terminated */
} fixture_clap_plugin_descriptor;

// What the host offers to a plug-in. Each function takes the host record itself, through which the
// host finds its own host_data.
typedef struct fixture_clap_host {
    fixture_clap_version clap_version;
    void *host_data;
    const char *name, *vendor, *url, *version;
    const void *(*get_extension)(const struct fixture_clap_host *host, const char *extension_id);
    void (*request_restart)(const struct fixture_clap_host *host);
    void (*request_process)(const struct fixture_clap_host *host);
    void (*request_callback)(const struct fixture_clap_host *host);
} fixture_clap_host;

// Stands first in each event record, so a pointer to the header is also a pointer to the event. A
// reader checks space_id and type before casting to the larger record.
typedef struct fixture_clap_event_header {
    // size covers the entire event, not just the header: a MIDI event is 16 + 2 + 3 = 21 bytes,
    // padded to 24.
    uint32_t size, time; /* time: sample offset in the block */
    uint16_t space_id, type;
    uint32_t flags;
} fixture_clap_event_header;

typedef struct fixture_clap_event_midi {
    fixture_clap_event_header header;
    uint16_t port_index;
    // Status byte first, then the data bytes: BF 14 05 sets controller 20 on channel 16 to 5.
    uint8_t data[3];
} fixture_clap_event_midi;

// Sets one parameter to a new value. The fixture reads param_id and value and leaves out the note,
// port, channel and key fields, so a change meant for one note would apply to the whole instance.
typedef struct fixture_clap_event_param_value {
    fixture_clap_event_header header;
    fixture_clap_id param_id;
    void *cookie;
    int32_t note_id;
    int16_t port_index, channel, key;
    // In the parameter's own units, here 0..127, not scaled to 0..1.
    double value;
} fixture_clap_event_param_value;

// A list read through functions: valid indexes run from 0 to size - 1. Both functions take the
// list itself, so its owner can find ctx.
typedef struct fixture_clap_input_events {
    void *ctx;
    uint32_t (*size)(const struct fixture_clap_input_events *list);
    const fixture_clap_event_header *(*get)(const struct fixture_clap_input_events *list, uint32_t index);
} fixture_clap_input_events;

// The plug-in adds events one at a time; false means the event was not taken, and the sender must
// decide whether to offer it again.
typedef struct fixture_clap_output_events {
    void *ctx;
    bool (*try_push)(const struct fixture_clap_output_events *list, const fixture_clap_event_header *event);
} fixture_clap_output_events;

typedef struct fixture_clap_audio_buffer {
    // One pointer per channel, each to the samples of one block. A null data32 means there are no
    // 32-bit samples, so check it before indexing.
    float **data32;
    double **data64;
    uint32_t channel_count, latency;
    uint64_t constant_mask;
} fixture_clap_audio_buffer;

// One block of work. The audio arrays have one entry per port, with their lengths in the two count
// fields, and either count may be 0.
typedef struct fixture_clap_process {
    int64_t steady_time;
    // Samples per channel, so a 32-bit channel holds frames_count * sizeof(float) bytes.
    uint32_t frames_count;
    const void *transport;
    const fixture_clap_audio_buffer *audio_inputs;
    fixture_clap_audio_buffer *audio_outputs;
    uint32_t audio_inputs_count, audio_outputs_count;
    const fixture_clap_input_events *in_events;
    const fixture_clap_output_events *out_events;
} fixture_clap_process;

// The function table of one instance. Host and module agree on it by position, so fields must not
// be moved, added or left out.
typedef struct fixture_clap_plugin {
    const fixture_clap_plugin_descriptor *desc;
    // Belongs to the plug-in: its functions get just the plugin pointer and reach their state
    // through this field.
    void *plugin_data;
    bool (*init)(const struct fixture_clap_plugin *plugin);                   // [main thread]
    void (*destroy)(const struct fixture_clap_plugin *plugin);                // [main thread]
    bool (*activate)(const struct fixture_clap_plugin *plugin, double sample_rate,
                     uint32_t min_frames_count, uint32_t max_frames_count);    // [main thread, inactive]
    void (*deactivate)(const struct fixture_clap_plugin *plugin);             // [main thread, active]
    bool (*start_processing)(const struct fixture_clap_plugin *plugin);       // [audio thread, active]
    void (*stop_processing)(const struct fixture_clap_plugin *plugin);        // [audio thread, processing]
    void (*reset)(const struct fixture_clap_plugin *plugin);                  // [audio thread, active]
    int32_t (*process)(const struct fixture_clap_plugin *plugin,
                       const fixture_clap_process *process);                  // [audio thread, processing]
    const void *(*get_extension)(const struct fixture_clap_plugin *plugin, const char *id); // [any thread]
    void (*on_main_thread)(const struct fixture_clap_plugin *plugin);         // [main thread]
} fixture_clap_plugin;

// Indexes run from 0 to get_plugin_count - 1. The id in a descriptor is what create_plugin
// expects; it returns null when it cannot make the instance.
typedef struct fixture_clap_plugin_factory {
    uint32_t (*get_plugin_count)(const struct fixture_clap_plugin_factory *factory);
    const fixture_clap_plugin_descriptor *(*get_plugin_descriptor)(
        const struct fixture_clap_plugin_factory *factory, uint32_t index);
    const fixture_clap_plugin *(*create_plugin)(const struct fixture_clap_plugin_factory *factory,
                                                const fixture_clap_host *host, const char *plugin_id);
} fixture_clap_plugin_factory;

typedef struct fixture_clap_note_port_info {
    fixture_clap_id id;
    uint32_t supported_dialects, preferred_dialect;
    char name[FIXTURE_CLAP_NAME_SIZE];
} fixture_clap_note_port_info;

// Inputs and outputs are counted and indexed separately, so index 0 exists once for each
// direction. get returns false for an index past the end.
typedef struct fixture_clap_plugin_note_ports {
    uint32_t (*count)(const fixture_clap_plugin *plugin, bool is_input);
    bool (*get)(const fixture_clap_plugin *plugin, uint32_t index, bool is_input,
                fixture_clap_note_port_info *info);
} fixture_clap_plugin_note_ports;

typedef struct fixture_clap_audio_port_info {
    fixture_clap_id id;
    char name[FIXTURE_CLAP_NAME_SIZE];
    uint32_t flags, channel_count;
    // A pointer the host reads after the call, so it must refer to lasting text such as a literal.
    const char *port_type;
    // The id of a port in the other direction that may share its buffer with this one, or the
    // invalid id for none.
    fixture_clap_id in_place_pair;
} fixture_clap_audio_port_info;

typedef struct fixture_clap_plugin_audio_ports {
    uint32_t (*count)(const fixture_clap_plugin *plugin, bool is_input);
    bool (*get)(const fixture_clap_plugin *plugin, uint32_t index, bool is_input,
                fixture_clap_audio_port_info *info);
} fixture_clap_plugin_audio_ports;

// Filled in by the plug-in for the host. Fields it does not set should be zeroed first, as the
// fixture does, so that module is an empty string and cookie is null.
typedef struct fixture_clap_param_info {
    fixture_clap_id id;
    uint32_t flags;
    // A value of the plug-in's choosing that comes back in the parameter's events; the fixture
    // leaves it null and goes by param_id.
    void *cookie;
    char name[FIXTURE_CLAP_NAME_SIZE];
    char module[FIXTURE_CLAP_PATH_SIZE];
    double min_value, max_value, default_value;
} fixture_clap_param_info;

// Lists the parameters and converts their values to and from text. Changes do not come through a
// setter but as events, in process or in flush.
typedef struct fixture_clap_plugin_params {
    uint32_t (*count)(const fixture_clap_plugin *plugin);                                       // [main thread]
    bool (*get_info)(const fixture_clap_plugin *plugin, uint32_t index, fixture_clap_param_info *info); // [main thread]
    bool (*get_value)(const fixture_clap_plugin *plugin, fixture_clap_id id, double *value);     // [main thread]
    bool (*value_to_text)(const fixture_clap_plugin *plugin, fixture_clap_id id, double value,
                          char *text, uint32_t capacity);                                         // [main thread]
    bool (*text_to_value)(const fixture_clap_plugin *plugin, fixture_clap_id id, const char *text,
                          double *value);                                                         // [main thread]
    void (*flush)(const fixture_clap_plugin *plugin, const fixture_clap_input_events *in,
                  const fixture_clap_output_events *out); // [active: audio thread; else main thread]
} fixture_clap_plugin_params;

// The first record the host reads from the module. It calls init before it asks for a factory, and
// deinit last.
typedef struct fixture_clap_plugin_entry {
    fixture_clap_version clap_version;
    bool (*init)(const char *plugin_path);
    void (*deinit)(void);
    const void *(*get_factory)(const char *factory_id);
} fixture_clap_plugin_entry;

#ifdef __cplusplus
}
#endif

#endif
