/*
 * Moves the outgoing message queue between the host and a port's sender thread, and keeps the
 * choice on file. Apply ends the old sender, opens the port and starts a new one; StopSender gives
 * the queue back to the host. A sender that loses its port only reroutes and raises portLost_ from
 * its own thread, and SettleLostPort does the rest on the editor's thread when a port is chosen,
 * "Both" is switched, or the choice or notice is read.
 */
#include "controller/MidiOutputChoice.h"

#include "controller/WinMidiOutPorts.h"
#include "core/IEffectBase.h"
#include "gui/SettingsWriteNotice.h"

MidiOutputChoice::MidiOutputChoice(IEffectBase* plugin)
    : plugin_(plugin), ports_(std::make_unique<WinMidiOutPorts>()) {}

MidiOutputChoice::~MidiOutputChoice() { StopSender(); }

void MidiOutputChoice::SetPortList(std::unique_ptr<IMidiPortList> ports) {
  // The running sender's port came from the old list, so it ends before that list is replaced.
  StopSender();
  current_.route = IMidiRoute::kHost;
  current_.portName.clear();
  ports_ = std::move(ports);
}

void MidiOutputChoice::LoadSettings(const std::string& folder) {
  file_.SetFolder(folder);
  const MidiOutputSettings stored = file_.Read();
  // Both switches are held twice: the atomic for readers on any thread, current_ for the editor's
  // thread and for saving.
  followUnit_.store(stored.followUnit, std::memory_order_release);
  current_.followUnit = stored.followUnit;
  sendOnRestore_.store(stored.sendOnRestore, std::memory_order_release);
  current_.sendOnRestore = stored.sendOnRestore;
  if (stored.route == IMidiRoute::kHost) {
    StopSender();
    current_.route = IMidiRoute::kHost;
    current_.portName.clear();
    return;
  }
  if (!Apply(stored.route, stored.portName)) {
    waitingNotice_ = Notice::kPortMissing;
    noticePort_ = stored.portName;
  }
}

std::vector<std::string> MidiOutputChoice::PortNames() { return ports_ ? ports_->Names() : std::vector<std::string>(); }

bool MidiOutputChoice::PortServiceAvailable() { return ports_ && ports_->ServiceAvailable(); }

void MidiOutputChoice::ChooseHost() {
  StopSender();
  current_.route = IMidiRoute::kHost;
  current_.portName.clear();
  Save();
}

bool MidiOutputChoice::ChoosePort(const std::string& name) {
  // Settling first turns the route to kHost after a loss, so a port picked after losing one under
  // kBoth starts as plain kPort.
  SettleLostPort();
  const IMidiRoute route = current_.route == IMidiRoute::kBoth ? IMidiRoute::kBoth : IMidiRoute::kPort;
  const bool opened = Apply(route, name);
  // When the port did not open, Apply has already set current_ to the host, so this saves the
  // right choice either way.
  Save();
  return opened;
}

bool MidiOutputChoice::ChoosePortKeptWhenMissing(const std::string& name) {
  SettleLostPort();
  const IMidiRoute route = current_.route == IMidiRoute::kBoth ? IMidiRoute::kBoth : IMidiRoute::kPort;
  if (Apply(route, name)) {
    Save();
    return true;
  }
  // Only the copy written to the file names the missing port; current_ stays at the host, which is
  // what is really in use.
  MidiOutputSettings kept = current_;
  kept.route = route;
  kept.portName = name;
  Remember(kept);
  return false;
}

bool MidiOutputChoice::SetBoth(bool on) {
  SettleLostPort();
  if (current_.route == IMidiRoute::kHost) return false;
  // A copy is needed: Apply clears current_.portName before it opens the port, so a reference to
  // that member would arrive empty.
  const std::string name = current_.portName;
  const bool opened = Apply(on ? IMidiRoute::kBoth : IMidiRoute::kPort, name);
  Save();
  return opened;
}

void MidiOutputChoice::SetFollowUnit(bool on) {
  followUnit_.store(on, std::memory_order_release);
  current_.followUnit = on;
  Save();
}

void MidiOutputChoice::SetSendOnRestore(bool on) {
  sendOnRestore_.store(on, std::memory_order_release);
  current_.sendOnRestore = on;
  Save();
}

const MidiOutputSettings& MidiOutputChoice::Current() {
  SettleLostPort();
  return current_;
}

MidiOutputChoice::Notice MidiOutputChoice::TakeNotice(std::string* portName) {
  SettleLostPort();
  const Notice notice = waitingNotice_;
  // The name is filled in even when the result is kNone, so only the returned notice tells whether
  // it means anything.
  if (portName) *portName = noticePort_;
  waitingNotice_ = Notice::kNone;
  return notice;
}

bool MidiOutputChoice::Apply(IMidiRoute route, const std::string& name) {
  // The old port is closed first: some systems let only one client have a port.
  StopSender();
  // Falling back to the host before opening means the early return below leaves route and name
  // consistent.
  current_.route = IMidiRoute::kHost;
  current_.portName.clear();
  std::unique_ptr<IMidiPort> port = ports_ ? ports_->Open(name) : nullptr;
  if (!port) return false;
  // Cleared after the old sender has ended and before the new one starts, so a failure of the new
  // port's very first send is not wiped out.
  portLost_.store(false, std::memory_order_release);
  CCForwardRing* hostCopy = route == IMidiRoute::kBoth ? &plugin_->HostCopyRing() : nullptr;
  // The route changes before the sender starts, so from its first message on the process
  // callbacks leave the queue to it (TryBeginDrain settles a drain already under way).
  plugin_->SetMidiRoute(route);
  sender_ = std::make_unique<MidiPortSender>(plugin_->ControlChangeQueue(), std::move(port), hostCopy, [this] {
    // [sender thread] Back to the host at once; the rest waits for the editor's thread.
    plugin_->SetMidiRoute(IMidiRoute::kHost);
    portLost_.store(true, std::memory_order_release);
  });
  current_.route = route;
  current_.portName = name;
  SetPortInUse(name);
  return true;
}

void MidiOutputChoice::StopSender() {
  // The sender ends before the route changes, so the queue goes back to the host only once no
  // sender is draining it.
  sender_.reset();
  plugin_->SetMidiRoute(IMidiRoute::kHost);
  SetPortInUse(std::string());
}

std::string MidiOutputChoice::PortInUse() const {
  std::lock_guard<std::mutex> lock(portInUseLock_);
  // A lost port reads as empty at once, even before the editor's thread has settled the loss and
  // cleared portInUse_.
  return portLost_.load(std::memory_order_acquire) ? std::string() : portInUse_;
}

void MidiOutputChoice::SetPortInUse(const std::string& name) {
  std::lock_guard<std::mutex> lock(portInUseLock_);
  portInUse_ = name;
}

void MidiOutputChoice::Save() { Remember(current_); }

void MidiOutputChoice::Remember(const MidiOutputSettings& settings) {
  std::string reason;
  // With an empty path there is no settings folder, so the failed write is expected and the user
  // is not told.
  if (!file_.Write(settings, &reason) && !file_.Path().empty()) SettingsWriteNotice::Tell(file_.Path(), reason);
}

void MidiOutputChoice::SettleLostPort() {
  // The exchange takes the flag and clears it in one step, so one loss gives one notice.
  if (!portLost_.exchange(false, std::memory_order_acq_rel)) return;
  // The name must be saved for the notice before current_ is cleared below.
  noticePort_ = current_.portName;
  waitingNotice_ = Notice::kPortLost;
  StopSender();
  current_.route = IMidiRoute::kHost;
  current_.portName.clear();
}
