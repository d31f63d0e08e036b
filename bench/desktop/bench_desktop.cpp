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
//             count the forked copy of this process before the exec),
//             after the same life on the desktop, beside it its
//             proportional memory (Pss, *_pss_KiB, pss_ratio: shared
//             pages split with this process, an idle client of the same X
//             libraries); more pairs of starts
//             that live a moment add to the start's figures only.
//             Medians of all runs; fastest_quarter_ratio compares the means
//             of each program's fastest quarter of starts, what is left
//             where the machine's noise, which only adds, touches least.
//             Where a start's time goes, medians to the first frame:
//             *_cpu_us (cpu_ratio), the program's own time on a CPU from
//             the fork; *_server_us (server_ratio), the server's, this
//             process's looks included.
//             Skipped where xzoom is not installed.
// The pick and the repaint report their median against a floor taken on
// the same server in the same run, round for round between the program's
// own: the least any client can do for the same input, one 60x60 read of
// the screen plus one 196x150 presentation. A responder (a client of ours
// in a process of its own, with a window of the panel's size in the
// screen's corner) is given the same input the same way (a press in its
// window, the drag, the release; or an arrow key while it has the focus),
// reads the square around its point and puts one frame made of it; it is
// timed from the same XTEST request to the same sign of its frame on the
// screen. So the floor carries what no program can avoid: the input's way
// through the server, the waking of a client, its read, its put and the
// detection. Its drag shows no cursor of its own: what the program's
// pipette cursor (a grab of the pointer with it) costs the server at the
// release is the program's. x_floor is the median over the floor's median.
// Beside it,
// the same two requests from this process with no input and no other
// client (bare_us: read_us plus put_us, and x_bare) show what the input
// and the waking of a client weigh.
// Where the time goes, as means per round of either side: cpu_us, the
// program's time on a CPU (floor_cpu_us, the responder's); runq_us, its
// time ready to run but waiting for a CPU; server_us, the server's time on
// a CPU; looks, the reads of the screen the detection took.
// "On the screen" means: the server reported damage to the window shown
// there, and then a read of the root window at its place (MIT-SHM, one
// round trip) equals, pixel for pixel, the frame it shows once settled in
// that state. Only a damage report starts a read, so the detection adds one
// round trip after the last pixels land, and no reads of ours contend with
// the work measured; meanwhile this process looks for the report without
// blocking, so its own waking is in neither figure. During the arrow keys
// the pointer rests over neither window: Xvfb draws the cursor itself, and
// a window under it costs the server more for each put and read there.
//   build/bench/desktop/bench_desktop
//   TINTWELL_BENCH_EXE=other/tintwell build/bench/desktop/bench_desktop
//   TINTWELL_BENCH_PEER=other/tintwell build/bench/desktop/bench_desktop --benchmark_filter=versus
//     (two builds' starts side by side, alternately)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xdamage.h>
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
#include <functional>
#include <utility>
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

// The mean of the smallest quarter of v (at least one value).
double fastestQuarter(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = std::max<size_t>(1, v.size() / 4);
  double sum = 0;
  for (size_t i = 0; i < n; ++i) sum += v[i];
  return sum / static_cast<double>(n);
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

// Where the responder's window sits, and the window of the bare put: the
// screen's left edge, away from the panel and from the points picked.
constexpr int kResponderX = 0, kResponderY = 0;
constexpr int kBareX = 0, kBareY = 160;

// What two requests cost alone, from this process with no input and no
// other client at work: one 60x60 core read of the screen, and one 196x150
// core put until it is seen on the screen.
struct Bare {
  double read = 0, put = 0;  // seconds
  double total() const { return read + put; }
};

// Where one side's rounds spent their time: its client's time on a CPU and
// waiting for one (ready to run, not running), and the server's time on a
// CPU, from the input to the frame seen, summed over the rounds.
struct Spent {
  double clientRun = 0, clientWait = 0, serverRun = 0;  // seconds
  int rounds = 0;
  int reads = 0;  // of the screen, by the detection
};

// A process's time so far on a CPU and waiting for one, in seconds (its
// main thread's, from the scheduler's statistics).
std::pair<double, double> scheduled(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/schedstat");
  double run = 0, wait = 0;
  f >> run >> wait;
  return {run * 1e-9, wait * 1e-9};
}

// The responder's life, in a process of its own on the server named:
// a window of the panel's size at (kResponderX, kResponderY) that answers a
// button release (the end of a press in it and a drag) and the Right and
// Left keys the way a pick and a nudge must at the least: one read of the
// 60x60 square around its point, one put of a frame made of it (the square
// at the top left, its centre's colour around it). Its window id goes to
// readyFd once it is mapped. Ends with its connection.
[[noreturn]] void respond(const std::string& display, int readyFd) {
  XSetIOErrorHandler([](Display*) -> int { _exit(0); });
  Display* dpy = XOpenDisplay(display.c_str());
  if (!dpy) _exit(1);
  const Window root = DefaultRootWindow(dpy);
  const Window w = XCreateSimpleWindow(dpy, root, kResponderX, kResponderY, kPanelW, kPanelH, 0, 0, 0);
  XSelectInput(dpy, w, ButtonPressMask | ButtonReleaseMask | KeyPressMask | StructureNotifyMask);
  XMapWindow(dpy, w);
  XEvent e;
  do XNextEvent(dpy, &e);
  while (e.type != MapNotify);
  GC gc = XCreateGC(dpy, w, 0, nullptr);
  XImage* frame = XCreateImage(dpy, DefaultVisual(dpy, 0), DefaultDepth(dpy, 0), ZPixmap, 0, nullptr, kPanelW,
                               kPanelH, 32, 0);
  if (frame->bits_per_pixel != 32) _exit(1);  // Xvfb's 24-bit TrueColor keeps 32-bit pixels
  frame->data = static_cast<char*>(std::calloc(static_cast<size_t>(frame->bytes_per_line), kPanelH));
  const int rootW = DisplayWidth(dpy, 0), rootH = DisplayHeight(dpy, 0);
  int sx = kPointA[0], sy = kPointA[1];
  [[maybe_unused]] ssize_t n = write(readyFd, &w, sizeof w);
  close(readyFd);
  for (;;) {
    XNextEvent(dpy, &e);
    if (e.type == ButtonRelease) {
      sx = e.xbutton.x_root;
      sy = e.xbutton.y_root;
    } else if (e.type == KeyPress) {
      const KeySym k = XLookupKeysym(&e.xkey, 0);
      if (k != XK_Right && k != XK_Left) continue;
      sx += k == XK_Right ? 1 : -1;
    } else {
      continue;
    }
    // The square inside the screen, as a core read must be.
    const int x = std::clamp(sx - 30, 0, rootW - 60), y = std::clamp(sy - 30, 0, rootH - 60);
    XImage* square = XGetImage(dpy, root, x, y, 60, 60, AllPlanes, ZPixmap);
    if (!square) continue;
    const bool words = square->bits_per_pixel == 32;
    const auto centre = static_cast<uint32_t>(XGetPixel(square, 30, 30));
    for (int row = 0; row < kPanelH; ++row) {
      auto* out = reinterpret_cast<uint32_t*>(frame->data + static_cast<size_t>(row) * frame->bytes_per_line);
      std::fill(out, out + kPanelW, centre);
      if (row >= 60) continue;
      if (words)
        std::memcpy(out, square->data + static_cast<size_t>(row) * square->bytes_per_line, 60 * 4);
      else
        for (int col = 0; col < 60; ++col) out[col] = static_cast<uint32_t>(XGetPixel(square, col, row));
    }
    XDestroyImage(square);
    XPutImage(dpy, w, gc, frame, 0, 0, 0, 0, kPanelW, kPanelH);
    XFlush(dpy);
  }
}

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
    if (!XDamageQueryExtension(display_, &damageEvent_, &err)) return;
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
    stopResponder();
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

  // Damage reports of a window, cleared by arm.
  Damage watch(Window w) {
    const Damage d = XDamageCreate(display_, w, XDamageReportNonEmpty);
    XSync(display_, False);
    return d;
  }
  void unwatch(Damage d) {
    XDamageDestroy(display_, d);
    XSync(display_, False);
  }

  // One input timed until the screen shows want at (atX, atY), where the
  // window watched by d lies; seconds, or a negative number after the
  // limit. The input is one XTEST request, sent at once; the program (or
  // the responder) has been left alone a moment before it, as a user's
  // next input finds it.
  // With spent, what the client (of pid client) and the server spent is
  // added there.
  double timeInput(Damage d, const Frame& want, int atX, int atY, const std::function<void()>& input,
                   pid_t client = -1, Spent* spent = nullptr) {
    pause(2);
    XDamageSubtract(display_, d, None, None);
    XSync(display_, False);
    XEvent e;
    while (XPending(display_) > 0) XNextEvent(display_, &e);
    const double seconds = timeShown(d, want, atX, atY, input, client, spent);
    return seconds;
  }

  pid_t programPid() const { return pid_; }
  pid_t responderPid() const { return responderPid_; }

 private:
  double timeShown(Damage d, const Frame& want, int atX, int atY, const std::function<void()>& input, pid_t client,
                   Spent* spent) {
    std::pair<double, double> clientBefore{}, serverBefore{};
    if (spent) {
      clientBefore = scheduled(client);
      serverBefore = scheduled(server_.pid());
    }
    auto account = [&] {
      if (!spent) return;
      const auto c = scheduled(client), s = scheduled(server_.pid());
      spent->clientRun += c.first - clientBefore.first;
      spent->clientWait += c.second - clientBefore.second;
      spent->serverRun += s.first - serverBefore.first;
      ++spent->rounds;
    };
    XEvent e;
    const auto t = Clock::now();
    input();
    XFlush(display_);
    const auto end = t + std::chrono::seconds(5);
    for (;;) {
      bool damaged = false;
      while (XPending(display_) > 0) {
        XNextEvent(display_, &e);
        damaged = damaged || (e.type == damageEvent_ + XDamageNotify &&
                              reinterpret_cast<const XDamageNotifyEvent&>(e).damage == d);
      }
      if (damaged) {
        // Cleared before the read, which the server answers after it: what
        // lands meanwhile is either in the read or reported again.
        XDamageSubtract(display_, d, None, None);
        if (spent) ++spent->reads;
        if (grab(atX, atY) == want) {
          const double seconds = std::chrono::duration<double>(Clock::now() - t).count();
          account();
          return seconds;
        }
        continue;
      }
      // Looking without blocking: this process stays awake, as a poll of
      // the screen would, but asks nothing of the server meanwhile.
      if (XEventsQueued(display_, QueuedAfterReading) == 0 && Clock::now() > end) return -1;
    }
  }

 public:
  void release() { XTestFakeButtonEvent(display_, 1, False, 0); }
  void press(KeySym sym) { XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, sym), True, 0); }

  // The keyboard's focus (the panel's window, which takes it at start), and
  // moving it.
  Window focus() {
    Window w = None;
    int revert = 0;
    XGetInputFocus(display_, &w, &revert);
    return w;
  }
  void focusOn(Window w) {
    XSetInputFocus(display_, w, RevertToPointerRoot, CurrentTime);
    XSync(display_, False);
  }

  // The responder started and its window shown; its window, or None.
  Window ensureResponder() {
    if (responderPid_ > 0) return responder_;
    int fds[2];
    if (pipe(fds) != 0) return None;
    responderPid_ = fork();
    if (responderPid_ == 0) {
      close(fds[0]);
      respond(server_.name(), fds[1]);
    }
    close(fds[1]);
    pollfd fd{fds[0], POLLIN, 0};
    Window w = None;
    if (responderPid_ < 0 || poll(&fd, 1, 5000) != 1 || read(fds[0], &w, sizeof w) != sizeof w) w = None;
    close(fds[0]);
    responder_ = w;
    if (!w) stopResponder();
    return w;
  }
  void stopResponder() {
    if (responderPid_ > 0) endProcess(responderPid_, SIGKILL);
    responderPid_ = -1;
    responder_ = None;
  }

  // A press in the responder's window dragged to a screen point; the
  // release is left to the caller.
  void responderDragTo(int x, int y) {
    const int fromX = kResponderX + kPanelW / 2, fromY = kResponderY + kPanelH / 2;
    moveTo(fromX, fromY);
    button(true);
    moveTo((x + fromX) / 2, (y + fromY) / 2);
    moveTo(x, y);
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

  // The bare requests: medians of rounds of one 60x60 core read of the
  // root (as the program reads the magnifier's square) and of one 196x150
  // core put to a window of ours, timed until the screen shows it by the
  // same detection that sees the program's frames.
  const Bare& bare() {
    if (bare_.total() > 0) return bare_;
    Window w = XCreateSimpleWindow(display_, root_, kBareX, kBareY, kPanelW, kPanelH, 0, 0, 0);
    XMapWindow(display_, w);
    XSync(display_, False);
    const Damage damage = watch(w);
    GC gc = XCreateGC(display_, w, 0, nullptr);
    XImage* img = XCreateImage(display_, DefaultVisual(display_, 0), DefaultDepth(display_, 0), ZPixmap, 0,
                               nullptr, kPanelW, kPanelH, 32, 0);
    img->data = static_cast<char*>(std::malloc(static_cast<size_t>(img->bytes_per_line) * kPanelH));
    std::vector<double> reads, puts;
    for (int i = 0; i < 300; ++i) {
      Frame want(static_cast<size_t>(kPanelW) * kPanelH);
      for (int y = 0; y < kPanelH; ++y)
        for (int x = 0; x < kPanelW; ++x) {
          const unsigned long p = static_cast<unsigned long>(((x + i) & 0xFF) << 8 | y);
          XPutPixel(img, x, y, p);
          want[static_cast<size_t>(y) * kPanelW + x] = static_cast<uint32_t>(p);
        }
      const double put = timeInput(damage, want, kBareX, kBareY,
                                   [&] { XPutImage(display_, w, gc, img, 0, 0, 0, 0, kPanelW, kPanelH); });
      if (put < 0) break;
      puts.push_back(put);
      const auto t = Clock::now();
      XImage* r = XGetImage(display_, root_, kPointA[0] - 30, kPointA[1] - 30, 60, 60, AllPlanes, ZPixmap);
      reads.push_back(std::chrono::duration<double>(Clock::now() - t).count());
      if (r) XDestroyImage(r);
    }
    XDestroyImage(img);
    XFreeGC(display_, gc);
    unwatch(damage);
    XDestroyWindow(display_, w);
    XSync(display_, False);
    bare_ = {median(reads), median(puts)};
    return bare_;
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
  pid_t serverPid() const { return server_.pid(); }
  static long peakResident(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
      if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
  }

  // Proportional resident KiB of a running process (Pss of
  // /proc/PID/smaps_rollup): a shared library's pages count split between
  // the processes that map them, here this process, an idle X client of
  // the same libraries; -1 if unknown.
  static long proportionalResident(pid_t pid) {
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string line;
    while (std::getline(rollup, line))
      if (line.rfind("Pss:", 0) == 0) return std::stol(line.substr(4));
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
  int damageEvent_ = 0;
  pid_t responderPid_ = -1;
  Window responder_ = None;
  Bare bare_;
};

double secondsSince(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

// The median against the floor's: at most 1.25 is the budget.
void reportAgainstFloor(benchmark::State& state, const std::vector<double>& times,
                        const std::vector<double>& floorTimes, const Bare& bare, const Spent& spent,
                        const Spent& theirs) {
  const double ours = median(times), floor = median(floorTimes);
  state.counters["median_us"] = ours * 1e6;
  state.counters["floor_us"] = floor * 1e6;
  state.counters["x_floor"] = floor > 0 ? ours / floor : 0;
  state.counters["read_us"] = bare.read * 1e6;
  state.counters["put_us"] = bare.put * 1e6;
  state.counters["bare_us"] = bare.total() * 1e6;
  state.counters["x_bare"] = bare.total() > 0 ? ours / bare.total() : 0;
  // Means per round: the program's time on a CPU and waiting for one, and
  // the server's time on a CPU, against the responder's rounds.
  auto perRound = [&](const char* name, double total, const Spent& s) {
    state.counters[name] = s.rounds ? total / s.rounds * 1e6 : 0;
  };
  perRound("cpu_us", spent.clientRun, spent);
  perRound("runq_us", spent.clientWait, spent);
  perRound("server_us", spent.serverRun, spent);
  perRound("floor_cpu_us", theirs.clientRun, theirs);
  perRound("floor_runq_us", theirs.clientWait, theirs);
  perRound("floor_server_us", theirs.serverRun, theirs);
  state.counters["looks"] = spent.rounds ? static_cast<double>(spent.reads) / spent.rounds : 0;
  state.counters["floor_looks"] = theirs.rounds ? static_cast<double>(theirs.reads) / theirs.rounds : 0;
}

// The responder's rounds go in blocks between the program's, as the
// keyboard's focus moves from one to the other.
constexpr int kFocusBlock = 20;

void repaint(benchmark::State& state, Desktop* d) {
  if (!d->ensureProgram()) return state.SkipWithError("the program did not start");
  const Window responder = d->ensureResponder();
  if (!responder) return state.SkipWithError("the responder did not start");
  d->pipetteTo(kPointA[0], kPointA[1]);
  d->button(false);
  d->moveTo(kPointB[0], kPointB[1]);  // over neither window
  d->settled();
  const Window panel = d->focus();
  if (panel == None || panel == PointerRoot) return state.SkipWithError("the panel does not have the keyboard");
  // The two states an arrow key toggles between, Right then Left, for the
  // program and for the responder.
  d->tap(XK_Right);
  const Frame right = d->settled();
  d->tap(XK_Left);
  const Frame left = d->settled();
  if (right == left) return state.SkipWithError("an arrow key changed nothing on the screen");
  d->focusOn(responder);
  d->tap(XK_Right);
  const Frame floorRight = d->settled(kResponderX, kResponderY);
  d->tap(XK_Left);
  const Frame floorLeft = d->settled(kResponderX, kResponderY);
  d->focusOn(panel);
  if (!d->waitFor(left)) return state.SkipWithError("the panel did not take the keyboard back");
  const Bare bare = d->bare();
  const Damage ours = d->watch(panel), theirs = d->watch(responder);
  std::vector<double> times, floorTimes;
  Spent spent, floorSpent;
  bool toRight = true;
  auto round = [&](Damage damage, const Frame& want, int atX, int atY, std::vector<double>& into, pid_t client,
                   Spent& into2) {
    const KeySym sym = toRight ? XK_Right : XK_Left;
    const double t = d->timeInput(damage, want, atX, atY, [&] { d->press(sym); }, client, &into2);
    d->key(sym, false);
    toRight = !toRight;
    if (t >= 0) into.push_back(t);
    return t >= 0;
  };
  for (auto _ : state) {
    if (!round(ours, toRight ? right : left, kPanelX, kPanelY, times, d->programPid(), spent))
      return state.SkipWithError("the repaint never showed");
    state.SetIterationTime(times.back());
    if (times.size() % kFocusBlock != 0) continue;
    // As many rounds of the responder, from the same state.
    d->focusOn(responder);
    for (int i = 0; i < kFocusBlock; ++i)
      if (!round(theirs, toRight ? floorRight : floorLeft, kResponderX, kResponderY, floorTimes, d->responderPid(),
                 floorSpent))
        return state.SkipWithError("the responder's repaint never showed");
    d->focusOn(panel);
    if (!d->waitFor(toRight ? left : right)) return state.SkipWithError("the panel did not take the keyboard back");
  }
  d->unwatch(ours);
  d->unwatch(theirs);
  reportAgainstFloor(state, times, floorTimes, bare, spent, floorSpent);
}

void pick(benchmark::State& state, Desktop* d) {
  if (!d->ensureProgram()) return state.SkipWithError("the program did not start");
  const Window responder = d->ensureResponder();
  if (!responder) return state.SkipWithError("the responder did not start");
  Frame frames[2], floorFrames[2];
  const int* points[2] = {kPointA, kPointB};
  for (int i = 0; i < 2; ++i) {
    d->pipetteTo(points[i][0], points[i][1]);
    d->button(false);
    frames[i] = d->settled();
    d->responderDragTo(points[i][0], points[i][1]);
    d->button(false);
    floorFrames[i] = d->settled(kResponderX, kResponderY);
  }
  if (frames[0] == frames[1]) return state.SkipWithError("the two picks look the same");
  const Window panel = d->focus();
  if (panel == None || panel == PointerRoot) return state.SkipWithError("the panel's window is not known");
  const Bare bare = d->bare();
  const Damage ours = d->watch(panel), theirs = d->watch(responder);
  std::vector<double> times, floorTimes;
  Spent spent, floorSpent;
  int i = 0;
  for (auto _ : state) {
    d->pipetteTo(points[i][0], points[i][1]);
    double t = d->timeInput(ours, frames[i], kPanelX, kPanelY, [&] { d->release(); }, d->programPid(), &spent);
    if (t < 0) return state.SkipWithError("the pick never showed");
    times.push_back(t);
    state.SetIterationTime(t);
    d->responderDragTo(points[i][0], points[i][1]);
    t = d->timeInput(theirs, floorFrames[i], kResponderX, kResponderY, [&] { d->release(); }, d->responderPid(),
                     &floorSpent);
    if (t < 0) return state.SkipWithError("the responder's pick never showed");
    floorTimes.push_back(t);
    i ^= 1;
  }
  d->unwatch(ours);
  d->unwatch(theirs);
  state.counters["peak_KiB"] = static_cast<double>(d->peakResident());
  reportAgainstFloor(state, times, floorTimes, bare, spent, floorSpent);
}

void startup(benchmark::State& state, Desktop* d) {
  d->stopResponder();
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
// A single start varies by a fifth either way on a shared machine, so each
// round adds this many pairs of starts that only time the start, each
// living a moment: the medians stand on five times the starts for little
// more time.
constexpr int kStartOnlyPairs = 4;
constexpr int kStartOnlyLifeMs = 20;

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

  std::vector<double> ourMap, ourFrame, theirMap, theirFrame, ourPeak, theirPeak, ourExe, ourHeap, ourPss, theirPss;
  std::vector<double> ourCpu, theirCpu, ourServer, theirServer;
  // One start: to the map notification, then to the first frame; with
  // peaks, the peak once it has lived kLifeMs, then the end by a signal
  // (the peaks are those of a life on the desktop, not of the way out).
  auto run = [&](bool ours, bool peaks) -> const char* {
    const Frame& before = ours ? empty : theirEmpty;
    const Frame& shown = ours ? first : theirFirst;
    const int x = ours ? kPanelX : at[0], y = ours ? kPanelY : at[1];
    if (!d->waitFor(before, std::chrono::seconds(5), x, y)) return "the last run's window stayed on the screen";
    d->watchMaps(true);
    const double serverBefore = scheduled(d->serverPid()).first;
    const auto t = Clock::now();
    const pid_t pid = ours ? (d->startProgram() ? d->pid() : -1) : d->spawn(xzoom);
    if (pid < 0) return "a program did not start";
    const bool mapped = d->waitForMap();
    (ours ? ourMap : theirMap).push_back(secondsSince(t));
    const bool framed = mapped && d->waitFor(shown, std::chrono::seconds(5), x, y);
    (ours ? ourFrame : theirFrame).push_back(secondsSince(t));
    (ours ? ourCpu : theirCpu).push_back(scheduled(pid).first);
    (ours ? ourServer : theirServer).push_back(scheduled(d->serverPid()).first - serverBefore);
    pause(peaks ? kLifeMs : kStartOnlyLifeMs);
    if (peaks && ours) {
      ourPeak.push_back(static_cast<double>(Desktop::peakResident(pid)));
      ourPss.push_back(static_cast<double>(Desktop::proportionalResident(pid)));
      double exeKiB = 0, heapKiB = 0;
      Desktop::residentParts(pid, exeKiB, heapKiB);
      ourExe.push_back(exeKiB);
      ourHeap.push_back(heapKiB);
    } else if (peaks) {
      theirPeak.push_back(static_cast<double>(Desktop::peakResident(pid)));
      theirPss.push_back(static_cast<double>(Desktop::proportionalResident(pid)));
    }
    if (ours) d->endProgram();
    else Desktop::endProcess(pid);
    if (!mapped) return "a program never mapped a window";
    return framed ? nullptr : "a first frame never showed";
  };
  bool oursFirst = true;
  for (auto _ : state) {
    const size_t from = ourFrame.size();
    const char* error = nullptr;
    for (int pair = 0; pair <= kStartOnlyPairs && !error; ++pair) {
      error = run(oursFirst, pair == 0);
      if (!error) error = run(!oursFirst, pair == 0);
      oursFirst = !oursFirst;
    }
    if (error) {
      d->watchMaps(false);
      return state.SkipWithError(error);
    }
    double spent = 0;
    for (size_t i = from; i < ourFrame.size(); ++i) spent += ourFrame[i];
    state.SetIterationTime(spent / static_cast<double>(ourFrame.size() - from));
  }
  d->watchMaps(false);
  const double ourKiB = median(ourPeak), theirKiB = median(theirPeak);
  auto ratio = [](double a, double b) { return b > 0 ? a / b : 0; };
  state.counters["tintwell_ms"] = median(ourFrame) * 1e3;
  state.counters["xzoom_ms"] = median(theirFrame) * 1e3;
  state.counters["start_ratio"] = ratio(median(ourFrame), median(theirFrame));
  // What the machine's noise (which only ever adds time) leaves least of:
  // the mean of each program's fastest quarter of starts.
  state.counters["fastest_quarter_ratio"] = ratio(fastestQuarter(ourFrame), fastestQuarter(theirFrame));
  state.counters["cpu_ratio"] = ratio(median(ourCpu), median(theirCpu));
  state.counters["tintwell_cpu_us"] = median(ourCpu) * 1e6;
  state.counters["xzoom_cpu_us"] = median(theirCpu) * 1e6;
  state.counters["server_ratio"] = ratio(median(ourServer), median(theirServer));
  state.counters["tintwell_server_us"] = median(ourServer) * 1e6;
  state.counters["xzoom_server_us"] = median(theirServer) * 1e6;
  state.counters["tintwell_map_ms"] = median(ourMap) * 1e3;
  state.counters["xzoom_map_ms"] = median(theirMap) * 1e3;
  state.counters["map_ratio"] = ratio(median(ourMap), median(theirMap));
  state.counters["frame_vs_map"] = ratio(median(ourFrame), median(theirMap));
  state.counters["tintwell_KiB"] = ourKiB;
  state.counters["xzoom_KiB"] = theirKiB;
  state.counters["memory_ratio"] = ratio(ourKiB, theirKiB);
  state.counters["tintwell_pss_KiB"] = median(ourPss);
  state.counters["xzoom_pss_KiB"] = median(theirPss);
  state.counters["pss_ratio"] = ratio(median(ourPss), median(theirPss));
  // Where ours goes: the executable's resident pages (its code a start
  // touches) and the heap.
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
  // TINTWELL_BENCH_PEER: another program in xzoom's place (an earlier
  // build of ours, to compare two starts side by side in one run).
  const char* peer = std::getenv("TINTWELL_BENCH_PEER");
  benchmark::RegisterBenchmark("startup_versus_xzoom/1024x768", versusXzoom, fresh.get(),
                               peer && *peer ? std::string(peer) : findProgram("xzoom"))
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
        ->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(1000);
    benchmark::RegisterBenchmark(("pick_release/" + p->size()).c_str(), pick, p)
        ->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(600);
    benchmark::RegisterBenchmark(("startup_first_frame/" + p->size()).c_str(), startup, p)
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
