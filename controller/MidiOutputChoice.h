// The user's choice of where the plug-in's own CC messages go, "Follow the Unit" and
// "Transmit on Project/Preset Load": opens
// the chosen port and runs its sender, routes the outgoing queue, keeps the choice in
// MidiOutput.ini, and keeps what the user must be told until the editor can show it.
//
// "Both" is a toggle over a chosen port: the port and the host both get every message. It
// means nothing without a port (Through the host), and stays on when another port is picked.
//
// Threads: everything here runs on the editor's thread or in the controller's constructor and
// destructor, except FollowUnit and SendOnRestore (any thread) and the sender's report of a lost port (its own
// thread, through atomics only).
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "controller/MidiSettingsFile.h"
#include "core/IMidiPort.h"
#include "core/MidiPortSender.h"

class IEffectBase;

class MidiOutputChoice {
 public:
  enum class Notice {
    kNone,
    kPortMissing,  // the remembered port was not there (or would not open) at start-up
    kPortLost,     // the port failed a send while in use
  };

  // The system's ports through WinMM until SetPortList says otherwise.
  explicit MidiOutputChoice(IEffectBase* plugin);
  // Stops the sender before the plug-in's queue goes.
  ~MidiOutputChoice();
  MidiOutputChoice(const MidiOutputChoice&) = delete;
  MidiOutputChoice& operator=(const MidiOutputChoice&) = delete;

  // Another source of ports (tests). Any port in use is closed and the output goes back
  // through the host.
  void SetPortList(std::unique_ptr<IMidiPortList> ports);
  // The folder of GuiScale.ini; then reads the file there and applies it. A remembered port
  // that is missing or will not open leaves the output through the host and the notice
  // kPortMissing waiting; the file keeps the port, so it is tried again next time.
  void LoadSettings(const std::string& folder);

  // The ports there are now, by name.
  std::vector<std::string> PortNames();
  // False when the system has no MIDI service, so there can be no ports at all.
  bool PortServiceAvailable();
  // Sends through the host only (closing any port) and remembers that.
  void ChooseHost();
  // Sends to the named port (with the host as well when "Both" is on) and remembers it.
  // False when it cannot be opened: the output then goes through the host, remembered so.
  bool ChoosePort(const std::string& name);
  // As ChoosePort, but a port that cannot be opened now stays remembered, as a remembered port
  // missing at start-up does: the output goes through the host meanwhile, and the port is
  // tried again at the next start (the stand-alone program's --out).
  bool ChoosePortKeptWhenMissing(const std::string& name);
  // Turns the host copy on or off for the chosen port; false (nothing changed) without one.
  bool SetBoth(bool on);
  void SetFollowUnit(bool on);
  // [any thread]
  bool FollowUnit() const { return followUnit_.load(std::memory_order_acquire); }
  // Whether a state the host restores (a project opening, a preset) is sent to the unit
  // whole; on unless the user turned it off. Transmit Controller State sends either way.
  void SetSendOnRestore(bool on);
  // [any thread: the host's effSetChunk]
  bool SendOnRestore() const { return sendOnRestore_.load(std::memory_order_acquire); }

  // [effClose] Stops the sender and routes the queue back to the host; the choice and its
  // file stay as they are.
  void StopForClose() { StopSender(); }

  // [any thread] The port the messages go to now; empty while they go through the host only
  // (a lost port included). For a window title that another thread keeps up to date.
  std::string PortInUse() const;

  // What the user chose and what is in use (a lost port counts as through the host).
  const MidiOutputSettings& Current();
  // [editor thread] The notice waiting for the user, once; portName gets the port's name.
  // A lost port's sender is ended here.
  Notice TakeNotice(std::string* portName);

 private:
  // Opens the port and starts its sender for the route; false leaves the output through the
  // host with no sender.
  bool Apply(IMidiRoute route, const std::string& name);
  void StopSender();
  void Save();  // the choice as it is now
  void Remember(const MidiOutputSettings& settings);
  void SetPortInUse(const std::string& name);
  // A sender whose port failed is ended and the choice falls back to the host.
  void SettleLostPort();

  IEffectBase* plugin_;
  std::unique_ptr<IMidiPortList> ports_;
  MidiSettingsFile file_;
  MidiOutputSettings current_;
  std::atomic<bool> followUnit_{false};
  std::atomic<bool> sendOnRestore_{true};
  std::atomic<bool> portLost_{false};  // set by the sender's thread
  Notice waitingNotice_ = Notice::kNone;
  std::string noticePort_;
  mutable std::mutex portInUseLock_;
  std::string portInUse_;  // under portInUseLock_
  std::unique_ptr<MidiPortSender> sender_;  // last: stops before the rest goes
};
