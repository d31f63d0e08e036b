// Presses keys by their key codes through XTEST, as a keyboard does: what
// they type is then the layout's business, never a keysym looked up for
// the test.  key_codes CODE...   a code taps the key; +CODE holds it down,
// -CODE lets it go.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

int main(int argc, char** argv) {
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    std::fprintf(stderr, "key_codes: cannot open the display\n");
    return 1;
  }
  const timespec pause{0, 30 * 1000 * 1000};
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    const bool down = *a != '-', up = *a != '+';
    const int code = std::atoi(*a == '+' || *a == '-' ? a + 1 : a);
    if (code < 8 || code > 255) {
      std::fprintf(stderr, "key_codes: %s is no key code\n", a);
      return 2;
    }
    if (down) XTestFakeKeyEvent(dpy, static_cast<unsigned>(code), True, 0);
    if (up) XTestFakeKeyEvent(dpy, static_cast<unsigned>(code), False, 0);
    XSync(dpy, False);
    nanosleep(&pause, nullptr);
  }
  XCloseDisplay(dpy);
  return 0;
}
