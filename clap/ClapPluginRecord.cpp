/*
 * Lets a host that speaks CLAP's C interface drive a ClapPlugin object. Fill puts the functions of
 * the unnamed namespace into an instance's record; the host calls through that record, and
 * get_extension hands it further tables whose functions take the same record as their first
 * argument. The tables are const and hold only function pointers, so all instances share them,
 * while changing state stays in the ClapPlugin that Of finds. Fixed facts, such as the port
 * layout, are answered here without asking the instance.
 */
#include "clap/ClapPluginRecord.h"

#include <cstring>

#include "clap/ClapPlugin.h"
#include "core/TextCopy.h"

using namespace clap_abi;

namespace {
// Looked up anew in each call and not cached, because one set of functions serves all instances.
ClapPlugin* Of(const clap_plugin* record) { return ClapPlugin::From(record); }

// ---- The plug-in record.

bool CLAP_ABI Init(const clap_plugin* record) {
  ClapPlugin* plugin = Of(record);
  // The null test must stand first: && then skips the call and yields false. The forwarding bool
  // functions below depend on the same order.
  return plugin && plugin->Init();
}

// Deleting null does nothing, so an unknown record is left alone. The record is a member of the
// instance, so the host's pointer dangles once this returns.
void CLAP_ABI Destroy(const clap_plugin* record) { delete Of(record); }

// The unnamed argument is CLAP's minimum frame count; only the maximum is passed on.
bool CLAP_ABI Activate(const clap_plugin* record, double sampleRate, std::uint32_t, std::uint32_t maxFrames) {
  ClapPlugin* plugin = Of(record);
  return plugin && plugin->Activate(sampleRate, maxFrames);
}

void CLAP_ABI Deactivate(const clap_plugin* record) {
  if (ClapPlugin* plugin = Of(record)) plugin->Deactivate();
}

bool CLAP_ABI StartProcessing(const clap_plugin* record) {
  ClapPlugin* plugin = Of(record);
  return plugin && plugin->StartProcessing();
}

void CLAP_ABI StopProcessing(const clap_plugin* record) {
  if (ClapPlugin* plugin = Of(record)) plugin->StopProcessing();
}

void CLAP_ABI Reset(const clap_plugin*) {}  // nothing of ours rings on

clap_process_status CLAP_ABI Process(const clap_plugin* record, const clap_process* process) {
  ClapPlugin* plugin = Of(record);
  return plugin ? plugin->Process(process) : CLAP_PROCESS_ERROR;
}

const void* CLAP_ABI GetExtension(const clap_plugin* record, const char* id) {
  // Of only gates the answer here; the table itself does not depend on the instance.
  return Of(record) ? ClapPluginRecord::Extension(id) : nullptr;
}

void CLAP_ABI OnMainThread(const clap_plugin* record) {
  if (ClapPlugin* plugin = Of(record)) plugin->OnMainThread();
}

// ---- audio-ports: one stereo pair each way, processed in place if the host likes.

std::uint32_t CLAP_ABI AudioPortCount(const clap_plugin* record, bool) { return Of(record) ? 1 : 0; }

bool CLAP_ABI AudioPortGet(const clap_plugin* record, std::uint32_t index, bool isInput, clap_audio_port_info* info) {
  // Index 0 is the one valid port, in step with the count of 1 above. A refused call leaves info
  // unwritten.
  if (!Of(record) || index != 0 || !info) return false;
  // Zeroed first, so that the host reads no leftover bytes in a field that is not set below.
  std::memset(info, 0, sizeof *info);
  info->id = 0;
  CopyText(info->name, isInput ? "Audio In" : "Audio Out");
  // The host may offer 64-bit buffers, but ports with the common-size flag must agree: a block is
  // all 32-bit or all 64-bit, not float in and double out.
  info->flags = CLAP_AUDIO_PORT_IS_MAIN | CLAP_AUDIO_PORT_SUPPORTS_64BITS | CLAP_AUDIO_PORT_REQUIRES_COMMON_SAMPLE_SIZE;
  // Must agree with the stereo port type on the next line, which means two channels.
  info->channel_count = 2;
  info->port_type = CLAP_PORT_STEREO;
  // Names the port of the other direction that may share this one's buffer. Input and output both
  // have id 0, which CLAP allows since ids need be unique only within a direction, so 0 pairs each
  // with the other.
  info->in_place_pair = 0;
  return true;
}

const clap_plugin_audio_ports kAudioPorts = {AudioPortCount, AudioPortGet};

// ---- note-ports: one MIDI port each way: what comes in is passed through and followed, the
// unit's CCs go out.

std::uint32_t CLAP_ABI NotePortCount(const clap_plugin* record, bool) { return Of(record) ? 1 : 0; }

bool CLAP_ABI NotePortGet(const clap_plugin* record, std::uint32_t index, bool isInput, clap_note_port_info* info) {
  if (!Of(record) || index != 0 || !info) return false;
  std::memset(info, 0, sizeof *info);
  info->id = 0;
  // A bit mask of dialects, while the preferred one is a single bit that has to be in it.
  info->supported_dialects = CLAP_NOTE_DIALECT_MIDI;
  info->preferred_dialect = CLAP_NOTE_DIALECT_MIDI;
  CopyText(info->name, isInput ? "MIDI In" : "MIDI Out");
  return true;
}

const clap_plugin_note_ports kNotePorts = {NotePortCount, NotePortGet};

// ---- params.

std::uint32_t CLAP_ABI ParamCount(const clap_plugin* record) {
  ClapPlugin* plugin = Of(record);
  // A count of 0 leaves the host no valid index to ask ParamInfo about.
  return plugin ? plugin->ParamCount() : 0;
}

// Takes a position below ParamCount, whereas the calls after it take an id. The two part where a
// spacer is left out: with ids 0, 1 and 3 listed, index 2 stands for id 3.
bool CLAP_ABI ParamInfo(const clap_plugin* record, std::uint32_t index, clap_param_info* info) {
  ClapPlugin* plugin = Of(record);
  return plugin && plugin->ParamInfo(index, info);
}

bool CLAP_ABI ParamValue(const clap_plugin* record, clap_id id, double* value) {
  ClapPlugin* plugin = Of(record);
  return plugin && plugin->ParamValue(id, value);
}

bool CLAP_ABI ParamValueToText(const clap_plugin* record, clap_id id, double value, char* display, std::uint32_t size) {
  ClapPlugin* plugin = Of(record);
  return plugin && plugin->ValueToText(id, value, display, size);
}

bool CLAP_ABI ParamTextToValue(const clap_plugin* record, clap_id id, const char* display, double* value) {
  ClapPlugin* plugin = Of(record);
  return plugin && plugin->TextToValue(id, display, value);
}

void CLAP_ABI ParamFlush(const clap_plugin* record, const clap_input_events* in, const clap_output_events* out) {
  if (ClapPlugin* plugin = Of(record)) plugin->Flush(in, out);
}

const clap_plugin_params kParams = {ParamCount, ParamInfo, ParamValue, ParamValueToText, ParamTextToValue, ParamFlush};

// ---- state.

bool CLAP_ABI StateSave(const clap_plugin* record, const clap_ostream* stream) {
  ClapPlugin* plugin = Of(record);
  return plugin && plugin->SaveState(stream);
}

bool CLAP_ABI StateLoad(const clap_plugin* record, const clap_istream* stream) {
  ClapPlugin* plugin = Of(record);
  return plugin && plugin->LoadState(stream);
}

const clap_plugin_state kState = {StateSave, StateLoad};

// ---- gui.

bool CLAP_ABI GuiIsApiSupported(const clap_plugin* record, const char* api, bool floating) {
  // GuiApiSupported is static, so the instance is tested but not used.
  return Of(record) && ClapPlugin::GuiApiSupported(api, floating);
}

bool CLAP_ABI GuiPreferredApi(const clap_plugin* record, const char** api, bool* floating) {
  // Both out pointers are checked before either is written, so a false answer leaves them
  // untouched.
  if (!Of(record) || !api || !floating) return false;
#if defined(_WIN32)
  *api = CLAP_WINDOW_API_WIN32;
#else
  *api = CLAP_WINDOW_API_X11;
#endif
  *floating = false;
  return true;
}

bool CLAP_ABI GuiCreate(const clap_plugin* record, const char* api, bool floating) {
  ClapPlugin* plugin = Of(record);
  return plugin && plugin->GuiCreate(api, floating);
}

void CLAP_ABI GuiDestroy(const clap_plugin* record) {
  if (ClapPlugin* plugin = Of(record)) plugin->GuiDestroy();
}

// The editor keeps its own scale (its menu, GuiScale.ini).
bool CLAP_ABI GuiSetScale(const clap_plugin*, double) { return false; }

bool CLAP_ABI GuiGetSize(const clap_plugin* record, std::uint32_t* width, std::uint32_t* height) {
  ClapPlugin* plugin = Of(record);
  return plugin && plugin->GuiSize(width, height);
}

// The host may size the editor as its corner grip does (the grip asks through request_resize).
bool CLAP_ABI GuiCanResize(const clap_plugin* record) { return Of(record) != nullptr; }

bool CLAP_ABI GuiResizeHints(const clap_plugin* record, clap_gui_resize_hints* hints) {
  ClapPlugin* plugin = Of(record);
  return plugin && plugin->GuiResizeHints(hints);
}

bool CLAP_ABI GuiAdjustSize(const clap_plugin* record, std::uint32_t* width, std::uint32_t* height) {
  ClapPlugin* plugin = Of(record);
  return plugin && plugin->GuiAdjustSize(width, height);
}

bool CLAP_ABI GuiSetSize(const clap_plugin* record, std::uint32_t width, std::uint32_t height) {
  ClapPlugin* plugin = Of(record);
  return plugin && plugin->GuiSetSize(width, height);
}

bool CLAP_ABI GuiSetParent(const clap_plugin* record, const clap_window* window) {
  ClapPlugin* plugin = Of(record);
  return plugin && plugin->GuiSetParent(window);
}

bool CLAP_ABI GuiSetTransient(const clap_plugin*, const clap_window*) { return false; }  // embedded only
// CLAP suggests titles for floating windows only, so there is nothing to do for an embedded
// editor.
void CLAP_ABI GuiSuggestTitle(const clap_plugin*, const char*) {}

bool CLAP_ABI GuiShow(const clap_plugin* record) {
  ClapPlugin* plugin = Of(record);
  return plugin && plugin->GuiShow();
}

bool CLAP_ABI GuiHide(const clap_plugin* record) {
  ClapPlugin* plugin = Of(record);
  return plugin && plugin->GuiHide();
}

// Filled by position, so the order must be that of clap_plugin_gui. The compiler catches only
// mismatched types: GuiShow and GuiHide, or GuiGetSize and GuiAdjustSize, have the same signature
// and would swap silently.
const clap_plugin_gui kGui = {GuiIsApiSupported, GuiPreferredApi, GuiCreate,     GuiDestroy,     GuiSetScale,
                              GuiGetSize,        GuiCanResize,    GuiResizeHints, GuiAdjustSize,  GuiSetSize,
                              GuiSetParent,      GuiSetTransient, GuiSuggestTitle, GuiShow,       GuiHide};

// ---- timer-support and posix-fd-support: the editor's work on the host's main loop (Linux).
#if !defined(_WIN32)

void CLAP_ABI OnTimer(const clap_plugin* record, clap_id timerId) {
  if (ClapPlugin* plugin = Of(record)) plugin->OnTimer(timerId);
}

// The flags saying what the descriptor is ready for are dropped; OnFd gets only the descriptor.
void CLAP_ABI OnFd(const clap_plugin* record, int fd, clap_posix_fd_flags) {
  if (ClapPlugin* plugin = Of(record)) plugin->OnFd(fd);
}

const clap_plugin_timer_support kTimerSupport = {OnTimer};
const clap_plugin_posix_fd_support kPosixFdSupport = {OnFd};
#endif

// ---- latency: none, MIDI and audio leave in the block they belong to.

std::uint32_t CLAP_ABI LatencyGet(const clap_plugin*) { return 0; }

const clap_plugin_latency kLatency = {LatencyGet};
}  // namespace

namespace ClapPluginRecord {
// Stores both pointers without copying what they point to, so the descriptor has to outlive the
// record.
void Fill(clap_plugin& record, const clap_plugin_descriptor* descriptor, ClapPlugin* plugin) {
  record.desc = descriptor;
  record.plugin_data = plugin;
  record.init = Init;
  record.destroy = Destroy;
  record.activate = Activate;
  record.deactivate = Deactivate;
  record.start_processing = StartProcessing;
  record.stop_processing = StopProcessing;
  record.reset = Reset;
  record.process = Process;
  record.get_extension = GetExtension;
  record.on_main_thread = OnMainThread;
}

// Reads through record without a null test, so the caller must rule out null first. The two
// functions have internal linkage, so another plug-in's record holds other addresses even where
// its functions have the same names.
bool IsOurs(const clap_plugin* record) { return record->init == Init && record->destroy == Destroy; }

const void* Extension(const char* id) {
  if (!id) return nullptr;
  struct Entry {
    const char* id;
    const void* table;
  };
  // Static, like the tables it points to, so a returned pointer does not depend on any instance's
  // lifetime. A new extension needs its table above and a row here, or the host is told it is not
  // offered.
  static const Entry kTables[] = {{CLAP_EXT_AUDIO_PORTS, &kAudioPorts}, {CLAP_EXT_NOTE_PORTS, &kNotePorts},
                                  {CLAP_EXT_PARAMS, &kParams},           {CLAP_EXT_STATE, &kState},
                                  {CLAP_EXT_GUI, &kGui},                 {CLAP_EXT_LATENCY, &kLatency},
#if !defined(_WIN32)
                                  {CLAP_EXT_TIMER_SUPPORT, &kTimerSupport}, {CLAP_EXT_POSIX_FD_SUPPORT, &kPosixFdSupport},
#endif
  };
  for (const Entry& entry : kTables) {
    // Compares the text, since the host's id string is usually a different pointer from ours.
    if (std::strcmp(entry.id, id) == 0) return entry.table;
  }
  return nullptr;
}
}  // namespace ClapPluginRecord
