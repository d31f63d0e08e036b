// The HTML Help stand-in's viewer: shows a help file with the desktop's
// programs, started directly without a shell and never waited for.
// Finished viewers are reaped at later requests and at shutdown.
//
// A Linux desktop seldom has a viewer for compiled help, so the same topics
// go beside the file as plain HTML: for "/dir/name.chm", the folder
// "/dir/name-help/" with "index.html" its first page. What is shown:
//   1. the .chm itself, where the desktop names a default application for
//      application/vnd.ms-htmlhelp (xdg-mime query default ...);
//   2. otherwise the HTML index, in the desktop's browser;
//   3. otherwise the .chm all the same (its opener may still know it).
// The opener is xdg-open, or the program named by TINTWELL_HELP_VIEWER.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace tw::kernel {

class HelpViewer {
 public:
  // Shows the help file at `path`, which must be absolute. False when
  // neither the file nor its HTML topics exist, or the opener is missing:
  // nothing is shown.
  bool open(const std::string& path);
  // Collects the viewers that have ended, without waiting for the others.
  void reap();
  // Viewers started and not yet seen to end.
  size_t running() const { return children_.size(); }

  // The HTML index that stands beside the help file at `path`.
  static std::string htmlIndexFor(const std::string& path);
  // Whether the desktop names a viewer for compiled help files. Asks
  // xdg-mime and waits for it, at most a couple of seconds.
  static bool chmViewerRegistered();

 private:
  std::vector<pid_t> children_;
};

}  // namespace tw::kernel
