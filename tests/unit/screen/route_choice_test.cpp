// Which source the backend gets: the X11 root where its probe works, the
// forced route, and "none" (with the notice) whatever else happens.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "display/screen/screen_source.h"

namespace tw::display::screen {
namespace {

class FixedSource final : public ScreenSource {
 public:
  const char* name() const override { return "x11"; }
  bool read(const Rect& r, uint32_t* dst) override {
    std::fill(dst, dst + r.width() * r.height(), 0x123456u);
    return true;
  }
};

void setOrUnset(const char* name, const char* value) {
  if (value)
    setenv(name, value, 1);
  else
    unsetenv(name);
}

TEST(RouteChoice, ProbeForcingAndFallBackToNone) {
  struct Case {
    const char* what;
    const char* screenVar;   // TINTWELL_SCREEN, null: unset
    const char* waylandVar;  // WAYLAND_DISPLAY, null: unset
    bool rootReadable;       // the 1x1 probe of the root
    const char* want;
    std::optional<bool> probed;  // what the x11 constructor was asked, if asked
  };
  const Case cases[] = {
      {"an X server", nullptr, nullptr, true, "x11", true},
      {"XWayland, no Wayland name", nullptr, nullptr, false, "none", true},
      {"XWayland, no compositor at that name", nullptr, "tw-test-absent", false, "none", true},
      {"x11 forced: read without the probe", "x11", "tw-test-absent", false, "x11", false},
      {"capture forced, not offered", "capture", "tw-test-absent", true, "none", std::nullopt},
      {"an unknown route", "mirror", nullptr, true, "none", std::nullopt},
      {"empty counts as unset", "", nullptr, true, "x11", true},
  };
  // No compositor answers at a name in an empty runtime folder.
  std::string runtime = ::testing::TempDir() + "tw-route-XXXXXX";
  ASSERT_NE(mkdtemp(runtime.data()), nullptr);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  for (const Case& c : cases) {
    setOrUnset("TINTWELL_SCREEN", c.screenVar);
    setOrUnset("WAYLAND_DISPLAY", c.waylandVar);
    std::optional<bool> probed;
    SourceContext ctx;
    ctx.x11 = [&](bool probe) -> std::unique_ptr<ScreenSource> {
      probed = probe;
      if (probe && !c.rootReadable) return nullptr;
      return std::make_unique<FixedSource>();
    };
    testing::internal::CaptureStderr();
    std::unique_ptr<ScreenSource> s = chooseSource(ctx);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_NE(s, nullptr) << c.what;
    EXPECT_STREQ(s->name(), c.want) << c.what;
    EXPECT_EQ(probed, c.probed) << c.what;
    const bool told = err.find(unreadableNotice()) != std::string::npos;
    EXPECT_EQ(told, std::string(c.want) == "none") << c.what << ": " << err;
  }
  unsetenv("TINTWELL_SCREEN");
  unsetenv("WAYLAND_DISPLAY");
  rmdir(runtime.c_str());
}

TEST(RouteChoice, TheNoneSourceFailsReadsAndLeavesThePixels) {
  std::unique_ptr<ScreenSource> none = makeNoneSource();
  uint32_t px[4] = {1, 2, 3, 4};
  EXPECT_FALSE(none->read(Rect::fromSize(0, 0, 2, 2), px));
  EXPECT_EQ(px[0], 1u);
  EXPECT_EQ(px[3], 4u);
  EXPECT_EQ(none->pollFd(), -1);
  EXPECT_FALSE(none->takeNewFrame());
}

}  // namespace
}  // namespace tw::display::screen
