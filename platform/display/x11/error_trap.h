// X errors. Xlib's default handler ends the process, and a requestor that
// vanishes mid-transfer is enough to cause a BadWindow, so the backend
// installs its own: errors are written to stderr, except inside an
// ErrorTrap, which collects them for the code that expects them.
#pragma once

#include "display/x11/xlib.h"

namespace tw::display::x11 {

void installErrorHandler();

class ErrorTrap {
 public:
  // Catches the errors of the requests made while it lives; earlier ones'
  // go to an outer trap or to stderr. Around a request that waits for its
  // reply, sync = false saves the round trip: its error has arrived by the
  // time the reply has.
  explicit ErrorTrap(Display* dpy, bool sync = true);
  ~ErrorTrap();
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;

  // Returns the first error code caught so far (Success if none), after a
  // sync unless the trap was made without (or every request is answered).
  int check();

 private:
  void syncIfAsked();

  Display* dpy_;
  ErrorTrap* outer_;
  bool sync_;
  unsigned long first_;  // the serial of the first request it covers
  int code_ = Success;
  friend int handleXError(Display*, XErrorEvent*);
};

}  // namespace tw::display::x11
