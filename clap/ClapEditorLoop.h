// The host's main loop doing the editor's screen work on Linux, through the host's
// timer-support and posix-fd-support: the X connection and the editor's wake-up are watched
// descriptors, the editor's timers run on one host timer, and the host's on_fd and on_timer
// calls reach ClapPlugin, which hands those that are ours to the seam. Used only when the host
// has both extensions; without them the editor keeps a thread of its own.
//
// Call order: construction in the plug-in's init -> [the seam's WatchFd/UnwatchFd/StartTimer/
// StopTimer while the editor is open] -> destruction after the editor closed, which
// unregisters what is still registered. Every call [main].
#pragma once

#include <vector>

#include "clap/ClapAbi.h"
#include "seam/ControllerSeam.h"

class ClapEditorLoop final : public ISeamEditorLoop {
 public:
  // Null extensions (or ones missing a call) leave it unusable.
  ClapEditorLoop(const clap_abi::clap_host* host, const clap_abi::clap_host_timer_support* timers,
                 const clap_abi::clap_host_posix_fd_support* fds);
  ~ClapEditorLoop() override;
  ClapEditorLoop(const ClapEditorLoop&) = delete;
  ClapEditorLoop& operator=(const ClapEditorLoop&) = delete;

  bool Usable() const;
  bool OwnsTimer(clap_abi::clap_id id) const { return timerRunning_ && id == timerId_; }
  bool Watches(int fd) const;

  bool WatchFd(int fd) override;
  void UnwatchFd(int fd) override;
  bool StartTimer(int periodMs) override;
  void StopTimer() override;

 private:
  const clap_abi::clap_host* host_;
  const clap_abi::clap_host_timer_support* timers_;
  const clap_abi::clap_host_posix_fd_support* fds_;
  std::vector<int> watched_;
  clap_abi::clap_id timerId_ = 0;
  bool timerRunning_ = false;
};
