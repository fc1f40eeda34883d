/*
 * Passes messages from the open MIDI port into a ring and controls which port is open. The sink
 * calls take no lock; a vanished port is only flagged there, and TakeLost closes it later on
 * another thread.
 */
#include "standalone/PortInputFeed.h"

PortInputFeed::PortInputFeed(std::unique_ptr<IMidiInPortList> ports) : ports_(std::move(ports)) {}

PortInputFeed::~PortInputFeed() {
  std::lock_guard<std::mutex> lock(lock_);
  port_.reset();
}

std::string PortInputFeed::Chosen() const {
  std::lock_guard<std::mutex> lock(lock_);
  return chosen_;
}

std::vector<std::string> PortInputFeed::PortNames() { return ports_ ? ports_->Names() : std::vector<std::string>(); }

bool PortInputFeed::Choose(const std::string& name) {
  std::lock_guard<std::mutex> lock(lock_);
  // The old port closes before the lost flag is cleared, so its late report cannot be blamed on
  // the next port.
  port_.reset();
  chosen_.clear();
  lost_.store(false, std::memory_order_release);
  if (name.empty()) return true;
  if (ports_) port_ = ports_->Open(name, *this);
  if (!port_) return false;
  chosen_ = name;
  return true;
}

bool PortInputFeed::TakeLost(std::string* name) {
  if (!lost_.exchange(false, std::memory_order_acq_rel)) return false;
  std::lock_guard<std::mutex> lock(lock_);
  if (name) *name = chosen_;
  port_.reset();
  chosen_.clear();
  return true;
}

void PortInputFeed::OnMidiInput(const IMidiMessage& message) {
  if (!ring_.Push(message)) dropped_.fetch_add(1, std::memory_order_relaxed);
  if (arrived_) arrived_();
}
