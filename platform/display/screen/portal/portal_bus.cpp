#include "display/screen/portal/portal_bus.h"

#include <unistd.h>

#include <chrono>

namespace tw::display::screen::portal {

namespace {

constexpr int kSliceMs = 100;
constexpr int kCallTimeoutMs = 10000;

struct Message {
  const DBusLib& lib;
  DBusMessage* msg;
  ~Message() {
    if (msg) lib.dbus_message_unref(msg);
  }
};

bool appendArgs(const DBusLib& lib, DBusMessage* msg, const std::vector<PortalArg>& args,
                const std::vector<PortalOption>* options) {
  DBusMessageIter it;
  lib.dbus_message_iter_init_append(msg, &it);
  for (const PortalArg& a : args) {
    const char* s = a.text.c_str();
    if (!lib.dbus_message_iter_append_basic(&it, a.type, &s)) return false;
  }
  if (!options) return true;
  DBusMessageIter dict;
  if (!lib.dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "{sv}", &dict)) return false;
  for (const PortalOption& o : *options) {
    DBusMessageIter entry, var;
    const char* key = o.key.c_str();
    const char sig[2] = {static_cast<char>(o.type), 0};
    if (!lib.dbus_message_iter_open_container(&dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry) ||
        !lib.dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key) ||
        !lib.dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, sig, &var))
      return false;
    bool ok;
    if (o.type == 's') {
      const char* s = o.text.c_str();
      ok = lib.dbus_message_iter_append_basic(&var, DBUS_TYPE_STRING, &s);
    } else if (o.type == 'b') {
      dbus_bool_t b = o.number ? TRUE : FALSE;
      ok = lib.dbus_message_iter_append_basic(&var, DBUS_TYPE_BOOLEAN, &b);
    } else {
      dbus_uint32_t u = o.number;
      ok = lib.dbus_message_iter_append_basic(&var, DBUS_TYPE_UINT32, &u);
    }
    if (!ok || !lib.dbus_message_iter_close_container(&entry, &var) ||
        !lib.dbus_message_iter_close_container(&dict, &entry))
      return false;
  }
  return lib.dbus_message_iter_close_container(&it, &dict);
}

std::string matchRule(const char* iface, const char* member, const std::string& path) {
  return std::string("type='signal',interface='") + iface + "',member='" + member + "',path='" +
         path + "'";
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
  return std::unique_ptr<PortalBus>(new PortalBus(*lib, c, stop));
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

std::string PortalBus::newToken() {
  return "tintwell" + std::to_string(getpid()) + "_" + std::to_string(++tokens_);
}

std::string PortalBus::requestPath(const std::string& token) const {
  return std::string(kPath) + "/request/" + sender_ + "/" + token;
}

bool PortalBus::call(const char* path, const char* iface, const char* method,
                     const std::vector<PortalArg>& args, const std::vector<PortalOption>* options,
                     std::vector<DBusValue>& reply, std::string& why, DBusMessage** raw) {
  Message msg{lib_, lib_.dbus_message_new_method_call(kService, path, iface, method)};
  if (!msg.msg || !appendArgs(lib_, msg.msg, args, options)) {
    why = "out of memory";
    return false;
  }
  // Sent, then awaited in slices, so that stop() ends the wait too; what
  // else arrives meanwhile waits in backlog_ for the next pop().
  dbus_uint32_t serial = 0;
  if (!lib_.dbus_connection_send(conn_, msg.msg, &serial)) {
    why = std::string(iface) + "." + method + ": out of memory";
    return false;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCallTimeoutMs);
  DBusMessage* answer = nullptr;
  while (!answer) {
    if (stop_ || std::chrono::steady_clock::now() >= deadline ||
        !lib_.dbus_connection_read_write(conn_, kSliceMs)) {
      why = std::string(iface) + "." + method +
            (stop_ ? ": stopped" : std::chrono::steady_clock::now() >= deadline
                                       ? ": no reply in time"
                                       : ": the session bus went away");
      return false;
    }
    while (DBusMessage* m = lib_.dbus_connection_pop_message(conn_)) {
      if (!answer && lib_.dbus_message_get_reply_serial(m) == serial)
        answer = m;
      else
        backlog_.push_back(m);
    }
  }
  DBusError err;
  lib_.dbus_error_init(&err);
  if (lib_.dbus_set_error_from_message(&err, answer)) {
    why = std::string(iface) + "." + method + ": " + (err.message ? err.message : "an error");
    lib_.dbus_error_free(&err);
    lib_.dbus_message_unref(answer);
    return false;
  }
  const bool ok = readArguments(lib_, answer, reply);
  if (!ok) why = std::string(iface) + "." + method + ": a reply beyond our limits";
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
  Message msg{lib_, lib_.dbus_message_new_method_call(kService, path.c_str(), iface, "Close")};
  if (!msg.msg) return;
  lib_.dbus_connection_send(conn_, msg.msg, nullptr);
  lib_.dbus_connection_flush(conn_);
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
  lib_.dbus_bus_add_match(conn_, matchRule(iface, member, path).c_str(), nullptr);
}

DBusMessage* PortalBus::pop() {
  if (!backlog_.empty()) {
    DBusMessage* m = backlog_.front();
    backlog_.pop_front();
    return m;
  }
  return lib_.dbus_connection_pop_message(conn_);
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
