/*
 * Loads a CLAP module, drives one plug-in through its C interface and answers its calls back into
 * the host. The C callbacks find their C++ object through a context pointer: ctx for event lists
 * and streams, host_data for the host. A test builds the host from the module's entry, activates
 * it, then runs blocks whose pushed events come back as MIDI with frame numbers. Timers and
 * descriptors the plug-in registers sit in mainLoop until Turn serves them. Teardown runs in
 * reverse: stop, deactivate, destroy, deinit, and last the module's unloading.
 */
#include "ClapTestHost.h"

#include <algorithm>
#include <cstring>
#include <thread>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <poll.h>
#endif

using namespace clap_abi;

// ---- The module file.

std::string ClapModuleFile::BuiltPath() { return QMC_CLAP_MODULE_PATH; }

ClapModuleFile::ClapModuleFile(const std::string& path) {
#if defined(_WIN32)
  HMODULE module = LoadLibraryA(path.c_str());
  handle_ = module;
  if (module) entry_ = reinterpret_cast<const clap_plugin_entry*>(GetProcAddress(module, "clap_entry"));
#else
  // RTLD_NOW resolves every function at load, so a missing symbol fails here and not at a later
  // call; RTLD_LOCAL keeps the module's symbols out of other libraries' lookups.
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_) entry_ = static_cast<const clap_plugin_entry*>(dlsym(handle_, "clap_entry"));
#endif
}

// Unloading leaves the entry and every plug-in function pointer dangling, so this object must
// outlive any host made from it.
ClapModuleFile::~ClapModuleFile() {
  if (!handle_) return;
#if defined(_WIN32)
  FreeLibrary(static_cast<HMODULE>(handle_));
#else
  dlclose(handle_);
#endif
}

// ---- Events.

namespace {
// Copies the whole struct, header first, so Event must be a plain struct that begins with its
// clap_event_header.
template <class Event>
ClapEventBytes BytesOf(const Event& event) {
  ClapEventBytes bytes;
  const auto* first = reinterpret_cast<const std::uint8_t*>(&event);
  bytes.bytes.assign(first, first + sizeof event);
  return bytes;
}

std::uint32_t CLAP_ABI InputSize(const clap_input_events* list) {
  return static_cast<std::uint32_t>(static_cast<const ClapEventLists*>(list->ctx)->in.size());
}

// The pointer leads into the list's own bytes and holds only while in is unchanged; an index past
// the end gives null.
const clap_event_header* CLAP_ABI InputGet(const clap_input_events* list, std::uint32_t index) {
  const auto& in = static_cast<const ClapEventLists*>(list->ctx)->in;
  return index < in.size() ? &in[index].Header() : nullptr;
}

// Copies event->size bytes, payload included, because the plug-in's event need not outlive the
// call. A size smaller than the header is refused, since Header() could not be read from it.
bool CLAP_ABI OutputPush(const clap_output_events* list, const clap_event_header* event) {
  if (!event || event->size < sizeof(clap_event_header)) return false;
  ClapEventBytes bytes;
  const auto* first = reinterpret_cast<const std::uint8_t*>(event);
  bytes.bytes.assign(first, first + event->size);
  static_cast<ClapEventLists*>(list->ctx)->out.push_back(std::move(bytes));
  return true;
}
}  // namespace

ClapEventBytes ParamValueEvent(clap_id id, double plain, std::uint32_t time) {
  clap_event_param_value event = {};
  event.header = {sizeof event, time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
  event.param_id = id;
  // In CLAP, -1 is the wildcard for note, port, channel and key, so the value applies to the
  // parameter as a whole.
  event.note_id = -1;
  event.port_index = -1;
  event.channel = -1;
  event.key = -1;
  event.value = plain;
  return BytesOf(event);
}

ClapEventBytes MidiEvent(std::uint32_t time, std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
  clap_event_midi event = {};
  event.header = {sizeof event, time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_MIDI, 0};
  event.data[0] = status;
  event.data[1] = data1;
  event.data[2] = data2;
  return BytesOf(event);
}

ClapEventLists::ClapEventLists() {
  // The lists hold this object's address, which is why it cannot be copied.
  input = {this, InputSize, InputGet};
  output = {this, OutputPush};
}

// ---- Streams.

namespace {
std::int64_t CLAP_ABI StreamRead(const clap_istream* stream, void* buffer, std::uint64_t size) {
  auto& streams = *static_cast<ClapMemoryStreams*>(stream->ctx);
  // Calls count from 0 and a failing one counts too, so just one read fails; the default -1 never
  // matches.
  if (streams.readCalls++ == streams.readFailsAt) return -1;
  const std::size_t left = streams.toRead.size() - streams.readAt;
  // The smallest of the three wins: 10 bytes with piece 4, asked for in large reads, come as 4, 4,
  // 2 and then 0, the end of the stream.
  const std::size_t count = std::min<std::size_t>({left, static_cast<std::size_t>(size), streams.piece});
  // An empty vector's data() may be null, which memcpy must not be given.
  if (count > 0) std::memcpy(buffer, streams.toRead.data() + streams.readAt, count);
  streams.readAt += count;
  return static_cast<std::int64_t>(count);
}

std::int64_t CLAP_ABI StreamWrite(const clap_ostream* stream, const void* buffer, std::uint64_t size) {
  auto& streams = *static_cast<ClapMemoryStreams*>(stream->ctx);
  if (streams.writeCalls++ == streams.writeFailsAt) return -1;
  // With piece 0 every write answers 0: no error, but no progress either.
  const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(size), streams.piece);
  const auto* bytes = static_cast<const std::uint8_t*>(buffer);
  streams.written.insert(streams.written.end(), bytes, bytes + count);
  return static_cast<std::int64_t>(count);
}
}  // namespace

ClapMemoryStreams::ClapMemoryStreams() {
  istream = {this, StreamRead};
  ostream = {this, StreamWrite};
}

// ---- The host.

namespace {
// Set by each ClapTestHost constructor, so the thread that made the latest host counts as the main
// one.
std::thread::id gMainThread;

ClapTestHost& HostOf(const clap_host* host) { return *static_cast<ClapTestHost*>(host->host_data); }

const clap_host_params kHostParams = {
    [](const clap_host* host, std::uint32_t) { ++HostOf(host).rescans; },
    [](const clap_host*, clap_id, std::uint32_t) {},
    [](const clap_host* host) { ++HostOf(host).flushRequests; },
};
// Only the resize request is recorded and accepted; requests to show or hide the window are
// answered false.
const clap_host_gui kHostGui = {
    [](const clap_host*) {},
    [](const clap_host* host, std::uint32_t width, std::uint32_t height) { return HostOf(host).NoteResize(width, height); },
    [](const clap_host*) { return false; },
    [](const clap_host*) { return false; },
    [](const clap_host*, bool) {},
};
ClapMainLoop& LoopOf(const clap_host* host) { return HostOf(host).mainLoop; }

// The timers and descriptors of the host's main loop. A refusal answers false once per count.
bool Refused(ClapMainLoop& loop) {
  // One count serves timers and descriptors together: with refusals at 1, the first registration
  // of either kind fails and the next succeeds.
  if (loop.refusals <= 0) return false;
  --loop.refusals;
  return true;
}
const clap_host_timer_support kHostTimerSupport = {
    [](const clap_host* host, std::uint32_t periodMs, clap_id* id) {
      ClapMainLoop& loop = LoopOf(host);
      // Noted before any refusal, so a refused attempt from inside on_timer counts as well.
      if (loop.insideTimer) ++loop.timerChangesInsideTimers;
      // A null id is turned down first and uses up no refusal.
      if (!id || Refused(loop)) return false;
      *id = loop.nextTimerId++;
      loop.timers.push_back({*id, periodMs, std::chrono::steady_clock::now() + std::chrono::milliseconds(periodMs)});
      return true;
    },
    [](const clap_host* host, clap_id id) {
      ClapMainLoop& loop = LoopOf(host);
      if (loop.insideTimer) ++loop.timerChangesInsideTimers;
      // The size before tells whether anything was erased; an unknown id answers false.
      const auto before = loop.timers.size();
      loop.timers.erase(std::remove_if(loop.timers.begin(), loop.timers.end(),
                                       [id](const ClapMainLoop::Timer& timer) { return timer.id == id; }),
                        loop.timers.end());
      return loop.timers.size() < before;
    },
};
const clap_host_posix_fd_support kHostPosixFdSupport = {
    [](const clap_host* host, int fd, clap_posix_fd_flags) {
      ClapMainLoop& loop = LoopOf(host);
      if (fd < 0 || Refused(loop)) return false;
      if (std::find(loop.fds.begin(), loop.fds.end(), fd) != loop.fds.end()) {
        ++loop.fdsRegisteredTwice;
        return false;
      }
      loop.fds.push_back(fd);
      return true;
    },
    [](const clap_host* host, int fd, clap_posix_fd_flags) {
      ClapMainLoop& loop = LoopOf(host);
      return std::find(loop.fds.begin(), loop.fds.end(), fd) != loop.fds.end();
    },
    [](const clap_host* host, int fd) {
      ClapMainLoop& loop = LoopOf(host);
      const auto found = std::find(loop.fds.begin(), loop.fds.end(), fd);
      if (found == loop.fds.end()) return false;
      loop.fds.erase(found);
      return true;
    },
};
// The tests call process on the thread that made the host, so that one thread answers true as both
// main and audio thread.
const clap_host_thread_check kHostThreadCheck = {
    [](const clap_host*) { return std::this_thread::get_id() == gMainThread; },
    [](const clap_host*) { return std::this_thread::get_id() == gMainThread; },
};
}  // namespace

// Ids are compared by text, since the module has its own copies of the strings. The tables are
// static, so the plug-in may keep the pointers.
const void* CLAP_ABI ClapTestHost::GetExtension(const clap_host* host, const char* id) {
  if (!host || !id || !Of(host).offerExtensions_) return nullptr;
  if (std::strcmp(id, CLAP_EXT_PARAMS) == 0) return &kHostParams;
  if (std::strcmp(id, CLAP_EXT_GUI) == 0) return &kHostGui;
  if (std::strcmp(id, CLAP_EXT_THREAD_CHECK) == 0) return &kHostThreadCheck;
  if (Of(host).offerMainLoop_ && std::strcmp(id, CLAP_EXT_TIMER_SUPPORT) == 0) return &kHostTimerSupport;
  if (Of(host).offerMainLoop_ && std::strcmp(id, CLAP_EXT_POSIX_FD_SUPPORT) == 0) return &kHostPosixFdSupport;
  return nullptr;
}

void ClapTestHost::Turn(int waitMs) {
  using Clock = std::chrono::steady_clock;
  if (!plugin_) return;
  const Clock::time_point start = Clock::now();
  Clock::time_point until = start + std::chrono::milliseconds(waitMs);
  // The earliest due timer shortens the wait: with waitMs 50 and a timer due in 16 ms, it ends
  // after about 16.
  for (const ClapMainLoop::Timer& timer : mainLoop.timers) until = std::min(until, timer.due);
#if defined(_WIN32)
  std::this_thread::sleep_until(until);
#else
  std::vector<pollfd> fds;
  for (int fd : mainLoop.fds) fds.push_back({fd, POLLIN, 0});
  // Rounded up, because 0.4 ms cut to 0 would return before the timer is due and miss it this
  // turn. An overdue timer gives a negative span, held at 0 since poll takes a negative timeout as
  // endless.
  const int timeout = static_cast<int>(
      std::max<long long>(0, std::chrono::ceil<std::chrono::milliseconds>(until - start).count()));
  poll(fds.data(), fds.size(), timeout);
  const auto* fdSupport = Ext<clap_plugin_posix_fd_support>(CLAP_EXT_POSIX_FD_SUPPORT);
  for (const pollfd& polled : fds) {
    // An earlier on_fd in this loop may have unregistered this descriptor; the loop runs over a
    // copy, so the live list is asked again.
    const bool stillWatched = std::find(mainLoop.fds.begin(), mainLoop.fds.end(), polled.fd) != mainLoop.fds.end();
    if (fdSupport && stillWatched && (polled.revents & (POLLIN | POLLHUP | POLLERR)))
      fdSupport->on_fd(plugin_, polled.fd, CLAP_POSIX_FD_READ);
  }
#endif
  const auto* timerSupport = Ext<clap_plugin_timer_support>(CLAP_EXT_TIMER_SUPPORT);
  const Clock::time_point now = Clock::now();
  // Ids are gathered first because on_timer may add or remove timers, which would invalidate an
  // iteration over mainLoop.timers.
  std::vector<clap_id> due;
  for (ClapMainLoop::Timer& timer : mainLoop.timers)
    if (timer.due <= now) {
      due.push_back(timer.id);
      // Counted from now, not from the old due time, so a late turn gives one call and no burst to
      // catch up.
      timer.due = now + std::chrono::milliseconds(timer.periodMs);
    }
  mainLoop.insideTimer = true;
  for (clap_id id : due)
    if (timerSupport) timerSupport->on_timer(plugin_, id);
  mainLoop.insideTimer = false;
}

bool ClapTestHost::NoteResize(std::uint32_t width, std::uint32_t height) {
  // Requests may come from any thread, so writer and reader share the lock, and Resizes returns a
  // copy.
  std::lock_guard<std::mutex> hold(resizesLock_);
  resizes_.emplace_back(width, height);
  return true;
}

std::vector<std::pair<std::uint32_t, std::uint32_t>> ClapTestHost::Resizes() {
  std::lock_guard<std::mutex> hold(resizesLock_);
  return resizes_;
}

// Each failed step returns early with plugin_ still null. initialized_ is kept apart so that
// deinit still answers a successful init when a later step fails.
ClapTestHost::ClapTestHost(const clap_plugin_entry* entry, bool offerExtensions, bool offerMainLoop)
    : entry_(entry), offerExtensions_(offerExtensions), offerMainLoop_(offerMainLoop) {
  gMainThread = std::this_thread::get_id();
  host_.clap_version = CLAP_VERSION;
  // Set before the plug-in exists, since it may call back into the host as soon as it is created
  // or initialised.
  host_.host_data = this;
  host_.name = "CLAP test host";
  host_.vendor = "Plumvane";
  host_.url = "";
  host_.version = "1";
  host_.get_extension = GetExtension;
  host_.request_restart = [](const clap_host*) {};
  host_.request_process = [](const clap_host* host) { ++Of(host).processRequests; };
  host_.request_callback = [](const clap_host* host) { ++Of(host).callbackRequests; };
  if (!entry_ || !entry_->init("QuenMarzelController.clap")) return;
  initialized_ = true;
  const auto* factory = static_cast<const clap_plugin_factory*>(entry_->get_factory(CLAP_PLUGIN_FACTORY_ID));
  if (!factory || factory->get_plugin_count(factory) != 1) return;
  const clap_plugin_descriptor* descriptor = factory->get_plugin_descriptor(factory, 0);
  if (!descriptor) return;
  const clap_plugin* plugin = factory->create_plugin(factory, &host_, descriptor->id);
  if (!plugin) return;
  // plugin_ is not set yet, so the destructor would not destroy this one; it has to be done here.
  if (!plugin->init(plugin)) {
    plugin->destroy(plugin);
    return;
  }
  plugin_ = plugin;
}

ClapTestHost::~ClapTestHost() {
  DestroyPlugin();
  if (entry_ && initialized_) entry_->deinit();
}

// Clearing plugin_ makes a second call do nothing, so a test may destroy the plug-in early and the
// destructor still runs.
void ClapTestHost::DestroyPlugin() {
  if (!plugin_) return;
  StopAndDeactivate();
  plugin_->destroy(plugin_);
  plugin_ = nullptr;
}

// Needs a plug-in, so check plugin() first. Blocks may then hold 1 to maxFrames frames.
bool ClapTestHost::ActivateAndStart(std::uint32_t maxFrames) {
  if (!plugin_->activate(plugin_, kSampleRate, 1, maxFrames)) return false;
  active_ = true;
  return plugin_->start_processing(plugin_);
}

void ClapTestHost::StopAndDeactivate() {
  if (!active_) return;
  plugin_->stop_processing(plugin_);
  plugin_->deactivate(plugin_);
  active_ = false;
}

clap_process_status ClapTestHost::Process(ClapEventLists& events, std::uint32_t frames) {
  std::vector<float> left(frames, 0.0f), right(frames, 0.0f);
  // Input and output share the same two channels, so the block is processed in place, starting
  // from silence.
  float* channels[] = {left.data(), right.data()};
  clap_audio_buffer input = {channels, nullptr, 2, 0, 0};
  clap_audio_buffer output = {channels, nullptr, 2, 0, 0};
  return Process(events, input, output, frames);
}

clap_process_status ClapTestHost::Process(ClapEventLists& events, const clap_audio_buffer& input,
                                          clap_audio_buffer& output, std::uint32_t frames) {
  clap_process process = {};
  // In CLAP, -1 says that no steady sample clock is available.
  process.steady_time = -1;
  process.frames_count = frames;
  process.audio_inputs = &input;
  process.audio_outputs = &output;
  process.audio_inputs_count = 1;
  process.audio_outputs_count = 1;
  process.in_events = &events.input;
  process.out_events = &events.output;
  return plugin_->process(plugin_, &process);
}

std::vector<SentMidi> ClapTestHost::MidiOf(const ClapEventLists& events, std::uint32_t frameOffset) {
  std::vector<SentMidi> sent;
  for (const ClapEventBytes& event : events.out) {
    // Other pushed events, such as parameter values, are left out.
    if (event.Header().type != CLAP_EVENT_MIDI) continue;
    const auto& midi = event.As<clap_event_midi>();
    // An event at frame 10 of the third block has offset 2 * 256 = 512 and is listed at 522.
    sent.push_back({midi.header.time + frameOffset, {midi.data[0], midi.data[1], midi.data[2]}});
  }
  return sent;
}

std::vector<SentMidi> ClapTestHost::ProcessUntilQuiet() {
  std::vector<SentMidi> all;
  // The cap of 40 blocks is 10240 frames, about 232 ms at 44100 Hz, so a plug-in that keeps
  // sending cannot hang the test.
  for (std::uint32_t block = 0; block < 40; ++block) {
    ClapEventLists events;
    Process(events);
    const std::vector<SentMidi> sent = MidiOf(events, block * kBlock);
    all.insert(all.end(), sent.begin(), sent.end());
    // At least six blocks run (0 to 5), so a silent start does not end the collection before
    // delayed messages appear.
    if (sent.empty() && block > 4) break;
  }
  return all;
}
