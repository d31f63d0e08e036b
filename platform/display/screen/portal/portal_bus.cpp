#include "display/screen/portal/portal_bus.h"

#include <sys/random.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace tw::display::screen::portal {

namespace {

constexpr int kSliceMs = 100;
constexpr int kCallTimeoutMs = 10000;
constexpr const char* kBus = "org.freedesktop.DBus";
constexpr const char* kBusPath = "/org/freedesktop/DBus";

struct Message {
  const DBusLib& lib;
  DBusMessage* msg;
  ~Message() {
    if (msg) lib.dbus_message_unref(msg);
  }
};

// libdbus aborts the process when handed a string that is not of the type
// it is appended as: every text is checked first.
bool appendText(const DBusLib& lib, DBusMessageIter* it, int type, const std::string& text,
                std::string& why) {
  const bool valid = type == DBUS_TYPE_OBJECT_PATH ? lib.dbus_validate_path(text.c_str(), nullptr)
                     : type == DBUS_TYPE_STRING    ? lib.dbus_validate_utf8(text.c_str(), nullptr)
                                                   : false;
  if (!valid || text.size() != std::char_traits<char>::length(text.c_str())) {
    why = type == DBUS_TYPE_OBJECT_PATH ? "\"" + text.substr(0, 80) + "\" is not an object path"
                                        : "a text that is not UTF-8";
    return false;
  }
  const char* s = text.c_str();
  if (!lib.dbus_message_iter_append_basic(it, type, &s)) {
    why = "out of memory";
    return false;
  }
  return true;
}

bool appendArgs(const DBusLib& lib, DBusMessage* msg, const std::vector<PortalArg>& args,
                const std::vector<PortalOption>* options, std::string& why) {
  DBusMessageIter it;
  lib.dbus_message_iter_init_append(msg, &it);
  for (const PortalArg& a : args)
    if (!appendText(lib, &it, a.type, a.text, why)) return false;
  if (!options) return true;
  DBusMessageIter dict;
  if (!lib.dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "{sv}", &dict)) {
    why = "out of memory";
    return false;
  }
  for (const PortalOption& o : *options) {
    DBusMessageIter entry, var;
    const char* key = o.key.c_str();
    const char sig[2] = {static_cast<char>(o.type), 0};
    if (!lib.dbus_message_iter_open_container(&dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry) ||
        !lib.dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key) ||
        !lib.dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, sig, &var)) {
      why = "out of memory";
      return false;
    }
    bool ok;
    if (o.type == 's') {
      ok = appendText(lib, &var, DBUS_TYPE_STRING, o.text, why);
      if (!ok) return false;
    } else if (o.type == 'b') {
      dbus_bool_t b = o.number ? TRUE : FALSE;
      ok = lib.dbus_message_iter_append_basic(&var, DBUS_TYPE_BOOLEAN, &b);
    } else {
      dbus_uint32_t u = o.number;
      ok = lib.dbus_message_iter_append_basic(&var, DBUS_TYPE_UINT32, &u);
    }
    if (!ok || !lib.dbus_message_iter_close_container(&entry, &var) ||
        !lib.dbus_message_iter_close_container(&dict, &entry)) {
      why = "out of memory";
      return false;
    }
  }
  if (lib.dbus_message_iter_close_container(&it, &dict)) return true;
  why = "out of memory";
  return false;
}

}  // namespace

std::unique_ptr<PortalBus> PortalBus::open(const std::atomic<bool>& stop, std::string& why) {
  const char* libWhy = nullptr;
  const DBusLib* lib = dbusLib(&libWhy);
  if (!lib) {
    why = std::string("libdbus-1 could not be loaded: ") + (libWhy ? libWhy : "?");
    return nullptr;
  }
  DBusError err;
  lib->dbus_error_init(&err);
  DBusConnection* c = lib->dbus_bus_get_private(DBUS_BUS_SESSION, &err);
  if (!c) {
    why = std::string("no session bus: ") + (err.message ? err.message : "?");
    lib->dbus_error_free(&err);
    return nullptr;
  }
  lib->dbus_connection_set_exit_on_disconnect(c, FALSE);
  std::unique_ptr<PortalBus> bus(new PortalBus(*lib, c, stop));
  if (!bus->findPortal(why)) return nullptr;
  return bus;
}

PortalBus::PortalBus(const DBusLib& lib, DBusConnection* c, const std::atomic<bool>& stop)
    : lib_(lib), conn_(c), stop_(stop) {
  // The portal names request objects after our unique name: ":1.42" is
  // "1_42" in /org/freedesktop/portal/desktop/request/1_42/TOKEN.
  const char* unique = lib_.dbus_bus_get_unique_name(conn_);
  for (const char* p = unique ? unique : ""; *p; ++p) {
    if (*p == ':') continue;
    sender_ += *p == '.' ? '_' : *p;
  }
}

PortalBus::~PortalBus() {
  for (DBusMessage* m : backlog_) lib_.dbus_message_unref(m);
  lib_.dbus_connection_close(conn_);
  lib_.dbus_connection_unref(conn_);
}

bool PortalBus::findPortal(std::string& why) {
  const std::string name = kService;
  // Started by activation when no one owns the name yet; a failure here
  // (nothing to activate) shows in GetNameOwner.
  std::string ignored;
  Message start{lib_, lib_.dbus_message_new_method_call(kBus, kBusPath, kBus, "StartServiceByName")};
  DBusMessageIter it;
  const dbus_uint32_t flags = 0;
  if (start.msg) {
    lib_.dbus_message_iter_init_append(start.msg, &it);
    if (appendText(lib_, &it, DBUS_TYPE_STRING, name, ignored) &&
        lib_.dbus_message_iter_append_basic(&it, DBUS_TYPE_UINT32, &flags))
      if (DBusMessage* r = exchange(start.msg, kBus, "StartServiceByName", ignored))
        lib_.dbus_message_unref(r);
  }
  Message ask{lib_, lib_.dbus_message_new_method_call(kBus, kBusPath, kBus, "GetNameOwner")};
  if (!ask.msg) {
    why = "out of memory";
    return false;
  }
  lib_.dbus_message_iter_init_append(ask.msg, &it);
  if (!appendText(lib_, &it, DBUS_TYPE_STRING, name, why)) return false;
  Message answer{lib_, exchange(ask.msg, kBus, "GetNameOwner", why)};
  if (!answer.msg) {
    why = name + ": " + why;
    return false;
  }
  std::vector<DBusValue> owner;
  if (!readArguments(lib_, answer.msg, owner) || owner.size() != 1 || owner[0].type != 's' ||
      owner[0].text.empty() || owner[0].text[0] != ':' ||
      !lib_.dbus_validate_bus_name(owner[0].text.c_str(), nullptr)) {
    why = name + ": the bus named no owner";
    return false;
  }
  portal_ = owner[0].text;
  return true;
}

std::string PortalBus::newToken() {
  uint8_t random[8] = {};
  std::string token = "tintwell" + std::to_string(++tokens_) + "_";
  if (getrandom(random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
    // No entropy yet (early boot): the time is still hard to guess exactly.
    const auto t = std::chrono::steady_clock::now().time_since_epoch().count();
    for (size_t i = 0; i < sizeof random; ++i) random[i] = static_cast<uint8_t>(t >> (8 * i));
  }
  static constexpr char kHex[] = "0123456789abcdef";
  for (uint8_t b : random) {
    token += kHex[b >> 4];
    token += kHex[b & 15];
  }
  return token;
}

std::string PortalBus::requestPath(const std::string& token) const {
  return std::string(kPath) + "/request/" + sender_ + "/" + token;
}

bool PortalBus::fromPortal(DBusMessage* m) const {
  const char* s = lib_.dbus_message_get_sender(m);
  return s && portal_ == s;
}

void PortalBus::hold(DBusMessage* m) {
  if (backlog_.size() < kMaxBacklog && fromPortal(m) &&
      lib_.dbus_message_get_type(m) == DBUS_MESSAGE_TYPE_SIGNAL)
    backlog_.push_back(m);
  else
    lib_.dbus_message_unref(m);
}

DBusMessage* PortalBus::exchange(DBusMessage* msg, const char* dest, const std::string& what,
                                 std::string& why) {
  // Sent, then awaited in slices, so that stop() ends the wait too; what
  // else arrives meanwhile is held for the next pop() or dropped.
  dbus_uint32_t serial = 0;
  if (!lib_.dbus_connection_send(conn_, msg, &serial)) {
    why = what + ": out of memory";
    return nullptr;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCallTimeoutMs);
  DBusMessage* answer = nullptr;
  while (!answer) {
    if (stop_ || std::chrono::steady_clock::now() >= deadline ||
        !lib_.dbus_connection_read_write(conn_, kSliceMs)) {
      why = what + (stop_ ? ": stopped" : std::chrono::steady_clock::now() >= deadline
                                              ? ": no reply in time"
                                              : ": the session bus went away");
      return nullptr;
    }
    while (DBusMessage* m = lib_.dbus_connection_pop_message(conn_)) {
      const int type = lib_.dbus_message_get_type(m);
      const char* sender = lib_.dbus_message_get_sender(m);
      if (!answer && lib_.dbus_message_get_reply_serial(m) == serial && sender &&
          std::string_view(sender) == dest &&
          (type == DBUS_MESSAGE_TYPE_METHOD_RETURN || type == DBUS_MESSAGE_TYPE_ERROR))
        answer = m;
      else
        hold(m);
    }
  }
  DBusError err;
  lib_.dbus_error_init(&err);
  if (lib_.dbus_set_error_from_message(&err, answer)) {
    why = what + ": " + (err.message ? err.message : "an error");
    lib_.dbus_error_free(&err);
    lib_.dbus_message_unref(answer);
    return nullptr;
  }
  return answer;
}

bool PortalBus::call(const char* path, const char* iface, const char* method,
                     const std::vector<PortalArg>& args, const std::vector<PortalOption>* options,
                     std::vector<DBusValue>& reply, std::string& why, DBusMessage** raw) {
  const std::string what = std::string(iface) + "." + method;
  if (!lib_.dbus_validate_path(path, nullptr)) {
    why = what + ": \"" + std::string(path).substr(0, 80) + "\" is not an object path";
    return false;
  }
  Message msg{lib_, lib_.dbus_message_new_method_call(portal_.c_str(), path, iface, method)};
  if (!msg.msg) {
    why = what + ": out of memory";
    return false;
  }
  if (!appendArgs(lib_, msg.msg, args, options, why)) {
    why = what + ": " + why;
    return false;
  }
  DBusMessage* answer = exchange(msg.msg, portal_.c_str(), what, why);
  if (!answer) return false;
  const bool ok = readArguments(lib_, answer, reply);
  if (!ok) why = what + ": a reply beyond our limits";
  if (raw && ok)
    *raw = answer;
  else
    lib_.dbus_message_unref(answer);
  return ok;
}

DBusValue PortalBus::property(const char* iface, const char* name) {
  std::vector<DBusValue> reply;
  std::string why;
  if (!call(kPath, "org.freedesktop.DBus.Properties", "Get",
            {{'s', iface}, {'s', name}}, nullptr, reply, why) ||
      reply.size() != 1)
    return {};
  return reply[0];
}

void PortalBus::closeObject(const std::string& path, const char* iface) {
  if (!lib_.dbus_validate_path(path.c_str(), nullptr)) return;
  Message msg{lib_, lib_.dbus_message_new_method_call(portal_.c_str(), path.c_str(), iface, "Close")};
  if (!msg.msg) return;
  lib_.dbus_connection_send(conn_, msg.msg, nullptr);
  lib_.dbus_connection_flush(conn_);
}

std::string PortalBus::matchRule(const char* iface, const char* member, const std::string& path) const {
  return "type='signal',sender='" + portal_ + "',interface='" + iface + "',member='" + member +
         "',path='" + path + "'";
}

PortalOutcome PortalBus::request(const char* iface, const char* method,
                                 const std::vector<PortalArg>& args,
                                 std::vector<PortalOption> options, DBusValue& results,
                                 std::string& why, int timeoutMs) {
  const std::string token = newToken();
  options.push_back({"handle_token", 's', token});
  // Listen before calling: a fast portal may answer before the call returns.
  std::string path = requestPath(token);
  std::string rule = matchRule("org.freedesktop.portal.Request", "Response", path);
  lib_.dbus_bus_add_match(conn_, rule.c_str(), nullptr);

  std::vector<DBusValue> reply;
  PortalOutcome outcome = PortalOutcome::Failed;
  if (call(kPath, iface, method, args, &options, reply, why)) {
    if (reply.size() != 1 || reply[0].type != 'o') {
      why = std::string(method) + ": the reply is not a request handle";
    } else {
      // A portal older than handle_token picks its own path.
      if (reply[0].text != path) {
        lib_.dbus_bus_remove_match(conn_, rule.c_str(), nullptr);
        path = reply[0].text;
        rule = matchRule("org.freedesktop.portal.Request", "Response", path);
        lib_.dbus_bus_add_match(conn_, rule.c_str(), nullptr);
      }
      outcome = PortalOutcome::TimedOut;
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
      bool done = false;
      while (!done) {
        if (stop_) {
          outcome = PortalOutcome::Stopped;
          break;
        }
        if (std::chrono::steady_clock::now() >= deadline) break;
        if (backlog_.empty() && !lib_.dbus_connection_read_write(conn_, kSliceMs)) {
          outcome = PortalOutcome::Failed;
          why = "the session bus went away";
          break;
        }
        // Only the Response of this request counts; a late one of an
        // earlier request has another path.
        while (DBusMessage* m = pop()) {
          Message held{lib_, m};
          const char* p = lib_.dbus_message_get_path(m);
          if (done || !p || path != p ||
              !lib_.dbus_message_is_signal(m, "org.freedesktop.portal.Request", "Response"))
            continue;
          done = true;
          std::vector<DBusValue> a;
          if (!readArguments(lib_, m, a) || a.size() != 2 || a[0].type != 'u' || a[1].type != 'a') {
            outcome = PortalOutcome::Failed;
            why = std::string(method) + ": a malformed response";
          } else if (a[0].number == 0) {
            outcome = PortalOutcome::Ok;
            results = std::move(a[1]);
          } else {
            outcome = a[0].number == 1 ? PortalOutcome::Cancelled : PortalOutcome::Failed;
            why = std::string(method) + (a[0].number == 1 ? ": cancelled" : ": refused by the portal");
          }
        }
      }
      if (outcome == PortalOutcome::TimedOut || outcome == PortalOutcome::Stopped) {
        closeObject(path, "org.freedesktop.portal.Request");
        if (outcome == PortalOutcome::TimedOut) why = std::string(method) + ": no answer in time";
      }
    }
  }
  lib_.dbus_bus_remove_match(conn_, rule.c_str(), nullptr);
  return outcome;
}

void PortalBus::watch(const char* iface, const char* member, const std::string& path) {
  if (!lib_.dbus_validate_path(path.c_str(), nullptr)) return;
  lib_.dbus_bus_add_match(conn_, matchRule(iface, member, path).c_str(), nullptr);
}

DBusMessage* PortalBus::pop() {
  if (!backlog_.empty()) {
    DBusMessage* m = backlog_.front();
    backlog_.pop_front();
    return m;
  }
  // What is not the portal's is dropped here, however much of it comes.
  while (DBusMessage* m = lib_.dbus_connection_pop_message(conn_)) {
    if (fromPortal(m)) return m;
    lib_.dbus_message_unref(m);
  }
  return nullptr;
}

bool PortalBus::pump(int ms, const std::string& closedPath, bool* closed) {
  if (backlog_.empty() && !lib_.dbus_connection_read_write(conn_, ms)) return false;
  while (DBusMessage* m = pop()) {
    Message held{lib_, m};
    const char* p = lib_.dbus_message_get_path(m);
    if (closed && p && closedPath == p &&
        lib_.dbus_message_is_signal(m, "org.freedesktop.portal.Session", "Closed"))
      *closed = true;
  }
  return true;
}

}  // namespace tw::display::screen::portal
