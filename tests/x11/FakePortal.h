// A stand-in for the desktop's file chooser portal: a private D-Bus session bus (a
// dbus-daemon of the test's own) with a service on it that owns the portal's name and answers
// OpenFile and SaveFile with the URI the test scripted, as the real portal's Response does, or
// with a malformed Response, or after another client on the bus forged one.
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
  // How an answer's Response is shaped: as the portal documents it (ua{sv} with "uris" as),
  // or malformed.
  enum class Shape {
    kDocumented,
    kUrisAsText,        // ua{ss}: "uris" a plain text, no variant
    kUrisAsNumber,      // ua{su}
    kUrisVariantText,   // ua{sv} with "uris" a variant holding one text (s), not a list
    kNoFiles,           // ua{sv} with "uris" an empty list
    kCodeOnly,          // u: no results at all
  };
  // The next call's answer: a file URI, or empty to cancel.
  void Answer(const std::string& uri, Shape shape = Shape::kDocumented);
  // The next call is answered first by another client on the bus, which sends a Response with
  // forgedUri on the request's path (after the call's reply, before the portal's own Response,
  // which then carries uri).
  void AnswerAfterForgery(const std::string& forgedUri, const std::string& uri);
  std::vector<Call> Calls();

 private:
  void Serve();

  pid_t daemon_ = -1;
  std::string address_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  struct Scripted {
    std::string uri;
    Shape shape = Shape::kDocumented;
    bool forged = false;
    std::string forgedUri;
  };
  std::deque<Scripted> answers_;
  std::vector<Call> calls_;
};
