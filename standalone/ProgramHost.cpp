/*
 * Drives one plug-in instance from two sides. The plug-in's calls arrive in Callback and go to
 * Answer, which replies at once and leaves a wanted size or a quit in atomics for the program to
 * poll. RunAudio alternates between ProcessBlock and a wait on stopSignal_, which both Stop and
 * arriving input wake. Start sets the instance up before the thread exists, and Stop joins the
 * thread before closing the instance, because ProcessBlock uses effect_ unchecked.
 */
#include "standalone/ProgramHost.h"

#include <chrono>
#include <cstdio>
#include <cstring>

#include "controller/HostPortInput.h"
#include "controller/QuenMarzelController.h"
#include "vst/PluginEntry.h"

namespace {

// The instance being built has no effect record yet to find its host by.
ProgramHost* gHostBeingBuilt = nullptr;

// Input messages handed over per block; more wait for the next one.
constexpr int kEventsPerBlock = 64;

// Lines up with VST2's VstEvents, whose array is declared short, so the field order must stay;
// this one has room for a full block of pointers.
struct BlockEvents {
  VstInt32 numEvents = 0;
  VstIntPtr reserved = 0;
  VstEvent* events[kEventsPerBlock] = {};
};

}  // namespace

ProgramHost::ProgramHost(std::unique_ptr<IMidiInPortList> inputs) : input_(std::move(inputs)) {
  // notify_one takes no lock: the port's thread never waits here. A wake-up that falls between
  // the audio thread's check and its wait is late by at most kIdleWait.
  input_.OnArrival([this] { stopSignal_.notify_one(); });
}

ProgramHost::~ProgramHost() { Stop(); }

bool ProgramHost::Start() {
  gHostBeingBuilt = this;
  effect_ = CreatePluginInstance(&Callback);
  gHostBeingBuilt = nullptr;
  if (!effect_) return false;
  effect_->user = this;
  Dispatch(effOpen);
  Dispatch(effSetSampleRate, 0, 0, nullptr, kSampleRate);
  Dispatch(effSetBlockSize, 0, kBlockFrames);
  Dispatch(effMainsChanged, 0, 1);
  audio_ = std::thread(&ProgramHost::RunAudio, this);
  return true;
}

// A second call, such as the destructor's after an explicit Stop, finds no joinable thread and no
// effect, and does nothing.
void ProgramHost::Stop() {
  if (audio_.joinable()) {
    {
      // Set under the lock so that the change cannot slip between the audio thread's test of the
      // flag and its wait, which would then miss the wake-up.
      std::lock_guard<std::mutex> lock(stopLock_);
      stopping_ = true;
    }
    stopSignal_.notify_all();
    audio_.join();
  }
  if (!effect_) return;
  Dispatch(effMainsChanged, 0, 0);
  Dispatch(effClose);
  effect_ = nullptr;
}

QuenMarzelController* ProgramHost::Controller() const {
  // The effect's object is a void pointer, so it goes back through IEffectVST first; casting it
  // straight to the controller would skip any base-class offset.
  return effect_ ? static_cast<QuenMarzelController*>(static_cast<IEffectVST*>(effect_->object)) : nullptr;
}

VstIntPtr ProgramHost::Dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  return effect_ ? effect_->dispatcher(effect_, opcode, index, value, ptr, opt) : 0;
}

bool ProgramHost::TakeSizeRequest(int* width, int* height) {
  // Requests made between two calls merge: 600x400 followed by 800x500 gives one true, with
  // 800x500.
  if (!sizeWanted_.exchange(false)) return false;
  *width = wantedWidth_.load();
  *height = wantedHeight_.load();
  return true;
}

VstIntPtr VSTCALLBACK ProgramHost::Callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                            void* ptr, float) {
  ProgramHost* host = effect && effect->user ? static_cast<ProgramHost*>(effect->user) : gHostBeingBuilt;
  return host ? host->Answer(opcode, index, value, ptr) : 0;
}

VstIntPtr ProgramHost::Answer(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr) {
  switch (opcode) {
    case audioMasterVersion:
      return kVstVersion;
    case audioMasterSizeWindow:
      wantedWidth_.store(index);
      wantedHeight_.store(static_cast<int>(value));
      sizeWanted_.store(true);
      return 1;
    case audioMasterProcessEvents:
      return 1;  // taken, and dropped: see the header
    case audioMasterGetProductString:
      if (ptr) std::strcpy(static_cast<char*>(ptr), "QUEN Marzel Controller stand-alone");
      return 1;
    case HostPortInputAbi::kAudioMasterCanDo:
      return ptr && std::strcmp(static_cast<const char*>(ptr), HostPortInputAbi::kCanFeedPortInput) == 0 ? 1 : 0;
    case HostPortInputAbi::kAudioMasterVendorSpecific:
      // The exact size match refuses a caller whose Notice has another size before anything is
      // written into it.
      if (index == HostPortInputAbi::kTakeNotice && ptr && value == sizeof(HostPortInputAbi::Notice))
        return TakeNotice(static_cast<HostPortInputAbi::Notice*>(ptr)) ? 1 : 0;
      if (index == HostPortInputAbi::kCurrentInput && ptr && value > 0) {
        std::snprintf(static_cast<char*>(ptr), static_cast<std::size_t>(value), "%s", input_.Chosen().c_str());
        return 1;
      }
      if (index == HostPortInputAbi::kChooseInput && ptr) return ChooseInput(static_cast<const char*>(ptr)) ? 1 : 0;
      if (index == HostPortInputAbi::kRequestQuit) {
        quitRequested_.store(true);  // the window loop ends at its next turn
        return 1;
      }
      return 0;
    default:
      return 0;
  }
}

bool ProgramHost::ChooseInput(const std::string& name) {
  const bool opened = input_.Choose(name);
  if (opened && inputChosen_) inputChosen_(name);
  return opened;
}

void ProgramHost::PostNotice(const std::string& text, const std::string& caption) {
  std::lock_guard<std::mutex> lock(noticeLock_);
  notices_.push_back({text, caption});
}

bool ProgramHost::TakeNotice(HostPortInputAbi::Notice* notice) {
  std::lock_guard<std::mutex> lock(noticeLock_);
  if (notices_.empty()) return false;
  // Text too long for its field is cut and still terminated, and the notice leaves the queue all
  // the same.
  std::snprintf(notice->caption, sizeof notice->caption, "%s", notices_.front().caption.c_str());
  std::snprintf(notice->text, sizeof notice->text, "%s", notices_.front().text.c_str());
  notices_.pop_front();
  return true;
}

void ProgramHost::RunAudio() {
  using Clock = std::chrono::steady_clock;
  // 512 frames at 44100 Hz give 11609 microseconds after truncation.
  const auto period = std::chrono::microseconds(static_cast<long long>(kBlockFrames * 1e6 / kSampleRate));
  int activeBlocks = 0;
  auto next = Clock::now();
  std::unique_lock<std::mutex> lock(stopLock_);
  while (!stopping_) {
    lock.unlock();
    // Tested before ProcessBlock, which drains the ring. A backlog renews the count each turn: 150
    // waiting messages go out as 64, 64 and 22, one period apart.
    if (input_.AnyWaiting()) activeBlocks = kActiveBlocks;
    ProcessBlock();
    lock.lock();
    if (activeBlocks > 0) {
      --activeBlocks;
      next += period;
      if (next < Clock::now()) next = Clock::now();  // a late block is not made up for
      // Arriving input does not end this wait, since the predicate looks at stopping_ alone, so
      // active blocks keep their pace.
      stopSignal_.wait_until(lock, next, [this] { return stopping_; });
    } else {
      stopSignal_.wait_for(lock, kIdleWait, [this] { return stopping_ || input_.AnyWaiting(); });
      next = Clock::now();
    }
  }
}

void ProgramHost::ProcessBlock() {
  VstMidiEvent midi[kEventsPerBlock];
  BlockEvents events;
  IMidiMessage message;
  // The count is tested first, so no message is popped without a slot to hold it.
  while (events.numEvents < kEventsPerBlock && input_.Pop(&message)) {
    VstMidiEvent& event = midi[events.numEvents];
    // Zeroing leaves deltaFrames at 0, so every message lands on the first frame of the block.
    std::memset(&event, 0, sizeof event);
    event.type = kVstMidiType;
    event.byteSize = sizeof event;
    event.midiData[0] = static_cast<char>(message.status);
    event.midiData[1] = static_cast<char>(message.data1);
    event.midiData[2] = static_cast<char>(message.data2);
    events.events[events.numEvents++] = reinterpret_cast<VstEvent*>(&event);
  }
  if (events.numEvents > 0) Dispatch(effProcessEvents, 0, 0, &events);
  static float silence[2][kBlockFrames] = {};
  float out[2][kBlockFrames];
  float* inputs[2] = {silence[0], silence[1]};
  float* outputs[2] = {out[0], out[1]};
  effect_->processReplacing(effect_, inputs, outputs, kBlockFrames);
  blocks_.fetch_add(1);
}
