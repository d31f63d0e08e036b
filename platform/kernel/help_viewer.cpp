#include "kernel/help_viewer.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>

extern char** environ;

namespace tw::kernel {

bool HelpViewer::open(const std::string& path) {
  reap();
  // A path beginning with "-" would reach the viewer as an option.
  if (path.empty() || path[0] != '/') return false;
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;

  const char* viewer = std::getenv("TINTWELL_HELP_VIEWER");
  if (!viewer || !*viewer) viewer = "xdg-open";
  std::string program = viewer;
  std::string file = path;
  char* argv[] = {program.data(), file.data(), nullptr};
  // The viewer starts as a program of its own would: default signal
  // handling (we ignore SIGPIPE and SIGXFSZ), nothing blocked, and a
  // process group of its own, so it outlives us quietly.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults, none;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGXFSZ);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
  pid_t pid = 0;
  int failed = posix_spawnp(&pid, viewer, nullptr, &attr, argv, environ);
  posix_spawnattr_destroy(&attr);
  if (failed) return false;
  children_.push_back(pid);
  return true;
}

void HelpViewer::reap() {
  std::erase_if(children_, [](pid_t pid) {
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    return r == pid || r < 0;  // ended, or no longer ours to wait for
  });
}

}  // namespace tw::kernel
