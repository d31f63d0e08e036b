#include "kernel/help_viewer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>

extern char** environ;

namespace tw::kernel {

namespace {

// How long the desktop's answer about a viewer may take, and how much of
// it is read: a desktop file's name.
constexpr int kQueryTimeoutMs = 2000;
constexpr size_t kQueryReplyLimit = 1024;

bool isFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Starts `argv` as a program of its own would run: default signal handling
// (we ignore SIGPIPE and SIGXFSZ), nothing blocked, and a process group of
// its own, so it outlives us quietly. Returns 0 when it could not start.
pid_t spawn(char* const argv[], const posix_spawn_file_actions_t* actions) {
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
  int failed = posix_spawnp(&pid, argv[0], actions, &attr, argv, environ);
  posix_spawnattr_destroy(&attr);
  return failed ? 0 : pid;
}

}  // namespace

std::string HelpViewer::htmlIndexFor(const std::string& path) {
  // The name's own extension, if any: a folder's dot is not it, nor the dot
  // of a hidden file's name.
  const size_t name = path.find_last_of('/') + 1;  // 0 without a "/"
  const size_t dot = path.find_last_of('.');
  const bool extension = dot != std::string::npos && dot > name;
  return (extension ? path.substr(0, dot) : path) + "-help/index.html";
}

bool HelpViewer::chmViewerRegistered() {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::string program = "xdg-mime", query = "query", what = "default", type = "application/vnd.ms-htmlhelp";
  char* argv[] = {program.data(), query.data(), what.data(), type.data(), nullptr};
  pid_t pid = spawn(argv, &actions);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (!pid) {
    close(out[0]);
    return false;
  }

  std::string reply;
  bool timedOut = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kQueryTimeoutMs);
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timedOut = true;
      break;
    }
    pollfd p{out[0], POLLIN, 0};
    int ready = poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      timedOut = ready == 0;
      break;
    }
    char buf[256];
    ssize_t n = read(out[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (reply.size() < kQueryReplyLimit) reply.append(buf, std::min<size_t>(n, kQueryReplyLimit - reply.size()));
  }
  close(out[0]);
  // A query that hangs is no answer; its whole group goes (the script's
  // own children too).
  if (timedOut) kill(-pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (timedOut || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
  while (!reply.empty() && (reply.back() == '\n' || reply.back() == '\r' || reply.back() == ' '))
    reply.pop_back();
  return reply.size() > 8 && reply.compare(reply.size() - 8, 8, ".desktop") == 0 &&
         reply.find('\n') == std::string::npos;
}

bool HelpViewer::open(const std::string& path) {
  reap();
  // A path beginning with "-" would reach the viewer as an option.
  if (path.empty() || path[0] != '/') return false;
  const bool haveFile = isFile(path);
  const std::string html = htmlIndexFor(path);
  std::string target;
  if (haveFile && chmViewerRegistered())
    target = path;
  else if (isFile(html))
    target = html;
  else if (haveFile)
    target = path;
  else
    return false;

  const char* viewer = std::getenv("TINTWELL_HELP_VIEWER");
  if (!viewer || !*viewer) viewer = "xdg-open";
  std::string program = viewer;
  char* argv[] = {program.data(), target.data(), nullptr};
  pid_t pid = spawn(argv, nullptr);
  if (!pid) return false;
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
