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
  };

  // Starts the bus (DBUS_SESSION_BUS_ADDRESS points to it afterwards) and,
  // with own set, takes the portal's name.
  explicit FakePortal(bool own = true);
  ~FakePortal();
  bool ok() const { return ok_; }

  void answer(const std::string& method, Answer a);
  // Every reply (properties too) comes this much later.
  void delayReplies(int ms) { replyDelayMs_ = ms; }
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
  std::atomic<int> replies_{0};
};

// Appends one entry to an a{sv}: key with a string, object path or uint32.
void addText(DBusMessageIter* dict, const char* key, int type, const std::string& value);
void addUint(DBusMessageIter* dict, const char* key, uint32_t value);

}  // namespace tw::testing_portal
