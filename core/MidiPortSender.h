// The plug-in's own sender: a thread that drains the outgoing CC queue to a MIDI port, one
// message per millisecond of wall clock, so the port hears the unit's changes whether or not
// the host calls process. With a host copy ("Both") each message sent to the port is then put
// in that ring for the process callbacks, which pace it in sample time as before.
//
// The sender is the queue's only consumer while it drains (TryBeginDrain), so each message
// leaves once. When the port fails a send, the message goes back into the queue, the sender
// calls onPortLost once (on its own thread) and stops; the owner routes the queue back to the
// host.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "core/CCForwardRing.h"
#include "core/CCSendQueue.h"
#include "core/IMidiPort.h"

class MidiPortSender {
 public:
  static constexpr std::chrono::milliseconds kSpacing{1};
  // How long an empty queue waits before it is looked at again.
  static constexpr std::chrono::milliseconds kIdlePoll{2};

  // Starts the thread. The queue and ring must outlive the sender; hostCopy may be null.
  MidiPortSender(CCSendQueue& queue, std::unique_ptr<IMidiPort> port, CCForwardRing* hostCopy,
                 std::function<void()> onPortLost);
  // Sends what waits in the queue (paced; at most one message per channel and CC number),
  // then stops the thread and closes the port. With a host copy that stays full, what waits
  // stays in the queue: a message is taken only when the port and the copy can both have it.
  ~MidiPortSender();
  MidiPortSender(const MidiPortSender&) = delete;
  MidiPortSender& operator=(const MidiPortSender&) = delete;

  bool PortLost() const { return portLost_.load(std::memory_order_acquire); }

 private:
  void Run();
  // Sends one waiting message; false when none waited or the port failed.
  bool SendOne();
  // True once the host copy has room; false when the sender is stopping first.
  bool WaitForHostRoom();

  CCSendQueue& queue_;
  std::unique_ptr<IMidiPort> port_;
  CCForwardRing* hostCopy_;
  std::function<void()> onPortLost_;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> portLost_{false};
  std::thread thread_;  // last: starts once everything above is set
};
