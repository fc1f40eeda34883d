// The program's MIDI input: the port the user chose, whose messages wait in a lock-free ring
// until the program's audio thread hands them to the plug-in as a host's MIDI input (so the
// port's thread never waits for the plug-in, its editor or its audio path).
//
// Threads: Choose, Chosen, PortNames and TakeLost on any thread but the port's (the program's
// window thread, or the editor's through the plug-in's menu), one at a time under the feed's
// lock; Pop on its audio thread (the ring's one consumer); the sink calls on the port's thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/CCForwardRing.h"
#include "core/IMidiInPort.h"

class PortInputFeed : public IMidiInputSink {
 public:
  explicit PortInputFeed(std::unique_ptr<IMidiInPortList> ports);
  ~PortInputFeed() override;  // closes the port first: no sink call comes after
  PortInputFeed(const PortInputFeed&) = delete;
  PortInputFeed& operator=(const PortInputFeed&) = delete;

  std::vector<std::string> PortNames();
  // Opens the named port in place of the one open now; an empty name closes it. False when
  // the port is missing or will not open: then no port is open and none is chosen.
  bool Choose(const std::string& name);
  // The open port's name; empty when none is open.
  std::string Chosen() const;
  // True once after the open port vanished, with its name; the port is closed and none is
  // chosen from then on.
  bool TakeLost(std::string* name);

  // Called on the port's thread after each message is put in the ring (it must not wait).
  void OnArrival(std::function<void()> arrived) { arrived_ = std::move(arrived); }
  // [audio thread] The oldest waiting message; false when none waits.
  bool Pop(IMidiMessage* message) { return ring_.Pop(message); }
  bool AnyWaiting() const { return !ring_.Empty(); }
  // Messages dropped because the audio thread fell behind by a whole ring.
  std::uint64_t Dropped() const { return dropped_.load(std::memory_order_relaxed); }

  // [port thread]
  void OnMidiInput(const IMidiMessage& message) override;
  void OnMidiInputGone() override { lost_.store(true, std::memory_order_release); }

 private:
  std::unique_ptr<IMidiInPortList> ports_;
  CCForwardRing ring_;
  std::function<void()> arrived_;
  std::atomic<bool> lost_{false};
  std::atomic<std::uint64_t> dropped_{0};
  mutable std::mutex lock_;  // over chosen_ and port_
  std::string chosen_;
  std::unique_ptr<IMidiInPort> port_;  // last: closes before the ring goes
};
