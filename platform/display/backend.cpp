#include "display/backend.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "display/headless/headless_backend.h"
#include "display/screen/screen_source.h"
#if TW_HAVE_X11
#include "display/x11/x11_backend.h"
#endif

namespace tw::display {

namespace {
std::unique_ptr<Backend>& current() {
  static std::unique_ptr<Backend> b;
  return b;
}
bool chosen = false;

std::unique_ptr<Backend> choose() {
  const char* want = std::getenv("TINTWELL_DISPLAY");
  if (want && std::strcmp(want, "headless") == 0) return headless::create();
#if TW_HAVE_X11
  if (!want || std::strcmp(want, "x11") == 0) return x11::create();
#endif
  if (want)
    std::fprintf(stderr, "tintwell: unknown display backend \"%s\" (TINTWELL_DISPLAY)\n", want);
  else
    std::fprintf(stderr, "tintwell: this build has no X11 display backend\n");
  return nullptr;
}
}  // namespace

const char* unreadableScreenNotice() { return screen::unreadableNotice(); }

Backend* backend() {
  if (!chosen) {
    chosen = true;
    if (!current()) current() = choose();
  }
  return current().get();
}

void setBackend(std::unique_ptr<Backend> b) {
  chosen = true;
  current() = std::move(b);
}

}  // namespace tw::display
