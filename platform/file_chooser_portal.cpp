// The portal's FileChooser: OpenFile or SaveFile returns a request object at once; the user's
// answer arrives later as that object's Response signal (0: chosen, with the file's URI;
// 1 or 2: cancelled). The window's loop keeps answering the screen while it waits, and lets
// go of the plug-in's locks, so the host is never held up by the dialog.
// Any client on the session bus can send a signal with any path, so a Response counts only
// from the portal's own unique name (the one that answered the call) on the request's path,
// and every type in it is checked before it is read; one that does not read as the portal
// documents it is a cancel, with a problem the user is shown.
#include "platform/file_chooser_portal.h"

#include <dbus/dbus.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>

namespace qmcuser {

namespace {

const char kPortalName[] = "org.freedesktop.portal.Desktop";
const char kPortalPath[] = "/org/freedesktop/portal/desktop";
const char kChooserInterface[] = "org.freedesktop.portal.FileChooser";
const char kRequestInterface[] = "org.freedesktop.portal.Request";
constexpr int kCallTimeoutMs = 10000;  // the portal answers the call at once; the user's answer comes later
constexpr int kLookupTimeoutMs = 1000;  // asking the bus whether the portal is there

struct ConnectionCloser {
  void operator()(DBusConnection* connection) const {
    dbus_connection_close(connection);
    dbus_connection_unref(connection);
  }
};
using Connection = std::unique_ptr<DBusConnection, ConnectionCloser>;
struct MessageUnref {
  void operator()(DBusMessage* message) const { dbus_message_unref(message); }
};
using Message = std::unique_ptr<DBusMessage, MessageUnref>;

// The session bus named by the environment only: no bus is started on the user's behalf.
Connection OpenSessionBus() {
  std::string address;
  if (const char* named = std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
    address = named;
  } else if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) {
    const std::string socket = std::string(runtime) + "/bus";
    struct stat info;
    if (stat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) address = "unix:path=" + socket;
  }
  if (address.empty()) return nullptr;
  DBusError error;
  dbus_error_init(&error);
  Connection connection(dbus_connection_open_private(address.c_str(), &error));
  if (!connection || !dbus_bus_register(connection.get(), &error)) {
    dbus_error_free(&error);
    return nullptr;
  }
  dbus_connection_set_exit_on_disconnect(connection.get(), FALSE);
  return connection;
}

// One call to the bus itself, waiting at most kLookupTimeoutMs (a bus that hangs must not keep
// the editor's thread for long); null on any failure.
Message AskBus(DBusConnection* connection, const char* method, const char* name) {
  Message call(dbus_message_new_method_call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method));
  if (!call || (name != nullptr && !dbus_message_append_args(call.get(), DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID)))
    return nullptr;
  DBusError error;
  dbus_error_init(&error);
  Message reply(dbus_connection_send_with_reply_and_block(connection, call.get(), kLookupTimeoutMs, &error));
  dbus_error_free(&error);
  return reply;
}

// The portal is there when it runs or the bus can start it.
bool PortalOnBus(DBusConnection* connection) {
  Message owner = AskBus(connection, "NameHasOwner", kPortalName);
  dbus_bool_t running = FALSE;
  if (owner && dbus_message_get_args(owner.get(), nullptr, DBUS_TYPE_BOOLEAN, &running, DBUS_TYPE_INVALID) && running)
    return true;
  Message reply = AskBus(connection, "ListActivatableNames", nullptr);
  if (!reply) return false;
  char** names = nullptr;
  int count = 0;
  if (!dbus_message_get_args(reply.get(), nullptr, DBUS_TYPE_ARRAY, DBUS_TYPE_STRING, &names, &count, DBUS_TYPE_INVALID))
    return false;
  bool found = false;
  for (int i = 0; i < count; ++i) found = found || std::string(names[i]) == kPortalName;
  dbus_free_string_array(names);
  return found;
}

// The unique name that owns the portal's name now; empty when none does yet (the bus may
// start it for the call).
std::string PortalOwner(DBusConnection* connection) {
  Message reply = AskBus(connection, "GetNameOwner", kPortalName);
  const char* owner = nullptr;
  if (!reply || dbus_message_get_type(reply.get()) != DBUS_MESSAGE_TYPE_METHOD_RETURN ||
      !dbus_message_get_args(reply.get(), nullptr, DBUS_TYPE_STRING, &owner, DBUS_TYPE_INVALID))
    return std::string();
  return owner;
}

// Each request gets its own token, so the Response object's path is known before the call; a
// random part keeps others from guessing it (the sender check is what makes it safe).
std::string NewToken() {
  static std::atomic<unsigned> counter{0};
  std::random_device random;
  return "qmc" + std::to_string(getpid()) + "_" + std::to_string(++counter) + "_" + std::to_string(random());
}

std::string RequestPath(DBusConnection* connection, const std::string& token) {
  std::string sender = dbus_bus_get_unique_name(connection);
  if (!sender.empty() && sender[0] == ':') sender.erase(0, 1);
  for (char& c : sender)
    if (c == '.') c = '_';
  return std::string(kPortalPath) + "/request/" + sender + "/" + token;
}

// ---- writing the call's a{sv} options ----

void AppendVariantString(DBusMessageIter* dict, const char* key, const std::string& value) {
  DBusMessageIter entry, variant;
  const char* text = value.c_str();
  dbus_message_iter_open_container(dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
  dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
  dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "s", &variant);
  dbus_message_iter_append_basic(&variant, DBUS_TYPE_STRING, &text);
  dbus_message_iter_close_container(&entry, &variant);
  dbus_message_iter_close_container(dict, &entry);
}

void AppendVariantBool(DBusMessageIter* dict, const char* key, bool value) {
  DBusMessageIter entry, variant;
  dbus_bool_t flag = value ? TRUE : FALSE;
  dbus_message_iter_open_container(dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
  dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
  dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "b", &variant);
  dbus_message_iter_append_basic(&variant, DBUS_TYPE_BOOLEAN, &flag);
  dbus_message_iter_close_container(&entry, &variant);
  dbus_message_iter_close_container(dict, &entry);
}

// A folder is a zero-terminated byte string (ay), as the portal takes file system paths.
void AppendVariantPath(DBusMessageIter* dict, const char* key, const std::string& path) {
  DBusMessageIter entry, variant, bytes;
  dbus_message_iter_open_container(dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
  dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
  dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "ay", &variant);
  dbus_message_iter_open_container(&variant, DBUS_TYPE_ARRAY, "y", &bytes);
  const char* data = path.c_str();
  dbus_message_iter_append_fixed_array(&bytes, DBUS_TYPE_BYTE, &data, static_cast<int>(path.size() + 1));
  dbus_message_iter_close_container(&variant, &bytes);
  dbus_message_iter_close_container(&entry, &variant);
  dbus_message_iter_close_container(dict, &entry);
}

// filters a(sa(us)): one named filter of glob patterns (kind 0).
void AppendFilters(DBusMessageIter* dict, const FileChooserRequest& request) {
  if (request.patterns.empty()) return;
  DBusMessageIter entry, variant, filters, filter, patterns, pattern;
  const char* key = "filters";
  const char* name = request.filterName.c_str();
  dbus_message_iter_open_container(dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
  dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
  dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "a(sa(us))", &variant);
  dbus_message_iter_open_container(&variant, DBUS_TYPE_ARRAY, "(sa(us))", &filters);
  dbus_message_iter_open_container(&filters, DBUS_TYPE_STRUCT, nullptr, &filter);
  dbus_message_iter_append_basic(&filter, DBUS_TYPE_STRING, &name);
  dbus_message_iter_open_container(&filter, DBUS_TYPE_ARRAY, "(us)", &patterns);
  for (const std::string& glob : request.patterns) {
    dbus_uint32_t kind = 0;
    const char* text = glob.c_str();
    dbus_message_iter_open_container(&patterns, DBUS_TYPE_STRUCT, nullptr, &pattern);
    dbus_message_iter_append_basic(&pattern, DBUS_TYPE_UINT32, &kind);
    dbus_message_iter_append_basic(&pattern, DBUS_TYPE_STRING, &text);
    dbus_message_iter_close_container(&patterns, &pattern);
  }
  dbus_message_iter_close_container(&filter, &patterns);
  dbus_message_iter_close_container(&filters, &filter);
  dbus_message_iter_close_container(&variant, &filters);
  dbus_message_iter_close_container(&entry, &variant);
  dbus_message_iter_close_container(dict, &entry);
}

Message ChooserCall(ScreenLoop& loop, const FileChooserRequest& request, const std::string& token) {
  Message call(dbus_message_new_method_call(kPortalName, kPortalPath, kChooserInterface,
                                            request.save ? "SaveFile" : "OpenFile"));
  if (!call) return nullptr;
  char parent[32];
  std::snprintf(parent, sizeof parent, "x11:%lx", ScreenTopWindowId(loop));
  const char* parentText = parent;
  const char* title = request.title.c_str();
  DBusMessageIter arguments, dict;
  dbus_message_iter_init_append(call.get(), &arguments);
  dbus_message_iter_append_basic(&arguments, DBUS_TYPE_STRING, &parentText);
  dbus_message_iter_append_basic(&arguments, DBUS_TYPE_STRING, &title);
  dbus_message_iter_open_container(&arguments, DBUS_TYPE_ARRAY, "{sv}", &dict);
  AppendVariantString(&dict, "handle_token", token);
  AppendVariantBool(&dict, "modal", true);
  if (request.save && !request.fileName.empty()) AppendVariantString(&dict, "current_name", request.fileName);
  if (!request.folder.empty()) AppendVariantPath(&dict, "current_folder", request.folder);
  AppendFilters(&dict, request);
  dbus_message_iter_close_container(&arguments, &dict);
  return call;
}

// ---- reading the Response ----

// "file:///a%20b" to "/a b"; empty for anything that is not a local file.
std::string PathOfUri(const std::string& uri) {
  const std::string scheme = "file://";
  if (uri.compare(0, scheme.size(), scheme) != 0) return std::string();
  std::string path;
  for (std::size_t i = scheme.size(); i < uri.size(); ++i) {
    if (uri[i] == '%' && i + 2 < uri.size() && std::isxdigit(static_cast<unsigned char>(uri[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(uri[i + 2]))) {
      path += static_cast<char>(std::stoi(uri.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      path += uri[i];
    }
  }
  // A path with a zero byte in it names no file.
  if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos) return std::string();
  return path;
}

// The Response's arguments as the portal documents them: the code, then the results.
const char kResponseSignature[] = "ua{sv}";

// The first URI of the results' "uris", which must hold a list of texts (as). False, with why,
// when it is missing, of another type or empty.
bool FirstUri(DBusMessageIter* results, std::string* uri, std::string* why) {
  DBusMessageIter dict;
  for (dbus_message_iter_recurse(results, &dict); dbus_message_iter_get_arg_type(&dict) == DBUS_TYPE_DICT_ENTRY;
       dbus_message_iter_next(&dict)) {
    DBusMessageIter entry, variant, uris;
    dbus_message_iter_recurse(&dict, &entry);
    if (dbus_message_iter_get_arg_type(&entry) != DBUS_TYPE_STRING) continue;
    const char* key = nullptr;
    dbus_message_iter_get_basic(&entry, &key);
    if (std::string(key) != "uris") continue;
    if (!dbus_message_iter_next(&entry) || dbus_message_iter_get_arg_type(&entry) != DBUS_TYPE_VARIANT) break;
    dbus_message_iter_recurse(&entry, &variant);
    if (dbus_message_iter_get_arg_type(&variant) != DBUS_TYPE_ARRAY ||
        dbus_message_iter_get_element_type(&variant) != DBUS_TYPE_STRING) {
      char* signature = dbus_message_iter_get_signature(&variant);
      *why = std::string("its list of files is of type ") + (signature ? signature : "?") + ", not as";
      dbus_free(signature);
      return false;
    }
    dbus_message_iter_recurse(&variant, &uris);
    if (dbus_message_iter_get_arg_type(&uris) != DBUS_TYPE_STRING) {
      *why = "its list of files is empty";
      return false;
    }
    const char* text = nullptr;
    dbus_message_iter_get_basic(&uris, &text);
    *uri = text;
    return true;
  }
  *why = "it names no file";
  return false;
}

FileChooserAnswer Unusable(const std::string& why) {
  return FileChooserAnswer::Unusable("The desktop's file chooser gave an answer that cannot be used (" + why +
                                     "), so nothing was chosen.");
}

FileChooserAnswer AnswerOf(DBusMessage* response, const FileChooserRequest& request) {
  if (!dbus_message_has_signature(response, kResponseSignature)) {
    const char* signature = dbus_message_get_signature(response);
    return Unusable(std::string("its arguments are of type ") + (signature ? signature : "?") + ", not " +
                    kResponseSignature);
  }
  DBusMessageIter arguments;
  dbus_message_iter_init(response, &arguments);
  dbus_uint32_t code = 1;
  dbus_message_iter_get_basic(&arguments, &code);
  if (code == 1 || code == 2) return FileChooserAnswer::Cancelled();  // by the user, or ended otherwise
  if (code != 0) return Unusable("response code " + std::to_string(code));
  dbus_message_iter_next(&arguments);
  std::string uri, why;
  if (!FirstUri(&arguments, &uri, &why)) return Unusable(why);
  const std::string path = PathOfUri(uri);
  if (path.empty()) return Unusable("not a file on this computer: " + uri);
  return FileChooserAnswer::Chosen(WithDefaultExtension(path, request));
}

std::string ResponseRule(const std::string& path) {
  return std::string("type='signal',interface='") + kRequestInterface + "',member='Response',path='" + path + "'";
}

}  // namespace

FileChooserAnswer PortalChooseFile(ScreenLoop& loop, const FileChooserRequest& request) {
  Connection bus = OpenSessionBus();
  if (!bus || !PortalOnBus(bus.get())) return FileChooserAnswer::Unavailable();
  // Who may answer: the portal's unique name now, or, when the bus starts it for the call, the
  // name its reply comes from (the bus passes on only replies from the one the call went to).
  std::string portal = PortalOwner(bus.get());
  const std::string token = NewToken();
  std::string handle = RequestPath(bus.get(), token);
  // Listening starts before the call, so a quick answer is not missed.
  dbus_bus_add_match(bus.get(), ResponseRule(handle).c_str(), nullptr);
  Message call = ChooserCall(loop, request, token);
  if (!call) return FileChooserAnswer::Unavailable();
  dbus_uint32_t serial = 0;
  if (!dbus_connection_send(bus.get(), call.get(), &serial)) return FileChooserAnswer::Unavailable();
  dbus_connection_flush(bus.get());
  int fd = -1;
  dbus_connection_get_unix_fd(bus.get(), &fd);

  // The call's reply and the Response signal are both taken off the incoming queue here.
  const auto replyDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCallTimeoutMs);
  Message reply;
  Message response;
  bool failed = false;
  auto stillWaiting = [&] {
    dbus_connection_read_write(bus.get(), 0);
    while (DBusMessage* incoming = dbus_connection_pop_message(bus.get())) {
      Message message(incoming);
      const int type = dbus_message_get_type(incoming);
      if (!reply && (type == DBUS_MESSAGE_TYPE_METHOD_RETURN || type == DBUS_MESSAGE_TYPE_ERROR) &&
          dbus_message_get_reply_serial(incoming) == serial) {
        // An older portal chooses the request's path itself.
        const char* path = nullptr;
        if (type == DBUS_MESSAGE_TYPE_METHOD_RETURN &&
            dbus_message_get_args(incoming, nullptr, DBUS_TYPE_OBJECT_PATH, &path, DBUS_TYPE_INVALID) &&
            handle != path) {
          handle = path;
          dbus_bus_add_match(bus.get(), ResponseRule(handle).c_str(), nullptr);
        }
        failed = type == DBUS_MESSAGE_TYPE_ERROR;
        if (const char* sender = dbus_message_get_sender(incoming)) portal = sender;
        reply = std::move(message);
      } else if (dbus_message_is_signal(incoming, kRequestInterface, "Response") && dbus_message_get_path(incoming) &&
                 handle == dbus_message_get_path(incoming) && !portal.empty() &&
                 dbus_message_get_sender(incoming) && portal == dbus_message_get_sender(incoming)) {
        response = std::move(message);
      }  // anything else, a Response from another client among it, is dropped
    }
    if (!dbus_connection_get_is_connected(bus.get())) failed = true;
    if (!reply && std::chrono::steady_clock::now() > replyDeadline) failed = true;
    return !response && !failed;
  };
  const bool ended = ScreenWaitWhile(loop, fd, stillWaiting);
  if (!ended) {
    // The editor is closing: the portal's dialog goes too.
    Message close(dbus_message_new_method_call(kPortalName, handle.c_str(), kRequestInterface, "Close"));
    if (close) dbus_connection_send(bus.get(), close.get(), nullptr), dbus_connection_flush(bus.get());
    return FileChooserAnswer::Cancelled();
  }
  // A portal that refused the call (no chooser behind it) leaves the asking to the others.
  const bool accepted = reply && dbus_message_get_type(reply.get()) == DBUS_MESSAGE_TYPE_METHOD_RETURN;
  if (!response) return accepted ? FileChooserAnswer::Cancelled() : FileChooserAnswer::Unavailable();
  return AnswerOf(response.get(), request);
}

}  // namespace qmcuser
