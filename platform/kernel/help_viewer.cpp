#include "kernel/help_viewer.h"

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
  pid_t pid = 0;
  if (posix_spawnp(&pid, viewer, nullptr, nullptr, argv, environ) != 0) return false;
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
