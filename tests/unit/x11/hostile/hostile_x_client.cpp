// A hostile X client, on the display named by DISPLAY, for the backend's
// tests and benchmarks. One mode per run:
//
//   incr-slow              owns CLIPBOARD; answers text by INCR, one byte each 300 ms
//   incr-huge [declared]   owns CLIPBOARD; answers text by INCR, 512 MB in 256 KB
//                          chunks as fast as they are taken; the INCR value says
//                          `declared` bytes (default 4: a lie)
//   big-property           owns CLIPBOARD; answers text with one 8 MB property
//   storm X Y W H SECONDS  maps and unmaps windows over that rectangle without pause
//   raiser X Y W H SECONDS a window there that raises itself whenever it is covered
//
// It prints "ready" once it is in place and, when done, one line of counts:
// "sent BYTES" (the INCR modes, when the requestor gave up or the time was
// up), "maps N" or "raises N". Every mode ends after at most 60 seconds.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../selection_owner.h"

namespace {

using tw::testing_x11::answerRequest;

using Clock = std::chrono::steady_clock;

bool gone = false;  // the requestor's window went away under us

int onError(Display*, XErrorEvent* e) {
  if (e->error_code == BadWindow) gone = true;
  return 0;
}

// The next event, or false when none came within ms.
bool nextEvent(Display* d, XEvent& e, int ms) {
  if (!XPending(d)) {
    pollfd p{ConnectionNumber(d), POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return false;
    if (!XPending(d)) return false;
  }
  XNextEvent(d, &e);
  return true;
}

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

int bigOwner(Display* d) {
  const ::Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(d, XInternAtom(d, "CLIPBOARD", False), w, CurrentTime);
  XSync(d, False);
  std::printf("ready\n");
  std::fflush(stdout);
  const std::vector<char> text(size_t{8} << 20, 'a');
  const auto start = Clock::now();
  size_t sent = 0;
  while (secondsSince(start) < 60 && sent == 0) {
    XEvent e;
    if (!nextEvent(d, e, 100) || e.type != SelectionRequest) continue;
    const XSelectionRequestEvent r = e.xselectionrequest;
    // One request of 8 MB: the server takes it through BIG-REQUESTS.
    XChangeProperty(d, r.requestor, r.property, r.target, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    answerRequest(d, r, r.property);
    XSync(d, False);
    if (!gone) sent = text.size();
  }
  std::printf("sent %zu\n", sent);
  return 0;
}

int incrOwner(Display* d, bool slow, long declared) {
  const ::Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  const Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
  const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  XSetSelectionOwner(d, clipboard, w, CurrentTime);
  XSync(d, False);
  std::printf("ready\n");
  std::fflush(stdout);

  const size_t total = slow ? 1000000 : size_t{512} << 20;
  const size_t chunk = slow ? 1 : 256 * 1024;
  const std::vector<char> block(chunk, 'a');
  const auto start = Clock::now();
  ::Window requestor = 0;
  Atom property = None;
  size_t sent = 0;
  while (!gone && secondsSince(start) < 60) {
    XEvent e;
    if (!nextEvent(d, e, 100)) continue;
    if (e.type == SelectionRequest && !requestor && (e.xselectionrequest.target == utf8 ||
                                                     e.xselectionrequest.target == XA_STRING)) {
      requestor = e.xselectionrequest.requestor;
      property = e.xselectionrequest.property;
      tw::testing_x11::beginIncr(d, e.xselectionrequest, declared);
    } else if (e.type == SelectionRequest) {
      answerRequest(d, e.xselectionrequest, None);
    } else if (e.type == DestroyNotify && e.xdestroywindow.window == requestor) {
      break;
    } else if (e.type == PropertyNotify && e.xproperty.window == requestor && e.xproperty.atom == property &&
               e.xproperty.state == PropertyDelete && sent < total) {
      if (slow) {
        // The requestor's deletion asks for the next chunk: take our time.
        pollfd none{-1, 0, 0};
        poll(&none, 0, 300);
      }
      const size_t n = std::min(chunk, total - sent);
      XChangeProperty(d, requestor, property, utf8, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(block.data()), static_cast<int>(n));
      XSync(d, False);
      if (!gone) sent += n;
    }
  }
  std::printf("sent %zu\n", sent);
  return 0;
}

::Window overWindow(Display* d, int x, int y, int w, int h, unsigned long pixel, long events) {
  XSetWindowAttributes attrs{};
  attrs.background_pixel = pixel;
  attrs.event_mask = events;
  return XCreateWindow(d, DefaultRootWindow(d), x, y, static_cast<unsigned>(w), static_cast<unsigned>(h), 0,
                       CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attrs);
}

int storm(Display* d, int x, int y, int w, int h, double seconds) {
  // A few windows in turn, as a flurry of tooltips and popups of an
  // ordinary (not override-redirect) program would be.
  std::vector<::Window> windows;
  for (int i = 0; i < 4; ++i) windows.push_back(overWindow(d, x + i * 7, y + i * 5, w, h, 0x808080 + i, 0));
  XSync(d, False);
  std::printf("ready\n");
  std::fflush(stdout);
  const auto start = Clock::now();
  long maps = 0;
  while (secondsSince(start) < seconds) {
    for (::Window win : windows) {
      XMapWindow(d, win);
      XUnmapWindow(d, win);
      ++maps;
    }
    // A round trip now and then keeps us from outrunning the server.
    if (maps % 64 == 0) XSync(d, False);
  }
  XSync(d, False);
  std::printf("maps %ld\n", maps);
  return 0;
}

int raiser(Display* d, int x, int y, int w, int h, double seconds) {
  const ::Window win = overWindow(d, x, y, w, h, 0xFF00FF, VisibilityChangeMask);
  XMapRaised(d, win);
  XSync(d, False);
  std::printf("ready\n");
  std::fflush(stdout);
  const auto start = Clock::now();
  long raises = 0;
  while (secondsSince(start) < seconds) {
    XEvent e;
    if (!nextEvent(d, e, 20)) continue;
    if (e.type == VisibilityNotify && e.xvisibility.state != VisibilityUnobscured) {
      XRaiseWindow(d, win);
      XFlush(d);
      ++raises;
    }
  }
  std::printf("raises %ld\n", raises);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s incr-slow | incr-huge [declared] | big-property | storm|raiser X Y W H SECONDS\n", argv[0]);
    return 2;
  }
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "no display\n");
    return 2;
  }
  XSetErrorHandler(onError);
  const std::string mode = argv[1];
  auto arg = [&](int i) { return i < argc ? std::atof(argv[i]) : 0.0; };
  int rc = 2;
  if (mode == "incr-slow") rc = incrOwner(d, true, 4);
  else if (mode == "big-property") rc = bigOwner(d);
  else if (mode == "incr-huge") rc = incrOwner(d, false, argc > 2 ? std::atol(argv[2]) : 4);
  else if (mode == "storm" && argc == 7)
    rc = storm(d, static_cast<int>(arg(2)), static_cast<int>(arg(3)), static_cast<int>(arg(4)),
               static_cast<int>(arg(5)), arg(6));
  else if (mode == "raiser" && argc == 7)
    rc = raiser(d, static_cast<int>(arg(2)), static_cast<int>(arg(3)), static_cast<int>(arg(4)),
                static_cast<int>(arg(5)), arg(6));
  else
    std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
  std::fflush(stdout);
  XCloseDisplay(d);
  return rc;
}
