// A private X server for one test, and small helpers to drive and read it.
#pragma once


#include <chrono>
#include <functional>
#include <string>
#include <vector>


namespace tw::testing_x11 {

// Starts `Xvfb -displayfd` on a free display and points DISPLAY at it;
// kills it when destroyed. ok() is false when Xvfb is not installed.
// extra: more of the server's options (an extension turned off).
// Before the first server starts, the test process gets a session of its
// own (see privateSession), which the server and every client inherit.
class Xvfb {
 public:
  explicit Xvfb(const std::string& screen = "1024x768x24", const std::vector<std::string>& extra = {});
  ~Xvfb();
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;

  bool ok() const { return pid_ > 0 && !name_.empty(); }
  const std::string& name() const { return name_; }  // ":N"
  int pid() const { return pid_; }

  static bool installed();
  // Another program on the server (a window manager); killed with the server.
  bool startClient(const std::string& program);
  // A window manager, started and awaited until it manages new windows.
  bool startWindowManager(const std::string& program);
  // SIGKILL lets it leave nothing tidied up, as a crash would.
  void stopClient(int signal = 15);

 private:
  int pid_ = -1;
  int clientPid_ = -1;
  std::string name_;
};

// Makes this process's environment a session of its own, once: a fresh
// HOME and XDG folders (removed at exit), no cursor theme to be found, no
// display, session bus, session manager or input method of the caller's.
// What the machine has installed or the caller's desktop exports then
// cannot change what a server, a window manager or the backend does.
void privateSession();

// Returns once a window manager on the server named by display manages a
// newly mapped window, or false after the limit.
bool waitUntilManaging(const std::string& display, std::chrono::milliseconds limit);

// Runs a shell command with DISPLAY set; returns its exit status and fills
// out with its standard output.
int run(const std::string& command, std::string* out = nullptr);

// Polls pred every few milliseconds until it holds or the time is up.
bool eventually(const std::function<bool()>& pred, std::chrono::milliseconds limit = std::chrono::seconds(3));

}  // namespace tw::testing_x11
