// A private connection to the session bus for talking to the desktop portal
// (org.freedesktop.portal.Desktop). Meant for a worker thread of its own:
// its calls block, but every wait is sliced so that stop(), from any
// thread, ends it within a tenth of a second once *stop turns true.
//
// Any client of the session bus may send us signals, and may guess the
// paths of our request objects: only messages whose sender is the unique
// name that owned the portal's name when the bus was opened are read, and
// every other message is dropped as it arrives.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "display/screen/portal/dbus_value.h"

namespace tw::display::screen::portal {

// One entry of a call's a{sv} options.
struct PortalOption {
  std::string key;
  int type;  // 's', 'u' or 'b'
  std::string text;
  uint32_t number = 0;
};

// The positional arguments a call takes before its options: 'o' or 's'.
struct PortalArg {
  int type;
  std::string text;
};

enum class PortalOutcome {
  Ok,         // the portal answered with response 0
  Cancelled,  // the user dismissed the dialog (response 1)
  Failed,     // response 2, an error reply, a malformed reply, a lost bus
  Stopped,    // stop() was called
  TimedOut,
};

class PortalBus {
 public:
  static constexpr const char* kService = "org.freedesktop.portal.Desktop";
  static constexpr const char* kPath = "/org/freedesktop/portal/desktop";

  // Messages of the portal's kept while a call awaits its reply; more are
  // dropped (a portal answers one request at a time).
  static constexpr size_t kMaxBacklog = 64;

  // Null when there is no session bus, no libdbus or no portal on the bus
  // (started by activation if need be); *why says so.
  static std::unique_ptr<PortalBus> open(const std::atomic<bool>& stop, std::string& why);
  ~PortalBus();

  // Calls a method that answers through a Request object and waits for the
  // object's Response. A handle_token option is added. On Ok, results holds
  // the response's a{sv}.
  PortalOutcome request(const char* iface, const char* method, const std::vector<PortalArg>& args,
                        std::vector<PortalOption> options, DBusValue& results, std::string& why,
                        int timeoutMs);

  // A plain method call; reply holds its arguments.
  bool call(const char* path, const char* iface, const char* method,
            const std::vector<PortalArg>& args, const std::vector<PortalOption>* options,
            std::vector<DBusValue>& reply, std::string& why, DBusMessage** raw = nullptr);

  // A property of the portal object, or an invalid value.
  DBusValue property(const char* iface, const char* name);

  // Calls Close on a session or request object, without waiting.
  void closeObject(const std::string& path, const char* iface);

  // Receives the signal iface.member of the object at path from now on.
  void watch(const char* iface, const char* member, const std::string& path);

  // Waits up to ms milliseconds and reads what arrived; false once the bus
  // is gone. The Closed signal of the session closedPath sets *closed.
  bool pump(int ms, const std::string& closedPath, bool* closed);

  // A fresh token for handle_token and session_handle_token, not to be
  // guessed by other clients.
  std::string newToken();

  bool stopping() const { return stop_; }
  // The portal's unique name, and how many of its messages are held.
  const std::string& portal() const { return portal_; }
  size_t held() const { return backlog_.size(); }

  const DBusLib& lib() const { return lib_; }

 private:
  PortalBus(const DBusLib& lib, DBusConnection* c, const std::atomic<bool>& stop);
  // Learns the unique name of the portal's owner; false when there is none.
  bool findPortal(std::string& why);
  // Sends msg to dest and waits for its reply, which only dest may send.
  // Null on failure (*why says so) or an error reply (its text in *why).
  DBusMessage* exchange(DBusMessage* msg, const char* dest, const std::string& what,
                        std::string& why);
  std::string requestPath(const std::string& token) const;
  // A match rule for a signal of the portal's on the object at path.
  std::string matchRule(const char* iface, const char* member, const std::string& path) const;
  bool fromPortal(DBusMessage* m) const;
  // Keeps a message that arrived early for the next pop(), if it is the
  // portal's and there is room; drops it otherwise.
  void hold(DBusMessage* m);
  // The next message of the portal's that arrived: the backlog first.
  DBusMessage* pop();

  const DBusLib& lib_;
  DBusConnection* conn_;
  std::string sender_;  // our unique name as the portal writes it in paths
  std::string portal_;  // the portal's unique name
  uint32_t tokens_ = 0;
  const std::atomic<bool>& stop_;
  std::deque<DBusMessage*> backlog_;  // arrived while a call awaited its reply
};

}  // namespace tw::display::screen::portal
