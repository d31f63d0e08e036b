#include "display/screen/screen_source.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tw::display::screen {

namespace {

class NoneSource final : public ScreenSource {
 public:
  const char* name() const override { return "none"; }
  bool read(const Rect&, uint32_t*) override { return false; }
};

std::unique_ptr<ScreenSource> none() {
  std::fprintf(stderr, "tintwell: %s\n", unreadableNotice());
  return makeNoneSource();
}

}  // namespace

std::unique_ptr<ScreenSource> makeNoneSource() { return std::make_unique<NoneSource>(); }

const char* unreadableNotice() {
  // Short lines: the message box does not wrap.
  return "Tintwell cannot read the screen on this desktop:\n"
         "a pick reads no colour and the magnifier stays empty.\n\n"
         "On Wayland a program may read the screen only through\n"
         "the compositor's screen capture (wlroots compositors such\n"
         "as sway) or the desktop portal (xdg-desktop-portal with a\n"
         "backend for your desktop, and PipeWire). Installing those,\n"
         "or logging in to an X11 session, lets Tintwell see it.";
}

std::unique_ptr<ScreenSource> chooseSource(const SourceContext& ctx) {
  const char* forced = std::getenv("TINTWELL_SCREEN");
  if (forced && *forced) {
    bool known = false;
    std::unique_ptr<ScreenSource> s;
    if (std::strcmp(forced, "x11") == 0) {
      known = true;
      // Forced, the root is read without the probe, as the user asked.
      if (ctx.x11) s = ctx.x11(false);
    } else {
      for (const Route& r : waylandRoutes())
        if (std::strcmp(r.name, forced) == 0) {
          known = true;
          s = r.make(ctx);
          break;
        }
    }
    if (s) return s;
    if (known)
      std::fprintf(stderr, "tintwell: the screen route \"%s\" (TINTWELL_SCREEN) does not work on this desktop\n",
                   forced);
    else
      std::fprintf(stderr,
                   "tintwell: unknown screen route \"%s\" (TINTWELL_SCREEN): x11, capture, screencast or "
                   "screenshot\n",
                   forced);
    return none();
  }
  if (ctx.x11)
    if (auto s = ctx.x11(true)) return s;
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (wayland && *wayland)
    for (const Route& r : waylandRoutes())
      if (auto s = r.make(ctx)) return s;
  return none();
}

}  // namespace tw::display::screen
