// A stand-in for the desktop's file chooser portal: a private D-Bus session bus (a
// dbus-daemon of the test's own) with a service on it that owns the portal's name and answers
// OpenFile and SaveFile with the URI the test scripted, as the real portal's Response does.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class FakePortal {
 public:
  struct Call {
    std::string method;       // "OpenFile" or "SaveFile"
    std::string parent;       // "x11:..."
    std::string title;
    std::string currentName;  // SaveFile's proposed name
    std::string filterPattern;  // the first filter's first pattern
  };

  FakePortal() = default;
  ~FakePortal();
  FakePortal(const FakePortal&) = delete;
  FakePortal& operator=(const FakePortal&) = delete;

  // Starts the bus, with its configuration in `folder`, and (withPortal) the service; false
  // when either fails. Without the portal the bus is a desktop's bus that lacks one.
  bool Start(const std::string& folder, bool withPortal = true);
  // For DBUS_SESSION_BUS_ADDRESS.
  const std::string& Address() const { return address_; }
  // The next call's answer: a file URI, or empty to cancel.
  void Answer(const std::string& uri);
  std::vector<Call> Calls();

 private:
  void Serve();

  pid_t daemon_ = -1;
  std::string address_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::deque<std::string> answers_;
  std::vector<Call> calls_;
};
