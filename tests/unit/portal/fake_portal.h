// A desktop portal of our own on a private session bus, for driving the
// portal routes through answers a real portal may give: refusals, replies
// of the wrong shape, files that are not what they should be. Each test
// test has its own dbus-daemon (libdbus keeps the first session bus address
// it reads: one FakePortal per test process, its answers changed between
// cases); the fake answers on a thread of its own.
#pragma once

#include <dbus/dbus.h>
#include <sys/types.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "display/screen/portal/dbus_value.h"

namespace tw::testing_portal {

class FakePortal {
 public:
  // How the portal answers a request method (Screenshot, CreateSession...):
  // a Response with this code and these results, or an error reply.
  struct Answer {
    uint32_t response = 0;
    std::function<void(DBusMessageIter*)> results;  // appends entries of an a{sv}
    bool error = false;
    int delayMs = 0;  // before the Response
    // Called with the request object's path and the caller's unique name
    // once the method has returned, before the Response: another client of
    // the bus may act in that window.
    std::function<void(const std::string& path, const std::string& caller)> meanwhile;
  };

  // Starts the bus (DBUS_SESSION_BUS_ADDRESS points to it afterwards) and,
  // with own set, takes the portal's name.
  explicit FakePortal(bool own = true);
  ~FakePortal();
  bool ok() const { return ok_; }

  void answer(const std::string& method, Answer a);
  // Every reply (properties too) comes this much later; meanwhile, when
  // given, runs first with the portal's connection and the caller's name.
  void delayReplies(int ms, std::function<void(DBusConnection*, const std::string&)> meanwhile = {}) {
    std::lock_guard lock(mutex_);
    replyDelayMs_ = ms;
    delayed_ = std::move(meanwhile);
  }
  // OpenPipeWireRemote answers with a duplicate of fd (else it is refused).
  void remote(int fd) { remoteFd_ = fd; }
  // The bus's address.
  const std::string& address() const { return address_; }
  // Replies sent so far.
  int replies() const { return replies_; }
  // Forgets every answer and property: the portal then refuses everything.
  void clear();
  // org.freedesktop.DBus.Properties.Get of iface's property gives v.
  void property(const std::string& iface, const std::string& name, uint32_t v);
  // The options a{sv} of the last call of a method, read as the client sent it.
  display::screen::portal::DBusValue options(const std::string& method);
  // All the arguments of the last call of a method, options included.
  std::vector<display::screen::portal::DBusValue> arguments(const std::string& method);
  int calls(const std::string& method);

 private:
  void serve();
  void handle(DBusMessage* m);

  pid_t daemon_ = -1;
  std::string address_;
  DBusConnection* conn_ = nullptr;
  bool ok_ = false;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex mutex_;
  std::map<std::string, Answer> answers_;
  std::map<std::string, uint32_t> properties_;
  std::map<std::string, display::screen::portal::DBusValue> options_;
  std::map<std::string, std::vector<display::screen::portal::DBusValue>> arguments_;
  std::map<std::string, int> calls_;
  int sessions_ = 0;
  std::atomic<int> replyDelayMs_{0};
  std::function<void(DBusConnection*, const std::string&)> delayed_;
  std::atomic<int> replies_{0};
  std::atomic<int> remoteFd_{-1};
};

// Appends one entry to an a{sv}: key with a string, object path or uint32.
void addText(DBusMessageIter* dict, const char* key, int type, const std::string& value);
void addUint(DBusMessageIter* dict, const char* key, uint32_t value);

}  // namespace tw::testing_portal
