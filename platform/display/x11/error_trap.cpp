#include "display/x11/error_trap.h"

#include <cstdio>

namespace tw::display::x11 {

namespace {
// Xlib's error handler takes no context of ours: the innermost active trap
// lives here. Only the program's thread talks to the server.
struct ErrorContext {
  ErrorTrap* innermost = nullptr;
} errors;
}  // namespace

int handleXError(Display* dpy, XErrorEvent* e) {
  // The error of a request goes to the innermost trap made before it.
  for (ErrorTrap* t = errors.innermost; t; t = t->outer_) {
    if (t->dpy_ != dpy || e->serial < t->first_) continue;
    if (t->code_ == Success) t->code_ = e->error_code;
    return 0;
  }
  char text[160] = "";
  XGetErrorText(dpy, e->error_code, text, sizeof text);
  std::fprintf(stderr, "tintwell: X error: %s (request %d.%d, resource 0x%lx)\n", text, e->request_code,
               e->minor_code, e->resourceid);
  return 0;
}

void installErrorHandler() { XSetErrorHandler(handleXError); }

ErrorTrap::ErrorTrap(Display* dpy, bool sync)
    : dpy_(dpy), outer_(errors.innermost), sync_(sync), first_(NextRequest(dpy)) {
  errors.innermost = this;
}

ErrorTrap::~ErrorTrap() {
  syncIfAsked();
  errors.innermost = outer_;
}

int ErrorTrap::check() {
  syncIfAsked();
  return code_;
}

void ErrorTrap::syncIfAsked() {
  // Once every request sent is known to be answered, so are their errors.
  if (sync_ && LastKnownRequestProcessed(dpy_) + 1 != NextRequest(dpy_)) XSync(dpy_, False);
}

}  // namespace tw::display::x11
