// A small CLAP host for the tests: loads the built module file, makes one plug-in through its
// entry and factory, and records what the plug-in asks of it. Event lists and streams are kept
// as bytes so a test can write any event, and streams may take or give a few bytes per call.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "clap/ClapAbi.h"

// The module file, loaded for the life of the object.
class ClapModuleFile {
 public:
  // The built module: QMC_CLAP_MODULE_PATH, given by the build.
  static std::string BuiltPath();
  explicit ClapModuleFile(const std::string& path);
  ~ClapModuleFile();
  ClapModuleFile(const ClapModuleFile&) = delete;
  ClapModuleFile& operator=(const ClapModuleFile&) = delete;
  // The module's clap_entry; null when the file did not load or has none.
  const clap_abi::clap_plugin_entry* Entry() const { return entry_; }

 private:
  void* handle_ = nullptr;
  const clap_abi::clap_plugin_entry* entry_ = nullptr;
};

// An event as bytes, in an input list or as the plug-in pushed it.
struct ClapEventBytes {
  std::vector<std::uint8_t> bytes;
  const clap_abi::clap_event_header& Header() const {
    return *reinterpret_cast<const clap_abi::clap_event_header*>(bytes.data());
  }
  template <class Event>
  const Event& As() const {
    return *reinterpret_cast<const Event*>(bytes.data());
  }
};
ClapEventBytes ParamValueEvent(clap_abi::clap_id id, double plain, std::uint32_t time);
ClapEventBytes MidiEvent(std::uint32_t time, std::uint8_t status, std::uint8_t data1, std::uint8_t data2);

// An input list over events; an output list that keeps what is pushed.
struct ClapEventLists {
  std::vector<ClapEventBytes> in;
  std::vector<ClapEventBytes> out;
  clap_abi::clap_input_events input = {};
  clap_abi::clap_output_events output = {};
  ClapEventLists();
  ClapEventLists(const ClapEventLists&) = delete;
  ClapEventLists& operator=(const ClapEventLists&) = delete;
};

// A MIDI message the plug-in pushed, with its frame in the block (of the whole run when
// collected over several blocks).
struct SentMidi {
  std::uint32_t frame;
  std::uint8_t bytes[3];
};

// Memory streams that move at most piece bytes per call; readFailsAt: the read that answers -1.
struct ClapMemoryStreams {
  std::vector<std::uint8_t> written;
  std::vector<std::uint8_t> toRead;
  std::size_t readAt = 0;
  std::size_t piece = SIZE_MAX;
  int readCalls = 0;
  int readFailsAt = -1;
  int writeCalls = 0;
  int writeFailsAt = -1;
  clap_abi::clap_istream istream = {};
  clap_abi::clap_ostream ostream = {};
  ClapMemoryStreams();
  ClapMemoryStreams(const ClapMemoryStreams&) = delete;
  ClapMemoryStreams& operator=(const ClapMemoryStreams&) = delete;
};

// The host's main loop, offered as timer-support and posix-fd-support: descriptors are polled
// and timers run on real time whenever the test turns it. It notes what a plug-in must not do:
// a timer changed from inside the host's on_timer call, a descriptor registered twice.
struct ClapMainLoop {
  struct Timer {
    clap_abi::clap_id id;
    std::uint32_t periodMs;
    std::chrono::steady_clock::time_point due;
  };
  std::vector<int> fds;
  std::vector<Timer> timers;
  clap_abi::clap_id nextTimerId = 7;
  int timerChangesInsideTimers = 0;
  int fdsRegisteredTwice = 0;
  int refusals = 0;  // registrations still to refuse (a host that cannot)
  bool insideTimer = false;
};

class ClapTestHost {
 public:
  static constexpr std::uint32_t kBlock = 256;
  static constexpr double kSampleRate = 44100.0;

  // Initialises the entry and makes and initialises the plug-in; plugin() is null when any
  // step failed. The host offers params, gui and thread-check unless told otherwise.
  // offerMainLoop: timer-support and posix-fd-support too (mainLoop, served by Turn).
  explicit ClapTestHost(const clap_abi::clap_plugin_entry* entry, bool offerExtensions = true,
                        bool offerMainLoop = false);
  ~ClapTestHost();
  ClapTestHost(const ClapTestHost&) = delete;
  ClapTestHost& operator=(const ClapTestHost&) = delete;

  const clap_abi::clap_plugin* plugin() const { return plugin_; }
  const clap_abi::clap_host* host() const { return &host_; }
  template <class Extension>
  const Extension* Ext(const char* id) const {
    return static_cast<const Extension*>(plugin_->get_extension(plugin_, id));
  }
  // Destroys the plug-in now (as the host's last call to it); plugin() is null after.
  void DestroyPlugin();
  bool ActivateAndStart(std::uint32_t maxFrames = kBlock);
  void StopAndDeactivate();

  // One block of float audio (inputs copied to outputs by the plug-in) with these events.
  clap_abi::clap_process_status Process(ClapEventLists& events, std::uint32_t frames = kBlock);
  // One block over the given buffers, one port each way.
  clap_abi::clap_process_status Process(ClapEventLists& events, const clap_abi::clap_audio_buffer& input,
                                        clap_abi::clap_audio_buffer& output, std::uint32_t frames);
  // Blocks of silence until none sends anything more (at most 40); the MIDI of all of them,
  // with frames counted from the first.
  std::vector<SentMidi> ProcessUntilQuiet();
  static std::vector<SentMidi> MidiOf(const ClapEventLists& events, std::uint32_t frameOffset = 0);

  // What the plug-in asked of the host.
  std::atomic<int> processRequests{0};
  std::atomic<int> flushRequests{0};
  std::atomic<int> callbackRequests{0};
  std::atomic<int> rescans{0};
  std::vector<std::pair<std::uint32_t, std::uint32_t>> Resizes();
  // [any thread] gui request_resize: accepted and kept.
  bool NoteResize(std::uint32_t width, std::uint32_t height);

  // [main] Waits up to waitMs for a watched descriptor or the next due timer, then makes the
  // plug-in's on_fd calls for readable descriptors and its on_timer calls for due timers.
  void Turn(int waitMs);
  ClapMainLoop mainLoop;

 private:
  static const void* CLAP_ABI GetExtension(const clap_abi::clap_host* host, const char* id);
  static ClapTestHost& Of(const clap_abi::clap_host* host) { return *static_cast<ClapTestHost*>(host->host_data); }

  const clap_abi::clap_plugin_entry* entry_;
  bool offerExtensions_;
  bool offerMainLoop_;
  clap_abi::clap_host host_ = {};
  const clap_abi::clap_plugin* plugin_ = nullptr;
  bool initialized_ = false;
  bool active_ = false;
  std::mutex resizesLock_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> resizes_;
};
