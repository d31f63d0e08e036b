#include "xvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xatom.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

namespace tw::testing_x11 {

namespace {

// The session folder, removed when the process ends.
struct SessionFolder {
  std::filesystem::path path;
  ~SessionFolder() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
};

bool hasProperty(Display* d, ::Window w, Atom a) {
  Atom type = None;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(d, w, a, 0, 1, False, AnyPropertyType, &type, &format, &n, &after, &data);
  if (data) XFree(data);
  return status == Success && type != None;
}

}  // namespace

void privateSession() {
  static SessionFolder folder;
  if (!folder.path.empty()) return;
  const char* tmp = std::getenv("TMPDIR");
  std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/tintwell-session.XXXXXX";
  if (!mkdtemp(templ.data())) return;
  folder.path = templ;
  auto dir = [&](const char* name) {
    const std::filesystem::path p = folder.path / name;
    std::filesystem::create_directory(p);
    return p.string();
  };
  setenv("HOME", dir("home").c_str(), 1);
  setenv("XDG_CONFIG_HOME", dir("config").c_str(), 1);
  setenv("XDG_DATA_HOME", dir("data").c_str(), 1);
  setenv("XDG_CACHE_HOME", dir("cache").c_str(), 1);
  setenv("XDG_STATE_HOME", dir("state").c_str(), 1);
  const std::string runtime = dir("runtime");
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  // The system's folders at their standard places, whatever the caller adds.
  setenv("XDG_CONFIG_DIRS", "/etc/xdg", 1);
  setenv("XDG_DATA_DIRS", "/usr/local/share:/usr/share", 1);
  // Cursor themes are looked up on this path only, and it holds none: the
  // "default" theme (the x-cursor-theme alternative) is never found, and
  // the server's own cursors show.
  setenv("XCURSOR_PATH", dir("icons").c_str(), 1);
  setenv("XCURSOR_SIZE", "16", 1);
  // A bus address where no bus listens: clients fail at once rather than
  // reach the caller's session bus or start one of their own.
  setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + runtime + "/bus").c_str(), 1);
  setenv("NO_AT_BRIDGE", "1", 1);
  setenv("LC_ALL", "C.UTF-8", 1);
  for (const char* name :
       {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XAUTHORITY", "SESSION_MANAGER", "XDG_SESSION_TYPE",
        "XDG_SESSION_DESKTOP", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "XCURSOR_THEME", "XENVIRONMENT",
        "XAPPLRESDIR", "XFILESEARCHPATH", "XUSERFILESEARCHPATH", "XMODIFIERS", "GTK_IM_MODULE", "QT_IM_MODULE",
        "GTK_MODULES", "GTK_THEME", "GDK_BACKEND", "QT_QPA_PLATFORM", "LANG", "LANGUAGE"})
    unsetenv(name);
}

bool waitUntilManaging(const std::string& display, std::chrono::milliseconds limit) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return false;
  const ::Window root = DefaultRootWindow(d);
  const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
  const Atom wmState = XInternAtom(d, "WM_STATE", False);
  const auto end = std::chrono::steady_clock::now() + limit;
  // A manager names its check window, even its theme, before its start-up
  // is over, and a window mapped in that moment can be dropped: never
  // managed, never mapped. So a probe is mapped until the manager takes it
  // (it sets WM_STATE on what it manages), asked again after each drop.
  bool taken = false;
  ::Window probe = 0;
  if (eventually([&] { return hasProperty(d, root, check); }, limit)) {
    while (!taken && std::chrono::steady_clock::now() < end) {
      if (probe) XDestroyWindow(d, probe);
      probe = XCreateSimpleWindow(d, root, 0, 0, 40, 20, 0, 0, 0);
      XMapWindow(d, probe);
      XSync(d, False);
      taken = eventually([&] { return hasProperty(d, probe, wmState); }, std::chrono::milliseconds(500));
    }
  }
  if (probe) XDestroyWindow(d, probe);
  XCloseDisplay(d);
  return taken;
}

bool Xvfb::installed() { return std::system("command -v Xvfb >/dev/null 2>&1") == 0; }

Xvfb::Xvfb(const std::string& screen, const std::vector<std::string>& extra) {
  privateSession();
  if (!installed()) return;
  int fds[2];
  if (pipe(fds) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    close(fds[0]);
    int devnull = open("/dev/null", O_RDWR);
    dup2(devnull, 1);
    dup2(devnull, 2);
    const std::string fd = std::to_string(fds[1]);
    // -noreset: a test that closes its last connection and opens a new one
    // must not meet the server in the middle of its reset, which refuses
    // connections on a loaded machine.
    std::vector<const char*> argv{"Xvfb", "-screen", "0", screen.c_str(), "-nolisten", "tcp", "-noreset", "-displayfd",
                                  fd.c_str()};
    for (const std::string& a : extra) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    execvp("Xvfb", const_cast<char* const*>(argv.data()));
    _exit(127);
  }
  close(fds[1]);
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  while (poll(&p, 1, 20000) > 0) {
    char c;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (number.empty()) return;
  name_ = ":" + number;
  setenv("DISPLAY", name_.c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("XDG_SESSION_TYPE");
}

Xvfb::~Xvfb() {
  for (int pid : {clientPid_, pid_}) {
    if (pid <= 0) continue;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
}

bool Xvfb::startClient(const std::string& program) {
  clientPid_ = fork();
  if (clientPid_ == 0) {
    int devnull = open("/dev/null", O_RDWR);
    dup2(devnull, 1);
    dup2(devnull, 2);
    execlp(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return clientPid_ > 0;
}

bool Xvfb::startWindowManager(const std::string& program) {
  return startClient(program) && waitUntilManaging(name_, std::chrono::seconds(10));
}

void Xvfb::stopClient(int signal) {
  if (clientPid_ <= 0) return;
  kill(clientPid_, signal);
  waitpid(clientPid_, nullptr, 0);
  clientPid_ = -1;
}

int run(const std::string& command, std::string* out) {
  FILE* f = popen(command.c_str(), "r");
  if (!f) return -1;
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  const int status = pclose(f);
  if (out) *out = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool eventually(const std::function<bool()>& pred, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return pred();
}

}  // namespace tw::testing_x11
