// The HTML Help stand-in's viewer: opens a help file with the desktop's
// viewer (xdg-open, or the program named by TINTWELL_HELP_VIEWER), started
// directly without a shell and never waited for. Finished viewers are
// reaped at later requests and at shutdown.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace tw::kernel {

class HelpViewer {
 public:
  // Starts the viewer on `path`, which must be absolute and name an existing
  // file. False when the file or the viewer is missing: nothing is shown.
  bool open(const std::string& path);
  // Collects the viewers that have ended, without waiting for the others.
  void reap();
  // Viewers started and not yet seen to end.
  size_t running() const { return children_.size(); }

 private:
  std::vector<pid_t> children_;
};

}  // namespace tw::kernel
