/*
 * Registers the editor's descriptors and its one timer with the host, and records what is
 * registered so that it can be withdrawn later. WatchFd and StartTimer refuse unless Usable holds,
 * so UnwatchFd, StopTimer and the destructor, which act only on recorded entries, use the
 * extension pointers without testing them again.
 */
#include "clap/ClapEditorLoop.h"

#include <algorithm>

using namespace clap_abi;

ClapEditorLoop::ClapEditorLoop(const clap_host* host, const clap_host_timer_support* timers,
                               const clap_host_posix_fd_support* fds)
    : host_(host), timers_(timers), fds_(fds) {}

ClapEditorLoop::~ClapEditorLoop() {
  StopTimer();
  while (!watched_.empty()) UnwatchFd(watched_.back());
}

bool ClapEditorLoop::Usable() const {
  return host_ && timers_ && timers_->register_timer && timers_->unregister_timer && fds_ && fds_->register_fd &&
         fds_->unregister_fd;
}

bool ClapEditorLoop::Watches(int fd) const {
  return std::find(watched_.begin(), watched_.end(), fd) != watched_.end();
}

bool ClapEditorLoop::WatchFd(int fd) {
  if (!Usable() || fd < 0 || Watches(fd)) return false;
  if (!fds_->register_fd(host_, fd, CLAP_POSIX_FD_READ | CLAP_POSIX_FD_ERROR)) return false;
  watched_.push_back(fd);
  return true;
}

void ClapEditorLoop::UnwatchFd(int fd) {
  auto found = std::find(watched_.begin(), watched_.end(), fd);
  if (found == watched_.end()) return;
  // Leaves the list before the host is told, so Watches already answers false if the host calls
  // back meanwhile.
  watched_.erase(found);
  fds_->unregister_fd(host_, fd);
}

bool ClapEditorLoop::StartTimer(int periodMs) {
  if (!Usable() || periodMs <= 0) return false;
  // Only one id is kept, so an older timer left running could no longer be stopped.
  StopTimer();
  clap_id id = CLAP_INVALID_ID;
  timerRunning_ = timers_->register_timer(host_, static_cast<std::uint32_t>(periodMs), &id) && id != CLAP_INVALID_ID;
  timerId_ = id;
  return timerRunning_;
}

void ClapEditorLoop::StopTimer() {
  if (!timerRunning_) return;
  timerRunning_ = false;
  timers_->unregister_timer(host_, timerId_);
}
