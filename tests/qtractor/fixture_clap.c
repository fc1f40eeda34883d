/* A test-only CLAP module that proves the Qtractor harness on its own: stereo audio passed
 * through, a MIDI port each way, and one control change sent in every process call (CC 20 on
 * channel 16, its value counting up from 0 and wrapping at 127), so the stand-in's log shows
 * what a plug-in sends out of Qtractor's MIDI bus. Its one parameter, "Level" (0..127, whole
 * steps), goes out as CC 21 on channel 16 in the first process call after each change. */
#include "fixture_clap.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Keeps the symbol visible to the host's lookup even when the module is built with hidden
   visibility. */
#define EXPORT __attribute__((visibility("default")))

/* The status byte is 0xBF: 0xB0 is a control change, and the low four bits hold the channel
   counted from 0, so 15 is channel 16. */
enum { FIXTURE_CC_NUMBER = 20, LEVEL_CC_NUMBER = 21, FIXTURE_CC_STATUS = 0xB0 | 15, AUDIO_CHANNELS = 2 };
/* 127 is the largest value a MIDI data byte can carry, so the level can be sent without scaling. */
enum { LEVEL_PARAM_ID = 0, LEVEL_MAX = 127 };

static const char *const fixture_features[] = {"audio-effect", "note-effect", "utility", NULL};

/* One static record serves the factory and each instance. Its id is what factory_create compares
   with the host's request. */
static const fixture_clap_plugin_descriptor fixture_descriptor = {
    {1, 1, 7}, "org.quenmarzel.tests.cc-fixture", "QMC CC Fixture", "QMC Tests", "", "", "", "1.0.0",
    "Sends one control change per process call", fixture_features,
};

/* One allocation per instance. The host holds a pointer to the embedded plugin record, whose
   plugin_data points back to the whole state. */
typedef struct fixture_state {
    fixture_clap_plugin plugin;
    /* Counts the CC 20 events the host has accepted. It may overflow without a jump in the value
       sent, since the range of an unsigned int is a multiple of 128. */
    unsigned int counter;
    /* Kept within 0..127 by take_param_events and possibly fractional; it is rounded when sent or
       shown. */
    double level;
    bool level_owed; /* changed since the last CC 21 went out */
} fixture_state;

/* Takes the parameter changes of an event list; the host calls in with one list at a time. */
static void take_param_events(fixture_state *state, const fixture_clap_input_events *in)
{
    if (!in) return;
    const uint32_t count = in->size(in);
    for (uint32_t i = 0; i < count; ++i) {
        const fixture_clap_event_header *header = in->get(in, i);
        /* Event type numbers have a meaning only within their space, so both are checked before
           the cast. */
        if (!header || header->space_id != FIXTURE_CLAP_CORE_EVENT_SPACE_ID ||
            header->type != FIXTURE_CLAP_EVENT_PARAM_VALUE)
            continue;
        /* The cast works because the header is the first member of the larger record. */
        const fixture_clap_event_param_value *change = (const fixture_clap_event_param_value *)header;
        if (change->param_id != LEVEL_PARAM_ID) continue;
        /* Clamps what the host sends: -3 becomes 0 and 200 becomes 127, so the later conversion to
           a data byte stays in range. */
        state->level = change->value < 0 ? 0 : change->value > LEVEL_MAX ? LEVEL_MAX : change->value;
        /* Several changes in one list leave the last value and one owed message, not one message
           per change. */
        state->level_owed = true;
    }
}

/* Offers one control change at the start of the block. The event lives on the stack for this call.
   The result says whether the host's list took it, and plugin_process moves its state on only if
   so. */
static bool push_cc(const fixture_clap_output_events *out, uint8_t number, uint8_t value)
{
    fixture_clap_event_midi cc = {
        {sizeof cc, 0, FIXTURE_CLAP_CORE_EVENT_SPACE_ID, FIXTURE_CLAP_EVENT_MIDI, 0},
        0,
        {FIXTURE_CC_STATUS, number, value},
    };
    return out->try_push(out, &cc.header);
}

static bool plugin_init(const fixture_clap_plugin *plugin) { (void)plugin; return true; }
/* Frees the whole state, and with it the record that plugin points to, so the host must not use
   the pointer again. */
static void plugin_destroy(const fixture_clap_plugin *plugin) { free(plugin->plugin_data); }
/* Rate and block limits are not needed: no buffers are set up here, and each process call brings
   its own frame count. */
static bool plugin_activate(const fixture_clap_plugin *plugin, double rate, uint32_t min, uint32_t max)
{
    (void)plugin; (void)rate; (void)min; (void)max;
    return true;
}
static void plugin_deactivate(const fixture_clap_plugin *plugin) { (void)plugin; }
static bool plugin_start_processing(const fixture_clap_plugin *plugin) { (void)plugin; return true; }
static void plugin_stop_processing(const fixture_clap_plugin *plugin) { (void)plugin; }
/* Leaves counter, level and level_owed alone, so the CC 20 count runs on across a reset. */
static void plugin_reset(const fixture_clap_plugin *plugin) { (void)plugin; }
static void plugin_on_main_thread(const fixture_clap_plugin *plugin) { (void)plugin; }

static void pass_audio_through(const fixture_clap_process *process)
{
    if (process->audio_inputs_count < 1 || process->audio_outputs_count < 1) return;
    const fixture_clap_audio_buffer *in = &process->audio_inputs[0];
    fixture_clap_audio_buffer *out = &process->audio_outputs[0];
    /* Handles 32-bit samples alone; without them on both sides the output is left as it is. */
    if (!in->data32 || !out->data32) return;
    /* Copies no more channels than both sides have: 2 in and 1 out copies one. */
    const uint32_t channels = in->channel_count < out->channel_count ? in->channel_count : out->channel_count;
    /* The host may pass the same buffer as input and output, as in_place_pair below permits. Such
       a channel already holds its result, and memcpy must not be given overlapping memory. */
    for (uint32_t c = 0; c < channels; ++c)
        if (in->data32[c] != out->data32[c])
            memcpy(out->data32[c], in->data32[c], process->frames_count * sizeof(float));
}

static int32_t plugin_process(const fixture_clap_plugin *plugin, const fixture_clap_process *process)
{
    fixture_state *state = plugin->plugin_data;
    pass_audio_through(process);
    /* Comes before the sending below, so a change that arrives with this block goes out in the
       same call. */
    take_param_events(state, process->in_events);
    /* Without an output list nothing is sent, and both the count and an owed level wait for a
       later call. */
    if (process->out_events) {
        /* The value goes 0, 1, ... 127, 0. A refused event leaves the counter as it was, so the
           next call offers the same value and the log shows no gap. */
        if (push_cc(process->out_events, FIXTURE_CC_NUMBER, (uint8_t)(state->counter % 128))) ++state->counter;
        /* Rounds to the nearest step: 63.6 goes out as 64, and 127 stays 127. If the push is
           refused, level_owed stays set and the next call tries again with the level of that time. */
        if (state->level_owed && push_cc(process->out_events, LEVEL_CC_NUMBER, (uint8_t)(state->level + 0.5)))
            state->level_owed = false;
    }
    return FIXTURE_CLAP_PROCESS_CONTINUE;
}

/* One MIDI port each way: Qtractor 0.9.31 makes the parser that turns a plug-in's MIDI output
 * into sequencer events only for plug-ins with a MIDI input, and crashes on output without one. */
static uint32_t note_ports_count(const fixture_clap_plugin *plugin, bool is_input)
{
    (void)plugin; (void)is_input;
    return 1;
}

static bool note_ports_get(const fixture_clap_plugin *plugin, uint32_t index, bool is_input,
                           fixture_clap_note_port_info *info)
{
    (void)plugin;
    if (index != 0) return false;
    memset(info, 0, sizeof *info);
    info->id = 0;
    /* Raw MIDI is the dialect of the events push_cc builds; their port index 0 refers to the
       single output port described here. */
    info->supported_dialects = FIXTURE_CLAP_NOTE_DIALECT_MIDI;
    info->preferred_dialect = FIXTURE_CLAP_NOTE_DIALECT_MIDI;
    strcpy(info->name, is_input ? "MIDI In" : "MIDI Out");
    return true;
}

static uint32_t audio_ports_count(const fixture_clap_plugin *plugin, bool is_input)
{
    (void)plugin; (void)is_input;
    return 1;
}

static bool audio_ports_get(const fixture_clap_plugin *plugin, uint32_t index, bool is_input,
                            fixture_clap_audio_port_info *info)
{
    (void)plugin;
    if (index != 0) return false;
    memset(info, 0, sizeof *info);
    info->id = 0;
    strcpy(info->name, is_input ? "Audio In" : "Audio Out");
    info->flags = FIXTURE_CLAP_AUDIO_PORT_IS_MAIN;
    /* Must agree with the stereo port type below, which means two channels. */
    info->channel_count = AUDIO_CHANNELS;
    info->port_type = FIXTURE_CLAP_PORT_STEREO;
    /* Names port id 0 of the other direction as the partner whose buffer may be shared;
       pass_audio_through allows for that. */
    info->in_place_pair = 0;
    return true;
}

static uint32_t params_count(const fixture_clap_plugin *plugin) { (void)plugin; return 1; }

static bool params_get_info(const fixture_clap_plugin *plugin, uint32_t index, fixture_clap_param_info *info)
{
    (void)plugin;
    if (index != 0) return false;
    /* The zeroes are also the parameter's minimum and default, and match the level of a newly
       created instance. */
    memset(info, 0, sizeof *info);
    info->id = LEVEL_PARAM_ID;
    info->flags = FIXTURE_CLAP_PARAM_IS_STEPPED | FIXTURE_CLAP_PARAM_IS_AUTOMATABLE;
    strcpy(info->name, "Level");
    info->max_value = LEVEL_MAX;
    return true;
}

static bool params_get_value(const fixture_clap_plugin *plugin, fixture_clap_id id, double *value)
{
    if (id != LEVEL_PARAM_ID) return false;
    *value = ((const fixture_state *)plugin->plugin_data)->level;
    return true;
}

static bool params_value_to_text(const fixture_clap_plugin *plugin, fixture_clap_id id, double value,
                                 char *text, uint32_t capacity)
{
    (void)plugin;
    /* With no capacity there would be no room even for the terminating zero. */
    if (id != LEVEL_PARAM_ID || capacity == 0) return false;
    /* Rounds as plugin_process does, so the text shows the step that is sent; text too long for
       the buffer is cut and still terminated. */
    snprintf(text, capacity, "%d", (int)(value + 0.5));
    return true;
}

static bool params_text_to_value(const fixture_clap_plugin *plugin, fixture_clap_id id, const char *text,
                                 double *value)
{
    (void)plugin;
    /* Text that does not start with a number gives 0. The range is applied later, when the host
       sends the value as a change. */
    if (id != LEVEL_PARAM_ID || !text) return false;
    *value = atof(text);
    return true;
}

/* Changes while not processing: taken now, sent in the next process call. */
static void params_flush(const fixture_clap_plugin *plugin, const fixture_clap_input_events *in,
                         const fixture_clap_output_events *out)
{
    (void)out;
    take_param_events(plugin->plugin_data, in);
}

/* Filled by position, so the order must follow the fields of fixture_clap_plugin_params. */
static const fixture_clap_plugin_params fixture_params = {
    params_count, params_get_info, params_get_value, params_value_to_text, params_text_to_value, params_flush,
};

static const fixture_clap_plugin_note_ports fixture_note_ports = {note_ports_count, note_ports_get};
static const fixture_clap_plugin_audio_ports fixture_audio_ports = {audio_ports_count, audio_ports_get};

/* Ids are compared by content, since the host's string has its own address. The tables are static
   and outlive the instance; NULL tells the host an extension is not supported. */
static const void *plugin_get_extension(const fixture_clap_plugin *plugin, const char *id)
{
    (void)plugin;
    if (id && strcmp(id, FIXTURE_CLAP_EXT_NOTE_PORTS) == 0) return &fixture_note_ports;
    if (id && strcmp(id, FIXTURE_CLAP_EXT_AUDIO_PORTS) == 0) return &fixture_audio_ports;
    if (id && strcmp(id, FIXTURE_CLAP_EXT_PARAMS) == 0) return &fixture_params;
    return NULL;
}

static uint32_t factory_count(const fixture_clap_plugin_factory *factory) { (void)factory; return 1; }

static const fixture_clap_plugin_descriptor *factory_descriptor(const fixture_clap_plugin_factory *factory,
                                                                uint32_t index)
{
    (void)factory;
    return index == 0 ? &fixture_descriptor : NULL;
}

static const fixture_clap_plugin *factory_create(const fixture_clap_plugin_factory *factory,
                                                 const fixture_clap_host *host, const char *plugin_id)
{
    (void)factory;
    /* The host record is required but not kept, so the plug-in never calls back into the host. */
    if (!host || !plugin_id || strcmp(plugin_id, fixture_descriptor.id) != 0) return NULL;
    /* Zeroed memory gives counter 0, level 0 and nothing owed, so no CC 21 goes out before the
       first change. */
    fixture_state *state = calloc(1, sizeof *state);
    if (!state) return NULL;
    state->plugin = (fixture_clap_plugin){
        &fixture_descriptor, state, plugin_init, plugin_destroy, plugin_activate, plugin_deactivate,
        plugin_start_processing, plugin_stop_processing, plugin_reset, plugin_process,
        plugin_get_extension, plugin_on_main_thread,
    };
    /* The caller gets a pointer into the allocation and gives it back through plugin_destroy. */
    return &state->plugin;
}

static const fixture_clap_plugin_factory fixture_factory = {factory_count, factory_descriptor, factory_create};

static bool entry_init(const char *path) { (void)path; return true; }
static void entry_deinit(void) {}
static const void *entry_get_factory(const char *id)
{
    return id && strcmp(id, FIXTURE_CLAP_PLUGIN_FACTORY_ID) == 0 ? &fixture_factory : NULL;
}

/* The host looks this symbol up by name; from here it reaches the factory, then the descriptor and
   the instances. */
EXPORT const fixture_clap_plugin_entry clap_entry = {{1, 1, 7}, entry_init, entry_deinit, entry_get_factory};
