// The stand-alone program as the plug-in's host: builds one instance through the plug-in's
// entry, answers its callbacks, and runs an audio thread of its own that calls process on
// silent buffers, handing the plug-in what the MIDI input port played first (as a host's MIDI
// input). What the plug-in sends to its host is dropped: the program has no MIDI through, and
// the plug-in sends to the unit through its own output port.
//
// With no audio to make, the audio thread runs a block every kBlockFrames of time only for
// kActiveBlocks after input came; otherwise every kIdleWait, or at once when input arrives. So
// an idle program wakes ten times a second here, not 86.
//
// Threads: Start, Stop and the accessors on the program's window thread; the audio thread is
// the process callbacks' only caller.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "controller/HostPortInput.h"
#include "standalone/PortInputFeed.h"
#include "vst/VstAbi.h"

class QuenMarzelController;

class ProgramHost {
 public:
  static constexpr int kBlockFrames = 512;
  static constexpr float kSampleRate = 44100.0f;
  static constexpr int kActiveBlocks = 100;  // about a second
  static constexpr std::chrono::milliseconds kIdleWait{100};

  explicit ProgramHost(std::unique_ptr<IMidiInPortList> inputs);
  ~ProgramHost();  // Stop()
  ProgramHost(const ProgramHost&) = delete;
  ProgramHost& operator=(const ProgramHost&) = delete;

  // Builds and opens the instance and starts the audio thread; false when no instance came.
  bool Start();
  // Ends the audio thread and closes the instance (the editor must be closed by then).
  void Stop();

  AEffect* Effect() const { return effect_; }
  QuenMarzelController* Controller() const;
  PortInputFeed& Input() { return input_; }
  VstIntPtr Dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f);

  // The editor size the plug-in asked for last, once per request.
  bool TakeSizeRequest(int* width, int* height);
  // [any thread] A message for the user, which the plug-in's editor fetches and shows (it asks
  // at its timer ticks, on its own thread).
  void PostNotice(const std::string& text, const std::string& caption);
  // [editor thread] Called after the user chose an input port in the plug-in's menu and it
  // opened (an empty name: none).
  void OnInputChosen(std::function<void(const std::string&)> chosen) { inputChosen_ = std::move(chosen); }
  // True once the user chose Main Menu > Quit.
  bool QuitRequested() const { return quitRequested_.load(); }
  // Process blocks run so far (tests wait for the audio thread by it).
  long Blocks() const { return blocks_.load(); }

 private:
  static VstIntPtr VSTCALLBACK Callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                        float opt);
  VstIntPtr Answer(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr);
  void RunAudio();
  // Hands the waiting input messages to the plug-in, then one silent block.
  void ProcessBlock();
  bool TakeNotice(HostPortInputAbi::Notice* notice);
  bool ChooseInput(const std::string& name);

  struct PendingNotice {
    std::string text;
    std::string caption;
  };

  PortInputFeed input_;
  std::function<void(const std::string&)> inputChosen_;
  AEffect* effect_ = nullptr;
  std::atomic<int> wantedWidth_{0};
  std::atomic<int> wantedHeight_{0};
  std::atomic<bool> sizeWanted_{false};
  std::atomic<long> blocks_{0};
  std::atomic<bool> quitRequested_{false};
  std::mutex noticeLock_;
  std::deque<PendingNotice> notices_;  // under noticeLock_
  std::mutex stopLock_;
  std::condition_variable stopSignal_;
  bool stopping_ = false;
  std::thread audio_;
};
