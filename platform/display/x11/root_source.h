// The X11 root as the screen source: reads go straight to the server, so
// they are always of the screen as it is now.
#pragma once

#include <memory>

#include "display/screen/screen_source.h"
#include "display/x11/screen_reader.h"

namespace tw::display::x11 {

class RootSource final : public screen::ScreenSource {
 public:
  explicit RootSource(Connection& c) : reader_(c) {}
  const char* name() const override { return "x11"; }
  bool read(const Rect& r, uint32_t* dst) override { return reader_.read(r, dst); }
  // The last small read is kept until forgotten (see ScreenReader).
  void forget() { reader_.forget(); }
  void forget(const Rect& screenPart) { reader_.forget(screenPart); }
  void prepare() { reader_.prepare(); }

  // With probe set, null unless a 1x1 core GetImage of the root succeeds
  // (Connection::rootReadable, asked as the connection opened): under a
  // compositor's XWayland it fails, and every pixel read would be black.
  static std::unique_ptr<screen::ScreenSource> create(Connection& c, bool probe);

 private:
  ScreenReader reader_;
};

}  // namespace tw::display::x11
