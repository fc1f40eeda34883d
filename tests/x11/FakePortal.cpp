/*
 * Runs a private dbus-daemon and, on request, a file chooser service on it that gives scripted
 * answers. Start launches the daemon, reads the address it prints, then opens two connections: one
 * owns the portal's name, the other plays a foreign client. A background thread takes each
 * OpenFile or SaveFile call, sends the reply with the request path, records the call, and sends
 * the Response signal that carries the answer. The test's thread and the service thread share the
 * queue of answers and the list of calls under one mutex. An answer has to be queued before the
 * call it is meant for arrives.
 */
#include "FakePortal.h"

#include <dbus/dbus.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

extern char** environ;

namespace {

// Every client may own names, send anywhere and eavesdrop. The eavesdrop permission goes with the
// match rule in Start, which asks for Responses meant for others too.
const char kConfig[] =
    "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
    " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
    "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>\n"
    "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
    "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";

// Gives an empty string for an argument of another type or a missing one, so callers need no
// check. The text from libdbus belongs to the message, and the returned copy outlives it. The
// iterator does not move on.
std::string StringAt(DBusMessageIter* iter) {
  if (dbus_message_iter_get_arg_type(iter) != DBUS_TYPE_STRING) return std::string();
  const char* text = nullptr;
  dbus_message_iter_get_basic(iter, &text);
  return text;
}

// Reads the options the test looks at out of a{sv}.
void ReadOptions(DBusMessageIter* options, FakePortal::Call* call, std::string* token) {
  DBusMessageIter dict;
  // The type at the end of the array is not a dictionary entry, so an empty a{sv} ends the loop at
  // once.
  for (dbus_message_iter_recurse(options, &dict); dbus_message_iter_get_arg_type(&dict) == DBUS_TYPE_DICT_ENTRY;
       dbus_message_iter_next(&dict)) {
    DBusMessageIter entry, variant;
    dbus_message_iter_recurse(&dict, &entry);
    const std::string key = StringAt(&entry);
    dbus_message_iter_next(&entry);
    dbus_message_iter_recurse(&entry, &variant);
    if (key == "handle_token") *token = StringAt(&variant);
    if (key == "current_name") call->currentName = StringAt(&variant);
    if (key == "filters") {
      // The value has type a(sa(us)): each recurse goes one level down and stands on that level's
      // first element, which is why only the first filter and its first pattern are read.
      DBusMessageIter filters, filter, patterns, pattern;
      dbus_message_iter_recurse(&variant, &filters);
      dbus_message_iter_recurse(&filters, &filter);
      dbus_message_iter_next(&filter);  // the name
      dbus_message_iter_recurse(&filter, &patterns);
      dbus_message_iter_recurse(&patterns, &pattern);
      dbus_message_iter_next(&pattern);  // the kind
      call->filterPattern = StringAt(&pattern);
    }
  }
}

// One dictionary entry "uris" of the given value signature, holding uri.
void AppendUris(DBusMessageIter* results, FakePortal::Shape shape, const std::string& uri) {
  using Shape = FakePortal::Shape;
  // Containers are closed innermost first, each against the parent it was opened on. For strings
  // libdbus wants the address of the char pointer, hence the key and text variables.
  DBusMessageIter entry, variant, uris;
  const char* key = "uris";
  const char* text = uri.c_str();
  dbus_message_iter_open_container(results, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
  dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
  if (shape == Shape::kUrisAsText) {
    dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &text);
  } else if (shape == Shape::kUrisAsNumber) {
    dbus_uint32_t number = 7;
    dbus_message_iter_append_basic(&entry, DBUS_TYPE_UINT32, &number);
  } else if (shape == Shape::kUrisVariantText) {
    dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "s", &variant);
    dbus_message_iter_append_basic(&variant, DBUS_TYPE_STRING, &text);
    dbus_message_iter_close_container(&entry, &variant);
  } else {
    dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "as", &variant);
    dbus_message_iter_open_container(&variant, DBUS_TYPE_ARRAY, "s", &uris);
    // Without this append the array still has the signature "as" but no element, so only its
    // content differs from the documented shape.
    if (shape != Shape::kNoFiles) dbus_message_iter_append_basic(&uris, DBUS_TYPE_STRING, &text);
    dbus_message_iter_close_container(&variant, &uris);
    dbus_message_iter_close_container(&entry, &variant);
  }
  dbus_message_iter_close_container(results, &entry);
}

void SendResponse(DBusConnection* bus, const std::string& path, const std::string& uri,
                  FakePortal::Shape shape = FakePortal::Shape::kDocumented) {
  using Shape = FakePortal::Shape;
  DBusMessage* signal = dbus_message_new_signal(path.c_str(), "org.freedesktop.portal.Request", "Response");
  DBusMessageIter arguments, results;
  // An empty uri means a cancel: code 1 with an empty dictionary. Any other uri gives code 0, even
  // in a malformed shape.
  dbus_uint32_t code = uri.empty() ? 1 : 0;
  dbus_message_iter_init_append(signal, &arguments);
  dbus_message_iter_append_basic(&arguments, DBUS_TYPE_UINT32, &code);
  if (shape != Shape::kCodeOnly) {
    // The entry type of the array has to agree with what AppendUris writes for the same shape; a
    // new shape needs a look at both places.
    const char* entrySignature = shape == Shape::kUrisAsText ? "{ss}" : shape == Shape::kUrisAsNumber ? "{su}" : "{sv}";
    dbus_message_iter_open_container(&arguments, DBUS_TYPE_ARRAY, entrySignature, &results);
    if (!uri.empty()) AppendUris(&results, shape, uri);
    dbus_message_iter_close_container(&arguments, &results);
  }
  dbus_connection_send(bus, signal, nullptr);
  dbus_connection_flush(bus);
  dbus_message_unref(signal);
}

// A private connection is not shared, so two calls with one address give two clients with unique
// names of their own. The caller has to close and unref the result; null means that connecting or
// registering failed.
DBusConnection* Connect(const std::string& address) {
  DBusError error;
  dbus_error_init(&error);
  DBusConnection* bus = dbus_connection_open_private(address.c_str(), &error);
  if (bus != nullptr && !dbus_bus_register(bus, &error)) {
    dbus_connection_close(bus);
    dbus_connection_unref(bus);
    bus = nullptr;
  }
  dbus_error_free(&error);
  return bus;
}

// Waits (at most 5 s) until the portal's connection has seen the forged Response go by on the
// bus, so the client is sure to get it before the portal's own.
void AwaitForgery(DBusConnection* portal, const std::string& path) {
  // 250 turns of at most 20 ms make the 5 s; traffic ends a turn sooner. The sender needs no
  // check, since the portal sends its own Response on this path only after this returns. Running
  // out of time is not reported.
  for (int turn = 0; turn < 250; ++turn) {
    dbus_connection_read_write(portal, 20);
    while (DBusMessage* message = dbus_connection_pop_message(portal)) {
      const bool seen = dbus_message_is_signal(message, "org.freedesktop.portal.Request", "Response") &&
                        dbus_message_get_path(message) && path == dbus_message_get_path(message);
      dbus_message_unref(message);
      if (seen) return;
    }
  }
}

}  // namespace

bool FakePortal::Start(const std::string& folder, bool withPortal) {
  const std::string config = folder + "/fake-portal-bus.conf";
  // The temporary stream closes at the end of this statement, so the whole file is on disk before
  // the daemon reads it.
  std::ofstream(config) << kConfig;
  int pipeFds[2];
  // With close-on-exec the daemon inherits neither pipe end, only the copy that dup2 makes below,
  // which does not carry the flag.
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The address comes back on a descriptor of its own, far above the pipe's.
  constexpr int kAddressFd = 40;
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], kAddressFd);
  // It warns that it may not raise its descriptor limit, which does not matter here.
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> arguments = {"dbus-daemon", "--config-file=" + config, "--nofork",
                                        "--print-address=" + std::to_string(kAddressFd)};
  // The pointers lead into the strings of arguments, which must stay unchanged until the spawn.
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const int spawned = posix_spawnp(&daemon_, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // As long as this process held the write end, a daemon that exits early would never show as end
  // of file in the read loop.
  close(pipeFds[1]);
  if (spawned != 0) {
    // A failed spawn leaves the pid unspecified, and the destructor signals any pid above 0.
    daemon_ = -1;
    close(pipeFds[0]);
    return false;
  }
  char buffer[512];
  // The address may come in pieces, so reading goes on until a newline, end of file, an error or
  // 10 s without data.
  for (;;) {
    pollfd fd = {pipeFds[0], POLLIN, 0};
    if (poll(&fd, 1, 10000) <= 0) break;
    const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    address_.append(buffer, static_cast<std::size_t>(n));
    if (address_.find('\n') != std::string::npos) break;
  }
  close(pipeFds[0]);
  address_ = address_.substr(0, address_.find('\n'));
  if (address_.empty()) return false;
  if (!withPortal) return true;
  // The name is owned before Start returns, so the first dialog finds the portal.
  DBusError error;
  dbus_error_init(&error);
  DBusConnection* bus = Connect(address_);
  DBusConnection* forger = Connect(address_);  // another client on the same bus
  if (bus == nullptr || forger == nullptr ||
      dbus_bus_request_name(bus, "org.freedesktop.portal.Desktop", DBUS_NAME_FLAG_DO_NOT_QUEUE, &error) !=
          DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER) {
    dbus_error_free(&error);
    for (DBusConnection* connection : {bus, forger})
      if (connection != nullptr) dbus_connection_close(connection), dbus_connection_unref(connection);
    return false;
  }
  // The portal sees every Response on the bus, the forged ones among them.
  dbus_bus_add_match(bus, "type='signal',interface='org.freedesktop.portal.Request',member='Response',eavesdrop='true'",
                     nullptr);
  // From here on the thread alone uses both connections, and it closes them when it ends. The 20
  // ms wait bounds how long it takes to notice stop_ when the bus is idle.
  thread_ = std::thread([this, bus, forger] {
    while (!stop_) {
      dbus_connection_read_write(bus, 20);
      while (DBusMessage* message = dbus_connection_pop_message(bus)) {
        const bool open = dbus_message_is_method_call(message, "org.freedesktop.portal.FileChooser", "OpenFile");
        const bool save = dbus_message_is_method_call(message, "org.freedesktop.portal.FileChooser", "SaveFile");
        if (open || save) {
          Call call;
          call.method = open ? "OpenFile" : "SaveFile";
          std::string token;
          DBusMessageIter arguments;
          dbus_message_iter_init(message, &arguments);
          call.parent = StringAt(&arguments);
          dbus_message_iter_next(&arguments);
          call.title = StringAt(&arguments);
          dbus_message_iter_next(&arguments);
          ReadOptions(&arguments, &call, &token);
          // A sender ":1.42" with the token "t" gives the path ".../request/1_42/t". The client
          // can work this out before it calls and listen there in time.
          std::string sender = dbus_message_get_sender(message) + 1;  // without the ':'
          for (char& c : sender)
            if (c == '.') c = '_';
          const std::string path = "/org/freedesktop/portal/desktop/request/" + sender + "/" + token;
          DBusMessage* reply = dbus_message_new_method_return(message);
          const char* pathText = path.c_str();
          dbus_message_append_args(reply, DBUS_TYPE_OBJECT_PATH, &pathText, DBUS_TYPE_INVALID);
          dbus_connection_send(bus, reply, nullptr);
          dbus_message_unref(reply);
          dbus_connection_flush(bus);
          // With no answer queued this stays empty, which goes out as a cancel.
          Scripted answer;
          {
            // The call is recorded before any Response leaves, so a test that sees the effect also
            // finds the call. The lock ends before the sending, so AwaitForgery does not hold up
            // Answer or Calls.
            std::lock_guard<std::mutex> lock(mutex_);
            calls_.push_back(call);
            if (!answers_.empty()) answer = answers_.front(), answers_.pop_front();
          }
          if (answer.forged) {
            SendResponse(forger, path, answer.forgedUri);
            AwaitForgery(bus, path);
          }
          SendResponse(bus, path, answer.uri, answer.shape);
        }
        dbus_message_unref(message);
      }
    }
    for (DBusConnection* connection : {bus, forger}) dbus_connection_close(connection), dbus_connection_unref(connection);
  });
  return true;
}

// The thread is joined first, so it closes its connections while the bus still runs; waitpid then
// reaps the daemon. This also cleans up after a Start that failed halfway.
FakePortal::~FakePortal() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (daemon_ > 0) {
    kill(daemon_, SIGTERM);
    int status = 0;
    waitpid(daemon_, &status, 0);
  }
}

// Answers queue up in order, and each call uses up one.
void FakePortal::Answer(const std::string& uri, Shape shape) {
  std::lock_guard<std::mutex> lock(mutex_);
  answers_.push_back({uri, shape, false, std::string()});
}

void FakePortal::AnswerAfterForgery(const std::string& forgedUri, const std::string& uri) {
  std::lock_guard<std::mutex> lock(mutex_);
  answers_.push_back({uri, Shape::kDocumented, true, forgedUri});
}

// Returns a copy, because the service thread may append to the list at any moment.
std::vector<FakePortal::Call> FakePortal::Calls() {
  std::lock_guard<std::mutex> lock(mutex_);
  return calls_;
}
