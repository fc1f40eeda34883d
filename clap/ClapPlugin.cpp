/*
 * Carries the host's CLAP calls to the seam, and the seam's requests and changes back to the host.
 * Init comes first, since it creates the seam and the table of parameter ids; Activate must follow
 * before Process does any work. Process and Flush share one scratch block and both empty the
 * outbox, which BeginEdit, PerformEdit and EndEdit fill. The editor calls depend on GuiCreate, and
 * the window itself opens only once a parent is known.
 */
#include "clap/ClapPlugin.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

#include "clap/ClapPluginRecord.h"
#include "clap/ClapStateStream.h"
#include "core/TextCopy.h"

using namespace clap_abi;

namespace {
// The largest state the seam takes; a longer stream is refused before it is read whole.
constexpr std::size_t kMaxStateBytes = 16 * 1024 * 1024;

#if defined(_WIN32)
constexpr const char* kWindowApi = CLAP_WINDOW_API_WIN32;
#else
constexpr const char* kWindowApi = CLAP_WINDOW_API_X11;
#endif

// The low four bits of a channel message are its channel and are masked off: 0xC5 becomes 0xC0, a
// program change, and gives 2, while 0x93 becomes 0x90, a note on, and gives 3.
int MidiMessageSize(std::uint8_t status) {
  const std::uint8_t kind = status & 0xF0;
  return kind == 0xC0 || kind == 0xD0 ? 2 : 3;
}
}  // namespace

// Scratch for one Process or Flush call, allocated once in the constructor so that neither has to
// allocate it. The parameter lists have one entry per id, which is enough because TakeInputEvents
// keeps at most one change for each parameter.
struct ClapPlugin::Block {
  SeamParamChange paramIn[ControllerSeam::kParameterCount];
  int slotOfId[ControllerSeam::kParameterCount];
  SeamMidiEvent midiIn[kMaxMidiInPerCall];
  SeamMidiEvent midiOut[ControllerSeam::kMaxMidiOutPerCall];
  SeamParamChange paramOut[ControllerSeam::kMaxParamOutPerCall];
  // The process call's record and channel lists, kept rather than built on the stack: Process
  // sets every field, and zeroing fresh ones cost about as much as the rest of a quiet block.
  SeamProcessCall call;
  float* in32[2] = {};
  float* out32[2] = {};
  double* in64[2] = {};
  double* out64[2] = {};
};

// The call's lists are the scratch's: host values and MIDI in, MIDI and parameter changes out.
void ClapPlugin::AimAtScratch(SeamProcessCall& call, Block& block) {
  call.paramIn = block.paramIn;
  call.midiIn = block.midiIn;
  call.midiOut = block.midiOut;
  // The capacities are the array sizes in Block and must stay equal to them, since they tell the
  // seam how far it may write.
  call.midiOutCapacity = ControllerSeam::kMaxMidiOutPerCall;
  call.paramOut = block.paramOut;
  call.paramOutCapacity = ControllerSeam::kMaxParamOutPerCall;
}

// The host gets the address of the record inside the object, not of the object itself; From finds
// the way back through plugin_data.
const clap_plugin* ClapPlugin::Create(const clap_host* host, const clap_plugin_descriptor* descriptor) {
  if (!host || !descriptor) return nullptr;
  ClapPlugin* plugin = new (std::nothrow) ClapPlugin(host, descriptor);
  return plugin ? &plugin->record_ : nullptr;
}

ClapPlugin* ClapPlugin::From(const clap_plugin* plugin) {
  // The record must pass IsOurs before plugin_data is cast, because a cast from a void pointer
  // checks nothing.
  if (!plugin || !plugin->plugin_data || !ClapPluginRecord::IsOurs(plugin)) return nullptr;
  return static_cast<ClapPlugin*>(plugin->plugin_data);
}

ClapPlugin::ClapPlugin(const clap_host* host, const clap_plugin_descriptor* descriptor)
    : host_(host), block_(new Block) {
  ClapPluginRecord::Fill(record_, descriptor, this);
}

ClapPlugin::~ClapPlugin() {
  // The order matters: the editor closes and the seam goes inactive while the seam still exists.
  // The seam is then ended here, before any member is destroyed, so the editor loop and the outbox
  // are still there if it calls back while ending.
  GuiDestroy();
  if (active_) Deactivate();
  seam_.reset();
}

// ---- Life cycle.

template <class Extension>
const Extension* ClapPlugin::HostExtension(const char* id) const {
  // The id and the Extension type must belong together, as the cast cannot tell if they do not.
  return host_->get_extension ? static_cast<const Extension*>(host_->get_extension(host_, id)) : nullptr;
}

bool ClapPlugin::Init() {
  if (seam_) return false;  // a second init
  // The thread that calls init is taken as the main thread; IsMainThread falls back on this when
  // the host offers no thread check.
  mainThread_ = std::this_thread::get_id();
  hostParams_ = HostExtension<clap_host_params>(CLAP_EXT_PARAMS);
  hostGui_ = HostExtension<clap_host_gui>(CLAP_EXT_GUI);
  hostThreadCheck_ = HostExtension<clap_host_thread_check>(CLAP_EXT_THREAD_CHECK);
  // The host's extensions and the loop are set up before the seam is created, since the seam
  // receives this object as its host and a call back during creation must find them ready.
  editorLoop_ = std::make_unique<ClapEditorLoop>(host_, HostExtension<clap_host_timer_support>(CLAP_EXT_TIMER_SUPPORT),
                                                 HostExtension<clap_host_posix_fd_support>(CLAP_EXT_POSIX_FD_SUPPORT));
  seam_ = ControllerSeam::Create(*this);
  if (!seam_) return false;
  paramCount_ = 0;
  for (int id = 0; id < ControllerSeam::kParameterCount; ++id) {
    // Spacers take up an id but are not shown to the host, so its index runs without gaps. If id 1
    // were a spacer between parameters 0 and 2, paramIds_ would begin 0, 2 and index 1 would mean
    // id 2.
    if (seam_->ParameterInfo(id).kind != SeamParamKind::kSpacer) paramIds_[paramCount_++] = id;
  }
  return true;
}

bool ClapPlugin::Activate(double sampleRate, std::uint32_t maxFrames) {
  // Written as a negated comparison so that NaN is refused too; isfinite then refuses infinity.
  if (!seam_ || active_ || !(sampleRate > 0.0) || !std::isfinite(sampleRate)) return false;
  const std::uint32_t limit = 1u << 20;
  // A block size of 0, or of 1048576 and above, is replaced by 4096; 512 goes through as it is.
  seam_->Prepare(sampleRate, static_cast<int>(maxFrames > 0 && maxFrames < limit ? maxFrames : 4096));
  seam_->SetActive(true);
  active_ = true;
  return true;
}

void ClapPlugin::Deactivate() {
  if (!active_) return;
  // Cleared here as well as in StopProcessing: if it stayed set, Flush would keep returning early
  // while the plug-in is inactive.
  processing_.store(false);
  seam_->SetActive(false);
  active_ = false;
}

bool ClapPlugin::StartProcessing() {
  if (!active_) return false;
  processing_.store(true);
  return true;
}

void ClapPlugin::StopProcessing() { processing_.store(false); }

bool ClapPlugin::IsMainThread() const {
  // The host's own answer comes first; the remembered thread id is only the fallback.
  if (hostThreadCheck_ && hostThreadCheck_->is_main_thread) return hostThreadCheck_->is_main_thread(host_);
  return std::this_thread::get_id() == mainThread_;
}

void ClapPlugin::OnMainThread() {
  // The exchange reads and clears the debt in one step. Several requests made before this call end
  // in one rescan, and one made after it is owed anew.
  if (rescanOwed_.exchange(false) && hostParams_ && hostParams_->rescan)
    hostParams_->rescan(host_, CLAP_PARAM_RESCAN_VALUES | CLAP_PARAM_RESCAN_TEXT);
}

// ---- Process.

clap_process_status ClapPlugin::Process(const clap_process* process) {
  if (!seam_ || !active_ || !process) return CLAP_PROCESS_ERROR;
  Block& block = *block_;
  SeamProcessCall& call = block.call;
  call.frames = static_cast<int>(process->frames_count);
  call.channels = 2;
  float** in32 = block.in32;
  float** out32 = block.out32;
  double** in64 = block.in64;
  double** out64 = block.out64;
  // The record is reused from call to call, so the last block's pointers must go first. A channel
  // the host does not supply then stays null.
  for (int c = 0; c < 2; ++c) {
    in32[c] = out32[c] = nullptr;
    in64[c] = out64[c] = nullptr;
  }
  call.inputs32 = call.outputs32 = nullptr;
  call.inputs64 = call.outputs64 = nullptr;
  const clap_audio_buffer* input = process->audio_inputs_count > 0 ? process->audio_inputs : nullptr;
  const clap_audio_buffer* output = process->audio_outputs_count > 0 ? process->audio_outputs : nullptr;
  // The output decides the sample width for the whole call. When it has 64-bit data, only 64-bit
  // input is taken along; otherwise both sides use the 32-bit lists.
  if (output && output->data64) {
    for (std::uint32_t c = 0; c < 2 && c < output->channel_count; ++c) out64[c] = output->data64[c];
    if (input && input->data64)
      for (std::uint32_t c = 0; c < 2 && c < input->channel_count; ++c) in64[c] = input->data64[c];
    call.inputs64 = in64;
    call.outputs64 = out64;
  } else {
    if (output && output->data32)
      for (std::uint32_t c = 0; c < 2 && c < output->channel_count; ++c) out32[c] = output->data32[c];
    if (input && input->data32)
      for (std::uint32_t c = 0; c < 2 && c < input->channel_count; ++c) in32[c] = input->data32[c];
    call.inputs32 = in32;
    call.outputs32 = out32;
  }
  int midiCount = 0;
  AimAtScratch(call, block);
  // Host events are gathered before the seam runs, because it takes the parameter values and MIDI
  // of this block from the lists filled here.
  call.paramInCount = TakeInputEvents(process->in_events, block.paramIn, block.midiIn, &midiCount);
  call.midiInCount = midiCount;
  seam_->Process(call);

  const clap_output_events* out = process->out_events;
  if (out && out->try_push) {
    // In time order: the notices and the controller's own changes at the block's start, then
    // the MIDI as the seam placed it.
    PushOutbox(out);
    for (int i = 0; i < call.paramOutCount; ++i) PushParamValue(out, block.paramOut[i].id, block.paramOut[i].normalized, 0);
    // A block of no frames has no last frame, so 0 stands in and the subtraction cannot wrap
    // round.
    const std::uint32_t lastFrame = process->frames_count > 0 ? process->frames_count - 1 : 0;
    for (int i = 0; i < call.midiOutCount; ++i) {
      const SeamMidiEvent& midi = block.midiOut[i];
      clap_event_midi event = {};
      event.header.size = sizeof event;
      const std::uint32_t frame = midi.frame > 0 ? static_cast<std::uint32_t>(midi.frame) : 0;
      // Keeps the time inside the block: with 64 frames, -3 becomes 0, 10 stays 10 and 64 becomes
      // 63.
      event.header.time = frame < lastFrame ? frame : lastFrame;
      event.header.space_id = CLAP_CORE_EVENT_SPACE_ID;
      event.header.type = CLAP_EVENT_MIDI;
      event.port_index = 0;
      std::memcpy(event.data, midi.bytes, 3);
      out->try_push(out, &event.header);
    }
  }
  return CLAP_PROCESS_CONTINUE;
}

// Host parameter values, the newest per parameter in order of their first change (the seam
// applies them all before the audio), and incoming MIDI in time order. Returns the number of
// parameter changes.
int ClapPlugin::TakeInputEvents(const clap_input_events* in, SeamParamChange* params, SeamMidiEvent* midi,
                                int* midiCount) {
  *midiCount = 0;
  // The MIDI count is already zero here, so a missing or empty event list leaves both counts at
  // zero.
  if (!in || !in->size || !in->get) return 0;
  const std::uint32_t count = in->size(in);
  if (count == 0) return 0;
  int* slotOfId = block_->slotOfId;
  // -1 marks an id that has no place in params yet. The table is kept between calls, so it must be
  // reset each time.
  for (int id = 0; id < ControllerSeam::kParameterCount; ++id) slotOfId[id] = -1;
  int paramCount = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const clap_event_header* header = in->get(in, i);
    // Event types are numbered within their space, so the same number in another space would mean
    // something else.
    if (!header || header->space_id != CLAP_CORE_EVENT_SPACE_ID) continue;
    // The size is tested before the cast, so every field read below lies within the event the host
    // handed over.
    if (header->type == CLAP_EVENT_PARAM_VALUE && header->size >= sizeof(clap_event_param_value)) {
      const auto* event = reinterpret_cast<const clap_event_param_value*>(header);
      // IsParameter also bounds the id, which is what makes it fit to index slotOfId below.
      if (!IsParameter(event->param_id) || std::isnan(event->value)) continue;
      const int id = static_cast<int>(event->param_id);
      if (slotOfId[id] < 0) slotOfId[id] = paramCount++;
      // A later change overwrites the earlier one in the same place, with its own time. Events for
      // ids 5, 2 and 5 again give two entries: id 5 with the newest value, then id 2.
      params[slotOfId[id]] = SeamParamChange{id, static_cast<int>(header->time), seam_->NormalizedFromPlain(id, event->value)};
    } else if (header->type == CLAP_EVENT_MIDI && header->size >= sizeof(clap_event_midi) &&
               *midiCount < kMaxMidiInPerCall) {
      const auto* event = reinterpret_cast<const clap_event_midi*>(header);
      // Once the MIDI list is full, further messages are passed over, while parameter events are
      // still read to the end.
      SeamMidiEvent& message = midi[(*midiCount)++];
      message.frame = static_cast<int>(header->time);
      std::memcpy(message.bytes, event->data, 3);
      // Three bytes are copied whatever the message; the size tells how many of them count.
      message.size = MidiMessageSize(event->data[0]);
    }
  }
  return paramCount;
}

// ---- Parameters.

bool ClapPlugin::IsParameter(clap_id id) const {
  // The id is compared while still unsigned, so a huge one such as CLAP_INVALID_ID is refused
  // instead of turning negative in the cast. The range test also comes before ParameterInfo is
  // asked.
  return seam_ && id < static_cast<clap_id>(ControllerSeam::kParameterCount) &&
         seam_->ParameterInfo(static_cast<int>(id)).kind != SeamParamKind::kSpacer;
}

double ClapPlugin::PlainValue(int id, double normalized) const { return seam_->PlainFromNormalized(id, normalized); }

bool ClapPlugin::ParamInfo(std::uint32_t index, clap_param_info* info) const {
  // The index is a position in paramIds_, not a parameter id; the host learns the id from info->id
  // and uses that afterwards.
  if (!info || index >= ParamCount()) return false;
  const SeamParameterInfo param = seam_->ParameterInfo(paramIds_[index]);
  // Clears the whole record first, so nothing left over in the host's memory shows through in the
  // text fields.
  std::memset(info, 0, sizeof *info);
  info->id = static_cast<clap_id>(param.id);
  // Stepped tells the host that the plain values are whole numbers.
  info->flags = CLAP_PARAM_IS_STEPPED | CLAP_PARAM_IS_AUTOMATABLE;
  info->cookie = nullptr;
  CopyText(info->name, param.name.c_str(), CLAP_NAME_SIZE);
  CopyText(info->module, param.group.c_str(), CLAP_PATH_SIZE);
  info->min_value = param.minimum;
  info->max_value = param.maximum;
  info->default_value = param.defaultPlain;
  return true;
}

bool ClapPlugin::ParamValue(clap_id id, double* value) const {
  if (!value || !IsParameter(id)) return false;
  *value = PlainValue(static_cast<int>(id), seam_->Normalized(static_cast<int>(id)));
  return true;
}

bool ClapPlugin::ValueToText(clap_id id, double value, char* display, std::uint32_t size) const {
  if (!display || size == 0 || !IsParameter(id) || std::isnan(value)) return false;
  const int param = static_cast<int>(id);
  // The host speaks in plain values and the seam's text call takes normalized ones, hence the
  // conversion first.
  std::string text = seam_->ValueText(param, seam_->NormalizedFromPlain(param, value));
  const std::string unit = seam_->ParameterInfo(param).unit;
  // TextToValue takes off this same space and unit, so the two must change together.
  if (!unit.empty()) text += " " + unit;
  CopyText(display, text.c_str(), size);
  return true;
}

bool ClapPlugin::TextToValue(clap_id id, const char* display, double* value) const {
  if (!display || !value || !IsParameter(id)) return false;
  const int param = static_cast<int>(id);
  std::string text = display;
  // The text ValueToText gave, with its unit, reads back too.
  const std::string unit = " " + seam_->ParameterInfo(param).unit;
  // With unit "ms" the suffix is " ms", so "12 ms" is cut to "12". Without a unit the suffix is a
  // lone space of size 1 and nothing is cut. A text that is no longer than the suffix is left
  // whole.
  if (unit.size() > 1 && text.size() > unit.size() && text.compare(text.size() - unit.size(), unit.size(), unit) == 0)
    text.resize(text.size() - unit.size());
  double normalized = 0.0;
  if (!seam_->TextToNormalized(param, text.c_str(), &normalized)) return false;
  *value = PlainValue(param, normalized);
  return true;
}

// Parameter changes while not processing. Active, the host calls from its audio thread: the
// values go in as a block of no frames, so they are taken without waiting for the controller's
// lock and their CCs stay owed (a block of no frames sends none). Inactive, from the main
// thread: set as any host change outside process. Either way the CCs leave in the next process
// calls, which the seam or this asks the host for; flush itself carries parameter events only.
void ClapPlugin::Flush(const clap_input_events* in, const clap_output_events* out) {
  if (!seam_ || processing_.load()) return;  // inside processing the host flushes through process
  Block& block = *block_;
  int midiCount = 0;  // a flush carries no MIDI; any handed in is left alone
  const int paramCount = TakeInputEvents(in, block.paramIn, block.midiIn, &midiCount);
  int paramOutCount = 0;
  if (active_) {
    // A fresh record, because block.call still holds the channel lists and MIDI count of the last
    // process call.
    SeamProcessCall call;
    call.frames = 0;
    AimAtScratch(call, block);
    call.paramInCount = paramCount;
    seam_->Process(call);
    paramOutCount = call.paramOutCount;
    if (paramCount > 0) RequestProcess();
  } else {
    for (int i = 0; i < paramCount; ++i) seam_->SetNormalizedFromHost(block.paramIn[i].id, block.paramIn[i].normalized);
  }
  // Without an output list the outbox is not touched, so its notices wait for a later flush or
  // process call.
  if (!out || !out->try_push) return;
  PushOutbox(out);
  for (int i = 0; i < paramOutCount; ++i) PushParamValue(out, block.paramOut[i].id, block.paramOut[i].normalized, 0);
}

void ClapPlugin::PushOutbox(const clap_output_events* out) {
  if (!outbox_.Waiting()) return;
  outbox_.StartTaking();
  for (int i = 0; i < paramCount_; ++i) {
    const int id = paramIds_[i];
    const ClapParamOutbox::Notice notice = outbox_.Take(id);
    // Begin, value, end is the order in which a gesture has to reach the host. A whole drag made
    // between two calls leaves all three marks in one slot and comes out as one begin, the newest
    // value and one end.
    if (notice.begin) PushGesture(out, id, CLAP_EVENT_PARAM_GESTURE_BEGIN);
    if (notice.value) PushParamValue(out, id, notice.normalized, 0);
    if (notice.end) PushGesture(out, id, CLAP_EVENT_PARAM_GESTURE_END);
  }
}

void ClapPlugin::PushParamValue(const clap_output_events* out, int id, double normalized, std::uint32_t time) {
  clap_event_param_value event = {};
  event.header.size = sizeof event;
  event.header.time = time;
  event.header.space_id = CLAP_CORE_EVENT_SPACE_ID;
  event.header.type = CLAP_EVENT_PARAM_VALUE;
  event.param_id = static_cast<clap_id>(id);
  // In CLAP, -1 in these four fields matches everything, so the value is for the parameter as a
  // whole and not for one note or channel.
  event.note_id = -1;
  event.port_index = -1;
  event.channel = -1;
  event.key = -1;
  // Host events carry plain values, in the range ParamInfo gave; the outbox and the seam's changes
  // are normalized.
  event.value = PlainValue(id, normalized);
  out->try_push(out, &event.header);
}

void ClapPlugin::PushGesture(const clap_output_events* out, int id, std::uint16_t type) {
  clap_event_param_gesture event = {};
  event.header.size = sizeof event;
  // The time stays 0 from the initialiser, the same as that of the values PushOutbox sends, so the
  // order of pushing is kept.
  event.header.space_id = CLAP_CORE_EVENT_SPACE_ID;
  event.header.type = type;
  event.param_id = static_cast<clap_id>(id);
  out->try_push(out, &event.header);
}

// ---- State.

bool ClapPlugin::SaveState(const clap_ostream* stream) {
  if (!seam_ || !stream) return false;
  const std::vector<std::uint8_t> chunk = seam_->SaveState();
  // An empty chunk counts as failure and nothing is written to the stream.
  return !chunk.empty() && WriteWholeStream(stream, chunk.data(), chunk.size());
}

bool ClapPlugin::LoadState(const clap_istream* stream) {
  if (!seam_) return false;
  std::vector<std::uint8_t> chunk;
  // The whole stream is read before the seam is given any of it, so a failed, empty or too long
  // read leaves the current settings as they were.
  if (!ReadWholeStream(stream, kMaxStateBytes, &chunk) || chunk.empty()) return false;
  return seam_->LoadState(chunk.data(), chunk.size());
}

// ---- Editor.

bool ClapPlugin::GuiApiSupported(const char* api, bool floating) {
  // Only a window embedded in the host's own is offered, so a floating one is refused whatever the
  // api.
  return api && !floating && std::strcmp(api, kWindowApi) == 0;
}

bool ClapPlugin::GuiCreate(const char* api, bool floating) {
  if (!seam_ || guiCreated_ || !GuiApiSupported(api, floating)) return false;
  // No window opens yet: GuiSetParent does that once the host names one. The flag can be set only
  // when the seam exists, which is why the other Gui methods test the flag and then use the seam
  // directly.
  guiCreated_ = true;
  guiParent_ = 0;
  return true;
}

void ClapPlugin::GuiDestroy() {
  // Makes a second destroy harmless, and lets the destructor call this whether or not an editor
  // was created.
  if (!guiCreated_) return;
  seam_->CloseEditor();
  guiCreated_ = false;
  guiParent_ = 0;
}

bool ClapPlugin::GuiSize(std::uint32_t* width, std::uint32_t* height) {
  int w = 0, h = 0;
  // The seam writes into locals, so the host's width and height change only when the call
  // succeeds.
  if (!guiCreated_ || !width || !height || !seam_->EditorSize(&w, &h) || w <= 0 || h <= 0) return false;
  *width = static_cast<std::uint32_t>(w);
  *height = static_cast<std::uint32_t>(h);
  return true;
}

namespace {
// Clamped before the cast: 4294967295 becomes 2147483647 instead of -1.
int SideFromHost(std::uint32_t side) { return static_cast<int>(std::min<std::uint32_t>(side, INT32_MAX)); }
}  // namespace

bool ClapPlugin::GuiResizeHints(clap_gui_resize_hints* hints) {
  if (!guiCreated_ || !hints) return false;
  int ratioWidth = 0, ratioHeight = 0;
  // Both sides of the ratio must be positive; otherwise the host is told of no fixed ratio and
  // gets 0 for both.
  const bool keepsRatio = seam_->EditorAspectRatio(&ratioWidth, &ratioHeight) && ratioWidth > 0 && ratioHeight > 0;
  hints->can_resize_horizontally = true;
  hints->can_resize_vertically = true;
  hints->preserve_aspect_ratio = keepsRatio;
  hints->aspect_ratio_width = keepsRatio ? static_cast<std::uint32_t>(ratioWidth) : 0;
  hints->aspect_ratio_height = keepsRatio ? static_cast<std::uint32_t>(ratioHeight) : 0;
  return true;
}

bool ClapPlugin::GuiAdjustSize(std::uint32_t* width, std::uint32_t* height) {
  int w = 0, h = 0;
  // Offers the seam's nearest size to the one the host has in mind. Nothing is resized here;
  // GuiSetSize does that.
  if (!guiCreated_ || !width || !height || !seam_->NearestEditorSize(SideFromHost(*width), SideFromHost(*height), &w, &h))
    return false;
  *width = static_cast<std::uint32_t>(w);
  *height = static_cast<std::uint32_t>(h);
  return true;
}

bool ClapPlugin::GuiSetSize(std::uint32_t width, std::uint32_t height) {
  // Sides too large for an int are refused here, not clamped as in GuiAdjustSize, since this size
  // is meant to be applied as given.
  if (!guiCreated_ || width > INT32_MAX || height > INT32_MAX) return false;
  return seam_->SizeEditor(static_cast<int>(width), static_cast<int>(height));
}

bool ClapPlugin::GuiSetParent(const clap_window* window) {
  // The window record holds its handle in a union, so the api must match before win32 or x11 is
  // read from it.
  if (!guiCreated_ || !window || !window->api || std::strcmp(window->api, kWindowApi) != 0) return false;
#if defined(_WIN32)
  const std::uintptr_t parent = reinterpret_cast<std::uintptr_t>(window->win32);
#else
  const std::uintptr_t parent = static_cast<std::uintptr_t>(window->x11);
#endif
  if (parent == 0) return false;
  // An open editor sits in the earlier parent, so it closes before one opens in the new parent.
  if (seam_->EditorIsOpen()) seam_->CloseEditor();
  // Kept so that GuiShow can open the editor again in the same window after GuiHide closed it.
  guiParent_ = parent;
  return OpenEditor(parent);
}

bool ClapPlugin::GuiShow() {
  if (!guiCreated_ || guiParent_ == 0) return false;
  // Showing an editor that is already open succeeds without opening a second one.
  return seam_->EditorIsOpen() || OpenEditor(guiParent_);
}

// On the host's main loop where it offers one (Linux); else the editor's own thread.
bool ClapPlugin::OpenEditor(std::uintptr_t parent) {
  ISeamEditorLoop* loop = nullptr;
#if !defined(_WIN32)
  if (editorLoop_ && editorLoop_->Usable()) loop = editorLoop_.get();
#endif
  return seam_->OpenEditor(reinterpret_cast<void*>(parent), loop);
}

// A host calls back for what we registered; anything else (a stale id, a descriptor of
// another plug-in) is not ours and does nothing.
void ClapPlugin::OnTimer(clap_id timerId) {
  // True tells the seam that the timer fired; OnFd passes false for a descriptor that is ready.
  if (seam_ && editorLoop_ && editorLoop_->OwnsTimer(timerId)) seam_->RunEditorLoop(true);
}

void ClapPlugin::OnFd(int fd) {
  if (seam_ && editorLoop_ && editorLoop_->Watches(fd)) seam_->RunEditorLoop(false);
}

// The editor has no hidden state of its own: hiding closes it, showing opens it again.
bool ClapPlugin::GuiHide() {
  if (!guiCreated_) return false;
  // Unlike GuiDestroy, this keeps guiCreated_ and guiParent_, which GuiShow needs.
  seam_->CloseEditor();
  return true;
}

// ---- ISeamHost.

void ClapPlugin::BeginEdit(int id) {
  // The notice is stored before the host is asked, so a flush that follows at once finds it. An id
  // out of range stores nothing and asks for nothing. PerformEdit and EndEdit work the same way.
  if (outbox_.Begin(id)) RequestFlush();
}

void ClapPlugin::PerformEdit(int id, double normalized) {
  if (outbox_.Value(id, normalized)) RequestFlush();
}

void ClapPlugin::EndEdit(int id) {
  if (outbox_.End(id)) RequestFlush();
}

void ClapPlugin::RequestFlush() {
  if (hostParams_ && hostParams_->request_flush) hostParams_->request_flush(host_);
}

// params rescan is for the main thread only; from any other, the host calls us back there.
void ClapPlugin::RescanValues() {
  if (!hostParams_ || !hostParams_->rescan) return;
  if (IsMainThread()) {
    hostParams_->rescan(host_, CLAP_PARAM_RESCAN_VALUES | CLAP_PARAM_RESCAN_TEXT);
    return;
  }
  // Set before the callback is requested; the other way round, OnMainThread could run first and
  // find nothing owed.
  rescanOwed_.store(true);
  if (host_->request_callback) host_->request_callback(host_);
}

void ClapPlugin::RequestProcess() {
  if (host_->request_process) host_->request_process(host_);
}

bool ClapPlugin::ResizeView(int width, int height) {
  // Sides of zero or less are refused before the casts, where -1 would turn into 4294967295.
  if (!hostGui_ || !hostGui_->request_resize || width <= 0 || height <= 0) return false;
  return hostGui_->request_resize(host_, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
}

// A std::string must not be built from a null pointer, so a host without a name gives an empty
// one.
std::string ClapPlugin::HostName() { return host_->name ? host_->name : ""; }
