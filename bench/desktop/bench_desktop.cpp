// The real program on Xvfb as a user sees it, at 1024x768 and 7680x4320.
// The tintwell executable runs as a child process on the server; this
// process plays the user through XTEST and reads the screen, so every
// figure runs from an input (or the exec) to the moment the complete new
// panel is on the screen:
//   repaint   an arrow key pressed: the program's key event, shiftSample,
//             one full paintPanel with its screen capture into the
//             magnifier, the value fields repainted, the presentation;
//   pick      the pipette released on the desktop: aimAt, the repaint as
//             above, the presentation;
//   startup   fork and exec to the first complete frame of the panel, with
//             the peak memory of the process (ru_maxrss) when it has ended;
//   versus_xzoom  the same start beside xzoom's (a plain Xlib magnifier, the
//             leanest comparable X program), the two started one after the
//             other on one fresh server, which goes first alternating, each
//             living as long once shown and ended by the same signal. Each
//             is timed from the fork to the server's map notification of
//             its window (map) and to its first complete frame on the
//             screen (the screen at the window's place as it settles, read
//             by the same polling, which starts only after the map);
//             start_ratio compares frames, map_ratio maps, frame_vs_map
//             our frame with xzoom's map. Peak memory is VmHWM of each
//             process read just before it is ended (ru_maxrss would also
//             count the forked copy of this process before the exec).
//             Medians of all runs. Skipped where xzoom is not installed.
// The pick and the repaint also report their median against a floor taken
// on the same server in the same run: one 60x60 read of the screen plus
// one 196x150 presentation (a core put to a window, until the same polling
// sees it on the screen), as x_floor.
// "On the screen" means a read of the root window at the panel's place
// (MIT-SHM, one round trip) equals, pixel for pixel, the frame the program
// shows once it has settled in that state; the polling adds at most one
// read (tens of microseconds) to each figure.
//   build/bench/desktop/bench_desktop
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/resource.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "xvfb.h"

namespace {

using Clock = std::chrono::steady_clock;
using Frame = std::vector<uint32_t>;

// The panel opens at (300,300), 196 by 150; its client area starts at
// (303,341).
constexpr int kPanelX = 300, kPanelY = 300, kPanelW = 196, kPanelH = 150;
constexpr int kClientX = 303, kClientY = 341;
// Two points of the test picture, far from the panel.
constexpr int kPointA[2] = {700, 200};
constexpr int kPointB[2] = {820, 610};

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// A program on PATH, or empty.
std::string findProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    const size_t end = std::min(dirs.find(':', start), dirs.size());
    const std::string candidate = dirs.substr(start, end - start) + "/" + name;
    if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

// The cost of the work a pick cannot avoid, measured on the same server.
struct Floor {
  double read = 0;     // one 60x60 screen read, seconds
  double present = 0;  // one 196x150 presentation shown
  double total() const { return read + present; }
};

// One private X server with a picture on its root and the user's hands on
// it: a connection of ours for XTEST input and screen reads.
class Desktop {
 public:
  explicit Desktop(const std::string& size) : size_(size), server_(size + "x24") {
    if (!server_.ok()) return;
    display_ = XOpenDisplay(server_.name().c_str());
    if (!display_) return;
    int ev, err, major, minor;
    if (!XTestQueryExtension(display_, &ev, &err, &major, &minor)) return;
    root_ = DefaultRootWindow(display_);
    showPicture();
    shm_ = XShmQueryExtension(display_);
    if (shm_) {
      image_ = XShmCreateImage(display_, DefaultVisual(display_, 0), DefaultDepth(display_, 0), ZPixmap,
                               nullptr, &segment_, kPanelW, kPanelH);
      segment_.shmid = shmget(IPC_PRIVATE, image_->bytes_per_line * image_->height, IPC_CREAT | 0600);
      segment_.shmaddr = image_->data = static_cast<char*>(shmat(segment_.shmid, nullptr, 0));
      segment_.readOnly = False;
      XShmAttach(display_, &segment_);
      XSync(display_, False);
      shmctl(segment_.shmid, IPC_RMID, nullptr);
    }
    ok_ = true;
  }

  ~Desktop() {
    stopProgram();
    if (image_) {
      XShmDetach(display_, &segment_);
      XDestroyImage(image_);
      shmdt(segment_.shmaddr);
    }
    if (display_) XCloseDisplay(display_);
  }

  bool ok() const { return ok_; }
  const std::string& size() const { return size_; }

  // The panel's place on the screen as it is now (or another place of
  // the panel's size).
  Frame grab(int atX = kPanelX, int atY = kPanelY) {
    Frame f(static_cast<size_t>(kPanelW) * kPanelH);
    XImage* img = image_;
    if (shm_) {
      XShmGetImage(display_, root_, image_, atX, atY, AllPlanes);
    } else {
      img = XGetImage(display_, root_, atX, atY, kPanelW, kPanelH, AllPlanes, ZPixmap);
      if (!img) return f;
    }
    // Xvfb's 24-bit TrueColor keeps 32-bit pixels: rows copied as they are,
    // so a read costs the round trip and little else.
    if (img->bits_per_pixel == 32) {
      for (int y = 0; y < kPanelH; ++y)
        std::memcpy(&f[y * kPanelW], img->data + y * img->bytes_per_line, kPanelW * 4);
      for (uint32_t& p : f) p &= 0xFFFFFF;
    } else {
      for (int y = 0; y < kPanelH; ++y)
        for (int x = 0; x < kPanelW; ++x) f[y * kPanelW + x] = XGetPixel(img, x, y) & 0xFFFFFF;
    }
    if (!shm_) XDestroyImage(img);
    return f;
  }

  // Polls until the screen shows the frame; false after the time limit.
  bool waitFor(const Frame& want, std::chrono::milliseconds limit = std::chrono::seconds(5), int atX = kPanelX,
               int atY = kPanelY) {
    const auto end = Clock::now() + limit;
    while (Clock::now() < end)
      if (grab(atX, atY) == want) return true;
    return false;
  }

  // The frame the screen settles on: the same twice, a little apart.
  Frame settled(int atX = kPanelX, int atY = kPanelY) {
    Frame last = grab(atX, atY);
    for (int i = 0; i < 100; ++i) {
      pause(100);
      Frame now = grab(atX, atY);
      if (now == last) return now;
      last = std::move(now);
    }
    return last;
  }

  void moveTo(int x, int y) {
    XTestFakeMotionEvent(display_, -1, x, y, 0);
    XSync(display_, False);
  }
  void button(bool down) {
    XTestFakeButtonEvent(display_, 1, down, 0);
    XSync(display_, False);
  }
  void key(KeySym sym, bool down) {
    XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, sym), down, 0);
    XSync(display_, False);
  }
  void tap(KeySym sym) {
    key(sym, true);
    key(sym, false);
  }

  // The pipette from pickButton (client (179,15)) to a screen point; the
  // release is left to the caller.
  void pipetteTo(int x, int y) {
    moveTo(kClientX + 179, kClientY + 15);
    button(true);
    moveTo((x + kClientX) / 2, (y + kClientY) / 2);
    moveTo(x, y);
  }

  // A program started on this server; its pid or -1.
  pid_t spawn(const std::string& program) {
    const pid_t pid = fork();
    if (pid == 0) {
      setenv("DISPLAY", server_.name().c_str(), 1);
      execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    return pid;
  }

  // The program started; pid_ until it ends.
  bool startProgram() {
    // TINTWELL_BENCH_EXE: another build of the program, to compare two.
    const char* other = std::getenv("TINTWELL_BENCH_EXE");
    pid_ = spawn(other && *other ? other : TINTWELL_EXE);
    return pid_ > 0;
  }

  // Another program ended by a signal, awaited; its peak resident size in
  // KiB, or -1.
  static long endProcess(pid_t pid, int signal = SIGTERM) {
    if (pid <= 0) return -1;
    kill(pid, signal);
    rusage usage{};
    int status = 0;
    return wait4(pid, &status, 0, &usage) == pid ? usage.ru_maxrss : -1;
  }

  // Map notifications of top-level windows, from now on, for waitForMap.
  void watchMaps(bool on) {
    XSelectInput(display_, root_, on ? SubstructureNotifyMask : NoEventMask);
    XSync(display_, False);
    XEvent e;
    while (XPending(display_) > 0) XNextEvent(display_, &e);
  }

  // Waits until some top-level window is mapped; false after the limit.
  // With at, the window's place on the root goes there.
  bool waitForMap(std::chrono::milliseconds limit = std::chrono::seconds(5), int* at = nullptr) {
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
      while (XPending(display_) > 0) {
        XEvent e;
        XNextEvent(display_, &e);
        if (e.type != MapNotify) continue;
        if (at) {
          ::Window child;
          XTranslateCoordinates(display_, e.xmap.window, root_, 0, 0, &at[0], &at[1], &child);
        }
        return true;
      }
      pollfd fd{ConnectionNumber(display_), POLLIN, 0};
      poll(&fd, 1, 1);
    }
    return false;
  }

  // The floor: medians of rounds of one 60x60 core read of the root (as the
  // program reads the magnifier's square) and of one 196x150 core put to a
  // window of ours, timed until the screen shows it by the same polling
  // that sees the program's frames (so the polling weighs on both). The
  // window sits in the corner, away from the panel and the points picked.
  const Floor& floor() {
    if (floor_.total() > 0) return floor_;
    Window w = XCreateSimpleWindow(display_, root_, 0, 0, kPanelW, kPanelH, 0, 0, 0);
    XMapWindow(display_, w);
    XSync(display_, False);
    GC gc = XCreateGC(display_, w, 0, nullptr);
    XImage* img = XCreateImage(display_, DefaultVisual(display_, 0), DefaultDepth(display_, 0), ZPixmap, 0,
                               nullptr, kPanelW, kPanelH, 32, 0);
    img->data = static_cast<char*>(std::malloc(static_cast<size_t>(img->bytes_per_line) * kPanelH));
    std::vector<double> reads, presents;
    for (int i = 0; i < 300; ++i) {
      Frame want(static_cast<size_t>(kPanelW) * kPanelH);
      for (int y = 0; y < kPanelH; ++y)
        for (int x = 0; x < kPanelW; ++x) {
          const unsigned long p = static_cast<unsigned long>(((x + i) & 0xFF) << 8 | y);
          XPutPixel(img, x, y, p);
          want[static_cast<size_t>(y) * kPanelW + x] = static_cast<uint32_t>(p);
        }
      auto t = Clock::now();
      XPutImage(display_, w, gc, img, 0, 0, 0, 0, kPanelW, kPanelH);
      XFlush(display_);
      if (!waitFor(want, std::chrono::seconds(5), 0, 0)) break;
      presents.push_back(std::chrono::duration<double>(Clock::now() - t).count());
      t = Clock::now();
      XImage* r = XGetImage(display_, root_, kPointA[0] - 30, kPointA[1] - 30, 60, 60, AllPlanes, ZPixmap);
      reads.push_back(std::chrono::duration<double>(Clock::now() - t).count());
      if (r) XDestroyImage(r);
    }
    XDestroyImage(img);
    XFreeGC(display_, gc);
    XDestroyWindow(display_, w);
    XSync(display_, False);
    floor_ = {median(reads), median(presents)};
    return floor_;
  }

  // Ctrl+X to the panel (it has the keyboard since it started), then its
  // end awaited; the peak resident size in KiB, or -1.
  long stopProgram() {
    if (pid_ <= 0) return -1;
    moveTo(kClientX + 95, kClientY + 100);  // the coordinate strip
    key(XK_Control_L, true);
    tap(XK_x);
    key(XK_Control_L, false);
    rusage usage{};
    int status = 0;
    for (int i = 0; i < 500; ++i) {
      if (wait4(pid_, &status, WNOHANG, &usage) == pid_) {
        pid_ = -1;
        return usage.ru_maxrss;
      }
      pause(10);
    }
    kill(pid_, SIGKILL);
    wait4(pid_, &status, 0, &usage);
    pid_ = -1;
    return -1;
  }

  // The program ended by SIGTERM; its peak resident size in KiB, or -1.
  long endProgram() {
    const long peak = endProcess(pid_);
    pid_ = -1;
    return peak;
  }

  // VmHWM of the running program (or another process) in KiB, or -1.
  long peakResident() const { return peakResident(pid_); }
  pid_t pid() const { return pid_; }
  static long peakResident(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
      if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
  }

  // Resident KiB of a running process's mappings of its executable and of
  // its heap, from /proc/PID/smaps.
  static void residentParts(pid_t pid, double& exeKiB, double& heapKiB) {
    exeKiB = heapKiB = 0;
    char exe[4096];
    const ssize_t n = readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), exe, sizeof exe - 1);
    const std::string self = n > 0 ? std::string(exe, static_cast<size_t>(n)) : std::string();
    std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
    std::string line;
    double* part = nullptr;
    while (std::getline(smaps, line)) {
      if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') != std::string::npos &&
          line.find(' ') > line.find('-')) {
        const size_t slash = line.find('/'), bracket = line.find("[heap]");
        part = bracket != std::string::npos                               ? &heapKiB
               : slash != std::string::npos && line.substr(slash) == self ? &exeKiB
                                                                          : nullptr;
      } else if (part && line.rfind("Rss:", 0) == 0) {
        *part += std::stod(line.substr(4));
      }
    }
  }

  bool running() const { return pid_ > 0; }

  // The program running and settled, for the benchmarks that act on it.
  bool ensureProgram() {
    if (running()) return true;
    if (!startProgram()) return false;
    pause(300);
    settled();
    return true;
  }

 private:
  // A 256-pixel tile in which every pixel has its own colour, repeated over
  // the whole root: the magnifier and the picked colour change with every
  // pixel the sample point moves.
  void showPicture() {
    const int side = 256;
    Pixmap tile = XCreatePixmap(display_, root_, side, side, DefaultDepth(display_, 0));
    XImage* img = XCreateImage(display_, DefaultVisual(display_, 0), DefaultDepth(display_, 0), ZPixmap, 0,
                               nullptr, side, side, 32, 0);
    img->data = static_cast<char*>(std::malloc(img->bytes_per_line * side));
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) XPutPixel(img, x, y, (x << 16) | (y << 8) | 0x80);
    GC gc = XCreateGC(display_, tile, 0, nullptr);
    XPutImage(display_, tile, gc, img, 0, 0, 0, 0, side, side);
    XFreeGC(display_, gc);
    XDestroyImage(img);
    XSetWindowBackgroundPixmap(display_, root_, tile);
    XClearWindow(display_, root_);
    XFreePixmap(display_, tile);
    XSync(display_, False);
  }

  std::string size_;
  tw::testing_x11::Xvfb server_;
  Display* display_ = nullptr;
  Window root_ = 0;
  bool ok_ = false;
  bool shm_ = false;
  XShmSegmentInfo segment_{};
  XImage* image_ = nullptr;
  pid_t pid_ = -1;
  Floor floor_;
};

double secondsSince(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

// The median against the floor: at most 1.25 is the budget.
void reportAgainstFloor(benchmark::State& state, const std::vector<double>& times, const Floor& floor) {
  state.counters["median_us"] = median(times) * 1e6;
  state.counters["floor_us"] = floor.total() * 1e6;
  state.counters["read_us"] = floor.read * 1e6;
  state.counters["present_us"] = floor.present * 1e6;
  state.counters["x_floor"] = floor.total() > 0 ? median(times) / floor.total() : 0;
}

void repaint(benchmark::State& state, Desktop* d) {
  if (!d->ensureProgram()) return state.SkipWithError("the program did not start");
  d->pipetteTo(kPointA[0], kPointA[1]);
  d->button(false);
  d->moveTo(kClientX + 95, kClientY + 100);
  d->settled();
  // The two states an arrow key toggles between, Right then Left.
  d->tap(XK_Right);
  const Frame right = d->settled();
  d->tap(XK_Left);
  const Frame left = d->settled();
  if (right == left) return state.SkipWithError("an arrow key changed nothing on the screen");
  const Floor floor = d->floor();
  std::vector<double> times;
  bool toRight = true;
  for (auto _ : state) {
    const auto t = Clock::now();
    d->key(toRight ? XK_Right : XK_Left, true);
    if (!d->waitFor(toRight ? right : left)) return state.SkipWithError("the repaint never showed");
    times.push_back(secondsSince(t));
    state.SetIterationTime(times.back());
    d->key(toRight ? XK_Right : XK_Left, false);
    toRight = !toRight;
  }
  reportAgainstFloor(state, times, floor);
}

void pick(benchmark::State& state, Desktop* d) {
  if (!d->ensureProgram()) return state.SkipWithError("the program did not start");
  Frame frames[2];
  const int* points[2] = {kPointA, kPointB};
  for (int i = 0; i < 2; ++i) {
    d->pipetteTo(points[i][0], points[i][1]);
    d->button(false);
    frames[i] = d->settled();
  }
  if (frames[0] == frames[1]) return state.SkipWithError("the two picks look the same");
  const Floor floor = d->floor();
  std::vector<double> times;
  int i = 0;
  for (auto _ : state) {
    d->pipetteTo(points[i][0], points[i][1]);
    const auto t = Clock::now();
    d->button(false);
    if (!d->waitFor(frames[i])) return state.SkipWithError("the pick never showed");
    times.push_back(secondsSince(t));
    state.SetIterationTime(times.back());
    i ^= 1;
  }
  state.counters["peak_KiB"] = static_cast<double>(d->peakResident());
  reportAgainstFloor(state, times, floor);
}

void startup(benchmark::State& state, Desktop* d) {
  d->stopProgram();
  const Frame empty = d->settled();
  // The first run shows what the first complete frame looks like.
  if (!d->startProgram()) return state.SkipWithError("the program did not start");
  pause(500);
  const Frame first = d->settled();
  long peak = d->stopProgram();
  if (first == empty) return state.SkipWithError("the program showed nothing");
  for (auto _ : state) {
    if (!d->waitFor(empty)) return state.SkipWithError("the last run's panel stayed on the screen");
    const auto t = Clock::now();
    d->startProgram();
    if (!d->waitFor(first)) return state.SkipWithError("the first frame never showed");
    state.SetIterationTime(secondsSince(t));
    peak = std::max(peak, d->stopProgram());
  }
  state.counters["peak_KiB"] = static_cast<double>(peak);
}

// How long each program lives once shown before it is ended, the same for
// both, so that their peaks cover the same stretch of life.
constexpr int kLifeMs = 300;

void versusXzoom(benchmark::State& state, Desktop* d, std::string xzoom) {
  if (xzoom.empty()) return state.SkipWithError("xzoom is not installed: nothing to compare with");
  d->stopProgram();
  const Frame empty = d->settled();
  if (!d->startProgram()) return state.SkipWithError("the program did not start");
  pause(500);
  const Frame first = d->settled();
  d->stopProgram();
  if (first == empty) return state.SkipWithError("the program showed nothing");
  // xzoom's first complete frame, the same way: where it maps, what the
  // screen there settles on (it redraws the same magnified picture).
  int at[2] = {0, 0};
  d->watchMaps(true);
  pid_t peer = d->spawn(xzoom);
  if (!d->waitForMap(std::chrono::seconds(5), at)) {
    Desktop::endProcess(peer);
    return state.SkipWithError("xzoom never mapped a window");
  }
  pause(500);
  const Frame theirFirst = d->settled(at[0], at[1]);
  Desktop::endProcess(peer);
  const Frame theirEmpty = d->settled(at[0], at[1]);
  if (theirFirst == theirEmpty) return state.SkipWithError("xzoom showed nothing");

  std::vector<double> ourMap, ourFrame, theirMap, theirFrame, ourPeak, theirPeak, ourExe, ourHeap;
  // One start: to the map notification, then to the first frame; the
  // peak once it has lived kLifeMs, then the end by a signal (the peaks
  // are those of a life on the desktop, not of the way out).
  auto run = [&](bool ours) -> const char* {
    const Frame& before = ours ? empty : theirEmpty;
    const Frame& shown = ours ? first : theirFirst;
    const int x = ours ? kPanelX : at[0], y = ours ? kPanelY : at[1];
    if (!d->waitFor(before, std::chrono::seconds(5), x, y)) return "the last run's window stayed on the screen";
    d->watchMaps(true);
    const auto t = Clock::now();
    const pid_t pid = ours ? (d->startProgram() ? 0 : -1) : d->spawn(xzoom);
    if (pid < 0) return "a program did not start";
    const bool mapped = d->waitForMap();
    (ours ? ourMap : theirMap).push_back(secondsSince(t));
    const bool framed = mapped && d->waitFor(shown, std::chrono::seconds(5), x, y);
    (ours ? ourFrame : theirFrame).push_back(secondsSince(t));
    if (ours) state.SetIterationTime(ourFrame.back());
    pause(kLifeMs);
    if (ours) {
      ourPeak.push_back(static_cast<double>(d->peakResident()));
      double exeKiB = 0, heapKiB = 0;
      Desktop::residentParts(d->pid(), exeKiB, heapKiB);
      ourExe.push_back(exeKiB);
      ourHeap.push_back(heapKiB);
      d->endProgram();
    } else {
      theirPeak.push_back(static_cast<double>(Desktop::peakResident(pid)));
      Desktop::endProcess(pid);
    }
    if (!mapped) return "a program never mapped a window";
    return framed ? nullptr : "a first frame never showed";
  };
  bool oursFirst = true;
  for (auto _ : state) {
    const char* error = run(oursFirst);
    if (!error) error = run(!oursFirst);
    if (error) {
      d->watchMaps(false);
      return state.SkipWithError(error);
    }
    oursFirst = !oursFirst;
  }
  d->watchMaps(false);
  const double ourKiB = median(ourPeak), theirKiB = median(theirPeak);
  auto ratio = [](double a, double b) { return b > 0 ? a / b : 0; };
  state.counters["tintwell_ms"] = median(ourFrame) * 1e3;
  state.counters["xzoom_ms"] = median(theirFrame) * 1e3;
  state.counters["start_ratio"] = ratio(median(ourFrame), median(theirFrame));
  state.counters["tintwell_map_ms"] = median(ourMap) * 1e3;
  state.counters["xzoom_map_ms"] = median(theirMap) * 1e3;
  state.counters["map_ratio"] = ratio(median(ourMap), median(theirMap));
  state.counters["frame_vs_map"] = ratio(median(ourFrame), median(theirMap));
  state.counters["tintwell_KiB"] = ourKiB;
  state.counters["xzoom_KiB"] = theirKiB;
  state.counters["memory_ratio"] = ratio(ourKiB, theirKiB);
  // Where ours goes: the executable's resident pages (its code a start
  // touches: cmake/startup-order.ld) and the heap.
  state.counters["tintwell_exe_KiB"] = median(ourExe);
  state.counters["tintwell_heap_KiB"] = median(ourHeap);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!tw::testing_x11::Xvfb::installed()) {
    std::fprintf(stderr, "bench_desktop: Xvfb is not installed\n");
    return 1;
  }
  // The comparison first, on a server of its own that nothing else used.
  auto fresh = std::make_unique<Desktop>("1024x768");
  if (!fresh->ok()) {
    std::fprintf(stderr, "bench_desktop: no Xvfb 1024x768 with XTEST\n");
    return 1;
  }
  benchmark::RegisterBenchmark("startup_versus_xzoom/1024x768", versusXzoom, fresh.get(), findProgram("xzoom"))
      ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
  std::vector<std::unique_ptr<Desktop>> desktops;
  for (const char* size : {"1024x768", "7680x4320"}) {
    auto d = std::make_unique<Desktop>(size);
    if (!d->ok()) {
      std::fprintf(stderr, "bench_desktop: no Xvfb %s with XTEST\n", size);
      return 1;
    }
    desktops.push_back(std::move(d));
  }
  for (auto& d : desktops) {
    Desktop* p = d.get();
    benchmark::RegisterBenchmark(("repaint_arrow_key/" + p->size()).c_str(), repaint, p)
        ->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(400);
    benchmark::RegisterBenchmark(("pick_release/" + p->size()).c_str(), pick, p)
        ->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);
    benchmark::RegisterBenchmark(("startup_first_frame/" + p->size()).c_str(), startup, p)
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
