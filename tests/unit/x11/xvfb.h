// A private X server for one test, and small helpers to drive and read it.
#pragma once


#include <chrono>
#include <functional>
#include <string>


namespace tw::testing_x11 {

// Starts `Xvfb -displayfd` on a free display and points DISPLAY at it;
// kills it when destroyed. ok() is false when Xvfb is not installed.
class Xvfb {
 public:
  explicit Xvfb(const std::string& screen = "1024x768x24");
  ~Xvfb();
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;

  bool ok() const { return pid_ > 0 && !name_.empty(); }
  const std::string& name() const { return name_; }  // ":N"

  static bool installed();
  // Another program on the server (a window manager); killed with the server.
  bool startClient(const std::string& program);
  // SIGKILL lets it leave nothing tidied up, as a crash would.
  void stopClient(int signal = 15);

 private:
  int pid_ = -1;
  int clientPid_ = -1;
  std::string name_;
};

// Runs a shell command with DISPLAY set; returns its exit status and fills
// out with its standard output.
int run(const std::string& command, std::string* out = nullptr);

// Polls pred every few milliseconds until it holds or the time is up.
bool eventually(const std::function<bool()>& pred, std::chrono::milliseconds limit = std::chrono::seconds(3));

}  // namespace tw::testing_x11
