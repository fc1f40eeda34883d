#include "core/MidiPortSender.h"

#include "core/SleepUntil.h"

MidiPortSender::MidiPortSender(CCSendQueue& queue, std::unique_ptr<IMidiPort> port, CCForwardRing* hostCopy,
                               std::function<void()> onPortLost)
    : queue_(queue), port_(std::move(port)), hostCopy_(hostCopy), onPortLost_(std::move(onPortLost)) {
  thread_ = std::thread([this] { Run(); });
}

MidiPortSender::~MidiPortSender() {
  stopping_.store(true, std::memory_order_release);
  if (thread_.joinable()) thread_.join();
}

void MidiPortSender::Run() {
  auto nextSend = std::chrono::steady_clock::now();
  // After the stop, one message per CC number at most: producers that keep pushing cannot
  // hold the stop up.
  int sendsLeftAfterStop = CCSendQueue::kSlots;
  for (;;) {
    SleepUntil(nextSend);
    const bool stopping = stopping_.load(std::memory_order_acquire);
    if (stopping && sendsLeftAfterStop-- <= 0) return;
    if (SendOne()) {
      nextSend = std::chrono::steady_clock::now() + kSpacing;
    } else if (portLost_.load(std::memory_order_acquire)) {
      if (onPortLost_) onPortLost_();
      return;
    } else if (stopping) {
      return;  // what was queued before the stop has gone out
    } else {
      nextSend = std::chrono::steady_clock::now() + kIdlePoll;
    }
  }
}

bool MidiPortSender::SendOne() {
  if (queue_.Empty()) return false;
  // The host copy's place is made sure of before the port gets the message: a message that
  // reached the port is never taken back and sent again. Stopping with a full ring leaves the
  // rest in the queue, which the owner hands on.
  if (hostCopy_ && !WaitForHostRoom()) return false;
  if (!queue_.TryBeginDrain()) return false;
  IMidiMessage message;
  const bool taken = queue_.Pop(&message);
  queue_.EndDrain();
  if (!taken) return false;
  if (!port_->Send(message.status, message.data1, message.data2)) {
    // Not delivered: the host path takes it from the queue, unless a newer value waits.
    queue_.PushUnlessWaiting(message.status, message.data1, message.data2);
    portLost_.store(true, std::memory_order_release);
    return false;
  }
  if (hostCopy_) hostCopy_->Push(message);  // the room waited for above is still there
  return true;
}

// The ring is full only while the host has not processed for a while; the sender waits for
// it (the audio thread never does).
bool MidiPortSender::WaitForHostRoom() {
  while (!hostCopy_->HasRoom()) {
    if (stopping_.load(std::memory_order_acquire)) return false;
    SleepUntil(std::chrono::steady_clock::now() + kSpacing);
  }
  return true;
}
