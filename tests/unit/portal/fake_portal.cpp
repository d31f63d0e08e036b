#include "fake_portal.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

namespace tw::testing_portal {

using display::screen::portal::DBusValue;

namespace {

constexpr const char* kPath = "/org/freedesktop/portal/desktop";

void addEntry(DBusMessageIter* dict, const char* key, const char* sig,
              const std::function<void(DBusMessageIter*)>& value) {
  DBusMessageIter e, v;
  dbus_message_iter_open_container(dict, DBUS_TYPE_DICT_ENTRY, nullptr, &e);
  dbus_message_iter_append_basic(&e, DBUS_TYPE_STRING, &key);
  dbus_message_iter_open_container(&e, DBUS_TYPE_VARIANT, sig, &v);
  value(&v);
  dbus_message_iter_close_container(&e, &v);
  dbus_message_iter_close_container(dict, &e);
}

}  // namespace

void addText(DBusMessageIter* dict, const char* key, int type, const std::string& value) {
  const char sig[2] = {static_cast<char>(type), 0};
  addEntry(dict, key, sig, [&](DBusMessageIter* v) {
    const char* s = value.c_str();
    dbus_message_iter_append_basic(v, type, &s);
  });
}

void addUint(DBusMessageIter* dict, const char* key, uint32_t value) {
  addEntry(dict, key, "u", [&](DBusMessageIter* v) {
    dbus_message_iter_append_basic(v, DBUS_TYPE_UINT32, &value);
  });
}

// A session bus that activates no services: without the fake, no portal
// answers (the machine's own would otherwise start).
constexpr const char* kBusConfig =
    "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
    "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">"
    "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen><auth>EXTERNAL</auth>"
    "<policy context=\"default\"><allow send_destination=\"*\"/><allow receive_sender=\"*\"/>"
    "<allow own=\"*\"/></policy>"
    "</busconfig>";

FakePortal::FakePortal(bool own) {
  char config[] = "/tmp/tw-fake-bus-XXXXXX";
  const int cfd = mkstemp(config);
  if (cfd < 0) return;
  const bool written = ::write(cfd, kBusConfig, strlen(kBusConfig)) ==
                       static_cast<ssize_t>(strlen(kBusConfig));
  close(cfd);
  int out[2];
  if (!written || pipe(out) != 0) return;
  daemon_ = fork();
  if (daemon_ == 0) {
    dup2(out[1], 1);
    close(out[0]);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, 2);  // its notices are not the test's
    const std::string arg = std::string("--config-file=") + config;
    execlp("dbus-daemon", "dbus-daemon", arg.c_str(), "--nofork", "--nopidfile",
           "--print-address=1", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  std::string address;
  char c;
  while (read(out[0], &c, 1) == 1 && c != '\n') address += c;
  close(out[0]);
  unlink(config);  // read by the daemon at its start
  if (daemon_ < 0 || address.empty()) return;
  setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
  address_ = address;
  DBusError err;
  dbus_error_init(&err);
  conn_ = dbus_connection_open_private(address.c_str(), &err);
  if (!conn_ || !dbus_bus_register(conn_, &err)) {
    dbus_error_free(&err);
    return;
  }
  if (own && dbus_bus_request_name(conn_, "org.freedesktop.portal.Desktop",
                                   DBUS_NAME_FLAG_DO_NOT_QUEUE, &err) !=
                 DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER) {
    dbus_error_free(&err);
    return;
  }
  ok_ = true;
  thread_ = std::thread([this] { serve(); });
}

FakePortal::~FakePortal() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (conn_) {
    dbus_connection_close(conn_);
    dbus_connection_unref(conn_);
  }
  if (daemon_ > 0) {
    kill(daemon_, SIGTERM);
    waitpid(daemon_, nullptr, 0);
  }
}

void FakePortal::answer(const std::string& method, Answer a) {
  std::lock_guard lock(mutex_);
  answers_[method] = std::move(a);
}

void FakePortal::clear() {
  std::lock_guard lock(mutex_);
  answers_.clear();
  properties_.clear();
}

void FakePortal::property(const std::string& iface, const std::string& name, uint32_t v) {
  std::lock_guard lock(mutex_);
  properties_[iface + "." + name] = v;
}

DBusValue FakePortal::options(const std::string& method) {
  std::lock_guard lock(mutex_);
  return options_[method];
}

std::vector<DBusValue> FakePortal::arguments(const std::string& method) {
  std::lock_guard lock(mutex_);
  return arguments_[method];
}

int FakePortal::calls(const std::string& method) {
  std::lock_guard lock(mutex_);
  return calls_[method];
}

void FakePortal::serve() {
  while (!stop_ && dbus_connection_read_write(conn_, 50)) {
    while (DBusMessage* m = dbus_connection_pop_message(conn_)) {
      if (dbus_message_get_type(m) == DBUS_MESSAGE_TYPE_METHOD_CALL) handle(m);
      dbus_message_unref(m);
    }
  }
}

void FakePortal::handle(DBusMessage* m) {
  const std::string member = dbus_message_get_member(m) ? dbus_message_get_member(m) : "";
  const std::string iface = dbus_message_get_interface(m) ? dbus_message_get_interface(m) : "";
  std::vector<DBusValue> args;
  display::screen::portal::readArguments(*display::screen::portal::dbusLib(), m, args);
  DBusMessage* reply = nullptr;
  std::function<void(DBusConnection*, const std::string&)> meanwhile;
  {
    std::lock_guard lock(mutex_);
    meanwhile = delayed_;
  }
  if (meanwhile && dbus_message_get_sender(m)) meanwhile(conn_, dbus_message_get_sender(m));
  const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(replyDelayMs_);
  while (!stop_ && std::chrono::steady_clock::now() < due)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (stop_) return;
  std::lock_guard lock(mutex_);
  ++calls_[member];
  arguments_[member] = args;
  if (iface == "org.freedesktop.DBus.Properties" && member == "Get" && args.size() == 2) {
    auto it = properties_.find(args[0].text + "." + args[1].text);
    if (it == properties_.end()) {
      reply = dbus_message_new_error(m, DBUS_ERROR_UNKNOWN_PROPERTY, "no such property");
    } else {
      reply = dbus_message_new_method_return(m);
      DBusMessageIter it2, v;
      dbus_message_iter_init_append(reply, &it2);
      dbus_message_iter_open_container(&it2, DBUS_TYPE_VARIANT, "u", &v);
      dbus_message_iter_append_basic(&v, DBUS_TYPE_UINT32, &it->second);
      dbus_message_iter_close_container(&it2, &v);
    }
  } else if (member == "Close") {
    reply = dbus_message_new_method_return(m);
  } else if (member == "OpenPipeWireRemote" && remoteFd_ >= 0) {
    reply = dbus_message_new_method_return(m);
    const int fd = remoteFd_;
    dbus_message_append_args(reply, DBUS_TYPE_UNIX_FD, &fd, DBUS_TYPE_INVALID);
  } else {
    auto a = answers_.find(member);
    if (a == answers_.end() || a->second.error || args.empty() || args.back().type != 'a') {
      reply = dbus_message_new_error(m, DBUS_ERROR_ACCESS_DENIED, "refused");
    } else {
      options_[member] = args.back();
      // The request object, named as the portal documents it.
      std::string sender = dbus_message_get_sender(m);
      std::string id;
      for (char ch : sender)
        if (ch != ':') id += ch == '.' ? '_' : ch;
      const DBusValue* token = args.back().find("handle_token", 's');
      const std::string path =
          std::string(kPath) + "/request/" + id + "/" + (token ? token->text : "none");
      reply = dbus_message_new_method_return(m);
      const char* p = path.c_str();
      dbus_message_append_args(reply, DBUS_TYPE_OBJECT_PATH, &p, DBUS_TYPE_INVALID);
      dbus_connection_send(conn_, reply, nullptr);
      ++replies_;
      dbus_message_unref(reply);
      reply = nullptr;
      dbus_connection_flush(conn_);
      if (a->second.meanwhile) a->second.meanwhile(path, sender);
      if (a->second.delayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(a->second.delayMs));
      DBusMessage* signal =
          dbus_message_new_signal(path.c_str(), "org.freedesktop.portal.Request", "Response");
      dbus_message_set_destination(signal, sender.c_str());
      DBusMessageIter it2, dict;
      dbus_message_iter_init_append(signal, &it2);
      dbus_message_iter_append_basic(&it2, DBUS_TYPE_UINT32, &a->second.response);
      dbus_message_iter_open_container(&it2, DBUS_TYPE_ARRAY, "{sv}", &dict);
      if (member == "CreateSession" && !a->second.results)
        addText(&dict, "session_handle", 's',
                std::string(kPath) + "/session/" + id + "/s" + std::to_string(++sessions_));
      if (a->second.results) a->second.results(&dict);
      dbus_message_iter_close_container(&it2, &dict);
      dbus_connection_send(conn_, signal, nullptr);
      dbus_message_unref(signal);
    }
  }
  if (reply) {
    dbus_connection_send(conn_, reply, nullptr);
    ++replies_;
    dbus_message_unref(reply);
  }
  dbus_connection_flush(conn_);
}

}  // namespace tw::testing_portal
